#include "comun/aleatorio.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace zev {

void BytesAleatorios(void* destino, size_t n) {
  auto* p = static_cast<char*>(destino);
  while (n > 0) {
    const ssize_t r = ::getrandom(p, n, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    p += r;
    n -= static_cast<size_t>(r);
  }
}

}  // namespace zev
