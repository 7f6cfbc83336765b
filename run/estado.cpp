/*
 * Stores lines in order and indexes the first line of each key.
 */
#include "run/estado.h"

namespace zev {

void RegistrosBF::Agrega(std::string_view linea) {
  // try_emplace keeps a repeated key's first index; a line without '|' is keyed whole.
  primera_.try_emplace(std::string(linea.substr(0, linea.find('|'))), lineas_.size());
  lineas_.emplace_back(linea);
}

const std::string& RegistrosBF::Busca(const std::string& clave) const {
  static const std::string vacio;
  const auto it = primera_.find(clave);
  return it == primera_.end() ? vacio : lineas_[it->second];
}

}  // namespace zev
