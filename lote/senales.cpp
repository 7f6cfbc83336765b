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

constexpr int kSenales[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

std::atomic<int>& SenalDeParada() { return gSenal; }

void InstalaManejadores(bool reinicia) {
  struct sigaction sa {};
  sa.sa_handler = NotaSenal;
  sigemptyset(&sa.sa_mask);
  for (const int s : kSenales) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = reinicia ? SA_RESTART : 0;
  for (const int s : kSenales) sigaction(s, &sa, nullptr);
  // A caller that blocked them (a shell's background job does not, but a
  // service manager may) would keep them from ever arriving.
  pthread_sigmask(SIG_UNBLOCK, &sa.sa_mask, nullptr);
}

const char* NombreSenal(int senal) {
  switch (senal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "una señal";
  }
}

}  // namespace zev::lote
