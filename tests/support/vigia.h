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

// Every name a file takes in a folder (made, linked or moved in there)
// while this lives, in order, as the system tells it: a name given and
// taken back at once is told too. Read after the work.
class NombresDados {
 public:
  explicit NombresDados(const std::string& carpeta);
  ~NombresDados();
  NombresDados(const NombresDados&) = delete;
  NombresDados& operator=(const NombresDados&) = delete;

  // The names given since it was made, or since the last call.
  std::vector<std::string> Nombres();

 private:
#ifndef _WIN32
  int fd_;
#else
  struct Cambios;  // the folder's changes as ReadDirectoryChangesW tells them
  Cambios* c_;
#endif
};

}  // namespace zev::test
