// SIGPIPE and the key tools' own writes. A write into a FIFO, pipe or
// socket whose reader is gone raises SIGPIPE for the thread that wrote: the
// tools hold it back for that write alone, so that the write fails (EPIPE)
// and the run fails cleanly, and take the one it raised. Any other SIGPIPE
// (another process's kill, one a library caller's thread sends its own
// process) is never held back by the run: it ends dqvexe as it comes, and
// reaches a caller's handler at once.
#pragma once
#include <cstdio>

#include "platform/so/procesos.h"

namespace zev::keycheck {

// Holds back SIGPIPE on this thread while it lives, around one write
// (so::RetieneSigpipe).
using so::RetieneSigpipe;

// A stdio stream for writing to `fd`, which it owns (fclose closes it):
// each write made under RetieneSigpipe, whole or failed. Null, fd closed,
// with errno, when it cannot be made.
std::FILE* FlujoSinSigpipe(int fd);

// A tool's message: printed to `f` and flushed, under RetieneSigpipe.
void Avisa(std::FILE* f, const char* formato, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zev::keycheck
