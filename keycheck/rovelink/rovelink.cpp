#include "keycheck/rovelink/rovelink.h"

#include "keycheck/common/basedatos.h"
#include "keycheck/common/integridad.h"

extern "C" int32_t RovCheckData(const char* archivoPadre, const char* archivoHijo, const char* columnasPadre,
                                const char* columnasHijo, const char* reportePadres,
                                const char* reporteHijos) {
  // Loaded into a program that tells each failure's cause in its own
  // messages: the database's English lines would reach its standard error.
  zev::keycheck::ImprimeMensajesDeBase(nullptr);
  return zev::keycheck::VerificaIntegridad(archivoPadre, archivoHijo, columnasPadre, columnasHijo, reportePadres,
                                           reporteHijos, nullptr);
}

extern "C" int32_t RovCheckFalla(char* archivo, uint32_t tamano) {
  return zev::keycheck::UltimaFalla(archivo, tamano);
}
