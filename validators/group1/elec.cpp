// Source "006": one file (file 1) of 28 fields. A field runs its common
// rules (length, required, RUC, amount, date) and then at most one unit of
// its own; the first failure ends the call, except in the document number,
// where the last failing test stands.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rutinas.h"
#include "platform/vb.h"
#include "validators/comun.h"
#include "validators/group1/reglas_campo.h"
#include "validators/validador.h"

namespace zev {

namespace {

using reglas::Campo;
using reglas::FechaMDY;
using reglas::kL10;
using reglas::kL100;
using reglas::kL15V;
using reglas::kL20;
using reglas::kL50;
using reglas::kNumeroValido;
using reglas::kPunto;
using reglas::kRucInvalido;
using reglas::kRucVacio;
using reglas::Maximo;
using reglas::Mensaje;
using reglas::Numero;
using reglas::RucInformante;
using reglas::Texto;

// Label at the head of every error line of this source.
constexpr std::string_view kEtiqueta = "ErrEle";

// Messages marked true have the value appended after their text.
constexpr Mensaje kRucAjeno{"|Nro RUC no corresponde al informante. Valor : ", true};
constexpr Mensaje kPeriodoVacio{"|Periodo no puede ser vacio o nulo. Valor : ", true};
constexpr Mensaje kPeriodoLargo{"|Longitud de Periodo invalido. Valor : ", true};
constexpr Mensaje kPeriodoInvalido{"|Periodo invalido o es diferente al periodo a validar. Valor : ", true};
constexpr Mensaje kL255{"|Longitud de dato errado  (max 255)."};
constexpr Mensaje kSinTipoDoc{"|No se encontro el tipo de documento. Valor: ", true};
constexpr Mensaje kSinUbigeo{"|No se encontro el codigo de ubigeo. Valor: ", true};
constexpr Mensaje kDocMayor15{"|Longitud de dato mayor a 15 caracteres. Valor: ", true};
constexpr Mensaje kDocLongitud{"|Longitud no corresponde con el tipo de documento. Valor: ", true};
// Used for type "07" only; its text differs from kDocLongitud by a second blank.
constexpr Mensaje kDocLongitud07{"|Longitud  no corresponde con el tipo de documento. Valor: ", true};

// The unit of the source's own that follows the common rules of a field.
enum class Propia : uint8_t {
  Ninguna,
  Periodo,          // "MMYYYY", equal to the period under validation
  ImporteConSigno,  // tested trimmed, minus allowed
  TipoDocumento,    // first block of catalogue table "001"
  NumeroDocumento,  // length by the document type of field 17
  Ubigeo,           // first block of catalogue table "002"
};

// Common rules run first through reglas::AplicaReglas; the own unit runs only if they all pass.
struct ReglaCampo {
  Campo comun{};
  Propia propia = Propia::Ninguna;
};

// Solo leaves the common rules empty, so only the own unit tests the field.
constexpr ReglaCampo Comun(Campo c) { return {c, Propia::Ninguna}; }
constexpr ReglaCampo Solo(Propia p) { return {{}, p}; }
// Carries the single rule Maximo, for a field that has only a length limit.
constexpr ReglaCampo Opcional(int16_t n, Mensaje largo) { return Comun({{Maximo(n, largo)}}); }

// Fields above 28, like every file other than 1, pass without a test.
constexpr int kCampos = 28;

// Rules of file 1 by field number (entry 0 unused).
constexpr std::array<ReglaCampo, kCampos + 1> kReglas = {{
    {},
    Comun(RucInformante(kRucVacio, kRucAjeno, kRucInvalido)),       // 1
    Comun(Texto(20, kL20)),                                         // 2
    Comun(FechaMDY()),                                              // 3
    Comun(Texto(20, kL20)),                                         // 4
    Opcional(20, kL20),                                             // 5
    Comun(Texto(20, kL20)),                                         // 6
    Comun(Texto(20, kL20)),                                         // 7
    Solo(Propia::Periodo),                                          // 8
    Comun(Texto(10, kL10)),                                         // 9
    Comun(Texto(20, kL20)),                                         // 10
    Comun(Texto(20, kL20)),                                         // 11
    Opcional(20, kL20),                                             // 12
    Comun(Texto(20, kL20)),                                         // 13
    Comun({{Maximo(15, kL15V), Numero(kPunto, 2, kNumeroValido)}}), // 14
    {{{Maximo(15, kL15V)}}, Propia::ImporteConSigno},               // 15
    Comun(Texto(10, kL10)),                                         // 16
    Solo(Propia::TipoDocumento),                                    // 17
    Solo(Propia::NumeroDocumento),                                  // 18
    Opcional(50, kL50),                                             // 19
    Opcional(50, kL50),                                             // 20
    Opcional(50, kL50),                                             // 21
    Opcional(50, kL50),                                             // 22
    Opcional(100, kL100),                                           // 23
    Solo(Propia::Ubigeo),                                           // 24
    Comun(Texto(255, kL255)),                                       // 25
    Comun(Texto(50, kL50)),                                         // 26
    Comun(Texto(50, kL50)),                                         // 27
    Comun(Texto(50, kL50)),                                         // 28
}};

// Tests in order blank, length 6, then validity and equality. The session keeps its period as
// "YYYYMM", so "202403" is converted to "032024", and the value must match that.
const Mensaje* PruebaPeriodo(const std::string& v, const Sesion& sesion) {
  if (EsBlanco(v)) return &kPeriodoVacio;
  if (v.size() != 6) return &kPeriodoLargo;
  if (!(ValidaPeriodo(v, "MMYYYY", false) && v == ConviertePeriodo(sesion.sPeriodo, "YYYYMM", "MMYYYY")))
    return &kPeriodoInvalido;
  return nullptr;
}

// Every test runs; the last failing one gives the message.
const Mensaje* PruebaNumeroDocumento(const std::string& v, std::string_view tipo) {
  const size_t n = v.size();
  const Mensaje* m = nullptr;
  if (n > 15) m = &kDocMayor15;
  if (tipo == "01" && n != 8) m = &kDocLongitud;
  if (tipo == "04" && n > 12) m = &kDocLongitud;
  if (tipo == "06" && n != 11) m = &kDocLongitud;
  if (tipo == "07" && n > 12) m = &kDocLongitud07;
  if (tipo == "11" && n > 15) m = &kDocLongitud;
  return m;
}

// A null result means the field passes; any other result is the message for the error line.
const Mensaje* PruebaPropia(Propia p, const std::string& v, const ContextoValidador& ctx,
                            const std::vector<std::string>& aCampos) {
  switch (p) {
    case Propia::Ninguna:
      return nullptr;
    case Propia::Periodo:
      return PruebaPeriodo(v, ctx.sesion);
    case Propia::ImporteConSigno:
      // Trimmed first; a point and a minus are allowed, a comma is not.
      return ValidaNumero(TrimVista(v), true, false, 2, true) ? nullptr : &kNumeroValido;
    case Propia::TipoDocumento:
      // If the catalogue has no table "001", every type passes.
      return EnBloque(ctx.aTipoParametro, "001", v) ? nullptr : &kSinTipoDoc;
    case Propia::NumeroDocumento:
      // Field 17 is compared untrimmed, so " 01" matches none of the listed types. A record
      // without field 17 leaves only the 15-character limit.
      return PruebaNumeroDocumento(v, ValorCampo(aCampos, 17));
    case Propia::Ubigeo:
      return EnBloque(ctx.aTipoParametro, "002", v) ? nullptr : &kSinUbigeo;
  }
  return nullptr;
}

}  // namespace

// Looks up the field's rule, runs the common rules on the writable value, then the own unit. The
// first failure gives the only error line.
std::string Valida_ELEC(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                        std::vector<std::string>& aCampos) {
  if (nArchivo != 1 || nCampo < 1 || nCampo > kCampos) return {};
  const ReglaCampo& regla = kReglas[static_cast<size_t>(nCampo)];
  const Llamada ll{kEtiqueta, nArchivo, nLinea, nCampo};

  // Lives for this call; a field the record lacks is tested as an empty value.
  std::string ausente;
  std::string& valor = ValorCampo(aCampos, nCampo, ausente);
  // The value is passed writable, so the own unit sees it as the common rules left it.
  std::string linea = reglas::AplicaReglas(regla.comun, valor, ctx.sesion, ctx.RelojActivo(), ll);
  if (!linea.empty()) return linea;
  // Reached only when every common rule passed; the line carries the value when the message asks
  // for it.
  if (const Mensaje* m = PruebaPropia(regla.propia, valor, ctx, aCampos)) return reglas::LineaError(ll, *m, valor);
  return {};
}

}  // namespace zev
