/*
 * Gives cNombre and cNombres IDs that only the first set may change. colNombres owns each cNombre
 * in insertion order, and indice_ maps a key to that same object.
 */
#include "run/nombres.h"

#include "platform/errors.h"
#include "platform/vb.h"

namespace zev {

void cNombre::ID(const std::string& valor) {
  if (bIDAsignado) return;
  mID = valor;
  bIDAsignado = true;
}

void cNombres::ID(const std::string& valor) {
  if (bIDAsignado) return;
  mID = valor;
  bIDAsignado = true;
}

cNombre& cNombres::Nombres(const std::string& clave) {
  if (auto it = indice_.find(clave); it != indice_.end()) return *it->second;
  auto nuevo = std::make_unique<cNombre>();
  nuevo->ID(clave);
  cNombre* p = nuevo.get();
  indice_.emplace(clave, p);
  colNombres.push_back(std::move(nuevo));
  return *p;
}

void cNombres::Nuevo(const std::string& snombre) {
  // The check comes before the increment, so the int16_t counter stops at 32767 instead of
  // wrapping.
  if (iContador == INT16_MAX) Raise(6);
  ++iContador;
  Nombres("nn" + Cero(iContador, 4)).Nombre = snombre;
}

}  // namespace zev
