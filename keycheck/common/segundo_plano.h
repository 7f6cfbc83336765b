// One job at a time on another thread, so that the caller can go on with
// the next piece of work: sorting a batch while the next one is read,
// putting records into a database while the next ones are merged. The
// thread is made with the first job and runs every later one, however many
// there are, until Cierra or the end of the object.
#pragma once
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace zev::keycheck {

// A thread that cannot be made: the tool's run fails as a whole (dqvexe
// ends with -1, RovCheckData gives 2) rather than going on without it.
class HiloNoIniciado : public std::system_error {
 public:
  explicit HiloNoIniciado(std::error_code codigo) : std::system_error(codigo, "hilo") {}
};

class SegundoPlano {
 public:
  SegundoPlano() = default;
  ~SegundoPlano() { Detiene(); }
  SegundoPlano(const SegundoPlano&) = delete;
  SegundoPlano& operator=(const SegundoPlano&) = delete;

  // Waits for the job before, then starts `trabajo` (returning 0 or an error
  // code) on the thread. The error of the job before, if any, instead; an
  // exception it raised is raised here. A thread that cannot be made raises
  // HiloNoIniciado, `trabajo` not run.
  template <class F>
  int Lanza(F trabajo) {
    if (int e = Espera(); e != 0) return e;
    std::function<int()> f(std::move(trabajo));
    if (!hilo_.joinable()) {
      try {
        hilo_ = std::thread([this] { Atiende(); });
      } catch (const std::system_error& e) {
        throw HiloNoIniciado(e.code());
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
  // Waits for the job; 0 or the first error of any job. An exception a job
  // raised (other than running out of memory, ENOMEM) is raised here, once.
  int Espera() {
    Aguarda();
    std::lock_guard<std::mutex> l(m_);
    if (excepcion_) {
      if (error_ == 0) error_ = ECANCELED;  // what a later call reports
      std::rethrow_exception(std::exchange(excepcion_, nullptr));
    }
    return error_;
  }
  // Waits for the job and ends the thread, which holds its stack and its
  // memory arena until then: for a caller with no more jobs. As Espera.
  int Cierra() {
    Detiene();
    return Espera();
  }
  // Waits for the job, raising nothing: for destructors.
  void Aguarda() noexcept {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return !pendiente_; });
  }

 private:
  void Detiene() noexcept {
    Aguarda();
    if (!hilo_.joinable()) return;
    {
      std::lock_guard<std::mutex> l(m_);
      fin_ = true;
    }
    cv_.notify_all();
    hilo_.join();
    fin_ = false;
  }
  void Corre(std::function<int()>& f) {
    int e = 0;
    std::exception_ptr x;
    try {
      e = f();
    } catch (const std::bad_alloc&) {
      e = ENOMEM;
    } catch (...) {
      x = std::current_exception();
    }
    f = nullptr;
    std::lock_guard<std::mutex> l(m_);
    if (x && error_ == 0) excepcion_ = x;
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
  std::exception_ptr excepcion_;
  std::thread hilo_;
};

}  // namespace zev::keycheck
