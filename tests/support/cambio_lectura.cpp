#include "tests/support/cambio_lectura.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace zev::test {

ssize_t LectorVigilado::LeeEn(int fd, void* buf, size_t n, uint64_t desde) const {
  antes_(fd);
  return LectorDirecto().LeeEn(fd, buf, n, desde);
}

CambioEnLectura::CambioEnLectura(const std::string& ruta, int n, std::function<void(int fd)> cambia,
                                 std::function<void(int fd)> deshace)
    : LectorVigilado([this](int fd) { AntesDeLeer(fd); }),
      ruta_(ruta),
      n_(n),
      cambia_(std::move(cambia)),
      deshace_(std::move(deshace)) {}

void CambioEnLectura::AntesDeLeer(int fd) {
  struct stat leido {
  }, st{};
  if (::fstat(fd, &leido) != 0 || ::stat(ruta_.c_str(), &st) != 0 || leido.st_dev != st.st_dev ||
      leido.st_ino != st.st_ino)
    return;
  std::lock_guard<std::mutex> l(m_);
  const int k = ++lecturas_;
  const bool cambia = k == n_;
  if (!cambia && !(k == n_ + 1 && deshace_)) return;
  if (cambia) {
    lector_ = std::this_thread::get_id();
  } else if (lector_ != std::this_thread::get_id()) {
    // Read n, on another thread, may not be made yet: it is given the time
    // to be made before the file is put back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int w = ::open(ruta_.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(w, 0) << ruta_;
  (cambia ? cambia_ : deshace_)(w);
  ::close(w);
  const timespec tiempos[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, ruta_.c_str(), tiempos, 0), 0);
  if (cambia) hecho_ = true;
}

ssize_t CeroEnLectura::LeeEn(int fd, void* buf, size_t n, uint64_t desde) const {
  struct stat leido {
  }, st{};
  if (::fstat(fd, &leido) == 0 && ::stat(ruta_.c_str(), &st) == 0 && leido.st_dev == st.st_dev &&
      leido.st_ino == st.st_ino && ++lecturas_ == n_) {
    if (error_ == 0) return 0;
    errno = error_;
    return -1;
  }
  return LectorDirecto().LeeEn(fd, buf, n, desde);
}

std::function<void(int fd)> Escribe(std::string bytes, long desde, bool corta) {
  return [bytes = std::move(bytes), desde, corta](int fd) {
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), desde), static_cast<ssize_t>(bytes.size()));
    if (corta) {
      ASSERT_EQ(::ftruncate(fd, desde + static_cast<off_t>(bytes.size())), 0);
    }
  };
}

}  // namespace zev::test
