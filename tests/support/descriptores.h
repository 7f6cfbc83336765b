// The descriptors this process holds open, for tests that prove none is
// left behind.
#pragma once
#include <cstddef>

namespace zev::test {

// How many descriptors are open now: the entries of /proc/self/fd on
// Linux (the listing's own included), the C runtime's descriptors on
// Windows.
size_t DescriptoresAbiertos();

}  // namespace zev::test
