// Threads refused on demand, as a system out of threads refuses them: the
// program that includes this file (in one source only) gets its own
// pthread_create, which fails with EAGAIN while HilosNegados() is set and
// otherwise hands the call on to the one it hides (the sanitizer's or the C
// library's), counting the threads made. std::thread and the libraries
// loaded later call it too.
// Windows has no such interposition: there no thread is refused.
#pragma once
#ifndef _WIN32
#include <dlfcn.h>
#include <pthread.h>
#endif

#include <atomic>
#include <cerrno>

namespace zev::test {

inline std::atomic<bool>& HilosNegados() {
  static std::atomic<bool> negados{false};
  return negados;
}

// Threads the program has made so far through pthread_create.
inline std::atomic<unsigned>& HilosHechos() {
  static std::atomic<unsigned> hechos{0};
  return hechos;
}

}  // namespace zev::test

#ifndef _WIN32
extern "C" int pthread_create(pthread_t* hilo, const pthread_attr_t* atributos, void* (*rutina)(void*),
                              void* argumento) noexcept {
  using Crea = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Crea siguiente = reinterpret_cast<Crea>(dlsym(RTLD_NEXT, "pthread_create"));
  if (zev::test::HilosNegados().load()) return EAGAIN;
  const int r = siguiente(hilo, atributos, rutina, argumento);
  if (r == 0) ++zev::test::HilosHechos();
  return r;
}
#endif
