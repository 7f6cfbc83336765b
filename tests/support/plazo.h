// A case that could wait for ever (on a FIFO, a thread, a child) run in a
// process of its own that a deadline ends: it then fails alone, and fast,
// and every later test still runs.
#pragma once
#include <functional>

namespace zev::test {

// Runs `caso` in a child process (a fork of this one, at this point of the
// test), in a process group of its own, and expects it to end well within
// `segundos`: the child's failures (reported as they happen), a signal
// that ends it, or the deadline (which kills the group, with whatever the
// case started) fail the test. The child ends without destructors: what the
// test made before stays the parent's to clean up. Windows has no fork:
// there the case runs in the test's own process, which the deadline ends.
void EnProcesoPropio(unsigned segundos, const std::function<void()>& caso);

}  // namespace zev::test
