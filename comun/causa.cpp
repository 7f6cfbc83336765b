/*
 * Writes the errno mark into failure messages and finds it again in any text, scanning each
 * occurrence of the mark in turn.
 */
#include "comun/causa.h"

#include <charconv>

namespace zev {

namespace {
constexpr std::string_view kMarca = " [errno ";
}  // namespace

std::string MarcaErrno(int error) {
  std::string s(kMarca);
  s += std::to_string(error);
  s += ']';
  return s;
}

int ErrnoDeTexto(std::string_view texto) {
  for (size_t p = texto.find(kMarca); p != std::string_view::npos; p = texto.find(kMarca, p + 1)) {
    const char* ini = texto.data() + p + kMarca.size();
    const char* fin = texto.data() + texto.size();
    int error = 0;
    const auto [resto, ec] = std::from_chars(ini, fin, error);
    // A mark counts only with digits, a closing bracket and a positive value: " [errno 13]" gives
    // 13, while " [errno 0]" or " [errno x]" make the scan look further.
    if (ec == std::errc() && resto != ini && resto < fin && *resto == ']' && error > 0) return error;
  }
  return 0;
}

}  // namespace zev
