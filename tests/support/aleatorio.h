// Bytes that do not compress, the same for the same seed.
#pragma once
#include <cstddef>
#include <string>

namespace zev::test {

// `n` bytes drawn from a std::mt19937 seeded with `semilla`.
std::string Aleatorio(size_t n, unsigned semilla);

}  // namespace zev::test
