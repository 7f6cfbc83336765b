// The longest line a record of a data file can be, for the program and the
// key tools alike.
#pragma once
#include <cstddef>
#include <string_view>

namespace zev {

// A line whose text (its end, LF or CR LF, not counted) is longer than this
// is no record, and no reader holds it whole: the record loop lists it as a
// line of a wrong field count by its first kMuestraLinea bytes, the key
// checks take it for no record (a file whose line ends are lone CRs, or
// which has none, is one such line).
inline constexpr size_t kLineaMaxima = size_t{4} << 20;
inline constexpr size_t kMuestraLinea = 200;

// Whether `linea`, as read with its end (LF or CR LF; a lone CR is text),
// is such a line.
inline bool MasLargaQueUnRegistro(std::string_view linea) {
  if (linea.size() <= kLineaMaxima) return false;
  size_t texto = linea.size();
  if (linea[texto - 1] == '\n') {
    --texto;
    if (linea[texto - 1] == '\r') --texto;
  }
  return texto > kLineaMaxima;
}

}  // namespace zev
