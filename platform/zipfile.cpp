// Zip create and flat extract on libzip.
//
// ZipCrea lets libzip write the archive to a temporary file and rename it into
// place at zip_close, so an existing archive of the same name stays intact
// when the new one cannot be written. ZipExtraePlano writes each entry to a
// temporary file inside the destination and renames it over the target, so a
// link already at the target is replaced, never followed, and nothing is
// written outside the destination.
#include "platform/zipfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"

namespace zev {

namespace {

// What follows the last '/' or '\\'.
std::string NombreBase(const std::string& nombre) {
  auto p = nombre.find_last_of("/\\");
  return p == std::string::npos ? nombre : nombre.substr(p + 1);
}

// Copies entry `i` into a new file `destino`/`base`. False on any read, CRC
// or write failure; the temporary is then removed. A write failure leaves
// its errno in `errSalida`.
bool ExtraeEntrada(zip_t* za, zip_uint64_t i, zip_uint64_t tamano, const std::string& destino,
                   const std::string& base, std::vector<char>& buf, int& errSalida) {
  zip_file_t* zf = zip_fopen_index(za, i, 0);
  if (!zf) return false;
  std::string temporal;
  int fd = CreaTemporal(destino, temporal);
  if (fd < 0) {
    errSalida = errno;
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
    if (!EscribeTodo(fd, buf.data(), static_cast<size_t>(n))) {
      errSalida = errno;
      ok = false;
      break;
    }
  }
  if (zip_fclose(zf) != 0) ok = false;
  if (total != tamano) ok = false;
  if (::close(fd) != 0) {
    if (ok) errSalida = errno;
    ok = false;
  }
  std::string destinoFinal = (!destino.empty() && destino.back() == '/' ? destino : destino + "/") + base;
  if (ok && ::rename(temporal.c_str(), destinoFinal.c_str()) != 0) {
    errSalida = errno;
    ok = false;
  }
  if (!ok) ::unlink(temporal.c_str());
  return ok;
}

// A file as the source of one entry: read through LeeTodoEn in large pieces,
// tagged as its bytes go to the archive, stamped with the time and mode of
// the file as opened (as a plain file source stamps it).
class FuenteZip {
 public:
  FuenteZip(int fd, const struct stat& st, const std::atomic<bool>* cancelar, EntradaZip* entrada)
      : fd_(fd), st_(st), cancelar_(cancelar), entrada_(entrada) {
    zip_error_init(&error_);
  }
  ~FuenteZip() {
    ::close(fd_);
    zip_error_fini(&error_);
  }
  FuenteZip(const FuenteZip&) = delete;
  FuenteZip& operator=(const FuenteZip&) = delete;

  static zip_int64_t Orden(void* estado, void* datos, zip_uint64_t largo, zip_source_cmd_t orden) {
    auto* f = static_cast<FuenteZip*>(estado);
    try {
      return f->Atiende(datos, largo, orden);
    } catch (const std::bad_alloc&) {
      zip_error_set(&f->error_, ZIP_ER_MEMORY, 0);
      return -1;
    }
  }

 private:
  static constexpr size_t kPieza = size_t{256} << 10;

  zip_int64_t Atiende(void* datos, zip_uint64_t largo, zip_source_cmd_t orden) {
    switch (orden) {
      case ZIP_SOURCE_OPEN:
        leido_ = 0;
        ini_ = fin_ = 0;
        final_ = false;
        marca_ = std::make_unique<MarcaContenido>();
        if (!buf_) buf_.reset(new char[kPieza]);  // not zeroed
        return 0;
      case ZIP_SOURCE_READ: {
        if (cancelar_ != nullptr && cancelar_->load(std::memory_order_relaxed)) {
          zip_error_set(&error_, ZIP_ER_CANCELLED, 0);
          return -1;
        }
        if (ini_ == fin_ && !final_) {
          const ssize_t n = LeeTodoEn(fd_, buf_.get(), kPieza, leido_);
          if (n < 0) {
            zip_error_set(&error_, ZIP_ER_READ, errno);
            return -1;
          }
          marca_->Agrega(buf_.get(), static_cast<size_t>(n));
          leido_ += static_cast<uint64_t>(n);
          ini_ = 0;
          fin_ = static_cast<size_t>(n);
          final_ = n == 0;
        }
        const size_t n =
            std::min<size_t>(fin_ - ini_, static_cast<size_t>(std::min<zip_uint64_t>(largo, kPieza)));
        std::memcpy(datos, buf_.get() + ini_, n);
        ini_ += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        if (final_ && entrada_ != nullptr) {
          entrada_->marca = marca_->Hex();
          entrada_->mtime = st_.st_mtime;
          entrada_->modo = st_.st_mode;
        }
        marca_.reset();
        buf_.reset();
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, datos, largo, &error_);
        if (st == nullptr) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_MTIME | ZIP_STAT_SIZE;
        st->mtime = st_.st_mtime;
        st->size = static_cast<zip_uint64_t>(st_.st_size);
        return sizeof(*st);
      }
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* a = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, datos, largo, &error_);
        if (a == nullptr) return -1;
        a->valid = ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        a->host_system = ZIP_OPSYS_UNIX;
        a->external_file_attributes =
            (static_cast<zip_uint32_t>(st_.st_mode) << 16) | ((st_.st_mode & S_IWUSR) != 0 ? 0 : 1);
        return sizeof(*a);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, datos, largo);
      case ZIP_SOURCE_FREE:
        delete this;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  const int fd_;
  const struct stat st_;
  const std::atomic<bool>* cancelar_;
  EntradaZip* entrada_;
  zip_error_t error_;
  std::unique_ptr<MarcaContenido> marca_;
  std::unique_ptr<char[]> buf_;
  size_t ini_ = 0;
  size_t fin_ = 0;
  uint64_t leido_ = 0;
  bool final_ = false;
};

}  // namespace

bool MismoSello(const EntradaZip& e, const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 && st.st_mtime == e.mtime && st.st_mode == e.modo;
}

bool ZipCrea(const std::string& archivo, const std::vector<std::string>& rutas, int nivel,
             const std::atomic<bool>* cancelar, std::vector<EntradaZip>* entradas) {
  // An archive without entries is not written (libzip would remove it).
  if (rutas.empty() || archivo.empty()) return false;
  std::vector<EntradaZip> hechas(rutas.size());
  int err = 0;
  zip_t* za = zip_open(archivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  if (cancelar != nullptr)
    zip_register_cancel_callback_with_state(
        za, [](zip_t*, void* c) { return static_cast<const std::atomic<bool>*>(c)->load() ? 1 : 0; }, nullptr,
        const_cast<std::atomic<bool>*>(cancelar));
  bool ok = true;
  for (size_t i = 0; i < rutas.size(); ++i) {
    const std::string& ruta = rutas[i];
    const std::string nombre = NombreBase(ruta);
    const int fd = nombre.empty() ? -1 : ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      ok = false;
      break;
    }
    zip_source_t* src = nullptr;
    try {
      auto* fuente = new FuenteZip(fd, st, cancelar, &hechas[i]);  // owns fd; freed by the source
      src = zip_source_function(za, &FuenteZip::Orden, fuente);
      if (!src) delete fuente;
    } catch (const std::bad_alloc&) {
      ::close(fd);
    }
    if (!src) {
      ok = false;
      break;
    }
    // Two files of the same name cannot live in a flat archive: that fails.
    zip_int64_t idx = zip_file_add(za, nombre.c_str(), src, ZIP_FL_ENC_GUESS);
    if (idx < 0) {
      zip_source_free(src);
      ok = false;
      break;
    }
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(nivel)) != 0) {
      ok = false;
      break;
    }
  }
  // The files are read at zip_close; a read or write failure there leaves
  // the archive unwritten.
  if (ok && zip_close(za) == 0) {
    for (const EntradaZip& e : hechas) {
      if (e.marca.empty()) {  // not read to its end: cannot be
        ::unlink(archivo.c_str());
        return false;
      }
    }
    if (entradas != nullptr) *entradas = std::move(hechas);
    return true;
  }
  zip_discard(za);
  return false;
}

int ZipExtraePlano(const std::string& archivo, const std::string& destino, int* errSalida) {
  int errEscritura = 0;
  if (errSalida != nullptr) *errSalida = 0;
  struct stat st {};
  if (::stat(destino.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  int err = 0;
  zip_t* za = zip_open(archivo.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!za) return -1;
  zip_int64_t total = zip_get_num_entries(za, 0);
  if (total < 0) {
    zip_discard(za);
    return -1;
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
      return -1;
    }
    std::string nombre = zs.name;
    if (!nombre.empty() && (nombre.back() == '/' || nombre.back() == '\\')) continue;  // a folder
    std::string base = NombreBase(nombre);
    if (base.empty() || base == "." || base == "..") continue;
    if (!ExtraeEntrada(za, i, zs.size, destino, base, buf, errEscritura)) {
      zip_discard(za);
      if (errSalida != nullptr) *errSalida = errEscritura;
      return -1;
    }
    ++escritos;
  }
  zip_discard(za);
  return escritos;
}

}  // namespace zev
