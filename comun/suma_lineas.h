// An order-independent keyed sum of lines: what proves that lines read again
// are the lines set aside before, in whatever order either came.
#pragma once
#include <cstdint>
#include <string_view>

namespace zev {

// The 64-bit sum of a keyed hash of (number, bytes) over a set of lines, and
// the count of lines. The 256-bit key is drawn at random (BytesAleatorios)
// for each new sum and never leaves the process, so that no change to the
// lines can be made to keep the sum; a changed set of lines keeps it with a
// chance of about one in 2^64. Two sums are compared only when one was made
// Vacia of the other.
class SumaDeLineas {
 public:
  SumaDeLineas();
  // An empty sum under the key of `otra`.
  static SumaDeLineas Vacia(const SumaDeLineas& otra);

  // `numero` tells the line apart from an equal one elsewhere (its number
  // or its offset in the file).
  void Agrega(uint64_t numero, std::string_view linea) { Agrega(De(numero, linea)); }

  // A line's share of the sum, taken when the line is read and added later
  // to this sum or to one made Vacia of it: a sum of lines chosen only after
  // they were read.
  struct Parte {
    uint64_t valor = 0;
  };
  Parte De(uint64_t numero, std::string_view linea) const;
  void Agrega(const Parte& parte) {
    suma_ += parte.valor;
    ++cuenta_;
  }

  bool operator==(const SumaDeLineas& o) const { return suma_ == o.suma_ && cuenta_ == o.cuenta_; }

 private:
  uint64_t clave_[4];
  uint64_t suma_ = 0;
  uint64_t cuenta_ = 0;
};

}  // namespace zev
