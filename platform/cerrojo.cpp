#include "platform/cerrojo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zev {

CerrojoDirectorio::~CerrojoDirectorio() { Suelta(); }

CerrojoDirectorio::CerrojoDirectorio(CerrojoDirectorio&& otro) noexcept
    : fd_(std::exchange(otro.fd_, -1)), error_(otro.error_) {}

CerrojoDirectorio& CerrojoDirectorio::operator=(CerrojoDirectorio&& otro) noexcept {
  if (this != &otro) {
    Suelta();
    fd_ = std::exchange(otro.fd_, -1);
    error_ = otro.error_;
  }
  return *this;
}

CerrojoDirectorio::Estado CerrojoDirectorio::Toma(const std::string& dir, bool espera) {
  Suelta();
  error_ = 0;
  // Close-on-exec: a tool the program starts must not keep the lock alive
  // after the program is gone.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return Estado::kFallo;
  }
  if (::flock(fd, LOCK_EX | (espera ? 0 : LOCK_NB)) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK && !espera) return Estado::kOcupado;
    error_ = e;
    return Estado::kFallo;
  }
  fd_ = fd;
  return Estado::kTomado;
}

bool CerrojoDirectorio::Cubre(const std::string& dir) const {
  struct stat propio {};
  struct stat otro {};
  return fd_ >= 0 && ::fstat(fd_, &propio) == 0 && ::stat(dir.c_str(), &otro) == 0 &&
         propio.st_dev == otro.st_dev && propio.st_ino == otro.st_ino;
}

void CerrojoDirectorio::Suelta() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor of the open file releases the lock
  fd_ = -1;
}

}  // namespace zev
