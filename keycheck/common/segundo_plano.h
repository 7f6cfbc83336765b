// One job at a time on another thread, so that the caller can go on with
// the next piece of work: sorting a batch while the next one is read,
// putting records into a database while the next ones are merged. The
// thread is made with the first job and runs every later one, however many
// there are.
#pragma once
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace zev::keycheck {

class SegundoPlano {
 public:
  SegundoPlano() = default;
  ~SegundoPlano() {
    Espera();
    if (!hilo_.joinable()) return;
    {
      std::lock_guard<std::mutex> l(m_);
      fin_ = true;
    }
    cv_.notify_all();
    hilo_.join();
  }
  SegundoPlano(const SegundoPlano&) = delete;
  SegundoPlano& operator=(const SegundoPlano&) = delete;

  // Waits for the job before, then starts `trabajo` (returning 0 or an error
  // code); runs it here when no thread can be made. The error of the job
  // before, if any, instead.
  template <class F>
  int Lanza(F trabajo) {
    if (int e = Espera(); e != 0) return e;
    std::function<int()> f(std::move(trabajo));
    if (!hilo_.joinable()) {
      try {
        hilo_ = std::thread([this] { Atiende(); });
        hilos_.fetch_add(1, std::memory_order_relaxed);
      } catch (const std::system_error&) {
        Corre(f);
        return 0;
      }
    }
    {
      std::lock_guard<std::mutex> l(m_);
      trabajo_ = std::move(f);
      pendiente_ = true;
    }
    cv_.notify_all();
    return 0;
  }
  // Waits for the job; 0 or the first error of any job.
  int Espera() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return !pendiente_; });
    return error_;
  }

  // Threads made by every SegundoPlano of the process so far.
  static unsigned HilosCreados() { return hilos_.load(std::memory_order_relaxed); }

 private:
  void Corre(std::function<int()>& f) {
    int e;
    try {
      e = f();
    } catch (const std::bad_alloc&) {
      e = ENOMEM;
    }
    f = nullptr;
    std::lock_guard<std::mutex> l(m_);
    if (error_ == 0) error_ = e;
  }
  void Atiende() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      cv_.wait(l, [this] { return pendiente_ || fin_; });
      if (!pendiente_) return;
      std::function<int()> f = std::move(trabajo_);
      l.unlock();
      Corre(f);
      l.lock();
      pendiente_ = false;
      cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::function<int()> trabajo_;
  bool pendiente_ = false;
  bool fin_ = false;
  int error_ = 0;
  std::thread hilo_;
  static inline std::atomic<unsigned> hilos_{0};
};

}  // namespace zev::keycheck
