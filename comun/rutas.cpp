#include "comun/rutas.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace zev {

namespace {

// As the system allows (SYMLOOP_MAX).
constexpr int kMaxEnlaces = 40;

// The type statfs gives for /proc (PROC_SUPER_MAGIC).
constexpr long kProc = 0x9fa0;

bool MismoNodo(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `st` describes what `n` has for its identity.
bool MismoNodo(const struct stat& st, const Nombrado& n) {
  return st.st_dev == n.dispositivo && st.st_ino == n.nodo;
}

// The identity and type of what `st` describes, into `n`.
void Identifica(Nombrado& n, const struct stat& st) {
  n.dispositivo = st.st_dev;
  n.nodo = st.st_ino;
  n.modo = st.st_mode;
  n.tamano = st.st_size;
}

// Whether `n` has what it leads to for its identity.
bool Existe(const Nombrado& n) {
  return n.clase == Nombrado::Clase::kArchivo || n.clase == Nombrado::Clase::kFlujo ||
         n.clase == Nombrado::Clase::kDescriptor || n.clase == Nombrado::Clase::kOtra;
}

// The last component of a path.
std::string_view NombreDe(const std::string& ruta) {
  const size_t barra = ruta.find_last_of('/');
  return barra == std::string::npos ? std::string_view(ruta) : std::string_view(ruta).substr(barra + 1);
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
  const std::string_view nombre = NombreDe(enlace);
  const char* fin = nombre.data() + nombre.size();
  int fd = -1;
  const auto [p, ec] = std::from_chars(nombre.data(), fin, fd);
  if (ec != std::errc() || p != fin || nombre.empty() || fd < 0) return -1;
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
  Identifica(n, st);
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

std::string CarpetaDe(const std::string& ruta) {
  const size_t p = ruta.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return ruta.substr(0, p);
}

bool EsFlujo(mode_t modo) { return S_ISFIFO(modo) || S_ISCHR(modo) || S_ISBLK(modo); }

EnRuta QueHayEn(const std::string& ruta, mode_t* modo, off_t* tamano) {
  struct stat st {};
  if (::lstat(ruta.c_str(), &st) != 0) return errno == ENOENT ? EnRuta::kNada : EnRuta::kFalla;
  if (modo != nullptr) *modo = st.st_mode & 07777;
  if (tamano != nullptr) *tamano = st.st_size;
  if (S_ISREG(st.st_mode)) return EnRuta::kArchivo;
  if (S_ISLNK(st.st_mode)) return EnRuta::kEnlace;
  if (EsFlujo(st.st_mode)) return EnRuta::kFlujo;
  if (S_ISDIR(st.st_mode)) return EnRuta::kCarpeta;
  return EnRuta::kOtra;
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
    // Its identity: the folder it would be made in, with its name.
    n.clase = Nombrado::Clase::kNada;
    n.ruta = std::move(actual);
    struct stat carpeta {};
    if (::stat(CarpetaDe(n.ruta).c_str(), &carpeta) == 0) {
      n.dispositivo = carpeta.st_dev;
      n.nodo = carpeta.st_ino;
    }
    return n;
  }
  Identifica(n, st);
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

Nombrado NombraDescriptor(int fd) {
  Nombrado n;
  n.ruta = "/proc/self/fd/" + std::to_string(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    n.error = errno;
    return n;
  }
  n.clase = Nombrado::Clase::kDescriptor;
  n.descriptor = fd;
  Identifica(n, st);
  return n;
}

Nombrado NombraArchivo(int fd, const std::string& ruta) {
  Nombrado n = NombraDescriptor(fd);
  n.clase = Nombrado::Clase::kArchivo;
  n.ruta = ruta;
  n.descriptor = -1;
  return n;
}

bool MismoDestino(const Nombrado& a, const Nombrado& b) {
  if (Existe(a) && Existe(b)) return a.dispositivo == b.dispositivo && a.nodo == b.nodo;
  return a.clase == Nombrado::Clase::kNada && b.clase == Nombrado::Clase::kNada && a.nodo != 0 &&
         a.dispositivo == b.dispositivo && a.nodo == b.nodo && NombreDe(a.ruta) == NombreDe(b.ruta);
}

bool EsLoNombrado(int fd, const Nombrado& n) {
  struct stat st {};
  return Existe(n) && ::fstat(fd, &st) == 0 && MismoNodo(st, n) &&
         (n.clase != Nombrado::Clase::kFlujo || EsFlujo(st.st_mode));
}

bool EstaEn(const Nombrado& n, const std::string& ruta) {
  struct stat st {};
  return Existe(n) && ::lstat(ruta.c_str(), &st) == 0 && MismoNodo(st, n);
}

bool PuedeSerBase(const Nombrado& n) {
  return n.clase == Nombrado::Clase::kNada || n.clase == Nombrado::Clase::kArchivo;
}

Quitada BorraSinSeguirEnlaces(const std::string& ruta, const LlamadasArchivo& llamadas) {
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
  if (llamadas.Borra(ruta.c_str()) == 0) return Quitada::kQuitada;
  return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
}

Quitada BorraSiguiendoEnlaces(const Nombrado& n) {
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
  struct stat st {};
  if (::lstat(n.ruta.c_str(), &st) != 0) return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
  if (!S_ISREG(st.st_mode) || !MismoNodo(st, n)) return Quitada::kNoEsArchivo;
  if (::unlink(n.ruta.c_str()) == 0) return Quitada::kQuitada;
  return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
}

bool IdentidadDe(const std::string& ruta, Identidad& id) {
  struct stat st {};
  if (::stat(ruta.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

bool DentroDe(const std::string& carpeta, const Identidad& raiz) {
  int fd = ::open(carpeta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  while (fd >= 0 && ::fstat(fd, &st) == 0) {
    if (st.st_dev == raiz.dispositivo && st.st_ino == raiz.nodo) {
      ::close(fd);
      return true;
    }
    const int padre = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = padre;
    struct stat p {};
    // The root is its own parent.
    if (fd >= 0 && ::fstat(fd, &p) == 0 && MismoNodo(p, st)) break;
  }
  if (fd >= 0) ::close(fd);
  return false;
}

bool LlevaAArchivo(const Nombrado& n) {
  return n.clase == Nombrado::Clase::kArchivo || (n.clase == Nombrado::Clase::kDescriptor && S_ISREG(n.modo));
}

bool AdmiteEscritura(const Nombrado& n) {
  if (n.clase != Nombrado::Clase::kDescriptor || n.descriptor < 0) return true;
  const int flags = ::fcntl(n.descriptor, F_GETFL);
  if (flags < 0) return false;
  if ((flags & O_ACCMODE) != O_RDONLY) return true;
  errno = EBADF;
  return false;
}

bool CreaCarpetaPropia(const std::string& ruta) {
  if (::mkdir(ruta.c_str(), 0777) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(ruta.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = EEXIST;
  return false;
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
