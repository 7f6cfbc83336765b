// Source "026": field validator Valida_SEAE. File 1 has 15 fields, file 2 has
// 7; each field runs its check units in order and the first failure gives
// the error line.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ruc.h"
#include "engine/rutinas.h"
#include "platform/reloj.h"
#include "validators/comun.h"
#include "validators/validador.h"

namespace zev {

namespace {

// Check units of the field tables.
enum class Unidad {
  Maximo,         // length above `n`: the message
  Requerido,      // trimmed value empty: the message
  RequeridoC8,    // field 8 is "1" and the trimmed value empty: the message
  RucInformante,  // the signed-in RUC, a valid one
  RucOpcional,    // empty, or a valid RUC
  Periodo,        // the period under validation, "YYYYMM"
  Importe,        // digits and one point, at most 2 decimals, no sign
  Digitos,        // digits only: the message
  LetrasDigitos,  // letters and digits only
  Bloque,         // listed under catalogue table `tabla`, else the message
  Fecha,          // MM/DD/YYYY, 2010 or later, not after today
};

struct Paso {
  Unidad unidad;
  int n = 0;                       // limit of Maximo
  const char* mensaje = nullptr;   // message of the unit, where it has one
  const char* tabla = nullptr;     // catalogue table of Bloque
};

// The units of one field in order; a field with fewer fills up with Fin,
// a length check without a limit.
using Campo = std::array<Paso, 3>;
constexpr Paso Fin{Unidad::Maximo, -1};

constexpr const char* kR1 = "|Nro RUC no puede ser vacio. Valor : ";
constexpr const char* kR2 = "|Nro RUC invalido. Valor : ";
constexpr const char* kR3 = "|Nro RUC no corresponde al emisor. Valor : ";
constexpr const char* kP1 = "|Periodo no puede ser vacio o nulo. Valor : ";
constexpr const char* kP2 = "|Longitud de Periodo invalido. Valor : ";
constexpr const char* kP3 = "|Periodo invalido. Valor : ";
constexpr const char* kY1 = "|Año invalido, no puede ser menor de 2010. Valor : ";
constexpr const char* kL3V = "|Longitud de dato errado  (max 3). Valor : ";
constexpr const char* kL7V = "|Longitud de dato errado  (max 7). Valor : ";
constexpr const char* kL9V = "|Longitud de dato errado  (max 9). Valor : ";
constexpr const char* kL10V = "|Longitud de dato errado  (max 10). Valor : ";
constexpr const char* kL20V = "|Longitud de dato errado  (max 20). Valor : ";
constexpr const char* kLV = "|Longitud de dato errado. Valor : ";
constexpr const char* kL4 = "|Longitud de dato errado  (max 4).";
constexpr const char* kL8 = "|Longitud de dato errado  (max 8).";
constexpr const char* kL25 = "|Longitud de dato errado  (max 25).";
constexpr const char* kN1 = "|Dato no puede ser nulo.";
constexpr const char* kN2 = "|Dato no debe ser nulo.";
constexpr const char* kV1 = "|Valor no puede ser nulo.";
constexpr const char* kD1 = "|Dato no es valor numerico. Valor : ";
constexpr const char* kC1 = "|Dato contiene caracteres no validos.";
constexpr const char* kS1 = "|Dato debe contener solo numeros.";
constexpr const char* kT1 = "|Tipo de moneda no valido. Valor : ";
constexpr const char* kT2 = "|Valor no valido (usar 1 SI o 2 NO). Valor : ";
constexpr const char* kQ1 = "|Si C8=1 , el dato no puede ser nulo.";
constexpr const char* kQ2 = "|Dato no puede ser vacio si C8=1";
constexpr const char* kQ3 = "|Dato no puede ser nulo si C8=1";

constexpr Campo kRuc{Paso{Unidad::RucInformante}, Fin, Fin};
constexpr Campo kPeriodo{Paso{Unidad::Periodo}, Fin, Fin};
constexpr Campo kFecha{Paso{Unidad::Fecha}, Fin, Fin};
constexpr Campo kImporte{Paso{Unidad::Maximo, 15, kLV}, Paso{Unidad::Importe}, Fin};

// File 1, fields 1 to 15.
constexpr std::array<Campo, 15> kArchivo1{{
    kRuc,
    kPeriodo,
    kFecha,
    {Paso{Unidad::Maximo, 3, kL3V}, Paso{Unidad::Requerido, 0, kN1}, Fin},
    {Paso{Unidad::Maximo, 7, kL7V}, Paso{Unidad::Requerido, 0, kN1}, Paso{Unidad::Digitos, 0, kC1}},
    kImporte,
    {Paso{Unidad::Bloque, 0, kT1, "019"}, Fin, Fin},
    {Paso{Unidad::Bloque, 0, kT2, "020"}, Fin, Fin},
    {Paso{Unidad::Maximo, 20, kL20V}, Paso{Unidad::RequeridoC8, 0, kQ1}, Paso{Unidad::LetrasDigitos}},
    {Paso{Unidad::RucOpcional}, Fin, Fin},
    {Paso{Unidad::Maximo, 10, kL10V}, Paso{Unidad::LetrasDigitos}, Fin},
    {Paso{Unidad::RequeridoC8, 0, kQ2}, Paso{Unidad::Fecha}, Fin},
    {Paso{Unidad::Maximo, 8, kL8}, Paso{Unidad::RequeridoC8, 0, kQ3}, Fin},
    {Paso{Unidad::Maximo, 4, kL4}, Paso{Unidad::RequeridoC8, 0, kQ3}, Fin},
    {Paso{Unidad::Maximo, 25, kL25}, Paso{Unidad::RequeridoC8, 0, kQ3}, Fin},
}};

// File 2, fields 1 to 7.
constexpr Campo kNueveCifras{Paso{Unidad::Maximo, 9, kL9V}, Paso{Unidad::Requerido, 0, kN2},
                             Paso{Unidad::Digitos, 0, kS1}};
constexpr std::array<Campo, 7> kArchivo2{{kRuc, kPeriodo, kFecha, kNueveCifras, kNueveCifras, kImporte, kImporte}};

// The message of the date unit that fails, nullptr when the date passes.
// The value may be rewritten in the MM/DD/YYYY form. A month or day place
// that is no number ("1/15/2020") fails its own step: read as a short
// number it would go on to the year step and blame a year that is fine.
const char* FallaFecha(std::string& valor, const Reloj& reloj) {
  const PasoFecha paso =
      PruebaFechaMDY(valor, reloj, ReglaFecha{.anioMinimo = 2010});
  return paso == PasoFecha::Anio ? kY1 : MensajeFecha(paso);
}

// A message ending in "Valor : " is followed by the value.
std::string_view ValorDe(std::string_view mensaje, std::string_view valor) {
  constexpr std::string_view kValor = "Valor : ";
  return mensaje.ends_with(kValor) ? valor : std::string_view();
}

}  // namespace

std::string Valida_SEAE(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                        std::vector<std::string>& aCampos) {
  const Campo* campo = nullptr;
  if (nArchivo == 1 && nCampo >= 1 && nCampo <= static_cast<int>(kArchivo1.size())) {
    campo = &kArchivo1[static_cast<size_t>(nCampo - 1)];
  } else if (nArchivo == 2 && nCampo >= 1 && nCampo <= static_cast<int>(kArchivo2.size())) {
    campo = &kArchivo2[static_cast<size_t>(nCampo - 1)];
  }
  if (campo == nullptr) return {};

  std::string ausente;
  std::string& valor = ValorCampo(aCampos, nCampo, ausente);

  const char* falla = nullptr;
  for (const Paso& paso : *campo) {
    switch (paso.unidad) {
      case Unidad::Maximo:
        if (paso.n >= 0 && valor.size() > static_cast<size_t>(paso.n)) falla = paso.mensaje;
        break;
      case Unidad::Requerido:
        if (EsBlanco(valor)) falla = paso.mensaje;
        break;
      case Unidad::RequeridoC8:
        if (ValorCampo(aCampos, 8) == "1" && EsBlanco(valor)) falla = paso.mensaje;
        break;
      case Unidad::RucInformante: {
        const std::string& usuario = ctx.sesion.sRucUsuario;
        if (EsBlanco(valor)) falla = kR1;
        else if (valor != usuario) falla = kR3;
        else if (!ValidaRUC(valor)) falla = kR2;
        break;
      }
      case Unidad::RucOpcional:
        if (!valor.empty() && !ValidaRUC(valor)) falla = kR2;
        break;
      case Unidad::Periodo:
        if (EsBlanco(valor)) falla = kP1;
        else if (valor.size() != 6) falla = kP2;
        else if (!(ValidaPeriodo(valor, "YYYYMM", false) && valor == ctx.sesion.sPeriodo)) falla = kP3;
        break;
      case Unidad::Importe:
        if (!ValidaNumero(valor, true, false, 2, false)) falla = kD1;
        break;
      case Unidad::Digitos:
        if (!ValidaCaracteres(valor, false, false, true, false, false, false, false)) falla = paso.mensaje;
        break;
      case Unidad::LetrasDigitos:
        if (!ValidaCaracteres(valor, true, true, true, false, false, false, false)) falla = kC1;
        break;
      case Unidad::Bloque:
        if (!EnBloque(ctx.aTipoParametro, paso.tabla, valor)) falla = valor.empty() ? kV1 : paso.mensaje;
        break;
      case Unidad::Fecha:
        falla = FallaFecha(valor, ctx.RelojActivo());
        break;
    }
    if (falla != nullptr) return LineaError({"ErrSea", nArchivo, nLinea, nCampo}, falla, ValorDe(falla, valor));
  }
  return {};
}

}  // namespace zev
