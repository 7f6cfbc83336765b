// The names the tests give the phases of a key tool's run.
#pragma once
#include "keycheck/common/fases.h"

namespace zev::keycheck {

// "leyendo", "ordenando", "cargando", "escribiendo", "releyendo".
inline const char* NombreFase(Fase f) {
  switch (f) {
    case Fase::kLeyendo:
      return "leyendo";
    case Fase::kOrdenando:
      return "ordenando";
    case Fase::kCargando:
      return "cargando";
    case Fase::kEscribiendo:
      return "escribiendo";
    case Fase::kReleyendo:
      return "releyendo";
  }
  return "";
}

}  // namespace zev::keycheck
