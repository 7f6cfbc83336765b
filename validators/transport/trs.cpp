// Source "021" (transport carriers): the call frame of Valida_TRS and the
// check units its tables use. Which unit each field runs is in
// trs_tablas.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/catalogo.h"
#include "engine/ruc.h"
#include "engine/rutinas.h"
#include "platform/fecha.h"
#include "platform/reloj.h"
#include "validators/comun.h"
#include "validators/transport/trs_unidades.h"
#include "validators/validador.h"

namespace zev {

namespace {

using trs::Regla;
using trs::Unidad;

// Every message here starts with "|", and most end in "Valor : ", after which ConValor appends the
// field text.
constexpr const char* kRucVacio = "|Nro RUC no puede ser vacio. Valor : ";
constexpr const char* kRucAjeno = "|Nro RUC no corresponde al transportista. Valor : ";
constexpr const char* kRucInvalido = "|Nro RUC invalido. Valor : ";
constexpr const char* kPeriodoVacio = "|Periodo no puede ser vacio o nulo. Valor : ";
constexpr const char* kPeriodoLongitud = "|Longitud de Periodo invalido. Valor : ";
constexpr const char* kPeriodoInvalido = "|Periodo invalido. Valor : ";
constexpr const char* kPeriodoMayor =
    "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : ";
constexpr const char* kNoNumerico = "|Dato no es valor numerico. Valor : ";
constexpr const char* kNulo = "|Dato no puede ser nulo.";
constexpr const char* kNuloSinPunto = "|Dato no puede ser nulo";
constexpr const char* kCaracteres = "|Dato contiene caracteres no validos. Valor : ";
constexpr const char* kComprobante = "|Tipo de comprobante no valido. Valor : ";
constexpr const char* kNoFechaNulo = "|No es una fecha valida (Puede ser nulo). Valor : ";
constexpr const char* kFechaFormato = "|Formato de fecha no es Valido,usar MM/DD/YYYY. Valor : ";
constexpr const char* kEmisionPeriodo = "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : ";
constexpr const char* kEmisionAntigua = "|Emision debe ser mayor al 05 de Julio 2010 . Valor : ";

// Voucher types a CAT-DOC field may hold.
constexpr std::string_view kComprobantes[] = {"01", "03", "07", "08", "12", "16", "31", "33", "50"};

// Message followed by the field's text.
std::string ConValor(const char* mensaje, const std::string& f) { return mensaje + f; }

// "|Longitud de dato errado  (max n). Valor : " + f, or the short form "(max n)."
std::string Longitud(const Regla& r, const std::string& f, bool conValor) {
  // A nonzero limiteMensaje changes only the number shown in the text; Excede still tests against
  // limite. Example: table 1 field 13 has limite 6 and limiteMensaje 4, so a 7-character value
  // reports "(max 4)".
  const int n = r.limiteMensaje != 0 ? r.limiteMensaje : r.limite;
  std::string s = "|Longitud de dato errado  (max " + std::to_string(n);
  if (conValor) return s + "). Valor : " + f;
  return s + ").";
}

// Counts bytes, so each byte of a multibyte character counts toward the limit.
bool Excede(const Regla& r, const std::string& f) { return f.size() > r.limite; }

// The checks run in this order: blank, then identity with the session's RUC, then ValidaRUC. A
// value that differs from the session's RUC is reported as foreign, even if it is also malformed.
std::string RucTransportista(const std::string& f, const Sesion& sesion) {
  if (EsBlanco(f)) return ConValor(kRucVacio, f);
  // The comparison is exact: surrounding blanks or a different length make the values unequal.
  const bool iguales = f == sesion.sRucUsuario;
  if (iguales && ValidaRUC(f)) return {};
  if (!iguales) return ConValor(kRucAjeno, f);
  return ConValor(kRucInvalido, f);
}

std::string RucOtro(const std::string& f) {
  if (EsBlanco(f)) return ConValor(kRucVacio, f);
  if (!ValidaRUC(f)) return ConValor(kRucInvalido, f);
  return {};
}

// Only a six-character value reaches ValidaPeriodo. Example: "202403" is tested there, while
// "20243" stops at the length message.
std::string Periodo(const std::string& f) {
  if (EsBlanco(f)) return ConValor(kPeriodoVacio, f);
  if (f.size() != 6) return ConValor(kPeriodoLongitud, f);
  if (!ValidaPeriodo(f, "YYYYMM")) return ConValor(kPeriodoInvalido, f);
  return {};
}

// NUMI, NUMD and their optional forms.
std::string Numero(const Regla& r, const std::string& f, bool punto, bool opcional) {
  // Length is tested before content, so an overlong blank value reports the length, even in the
  // optional forms.
  if (Excede(r, f)) return Longitud(r, f, true);
  // In the optional forms a blank value is accepted only after it has failed ValidaNumero. A
  // non-null r.mensaje replaces the default text, as in table 1 field 4.
  if (!ValidaNumero(f, punto, false, 0, false) && !(opcional && EsBlanco(f)))
    return ConValor(r.mensaje != nullptr ? r.mensaje : kNoNumerico, f);
  return {};
}

// TxtNNS passes false for longitudConValor, so its length error is the short "(max n)." without
// the value. In the NN forms a blank text returns kNulo, also without the value.
std::string Texto(const Regla& r, const std::string& f, bool noNulo, bool longitudConValor) {
  if (Excede(r, f)) return Longitud(r, f, longitudConValor);
  if (noNulo && EsBlanco(f)) return kNulo;
  return {};
}

std::string Digitos(const Regla& r, const std::string& f) {
  if (Excede(r, f)) return Longitud(r, f, true);
  // DigOpt accepts a blank value, DigNN rejects it with the message that lacks a final period, and
  // plain Dig sends it on to ValidaNumero.
  if (r.unidad == Unidad::DigOpt && EsBlanco(f)) return {};
  if (r.unidad == Unidad::DigNN && EsBlanco(f)) return kNuloSinPunto;
  if (!ValidaNumero(f, false, false, 0, false)) return ConValor(kCaracteres, f);
  return {};
}

std::string CatalogoUnidad(const Regla& r, const std::string& f, const Catalogo& cat) {
  switch (r.unidad) {
    case Unidad::CatDoc: {
      // Only a row of a listed voucher type counts as found.
      bool admitido = false;
      for (std::string_view c : kComprobantes) admitido = admitido || f == c;
      // When the catalogue has no table "003", every value passes. Otherwise the value must be one
      // of kComprobantes and also lie in the first block of table "003". Example: "02" fails even
      // if the catalogue lists it.
      if (cat.TieneTabla("003") && !(admitido && cat.EnPrimerBloque("003", f)))
        return ConValor(kComprobante, f);
      return {};
    }
    // Only the empty text is optional here; a value of blanks still goes to the catalogue lookup.
    case Unidad::CatOpt:
      if (f.empty()) return {};
      [[fallthrough]];
    default:
      if (EnBloque(cat, r.tabla, f)) return {};
      // Once the lookup has failed, CatNN reports a blank value as null rather than as not found.
      if (r.unidad == Unidad::CatNN && EsBlanco(f)) return kNulo;
      return ConValor(r.mensaje, f);
  }
}

// DATE and its variants. A text that reads as a 10-character date is left in
// `f` as "mm/dd/yyyy"; `periodo` is field 3 for the emission date.
std::string FechaUnidad(const Regla& r, std::string& f, const std::string& periodo, const Reloj& reloj) {
  // A text that is no date: blanks pass FechaNulo, the empty text FechaOpt.
  if (r.unidad == Unidad::FechaNulo && EsBlanco(f)) return {};
  if (r.unidad == Unidad::FechaOpt && f.empty()) return {};
  // A month or day place that is no number fails its step: a padded short
  // date ("5/7/2010  ") never passes.
  switch (const PasoFecha paso = PruebaFechaMDY(f, reloj)) {
    case PasoFecha::Valida:
      break;
    case PasoFecha::NoEsFecha:
      if (r.unidad == Unidad::FechaNulo) return ConValor(kNoFechaNulo, f);
      return ConValor(MensajeFecha(paso), f);
    case PasoFecha::Formato:
      return ConValor(r.mensaje != nullptr ? r.mensaje : kFechaFormato, f);
    default:
      return ConValor(MensajeFecha(paso), f);
  }
  // Only the emission date (FechaE) goes on to the period checks below.
  if (r.unidad != Unidad::FechaE) return {};

  const std::optional<zev::Fecha> leida = ReconoceFecha(f);
  // Joins the year with the first two characters, the month of "mm/dd/yyyy", for comparison with
  // the YYYYMM period in field 3. Example: "03/15/2024" gives "2024" + "03" = "202403". When
  // ReconoceFecha fails, only the two characters remain.
  const std::string anioMes = (leida ? std::to_string(leida->anio) : std::string()) + f.substr(0, 2);
  // The mismatch message ends with "-" and the period it was compared with.
  if (anioMes != periodo) return ConValor(kEmisionPeriodo, f) + "-" + periodo;
  // Before 5 July 2010 (year-and-day numbers keep the order of the dates).
  if (leida && std::tie(leida->anio, leida->mes, leida->dia) < std::make_tuple(2010, 7, 5))
    return ConValor(kEmisionAntigua, f);
  return {};
}

// The field's message after the line prefix, "" when it passes.
std::string Aplica(const Regla& r, const ContextoValidador& ctx, std::string& f,
                   const std::vector<std::string>& aCampos) {
  switch (r.unidad) {
    case Unidad::RucT:
      return RucTransportista(f, ctx.sesion);
    case Unidad::Ruc:
      return RucOtro(f);
    case Unidad::Per:
      return Periodo(f);
    case Unidad::Per3: {
      std::string s = Periodo(f);
      // This runs only after the period itself is valid. The comparison is on text, which orders
      // two YYYYMM values as dates. Example: field 2 "202403" and field 3 "202404" give "202403" <
      // "202404", so field 3 is rejected.
      if (s.empty() && ValorCampo(aCampos, 2) < f) return ConValor(kPeriodoMayor, f);
      return s;
    }
    case Unidad::NumI:
      return Numero(r, f, false, false);
    case Unidad::NumD:
      return Numero(r, f, true, false);
    case Unidad::NumIOpt:
      return Numero(r, f, false, true);
    case Unidad::NumDOpt:
      return Numero(r, f, true, true);
    case Unidad::Txt:
      return Texto(r, f, false, true);
    case Unidad::TxtNN:
      return Texto(r, f, true, true);
    case Unidad::TxtNNS:
      return Texto(r, f, true, false);
    case Unidad::Dig:
    case Unidad::DigOpt:
    case Unidad::DigNN:
      return Digitos(r, f);
    case Unidad::CatDoc:
    case Unidad::CatOpt:
    case Unidad::CatNN:
      // The catalogue units read the parameter tables held in the context.
      return CatalogoUnidad(r, f, ctx.aTipoParametro);
    case Unidad::Fecha:
    case Unidad::FechaOpt:
    case Unidad::FechaE:
    case Unidad::FechaNulo:
      // Every date unit receives field 3 as the period, but only FechaE reads it.
      return FechaUnidad(r, f, ValorCampo(aCampos, 3), ctx.RelojActivo());
  }
  // Reached only for a unit outside the listed cases.
  return {};
}

}  // namespace

std::string Valida_TRS(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                       std::vector<std::string>& aCampos) {
  // A field with no rule in the table for this file number passes.
  const Regla* regla = trs::ReglaDe(nArchivo, nCampo);
  if (regla == nullptr) return {};
  // `ausente` lives in this frame, so a reference that ValorCampo returns to it stays valid while
  // Aplica runs and possibly rewrites it.
  std::string ausente;
  std::string& f = ValorCampo(aCampos, nCampo, ausente);
  const std::string mensaje = Aplica(*regla, ctx, f, aCampos);
  if (mensaje.empty()) return {};
  // The error line is tagged "ErrTrs" and carries the file, line and field numbers ahead of the
  // message.
  return LineaError({"ErrTrs", nArchivo, nLinea, nCampo}, mensaje);
}

}  // namespace zev
