// Shared field routines of the field validators: dates, periods, numbers and
// character classes. They report only through their result.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zev {

// Year-and-day number (year * 1000 + day of year) of a 10-character date, 0
// when it is no date. An empty `separador` becomes "/" (written back). A
// recognised date is rewritten in `fecha` in the layout of `formato`
// ("mm/dd/yyyy" or "dd/mm/yyyy").
int32_t FechaJuliana(std::string& fecha, const std::string& formato, std::string& separador);

// Re-orders a period between "YYYYMM" and "MMYYYY"; "" for an unknown layout.
std::string ConviertePeriodo(std::string_view periodo, std::string_view desde, std::string_view hacia);

// Six-digit period in layout "YYYYMM" or "MMYYYY", year 1950-2100, month
// 1-12. The flag has no effect.
bool ValidaPeriodo(std::string_view periodo, std::string_view formato, bool bandera = false);

bool ValidaNumero(std::string_view texto, bool punto, bool coma, int16_t maxDecimales, bool menos);

bool ValidaCaracteres(std::string_view texto, bool mayusculas, bool minusculas, bool digitos,
                      bool signos, bool monedas, bool cedilla, bool blanco);

}  // namespace zev
