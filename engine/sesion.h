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

  // Values the main window sets and the engine and validators read.
  std::string sPeriodo;    // "YYYYMM", set by the file listing
  std::string sDirOrigen;  // origin directory as typed, set by the file listing
  int16_t iOpcionBF = 0;   // optional source-031 files present: 0, 2, 3 or 23
  std::string sNandina;    // tariff codes, each followed by "-" (source 016)
  int16_t iInconsistente = 0;

  // Field k of aFuente, "" when the row is shorter.
  const std::string& Fuente(size_t k) const {
    static const std::string vacio;
    return k < aFuente.size() ? aFuente[k] : vacio;
  }
};

}  // namespace zev
