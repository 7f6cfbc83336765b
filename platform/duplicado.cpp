#include "platform/duplicado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string_view>

#include "platform/archivos.h"
#include "platform/errors.h"

namespace zev {

namespace {

// How a line's key is taken from its text (without the line end).
class Clave {
 public:
  explicit Clave(int32_t n) : primeras_(n) {}
  explicit Clave(const std::vector<int>& cols) : nombradas_(cols), porNombre_(!cols.empty()) {}

  // Key of the line; `buf` holds it when it cannot be a slice of the line.
  std::string_view De(std::string_view linea, std::string& buf) const {
    if (porNombre_) return Nombradas(linea, buf);
    if (primeras_ < 1) return linea;
    // The first n fields are the text before the n-th "|".
    size_t pos = 0;
    for (int32_t k = 0; k < primeras_; ++k) {
      const size_t p = linea.find('|', pos);
      if (p == std::string_view::npos) return linea;
      if (k + 1 == primeras_) return linea.substr(0, p);
      pos = p + 1;
    }
    return linea;
  }

 private:
  // Each named field followed by "|"; a field the line lacks is "\n",
  // which no field can hold.
  std::string_view Nombradas(std::string_view linea, std::string& buf) const {
    buf.clear();
    for (int c : nombradas_) {
      std::string_view campo;
      bool hay = c >= 0;
      if (hay) {
        size_t ini = 0;
        for (int k = 0; k < c && hay; ++k) {
          const size_t p = linea.find('|', ini);
          if (p == std::string_view::npos) {
            hay = false;
          } else {
            ini = p + 1;
          }
        }
        if (hay) {
          const size_t fin = linea.find('|', ini);
          campo = linea.substr(ini, fin == std::string_view::npos ? std::string_view::npos : fin - ini);
        }
      }
      if (hay) {
        buf.append(campo);
        buf += '|';
      } else {
        buf += '\n';
      }
    }
    return buf;
  }

  int32_t primeras_ = 0;
  std::vector<int> nombradas_;
  bool porNombre_ = false;
};

// Keys seen so far, kept as (hash, offset of the first line with the key):
// 16 bytes a line whatever the key's length. Equal hashes are confirmed by
// reading the earlier line again.
class ClavesVistas {
 public:
  ClavesVistas() : tabla_(1u << 12) {}

  // True when f(offset) holds for an entry with hash h.
  template <class F>
  bool AlgunoCumple(uint64_t h, F&& f) const {
    const size_t mascara = tabla_.size() - 1;
    for (size_t i = h & mascara;; i = (i + 1) & mascara) {
      const Entrada& e = tabla_[i];
      if (e.h == 0) return false;
      if (e.h == h && f(e.off)) return true;
    }
  }

  void Agrega(uint64_t h, uint64_t off) {
    if ((n_ + 1) * 10 > tabla_.size() * 7) Crece();
    Pon(tabla_, h, off);
    ++n_;
  }

  static uint64_t Hash(std::string_view clave) {
    const uint64_t h = std::hash<std::string_view>{}(clave);
    return h == 0 ? 1 : h;  // 0 marks a free slot
  }

 private:
  struct Entrada {
    uint64_t h = 0;
    uint64_t off = 0;
  };

  static void Pon(std::vector<Entrada>& t, uint64_t h, uint64_t off) {
    const size_t mascara = t.size() - 1;
    size_t i = h & mascara;
    while (t[i].h != 0) i = (i + 1) & mascara;
    t[i] = Entrada{h, off};
  }

  void Crece() {
    std::vector<Entrada> nueva(tabla_.size() * 2);
    for (const Entrada& e : tabla_)
      if (e.h != 0) Pon(nueva, e.h, e.off);
    tabla_.swap(nueva);
  }

  std::vector<Entrada> tabla_;
  size_t n_ = 0;
};

// The line starting at `off` of the file, without its line end.
std::string LineaEn(int fd, uint64_t off) {
  std::string linea;
  char buf[4096];
  for (;;) {
    const ssize_t r = ::pread(fd, buf, sizeof buf, static_cast<off_t>(off));
    if (r < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno);
    }
    if (r == 0) break;
    const std::string_view trozo(buf, static_cast<size_t>(r));
    const size_t nl = trozo.find('\n');
    if (nl != std::string_view::npos) {
      linea.append(trozo.substr(0, nl));
      break;
    }
    linea.append(trozo);
    off += static_cast<uint64_t>(r);
  }
  if (!linea.empty() && linea.back() == '\r') linea.pop_back();
  return linea;
}

// Report file written in large blocks.
class Salida {
 public:
  explicit Salida(int fd) : fd_(fd) {}
  void Escribe(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= (1u << 20)) Vacia();
  }
  void Vacia() {
    if (!buf_.empty() && !EscribeTodo(fd_, buf_.data(), buf_.size())) RaiseErrno(errno);
    buf_.clear();
  }

 private:
  int fd_;
  std::string buf_;
};

int32_t Comprueba(const std::string& archivo, const std::string& reporte, const Clave& clave) {
  // Replacing the report must never empty the file under check.
  struct stat si {
  }, so{};
  if (::stat(archivo.c_str(), &si) == 0 && ::stat(reporte.c_str(), &so) == 0 && si.st_dev == so.st_dev &&
      si.st_ino == so.st_ino)
    throw RuntimeError(75,
                       "El reporte de duplicados no puede escribirse sobre el archivo evaluado " + archivo);
  // The report exists after every call, even when the input is missing.
  CierraFd out(::open(reporte.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.fd < 0) RaiseErrno(errno);
  CierraFd in(::open(archivo.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) RaiseErrno(errno);

  ClavesVistas vistas;
  Salida salida(out.fd);
  std::string pendiente;  // start of a line that continues in the next block
  uint64_t offPendiente = 0;
  uint64_t offBloque = 0;
  std::string bufClave, bufOtra;
  int32_t duplicados = 0;
  std::vector<char> bloque(1u << 20);

  // One whole line (`completa` with its end, as read) starting at `off`.
  auto procesa = [&](std::string_view completa, uint64_t off) {
    std::string_view texto = completa;
    if (!texto.empty() && texto.back() == '\n') texto.remove_suffix(1);
    if (!texto.empty() && texto.back() == '\r') texto.remove_suffix(1);
    if (texto.empty()) return;
    const std::string_view k = clave.De(texto, bufClave);
    const uint64_t h = ClavesVistas::Hash(k);
    const bool repetida = vistas.AlgunoCumple(h, [&](uint64_t offPrevia) {
      const std::string previa = LineaEn(in.fd, offPrevia);
      return clave.De(previa, bufOtra) == k;
    });
    if (repetida) {
      salida.Escribe(completa);
      if (duplicados < INT32_MAX) ++duplicados;
    } else {
      vistas.Agrega(h, off);
    }
  };

  for (;;) {
    const ssize_t r = LeeTodo(in.fd, bloque.data(), bloque.size());
    if (r < 0) RaiseErrno(errno);
    if (r == 0) break;
    const std::string_view datos(bloque.data(), static_cast<size_t>(r));
    size_t ini = 0;
    for (;;) {
      const size_t nl = datos.find('\n', ini);
      if (nl == std::string_view::npos) break;
      if (!pendiente.empty()) {
        pendiente.append(datos.substr(ini, nl + 1 - ini));
        procesa(pendiente, offPendiente);
        pendiente.clear();
      } else {
        procesa(datos.substr(ini, nl + 1 - ini), offBloque + ini);
      }
      ini = nl + 1;
    }
    if (ini < datos.size()) {
      if (pendiente.empty()) offPendiente = offBloque + ini;
      pendiente.append(datos.substr(ini));
    }
    offBloque += static_cast<uint64_t>(r);
  }
  if (!pendiente.empty()) procesa(pendiente, offPendiente);
  salida.Vacia();
  if (::close(out.fd) != 0) {
    out.fd = -1;
    RaiseErrno(errno);
  }
  out.fd = -1;
  return duplicados;
}

}  // namespace

int32_t ValidaDuplicado(const std::string& archivo, const std::string& /*base*/, int32_t columnas,
                        const std::string& reporte) {
  return Comprueba(archivo, reporte, Clave(columnas));
}

int32_t ValidaDuplicado(const std::string& archivo, const std::string& /*base*/,
                        const std::vector<int>& columnas, const std::string& reporte) {
  return Comprueba(archivo, reporte, Clave(columnas));
}

}  // namespace zev
