// Source "020": persons (file 1), pension data (file 2), periods (file 3) and
// pay (file 4). The error line carries the field number inside each message.
#include <span>
#include <string>
#include <string_view>

#include "platform/fecha.h"
#include "platform/vb.h"
#include "validators/comun.h"
#include "validators/validador.h"

namespace zev {
namespace {

// How a message ends: alone, with the value as read, or with it trimmed.
enum class Valor { Ninguno, Tal, Recortado };

std::string Mensaje(std::string_view texto, Valor modo, const std::string& v) {
  std::string m(texto);
  if (modo == Valor::Tal) m += v;
  else if (modo == Valor::Recortado) m += TrimVista(v);
  return m;
}

// Catalogue lookups. They return whether the value passes.

// The first contiguous run of rows of `tabla` decides; a table without rows
// lets every value pass. With `blanco`, a blank value matches any row.
bool BloqueTiene(const Catalogo& cat, std::string_view tabla, const std::string& v, bool blanco) {
  return !cat.TieneTabla(tabla) || (blanco && EsBlanco(v)) || cat.EnPrimerBloque(tabla, v);
}

// Any row of `tabla`, wherever it stands, or a blank value; a catalogue
// without rows lets every value pass.
bool CatalogoTiene(const Catalogo& cat, std::string_view tabla, const std::string& v) {
  return !cat.Cargado() || EsBlanco(v) || cat.EnTabla(tabla, v);
}

constexpr std::string_view kD1 = "|1|No se encontro el tipo de documento. Valor: ";
constexpr std::string_view kD2 = "|2|Longitud de dato mayor a 15 caracteres. Valor: ";
constexpr std::string_view kD3 = "|2|Longitud no corresponde con el tipo de documento. Valor: ";
constexpr std::string_view kD4 = "|2|Longitud  no corresponde con el tipo de documento. Valor: ";

// Every test runs; the last failing one gives the message.
std::string_view NumeroDocumento(const std::string& tipo, const std::string& v) {
  struct Largo {
    std::string_view tipo;
    size_t largo;
    std::string_view mensaje;
  };
  static constexpr Largo kLargos[] = {
      {"01", 8, kD3}, {"04", 12, kD3}, {"06", 11, kD3}, {"07", 12, kD4}, {"11", 15, kD3},
  };
  std::string_view falla;
  if (v.size() > 15) falla = kD2;
  for (const Largo& l : kLargos)
    if (tipo == l.tipo && v.size() != l.largo) falla = l.mensaje;
  return falla;
}

// Day-first "dd/mm/yyyy". The pieces read with Val, so a recognised text
// whose piece is no number (a year-first date) gets the format message.
enum class DiaPrimero { Valida, NoEsFecha, Formato };

DiaPrimero FechaDiaPrimero(const std::string& v) {
  if (v.size() != 10 || !EsFecha(v)) return DiaPrimero::NoEsFecha;
  const double dia = Val(v.substr(0, 2));
  const double mes = Val(v.substr(3, 2));
  const double anio = Val(v.substr(6, 4));
  if (dia <= 31 && mes <= 12 && anio <= 2100 && anio > 1850) return DiaPrimero::Valida;
  return DiaPrimero::Formato;
}

// Amount of at most 7 integer and 2 decimal characters. A value without a
// point is all integer part.
enum class Monto { Valido, NoNumerico, Entera, Decimal };

Monto ImporteValido(const std::string& v) {
  if (!IsNumeric(v)) return Monto::NoNumerico;
  const size_t punto = v.find('.');
  const size_t entera = punto == std::string::npos ? v.size() : punto;
  const size_t decimales = punto == std::string::npos ? 0 : v.size() - punto - 1;
  if (entera > 7) return Monto::Entera;
  if (decimales > 2) return Monto::Decimal;
  return Monto::Valido;
}

// The rules of a field.
enum class Unidad {
  TipoDocumento,     // block lookup of table "001"
  NumeroDocumento,   // lengths by document type
  Requerido,         // trimmed value not empty
  DosValores,        // trimmed value is codigos[0] or codigos[1]
  TresValores,       // value is "1", "2" or "5"
  Bloque,            // block lookup of `tabla`
  BloqueBlanco,      // block lookup of `tabla`, blank allowed
  CatalogoBlanco,    // full lookup of `tabla`, blank allowed
  CatalogoCategoria, // the same, only for category "1" or "2" (element 2)
  Fecha,             // day-first date
  FechaOpcional,     // blank, or day-first date
  Importe,           // amount, when the field before is not blank
};

struct Regla {
  int16_t campo;
  Unidad unidad;
  std::string_view tabla;  // catalogue table, or the two codes "xy"
  std::string_view mensaje;
  Valor valor;
  // Second message (dates: format; amounts: integer part) and third (amounts:
  // decimal part), each followed by the value as read.
  std::string_view mensaje2 = {};
  std::string_view mensaje3 = {};
};

constexpr Regla kTipo{1, Unidad::TipoDocumento, "001", kD1, Valor::Tal};
constexpr Regla kNumero{2, Unidad::NumeroDocumento, {}, {}, Valor::Tal};

constexpr Regla kArchivo1[] = {
    kTipo,
    kNumero,
    {5, Unidad::Requerido, {}, "|5|El campo Nombre no debe estar vacio", Valor::Ninguno},
    {6, Unidad::Fecha, {}, "|6|La fecha no es valida. Valor: ", Valor::Tal,
     "|6|Formato de fecha debe ser DD/MM/AAAA. Valor: "},
    {7, Unidad::DosValores, "12", "|7|El parametro de Sexo es incorrecto 1 M - 2 F . Valor: ", Valor::Recortado},
    {8, Unidad::Bloque, "005", "|8|Codigo de Nacionalidad no valido. Valor: ", Valor::Tal},
    {11, Unidad::DosValores, "01", "|11|El parametro de Essalud Vida es incorrecto. 0 - 1, valor ",
     Valor::Recortado},
    {12, Unidad::DosValores, "12", "|12|El parametro de Domiciliado es incorrecto 1 - 2, valor ", Valor::Recortado},
    {13, Unidad::BloqueBlanco, "006", "|13|Codigo de via no valido, el campo puede ser vacio, valor : ",
     Valor::Recortado},
    {17, Unidad::BloqueBlanco, "007", "|17|Codigo de zona no valido, el campo puede ser vacio, valor : ",
     Valor::Recortado},
    {20, Unidad::BloqueBlanco, "002", "|20|Codigo de ubigeo no valido, el campo puede ser vacio, valor : ",
     Valor::Recortado},
};

constexpr Regla kArchivo2[] = {
    kTipo,
    kNumero,
    {3, Unidad::Bloque, "008", "|3|Codigo de tipo de pensionista invalido, valor : ", Valor::Recortado},
    {4, Unidad::Bloque, "009", "|4|Codigo de regimen pensionario invalido, valor : ", Valor::Recortado},
    {5, Unidad::Fecha, {}, "|5|La fecha no es valida ", Valor::Ninguno,
     "|5|Formato de fecha debe ser DD/MM/AAAA. Valor: "},
    {7, Unidad::Bloque, "010", "|7|Codigo de situacion pensionaria invalida, valor : ", Valor::Recortado},
    {8, Unidad::Bloque, "011", "|8|Codigo de tipo de pago invalido, valor : ", Valor::Recortado},
};

constexpr Regla kArchivo3[] = {
    kTipo,
    kNumero,
    {3, Unidad::TresValores, {}, "|3|El valor de categoria es incorrecto (1,2,5). Valor : ", Valor::Tal},
    {4, Unidad::Fecha, {}, "|4|La fecha no es valida ", Valor::Ninguno,
     "|4|Formato de fecha debe ser DD/MM/AAAA. Valor: "},
    {5, Unidad::FechaOpcional, {}, "|5|La fecha no es valida ", Valor::Ninguno,
     "|5|Formato de fecha debe ser DD/MM/AAAA. Valor: "},
    {6, Unidad::CatalogoCategoria, "012", "|6|Motivo de fin de periodo incorrecto. Valor : ", Valor::Tal},
    {7, Unidad::CatalogoBlanco, "013", "|7|No se encontro el tipo de modalidad formativa. Valor: ", Valor::Tal},
};

constexpr Regla kArchivo4[] = {
    kTipo,
    kNumero,
    {3, Unidad::Bloque, "014", "|3|No se encontro el codigo de concepto remunerativo. Valor: ", Valor::Tal},
    {4, Unidad::Importe, {}, "|4|El valor no es numerico. Valor: ", Valor::Tal,
     "|4|La parte entera del dato debe ser menor a 8 caracteres. Valor: ",
     "|4|La parte decimal del dato debe tener solo 2 caracteres. Valor: "},
    {5, Unidad::Importe, {}, "|5|El valor no es numerico. Valor: ", Valor::Tal,
     "|5|La parte entera del dato debe ser menor a 8 caracteres. Valor: ",
     "|5|La parte decimal del dato debe tener solo 2 caracteres. Valor: "},
};

// The message of the failing test, "" when the field passes.
std::string Aplica(const Regla& r, const Catalogo& cat, const std::vector<std::string>& aCampos) {
  const std::string& v = ValorCampo(aCampos, r.campo);
  const auto falla = [&]() { return Mensaje(r.mensaje, r.valor, v); };
  const auto fecha = [&]() -> std::string {
    switch (FechaDiaPrimero(v)) {
      case DiaPrimero::Valida: return {};
      case DiaPrimero::NoEsFecha: return falla();
      case DiaPrimero::Formato: break;
    }
    return Mensaje(r.mensaje2, Valor::Tal, v);
  };
  switch (r.unidad) {
    case Unidad::TipoDocumento:
    case Unidad::Bloque:
      return BloqueTiene(cat, r.tabla, v, false) ? std::string() : falla();
    case Unidad::BloqueBlanco:
      return BloqueTiene(cat, r.tabla, v, true) ? std::string() : falla();
    case Unidad::NumeroDocumento: {
      const std::string_view m = NumeroDocumento(ValorCampo(aCampos, 1), v);
      return m.empty() ? std::string() : Mensaje(m, Valor::Tal, v);
    }
    case Unidad::Requerido:
      return EsBlanco(v) ? falla() : std::string();
    case Unidad::DosValores: {
      const std::string_view t = TrimVista(v);
      const bool ok = t.size() == 1 && (t[0] == r.tabla[0] || t[0] == r.tabla[1]);
      return ok ? std::string() : falla();
    }
    case Unidad::TresValores:
      return v == "1" || v == "2" || v == "5" ? std::string() : falla();
    case Unidad::CatalogoCategoria: {
      const std::string& categoria = ValorCampo(aCampos, 3);
      if (categoria != "1" && categoria != "2") return {};
      [[fallthrough]];
    }
    case Unidad::CatalogoBlanco:
      return CatalogoTiene(cat, r.tabla, v) ? std::string() : falla();
    case Unidad::FechaOpcional:
      if (EsBlanco(v)) return {};
      [[fallthrough]];
    case Unidad::Fecha:
      return fecha();
    case Unidad::Importe:
      if (EsBlanco(ValorCampo(aCampos, r.campo - 1))) return {};
      switch (ImporteValido(v)) {
        case Monto::Valido: return {};
        case Monto::NoNumerico: return falla();
        case Monto::Entera: return Mensaje(r.mensaje2, Valor::Tal, v);
        case Monto::Decimal: return Mensaje(r.mensaje3, Valor::Tal, v);
      }
  }
  return {};
}

std::span<const Regla> ReglasDe(int16_t nArchivo) {
  switch (nArchivo) {
    case 1: return kArchivo1;
    case 2: return kArchivo2;
    case 3: return kArchivo3;
    case 4: return kArchivo4;
    default: return {};
  }
}

}  // namespace

std::string Valida_ONP(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                       std::vector<std::string>& aCampos) {
  for (const Regla& r : ReglasDe(nArchivo)) {
    if (r.campo != nCampo) continue;
    std::string mensaje = Aplica(r, ctx.aTipoParametro, aCampos);
    if (mensaje.empty()) return {};
    return LineaErrorSinCampo("ErrOnp", nArchivo, nLinea, mensaje);
  }
  return {};
}

}  // namespace zev
