/*
 * Picks the validator context's clock and finds, among the first rows of a table, the row whose
 * first "|" field equals a key.
 */
#include "validators/validador.h"

#include <algorithm>
#include <string_view>

namespace zev {

const Reloj& ContextoValidador::RelojActivo() const { return RelojOSistema(reloj); }

std::string BuscaRegistro(const std::vector<std::string>& tabla, int16_t cuenta, const std::string& clave) {
  // A zero or negative count scans nothing; a count of 10 on a 4-row table scans rows 0 to 3.
  const size_t n = cuenta <= 0 ? 0 : std::min(static_cast<size_t>(cuenta), tabla.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string& r = tabla[i];
    const size_t p = r.find('|');
    // A row with no "|" is compared whole.
    const std::string_view primero = p == std::string::npos ? std::string_view(r) : std::string_view(r).substr(0, p);
    if (primero == clave) return r;
  }
  return {};
}

}  // namespace zev
