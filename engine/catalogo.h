// The catalogue table aTipoParametro: rows of (table code, value,
// description, ""), row 0 and the last row empty, records in file order.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zev {

class Catalogo {
 public:
  using Fila = std::array<std::string, 4>;

  // Fills the table from records split on "|" (fields past the third are
  // dropped; missing ones read ""), adding the empty first and last rows.
  void Carga(const std::vector<std::vector<std::string>>& registros);

  bool Cargado() const { return !filas_.empty(); }
  // Number of rows, the two empty ones included (0 when not loaded).
  size_t Filas() const { return filas_.size(); }
  // Cell (row, column); "" outside the table.
  const std::string& operator()(size_t fila, size_t columna) const;

  // Lookups by table code (column 0) and value (column 1), compared
  // exactly, answered from an index built by Carga. Row scans give the same
  // answers: `TieneTabla` any row of the code; `EnPrimerBloque` a row of
  // the first contiguous run of rows of the code; `EnTabla` any row of the
  // code.
  bool TieneTabla(std::string_view tabla) const { return Busca(tabla) != nullptr; }
  bool EnPrimerBloque(std::string_view tabla, std::string_view valor) const;
  bool EnTabla(std::string_view tabla, std::string_view valor) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using Conjunto = std::unordered_set<std::string, Hash, std::equal_to<>>;
  struct Indice {
    Conjunto primerBloque;
    Conjunto todos;
  };
  const Indice* Busca(std::string_view tabla) const;

  std::vector<Fila> filas_;
  std::unordered_map<std::string, Indice, Hash, std::equal_to<>> indice_;
};

}  // namespace zev
