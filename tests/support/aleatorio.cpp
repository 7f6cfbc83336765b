/*
 * Takes the low byte of each mt19937 draw, so a seed repeats its bytes.
 */
#include "tests/support/aleatorio.h"

#include <random>

namespace zev::test {

std::string Aleatorio(size_t n, unsigned semilla) {
  std::mt19937 g(semilla);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(g() & 0xFF);
  return s;
}

}  // namespace zev::test
