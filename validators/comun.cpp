/*
 * Builds the error lines of the field validators and holds the checks they share: field access by
 * number, a digits-only test and the month-first date unit. Prefijo writes the common head (label,
 * "|0", file, "|", line), LineaError and LineaErrorSinCampo append to it, and LineaErrorValores
 * writes its own fixed head. PruebaFechaMDY runs its steps in the order of PasoFecha and stops at
 * the first failure, so the clock is read only by a value that passes every earlier step.
 */
#include "validators/comun.h"

#include <charconv>

#include "engine/rutinas.h"
#include "platform/fecha.h"
#include "platform/vb.h"

namespace zev {

namespace {

const std::string kFormatoMDY = "mm/dd/yyyy";

// to_chars writes the decimal digits into the 24-byte buffer, which holds any long with its sign,
// and only the digits written are appended.
void PoneEntero(std::string& s, long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

// Characters inicio to inicio + largo - 1 (from 1), as Mid takes them.
std::string_view Pieza(std::string_view s, size_t inicio, size_t largo) {
  // inicio counts from 1. A start past the end gives an empty piece, and substr cuts largo at the
  // end: Pieza("1/15/2020", 1, 2) is "1/".
  return inicio > s.size() ? std::string_view() : s.substr(inicio - 1, largo);
}

// A piece that is not a number counts as above the limit, so the month place "1/" fails the month
// step.
bool PiezaMayor(std::string_view pieza, double limite) { return !IsNumeric(pieza) || Val(pieza) > limite; }

std::string Prefijo(std::string_view etiqueta, int16_t nArchivo, int32_t nLinea, size_t resto) {
  std::string s;
  // The 24 bytes cover "|0", the file number, "|" and the line number; resto is the caller's tail,
  // so the appends that follow stay within the reserved space.
  s.reserve(etiqueta.size() + 24 + resto);
  s.append(etiqueta);
  s.append("|0");
  PoneEntero(s, nArchivo);
  s.push_back('|');
  PoneEntero(s, nLinea);
  return s;
}

}  // namespace

const std::string& ValorCampo(const std::vector<std::string>& aCampos, long nCampo) {
  // A static empty string, so the returned reference stays valid; field 0, a negative field or a
  // field past the end all read "".
  static const std::string vacio;
  return nCampo >= 1 && static_cast<size_t>(nCampo) <= aCampos.size()
             ? aCampos[static_cast<size_t>(nCampo) - 1]
             : vacio;
}

std::string& ValorCampo(std::vector<std::string>& aCampos, long nCampo, std::string& ausente) {
  if (nCampo >= 1 && static_cast<size_t>(nCampo) <= aCampos.size())
    return aCampos[static_cast<size_t>(nCampo) - 1];
  // Cleared so that text from an earlier call does not show; anything written to it does not reach
  // the record.
  ausente.clear();
  return ausente;
}

std::string LineaError(const Llamada& ll, std::string_view texto, std::string_view mas, std::string_view y) {
  std::string s = Prefijo(ll.etiqueta, ll.nArchivo, ll.nLinea, 8 + texto.size() + mas.size() + y.size());
  s.push_back('|');
  PoneEntero(s, ll.nCampo);
  s.append(texto);
  s.append(mas);
  s.append(y);
  return s;
}

std::string LineaErrorSinCampo(std::string_view etiqueta, int16_t nArchivo, int32_t nLinea,
                               std::string_view texto, std::string_view mas) {
  std::string s = Prefijo(etiqueta, nArchivo, nLinea, texto.size() + mas.size());
  s.append(texto);
  s.append(mas);
  return s;
}

std::string LineaErrorValores(int32_t nLinea, int16_t nCampo, std::string_view texto, std::string_view mas) {
  std::string s = "ErrSMV|0|";
  s += std::to_string(nLinea);
  s += '|';
  s += std::to_string(nCampo);
  s += '|';
  s += texto;
  s += mas;
  return s;
}

bool SoloNumeros(std::string_view s) {
  // Empty fails; only ASCII digits count, so a sign, a point or a blank fails.
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

int32_t HoyJuliano(const Reloj& reloj) {
  std::string hoy = HoyCorto(reloj.Ahora());
  std::string separador;
  return FechaJuliana(hoy, kFormatoMDY, separador);
}

PasoFecha PruebaFechaMDY(std::string& valor, const Reloj& hoy, const ReglaFecha& regla) {
  if (!EsFecha(valor)) return PasoFecha::NoEsFecha;
  if (PiezaMayor(Pieza(valor, 1, 2), 12)) return PasoFecha::Mes;
  if (PiezaMayor(Pieza(valor, 4, 2), 31)) return PasoFecha::Dia;
  // A year minimum of 0 skips this step; otherwise characters 7-10 are compared, so with 2000,
  // "01/01/1999" fails.
  if (regla.anioMinimo != 0 && Val(Pieza(valor, 7, 4)) < regla.anioMinimo) return PasoFecha::Anio;
  std::string separador;
  // FechaJuliana leaves a date it reads as "mm/dd/yyyy", which it reads again
  // to the same number: one call answers both remaining steps.
  const int32_t juliano = FechaJuliana(valor, kFormatoMDY, separador);
  if (juliano == 0) return PasoFecha::Formato;  // never later than today
  // Today is read only here, after every other step has passed.
  if (juliano > HoyJuliano(hoy)) return PasoFecha::Futura;
  return PasoFecha::Valida;
}

}  // namespace zev
