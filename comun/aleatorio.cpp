/*
 * Passes random-byte requests straight to the system layer's generator.
 */
#include "comun/aleatorio.h"

#include "platform/so/sistema.h"

namespace zev {

void BytesAleatorios(void* destino, size_t n) { so::BytesAleatorios(destino, n); }

}  // namespace zev
