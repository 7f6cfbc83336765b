#include "lote/senales.h"

#include <signal.h>

namespace zev::lote {

namespace {

std::atomic<int> gSenal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NotaSenal(int senal) {
  int ninguna = 0;
  gSenal.compare_exchange_strong(ninguna, senal);
}

}  // namespace

std::atomic<int>& SenalDeParada() { return gSenal; }

void InstalaManejadores(bool reinicia) {
  struct sigaction sa {};
  sa.sa_handler = NotaSenal;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  sa.sa_flags = reinicia ? SA_RESTART : 0;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A caller that blocked them (a shell's background job does not, but a
  // service manager may) would keep them from ever arriving.
  sigset_t ambas;
  sigemptyset(&ambas);
  sigaddset(&ambas, SIGINT);
  sigaddset(&ambas, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &ambas, nullptr);
}

}  // namespace zev::lote
