#include "comun/suma_lineas.h"

#include <cstring>

#include "comun/aleatorio.h"

namespace zev {

namespace {

uint64_t Mezcla(uint64_t a, uint64_t b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

uint64_t Lee64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace

SumaDeLineas::SumaDeLineas() { BytesAleatorios(clave_, sizeof clave_); }

SumaDeLineas SumaDeLineas::Vacia(const SumaDeLineas& otra) {
  SumaDeLineas s = otra;
  s.suma_ = 0;
  s.cuenta_ = 0;
  return s;
}

// The number and the length, then 16 bytes at a time, each pair of words
// multiplied into the state under the key.
SumaDeLineas::Parte SumaDeLineas::De(uint64_t numero, std::string_view linea) const {
  const uint64_t* k = clave_;
  const char* p = linea.data();
  size_t n = linea.size();
  uint64_t h = Mezcla(numero ^ k[0], static_cast<uint64_t>(n) ^ k[1]);
  for (; n > 16; p += 16, n -= 16) h = Mezcla(Lee64(p) ^ k[2], Lee64(p + 8) ^ h);
  uint64_t a = 0;
  uint64_t b = 0;
  if (n >= 8) {
    a = Lee64(p);
    b = Lee64(p + n - 8);
  } else if (n > 0) {
    std::memcpy(&a, p, n);
  }
  h = Mezcla(a ^ k[2], b ^ h);
  return {Mezcla(h ^ k[3], h ^ k[0] ^ k[1])};
}

}  // namespace zev
