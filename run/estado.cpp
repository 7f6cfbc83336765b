#include "run/estado.h"

namespace zev {

void RegistrosBF::Agrega(const std::string& linea) {
  const size_t p = linea.find('|');
  primera_.try_emplace(p == std::string::npos ? linea : linea.substr(0, p), lineas_.size());
  lineas_.push_back(linea);
}

const std::string& RegistrosBF::Busca(const std::string& clave) const {
  static const std::string vacio;
  const auto it = primera_.find(clave);
  return it == primera_.end() ? vacio : lineas_[it->second];
}

void RegistrosBF::Vacia() {
  lineas_.clear();
  primera_.clear();
}

}  // namespace zev
