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

SumaDeLineas::SumaDeLineas() { BytesAleatorios(claves_, sizeof claves_); }

SumaDeLineas SumaDeLineas::Vacia(const SumaDeLineas& otra) {
  SumaDeLineas s = otra;
  s.suma_[0] = s.suma_[1] = 0;
  s.cuenta_ = 0;
  return s;
}

// A hash of (numero, bytes) under each lane's 256-bit key, both lanes in
// one pass: 16 bytes at a time, each pair of words multiplied into the state.
SumaDeLineas::Parte SumaDeLineas::De(uint64_t numero, std::string_view linea) const {
  const uint64_t* k0 = claves_[0];
  const uint64_t* k1 = claves_[1];
  const char* p = linea.data();
  size_t n = linea.size();
  uint64_t h0 = Mezcla(numero ^ k0[0], static_cast<uint64_t>(n) ^ k0[1]);
  uint64_t h1 = Mezcla(numero ^ k1[0], static_cast<uint64_t>(n) ^ k1[1]);
  for (; n > 16; p += 16, n -= 16) {
    const uint64_t a = Lee64(p);
    const uint64_t b = Lee64(p + 8);
    h0 = Mezcla(a ^ k0[2], b ^ h0);
    h1 = Mezcla(a ^ k1[2], b ^ h1);
  }
  uint64_t a = 0;
  uint64_t b = 0;
  if (n >= 8) {
    a = Lee64(p);
    b = Lee64(p + n - 8);
  } else if (n > 0) {
    std::memcpy(&a, p, n);
  }
  h0 = Mezcla(a ^ k0[2], b ^ h0);
  h1 = Mezcla(a ^ k1[2], b ^ h1);
  return {Mezcla(h0 ^ k0[3], h0 ^ k0[0] ^ k0[1]), Mezcla(h1 ^ k1[3], h1 ^ k1[0] ^ k1[1])};
}

void SumaDeLineas::Agrega(const Parte& parte) {
  suma_[0] += parte.a;
  suma_[1] += parte.b;
  ++cuenta_;
}

void SumaDeLineas::Agrega(uint64_t numero, std::string_view linea) { Agrega(De(numero, linea)); }

}  // namespace zev
