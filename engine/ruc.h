// RUC check: length, type prefix and modulo-11 check digit.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/sesion.h"

namespace zev {

// The base cut to 17 characters and trimmed of blanks (written back into
// `base`), followed by its check digit; "" for an empty base.
std::string CalculaDigitoRUC(std::string& base);

// Strict check: 11 characters, prefix 10/15/17/20, right check digit.
bool ValidaRUC(std::string_view ruc);

// As ValidaRUC, but the prefix is tested only while the signed-in source
// (aFuente(1)) is "016".
bool ValidaRUCFuente(std::string_view ruc, const Sesion& sesion);

namespace ruc {

// True when the signed-in source makes ValidaRUCFuente test the prefix.
inline bool PrefijoExigido(const Sesion& sesion) {
  const std::string& f = sesion.Fuente(1);
  return f.size() == 3 && f[0] == '0' && f[1] == '1' && f[2] == '6';
}

// "10", "15", "17" or "20" in the first two bytes.
inline bool PrefijoAdmitido(const char* p) {
  const unsigned a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
  return (a == '1' && (b == '0' || b == '5' || b == '7')) || (a == '2' && b == '0');
}

// Eight bytes of p, each in '0'..'9'.
inline bool OchoCifras(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  constexpr uint64_t alto = 0xF0F0F0F0F0F0F0F0ULL, tres = 0x3030303030303030ULL;
  return (x & alto) == tres && ((x + 0x0606060606060606ULL) & alto) == tres;
}

// Check digit of a weighted sum: remainder 0 gives "1", 1 gives "0", r from
// 2 to 10 gives 11 - r. Read from a table over every sum of a base of up to
// 17 digits (at most 9 x 74), so the check ends in one load.
constexpr unsigned kSumaMaxima = 9 * 74;
struct TablaDigitos {
  char d[kSumaMaxima + 1];
  constexpr TablaDigitos() : d() {
    for (unsigned s = 0; s <= kSumaMaxima; ++s) d[s] = "10987654321"[s % 11];
  }
};
inline constexpr TablaDigitos kDigitos{};
inline char DigitoDeSuma(unsigned suma) { return kDigitos.d[suma]; }

// Weighted sum of ten digits (weights 5 4 3 2 7 6 5 4 3 2), the first eight
// read as one word: even and odd bytes go to 16-bit lanes, and one multiply
// gathers the weighted lanes in the top lane.
inline unsigned SumaDiezCifras(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  x -= 0x3030303030303030ULL;  // every byte 0..9, no borrow
  constexpr uint64_t pares = 0x00FF00FF00FF00FFULL;
  const uint64_t e = x & pares;         // positions 1, 3, 5, 7: weights 5, 3, 7, 5
  const uint64_t o = (x >> 8) & pares;  // positions 2, 4, 6, 8: weights 4, 2, 6, 4
  constexpr uint64_t pe = 5ULL | 7ULL << 16 | 3ULL << 32 | 5ULL << 48;
  constexpr uint64_t po = 4ULL | 6ULL << 16 | 2ULL << 32 | 4ULL << 48;
  const unsigned ocho = static_cast<unsigned>((e * pe + o * po) >> 48);
  return ocho + 3u * static_cast<unsigned>(p[8] - '0') + 2u * static_cast<unsigned>(p[9] - '0');
}

// The check digit step of both RUC checks on an 11-character text: the
// first ten characters, trimmed, followed by their check digit, must give
// back the whole text. This is the way of any text; Valida takes eleven
// digits apart (no trimming, the sum read as one word). A character other
// than a digit reads 0.
bool DigitoCorrectoGeneral(std::string_view ruc);

// ValidaRUCFuente of a text of exactly eleven digits, with the prefix rule
// already known.
inline bool ValidaOnceCifras(const char* p, bool prefijo) {
  if (prefijo && !PrefijoAdmitido(p)) return false;
  return DigitoDeSuma(SumaDiezCifras(p)) == p[10];
}

// ValidaRUCFuente with the prefix rule already known.
inline bool Valida(std::string_view ruc, bool prefijo) {
  if (ruc.size() != 11) return false;
  const char* p = ruc.data();
  // Eleven digits: bytes 3 to 10 are read as the second word.
  if (OchoCifras(p) && OchoCifras(p + 3)) [[likely]]
    return ValidaOnceCifras(p, prefijo);
  return (!prefijo || PrefijoAdmitido(p)) && DigitoCorrectoGeneral(ruc);
}

}  // namespace ruc

}  // namespace zev
