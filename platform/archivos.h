// Low-level file helpers shared by the stand-ins: the reader every reading
// of a data file of the run goes through, files that take their name only
// when complete, and unnamed scratch files.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "comun/archivo_nuevo.h"
#include "platform/so/archivos.h"

namespace zev {

// Closes the descriptor when it goes out of scope; moving it moves that.
struct CierraFd {
  int fd = -1;
  explicit CierraFd(int f) : fd(f) {}
  ~CierraFd();
  CierraFd(CierraFd&& o) noexcept : fd(o.Suelta()) {}
  CierraFd& operator=(CierraFd&& o) noexcept;
  CierraFd(const CierraFd&) = delete;
  CierraFd& operator=(const CierraFd&) = delete;
  // The descriptor, no longer closed here.
  int Suelta() noexcept {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// How a file is read. Every reading of a data file of the run goes through
// the reader of that file, handed in with its descriptor; a test hands in
// one that changes the file at a chosen read.
class Lector {
 public:
  virtual ~Lector() = default;
  // Reads up to n bytes of `fd` from offset `desde`, leaving the file
  // position as it was; fewer only at the end of the file. -1 with errno on
  // error (EINTR is retried).
  virtual int64_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) const = 0;
};

// The reader that reads the file itself (pread).
const Lector& LectorDirecto();

// LectorDirecto's reading: for files that are not data files of the run.
int64_t LeeTodoEn(int fd, void* buf, size_t n, uint64_t desde);

// Reads `fd` from offset `desde` to its end through `lector`, up to `n`
// bytes at a time into `buf`, and calls f(buf, bytes) for each piece read
// (not for the final empty read); f returning false stops the reading.
// False on a read error (errno set), true otherwise.
template <class F>
bool RecorreArchivo(int fd, const Lector& lector, char* buf, size_t n, uint64_t desde, F&& f) {
  for (;;) {
    const int64_t r = lector.LeeEn(fd, buf, n, desde);
    if (r < 0) return false;
    if (r == 0 || !f(static_cast<const char*>(buf), static_cast<size_t>(r))) return true;
    desde += static_cast<uint64_t>(r);
  }
}

// Lines of bytes given piece by piece: each LF ends one, and a last line
// without one counts too.
class CuentaLineas {
 public:
  void Agrega(const char* p, size_t n);
  int64_t Total() const { return lineas_ + (abierta_ ? 1 : 0); }

 private:
  int64_t lineas_ = 0;
  bool abierta_ = false;  // bytes after the last LF
};

// Copies the open file `origen`, from its start, to the file being written
// `destino` (at its position). 0 on success, else the errno of the failure,
// with `*enLectura` (when given) telling whether reading failed. With
// `lineas`, the bytes copied are counted into it as they are copied.
int CopiaContenido(int origen, int destino, bool* enLectura = nullptr, CuentaLineas* lineas = nullptr);

// The text after the last "/" of a path.
std::string NombreDe(const std::string& ruta);

// The modification time and mode of a file: what a zip entry of it carries.
struct SelloArchivo {
  time_t mtime = 0;
  uint32_t modo = 0;  // so::Ficha::modo
  bool operator==(const SelloArchivo&) const = default;
};
// The seal of an open file; false, with errno set, on failure.
bool SelloDe(int fd, SelloArchivo& s);

// EscribeTodo, CreaSinNombre and ArchivoNuevo are in comun/archivo_nuevo.h,
// CarpetaDe in comun/rutas.h.

// A new read-write file without a name, in memory, for small files: no
// folder holds it and its closing costs no file system work. -1 with errno
// on failure.
using so::CreaEnMemoria;

}  // namespace zev
