/*
 * Turns the outcome of a folder lock into the box the user sees, and takes the data folder's lock,
 * letting the program directory's lock stand in when that lock already covers the folder.
 */
#include "run/cerrojos.h"

#include <cerrno>

#include "platform/errors.h"

namespace zev {

Aviso AvisoOcupada(CarpetaBloqueada cual, const std::string& dir) {
  const bool programa = cual == CarpetaBloqueada::kPrograma;
  return {"Otra evaluación está en curso en " +
              std::string(programa ? "el directorio del programa '" : "la carpeta de datos '") +
              RutaParaMensaje(dir) + "'. Espere a que termine y vuelva a intentarlo.",
          vbExclamation, "AVISO!", programa ? "directorio_ocupado" : "datos_ocupados"};
}

Aviso AvisoSinCerrojo(CarpetaBloqueada cual, const std::string& dir, int error) {
  return {"No se puede bloquear " +
              std::string(cual == CarpetaBloqueada::kPrograma ? "el directorio del programa '"
                                                              : "la carpeta de datos '") +
              RutaParaMensaje(dir) + "': " + CausaErrno(error) + ".",
          vbCritical, "", "sin_cerrojo"};
}

bool LoDiceElListado(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == ELOOP ||
         error == ENAMETOOLONG;
}

std::optional<Aviso> AvisoDeCerrojo(CarpetaBloqueada cual, const std::string& dir,
                                    CerrojoDirectorio::Estado estado, int error) {
  switch (estado) {
    case CerrojoDirectorio::Estado::kTomado:
      return std::nullopt;
    case CerrojoDirectorio::Estado::kOcupado:
      return AvisoOcupada(cual, dir);
    case CerrojoDirectorio::Estado::kFallo:
      break;
  }
  // Only the data folder's failures can go without a box here, and only for the errors
  // LoDiceElListado names; the program directory's failures always get one.
  if (cual == CarpetaBloqueada::kDatos && LoDiceElListado(error)) return std::nullopt;
  return AvisoSinCerrojo(cual, dir, error);
}

CerrojoDirectorio::Estado CerrojoDatos::Toma(const std::string& datos, const CerrojoDirectorio& programa,
                                             bool espera) {
  // Released first, so a lock on an earlier folder never lingers when the program directory's lock
  // serves the new one.
  Suelta();
  if (programa.Cubre(datos)) {
    // No lock of its own is held then: Tomado and Cubre answer through servido_ and `programa`.
    servido_ = true;
    return CerrojoDirectorio::Estado::kTomado;
  }
  return cerrojo_.Toma(datos, espera);
}

void CerrojoDatos::Suelta() {
  cerrojo_.Suelta();
  // Cleared so that Cubre checks cerrojo_ again, not the program directory's lock.
  servido_ = false;
}

}  // namespace zev
