#include "keycheck/common/sigpipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "comun/archivo_nuevo.h"

namespace zev::keycheck {

namespace {

// Large writes into a pipe: few of them, each with its two mask changes.
constexpr size_t kBuffer = size_t{64} << 10;

sigset_t SoloSigpipe() {
  sigset_t tuberia;
  sigemptyset(&tuberia);
  sigaddset(&tuberia, SIGPIPE);
  return tuberia;
}

bool Pendiente() {
  sigset_t pendientes;
  return ::sigpending(&pendientes) == 0 && sigismember(&pendientes, SIGPIPE) == 1;
}

// Whether the SIGPIPE pending is this thread's own rather than the
// process's: the line "SigPnd:" of /proc/thread-self/status holds what is
// pending for the thread alone. Where that cannot be read, it is taken for
// the thread's.
bool DelHilo() {
  const int fd = ::open("/proc/thread-self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char texto[4096];
  size_t n = 0;
  while (n < sizeof texto - 1) {
    const ssize_t r = ::read(fd, texto + n, sizeof texto - 1 - n);
    if (r > 0) {
      n += static_cast<size_t>(r);
    } else if (r == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  texto[n] = '\0';
  const char* linea = std::strstr(texto, "\nSigPnd:");
  if (linea == nullptr) return true;
  uint64_t mascara = 0;
  for (const char* p = linea + 8; *p != '\n' && *p != '\0'; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      mascara = mascara << 4 | static_cast<uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      mascara = mascara << 4 | static_cast<uint64_t>(c - 'a' + 10);
    }
  }
  return (mascara >> (SIGPIPE - 1) & 1) != 0;
}

// The stream's descriptor, which it carries as its cookie.
int Descriptor(void* cookie) { return static_cast<int>(reinterpret_cast<intptr_t>(cookie)); }

// The stream's writes: all of `n`, or -1 with errno.
ssize_t Escribe(void* cookie, const char* datos, size_t n) {
  const RetieneSigpipe retenida;
  return EscribeTodo(Descriptor(cookie), datos, n) ? static_cast<ssize_t>(n) : -1;
}

int Cierra(void* cookie) { return ::close(Descriptor(cookie)); }

}  // namespace

RetieneSigpipe::RetieneSigpipe() {
  const sigset_t tuberia = SoloSigpipe();
  sigset_t antes;
  pthread_sigmask(SIG_BLOCK, &tuberia, &antes);
  retenida_ = sigismember(&antes, SIGPIPE) == 1;
  // A thread that does not hold it back has none pending: it would have
  // been delivered. One pending for the process is no write of this one's.
  pendiente_ = retenida_ && Pendiente() && DelHilo();
}

RetieneSigpipe::~RetieneSigpipe() {
  const int error = errno;
  const sigset_t tuberia = SoloSigpipe();
  // What is pending for the thread is taken before what is pending for the
  // process.
  if (!pendiente_ && Pendiente() && DelHilo()) {
    const timespec nada{0, 0};
    while (sigtimedwait(&tuberia, nullptr, &nada) < 0 && errno == EINTR) {
    }
  }
  if (!retenida_) pthread_sigmask(SIG_UNBLOCK, &tuberia, nullptr);
  errno = error;
}

std::FILE* FlujoSinSigpipe(int fd) {
  const cookie_io_functions_t funciones{nullptr, Escribe, nullptr, Cierra};
  std::FILE* f = ::fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", funciones);
  if (f == nullptr) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IOFBF, kBuffer);
  return f;
}

void Avisa(std::FILE* f, const char* formato, ...) {
  const RetieneSigpipe retenida;
  va_list args;
  va_start(args, formato);
  std::vfprintf(f, formato, args);
  va_end(args);
  std::fflush(f);
}

}  // namespace zev::keycheck
