// Threads that cannot be started, for tests of what starts them.
#pragma once

namespace zev::test {

// While it lives, the n-th thread this process starts from now on (counted
// from 1, std::thread or any other pthread_create) fails to start with
// EAGAIN, as when the system has no room for one more; the others start.
// One at a time.
class FallaHilo {
 public:
  explicit FallaHilo(int n);
  ~FallaHilo();
  FallaHilo(const FallaHilo&) = delete;
  FallaHilo& operator=(const FallaHilo&) = delete;

  bool Fallo() const;  // the n-th thread was refused
};

}  // namespace zev::test
