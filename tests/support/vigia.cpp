#include "tests/support/vigia.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/support/dir_temporal.h"

namespace zev::test {

Vistos Vigila(const std::string& carpeta, const std::vector<std::string>& esperados,
              const std::function<void()>& trabajo) {
  Vistos v;
  std::atomic<bool> fin{false};
  std::thread mira([&] {
    while (!fin) {
      for (const auto& n : Listado(carpeta))
        if (std::find(esperados.begin(), esperados.end(), n) == esperados.end()) v.otros.push_back(n);
      ++v.listados;
    }
  });
  trabajo();
  fin = true;
  mira.join();
  return v;
}

}  // namespace zev::test
