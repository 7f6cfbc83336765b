#include "engine/catalogo.h"

namespace zev {

void Catalogo::Carga(const std::vector<std::vector<std::string>>& registros) {
  filas_.assign(registros.size() + 2, Fila{});
  for (size_t i = 0; i < registros.size(); ++i)
    for (size_t c = 0; c < 3 && c < registros[i].size(); ++c) filas_[i + 1][c] = registros[i][c];
}

const std::string& Catalogo::operator()(size_t fila, size_t columna) const {
  static const std::string vacio;
  if (fila >= filas_.size() || columna >= 4) return vacio;
  return filas_[fila][columna];
}

}  // namespace zev
