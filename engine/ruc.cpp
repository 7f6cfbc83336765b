#include "engine/ruc.h"

#include <cstddef>

#include "platform/vb.h"

namespace zev {

namespace {

// Weights of the check digit, by position counted from the left of a
// 17-character base; a shorter base takes the last entries.
constexpr int kPesos[17] = {6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2};


// Weighted sum of a base of at most 17 characters. A character reads as a
// one-character number: a digit gives its value, any other character 0.
unsigned SumaPonderada(std::string_view base) {
  unsigned suma = 0;
  const size_t n = base.size();
  for (size_t k = 1; k <= n; ++k) {
    const char c = base[n - k];
    const unsigned valor = (c >= '0' && c <= '9') ? static_cast<unsigned>(c - '0') : 0u;
    suma += valor * static_cast<unsigned>(kPesos[17 - k]);
  }
  return suma;
}

}  // namespace

namespace ruc {

bool DigitoCorrectoGeneral(std::string_view ruc) {
  // Trimming the ten-character base leaves it whole unless a blank stands at
  // either end, and then the rebuilt text is shorter than 11.
  if (ruc[0] == ' ' || ruc[9] == ' ') return false;
  return DigitoDeSuma(SumaPonderada(ruc.substr(0, 10))) == ruc[10];
}

}  // namespace ruc

std::string CalculaDigitoRUC(std::string& base) {
  const std::string_view recorte = TrimVista(std::string_view(base).substr(0, 17));
  // Write the cut and trimmed base back in place.
  const size_t ini = recorte.empty() ? 0 : static_cast<size_t>(recorte.data() - base.data());
  base.erase(ini + recorte.size());
  base.erase(0, ini);
  if (base.empty()) return {};
  std::string resultado;
  resultado.reserve(base.size() + 1);
  resultado.append(base);
  resultado.push_back(ruc::DigitoDeSuma(SumaPonderada(base)));
  return resultado;
}

bool ValidaRUC(std::string_view ruc) { return ruc::Valida(ruc, true); }

bool ValidaRUCFuente(std::string_view ruc, const Sesion& sesion) {
  return ruc::Valida(ruc, ruc::PrefijoExigido(sesion));
}

}  // namespace zev
