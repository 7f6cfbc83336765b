// Source "023": two files (21 and 31 fields). The informant RUC of each file
// must be the signed-in RUC.
#include <iterator>

#include "validators/comun.h"
#include "validators/group1/reglas_campo.h"
#include "validators/validador.h"

namespace zev {

namespace {

using namespace reglas;

// Messages built with true append the value as read. kL30b differs from kL30 only in its spacing,
// and only field 20 of file 1 uses it.
constexpr Mensaje kL70{"|Longitud de dato errado  (max 70)."};
constexpr Mensaje kL30{"|Longitud de dato errado  (max 30)."};
constexpr Mensaje kL30b{"|Longitud de dato errado (max 30) ."};
constexpr Mensaje kL5{"|Longitud de dato errado  (max 5)."};
constexpr Mensaje kL2{"|Longitud de dato errado  (max 2)."};
constexpr Mensaje kL1{"|Longitud de dato errado  (max 1)."};
constexpr Mensaje kN2{"|El dato no puede ser nulo"};
// Reported when the informant RUC is not the signed-in RUC.
constexpr Mensaje kRucAjeno{"|Nro RUC no corresponde a OSCE. Valor : ", true};
// Used by Anio. The value must be exactly four characters, and then a number with no point, comma,
// sign or decimals.
constexpr Mensaje kNumero{"|Dato no es valor numerico. Valor : ", true};

// Any taxpayer's RUC.
constexpr Campo Ruc() { return {{Requerido(kRucVacio), {Prueba::RucInvalido, 0, 0, kRucInvalido}}}; }
// The rule order decides the message. A blank value gets kRucVacio. Any other text that differs
// from sesion.sRucUsuario gets kRucAjeno, even when it is malformed. Only the signed-in RUC itself
// reaches ValidaRUC and can get kRucInvalido.
constexpr Campo RucOsce() { return RucInformante(kRucVacio, kRucAjeno, kRucInvalido); }
// Amount of up to 15 characters and 2 decimals, no comma, no sign.
constexpr Campo Importe(Mensaje nulo) {
  // Length comes first, so a 16-character value gets kL15V before the blank or number tests run.
  // Next, a blank value gets `nulo`. Last, ValidaNumero runs with the point allowed and 2
  // decimals.
  return {{Maximo(15, kL15V), Requerido(nulo), Numero(kPunto, 2, kNumeroValido)}};
}
// Four digits.
constexpr Campo Anio() { return {{Exacto(4, kLargoV), Numero(0, 0, kNumero)}}; }

// Entry k holds the rules of field k, because CampoDe indexes nCampo - 1. Reordering entries moves
// rules onto other fields.
constexpr Campo kArchivo1[] = {
    RucOsce(),                                                  // 1
    Texto(100, kL100),                                          // 2
    Ruc(),                                                      // 3
    Texto(10, kL10),                                            // 4
    Texto(100, kL100),                                          // 5
    Texto(30, kL30),                                            // 6
    Texto(30, kL30),                                            // 7
    Texto(30, kL30),                                            // 8
    Texto(5, kL5),                                              // 9
    Texto(10, kL10),                                            // 10
    Texto(10, kL10),                                            // 11
    Texto(70, kL70),                                            // 12
    Texto(100, kL100),                                          // 13
    Texto(10, kL10),                                            // 14
    Importe(kN2),                                               // 15
    Importe(kN2),                                               // 16
    FechaMDY(),                                                 // 17
    FechaMDY(),                                                 // 18
    Texto(20, kL20),                                            // 19
    {{Maximo(30, kL30b), {Prueba::SinArroba, 0, 0, kCorreo}}},  // 20 e-mail, optional
    {{Maximo(15, kL15V), Numero(0, 0, kNumeroValido)}},         // 21 whole number
};
// A missing entry would leave the last field with no rules, since CampoDe returns null beyond the
// table. This assert turns such a mistake into a compile error.
static_assert(std::size(kArchivo1) == 21);

// Only field 1 is tied to the signed-in RUC; fields 2 and 6 accept any RUC that ValidaRUC accepts.
// Field 18 uses the shared kNulo message instead of kN2.
constexpr Campo kArchivo2[] = {
    RucOsce(),          // 1
    Ruc(),              // 2
    Anio(),             // 3
    Texto(100, kL100),  // 4
    Texto(50, kL50),    // 5
    Ruc(),              // 6
    Texto(100, kL100),  // 7
    Texto(20, kL20),    // 8
    Texto(5, kL5),      // 9
    FechaMDY(),         // 10
    Texto(1, kL1),      // 11
    Texto(15, kL15),    // 12
    Texto(40, kL40),    // 13
    Texto(50, kL50),    // 14
    Importe(kN2),       // 15
    Importe(kN2),       // 16
    FechaMDY(),         // 17
    Importe(kNulo),     // 18
    Anio(),             // 19
    Texto(40, kL40),    // 20
    Texto(2, kL2),      // 21
    Texto(10, kL10),    // 22
    Texto(15, kL15),    // 23
    Texto(10, kL10),    // 24
    Texto(15, kL15),    // 25
    Texto(2, kL2),      // 26
    Texto(30, kL30),    // 27
    Texto(30, kL30),    // 28
    Texto(30, kL30),    // 29
    Importe(kN2),       // 30
    Importe(kN2),       // 31
};
// Keeps the table at 31 entries, one per field of file 2.
static_assert(std::size(kArchivo2) == 31);

}  // namespace

// Checks one field per call. An empty result means the field passed or has no entry in its file's
// table.
std::string Valida_OSCE(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                        std::vector<std::string>& aCampos) {
  // Every error line of this source carries the tag "ErrOsc" together with the file, line and
  // field numbers.
  const Llamada ll{"ErrOsc", nArchivo, nLinea, nCampo};
  switch (nArchivo) {
    case 1:
      return ValidaPorTabla(ctx, kArchivo1, ll, aCampos);
    case 2:
      return ValidaPorTabla(ctx, kArchivo2, ll, aCampos);
    // Any file number other than 1 or 2 is not checked and yields no error line.
    default:
      return {};
  }
}

}  // namespace zev
