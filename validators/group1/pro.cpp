// Source "024": one file of 9 fields; texts of limited length, an amount and
// a month-first date.
#include <iterator>

#include "validators/comun.h"
#include "validators/group1/reglas_campo.h"
#include "validators/validador.h"

namespace zev {

namespace {

using namespace reglas;

constexpr Mensaje kNuloSinPunto{"|Dato no puede ser nulo"};

constexpr Campo kArchivo1[] = {
    Texto(15, kL15),    // 1
    Texto(40, kL40),    // 2
    Texto(15, kL15),    // 3
    Texto(100, kL100),  // 4
    Texto(15, kL15),    // 5
    Texto(100, kL100),  // 6
    Texto(15, kL15),    // 7
    // 8 amount: up to 2 decimals, comma and leading minus allowed
    {{Maximo(15, kL15V), Requerido(kNuloSinPunto), Numero(kPunto | kComa | kMenos, 2, kNumeroValido)}},
    FechaMDY(),  // 9
};
static_assert(std::size(kArchivo1) == 9);

}  // namespace

std::string Valida_PRO(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                       std::vector<std::string>& aCampos) {
  if (nArchivo != 1) return {};
  return ValidaPorTabla(ctx, kArchivo1, Llamada{"ErrPro", nArchivo, nLinea, nCampo}, aCampos);
}

}  // namespace zev
