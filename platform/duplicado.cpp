#include "platform/duplicado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "comun/suma_lineas.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"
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

// Bytes read at `off` into buf, up to n; fewer only at the end of the file.
size_t LeeEn(int fd, char* buf, size_t n, uint64_t off, const Lector& lector = LectorDirecto()) {
  const ssize_t r = lector.LeeEn(fd, buf, n, off);
  if (r < 0) RaiseErrno(errno);
  return static_cast<size_t>(r);
}

// The text of a line without its end (LF, CR LF).
std::string_view SinFin(std::string_view linea) {
  if (!linea.empty() && linea.back() == '\n') linea.remove_suffix(1);
  if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
  return linea;
}

// Lines of the input read again by offset, through a window of the file.
class RelectorLineas {
 public:
  RelectorLineas(int fd, const Lector& lector, size_t ventana) : fd_(fd), lector_(lector), buf_(ventana) {}

  // The line starting at `off` with its end as read; valid until the next call.
  std::string_view Linea(uint64_t off) {
    std::string_view linea;
    if (off >= ini_ && off - ini_ < len_ && EnVentana(off, linea)) return linea;
    ini_ = off;
    len_ = LeeEn(fd_, buf_.data(), buf_.size(), off, lector_);
    if (EnVentana(off, linea)) return linea;
    // Longer than the window: read on in growing pieces.
    largo_.assign(buf_.data(), len_);
    for (uint64_t pos = off + len_;;) {
      const size_t antes = largo_.size();
      largo_.resize(2 * antes);
      const size_t r = LeeEn(fd_, largo_.data() + antes, antes, pos, lector_);
      const void* nl = std::memchr(largo_.data() + antes, '\n', r);
      largo_.resize(
          antes + (nl ? static_cast<size_t>(static_cast<const char*>(nl) - (largo_.data() + antes)) + 1 : r));
      if (nl || r < antes) break;
      pos += r;
    }
    return largo_;
  }

 private:
  // The line at `off` when the window holds it up to its end or the file's.
  bool EnVentana(uint64_t off, std::string_view& linea) const {
    const char* p = buf_.data() + (off - ini_);
    const size_t resto = len_ - static_cast<size_t>(off - ini_);
    if (const void* nl = std::memchr(p, '\n', resto)) {
      linea = std::string_view(p, static_cast<size_t>(static_cast<const char*>(nl) - p) + 1);
      return true;
    }
    if (len_ == buf_.size()) return false;
    linea = std::string_view(p, resto);
    return true;
  }

  int fd_;
  const Lector& lector_;
  std::vector<char> buf_;
  uint64_t ini_ = 0;
  size_t len_ = 0;
  std::string largo_;
};

// An unnamed file in `dir`, gone when closed.
class ArchivoSinNombre {
 public:
  explicit ArchivoSinNombre(const std::string& dir) : fd_(Crea(dir)) {}
  ~ArchivoSinNombre() {
    if (fd_ >= 0) ::close(fd_);
  }
  ArchivoSinNombre(ArchivoSinNombre&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  ArchivoSinNombre& operator=(ArchivoSinNombre&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  int fd() const { return fd_; }

 private:
  static int Crea(const std::string& dir) {
    const int fd = CreaSinNombre(dir);
    if (fd < 0) {
      const int numero = errno == ENOENT ? 76 : NumeroErrorArchivo(errno, dir);
      throw RuntimeError(
          numero, "No se pudo crear un archivo temporal en " + dir + ": " + DescripcionErrorVB(numero));
    }
    return fd;
  }

  int fd_;
};

// A line's key by its hash, where the line starts, and its share of the
// sum of the repeated lines as the full reading found it.
struct Par {
  uint64_t h;
  uint64_t off;
  SumaDeLineas::Parte parte;
  bool operator<(const Par& o) const { return h != o.h ? h < o.h : off < o.off; }
};

// A line whose key's hash `h` an earlier line has, and the first such line.
struct Candidato {
  uint64_t off;
  uint64_t ref;
  uint64_t h;
  SumaDeLineas::Parte parte;
  bool operator<(const Candidato& o) const { return off != o.off ? off < o.off : ref < o.ref; }
};

// Sorts any number of values (trivially copyable, ordered by <) within a
// memory bound: a full buffer is sorted and written as a run to a temporary
// file, and the runs are merged, in several passes when there are more than
// the bound can read at once.
template <class T>
class OrdenExterno {
 public:
  OrdenExterno(const std::string& dir, size_t memoria)
      : dir_(dir), memoria_(memoria), cap_(std::max<size_t>(memoria / sizeof(T), 2)) {}

  void Agrega(const T& v) {
    if (buf_.size() == cap_) Vuelca();
    if (buf_.capacity() == 0) buf_.reserve(cap_);  // untouched pages take no memory
    buf_.push_back(v);
  }

  // Calls f(v) for every value added, in ascending order; once.
  template <class F>
  void Recorre(F&& f) {
    if (tramos_.empty()) {
      std::sort(buf_.begin(), buf_.end());
      for (const T& v : buf_) f(v);
      return;
    }
    if (!buf_.empty()) Vuelca();
    std::vector<T>().swap(buf_);
    const size_t maximo = std::max<size_t>(memoria_ / kBloque, 3) - 1;
    while (tramos_.size() > maximo) {
      ArchivoSinNombre nuevo(dir_);
      std::vector<Tramo> nuevos;
      std::vector<T> salida;
      uint64_t escritos = 0;
      auto vacia = [&] {
        if (!EscribeTodo(nuevo.fd(), salida.data(), salida.size() * sizeof(T))) RaiseErrno(errno);
        escritos += salida.size();
        salida.clear();
      };
      for (size_t i = 0; i < tramos_.size(); i += maximo) {
        const size_t fin = std::min(tramos_.size(), i + maximo);
        const size_t porTramo = PorTramo(fin - i + 1);
        salida.reserve(porTramo);
        const uint64_t ini = escritos;
        Mezcla(tramos_.data() + i, tramos_.data() + fin, porTramo, [&](const T& v) {
          if (salida.size() == porTramo) vacia();
          salida.push_back(v);
        });
        vacia();
        nuevos.push_back(Tramo{ini, escritos - ini});
      }
      archivo_ = std::move(nuevo);
      tramos_ = std::move(nuevos);
    }
    Mezcla(tramos_.data(), tramos_.data() + tramos_.size(), PorTramo(tramos_.size()), f);
  }

 private:
  static constexpr size_t kBloque = size_t{64} << 10;  // least read of a run per merge step

  struct Tramo {
    uint64_t ini;  // first value's place in the file
    uint64_t n;
  };

  size_t PorTramo(size_t lectores) const { return std::max<size_t>(memoria_ / (lectores * sizeof(T)), 1); }

  void Vuelca() {
    if (!archivo_) archivo_.emplace(dir_);
    std::sort(buf_.begin(), buf_.end());
    if (!EscribeTodo(archivo_->fd(), buf_.data(), buf_.size() * sizeof(T))) RaiseErrno(errno);
    tramos_.push_back(Tramo{escritos_, buf_.size()});
    escritos_ += buf_.size();
    buf_.clear();
  }

  // Merges runs [a, b) of the file, reading `porTramo` values of each at a time.
  template <class F>
  void Mezcla(const Tramo* a, const Tramo* b, size_t porTramo, F&& f) {
    struct Lector {
      uint64_t sig, quedan;
      std::vector<T> buf;
      size_t i = 0;
    };
    std::vector<Lector> lectores;
    for (const Tramo* t = a; t != b; ++t) lectores.push_back(Lector{t->ini, t->n, {}, 0});
    auto carga = [&](Lector& l) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(l.quedan, porTramo));
      l.buf.resize(n);
      const size_t bytes = n * sizeof(T);
      if (LeeEn(archivo_->fd(), reinterpret_cast<char*>(l.buf.data()), bytes, l.sig * sizeof(T)) != bytes)
        Raise(62);
      l.sig += n;
      l.quedan -= n;
      l.i = 0;
    };
    // Min-heap of the readers by their current value.
    std::vector<Lector*> monton;
    for (Lector& l : lectores) {
      if (l.quedan == 0) continue;
      carga(l);
      monton.push_back(&l);
    }
    auto mayor = [](const Lector* x, const Lector* y) { return y->buf[y->i] < x->buf[x->i]; };
    std::make_heap(monton.begin(), monton.end(), mayor);
    while (!monton.empty()) {
      std::pop_heap(monton.begin(), monton.end(), mayor);
      Lector& l = *monton.back();
      f(l.buf[l.i]);
      if (++l.i == l.buf.size()) {
        if (l.quedan == 0) {
          monton.pop_back();
          continue;
        }
        carga(l);
      }
      std::push_heap(monton.begin(), monton.end(), mayor);
    }
  }

  std::string dir_;
  size_t memoria_;
  size_t cap_;
  std::vector<T> buf_;
  std::optional<ArchivoSinNombre> archivo_;
  std::vector<Tramo> tramos_;
  uint64_t escritos_ = 0;
};

uint64_t HashEstandar(std::string_view clave) { return std::hash<std::string_view>{}(clave); }

// Report file written in large blocks.
class Salida {
 public:
  Salida(int fd, const std::string& ruta) : fd_(fd), ruta_(ruta) {}
  void Escribe(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= (1u << 20)) Vacia();
  }
  void Vacia() {
    if (!buf_.empty() && !EscribeTodo(fd_, buf_.data(), buf_.size())) FallaArchivo(errno, ruta_, kNoSeEscribe);
    buf_.clear();
  }

 private:
  int fd_;
  const std::string& ruta_;
  std::string buf_;
};

// Calls f(line with its end as read, offset) for every line of the file,
// read from its start through `lector`, adding its bytes to `marca`;
// raises 5 when `*cancelar` turns true.
template <class F>
void RecorreLineas(int fd, const Lector& lector, const std::string& archivo,
                   const std::atomic<bool>* cancelar, MarcaContenido& marca, F&& f) {
  constexpr size_t kBloqueLectura = size_t{1} << 20;
  std::unique_ptr<char[]> bloque(new char[kBloqueLectura]);  // not zeroed: a small file touches little
  std::string pendiente;  // start of a line that continues in the next block
  uint64_t offPendiente = 0;
  uint64_t offBloque = 0;
  auto cancelado = [cancelar] {
    if (cancelar != nullptr && cancelar->load(std::memory_order_relaxed))
      throw RuntimeError(5, "La verificación de duplicados se detuvo");
  };
  cancelado();
  const bool leido = RecorreArchivo(fd, lector, bloque.get(), kBloqueLectura, 0, [&](const char* p, size_t r) {
    marca.Agrega(p, r);
    const std::string_view datos(p, r);
    size_t ini = 0;
    for (;;) {
      const size_t nl = datos.find('\n', ini);
      if (nl == std::string_view::npos) break;
      if (!pendiente.empty()) {
        pendiente.append(datos.substr(ini, nl + 1 - ini));
        f(std::string_view(pendiente), offPendiente);
        pendiente.clear();
      } else {
        f(datos.substr(ini, nl + 1 - ini), offBloque + ini);
      }
      ini = nl + 1;
    }
    if (ini < datos.size()) {
      if (pendiente.empty()) offPendiente = offBloque + ini;
      pendiente.append(datos.substr(ini));
    }
    offBloque += r;
    cancelado();
    return true;
  });
  if (!leido) FallaArchivo(errno, archivo, kNoSeLee);
  if (!pendiente.empty()) f(std::string_view(pendiente), offPendiente);
}

// Creates the report (replacing a file of that name), refusing one that is
// the file under check: the open `fd` (when >= 0) or the file at `archivo`.
int AbreReporte(const std::string& reporte, int fd, const std::string& archivo) {
  struct stat so {};
  if (::stat(reporte.c_str(), &so) == 0) {
    struct stat si {};
    auto misma = [&so](const struct stat& st) { return st.st_dev == so.st_dev && st.st_ino == so.st_ino; };
    if ((fd >= 0 && ::fstat(fd, &si) == 0 && misma(si)) || (::stat(archivo.c_str(), &si) == 0 && misma(si)))
      throw RuntimeError(75,
                         "El reporte de duplicados no puede escribirse sobre el archivo evaluado " + archivo);
  }
  const int out = ::open(reporte.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) FallaArchivo(errno, reporte, kNoSeEscribe);
  return out;
}

int32_t Comprueba(int fd, const std::string& archivo, const std::string& reporte, const std::string& dirTemporal,
                  const Clave& clave, Marca& leida, const OpcionesDuplicado& opciones) {
  // The report exists after every call that gets this far.
  CierraFd out(AbreReporte(reporte, fd, archivo));
  // Made now, so that a folder that cannot hold temporaries fails every call
  // alike, not only those that need them.
  { const ArchivoSinNombre prueba(dirTemporal); }

  uint64_t (*const hash)(std::string_view) = opciones.hash ? opciones.hash : HashEstandar;
  const size_t memoria = opciones.memoria;
  const Lector& lector = opciones.lector != nullptr ? *opciones.lector : LectorDirecto();
  OrdenExterno<uint64_t> reportadas(dirTemporal, memoria / 8);
  // Lines read again are checked by content: a line read for its key must
  // still have a key of the hash it had in the full reading, and the lines
  // written to the report must be the repeated lines as the full reading
  // found them (`halladas`: the sum of their shares, taken of every line
  // as it was read, added once a line is known to repeat a key).
  SumaDeLineas halladas;
  int32_t duplicados = 0;
  Marca marcaLeida;
  {
    // Every key as (hash, offset of its line); sorted, the lines of one
    // hash come together in file order.
    std::optional<OrdenExterno<Par>> pares(std::in_place, dirTemporal, memoria / 2);
    std::string bufClave, bufRef;
    MarcaContenido marca;
    RecorreLineas(fd, lector, archivo, opciones.cancelar, marca, [&](std::string_view linea, uint64_t off) {
      const std::string_view texto = SinFin(linea);
      if (!texto.empty()) pares->Agrega(Par{hash(clave.De(texto, bufClave)), off, halladas.De(off, linea)});
    });
    marcaLeida = marca.Final();

    RelectorLineas lineas(fd, lector, size_t{64} << 10);
    RelectorLineas refs(fd, lector, 4096);
    while (pares) {
      OrdenExterno<Candidato> candidatos(dirTemporal, memoria / 4);
      bool hay = false;
      Par primero{};
      pares->Recorre([&](const Par& p) {
        if (hay && p.h == primero.h) {
          candidatos.Agrega(Candidato{p.off, primero.off, p.h, p.parte});
        } else {
          hay = true;
          primero = p;
        }
      });
      pares.reset();

      // In file order, a candidate whose key is that of the first line of
      // its hash repeats it. One whose key differs (another key with the
      // same hash) is checked again among such lines alone: an earlier line
      // with its key is among them too.
      OrdenExterno<Par> otras(dirTemporal, memoria / 8);
      bool hayOtras = false;
      uint64_t refLeida = UINT64_MAX;
      std::string claveRef;
      candidatos.Recorre([&](const Candidato& c) {
        if (c.ref != refLeida) {
          claveRef.assign(clave.De(SinFin(refs.Linea(c.ref)), bufRef));
          if (hash(claveRef) != c.h) throw ArchivoCambiado(archivo);
          refLeida = c.ref;
        }
        const std::string_view k = clave.De(SinFin(lineas.Linea(c.off)), bufClave);
        if (k == claveRef) {
          reportadas.Agrega(c.off);
          halladas.Agrega(c.parte);
          if (duplicados < INT32_MAX) ++duplicados;
        } else {
          if (hash(k) != c.h) throw ArchivoCambiado(archivo);
          otras.Agrega(Par{c.h, c.off, c.parte});
          hayOtras = true;
        }
      });
      if (hayOtras) pares.emplace(std::move(otras));
    }
  }

  // The repeated lines in file order, read again. A report of a reading
  // that failed or changed claims nothing: it is emptied (as far as a
  // report that is not a regular file can be).
  RelectorLineas relector(fd, lector, size_t{64} << 10);
  Salida salida(out.fd, reporte);
  SumaDeLineas escritas = SumaDeLineas::Vacia(halladas);
  try {
    reportadas.Recorre([&](uint64_t off) {
      const std::string_view linea = relector.Linea(off);
      escritas.Agrega(off, linea);
      salida.Escribe(linea);
    });
    if (!(escritas == halladas)) throw ArchivoCambiado(archivo);
    salida.Vacia();
  } catch (...) {
    [[maybe_unused]] const int r = ::ftruncate(out.fd, 0);
    throw;
  }
  const int cerrado = std::exchange(out.fd, -1);
  if (::close(cerrado) != 0) {
    const int e = errno;
    [[maybe_unused]] const int r = ::truncate(reporte.c_str(), 0);
    FallaArchivo(e, reporte, kNoSeEscribe);
  }
  leida = marcaLeida;
  return duplicados;
}

// Opens `archivo` for the check; a file that cannot be opened still leaves
// the report created.
int32_t CompruebaRuta(const std::string& archivo, const std::string& reporte, const std::string& dirTemporal,
                      const Clave& clave, const OpcionesDuplicado& opciones) {
  const CierraFd in(::open(archivo.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) {
    const int err = errno;
    const CierraFd out(AbreReporte(reporte, -1, archivo));
    FallaArchivo(err, archivo, kNoSeLee);
  }
  Marca leida;
  return Comprueba(in.fd, archivo, reporte, dirTemporal, clave, leida, opciones);
}

}  // namespace

int32_t ValidaDuplicado(int fd, const std::string& archivo, const std::string& /*base*/, int32_t columnas,
                        const std::string& reporte, const std::string& dirTemporal, Marca& leida,
                        const OpcionesDuplicado& opciones) {
  return Comprueba(fd, archivo, reporte, dirTemporal, Clave(columnas), leida, opciones);
}

int32_t ValidaDuplicado(int fd, const std::string& archivo, const std::string& /*base*/,
                        const std::vector<int>& columnas, const std::string& reporte,
                        const std::string& dirTemporal, Marca& leida, const OpcionesDuplicado& opciones) {
  return Comprueba(fd, archivo, reporte, dirTemporal, Clave(columnas), leida, opciones);
}

int32_t ValidaDuplicado(const std::string& archivo, const std::string& /*base*/, int32_t columnas,
                        const std::string& reporte, const std::string& dirTemporal,
                        const OpcionesDuplicado& opciones) {
  return CompruebaRuta(archivo, reporte, dirTemporal, Clave(columnas), opciones);
}

int32_t ValidaDuplicado(const std::string& archivo, const std::string& /*base*/,
                        const std::vector<int>& columnas, const std::string& reporte,
                        const std::string& dirTemporal, const OpcionesDuplicado& opciones) {
  return CompruebaRuta(archivo, reporte, dirTemporal, Clave(columnas), opciones);
}

}  // namespace zev
