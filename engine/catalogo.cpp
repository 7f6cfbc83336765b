/*
 * Keeps the catalogue rows and answers lookups from per-code hash sets built by Carga, which must
 * run first; a later Carga replaces both. Busca is the shared step behind the lookups.
 */
#include "engine/catalogo.h"

namespace zev {

void Catalogo::Carga(const std::vector<std::vector<std::string>>& registros) {
  // Rows 0 and n+1 stay empty, and record i goes to row i+1.
  filas_.assign(registros.size() + 2, Fila{});
  for (size_t i = 0; i < registros.size(); ++i)
    for (size_t c = 0; c < 3 && c < registros[i].size(); ++c) filas_[i + 1][c] = registros[i][c];

  indice_.clear();
  std::unordered_set<std::string, Hash, std::equal_to<>> cerrados;  // codes whose first block ended
  const std::string* anterior = nullptr;
  for (size_t k = 1; k + 1 < filas_.size(); ++k) {
    const std::string& codigo = filas_[k][0];
    const std::string& valor = filas_[k][1];
    if (anterior != nullptr && *anterior != codigo) cerrados.insert(*anterior);
    Indice& ix = indice_[codigo];
    ix.todos.insert(valor);
    if (!cerrados.contains(codigo)) ix.primerBloque.insert(valor);
    anterior = &codigo;
  }
}

const std::string& Catalogo::operator()(size_t fila, size_t columna) const {
  static const std::string vacio;
  // A static empty string lets cells outside the table still be returned by reference.
  if (fila >= filas_.size() || columna >= 4) return vacio;
  return filas_[fila][columna];
}

const Catalogo::Indice* Catalogo::Busca(std::string_view tabla) const {
  const auto it = indice_.find(tabla);
  return it == indice_.end() ? nullptr : &it->second;
}

bool Catalogo::EnPrimerBloque(std::string_view tabla, std::string_view valor) const {
  const Indice* ix = Busca(tabla);
  return ix != nullptr && ix->primerBloque.find(valor) != ix->primerBloque.end();
}

bool Catalogo::EnTabla(std::string_view tabla, std::string_view valor) const {
  const Indice* ix = Busca(tabla);
  return ix != nullptr && ix->todos.find(valor) != ix->todos.end();
}

}  // namespace zev
