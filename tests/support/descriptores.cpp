#include "tests/support/descriptores.h"

#ifdef _WIN32
#include <io.h>

#include <cstdint>
#else
#include <filesystem>
#endif

namespace zev::test {

size_t DescriptoresAbiertos() {
  size_t n = 0;
#ifdef _WIN32
  // The C runtime hands out the lowest free numbers: past a few thousand
  // none is open.
  for (int fd = 0; fd < 8192; ++fd)
    if (::_get_osfhandle(fd) != static_cast<intptr_t>(-1)) ++n;
#else
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
#endif
  return n;
}

}  // namespace zev::test
