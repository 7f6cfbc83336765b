// RovCheckData's whole call, as a function: the library's export calls it
// with no observer, the tests with one that stops at a phase.
#pragma once
#include <cstdint>

#include "keycheck/common/fases.h"

namespace zev::keycheck {

// RovCheckData (keycheck/rovelink/rovelink.h) with an observer that, when
// not null, is told of each phase as it starts: kLeyendo (once the input is
// open) and kOrdenando for the parents, then again for the children, kCargando as the databases are
// filled and kEscribiendo as the orphans are written.
int32_t VerificaIntegridad(const char* archivoPadre, const char* archivoHijo, const char* columnasPadre,
                           const char* columnasHijo, const char* reportePadres, const char* reporteHijos,
                           ObservadorFases* observador);

// RovCheckFalla (keycheck/rovelink/rovelink.h): why the calling thread's
// last VerificaIntegridad failed.
int32_t UltimaFalla(char* archivo, uint32_t tamano);

}  // namespace zev::keycheck
