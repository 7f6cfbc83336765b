// Keyed list of names that the directory walk fills.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zev {

class cNombre {
 public:
  std::string Nombre;
  const std::string& ID() const { return mID; }
  void ID(const std::string& valor);  // only the first set is kept

 private:
  std::string mID;
  bool bIDAsignado = false;
};

class cNombres {
 public:
  const std::string& ID() const { return mID; }
  void ID(const std::string& valor);

  // The items in insertion order.
  const std::vector<std::unique_ptr<cNombre>>& Nombres() const { return colNombres; }
  // The item under `clave`; a key not held creates the item.
  cNombre& Nombres(const std::string& clave);
  // Appends `snombre` under the key "nn" + counter ("0000"); raises 6 past
  // 32767 names.
  void Nuevo(const std::string& snombre);

 private:
  std::string mID;
  bool bIDAsignado = false;
  std::vector<std::unique_ptr<cNombre>> colNombres;
  std::unordered_map<std::string, cNombre*> indice_;
  int16_t iContador = 0;
};

}  // namespace zev
