// The catalogue table aTipoParametro: rows of (table code, value,
// description, ""), row 0 and the last row empty, records in file order.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace zev {

class Catalogo {
 public:
  using Fila = std::array<std::string, 4>;

  // Fills the table from records split on "|" (fields past the third are
  // dropped; missing ones read ""), adding the empty first and last rows.
  void Carga(const std::vector<std::vector<std::string>>& registros);
  void Vacia() { filas_.clear(); }

  bool Cargado() const { return !filas_.empty(); }
  // Number of rows, the two empty ones included (0 when not loaded).
  size_t Filas() const { return filas_.size(); }
  // Cell (row, column); "" outside the table.
  const std::string& operator()(size_t fila, size_t columna) const;

 private:
  std::vector<Fila> filas_;
};

}  // namespace zev
