// The table through which the evaluation run dispatches every field of a
// dedicated source to its validator (validators/validador.h).
#pragma once
#include <string_view>
#include <vector>

#include "validators/validador.h"

namespace zev {

// The dispatch table: which validator each source calls. The run takes the
// default table; tests may hand it another.
struct TablaValidadores {
  struct Entrada {
    const char* fuente;
    Validador4 validador;
  };
  std::vector<Entrada> porFuente;        // "006", "020" .. "030"
  ValidadorBF bf = nullptr;              // "031"
  std::vector<Validador3> smv;           // "032", file numbers 1..n
  std::vector<Validador3> trust;         // "033", file numbers 1..n

  // The validator of a four-argument source, or null.
  Validador4 Busca(std::string_view fuente) const;
};

const TablaValidadores& ValidadoresPorDefecto();

}  // namespace zev
