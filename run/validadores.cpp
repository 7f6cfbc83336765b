#include "run/validadores.h"

#include <algorithm>

#include "platform/vb.h"

namespace zev {

// Four-argument validators not written yet: every field passes.
#define ZEV_SIN_REGLAS4(nombre)                                                                  \
  std::string nombre(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&) { \
    return {};                                                                                   \
  }
// Three-argument validators of sources "032" and "033" not written yet.
#define ZEV_SIN_REGLAS3(nombre) \
  std::string nombre(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }

ZEV_SIN_REGLAS4(Valida_ELEC)
ZEV_SIN_REGLAS4(Valida_ONP)
ZEV_SIN_REGLAS4(Valida_TRS)
ZEV_SIN_REGLAS4(Valida_NTR)
ZEV_SIN_REGLAS4(Valida_OSCE)
ZEV_SIN_REGLAS4(Valida_PRO)
ZEV_SIN_REGLAS4(Valida_RAN)
ZEV_SIN_REGLAS4(Valida_SEAE)
ZEV_SIN_REGLAS4(Valida_OSNG)
ZEV_SIN_REGLAS4(Valida_RMIN)
ZEV_SIN_REGLAS4(Valida_MEDPAGO)
ZEV_SIN_REGLAS4(Valida_COA)
ZEV_SIN_REGLAS3(Valida_SMV1)
ZEV_SIN_REGLAS3(Valida_SMV2)
ZEV_SIN_REGLAS3(Valida_SMV3)
ZEV_SIN_REGLAS3(Valida_SMV4)
ZEV_SIN_REGLAS3(Valida_SMV5)
ZEV_SIN_REGLAS3(Valida_SMV6)
ZEV_SIN_REGLAS3(Valida_TRUST1)
ZEV_SIN_REGLAS3(Valida_TRUST2)
ZEV_SIN_REGLAS3(Valida_TRUST3)
ZEV_SIN_REGLAS3(Valida_TRUST4)
ZEV_SIN_REGLAS3(Valida_TRUST5)

#undef ZEV_SIN_REGLAS4
#undef ZEV_SIN_REGLAS3

std::string Valida_BF_Campo(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&, std::string&,
                            int16_t&, int16_t&) {
  return {};
}

Validador4 TablaValidadores::Busca(std::string_view fuente) const {
  for (const auto& e : porFuente)
    if (TextoIgual(e.fuente, fuente)) return e.validador;
  return nullptr;
}

const TablaValidadores& ValidadoresPorDefecto() {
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

std::string BuscaRegistro(const std::vector<std::string>& tabla, int16_t cuenta, const std::string& clave) {
  const size_t n = cuenta <= 0 ? 0 : std::min(static_cast<size_t>(cuenta), tabla.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string& r = tabla[i];
    const size_t p = r.find('|');
    const std::string_view primero = p == std::string::npos ? std::string_view(r) : std::string_view(r).substr(0, p);
    if (primero == clave) return r;
  }
  return {};
}

}  // namespace zev
