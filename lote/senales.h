// SIGINT, SIGTERM and SIGHUP (a closed terminal, a dropped session) stop
// zev-lote: their handlers only note the first one. On Windows the
// console's events stand for them (so::InstalaParada): Ctrl+C and
// Ctrl+Break for SIGINT, closing the console, a logoff and a shutdown for
// SIGTERM.
#pragma once
#include <atomic>

namespace zev::lote {

// The stop signal received: 0, or the first of SIGINT, SIGTERM and SIGHUP
// that came; a later one changes nothing.
std::atomic<int>& SenalDeParada();

// Installs the handlers of the stop signals, whatever the caller left them
// as (ignored or blocked included). `reinicia`: a system call they interrupt goes
// on (SA_RESTART); without it a wait (the lock's) is cut short with EINTR.
void InstalaManejadores(bool reinicia);

// The name of a stop signal ("SIGINT", "SIGTERM", "SIGHUP").
const char* NombreSenal(int senal);

}  // namespace zev::lote
