#include "tests/support/marca.h"

#include "platform/cifrado.h"
#include "tests/support/dir_temporal.h"

namespace zev::test {

std::string MarcaDe(const std::string& bytes) {
  MarcaContenido m;
  m.Agrega(bytes.data(), bytes.size());
  return m.Hex();
}

std::string MarcaDeArchivo(const std::string& ruta) { return MarcaDe(LeeArchivo(ruta)); }

}  // namespace zev::test
