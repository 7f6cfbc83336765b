// Parameter-table lookups over the sets of the program directory. Each set is
// deciphered and read once per evaluation run and looked up in memory, with
// exactly the results of scanning its table item by item: first match, exact
// comparison, the same error codes; "tp.zip" and the table file are deleted
// right after the set is read.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sesion.h"
#include "platform/entorno.h"

namespace zev {

class TablasParametro {
 public:
  explicit TablasParametro(const Entorno& env);
  ~TablasParametro();
  TablasParametro(const TablasParametro&) = delete;
  TablasParametro& operator=(const TablasParametro&) = delete;

  // Forgets every set read (the start of an evaluation run).
  void Vacia();

  // Sets read so far (tests check that each is read once).
  int Lecturas() const;

  struct Impl;

 private:
  friend Impl& ImplDe(TablasParametro&);
  const Entorno& env_;
  std::unique_ptr<Impl> impl_;
};

// Set "005": 0 when the catalogue has the value under the table code, else
// the table's error code (34, 41, 42, 46-50, 53; 0 for other tables).
int16_t ValidaParametro(TablasParametro& tablas, std::string_view tabla, std::string_view valor);

// Set "006": 0 when a row of the table has `clave` in column `columna`
// (from 1), with `fila` set to all of its fields; else the table's error code
// (50, 34, 52; 0 for other tables) and `fila` left as it was.
int16_t BuscaTipoParametro(TablasParametro& tablas, std::string_view tabla, std::string_view clave,
                           int16_t columna, std::vector<std::string>& fila);

// Set "003": the structure whose last field is `clave`; sets `encontrado` to 1
// when found (never clears it). Without a match `estructura` holds the fields
// of the table's last item.
void CargaRelacionEstruct(TablasParametro& tablas, std::string_view clave, std::vector<std::string>& estructura,
                          int16_t& encontrado);

// Set "002": the structure key (field 3) of the registration of `clave`, or
// "" when none; on a match `sFuenteRazonSocial` = field 4.
std::string CargaRelacionModelos(TablasParametro& tablas, const Sesion& sesion, std::string_view clave,
                                 std::string_view indicador, std::string& sFuenteRazonSocial);

}  // namespace zev
