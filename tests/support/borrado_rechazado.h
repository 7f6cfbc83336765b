// A file system that refuses to remove some files (an append-only folder,
// a file another system holds), for tests of what a run that cannot remove
// its own file concludes.
#pragma once
#include <functional>
#include <string>

namespace zev::test {

// While it lives, an unlink of a path `rechaza` picks fails with `error`
// and removes nothing; every other unlink goes through. unlink defined here
// takes the place of the system's for the whole test program that uses it.
// One at a time.
class BorradoRechazado {
 public:
  explicit BorradoRechazado(std::function<bool(const std::string& ruta)> rechaza, int error);
  ~BorradoRechazado();
  BorradoRechazado(const BorradoRechazado&) = delete;
  BorradoRechazado& operator=(const BorradoRechazado&) = delete;

  // Removals refused so far.
  int Rechazados() const;
};

}  // namespace zev::test
