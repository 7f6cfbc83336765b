/*
 * Keeps the first stop signal in an atomic that the handler sets and others read, installs that
 * handler, and names the signal.
 */
#include "lote/senales.h"

#include "platform/so/procesos.h"

namespace zev::lote {

namespace {

std::atomic<int> gSenal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NotaSenal(int senal) {
  int ninguna = 0;
  // The exchange succeeds only while gSenal is 0, so a later signal leaves the first one in place.
  gSenal.compare_exchange_strong(ninguna, senal);
}

}  // namespace

std::atomic<int>& SenalDeParada() { return gSenal; }

void InstalaManejadores(bool reinicia) { so::InstalaParada(NotaSenal, reinicia); }

const char* NombreSenal(int senal) {
  switch (senal) {
    case so::kSenalInterrupcion:
      return "SIGINT";
    case so::kSenalTerminacion:
      return "SIGTERM";
    case so::kSenalColgado:
      return "SIGHUP";
    default:
      return "una señal";
  }
}

}  // namespace zev::lote
