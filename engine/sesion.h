// Values of the sign-in, read by the whole program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zev {

struct Sesion {
  std::string sRucUsuario;   // the RUC as typed
  std::string sRucConcepto;  // typed RUC or the source's pseudo-RUC
  std::vector<std::string> aFuente;  // chosen "Fuentes.txt" line split on "|"
  std::string sFormatoFecha;  // user's short-date format, restored at exit
  int32_t lLCID = 0;
  bool bLocaleGuardado = false;  // lLCID was stored by the sign-in

  // Field k of aFuente, "" when the row is shorter.
  const std::string& Fuente(size_t k) const {
    static const std::string vacio;
    return k < aFuente.size() ? aFuente[k] : vacio;
  }
};

}  // namespace zev
