/*
 * Checks the fields of a source against a table: ValidaPorTabla finds the field's Campo by number
 * and hands the writable value to AplicaReglas. AplicaReglas runs the field's rules in order until
 * the first Ninguna. A Fecha rule goes to PruebaFecha, with the system clock from RelojDe, and
 * every other rule goes to Falla. The first failure becomes the only error line, built by
 * LineaError from the call and the rule's Mensaje.
 */
#include "validators/group1/comun_osce.h"

#include <charconv>
#include <cstring>

#include "engine/ruc.h"
#include "engine/rutinas.h"
#include "platform/fecha.h"
#include "platform/vb.h"

namespace zev::osce {

namespace {

void PoneEntero(std::string& s, long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

// Empty counts as blanks.
bool TodoBlancos(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Trims only spaces, at both ends: "  AB " gives "AB" and "   " gives an empty view.
std::string_view SinBlancos(std::string_view s) {
  const size_t ini = s.find_first_not_of(' ');
  if (ini == std::string_view::npos) return {};
  return s.substr(ini, s.find_last_not_of(' ') - ini + 1);
}

// True when the rule fails on the value.
bool Falla(const Regla& r, std::string& valor, const Sesion& sesion) {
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
      return TodoBlancos(valor);
    case Prueba::LargoMayorOVacio:
      // With n = 20, both an all-blank value and a 21-character value fail.
      return largo > static_cast<size_t>(r.n) || TodoBlancos(valor);
    case Prueba::DistintoUsuario:
      return valor != sesion.sRucUsuario;
    case Prueba::RucInvalido:
      return !ValidaRUC(valor);
    case Prueba::PeriodoAjeno:
      // The value must be a valid "YYYYMM" period and equal to the session's period.
      return !(ValidaPeriodo(valor, "YYYYMM", false) && valor == sesion.sPeriodo);
    case Prueba::NoNumero:
      // The option bits choose whether a point, a comma and a minus are allowed.
      return !ValidaNumero(valor, (r.opciones & kPunto) != 0, (r.opciones & kComa) != 0, r.n,
                           (r.opciones & kMenos) != 0);
    case Prueba::FueraDeRango: {
      const double v = Val(valor);
      // Passes only 1 to n: with n = 12, "0" and "13" fail and "12" passes.
      return v < 1 || v > r.n;
    }
    case Prueba::Caracteres:
      // Tested on the trimmed view, so blanks at the ends never count against the allowed set.
      return !ValidaCaracteres(SinBlancos(valor), (r.opciones & kMayusculas) != 0,
                               (r.opciones & kMinusculas) != 0, (r.opciones & kDigitos) != 0, false, false,
                               false, (r.opciones & kBlanco) != 0);
    case Prueba::SinArroba:
      // A blank value passes. Otherwise an '@' is needed after the first character: "a@" passes,
      // while "@x" and "a" fail.
      return !TodoBlancos(valor) && (largo < 2 || valor.find('@', 1) == std::string::npos);
  }
  return false;
}

}  // namespace

// The value is appended only when the message has conValor set; the reserve covers the head, the
// text and that value.
std::string LineaError(const Llamada& ll, const Mensaje& m, std::string_view valor) {
  std::string s;
  const size_t texto = std::strlen(m.texto);
  s.reserve(ll.etiqueta.size() + 24 + texto + (m.conValor ? valor.size() : 0));
  s.append(ll.etiqueta);
  s.append("|0");
  PoneEntero(s, ll.nArchivo);
  s.push_back('|');
  PoneEntero(s, ll.nLinea);
  s.push_back('|');
  PoneEntero(s, ll.nCampo);
  s.append(m.texto, texto);
  if (m.conValor) s.append(valor);
  return s;
}

std::string& ValorCampo(std::vector<std::string>& aCampos, int16_t nCampo, std::string& vacio) {
  if (nCampo >= 1 && static_cast<size_t>(nCampo) <= aCampos.size())
    return aCampos[static_cast<size_t>(nCampo) - 1];
  vacio.clear();
  return vacio;
}

// Entry nCampo - 1 of the table; a field outside it gives nullptr, and ValidaPorTabla then lets it
// pass.
const Campo* CampoDe(std::span<const Campo> tabla, int16_t nCampo) {
  if (nCampo < 1 || static_cast<size_t>(nCampo) > tabla.size()) return nullptr;
  return &tabla[static_cast<size_t>(nCampo) - 1];
}

// The month place is tested before the day place, and the future test before the zero result.
// Today is read on every call.
const Mensaje* PruebaFecha(std::string& valor, const Reloj& reloj) {
  if (!EsFecha(valor)) return &kNoEsFecha;
  // The month and day places read as numbers; a piece that is none reads 0.
  if (Val(Mid(valor, 1, 2)) > 12) return &kFechaDia;
  if (Val(Mid(valor, 4, 2)) > 31) return &kFechaMes;
  static const std::string kFormato = "mm/dd/yyyy";
  std::string separador;
  std::string hoy = HoyCorto(reloj.Ahora());
  if (FechaJuliana(valor, kFormato, separador) > FechaJuliana(hoy, kFormato, separador)) return &kFechaFutura;
  // Cleared so that the separator from the previous reads does not carry into this one.
  separador.clear();
  if (FechaJuliana(valor, kFormato, separador) == 0) return &kFechaFormato;
  return nullptr;
}

std::string AplicaReglas(const Campo& campo, std::string& valor, const Sesion& sesion, const Reloj& reloj,
                         const Llamada& ll) {
  // A Ninguna entry ends the list, so rules after it never run. The first failing rule returns its
  // line.
  for (const Regla& r : campo.reglas) {
    if (r.prueba == Prueba::Ninguna) break;
    if (r.prueba == Prueba::Fecha) {
      if (const Mensaje* m = PruebaFecha(valor, reloj)) return LineaError(ll, *m, valor);
      continue;
    }
    if (Falla(r, valor, sesion)) return LineaError(ll, r.mensaje, valor);
  }
  return {};
}

// Ignores the context: every call shares one system clock, built on first use.
const Reloj& RelojDe(const ContextoValidador&) {
  static const RelojSistema sistema;
  return sistema;
}

std::string ValidaPorTabla(const ContextoValidador& ctx, std::span<const Campo> tabla, const Llamada& ll,
                           std::vector<std::string>& aCampos) {
  const Campo* campo = CampoDe(tabla, ll.nCampo);
  if (campo == nullptr) return {};
  std::string vacio;
  // Passes the writable value, so a rule that rewrites it changes the record.
  return AplicaReglas(*campo, ValorCampo(aCampos, ll.nCampo, vacio), ctx.sesion, RelojDe(ctx), ll);
}

}  // namespace zev::osce
