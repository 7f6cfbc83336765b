// Source "021" (transport carriers): the call frame of Valida_TRS and the
// check units its tables use. Which unit each field runs is in
// trs_tablas.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogo.h"
#include "engine/ruc.h"
#include "engine/rutinas.h"
#include "platform/fecha.h"
#include "platform/reloj.h"
#include "platform/vb.h"
#include "validators/transport/trs_unidades.h"
#include "validators/validador.h"

namespace zev {

namespace {

using trs::Regla;
using trs::Unidad;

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
constexpr const char* kNoFecha = "|No es una fecha valida. Valor : ";
constexpr const char* kNoFechaNulo = "|No es una fecha valida (Puede ser nulo). Valor : ";
constexpr const char* kFechaDia = "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : ";
constexpr const char* kFechaMes = "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : ";
constexpr const char* kFechaFutura = "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : ";
constexpr const char* kFechaFormato = "|Formato de fecha no es Valido,usar MM/DD/YYYY. Valor : ";
constexpr const char* kEmisionPeriodo = "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : ";
constexpr const char* kEmisionAntigua = "|Emision debe ser mayor al 05 de Julio 2010 . Valor : ";

// Voucher types a CAT-DOC field may hold.
constexpr std::string_view kComprobantes[] = {"01", "03", "07", "08", "12", "16", "31", "33", "50"};

// Message followed by the field's text.
std::string ConValor(const char* mensaje, const std::string& f) { return mensaje + f; }

bool EsBlanco(std::string_view f) { return f.find_first_not_of(' ') == std::string_view::npos; }

// Field k (from 1) of the record; "" past its end.
const std::string& Campo(const std::vector<std::string>& aCampos, size_t k) {
  static const std::string vacio;
  return k >= 1 && k <= aCampos.size() ? aCampos[k - 1] : vacio;
}

// "|Longitud de dato errado  (max n). Valor : " + f, or the short form "(max n)."
std::string Longitud(const Regla& r, const std::string& f, bool conValor) {
  const int n = r.limiteMensaje != 0 ? r.limiteMensaje : r.limite;
  std::string s = "|Longitud de dato errado  (max " + std::to_string(n);
  if (conValor) return s + "). Valor : " + f;
  return s + ").";
}

bool Excede(const Regla& r, const std::string& f) { return f.size() > r.limite; }

std::string RucTransportista(const std::string& f, const Sesion& sesion) {
  if (EsBlanco(f)) return ConValor(kRucVacio, f);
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

std::string Periodo(const std::string& f) {
  if (EsBlanco(f)) return ConValor(kPeriodoVacio, f);
  if (f.size() != 6) return ConValor(kPeriodoLongitud, f);
  if (!ValidaPeriodo(f, "YYYYMM")) return ConValor(kPeriodoInvalido, f);
  return {};
}

// NUMI, NUMD and their optional forms.
std::string Numero(const Regla& r, const std::string& f, bool punto, bool opcional) {
  if (Excede(r, f)) return Longitud(r, f, true);
  if (!ValidaNumero(f, punto, false, 0, false) && !(opcional && EsBlanco(f)))
    return ConValor(r.mensaje != nullptr ? r.mensaje : kNoNumerico, f);
  return {};
}

std::string Texto(const Regla& r, const std::string& f, bool noNulo, bool longitudConValor) {
  if (Excede(r, f)) return Longitud(r, f, longitudConValor);
  if (noNulo && EsBlanco(f)) return kNulo;
  return {};
}

std::string Digitos(const Regla& r, const std::string& f) {
  if (Excede(r, f)) return Longitud(r, f, true);
  if (r.unidad == Unidad::DigOpt && EsBlanco(f)) return {};
  if (r.unidad == Unidad::DigNN && EsBlanco(f)) return kNuloSinPunto;
  if (!ValidaNumero(f, false, false, 0, false)) return ConValor(kCaracteres, f);
  return {};
}

enum class Busqueda { SinFilas, Hallado, NoHallado };

// Scan of the catalogue from row 1: only the first contiguous block of rows
// of `tabla` is looked at, and a catalogue without that block finds nothing
// to object to.
template <class Coincide>
Busqueda BuscaCatalogo(const Catalogo& cat, std::string_view tabla, Coincide coincide) {
  bool enBloque = false;
  const size_t filas = cat.Filas();  // rows 0 to n + 1; the last is the upper bound
  for (size_t i = 1; i < filas; ++i) {
    if (cat(i, 0) == tabla) {
      if (coincide(cat(i, 1))) return Busqueda::Hallado;
      enBloque = true;
    } else if (enBloque) {
      break;
    }
  }
  return enBloque ? Busqueda::NoHallado : Busqueda::SinFilas;
}

std::string CatalogoUnidad(const Regla& r, const std::string& f, const Catalogo& cat) {
  switch (r.unidad) {
    case Unidad::CatDoc: {
      bool admitido = false;
      for (std::string_view c : kComprobantes) admitido = admitido || f == c;
      const auto coincide = [&](const std::string& v) { return admitido && v == f; };
      if (BuscaCatalogo(cat, "003", coincide) == Busqueda::NoHallado) return ConValor(kComprobante, f);
      return {};
    }
    case Unidad::CatOpt:
      if (f.empty()) return {};
      [[fallthrough]];
    default: {
      const auto coincide = [&](const std::string& v) { return v == f; };
      if (BuscaCatalogo(cat, r.tabla, coincide) != Busqueda::NoHallado) return {};
      if (r.unidad == Unidad::CatNN && EsBlanco(f)) return kNulo;
      return ConValor(r.mensaje, f);
    }
  }
}

// Year-and-day number of today's short date.
int32_t JulianoHoy(const Reloj& reloj) {
  std::string hoy = HoyCorto(reloj.Ahora());
  std::string separador;
  return FechaJuliana(hoy, "mm/dd/yyyy", separador);
}

int32_t JulianoDe(std::string& fecha) {
  std::string separador;
  return FechaJuliana(fecha, "mm/dd/yyyy", separador);
}

// DATE and its variants. A text that reads as a 10-character date is left in
// `f` as "mm/dd/yyyy"; `periodo` is field 3 for the emission date.
std::string FechaUnidad(const Regla& r, std::string& f, const std::string& periodo, const Reloj& reloj) {
  if (!EsFecha(f)) {
    if (r.unidad == Unidad::FechaNulo) return EsBlanco(f) ? std::string() : ConValor(kNoFechaNulo, f);
    if (r.unidad == Unidad::FechaOpt && f.empty()) return {};
    return ConValor(kNoFecha, f);
  }
  const std::string_view v = f;
  if (Val(v.substr(0, 2)) > 12) return ConValor(kFechaDia, f);
  if (Val(v.size() > 3 ? v.substr(3, 2) : std::string_view()) > 31) return ConValor(kFechaMes, f);
  const int32_t juliano = JulianoDe(f);
  if (juliano > JulianoHoy(reloj)) return ConValor(kFechaFutura, f);
  if (juliano == 0) return ConValor(r.mensaje != nullptr ? r.mensaje : kFechaFormato, f);
  if (r.unidad != Unidad::FechaE) return {};

  const std::optional<zev::Fecha> leida = ReconoceFecha(f);
  const std::string anioMes = (leida ? std::to_string(leida->anio) : std::string()) + f.substr(0, 2);
  if (anioMes != periodo) return ConValor(kEmisionPeriodo, f) + "-" + periodo;
  static const int32_t kDesde = [] {
    std::string desde = "07/05/2010";
    return JulianoDe(desde);
  }();
  if (juliano < kDesde) return ConValor(kEmisionAntigua, f);
  return {};
}

// The validators get no clock of the run: today is the system's.
const Reloj& RelojDeValidacion() {
  static const RelojSistema sistema;
  return sistema;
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
      if (s.empty() && Campo(aCampos, 2) < f) return ConValor(kPeriodoMayor, f);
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
      return CatalogoUnidad(r, f, ctx.aTipoParametro);
    case Unidad::Fecha:
    case Unidad::FechaOpt:
    case Unidad::FechaE:
    case Unidad::FechaNulo:
      return FechaUnidad(r, f, Campo(aCampos, 3), RelojDeValidacion());
  }
  return {};
}

}  // namespace

std::string Valida_TRS(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                       std::vector<std::string>& aCampos) {
  const Regla* regla = trs::ReglaDe(nArchivo, nCampo);
  if (regla == nullptr) return {};
  std::string fuera;  // a field past the end of the record reads ""
  std::string& f = static_cast<size_t>(nCampo) <= aCampos.size() ? aCampos[nCampo - 1] : fuera;
  const std::string mensaje = Aplica(*regla, ctx, f, aCampos);
  if (mensaje.empty()) return {};
  return "ErrTrs|0" + std::to_string(nArchivo) + "|" + std::to_string(nLinea) + "|" + std::to_string(nCampo) +
         mensaje;
}

}  // namespace zev
