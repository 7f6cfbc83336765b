// How a program takes memory from the system.
#pragma once

namespace zev {

// Set once by each program as it starts: every block of memory from 128 KiB
// up is mapped on its own and given back to the system as soon as it is
// freed. Left to itself, the C library raises that threshold each time
// such a block is freed (up to 32 MiB), and then keeps the freed buffers of
// long lines in its heaps, a set for each thread: a run over long lines
// would hold memory it no longer uses.
void MemoriaDevueltaAlLiberar();

}  // namespace zev
