// Routines the field validators share: the field of a call, the error line,
// today's date, the month-first date unit and the catalogue block lookup.
// None of them allocates except where it builds an error line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogo.h"
#include "platform/reloj.h"
#include "validators/validador.h"

namespace zev {

// Field nCampo (from 1) of the record; "" for a field the record lacks.
const std::string& ValorCampo(const std::vector<std::string>& aCampos, long nCampo);
// The same, writable: a field the record lacks is `ausente`, emptied.
std::string& ValorCampo(std::vector<std::string>& aCampos, long nCampo, std::string& ausente);

// Only blanks, or empty.
inline bool EsBlanco(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
// Where an error line comes from.
struct Llamada {
  std::string_view etiqueta;  // "ErrEle", "ErrTrs", ...
  int16_t nArchivo;
  int32_t nLinea;
  int16_t nCampo;
};

// etiqueta "|0" file "|" line "|" field, then the texts in order.
std::string LineaError(const Llamada& ll, std::string_view texto, std::string_view mas = {},
                       std::string_view y = {});
// etiqueta "|0" file "|" line, then the text: for a source whose messages
// carry the field number themselves.
std::string LineaErrorSinCampo(std::string_view etiqueta, int16_t nArchivo, int32_t nLinea,
                               std::string_view texto, std::string_view mas = {});

// The line of sources "032" and "033": "ErrSMV|0|" line "|" field "|", then
// the texts.
std::string LineaErrorValores(int32_t nLinea, int16_t nCampo, std::string_view texto, std::string_view mas = {});

// Not empty, and digits only.
bool SoloNumeros(std::string_view s);

// Year-and-day number (FechaJuliana) of today's short date by the clock.
int32_t HoyJuliano(const Reloj& reloj);

// The month-first date unit: the step that fails, in the order tested.
enum class PasoFecha : uint8_t {
  Valida,
  NoEsFecha,  // not recognised as a date
  Mes,        // characters 1-2 (the month place) above 12
  Dia,        // characters 4-5 (the day place) above 31
  Anio,       // characters 7-10 below ReglaFecha::anioMinimo
  Futura,     // later than today
  Formato,    // FechaJuliana gives 0 (recognised, but not "mm/dd/yyyy")
};

// A month or day place that is no number ("1/15/2020", a date padded with
// blanks) fails its step, as the month and day must be numbers.
struct ReglaFecha {
  // Year below it: Anio; 0 leaves the step out.
  int16_t anioMinimo = 0;
};

// The system's message of a failing step, followed by the value in the error
// line: "|No es una fecha valida. Valor : " and the like. Null for Valida and
// for Anio, whose message names the source's own limit.
constexpr const char* MensajeFecha(PasoFecha paso) {
  switch (paso) {
    case PasoFecha::NoEsFecha:
      return "|No es una fecha valida. Valor : ";
    case PasoFecha::Mes:
      return "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : ";
    case PasoFecha::Dia:
      return "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : ";
    case PasoFecha::Futura:
      return "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : ";
    case PasoFecha::Formato:
      return "|Formato de fecha no es Valido. Valor : ";
    case PasoFecha::Valida:
    case PasoFecha::Anio:
      return nullptr;
  }
  return nullptr;
}

// Runs the steps on the value. A value that reaches the comparison with today
// has gone through FechaJuliana, so a recognised ten-character date is left
// rewritten as "mm/dd/yyyy".
PasoFecha PruebaFechaMDY(std::string& valor, const Reloj& hoy, const ReglaFecha& regla = {});

// Catalogue block lookup: `valor` stands in the first contiguous run of rows
// of table `tabla`, or the catalogue has no row of that table (every value
// passes then).
inline bool EnBloque(const Catalogo& cat, std::string_view tabla, std::string_view valor) {
  return !cat.TieneTabla(tabla) || cat.EnPrimerBloque(tabla, valor);
}

}  // namespace zev
