// SIGINT and SIGTERM stop zev-lote: their handlers only note the first one.
#pragma once
#include <atomic>

namespace zev::lote {

// The stop signal received: 0, or the first of SIGINT and SIGTERM that
// came; a later one changes nothing.
std::atomic<int>& SenalDeParada();

// Installs the handlers of SIGINT and SIGTERM, whatever the caller left
// them as (ignored included). `reinicia`: a system call they interrupt goes
// on (SA_RESTART); without it a wait (the lock's) is cut short with EINTR.
void InstalaManejadores(bool reinicia);

}  // namespace zev::lote
