// The tag (MarcaContenido) of some bytes, as the program computes it for
// what it reads.
#pragma once
#include <string>

#include "platform/cifrado.h"

namespace zev::test {

Marca MarcaDe(const std::string& bytes);
Marca MarcaDeArchivo(const std::string& ruta);

}  // namespace zev::test
