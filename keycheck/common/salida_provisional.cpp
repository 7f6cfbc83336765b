#include "keycheck/common/salida_provisional.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zev::keycheck {

namespace {

// The folder refuses to take a new file.
bool Rechaza(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Empties an existing regular file by its name.
bool Vacia(const std::string& ruta) {
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool vaciado = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0;
  ::close(fd);
  return vaciado;
}

bool EsIntocable(std::initializer_list<std::string_view> intocables, const std::string& ruta) {
  for (std::string_view i : intocables)
    if (MismoArchivo(std::string(i), ruta)) return true;
  return false;
}

// The FIFO or device at `ruta` opened for writing; -1 with errno, also when
// something else is there by then.
int AbreFlujo(const std::string& ruta) {
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
    return fd;
  ::close(fd);
  errno = EEXIST;
  return -1;
}

}  // namespace

bool QuitaSalida(const std::string& ruta) {
  const Nombrado n = QueNombra(ruta);
  if (n.clase == Nombrado::Clase::kNada || n.clase == Nombrado::Clase::kFlujo) return true;
  if (n.clase != Nombrado::Clase::kArchivo) {
    errno = n.error;
    return false;
  }
  if (BorraRegular(n.ruta)) return true;
  if (!Rechaza(errno) && errno != EBUSY) return false;
  return Vacia(n.ruta);
}

bool SalidaEsEntrada(const std::string& entrada, const std::string& salida) {
  const Nombrado n = QueNombra(salida);
  return n.clase == Nombrado::Clase::kArchivo && MismoArchivo(entrada, n.ruta);
}

SalidaProvisional::SalidaProvisional(std::string salida)
    : salida_(std::move(salida)), destino_(QueNombra(salida_)) {}

SalidaProvisional::~SalidaProvisional() { Descarta(); }

bool SalidaProvisional::Crea() {
  Descarta();
  int fd = -1;
  switch (destino_.clase) {
    case Nombrado::Clase::kFlujo:
      fd = AbreFlujo(salida_);
      break;
    case Nombrado::Clase::kNada:
    case Nombrado::Clase::kArchivo:
      archivo_.emplace(destino_.ruta);
      fd = archivo_->Fd() < 0 ? -1 : ::fcntl(archivo_->Fd(), F_DUPFD_CLOEXEC, 0);
      break;
    case Nombrado::Clase::kOtra:
    case Nombrado::Clase::kFalla:
      errno = destino_.error;
      return false;
  }
  if (fd >= 0) f_ = ::fdopen(fd, "wb");
  if (f_ == nullptr) {
    if (fd >= 0) ::close(fd);
    Descarta();
    return false;
  }
  return true;
}

bool SalidaProvisional::Publica(std::initializer_list<std::string_view> intocables) {
  if (f_ == nullptr) return false;
  bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
  ok = std::fclose(std::exchange(f_, nullptr)) == 0 && ok;
  if (EsFlujo()) return ok;
  ok = ok && !EsIntocable(intocables, destino_.ruta) && archivo_->Publica();
  Descarta();
  return ok;
}

void SalidaProvisional::Descarta() {
  if (f_ != nullptr) {
    if (EsFlujo()) __fpurge(f_);
    std::fclose(std::exchange(f_, nullptr));
  }
  archivo_.reset();
}

RetieneSigpipe::RetieneSigpipe() {
  sigset_t tuberia;
  sigemptyset(&tuberia);
  sigaddset(&tuberia, SIGPIPE);
  sigset_t antes;
  pthread_sigmask(SIG_BLOCK, &tuberia, &antes);
  retenida_ = sigismember(&antes, SIGPIPE) == 1;
}

RetieneSigpipe::~RetieneSigpipe() {
  if (retenida_) return;
  sigset_t tuberia;
  sigemptyset(&tuberia);
  sigaddset(&tuberia, SIGPIPE);
  const timespec nada{0, 0};
  while (sigtimedwait(&tuberia, nullptr, &nada) > 0 || errno == EINTR) {
  }
  pthread_sigmask(SIG_UNBLOCK, &tuberia, nullptr);
}

}  // namespace zev::keycheck
