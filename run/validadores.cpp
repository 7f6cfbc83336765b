/*
 * Builds the dispatch table once and looks up the four-argument validator of a source; the run
 * takes this table unless a test hands it another.
 */
#include "run/validadores.h"

#include <algorithm>

#include "platform/vb.h"

namespace zev {

// Linear scan in table order; the first entry whose source matches under TextoIgual wins, and a
// source with no entry gives null.
Validador4 TablaValidadores::Busca(std::string_view fuente) const {
  for (const auto& e : porFuente)
    if (TextoIgual(e.fuente, fuente)) return e.validador;
  return nullptr;
}

const TablaValidadores& ValidadoresPorDefecto() {
  // A function-local static, built on the first call and shared by every later caller. Its
  // initializers follow the field order: porFuente, then bf, then smv, then trust. In smv and
  // trust, index 0 serves file number 1.
  static const TablaValidadores tabla{
      {
          {"006", Valida_ELEC},
          {"020", Valida_ONP},
          {"021", Valida_TRS},
          {"022", Valida_NTR},
          {"023", Valida_OSCE},
          {"024", Valida_PRO},
          {"025", Valida_RAN},
          {"026", Valida_SEAE},
          {"027", Valida_OSNG},
          {"028", Valida_RMIN},
          {"029", Valida_MEDPAGO},
          {"030", Valida_COA},
      },
      Valida_BF_Campo,
      {Valida_SMV1, Valida_SMV2, Valida_SMV3, Valida_SMV4, Valida_SMV5, Valida_SMV6},
      {Valida_TRUST1, Valida_TRUST2, Valida_TRUST3, Valida_TRUST4, Valida_TRUST5},
  };
  return tabla;
}

}  // namespace zev
