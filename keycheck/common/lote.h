// Lines gathered in batches and handed out in key order. Putting a batch
// into a btree in key order touches each page once instead of jumping
// across the file at every line, so files far larger than the cache load
// at a steady rate. Within a key the lines keep file order, and batches are
// processed in file order, so the first line of a key is still put first.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace zev::keycheck {

class Lote {
 public:
  explicit Lote(size_t capacidad = size_t{16} << 20) : capacidad_(capacidad) {}

  // Adds a line (followed by `sufijo`) under its key, with its line number.
  void Agrega(std::string_view clave, std::string_view linea, long long numero, std::string_view sufijo = {}) {
    entradas_.push_back({texto_.size(), clave.size(), linea.size() + sufijo.size(), numero});
    texto_.append(clave);
    texto_.append(linea);
    texto_.append(sufijo);
  }
  // True when the batch should be processed before more lines are added.
  bool Lleno() const { return texto_.size() >= capacidad_; }

  size_t Tamano() const { return entradas_.size(); }
  std::string_view Clave(size_t i) const { return {texto_.data() + entradas_[i].pos, entradas_[i].clave}; }
  std::string_view Linea(size_t i) const {
    return {texto_.data() + entradas_[i].pos + entradas_[i].clave, entradas_[i].linea};
  }
  long long Numero(size_t i) const { return entradas_[i].numero; }

  // Calls f(i) for every entry in key order (file order within a key);
  // stops at the first non-zero result and returns it.
  template <class F>
  int EnOrden(F&& f) {
    orden_.resize(entradas_.size());
    std::iota(orden_.begin(), orden_.end(), size_t{0});
    std::stable_sort(orden_.begin(), orden_.end(), [this](size_t a, size_t b) { return Clave(a) < Clave(b); });
    for (size_t i : orden_) {
      if (int r = f(i); r != 0) return r;
    }
    return 0;
  }

  void Vacia() {
    entradas_.clear();
    texto_.clear();
  }

 private:
  struct Entrada {
    size_t pos;
    size_t clave;
    size_t linea;
    long long numero;
  };
  size_t capacidad_;
  std::string texto_;
  std::vector<Entrada> entradas_;
  std::vector<size_t> orden_;
};

}  // namespace zev::keycheck
