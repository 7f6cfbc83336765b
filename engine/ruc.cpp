#include "engine/ruc.h"

#include <cstddef>

namespace zev {

namespace {

// Weights of the check digit, by position counted from the left of a
// 17-character base; a shorter base takes the last entries.
constexpr int kPesos[17] = {6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2};

// Blanks only, as Trim does.
std::string_view RecortaBlancos(std::string_view s) {
  const size_t ini = s.find_first_not_of(' ');
  if (ini == std::string_view::npos) return {};
  const size_t fin = s.find_last_not_of(' ');
  return s.substr(ini, fin - ini + 1);
}

// Check digit of a trimmed, non-empty base of at most 17 characters. A
// character reads as a one-character number: a digit gives its value, any
// other character 0.
char DigitoVerificador(std::string_view base) {
  int suma = 0;
  const size_t n = base.size();
  for (size_t k = 1; k <= n; ++k) {
    const char c = base[n - k];
    const int valor = (c >= '0' && c <= '9') ? c - '0' : 0;
    suma += valor * kPesos[17 - k];
  }
  int d = 11 - suma % 11;
  if (d == 11) {
    d = 1;
  } else if (d == 10) {
    d = 0;
  }
  return static_cast<char>('0' + d);
}

// Shared step of both RUC checks: the first ten characters, trimmed, followed
// by their check digit must give back the whole text. The caller has made
// sure the text has 11 characters.
bool DigitoCorrecto(std::string_view ruc) {
  const std::string_view base = RecortaBlancos(ruc.substr(0, 10));
  // A blank at either end of the base leaves a rebuilt text shorter than 11.
  if (base.size() != 10) return false;
  return DigitoVerificador(base) == ruc[10];
}

bool PrefijoAdmitido(std::string_view ruc) {
  const std::string_view p = ruc.substr(0, 2);
  return p == "10" || p == "15" || p == "20" || p == "17";
}

}  // namespace

std::string CalculaDigitoRUC(std::string& base) {
  const std::string_view recorte = RecortaBlancos(std::string_view(base).substr(0, 17));
  // Write the cut and trimmed base back in place.
  const size_t ini = recorte.empty() ? 0 : static_cast<size_t>(recorte.data() - base.data());
  base.erase(ini + recorte.size());
  base.erase(0, ini);
  if (base.empty()) return {};
  std::string resultado;
  resultado.reserve(base.size() + 1);
  resultado.append(base);
  resultado.push_back(DigitoVerificador(base));
  return resultado;
}

bool ValidaRUC(std::string_view ruc) {
  if (ruc.size() != 11) return false;
  if (!PrefijoAdmitido(ruc)) return false;
  return DigitoCorrecto(ruc);
}

bool ValidaRUCFuente(std::string_view ruc, const Sesion& sesion) {
  if (ruc.size() != 11) return false;
  const std::string& fuente = sesion.Fuente(1);
  const bool estricto = fuente.size() == 3 && fuente[0] == '0' && fuente[1] == '1' && fuente[2] == '6';
  if (estricto && !PrefijoAdmitido(ruc)) return false;
  return DigitoCorrecto(ruc);
}

}  // namespace zev
