#include "platform/duplicado.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "comun/rutas.h"
#include "comun/suma_lineas.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/so/archivos.h"
#include "platform/textio.h"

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
  const int64_t r = lector.LeeEn(fd, buf, n, off);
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
    if (fd_ >= 0) so::Cierra(fd_);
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
// keyed sum of lines (SumaDeLineas) as the full reading found it.
struct Par {
  uint64_t h;
  uint64_t off;
  SumaDeLineas::Parte parte;
  bool operator<(const Par& o) const { return h != o.h ? h < o.h : off < o.off; }
};

// A line whose key's hash an earlier line has, and the first such line,
// with the shares of both.
struct Candidato {
  uint64_t off;
  uint64_t ref;
  SumaDeLineas::Parte parte;
  SumaDeLineas::Parte parteRef;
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
// raises 5 when `*cancelar` turns true. A line whose text is longer than
// any record's (kLineaMaxima; its end, LF or CR LF, not counted) is none: it
// is read past, never held whole, and f is not called for it.
template <class F>
void RecorreLineas(int fd, const Lector& lector, const std::string& archivo,
                   const std::atomic<bool>* cancelar, MarcaContenido& marca, F&& f) {
  constexpr size_t kBloqueLectura = size_t{1} << 20;
  static_assert(kBloqueLectura <= kLineaMaxima, "a line within one block is never too long");
  std::unique_ptr<char[]> bloque(new char[kBloqueLectura]);  // not zeroed: a small file touches little
  std::string pendiente;  // start of a line that continues in the next block
  bool larga = false;     // the line that continues is longer than any record
  uint64_t offPendiente = 0;
  uint64_t offBloque = 0;
  auto cancelado = [cancelar] {
    if (cancelar != nullptr && cancelar->load(std::memory_order_relaxed))
      throw RuntimeError(5, "La verificación de duplicados se detuvo");
  };
  cancelado();
  const bool leido =
      RecorreArchivo(fd, lector, bloque.get(), kBloqueLectura, 0, [&](const char* p, size_t r) {
        marca.Agrega(p, r);
        const std::string_view datos(p, r);
        size_t ini = 0;
        for (;;) {
          const size_t nl = datos.find('\n', ini);
          if (nl == std::string_view::npos) break;
          if (larga) {
            larga = false;
          } else if (!pendiente.empty()) {
            pendiente.append(datos.substr(ini, nl + 1 - ini));
            if (!MasLargaQueUnRegistro(pendiente)) f(std::string_view(pendiente), offPendiente);
            pendiente.clear();
          } else {
            f(datos.substr(ini, nl + 1 - ini), offBloque + ini);
          }
          ini = nl + 1;
        }
        if (ini < datos.size() && !larga) {
          if (pendiente.empty()) offPendiente = offBloque + ini;
          // More than any record's text and a CR, without an end.
          if (pendiente.size() + (datos.size() - ini) > kLineaMaxima + 1) {
            larga = true;
            std::string().swap(pendiente);
          } else {
            pendiente.append(datos.substr(ini));
          }
        }
        offBloque += r;
        cancelado();
        return true;
      });
  if (!leido) FallaArchivo(errno, archivo, kNoSeLee);
  if (!pendiente.empty() && !MasLargaQueUnRegistro(pendiente)) f(std::string_view(pendiente), offPendiente);
}

// Refuses a report that is the file under check (the open `fd` when >= 0,
// or the file at `archivo`), or whose name holds something other than a
// file (a device, a pipe), which the report would replace.
void RechazaReporte(const std::string& reporte, int fd, const std::string& archivo) {
  const Nombrado nombrado = QueNombra(reporte);
  if (nombrado.clase == Nombrado::Clase::kNada || nombrado.clase == Nombrado::Clase::kFalla) return;
  if (nombrado.tipo != so::Tipo::kArchivo)
    throw RuntimeError(75, "El reporte de duplicados no puede reemplazar a " + RutaParaMensaje(reporte) +
                               ", que no es un archivo");
  if ((fd >= 0 && MismoDestino(nombrado, NombraDescriptor(fd))) || MismoDestino(nombrado, QueNombra(archivo)))
    throw RuntimeError(75,
                       "El reporte de duplicados no puede escribirse sobre el archivo evaluado " + archivo);
}

// What a call that raises leaves at the report's name: no report, not even
// one of an earlier call (a link there goes, never what it names; what is
// no file stays).
void QuitaReporte(const std::string& reporte) { BorraSinSeguirEnlaces(reporte); }

// Lines of the input read again, each proven to be, byte for byte, the line
// the full reading found there: its share of the keyed sum `suma`, taken
// now, must be the one taken then.
class LineasProbadas {
 public:
  LineasProbadas(int fd, const Lector& lector, size_t ventana, const SumaDeLineas& suma,
                 const std::string& archivo)
      : lineas_(fd, lector, ventana), suma_(suma), archivo_(archivo) {}

  std::string_view Linea(uint64_t off, SumaDeLineas::Parte parte) {
    const std::string_view linea = lineas_.Linea(off);
    if (suma_.De(off, linea).valor != parte.valor) throw ArchivoCambiado(archivo_);
    return linea;
  }

 private:
  RelectorLineas lineas_;
  const SumaDeLineas& suma_;
  const std::string& archivo_;
};

// A keyed sum of lines under a key of its own. A system that gives no
// random bytes for the key fails as the machine's failure it is.
SumaDeLineas SumaNueva() {
  try {
    return SumaDeLineas();
  } catch (const std::system_error& e) {
    throw FalloAleatorio("la comprobación de duplicados", e.code().value());
  }
}

// One check of an open file: the full reading, the search for repeated keys
// among the lines whose key's hash another line has, and the report.
class Busqueda {
 public:
  Busqueda(int fd, const std::string& archivo, const std::string& dirTemporal, const Clave& clave,
           const OpcionesDuplicado& opciones)
      : fd_(fd),
        archivo_(archivo),
        dir_(dirTemporal),
        clave_(clave),
        hash_(opciones.hash ? opciones.hash : HashEstandar),
        memoria_(opciones.memoria),
        cancelar_(opciones.cancelar),
        lector_(opciones.lector != nullptr ? *opciones.lector : LectorDirecto()),
        reportadas_(dirTemporal, memoria_ / 8),
        halladas_(SumaNueva()) {}

  // Reads the file once and finds its repeated lines; returns the tag of
  // that reading.
  Marca Busca() {
    // Every key as (hash, offset of its line); sorted, the lines of one
    // hash come together in file order.
    std::optional<OrdenExterno<Par>> pares(std::in_place, dir_, memoria_ / 2);
    std::string buf;
    MarcaContenido marca;
    RecorreLineas(fd_, lector_, archivo_, cancelar_, marca, [&](std::string_view linea, uint64_t off) {
      const std::string_view texto = SinFin(linea);
      if (!texto.empty()) pares->Agrega(Par{hash_(clave_.De(texto, buf)), off, halladas_.De(off, linea)});
    });
    const Marca leida = marca.Final();

    LineasProbadas lineas(fd_, lector_, size_t{64} << 10, halladas_, archivo_);
    LineasProbadas refs(fd_, lector_, 4096, halladas_, archivo_);
    while (pares) {
      OrdenExterno<Candidato> candidatos(dir_, memoria_ / 4);
      Agrupa(*pares, candidatos);
      pares.reset();
      OrdenExterno<Par> otras(dir_, memoria_ / 8);
      if (Separa(candidatos, lineas, refs, otras)) pares.emplace(std::move(otras));
    }
    return leida;
  }

  // The repeated lines in file order, read again, written to `out` (the
  // file `reporte`); they must be, byte for byte, the lines Busca found.
  void EscribeReporte(int out, const std::string& reporte) {
    RelectorLineas relector(fd_, lector_, size_t{64} << 10);
    Salida salida(out, reporte);
    SumaDeLineas escritas = SumaDeLineas::Vacia(halladas_);
    reportadas_.Recorre([&](uint64_t off) {
      const std::string_view linea = relector.Linea(off);
      escritas.Agrega(off, linea);
      salida.Escribe(linea);
    });
    if (!(escritas == halladas_)) throw ArchivoCambiado(archivo_);
    salida.Vacia();
  }

  int32_t Duplicados() const { return duplicados_; }

 private:
  // The lines of each hash after its first, with that first line.
  static void Agrupa(OrdenExterno<Par>& pares, OrdenExterno<Candidato>& candidatos) {
    bool hay = false;
    Par primero{};
    pares.Recorre([&](const Par& p) {
      if (hay && p.h == primero.h) {
        candidatos.Agrega(Candidato{p.off, primero.off, p.parte, primero.parte});
      } else {
        hay = true;
        primero = p;
      }
    });
  }

  // In file order, a candidate whose key is that of the first line of its
  // hash repeats it. One whose key differs (another key with the same hash)
  // goes to `otras`, to be checked again among such lines alone: an earlier
  // line with its key is among them too. True when any went there.
  bool Separa(OrdenExterno<Candidato>& candidatos, LineasProbadas& lineas, LineasProbadas& refs,
              OrdenExterno<Par>& otras) {
    bool hayOtras = false;
    uint64_t refLeida = UINT64_MAX;
    std::string claveRef, buf;
    candidatos.Recorre([&](const Candidato& c) {
      if (c.ref != refLeida) {
        claveRef.assign(clave_.De(SinFin(refs.Linea(c.ref, c.parteRef)), buf));
        refLeida = c.ref;
      }
      const std::string_view k = clave_.De(SinFin(lineas.Linea(c.off, c.parte)), buf);
      if (k == claveRef) {
        reportadas_.Agrega(c.off);
        halladas_.Agrega(c.parte);
        if (duplicados_ < INT32_MAX) ++duplicados_;
      } else {
        // The line is proven: its key's hash is the one it was grouped by.
        otras.Agrega(Par{hash_(k), c.off, c.parte});
        hayOtras = true;
      }
    });
    return hayOtras;
  }

  const int fd_;
  const std::string& archivo_;
  const std::string& dir_;
  const Clave& clave_;
  uint64_t (*const hash_)(std::string_view);
  const size_t memoria_;
  const std::atomic<bool>* const cancelar_;
  const Lector& lector_;
  // Where the repeated lines start, and the sum of their shares (the shares
  // of every line are taken as the full reading reads it, and those of the
  // repeated lines added once they are known to repeat a key). The sum's
  // key also proves every line read again for its key.
  OrdenExterno<uint64_t> reportadas_;
  SumaDeLineas halladas_;
  int32_t duplicados_ = 0;
};

// The check, its report written into the open file `out`.
int32_t CompruebaEn(int fd, const std::string& archivo, int out, const std::string& reporte,
                    const std::string& dirTemporal, const Clave& clave, Marca& leida,
                    const OpcionesDuplicado& opciones) {
  // Made now, so that a folder that cannot hold temporaries fails every call
  // alike, not only those that need them.
  { const ArchivoSinNombre prueba(dirTemporal); }
  Busqueda busqueda(fd, archivo, dirTemporal, clave, opciones);
  const Marca marca = busqueda.Busca();
  busqueda.EscribeReporte(out, reporte);
  leida = marca;
  return busqueda.Duplicados();
}

int32_t Comprueba(int fd, const std::string& archivo, const std::string& reporte,
                  const std::string& dirTemporal, const Clave& clave, Marca& leida,
                  const OpcionesDuplicado& opciones) {
  if (opciones.reporteEn >= 0)
    return CompruebaEn(fd, archivo, opciones.reporteEn, reporte, dirTemporal, clave, leida, opciones);
  RechazaReporte(reporte, fd, archivo);
  try {
    // Made first, without a name, and named only when whole.
    ArchivoNuevo nuevo(reporte);
    if (nuevo.Fd() < 0) FallaArchivo(nuevo.Error(), reporte, kNoSeEscribe);
    Marca marca;
    const int32_t duplicados =
        CompruebaEn(fd, archivo, nuevo.Fd(), reporte, dirTemporal, clave, marca, opciones);
    if (!nuevo.Publica()) FallaArchivo(nuevo.Error(), reporte, kNoSeEscribe);
    leida = marca;
    return duplicados;
  } catch (...) {
    QuitaReporte(reporte);
    throw;
  }
}

// Opens `archivo` for the check.
int32_t CompruebaRuta(const std::string& archivo, const std::string& reporte, const std::string& dirTemporal,
                      const Clave& clave, const OpcionesDuplicado& opciones) {
  const CierraFd in(so::Abre(archivo.c_str(), so::kLectura));
  if (in.fd < 0) {
    const int err = errno;
    RechazaReporte(reporte, -1, archivo);
    QuitaReporte(reporte);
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
