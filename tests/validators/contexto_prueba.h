// The in-memory set-up of the field validator tests: a session, a catalogue,
// parameter tables over a program directory that does not exist (or, on
// request, over a temporary one holding the sets a test writes), a fixed
// clock as the run's "today", and the validator context that joins them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogo.h"
#include "engine/sesion.h"
#include "engine/tablas.h"
#include "platform/entorno.h"
#include "platform/reloj.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/reloj_fijo.h"
#include "validators/validador.h"

namespace zev::test {

// "Today" of a test that names no day of its own.
inline constexpr FechaHora kHoyPrueba{2025, 6, 16, 10, 30, 0, 0};

// The day `dias` days after `hoy` (before it when negative), "mm/dd/yyyy".
std::string FechaDesde(const FechaHora& hoy, int dias);

// etiqueta "|0" archivo "|" linea "|" campo and the message: the error line a
// test expects.
std::string LineaEsperada(std::string_view etiqueta, int archivo, int linea, int campo,
                          std::string_view mensaje);

// A value at a field and the message it gets ("" when the field passes).
struct CasoCampo {
  int16_t campo;
  std::string valor;
  std::string mensaje;
};

class ContextoPrueba {
  // Created by DirProgramaTemporal(); declared first so that it outlives the
  // tables reading from it.
  std::unique_ptr<DirTemporal> temporal_;

 public:
  explicit ContextoPrueba(const FechaHora& hoy = kHoyPrueba);
  ContextoPrueba(const ContextoPrueba&) = delete;
  ContextoPrueba& operator=(const ContextoPrueba&) = delete;

  // The clock's day moved by `dias` days, "mm/dd/yyyy".
  std::string FechaDesdeHoy(int dias = 0) const { return FechaDesde(reloj_.Ahora(), dias); }

  // On first call, makes the program directory "prog" of a fresh temporary
  // directory the tables' one. Returns the temporary directory; its entries
  // other than "prog" are the test's scratch space.
  const DirTemporal& DirProgramaTemporal();
  // The program directory's index of parameter sets ("Prmtrs.zip") with
  // these bytes as its "ParametrosZEV.txt".
  void EscribeIndiceParametros(const std::string& contenido);
  // Set `codigo` in the program directory ("S<codigo>.dat", ciphered) with
  // these bytes as its "TipoParametro.txt".
  void EscribeConjunto(const std::string& codigo, const std::string& contenido);

  Entorno env_{"/nonexistent-zev-dir"};
  Sesion sesion_;
  Catalogo catalogo_;
  TablasParametro tablas_{env_};
  RelojFijo reloj_;
  ContextoValidador ctx_;  // its clock is reloj_
};

// A test fixture holding a ContextoPrueba.
class PruebaValidador : public ::testing::Test, public ContextoPrueba {
 protected:
  using ContextoPrueba::ContextoPrueba;

  std::vector<std::string> campos_;  // the record of the last call
};

}  // namespace zev::test
