#include "comun/rutas.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <vector>

#include "comun/archivo_nuevo.h"

namespace zev {

namespace {

// As the system allows (SYMLOOP_MAX).
constexpr int kMaxEnlaces = 40;

// The type statfs gives for /proc (PROC_SUPER_MAGIC).
constexpr long kProc = 0x9fa0;

bool MismoNodo(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool EnProc(const std::string& carpeta) {
  struct statfs sf {};
  return ::statfs(carpeta.c_str(), &sf) == 0 && sf.f_type == kProc;
}

// The text of the link at `ruta`, whose lstat gave `tamano`; false with errno.
bool LeeEnlace(const std::string& ruta, off_t tamano, std::string& texto) {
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

// Whether `carpeta` is the folder of this process's descriptors (that of
// the process or of the calling thread).
bool CarpetaDeDescriptoresPropia(const std::string& carpeta) {
  struct stat c {};
  if (::stat(carpeta.c_str(), &c) != 0) return false;
  for (const char* propia : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat p {};
    if (::stat(propia, &p) == 0 && MismoNodo(c, p)) return true;
  }
  return false;
}

// The descriptor of this process that the /proc link `enlace` stands for,
// proven to lead to what `st` (the link followed) is; -1 when it is none.
int DescriptorPropio(const std::string& enlace, const struct stat& st) {
  if (!CarpetaDeDescriptoresPropia(CarpetaDe(enlace))) return -1;
  const size_t barra = enlace.find_last_of('/');
  const char* nombre = enlace.c_str() + (barra == std::string::npos ? 0 : barra + 1);
  const char* fin = enlace.c_str() + enlace.size();
  int fd = -1;
  const auto [p, ec] = std::from_chars(nombre, fin, fd);
  if (ec != std::errc() || p != fin || p == nombre || fd < 0) return -1;
  struct stat propio {};
  return ::fstat(fd, &propio) == 0 && MismoNodo(propio, st) ? fd : -1;
}

// A link of /proc at `enlace`, reached from `ruta`: decided by what the
// system follows it to, never by its text.
Nombrado DeProc(const std::string& ruta, const std::string& enlace) {
  Nombrado n;
  n.ruta = ruta;
  struct stat st {};
  if (::stat(enlace.c_str(), &st) != 0) {
    n.error = errno;
    return n;
  }
  n.dispositivo = st.st_dev;
  n.nodo = st.st_ino;
  n.modo = st.st_mode;
  n.descriptor = S_ISDIR(st.st_mode) ? -1 : DescriptorPropio(enlace, st);
  if (S_ISDIR(st.st_mode) || (n.descriptor < 0 && S_ISSOCK(st.st_mode))) {
    n.clase = Nombrado::Clase::kOtra;
    n.error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return n;
  }
  n.clase = Nombrado::Clase::kDescriptor;
  return n;
}

}  // namespace

bool EsFlujo(mode_t modo) { return S_ISFIFO(modo) || S_ISCHR(modo) || S_ISBLK(modo); }

EnRuta QueHayEn(const std::string& ruta) {
  struct stat st {};
  if (::lstat(ruta.c_str(), &st) != 0) return errno == ENOENT ? EnRuta::kNada : EnRuta::kFalla;
  if (S_ISREG(st.st_mode)) return EnRuta::kArchivo;
  if (S_ISLNK(st.st_mode)) return EnRuta::kEnlace;
  if (EsFlujo(st.st_mode)) return EnRuta::kFlujo;
  if (S_ISDIR(st.st_mode)) return EnRuta::kCarpeta;
  return EnRuta::kOtra;
}

bool Nombrado::MismoQue(const Nombrado& otro) const {
  const bool existe = clase == Clase::kArchivo || clase == Clase::kFlujo || clase == Clase::kDescriptor;
  const bool otroExiste =
      otro.clase == Clase::kArchivo || otro.clase == Clase::kFlujo || otro.clase == Clase::kDescriptor;
  return existe && otroExiste && dispositivo == otro.dispositivo && nodo == otro.nodo;
}

Nombrado QueNombra(const std::string& ruta) {
  Nombrado n;
  n.ruta = ruta;
  std::string actual = ruta;
  std::string texto;
  struct stat st {};
  for (int saltos = 0;; ++saltos) {
    if (::lstat(actual.c_str(), &st) != 0) {
      // Nothing can be made among a process's descriptors.
      const int err = errno;
      if (err != ENOENT || EnProc(CarpetaDe(actual))) {
        n.error = err;
        return n;
      }
      break;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (EnProc(CarpetaDe(actual))) return DeProc(ruta, actual);
    if (saltos == kMaxEnlaces) {
      n.error = ELOOP;
      return n;
    }
    if (!LeeEnlace(actual, st.st_size, texto)) {
      n.error = errno;
      return n;
    }
    const size_t barra = actual.rfind('/');
    actual = (!texto.empty() && texto[0] == '/') || barra == std::string::npos
                 ? texto
                 : actual.substr(0, barra + 1) + texto;
  }
  // The path the links spell must lead where the system goes.
  struct stat sistema {};
  const bool existe = ::stat(ruta.c_str(), &sistema) == 0;
  const bool hay = ::lstat(actual.c_str(), &st) == 0;
  if (existe != hay || (existe && !MismoNodo(sistema, st))) {
    n.error = ENOENT;
    return n;
  }
  if (!existe) {
    n.clase = Nombrado::Clase::kNada;
    n.ruta = std::move(actual);
    return n;
  }
  n.dispositivo = st.st_dev;
  n.nodo = st.st_ino;
  n.modo = st.st_mode;
  if (S_ISREG(st.st_mode)) {
    n.clase = Nombrado::Clase::kArchivo;
    n.ruta = std::move(actual);
  } else if (EsFlujo(st.st_mode)) {
    n.clase = Nombrado::Clase::kFlujo;
  } else {
    n.clase = Nombrado::Clase::kOtra;
    n.error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
  }
  return n;
}

bool MismoArchivo(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && MismoNodo(sa, sb);
}

bool PuedeSerBase(const Nombrado& n) {
  return n.clase == Nombrado::Clase::kNada || n.clase == Nombrado::Clase::kArchivo;
}

Quitada BorraSinSeguirEnlaces(const std::string& ruta) {
  switch (QueHayEn(ruta)) {
    case EnRuta::kNada:
      return Quitada::kNoHabia;
    case EnRuta::kFalla:
      return Quitada::kFallo;
    case EnRuta::kArchivo:
    case EnRuta::kEnlace:
      break;
    case EnRuta::kFlujo:
    case EnRuta::kCarpeta:
    case EnRuta::kOtra:
      return Quitada::kNoEsArchivo;
  }
  if (::unlink(ruta.c_str()) == 0) return Quitada::kQuitada;
  return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
}

Quitada BorraSiguiendoEnlaces(const std::string& ruta) {
  const Nombrado n = QueNombra(ruta);
  switch (n.clase) {
    case Nombrado::Clase::kNada:
      return Quitada::kNoHabia;
    case Nombrado::Clase::kFalla:
      errno = n.error;
      return Quitada::kFallo;
    case Nombrado::Clase::kArchivo:
      break;
    case Nombrado::Clase::kFlujo:
    case Nombrado::Clase::kDescriptor:
    case Nombrado::Clase::kOtra:
      return Quitada::kNoEsArchivo;
  }
  // Only the regular file itself: what took its place since stays.
  switch (QueHayEn(n.ruta)) {
    case EnRuta::kNada:
      return Quitada::kNoHabia;
    case EnRuta::kFalla:
      return Quitada::kFallo;
    case EnRuta::kArchivo:
      break;
    default:
      return Quitada::kNoEsArchivo;
  }
  if (::unlink(n.ruta.c_str()) == 0) return Quitada::kQuitada;
  return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
}

bool PuedeReemplazarse(const std::string& ruta) {
  switch (QueHayEn(ruta)) {
    case EnRuta::kCarpeta:
      errno = EISDIR;
      return false;
    case EnRuta::kFlujo:
    case EnRuta::kOtra:
      errno = EEXIST;
      return false;
    default:
      // A path that cannot be looked at: its naming says why it fails.
      return true;
  }
}

}  // namespace zev
