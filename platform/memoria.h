// How a program takes memory from the system.
#pragma once
#include "platform/so/sistema.h"

namespace zev {

// Set once by each program as it starts: every block of memory of 1 MiB or
// more is mapped on its own and given back to the system as soon as it is
// freed, and the heap gives back what it holds free at its end past 4 MiB.
// Left to itself, the C library raises both thresholds each time such a
// block is freed (up to 32 MiB and twice that), and then keeps the freed
// buffers of long lines in its heaps, a set for each thread: a run over long
// lines would go on holding memory it no longer uses.
using so::MemoriaDevueltaAlLiberar;

}  // namespace zev
