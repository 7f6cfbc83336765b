#include "keycheck/common/sigpipe.h"

#include <cstdarg>

namespace zev::keycheck {

namespace {

// Large writes into a pipe: few of them, each with its two mask changes.
constexpr size_t kBuffer = size_t{64} << 10;

}  // namespace

std::FILE* FlujoSinSigpipe(int fd) { return so::FlujoSinSigpipe(fd, kBuffer); }

void Avisa(std::FILE* f, const char* formato, ...) {
  const RetieneSigpipe retenida;
  va_list args;
  va_start(args, formato);
  std::vfprintf(f, formato, args);
  va_end(args);
  std::fflush(f);
}

}  // namespace zev::keycheck
