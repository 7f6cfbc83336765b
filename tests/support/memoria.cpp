/*
 * Measures the peak memory of a stretch of a test in one of two ways chosen at build time. Under
 * AddressSanitizer or ThreadSanitizer, hooks on each allocation and free keep live heap bytes and
 * their highest value; elsewhere the process's peak resident size is read at the start and again
 * in Pico.
 */
#include "tests/support/memoria.h"

#ifndef _WIN32
#include <sys/resource.h>
#else
#include <windows.h>
// After windows.h.
#include <psapi.h>
#endif

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEV_CUENTA_HEAP 1
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace zev::test {

namespace {

// The most resident memory the process held so far.
long ResidenteKiB() {
#ifndef _WIN32
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  // ru_maxrss is the peak resident size, in kilobytes on Linux.
  return r.ru_maxrss;
#else
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c)) return 0;
  return static_cast<long>(c.PeakWorkingSetSize / 1024);
#endif
}

#ifdef ZEV_CUENTA_HEAP
std::atomic<bool> contando{false};
std::atomic<int64_t> vivos{0};
std::atomic<int64_t> pico{0};

void AlReservar(const volatile void*, size_t n) {
  if (!contando.load(std::memory_order_relaxed)) return;
  const int64_t ahora =
      vivos.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed) + static_cast<int64_t>(n);
  int64_t previo = pico.load(std::memory_order_relaxed);
  // Raises pico to ahora unless another thread already stored a higher value; a failed exchange
  // reloads previo and tries again.
  while (ahora > previo && !pico.compare_exchange_weak(previo, ahora, std::memory_order_relaxed)) {
  }
}

void AlLiberar(const volatile void* p) {
  if (!contando.load(std::memory_order_relaxed)) return;
  // The free hook gets no size, so the sanitizer is asked how big the block was.
  vivos.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}
#endif

}  // namespace

PicoMemoria::PicoMemoria() {
#ifdef ZEV_CUENTA_HEAP
  static const bool instalados = __sanitizer_install_malloc_and_free_hooks(AlReservar, AlLiberar) != 0;
  (void)instalados;
  // Counts restart from zero, so bytes held before this point are not counted.
  vivos = 0;
  pico = 0;
  contando = true;
#else
  inicioKiB_ = ResidenteKiB();
#endif
}

size_t PicoMemoria::Pico() const {
#ifdef ZEV_CUENTA_HEAP
  return static_cast<size_t>(pico.load());
#else
  const long crece = ResidenteKiB() - inicioKiB_;
  // Example: 50000 KiB at the start and 50300 KiB later give 307200 bytes; a peak not passed since
  // the start gives 0.
  return crece > 0 ? static_cast<size_t>(crece) * 1024 : 0;
#endif
}

}  // namespace zev::test
