// Zip create and flat extract on libzip.
//
// ZipCrea lets libzip write the archive to a temporary file and rename it into
// place at zip_close, so an existing archive of the same name stays intact
// when the new one cannot be written. ZipExtraePlano writes each entry to a
// temporary file inside the destination and renames it over the target, so a
// link already at the target is replaced, never followed, and nothing is
// written outside the destination.
#include "platform/zipfile.h"

#include "platform/archivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <vector>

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

}  // namespace

bool ZipCrea(const std::string& archivo, const std::vector<std::string>& rutas, int nivel,
             const std::atomic<bool>* cancelar) {
  // An archive without entries is not written (libzip would remove it).
  if (rutas.empty() || archivo.empty()) return false;
  int err = 0;
  zip_t* za = zip_open(archivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  if (cancelar != nullptr)
    zip_register_cancel_callback_with_state(
        za, [](zip_t*, void* c) { return static_cast<const std::atomic<bool>*>(c)->load() ? 1 : 0; }, nullptr,
        const_cast<std::atomic<bool>*>(cancelar));
  bool ok = true;
  for (const auto& ruta : rutas) {
    struct stat st {};
    std::string nombre = NombreBase(ruta);
    if (::stat(ruta.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || nombre.empty()) {
      ok = false;
      break;
    }
    zip_source_t* src = zip_source_file(za, ruta.c_str(), 0, -1);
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
  if (ok && zip_close(za) == 0) return true;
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
