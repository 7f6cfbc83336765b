// Threads started by the run: one the system cannot start is a run-time
// error, never the end of the program.
#pragma once
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/errors.h"

namespace zev {

// The run-time error of a thread for `para` ("de trabajo", "para ...") that
// could not be started, from the exception being handled: 7 when the system
// lacks the memory or the threads, 5 otherwise; a failure of the system.
inline FalloDelSistema HiloNoIniciado(const char* para) {
  const std::string texto = std::string("No se pudo iniciar un hilo ") + para + ": ";
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return FalloDelSistema(7, texto + DescripcionErrorVB(7) + ".");
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory)
      return FalloDelSistema(7, texto + "el sistema no admite más hilos.");
    return FalloDelSistema(5, texto + "error del sistema " + std::to_string(e.code().value()) + ".");
  } catch (...) {
    return FalloDelSistema(5, texto + DescripcionErrorVB(5) + ".");
  }
}

// Starts `f` on a thread of its own for `para`; raises HiloNoIniciado's
// error when the thread cannot be started.
template <class F>
std::thread IniciaHilo(const char* para, F&& f) {
  try {
    return std::thread(std::forward<F>(f));
  } catch (...) {
    throw HiloNoIniciado(para);
  }
}

}  // namespace zev
