// The tag (MarcaContenido) of some bytes, as the program computes it for
// what it reads.
#pragma once
#include <string>

namespace zev::test {

std::string MarcaDe(const std::string& bytes);
std::string MarcaDeArchivo(const std::string& ruta);

}  // namespace zev::test
