/*
 * Fails the n-th read of one file with a chosen errno and passes every other read to the direct
 * reader.
 */
#include "tests/support/falla_lectura.h"

#include <sys/stat.h>

#include <cerrno>

namespace zev::test {

ssize_t FallaEnLectura::LeeEn(int fd, void* buf, size_t n, uint64_t desde) const {
  struct stat leido {
  }, st{};
  // A read counts only when both stats succeed and its descriptor's device and inode match the
  // file now at ruta_.
  if (::fstat(fd, &leido) == 0 && ::stat(ruta_.c_str(), &st) == 0 && leido.st_dev == st.st_dev &&
      leido.st_ino == st.st_ino && ++lecturas_ == n_) {
    errno = error_;
    return -1;
  }
  return LectorDirecto().LeeEn(fd, buf, n, desde);
}

}  // namespace zev::test
