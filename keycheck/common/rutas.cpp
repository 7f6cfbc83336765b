/*
 * Classifies a path once by stat, which follows links as the system does, and then follows its
 * symbolic links by hand with lstat and readlink, accepting the hand-spelled path only when it
 * reaches the same device and inode. QueNombra joins the two, ResuelveEnlaces gives it the final
 * path, and BorraArchivo acts on QueNombra's answer, removing through BorraRegular only a regular
 * file, never a link or anything else.
 */
#include "keycheck/common/rutas.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zev::keycheck {

namespace {

// As the system allows (SYMLOOP_MAX).
constexpr int kMaxEnlaces = 40;

bool EsFlujo(mode_t modo) { return S_ISFIFO(modo) || S_ISCHR(modo) || S_ISBLK(modo); }

// The text of the link at `ruta`, whose lstat gave `tamano` (0 for the
// links of /proc); false with errno.
bool LeeEnlace(const std::string& ruta, off_t tamano, std::string& texto) {
  // The buffer is the size lstat gave plus one, at least 256 bytes, since /proc links give 0. A
  // text that fills it may be cut short, so it doubles and reads again: a 300-byte text with size
  // 0 fills 256, then fits in 512.
  std::vector<char> buf(static_cast<size_t>(tamano) + 1 > 256 ? static_cast<size_t>(tamano) + 1 : 256);
  for (;;) {
    const ssize_t n = ::readlink(ruta.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buf.size()) {
      texto.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
    buf.resize(2 * buf.size());
  }
}

}  // namespace

bool ResuelveEnlaces(const std::string& ruta, std::string& final) {
  final = ruta;
  std::string texto;
  for (int saltos = 0;; ++saltos) {
    struct stat st {};
    // A path that names nothing ends the chain with success, so a dangling link yields the file it
    // would make; any other lstat failure returns false with its errno.
    if (::lstat(final.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    if (saltos == kMaxEnlaces) {
      errno = ELOOP;
      return false;
    }
    if (!LeeEnlace(final, st.st_size, texto)) return false;
    const size_t barra = final.rfind('/');
    // An absolute text replaces the path; a relative one goes after the link's folder ("dir/a" to
    // "b" gives "dir/b"); with no slash the text stands alone.
    final = (!texto.empty() && texto[0] == '/') || barra == std::string::npos
                ? texto
                : final.substr(0, barra + 1) + texto;
  }
}

Nombrado QueNombra(const std::string& ruta) {
  Nombrado n;
  n.ruta = ruta;
  struct stat st {};
  const bool existe = ::stat(ruta.c_str(), &st) == 0;
  // A failure other than ENOENT (EACCES, ELOOP ...) is kFalla with that errno.
  if (!existe && errno != ENOENT) {
    n.error = errno;
    return n;
  }
  if (existe && !S_ISREG(st.st_mode)) {
    if (EsFlujo(st.st_mode)) {
      n.clase = Nombrado::Clase::kFlujo;
    } else {
      n.clase = Nombrado::Clase::kOtra;
      n.error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    }
    return n;
  }
  std::string final;
  if (!ResuelveEnlaces(ruta, final)) {
    n.error = errno;
    return n;
  }
  // The path the links spell must lead where the system went.
  struct stat fin {};
  const bool hay = ::lstat(final.c_str(), &fin) == 0;
  // An existing file needs the final path to be a regular file of the same device and inode; a
  // missing one needs the final path to name nothing too. Anything else is ENOENT.
  if (existe ? !hay || !S_ISREG(fin.st_mode) || fin.st_dev != st.st_dev || fin.st_ino != st.st_ino : hay) {
    n.error = ENOENT;
    return n;
  }
  n.clase = existe ? Nombrado::Clase::kArchivo : Nombrado::Clase::kNada;
  n.ruta = std::move(final);
  return n;
}

bool MismoArchivo(const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool BorraRegular(const std::string& ruta) {
  struct stat st {};
  // lstat, not stat, so that a link is seen as a link, refused with EEXIST and left. ENOENT from
  // unlink means it is already gone.
  if (::lstat(ruta.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) {
    errno = EEXIST;
    return false;
  }
  return ::unlink(ruta.c_str()) == 0 || errno == ENOENT;
}

bool BorraArchivo(const std::string& ruta) {
  const Nombrado n = QueNombra(ruta);
  switch (n.clase) {
    case Nombrado::Clase::kNada:
      return true;
    case Nombrado::Clase::kArchivo:
      return BorraRegular(n.ruta);
    case Nombrado::Clase::kFlujo:
    case Nombrado::Clase::kOtra:
    case Nombrado::Clase::kFalla:
      break;
  }
  // kFlujo carries no error, so EEXIST stands in for it.
  errno = n.error != 0 ? n.error : EEXIST;
  return false;
}

}  // namespace zev::keycheck
