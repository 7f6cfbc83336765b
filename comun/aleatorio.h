// The one source of random keys of the system: the kernel's generator.
#pragma once
#include <cstddef>
#include <system_error>

namespace zev {

// Fills `n` bytes at `destino` from the system's random generator
// (getrandom), waiting for it to be seeded. A system that cannot give them
// throws std::system_error ("getrandom" and the cause): a key is never made
// of anything weaker.
void BytesAleatorios(void* destino, size_t n);

}  // namespace zev
