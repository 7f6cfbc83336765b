#include "platform/archivos.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

namespace zev {

namespace {

std::atomic<bool> hayGancho{false};
std::mutex mGancho;
std::shared_ptr<const std::function<void(int)>> gancho;

void AntesDeLeer(int fd) {
  if (!hayGancho.load(std::memory_order_acquire)) return;
  std::shared_ptr<const std::function<void(int)>> g;
  {
    std::lock_guard<std::mutex> l(mGancho);
    g = gancho;
  }
  if (g) (*g)(fd);
}

}  // namespace

void FijaGanchoLectura(std::function<void(int fd)> g) {
  std::lock_guard<std::mutex> l(mGancho);
  gancho = g ? std::make_shared<const std::function<void(int)>>(std::move(g)) : nullptr;
  hayGancho.store(gancho != nullptr, std::memory_order_release);
}

CierraFd::~CierraFd() {
  if (fd >= 0) ::close(fd);
}

CierraFd& CierraFd::operator=(CierraFd&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) ::close(fd);
    fd = o.Suelta();
  }
  return *this;
}

namespace {

// Up to n bytes from the file position (desde < 0) or from `desde`.
ssize_t Lee(int fd, void* buf, size_t n, uint64_t desde) {
  AntesDeLeer(fd);
  auto* p = static_cast<unsigned char*>(buf);
  size_t total = 0;
  while (total < n) {
    const ssize_t r = ::pread(fd, p + total, n - total, static_cast<off_t>(desde) + static_cast<off_t>(total));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    total += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(total);
}

}  // namespace

ssize_t LeeTodoEn(int fd, void* buf, size_t n, uint64_t desde) { return Lee(fd, buf, n, desde); }

bool EscribeTodo(int fd, const void* buf, size_t n) {
  const auto* p = static_cast<const unsigned char*>(buf);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::string NombreDe(const std::string& ruta) {
  const size_t p = ruta.rfind('/');
  return p == std::string::npos ? ruta : ruta.substr(p + 1);
}

std::string CarpetaDe(const std::string& ruta) {
  auto p = ruta.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return ruta.substr(0, p);
}

namespace {

// A hidden name in `dir` that no file is likely to have.
std::string RutaOculta(const std::string& dir) {
  static std::atomic<unsigned> contador{0};
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  unsigned long long v = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
                         (static_cast<unsigned long long>(::getpid()) << 8) ^ contador.fetch_add(1);
  std::string sufijo;
  for (int i = 0; i < 12; ++i) {
    sufijo += "0123456789abcdef"[v & 15];
    v >>= 4;
  }
  return (!dir.empty() && dir.back() == '/' ? dir : dir + "/") + ".zev-" + sufijo + ".tmp";
}

// Whether the failure of an O_TMPFILE open says the file system has none.
bool SinTmpfile(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// An unnamed file is named through /proc/self/fd; without it, files are
// made under a hidden name.
bool HayProcFd() {
  static const bool hay = ::access("/proc/self/fd", X_OK) == 0;
  return hay;
}

// A new hidden file in `dir` (mode 0666 less the umask, read-write): its
// path in `ruta` and its descriptor, or -1 with errno.
int CreaTemporal(const std::string& dir, std::string& ruta) {
  for (int intento = 0; intento < 100; ++intento) {
    ruta = RutaOculta(dir);
    int fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

bool SelloDe(int fd, SelloArchivo& s) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  s.mtime = st.st_mtime;
  s.modo = st.st_mode;
  return true;
}

int CreaSinNombre(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || !SinTmpfile(errno)) return fd;
  std::string ruta;
  fd = CreaTemporal(dir, ruta);
  if (fd >= 0) ::unlink(ruta.c_str());
  return fd;
}

int CreaEnMemoria() { return ::memfd_create("zev", MFD_CLOEXEC); }

ArchivoNuevo::ArchivoNuevo(std::string destino) : destino_(std::move(destino)) {
  const std::string dir = CarpetaDe(destino_);
  if (HayProcFd()) {
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    if (!SinTmpfile(errno)) {
      error_ = errno;
      return;
    }
  }
  fd_ = CreaTemporal(dir, oculto_);
  if (fd_ < 0) {
    error_ = errno;
    oculto_.clear();
  }
}

ArchivoNuevo::~ArchivoNuevo() { Descarta(); }

void ArchivoNuevo::Descarta() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!oculto_.empty()) ::unlink(oculto_.c_str());
  oculto_.clear();
}

bool ArchivoNuevo::Publica() {
  if (fd_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  auto falla = [this](int err) {
    error_ = err;
    Descarta();
    return false;
  };
  if (oculto_.empty()) {
    // Unnamed: linked straight to `destino` when no file has that name, else
    // to a hidden name that the rename below moves over it.
    const std::string propio = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, propio.c_str(), AT_FDCWD, destino_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      oculto_ = destino_;
    } else if (errno != EEXIST) {
      return falla(errno);
    } else {
      for (int intento = 0; oculto_.empty(); ++intento) {
        std::string ruta = RutaOculta(CarpetaDe(destino_));
        if (::linkat(AT_FDCWD, propio.c_str(), AT_FDCWD, ruta.c_str(), AT_SYMLINK_FOLLOW) == 0)
          oculto_ = std::move(ruta);
        else if (errno != EEXIST || intento == 99)
          return falla(errno);
      }
    }
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return falla(errno);
  if (oculto_ != destino_ && ::rename(oculto_.c_str(), destino_.c_str()) != 0) return falla(errno);
  oculto_.clear();
  return true;
}

}  // namespace zev
