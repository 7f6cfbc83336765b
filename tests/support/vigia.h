// What a folder shows while some work runs: another thread lists it over
// and over.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zev::test {

struct Vistos {
  int listados = 0;                // listings made
  std::vector<std::string> otros;  // names seen that were not expected, as often as seen
};

// Runs `trabajo` while `carpeta` is listed again and again on another
// thread; names in `esperados` are not reported.
Vistos Vigila(const std::string& carpeta, const std::vector<std::string>& esperados,
              const std::function<void()>& trabajo);

}  // namespace zev::test
