// One job at a time on another thread, so that the caller can go on with
// the next piece of work: sorting a batch while the next one is read,
// putting records into a database while the next ones are merged.
#pragma once
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace zev::keycheck {

class SegundoPlano {
 public:
  SegundoPlano() = default;
  ~SegundoPlano() { Espera(); }
  SegundoPlano(const SegundoPlano&) = delete;
  SegundoPlano& operator=(const SegundoPlano&) = delete;

  // Waits for the job before, then starts `trabajo` (returning 0 or an error
  // code); runs it here when no thread can be made. The error of the job
  // before, if any, instead.
  template <class F>
  int Lanza(F trabajo) {
    if (int e = Espera(); e != 0) return e;
    auto corre = [this, trabajo = std::move(trabajo)]() mutable {
      try {
        error_ = trabajo();
      } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
      }
    };
    try {
      hilo_ = std::thread(std::move(corre));
    } catch (const std::system_error&) {
      corre();
    }
    return 0;
  }
  // Waits for the job; 0 or the first error of any job.
  int Espera() {
    if (hilo_.joinable()) hilo_.join();
    return error_;
  }

 private:
  std::thread hilo_;
  int error_ = 0;
};

}  // namespace zev::keycheck
