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

// A hash of (numero, bytes) under a 256-bit key: 16 bytes at a time, each
// pair of words multiplied into the state.
uint64_t Picadillo(const uint64_t clave[4], uint64_t numero, std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = Mezcla(numero ^ clave[0], static_cast<uint64_t>(n) ^ clave[1]);
  for (; n > 16; p += 16, n -= 16) h = Mezcla(Lee64(p) ^ clave[2], Lee64(p + 8) ^ h);
  uint64_t a = 0;
  uint64_t b = 0;
  if (n >= 8) {
    a = Lee64(p);
    b = Lee64(p + n - 8);
  } else if (n > 0) {
    std::memcpy(&a, p, n);
  }
  h = Mezcla(a ^ clave[2], b ^ h);
  return Mezcla(h ^ clave[3], h ^ clave[0] ^ clave[1]);
}

}  // namespace

SumaDeLineas::SumaDeLineas() { BytesAleatorios(claves_, sizeof claves_); }

SumaDeLineas SumaDeLineas::Vacia(const SumaDeLineas& otra) {
  SumaDeLineas s = otra;
  s.suma_[0] = s.suma_[1] = 0;
  s.cuenta_ = 0;
  return s;
}

SumaDeLineas::Parte SumaDeLineas::De(uint64_t numero, std::string_view linea) const {
  return {Picadillo(claves_[0], numero, linea), Picadillo(claves_[1], numero, linea)};
}

void SumaDeLineas::Agrega(const Parte& parte) {
  suma_[0] += parte.a;
  suma_[1] += parte.b;
  ++cuenta_;
}

void SumaDeLineas::Agrega(uint64_t numero, std::string_view linea) { Agrega(De(numero, linea)); }

}  // namespace zev
