// An order-independent keyed sum of lines: what proves that lines read again
// are the lines set aside before, in whatever order either came.
#pragma once
#include <cstdint>
#include <string_view>

namespace zev {

// The sum of a keyed hash of (number, bytes) over a set of lines, in two
// 64-bit lanes with 256-bit keys of their own, and the count of lines. The
// keys are drawn at random (BytesAleatorios) for each new sum and never
// leave the process, so that no change to the lines can be made to keep the
// sum; two sums are compared only when one was made Vacia of the other.
class SumaDeLineas {
 public:
  SumaDeLineas();
  // An empty sum under the keys of `otra`.
  static SumaDeLineas Vacia(const SumaDeLineas& otra);

  // `numero` tells the line apart from an equal one elsewhere (its number
  // or its offset in the file).
  void Agrega(uint64_t numero, std::string_view linea);

  // A line's share of the sum, taken when the line is read and added later
  // to this sum or to one made Vacia of it: a sum of lines chosen only after
  // they were read.
  struct Parte {
    uint64_t a = 0;
    uint64_t b = 0;
  };
  Parte De(uint64_t numero, std::string_view linea) const;
  void Agrega(const Parte& parte);
  uint64_t Cuenta() const { return cuenta_; }

  bool operator==(const SumaDeLineas& o) const {
    return suma_[0] == o.suma_[0] && suma_[1] == o.suma_[1] && cuenta_ == o.cuenta_;
  }

 private:
  uint64_t claves_[2][4];
  uint64_t suma_[2] = {0, 0};
  uint64_t cuenta_ = 0;
};

}  // namespace zev
