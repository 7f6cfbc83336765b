/*
 * Runs the rule tables that field validators build from these units. ValidaPorTabla picks the
 * field's Campo with CampoDe, reads the field's value and passes it to AplicaReglas. AplicaReglas
 * runs the rules in order and stops at the first unused place or the first failure. Ordinary rules
 * are judged by Falla, and the date rule by PruebaFecha, which turns each step of PruebaFechaMDY
 * into one of five messages. LineaError builds the error line and appends the value only when the
 * message asks for it.
 */
#include "validators/group1/reglas_campo.h"

#include "engine/ruc.h"
#include "engine/rutinas.h"
#include "platform/vb.h"

namespace zev::reglas {

namespace {

// True when the rule fails on the value.
bool Falla(const Regla& r, std::string& valor, const Sesion& sesion) {
  // The length is taken from the raw value, so the length tests count blanks, while Vacio and
  // LargoMayorOVacio judge the trimmed value.
  const size_t largo = valor.size();
  switch (r.prueba) {
    case Prueba::Ninguna:
    case Prueba::Fecha:
      return false;
    case Prueba::LargoMayor:
      return largo > static_cast<size_t>(r.n);
    case Prueba::LargoDistinto:
      return largo != static_cast<size_t>(r.n);
    case Prueba::Vacio:
      return EsBlanco(valor);
    case Prueba::LargoMayorOVacio:
      return largo > static_cast<size_t>(r.n) || EsBlanco(valor);
    case Prueba::DistintoUsuario:
      return valor != sesion.sRucUsuario;
    case Prueba::RucInvalido:
      return !ValidaRUC(valor);
    case Prueba::PeriodoAjeno:
      // The rule fails unless the value is both a well-formed "YYYYMM" period and equal to
      // sesion.sPeriodo. For example, "202401" fails against a session period of "202402".
      return !(ValidaPeriodo(valor, "YYYYMM", false) && valor == sesion.sPeriodo);
    case Prueba::NoNumero:
      return !ValidaNumero(valor, (r.opciones & kPunto) != 0, (r.opciones & kComa) != 0, r.n,
                           (r.opciones & kMenos) != 0);
    case Prueba::FueraDeRango: {
      const double v = Val(valor);
      // With n = 5, "0" and "6" fail and "3" passes; the range is inclusive at both ends.
      return v < 1 || v > r.n;
    }
    case Prueba::Caracteres:
      return !ValidaCaracteres(TrimVista(valor), (r.opciones & kMayusculas) != 0,
                               (r.opciones & kMinusculas) != 0, (r.opciones & kDigitos) != 0, false, false,
                               false, (r.opciones & kBlanco) != 0);
    case Prueba::SinArroba:
      // The search starts at index 1, so "@a" fails and "a@" passes; a one-character value that is
      // not blank always fails.
      return !EsBlanco(valor) && (largo < 2 || valor.find('@', 1) == std::string::npos);
  }
  return false;
}

}  // namespace

std::string LineaError(const Llamada& ll, const Mensaje& m, std::string_view valor) {
  return zev::LineaError(ll, m.texto, m.conValor ? valor : std::string_view());
}

const Campo* CampoDe(std::span<const Campo> tabla, int16_t nCampo) {
  if (nCampo < 1 || static_cast<size_t>(nCampo) > tabla.size()) return nullptr;
  return &tabla[static_cast<size_t>(nCampo) - 1];
}

const Mensaje* PruebaFecha(std::string& valor, const Reloj& reloj) {
  switch (PruebaFechaMDY(valor, reloj)) {
    case PasoFecha::NoEsFecha:
      return &kNoEsFecha;
    case PasoFecha::Mes:
      return &kFechaDia;
    case PasoFecha::Dia:
      return &kFechaMes;
    case PasoFecha::Futura:
      return &kFechaFutura;
    case PasoFecha::Formato:
      return &kFechaFormato;
    case PasoFecha::Valida:
    // The year step has no message of its own here, so a date stopped at that step passes.
    case PasoFecha::Anio:  // no year step here
      return nullptr;
  }
  return nullptr;
}

std::string AplicaReglas(const Campo& campo, std::string& valor, const Sesion& sesion, const Reloj& reloj,
                         const Llamada& ll) {
  for (const Regla& r : campo.reglas) {
    // An unused place ends the list, so no rule after it runs even if one is set.
    if (r.prueba == Prueba::Ninguna) break;
    if (r.prueba == Prueba::Fecha) {
      if (const Mensaje* m = PruebaFecha(valor, reloj)) return LineaError(ll, *m, valor);
      continue;
    }
    if (Falla(r, valor, sesion)) return LineaError(ll, r.mensaje, valor);
  }
  return {};
}

std::string ValidaPorTabla(const ContextoValidador& ctx, std::span<const Campo> tabla, const Llamada& ll,
                           std::vector<std::string>& aCampos) {
  const Campo* campo = CampoDe(tabla, ll.nCampo);
  if (campo == nullptr) return {};
  std::string ausente;
  return AplicaReglas(*campo, ValorCampo(aCampos, ll.nCampo, ausente), ctx.sesion, ctx.RelojActivo(), ll);
}

}  // namespace zev::reglas
