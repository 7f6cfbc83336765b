// Source "028": one file of 9 fields; the informant's RUC, the period under
// validation, four texts of letters and digits, a code from 1 to 5, a whole
// number and an amount.
#include <iterator>

#include "validators/comun.h"
#include "validators/group1/reglas_campo.h"
#include "validators/validador.h"

namespace zev {

namespace {

using namespace reglas;

constexpr Mensaje kRucNulo{"|El número de Ruc no puede ser nulo. "};
constexpr Mensaje kRucAjeno{"|Número de Ruc indicado diferente al declarante: ", true};
constexpr Mensaje kRucInvalido{"|Nro RUC inválido : ", true};
constexpr Mensaje kNuloV{"|Dato no puede ser nulo.", true};
constexpr Mensaje kNumerico{"|Dato numérico incorrecto :", true};
constexpr Mensaje kCaracteres{"|Cadena con caracteres inválidos : ", true};
constexpr Mensaje kPeriodo{"|Periodo inválido : ", true};
constexpr Mensaje kNoPermitido{"|Valor de Campo no permitido : ", true};

// A text of at most n characters, not blank, whose trimmed value holds only
// the character classes of `clases`.
constexpr Campo Cadena(int16_t n, uint8_t clases) {
  return {{{Prueba::LargoMayorOVacio, n, 0, kLargoV}, {Prueba::Caracteres, 0, clases, kCaracteres}}};
}
// One digit from 1 to 5.
constexpr Campo CodigoDeUnoACinco() {
  return {{Maximo(1, kLargoV), Numero(0, 0, kNumerico), {Prueba::FueraDeRango, 5, 0, kNoPermitido}}};
}
constexpr uint8_t kAlfanumerico = kMayusculas | kMinusculas | kDigitos;

constexpr Campo kArchivo1[] = {
    RucInformante(kRucNulo, kRucAjeno, kRucInvalido),                                   // 1
    {{Requerido(kNuloV), Exacto(6, kLargoV), {Prueba::PeriodoAjeno, 0, 0, kPeriodo}}},  // 2
    Cadena(20, kAlfanumerico),                                                          // 3
    Cadena(45, kAlfanumerico | kBlanco),                                                // 4
    Cadena(20, kAlfanumerico),                                                          // 5
    Cadena(45, kAlfanumerico | kBlanco),                                                // 6
    CodigoDeUnoACinco(),                                                                // 7
    {{Maximo(15, kLargoV), Numero(0, 0, kNumerico)}},                                   // 8
    {{Maximo(15, kLargoV), Numero(kPunto, 2, kNumerico)}},                              // 9
};
static_assert(std::size(kArchivo1) == 9);

}  // namespace

std::string Valida_RMIN(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                        std::vector<std::string>& aCampos) {
  if (nArchivo != 1) return {};
  return ValidaPorTabla(ctx, kArchivo1, Llamada{"ErrRMI", nArchivo, nLinea, nCampo}, aCampos);
}

}  // namespace zev
