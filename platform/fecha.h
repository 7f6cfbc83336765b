// Date recognition: the one test of whether a text names a date, under the
// date settings forced at sign-in (month first, "/").
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zev {

struct Fecha {
  int anio = 0;
  int mes = 0;
  int dia = 0;
  friend bool operator==(const Fecha&, const Fecha&) = default;
};

bool EsBisiesto(int anio);            // Gregorian rule
int DiasDelMes(int anio, int mes);    // 0 for a month outside 1..12
bool FechaValida(const Fecha& f);     // year 100..9999, real calendar day

// Numeric dates read month first with "/", "-" or "." as separator (the same
// one twice), one- or two-digit month and day, two- or four-digit year
// (00-29 -> 2000s, 30-99 -> 1900s); four-digit-year-first forms
// yyyy/mm/dd; a ten-character "dd/mm/yyyy" whose month-first reading names
// no date is read day first. Blanks around are allowed; no month names.
std::optional<Fecha> ReconoceFecha(std::string_view texto);
inline bool EsFecha(std::string_view texto) { return ReconoceFecha(texto).has_value(); }

// Date as text with a pattern of "dd", "mm", "yyyy" ("DD", "MM", "YYYY" too)
// and literal characters: "mm/dd/yyyy" -> "03/01/2021", "DDMMYYYY" -> "01032021".
std::string FormateaFecha(const Fecha& f, std::string_view patron);

}  // namespace zev
