#include "platform/memoria.h"

#include <cstdlib>  // defines __GLIBC__ with the C library's other names
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zev {

void MemoriaDevueltaAlLiberar() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

}  // namespace zev
