#include "platform/archivos.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>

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

namespace {

// Up to n bytes from the file position (desde < 0) or from `desde`.
ssize_t Lee(int fd, void* buf, size_t n, int64_t desde) {
  AntesDeLeer(fd);
  auto* p = static_cast<unsigned char*>(buf);
  size_t total = 0;
  while (total < n) {
    const ssize_t r =
        desde < 0 ? ::read(fd, p + total, n - total)
                  : ::pread(fd, p + total, n - total, static_cast<off_t>(desde) + static_cast<off_t>(total));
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

ssize_t LeeTodo(int fd, void* buf, size_t n) { return Lee(fd, buf, n, -1); }

ssize_t LeeTodoEn(int fd, void* buf, size_t n, uint64_t desde) {
  return Lee(fd, buf, n, static_cast<int64_t>(desde));
}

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

int CreaTemporal(const std::string& dir, std::string& ruta) {
  static std::atomic<unsigned> contador{0};
  for (int intento = 0; intento < 100; ++intento) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    unsigned long long v = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
                           (static_cast<unsigned long long>(::getpid()) << 8) ^ contador.fetch_add(1);
    std::string sufijo;
    for (int i = 0; i < 12; ++i) {
      sufijo += "0123456789abcdef"[v & 15];
      v >>= 4;
    }
    ruta = (!dir.empty() && dir.back() == '/' ? dir : dir + "/") + ".zev-" + sufijo + ".tmp";
    int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace zev
