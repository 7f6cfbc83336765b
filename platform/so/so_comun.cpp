// What the seam builds on its own calls, the same on every system.
#include <cerrno>

#include "platform/so/archivos.h"

namespace zev::so {

bool EscribeTodo(int fd, const void* buf, size_t n) {
  const auto* p = static_cast<const unsigned char*>(buf);
  while (n > 0) {
    const int64_t w = Escribe(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace zev::so
