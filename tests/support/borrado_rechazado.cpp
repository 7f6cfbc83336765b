/*
 * Takes the place of unlink for the whole test program. Each call asks the single live
 * BorradoRechazado, through state kept under a mutex, whether the path is refused. A refused call
 * fails with that object's error; any other call goes on to the next unlink in lookup order.
 * Destroying the object clears the predicate, so every unlink goes through again.
 */
#include "tests/support/borrado_rechazado.h"

#include <dlfcn.h>

#include <cerrno>
#include <mutex>
#include <utility>

namespace zev::test {
namespace {

std::mutex mutex;
std::function<bool(const std::string&)> rechazados;
int errorRechazo = 0;
int cuenta = 0;

// The error an unlink of `ruta` is refused with; 0 to let it go through.
int Rechazo(const char* ruta) {
  const std::lock_guard<std::mutex> l(mutex);
  if (!rechazados || !rechazados(ruta)) return 0;
  ++cuenta;
  return errorRechazo;
}

}  // namespace

BorradoRechazado::BorradoRechazado(std::function<bool(const std::string& ruta)> rechaza, int error) {
  const std::lock_guard<std::mutex> l(mutex);
  rechazados = std::move(rechaza);
  errorRechazo = error;
  cuenta = 0;
}

BorradoRechazado::~BorradoRechazado() {
  const std::lock_guard<std::mutex> l(mutex);
  rechazados = nullptr;
}

int BorradoRechazado::Rechazados() const {
  const std::lock_guard<std::mutex> l(mutex);
  return cuenta;
}

}  // namespace zev::test

extern "C" int unlink(const char* ruta) noexcept {
  // The real unlink is looked up once, on the first call; RTLD_NEXT skips this definition.
  static const auto siguiente = reinterpret_cast<int (*)(const char*)>(::dlsym(RTLD_NEXT, "unlink"));
  if (const int error = zev::test::Rechazo(ruta); error != 0) {
    errno = error;
    return -1;
  }
  return siguiente(ruta);
}
