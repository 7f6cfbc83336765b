// pthread_create defined here takes the place of the system's (and of a
// sanitizer's) for the whole test program that uses FallaHilo; it hands
// every call but the refused one to the next definition.
#include "tests/support/falla_hilo.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace zev::test {
namespace {

std::atomic<int> faltan{0};  // threads to start before the refused one, plus one; 0: none is
std::atomic<bool> fallo{false};

}  // namespace

FallaHilo::FallaHilo(int n) {
  fallo = false;
  faltan = n;
}

FallaHilo::~FallaHilo() { faltan = 0; }

bool FallaHilo::Fallo() const { return fallo; }

}  // namespace zev::test

extern "C" int pthread_create(pthread_t* __restrict hilo, const pthread_attr_t* __restrict atributos,
                              void* (*inicio)(void*), void* __restrict argumento) noexcept {
  using Crea = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Crea siguiente = reinterpret_cast<Crea>(::dlsym(RTLD_NEXT, "pthread_create"));
  int k = zev::test::faltan.load();
  while (k > 0 && !zev::test::faltan.compare_exchange_weak(k, k - 1)) {
  }
  if (k == 1) {
    zev::test::fallo = true;
    return EAGAIN;
  }
  return siguiente(hilo, atributos, inicio, argumento);
}
