/*
 * Checks a path with lstat, unlinks it only when it is a regular file or a link, and maps each
 * outcome to a Quitada value.
 */
#include "platform/borrado.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zev {

Quitada QuitaSalida(const std::string& ruta) {
  struct stat st {};
  if (::lstat(ruta.c_str(), &st) != 0) return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Quitada::kNoEsArchivo;
  if (::unlink(ruta.c_str()) == 0) return Quitada::kQuitada;
  // A name removed by someone else after lstat counts as nothing there.
  return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
}

}  // namespace zev
