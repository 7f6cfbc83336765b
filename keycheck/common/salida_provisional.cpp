#include "keycheck/common/salida_provisional.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zev::keycheck {

namespace {

// The folder refuses to take a new file.
bool Rechaza(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Empties the regular file a path names (through its links), as it is.
bool Vacia(const std::string& ruta) {
  const Nombrado n = QueNombra(ruta);
  if (n.clase != Nombrado::Clase::kArchivo) return false;
  const int fd = ::open(n.ruta.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool vaciado = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == n.dispositivo &&
                       st.st_ino == n.nodo && ::ftruncate(fd, 0) == 0;
  ::close(fd);
  return vaciado;
}

bool EsIntocable(std::initializer_list<std::string_view> intocables, const std::string& ruta) {
  for (std::string_view i : intocables)
    if (MismoArchivo(std::string(i), ruta)) return true;
  return false;
}

// Whether the open `fd` is what `n` named: a FIFO or device opened by its
// path may have been replaced since, a descriptor closed and reused.
bool EsLoNombrado(int fd, const Nombrado& n) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_dev == n.dispositivo && st.st_ino == n.nodo &&
         (n.clase != Nombrado::Clase::kFlujo || EsFlujo(st.st_mode));
}

}  // namespace

void BorraSalidaAnterior(const std::string& ruta) {
  if (BorraSiguiendoEnlaces(ruta) != Quitada::kFallo) return;
  if (Rechaza(errno) || errno == EBUSY) Vacia(ruta);
}

bool EsLaEntrada(const Nombrado& n, const std::string& entrada) {
  return (S_ISREG(n.modo) || S_ISFIFO(n.modo)) && n.MismoQue(QueNombra(entrada));
}

bool SalidaEsEntrada(const std::string& entrada, const std::string& salida) {
  return EsLaEntrada(QueNombra(salida), entrada);
}

SalidaProvisional::SalidaProvisional(std::string salida)
    : salida_(std::move(salida)), destino_(QueNombra(salida_)) {}

SalidaProvisional::~SalidaProvisional() { Descarta(); }

bool SalidaProvisional::Falla(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  Descarta();
  return false;
}

bool SalidaProvisional::Crea() {
  Descarta();
  int fd = -1;
  switch (destino_.clase) {
    case Nombrado::Clase::kFlujo:
      fd = ::open(salida_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      break;
    case Nombrado::Clase::kDescriptor:
      // Another process's descriptor, or one not proven ours: the path as
      // it stands, never truncated.
      fd = destino_.descriptor >= 0 ? ::fcntl(destino_.descriptor, F_DUPFD_CLOEXEC, 0)
                                    : ::open(salida_.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
      break;
    case Nombrado::Clase::kNada:
    case Nombrado::Clase::kArchivo:
      archivo_.emplace(destino_.ruta);
      if (archivo_->Fd() < 0) return Falla(archivo_->Error());
      fd = ::fcntl(archivo_->Fd(), F_DUPFD_CLOEXEC, 0);
      break;
    case Nombrado::Clase::kOtra:
    case Nombrado::Clase::kFalla:
      return Falla(destino_.error);
  }
  if (fd < 0) return Falla(errno);
  if (AlPaso() && !EsLoNombrado(fd, destino_)) {
    ::close(fd);
    return Falla(EEXIST);
  }
  f_ = ::fdopen(fd, "wb");
  if (f_ == nullptr) {
    const int e = errno;
    ::close(fd);
    return Falla(e);
  }
  return true;
}

bool SalidaProvisional::Publica(std::initializer_list<std::string_view> intocables) {
  if (f_ == nullptr) return false;
  errno = 0;
  int error = std::fflush(f_) == 0 && !std::ferror(f_) ? 0 : errno != 0 ? errno : EIO;
  if (std::fclose(std::exchange(f_, nullptr)) != 0 && error == 0) error = errno;
  if (error != 0) return Falla(error);
  if (AlPaso()) return true;
  if (EsIntocable(intocables, destino_.ruta)) return Falla(EEXIST);
  if (!archivo_->Publica()) return Falla(archivo_->Error());
  archivo_.reset();
  return true;
}

void SalidaProvisional::Descarta() {
  if (f_ != nullptr) {
    if (AlPaso()) __fpurge(f_);
    std::fclose(std::exchange(f_, nullptr));
  }
  archivo_.reset();
}

namespace {

sigset_t SoloSigpipe() {
  sigset_t tuberia;
  sigemptyset(&tuberia);
  sigaddset(&tuberia, SIGPIPE);
  return tuberia;
}

// Queues `info` again as it came: to the process, or where the system
// lets a thread queue only to itself (another thread than the first, a
// tgkill's), to this thread.
void Reenvia(siginfo_t info) {
  const pid_t proceso = ::getpid();
  if (info.si_code != SI_TKILL && ::syscall(SYS_rt_sigqueueinfo, proceso, SIGPIPE, &info) == 0) return;
  ::syscall(SYS_rt_tgsigqueueinfo, proceso, ::gettid(), SIGPIPE, &info);
}

}  // namespace

RetieneSigpipe::RetieneSigpipe() {
  const sigset_t tuberia = SoloSigpipe();
  sigset_t antes;
  pthread_sigmask(SIG_BLOCK, &tuberia, &antes);
  retenida_ = sigismember(&antes, SIGPIPE) == 1;
  sigset_t pendientes;
  pendiente_ = sigpending(&pendientes) == 0 && sigismember(&pendientes, SIGPIPE) == 1;
}

RetieneSigpipe::~RetieneSigpipe() {
  const int error = errno;
  const sigset_t tuberia = SoloSigpipe();
  if (!pendiente_) {
    // At most one is pending for the thread and one for the process.
    siginfo_t ajenas[2];
    int cuantas = 0;
    const timespec nada{0, 0};
    for (int i = 0; i < 2;) {
      siginfo_t info{};
      if (sigtimedwait(&tuberia, &info, &nada) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      ++i;
      // A write on a pipe without reader: the kernel's, as from this process.
      if (info.si_code == SI_USER && info.si_pid == ::getpid()) continue;
      ajenas[cuantas++] = info;
    }
    for (int i = 0; i < cuantas; ++i) Reenvia(ajenas[i]);
  }
  if (!retenida_) pthread_sigmask(SIG_UNBLOCK, &tuberia, nullptr);
  errno = error;
}

}  // namespace zev::keycheck
