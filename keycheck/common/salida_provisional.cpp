#include "keycheck/common/salida_provisional.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "keycheck/common/lineas.h"

namespace zev::keycheck {

namespace {

constexpr int kIntentos = 100;

// The folder refuses to take a new file.
bool Rechaza(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Opens an existing regular file for writing and empties it; -1 otherwise.
int AbreVaciando(const std::string& ruta) {
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Empties an existing regular file by its name.
bool Vacia(const std::string& ruta) {
  const int fd = AbreVaciando(ruta);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool EsDirectorio(const std::string& ruta) {
  struct stat st;
  return ::stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EsIntocable(std::initializer_list<std::string_view> intocables, const std::string& ruta) {
  for (std::string_view i : intocables)
    if (MismoArchivo(std::string(i), ruta)) return true;
  return false;
}

}  // namespace

bool QuitaSalida(const std::string& ruta) {
  if (::unlink(ruta.c_str()) == 0 || errno == ENOENT) return true;
  if (!Rechaza(errno) && errno != EBUSY) return false;
  return Vacia(ruta);
}

SalidaProvisional::SalidaProvisional(std::string salida) : salida_(std::move(salida)) {}

SalidaProvisional::~SalidaProvisional() { Descarta(); }

bool SalidaProvisional::Crea() {
  if (EsDirectorio(salida_)) return false;
  Modo modo = Modo::kSinNombre;
  int fd = ::open(Carpeta().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    modo = Modo::kOculto;
    for (int intento = 0; fd < 0 && intento < kIntentos; ++intento) {
      oculto_ = NombreOculto();
      fd = ::open(oculto_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  if (fd < 0 && Rechaza(errno)) {
    modo = Modo::kEnSuLugar;
    fd = AbreVaciando(salida_);
  }
  if (fd < 0) {
    oculto_.clear();
    return false;
  }
  modo_ = modo;
  f_ = ::fdopen(fd, "wb");
  if (f_ == nullptr) {
    ::close(fd);
    Descarta();
    return false;
  }
  return true;
}

bool SalidaProvisional::Publica(std::initializer_list<std::string_view> intocables) {
  if (modo_ == Modo::kNinguno) return false;
  bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
  switch (modo_) {
    case Modo::kOculto:
      ok = Cierra() && ok && !EsIntocable(intocables, salida_) &&
           std::rename(oculto_.c_str(), salida_.c_str()) == 0;
      break;
    case Modo::kSinNombre:
      ok = ok && Enlaza(intocables);
      if (!Cierra() && ok) {
        BorraArchivo(salida_);
        ok = false;
      }
      break;
    case Modo::kEnSuLugar:
      if (ok && !Cierra()) {
        // Closed: emptied by its name, which nobody can take in this folder.
        Vacia(salida_);
        ok = false;
      }
      break;
    case Modo::kNinguno:
      break;
  }
  if (ok) {
    oculto_.clear();
    modo_ = Modo::kNinguno;
  }
  Descarta();
  return ok;
}

void SalidaProvisional::Descarta() {
  if (modo_ == Modo::kEnSuLugar && f_ != nullptr) {
    // Emptied after the close, which writes out what is buffered.
    const int fd = ::dup(::fileno(f_));
    Cierra();
    const bool vaciado = fd >= 0 && ::ftruncate(fd, 0) == 0;
    if (fd >= 0) ::close(fd);
    if (!vaciado) Vacia(salida_);
  }
  Cierra();
  if (modo_ == Modo::kOculto) BorraArchivo(oculto_);
  oculto_.clear();
  modo_ = Modo::kNinguno;
}

bool SalidaProvisional::Cierra() {
  bool ok = f_ == nullptr || std::fclose(f_) == 0;
  f_ = nullptr;
  return ok;
}

std::string SalidaProvisional::Carpeta() const {
  const size_t barra = salida_.rfind('/');
  return barra == std::string::npos ? "." : barra == 0 ? "/" : salida_.substr(0, barra);
}

// ".<output name>.<hex digits>" beside the output, new on every call.
std::string SalidaProvisional::NombreOculto() const {
  static std::atomic<unsigned> contador{0};
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  unsigned long long v = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
                         (static_cast<unsigned long long>(::getpid()) << 8) ^ ++contador;
  std::string sufijo;
  for (int i = 0; i < 12; ++i, v >>= 4) sufijo += "0123456789abcdef"[v & 15];
  const size_t barra = salida_.rfind('/');
  const size_t nombre = barra == std::string::npos ? 0 : barra + 1;
  return salida_.substr(0, nombre) + "." + salida_.substr(nombre) + "." + sufijo;
}

// Links the unnamed file as the output; when a file has taken the name,
// under a hidden name first, then over it.
bool SalidaProvisional::Enlaza(std::initializer_list<std::string_view> intocables) {
  const int fd = ::fileno(f_);
  auto enlaza = [fd](const std::string& destino) {
    const std::string propio = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, propio.c_str(), AT_FDCWD, destino.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // No /proc: the descriptor itself, where the process may.
    return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, destino.c_str(), AT_EMPTY_PATH) == 0;
  };
  if (enlaza(salida_)) return true;
  if (errno != EEXIST || EsIntocable(intocables, salida_)) return false;
  for (int intento = 0; intento < kIntentos; ++intento) {
    const std::string oculto = NombreOculto();
    if (enlaza(oculto)) {
      if (std::rename(oculto.c_str(), salida_.c_str()) == 0) return true;
      BorraArchivo(oculto);
      return false;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace zev::keycheck
