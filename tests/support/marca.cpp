/*
 * Tags bytes, or a whole file read first, by feeding them in one piece to MarcaContenido.
 */
#include "tests/support/marca.h"

#include "tests/support/dir_temporal.h"

namespace zev::test {

Marca MarcaDe(const std::string& bytes) {
  MarcaContenido m;
  m.Agrega(bytes.data(), bytes.size());
  return m.Final();
}

Marca MarcaDeArchivo(const std::string& ruta) { return MarcaDe(LeeArchivo(ruta)); }

}  // namespace zev::test
