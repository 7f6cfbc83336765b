/*
 * Provides the direct pread reader, the descriptor closer, line counting over pieces, copying a
 * file in 1 MiB pieces, and the seal of an open file.
 */
#include "platform/archivos.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/sintaxis_ruta.h"

namespace zev {

namespace {

class LectorPread final : public Lector {
 public:
  int64_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) const override {
    auto* p = static_cast<unsigned char*>(buf);
    size_t total = 0;
    while (total < n) {
      const int64_t r = so::LeeEn(fd, p + total, n - total, desde + total);
      if (r < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      // A zero read is the end of the file, and only here can the count returned fall short of n.
      if (r == 0) break;
      total += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(total);
  }
};

}  // namespace

const Lector& LectorDirecto() {
  // One shared stateless instance, made on first use.
  static const LectorPread directo;
  return directo;
}

int64_t LeeTodoEn(int fd, void* buf, size_t n, uint64_t desde) {
  return LectorDirecto().LeeEn(fd, buf, n, desde);
}

CierraFd::~CierraFd() {
  if (fd >= 0) so::Cierra(fd);
}

CierraFd& CierraFd::operator=(CierraFd&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) so::Cierra(fd);
    fd = o.Suelta();
  }
  return *this;
}

std::string NombreDe(const std::string& ruta) {
  const size_t p = UltimoSeparador(ruta);
  return p == std::string::npos ? ruta : ruta.substr(p + 1);
}

void CuentaLineas::Agrega(const char* p, size_t n) {
  if (n == 0) return;
  const char* const fin = p + n;
  for (const char* q = p;
       (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(fin - q)))) != nullptr; ++q)
    ++lineas_;
  // Only the last byte of each piece decides whether a line is open, so a line split across pieces
  // counts once: "ab" then "c\n" gives lineas_ 1 and abierta_ false.
  abierta_ = fin[-1] != '\n';
}

int CopiaContenido(int origen, int destino, bool* enLectura, CuentaLineas* lineas) {
  constexpr size_t kPieza = size_t{1} << 20;
  std::unique_ptr<char[]> buf(new char[kPieza]);  // not zeroed
  int errEscritura = 0;
  const bool leido =
      RecorreArchivo(origen, LectorDirecto(), buf.get(), kPieza, 0, [&](const char* p, size_t n) {
        if (!EscribeTodo(destino, p, n)) {
          errEscritura = errno;
          return false;
        }
        if (lineas != nullptr) lineas->Agrega(p, n);
        return true;
      });
  // A write failure stops the walk, but RecorreArchivo still returns true, so leido is false only
  // when reading failed.
  if (enLectura != nullptr) *enLectura = !leido;
  // EIO is returned when the reader left errno at 0.
  if (!leido) return errno != 0 ? errno : EIO;
  return errEscritura;
}

bool SelloDe(int fd, SelloArchivo& s) {
  so::Ficha f;
  if (so::FichaDe(fd, f) != 0) return false;
  s.mtime = static_cast<time_t>(f.modificado);
  s.modo = f.modo;
  return true;
}

}  // namespace zev
