// Zip create and flat extract on libzip.
//
// ZipEscribe hands libzip a write source of its own on the destination
// descriptor and entry sources of its own that read open files through
// their readers, tagging what goes in. ZipCrea writes the archive as an
// ArchivoNuevo, so an existing archive of the same name stays intact when
// the new one cannot be written. ZipExtraePlano writes each entry as an
// ArchivoNuevo inside the destination, so a link already at the target is
// replaced, never followed, and nothing is written outside the destination.
#include "platform/zipfile.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "platform/codec.h"
#include "platform/entorno.h"
#include "platform/so/archivos.h"

namespace zev {

namespace {

// Entry names. On POSIX a name is the file name's bytes, kept as they are
// both ways (libzip flags as UTF-8 those that read as UTF-8). On Windows the
// program names files in CP1252: an entry is named in UTF-8 (flagged unless
// ASCII), and a name the archive flags as UTF-8 is read back into CP1252 (a
// character CP1252 lacks becomes '?', which no file name holds); an
// unflagged name keeps its bytes, as on POSIX.
#ifdef _WIN32
std::string NombreEnZip(const std::string& nombre) { return Cp1252ToUtf8(nombre); }
std::string NombreDeEntrada(zip_t* za, zip_uint64_t i, const char* crudo) {
  // The strict reading (CP437 unless flagged) gives the stored bytes back
  // for a flagged name, and for a name in ASCII, the same in both.
  const char* estricto = zip_get_name(za, i, ZIP_FL_ENC_STRICT);
  return estricto != nullptr && std::strcmp(estricto, crudo) == 0 ? Utf8ToCp1252(crudo) : std::string(crudo);
}
#else
const std::string& NombreEnZip(const std::string& nombre) { return nombre; }
std::string NombreDeEntrada(zip_t*, zip_uint64_t, const char* crudo) { return crudo; }
#endif

// What follows the last '/' or '\\'.
std::string NombreBase(const std::string& nombre) {
  auto p = nombre.find_last_of("/\\");
  return p == std::string::npos ? nombre : nombre.substr(p + 1);
}

// Copies entry `i` into a new file `destino`/`base`. False on any read, CRC
// or write failure; nothing is then left of it. A write failure leaves its
// errno in `errSalida`.
bool ExtraeEntrada(zip_t* za, zip_uint64_t i, zip_uint64_t tamano, const std::string& destino,
                   const std::string& base, std::vector<char>& buf, int& errSalida) {
  zip_file_t* zf = zip_fopen_index(za, i, 0);
  if (!zf) return false;
  ArchivoNuevo salida(UneRuta(destino, base));
  if (salida.Fd() < 0) {
    errSalida = salida.Error();
    zip_fclose(zf);
    return false;
  }
  bool ok = true;
  zip_uint64_t total = 0;
  for (;;) {
    zip_int64_t n = zip_fread(zf, buf.data(), buf.size());  // -1 also on a CRC mismatch
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    total += static_cast<zip_uint64_t>(n);
    if (!EscribeTodo(salida.Fd(), buf.data(), static_cast<size_t>(n))) {
      errSalida = errno;
      ok = false;
      break;
    }
  }
  if (zip_fclose(zf) != 0) ok = false;
  if (total != tamano) ok = false;
  if (ok && !salida.Publica()) {
    errSalida = salida.Error();
    ok = false;
  }
  return ok;
}

// A source of ours: its error, and the one entry point libzip calls, which
// keeps the first exception a command raises (libzip is C: nothing may
// cross it) for ZipEscribe to raise again.
class Fuente {
 public:
  explicit Fuente(std::exception_ptr* excepcion) : excepcion_(excepcion) { zip_error_init(&error_); }
  virtual ~Fuente() { zip_error_fini(&error_); }
  Fuente(const Fuente&) = delete;
  Fuente& operator=(const Fuente&) = delete;

  // `estado` is the Fuente* given to libzip.
  static zip_int64_t Orden(void* estado, void* datos, zip_uint64_t largo, zip_source_cmd_t orden) {
    auto* f = static_cast<Fuente*>(estado);
    switch (orden) {
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&f->error_, datos, largo);
      case ZIP_SOURCE_FREE:
        delete f;
        return 0;
      default:
        try {
          return f->Atiende(datos, largo, orden);
        } catch (...) {
          if (f->excepcion_ != nullptr && !*f->excepcion_) *f->excepcion_ = std::current_exception();
          zip_error_set(&f->error_, ZIP_ER_INTERNAL, 0);
          return -1;
        }
    }
  }

 protected:
  virtual zip_int64_t Atiende(void* datos, zip_uint64_t largo, zip_source_cmd_t orden) = 0;
  zip_int64_t NoAdmitida() {
    zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
    return -1;
  }

  zip_error_t error_;

 private:
  std::exception_ptr* const excepcion_;
};

// The bytes of one entry: an open file read through its reader in large
// pieces, or bytes in memory; tagged as they go to the archive, stamped
// with the time, size and Unix attributes a plain file source gives a file.
class FuenteZip : public Fuente {
 public:
  FuenteZip(const EntradaNueva& e, uint64_t tamano, const std::atomic<bool>* cancelar, Marca* marca, char* leida,
            std::exception_ptr* excepcion)
      : Fuente(excepcion), e_(e), tamano_(tamano), cancelar_(cancelar), marca_(marca), leida_(leida) {}

 private:
  static constexpr size_t kPieza = size_t{256} << 10;

  zip_int64_t Atiende(void* datos, zip_uint64_t largo, zip_source_cmd_t orden) override {
    switch (orden) {
      case ZIP_SOURCE_OPEN:
        leido_ = 0;
        ini_ = fin_ = 0;
        final_ = false;
        marcaEnCurso_ = std::make_unique<MarcaContenido>();
        if (e_.fd >= 0 && !buf_) buf_.reset(new char[kPieza]);  // not zeroed
        return 0;
      case ZIP_SOURCE_READ: {
        if (cancelar_ != nullptr && cancelar_->load(std::memory_order_relaxed)) {
          zip_error_set(&error_, ZIP_ER_CANCELLED, 0);
          return -1;
        }
        if (ini_ == fin_ && !final_) Llena();
        if (ini_ == fin_ && !final_) return -1;
        const size_t n =
            std::min<size_t>(fin_ - ini_, static_cast<size_t>(std::min<zip_uint64_t>(largo, kPieza)));
        if (n > 0) std::memcpy(datos, pieza_ + ini_, n);
        ini_ += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        if (final_) {
          *marca_ = marcaEnCurso_->Final();
          *leida_ = 1;
        }
        marcaEnCurso_.reset();
        buf_.reset();
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, datos, largo, &error_);
        if (st == nullptr) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_MTIME | ZIP_STAT_SIZE;
        st->mtime = e_.sello.mtime;
        st->size = tamano_;
        return sizeof(*st);
      }
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* a = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, datos, largo, &error_);
        if (a == nullptr) return -1;
        const uint32_t modo = e_.sello.modo;
        a->valid = ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        a->host_system = ZIP_OPSYS_UNIX;
        a->external_file_attributes =
            (static_cast<zip_uint32_t>(modo) << 16) | ((modo & so::kEscrituraDueno) != 0 ? 0 : 1);
        return sizeof(*a);
      }
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
      default:
        return NoAdmitida();
    }
  }

  // The next piece: read from the file into the buffer, or the next stretch
  // of the bytes in memory; tagged. Leaves the error set on a read failure.
  void Llena() {
    size_t n;
    if (e_.fd >= 0) {
      const Lector& lector = e_.lector != nullptr ? *e_.lector : LectorDirecto();
      const int64_t r = lector.LeeEn(e_.fd, buf_.get(), kPieza, leido_);
      if (r < 0) {
        zip_error_set(&error_, ZIP_ER_READ, errno);
        return;
      }
      pieza_ = buf_.get();
      n = static_cast<size_t>(r);
    } else {
      pieza_ = e_.bytes.data() + leido_;
      n = std::min(kPieza, e_.bytes.size() - static_cast<size_t>(leido_));
    }
    ini_ = 0;
    fin_ = n;
    marcaEnCurso_->Agrega(pieza_, n);
    leido_ += n;
    final_ = n == 0;
  }

  const EntradaNueva& e_;
  const uint64_t tamano_;
  const std::atomic<bool>* cancelar_;
  Marca* const marca_;
  char* const leida_;
  std::unique_ptr<MarcaContenido> marcaEnCurso_;
  std::unique_ptr<char[]> buf_;
  const char* pieza_ = nullptr;  // the current piece
  size_t ini_ = 0;
  size_t fin_ = 0;
  uint64_t leido_ = 0;
  bool final_ = false;
};

// An open file read as an archive: its bytes through a reader, its size
// and time as the file has them now. The errno of a read or a look at it
// that fails goes to `*errLectura` (when given), the first one.
class LecturaZip : public Fuente {
 public:
  LecturaZip(int fd, const Lector& lector, int* errLectura)
      : Fuente(nullptr), fd_(fd), lector_(lector), errLectura_(errLectura) {}

 protected:
  // The commands of reading (open, read, close, seek, tell, stat) into `r`;
  // false for any other.
  bool Lectura(void* datos, zip_uint64_t largo, zip_source_cmd_t orden, zip_int64_t& r) {
    switch (orden) {
      case ZIP_SOURCE_OPEN:
        leido_ = 0;
        r = 0;
        return true;
      case ZIP_SOURCE_READ: {
        const int64_t n = lector_.LeeEn(fd_, datos, static_cast<size_t>(largo), leido_);
        if (n >= 0) leido_ += static_cast<uint64_t>(n);
        r = n >= 0 ? n : FallaLectura();
        return true;
      }
      case ZIP_SOURCE_CLOSE:
        r = 0;
        return true;
      case ZIP_SOURCE_SEEK: {
        so::Ficha f;
        if (so::FichaDe(fd_, f) != 0) {
          r = FallaLectura();
          return true;
        }
        const zip_int64_t p = zip_source_seek_compute_offset(leido_, static_cast<zip_uint64_t>(f.tamano),
                                                             datos, largo, &error_);
        if (p >= 0) leido_ = static_cast<uint64_t>(p);
        r = p < 0 ? -1 : 0;
        return true;
      }
      case ZIP_SOURCE_TELL:
        r = static_cast<zip_int64_t>(leido_);
        return true;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, datos, largo, &error_);
        so::Ficha f;
        if (st == nullptr) {
          r = -1;
        } else if (so::FichaDe(fd_, f) != 0) {
          r = FallaLectura();
        } else {
          zip_stat_init(st);
          st->valid = ZIP_STAT_MTIME | ZIP_STAT_SIZE;
          st->mtime = static_cast<time_t>(f.modificado);
          st->size = static_cast<zip_uint64_t>(f.tamano);
          r = sizeof(*st);
        }
        return true;
      }
      default:
        return false;
    }
  }

  const int fd_;

 private:
  zip_int64_t FallaLectura() {
    const int error = errno != 0 ? errno : EIO;
    if (errLectura_ != nullptr && *errLectura_ == 0) *errLectura_ = error;
    zip_error_set(&error_, ZIP_ER_READ, error);
    return -1;
  }

  const Lector& lector_;
  int* const errLectura_;
  uint64_t leido_ = 0;
};

// The archive being written: an open read-write descriptor, written in
// place (it starts empty, so nothing old is there to keep until the commit)
// and emptied when the writing is rolled back. The errno of a write to it
// (or its emptying) that fails goes to `*errSalida`; a read or a look at it
// that fails is no failure to write.
class DestinoZip : public LecturaZip {
 public:
  DestinoZip(int fd, int* errSalida) : LecturaZip(fd, LectorDirecto(), nullptr), errSalida_(errSalida) {}

 private:
  zip_int64_t Atiende(void* datos, zip_uint64_t largo, zip_source_cmd_t orden) override {
    if (zip_int64_t r = 0; Lectura(datos, largo, orden, r)) return r;
    switch (orden) {
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:
        escrito_ = largo_ = 0;
        return so::Trunca(fd_, 0) == 0 ? 0 : FallaEscritura();
      case ZIP_SOURCE_WRITE: {
        const char* p = static_cast<const char*>(datos);
        for (zip_uint64_t hecho = 0; hecho < largo;) {
          const int64_t w =
              so::EscribeEn(fd_, p + hecho, static_cast<size_t>(largo - hecho), escrito_ + hecho);
          if (w < 0) {
            if (errno == EINTR) continue;
            return FallaEscritura();
          }
          hecho += static_cast<zip_uint64_t>(w);
        }
        escrito_ += largo;
        largo_ = std::max(largo_, escrito_);
        return static_cast<zip_int64_t>(largo);
      }
      case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t p = zip_source_seek_compute_offset(escrito_, largo_, datos, largo, &error_);
        if (p < 0) return -1;
        escrito_ = static_cast<uint64_t>(p);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(escrito_);
      case ZIP_SOURCE_COMMIT_WRITE:
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      default:
        return NoAdmitida();
    }
  }

  zip_int64_t FallaEscritura() {
    const int error = errno;
    *errSalida_ = error;
    zip_error_set(&error_, ZIP_ER_WRITE, error);
    return -1;
  }

  int* const errSalida_;
  uint64_t escrito_ = 0;
  uint64_t largo_ = 0;
};

// An archive to read, through its reader. An empty file is none.
class OrigenZip : public LecturaZip {
 public:
  using LecturaZip::LecturaZip;

 private:
  zip_int64_t Atiende(void* datos, zip_uint64_t largo, zip_source_cmd_t orden) override {
    if (zip_int64_t r = 0; Lectura(datos, largo, orden, r)) return r;
    switch (orden) {
      case ZIP_SOURCE_ACCEPT_EMPTY:
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
      default:
        return NoAdmitida();
    }
  }
};

}  // namespace

bool ZipEscribe(int destino, const std::vector<EntradaNueva>& entradas, int nivel,
                const std::atomic<bool>* cancelar, std::vector<Marca>* marcas, int* errSalida) {
  int errDestino = 0;
  if (errSalida == nullptr) errSalida = &errDestino;
  *errSalida = 0;
  // An archive without entries is not written (libzip would remove it).
  if (entradas.empty() || destino < 0) return false;
  std::vector<Marca> hechas(entradas.size());
  std::vector<char> leidas(entradas.size(), 0);  // each entry read to its end
  std::exception_ptr excepcion;

  Fuente* archivo = new DestinoZip(destino, errSalida);  // freed by its source
  zip_source_t* fuente = zip_source_function_create(&Fuente::Orden, archivo, nullptr);
  if (!fuente) {
    delete archivo;
    return false;
  }
  zip_t* za = zip_open_from_source(fuente, ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  if (!za) {
    zip_source_free(fuente);
    return false;
  }
  if (cancelar != nullptr)
    zip_register_cancel_callback_with_state(
        za, [](zip_t*, void* c) { return static_cast<const std::atomic<bool>*>(c)->load() ? 1 : 0; }, nullptr,
        const_cast<std::atomic<bool>*>(cancelar));
  bool ok = true;
  for (size_t i = 0; i < entradas.size() && ok; ++i) {
    const EntradaNueva& e = entradas[i];
    uint64_t tamano = e.bytes.size();
    if (e.fd >= 0) {
      so::Ficha f;
      if (so::FichaDe(e.fd, f) != 0 || f.tipo != so::Tipo::kArchivo) {
        ok = false;
        break;
      }
      tamano = static_cast<uint64_t>(f.tamano);
    }
    zip_source_t* src = nullptr;
    try {
      Fuente* f = new FuenteZip(e, tamano, cancelar, &hechas[i], &leidas[i], &excepcion);  // freed by the source
      src = zip_source_function(za, &Fuente::Orden, f);
      if (!src) delete f;
    } catch (const std::bad_alloc&) {
    }
    // Two entries of the same name cannot live in a flat archive: that fails.
    const zip_int64_t idx = src && !e.nombre.empty()
                                ? zip_file_add(za, NombreEnZip(e.nombre).c_str(), src, ZIP_FL_ENC_GUESS)
                                : -1;
    if (idx < 0) {
      if (src) zip_source_free(src);
      ok = false;
    } else if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE,
                                        static_cast<zip_uint32_t>(nivel)) != 0) {
      ok = false;
    }
  }
  // The entries are read at zip_close; a read or write failure there rolls
  // the archive back.
  if (ok && zip_close(za) == 0) {
    if (std::find(leidas.begin(), leidas.end(), 0) == leidas.end()) {
      if (marcas != nullptr) *marcas = std::move(hechas);
      return true;
    }
    [[maybe_unused]] const int r = so::Trunca(destino, 0);  // an entry not read to its end
  } else {
    zip_discard(za);
  }
  if (excepcion) std::rethrow_exception(excepcion);
  return false;
}

bool ZipCrea(const std::string& archivo, const std::vector<std::string>& rutas, int nivel) {
  if (rutas.empty() || archivo.empty()) return false;
  std::vector<std::unique_ptr<CierraFd>> abiertos;
  std::vector<EntradaNueva> entradas;
  for (const std::string& ruta : rutas) {
    EntradaNueva e;
    e.nombre = NombreBase(ruta);
    if (e.nombre.empty()) return false;
    abiertos.push_back(std::make_unique<CierraFd>(so::Abre(ruta.c_str(), so::kLectura)));
    e.fd = abiertos.back()->fd;
    if (e.fd < 0 || !SelloDe(e.fd, e.sello)) return false;
    entradas.push_back(std::move(e));
  }
  ArchivoNuevo zip(archivo);
  return zip.Fd() >= 0 && ZipEscribe(zip.Fd(), entradas, nivel) && zip.Publica();
}

int ZipExtraePlano(const std::string& archivo, const std::string& destino, int* errSalida,
                   const Lector& lector, int* errEntrada) {
  int errEscritura = 0;
  int errLectura = 0;
  if (errSalida != nullptr) *errSalida = 0;
  if (errEntrada != nullptr) *errEntrada = 0;
  so::Ficha f;
  if (so::FichaEn(destino.c_str(), f, true) != 0 || f.tipo != so::Tipo::kCarpeta) return -1;
  // Without waiting: a FIFO at the archive's name is no archive.
  const CierraFd fd(so::Abre(archivo.c_str(), so::kLectura | so::kSinEspera | so::kSinTerminal));
  if (fd.fd < 0) {
    // A missing archive is no failure to read one.
    if (errEntrada != nullptr && errno != ENOENT && errno != ENOTDIR) *errEntrada = errno;
    return -1;
  }
  if (so::FichaDe(fd.fd, f) != 0) {
    if (errEntrada != nullptr) *errEntrada = errno;
    return -1;
  }
  if (f.tipo != so::Tipo::kArchivo) return -1;
  Fuente* origen = new OrigenZip(fd.fd, lector, &errLectura);  // freed by its source
  zip_source_t* fuente = zip_source_function_create(&Fuente::Orden, origen, nullptr);
  if (!fuente) {
    delete origen;
    return -1;
  }
  // Reports a read of the archive that failed, once it is done with.
  auto falla = [&] {
    if (errEntrada != nullptr) *errEntrada = errLectura;
    return -1;
  };
  zip_t* za = zip_open_from_source(fuente, ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
  if (!za) {
    zip_source_free(fuente);
    return falla();
  }
  zip_int64_t total = zip_get_num_entries(za, 0);
  if (total < 0) {
    zip_discard(za);
    return falla();
  }
  std::vector<char> buf(1 << 18);
  int escritos = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(total); ++i) {
    zip_stat_t zs;
    zip_stat_init(&zs);
    // Raw name bytes: no CP437-to-UTF-8 guess, the name lands as it was stored.
    if (zip_stat_index(za, i, ZIP_FL_ENC_RAW, &zs) != 0 || !(zs.valid & ZIP_STAT_NAME) || !(zs.valid & ZIP_STAT_SIZE) ||
        zs.name == nullptr) {
      zip_discard(za);
      return falla();
    }
    const std::string nombre = NombreDeEntrada(za, i, zs.name);
    if (!nombre.empty() && (nombre.back() == '/' || nombre.back() == '\\')) continue;  // a folder
    std::string base = NombreBase(nombre);
    if (base.empty() || base == "." || base == "..") continue;
    if (!ExtraeEntrada(za, i, zs.size, destino, base, buf, errEscritura)) {
      zip_discard(za);
      if (errSalida != nullptr) *errSalida = errEscritura;
      return falla();
    }
    ++escritos;
  }
  zip_discard(za);
  return escritos;
}

}  // namespace zev
