// A reader for tests whose n-th read of one file fails, as a read of a
// damaged disk does.
#pragma once
#include <atomic>
#include <string>

#include "platform/archivos.h"

namespace zev::test {

// Reads as the direct reader does but for the n-th read of the file at
// `ruta` (by any thread, counted from 1), which fails with `error`.
class FallaEnLectura : public Lector {
 public:
  FallaEnLectura(const std::string& ruta, int n, int error) : ruta_(ruta), n_(n), error_(error) {}
  ssize_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) const override;

  int Lecturas() const { return lecturas_; }  // reads of the file so far
  bool Hecho() const { return lecturas_ >= n_; }

 private:
  std::string ruta_;
  int n_;
  int error_;
  mutable std::atomic<int> lecturas_{0};
};

}  // namespace zev::test
