// The exit statuses of zev-lote and the verdict of its report.
#pragma once
#include "run/estado.h"

namespace zev::lote {

enum : int {
  kSalidaConsistente = 0,    // "Archivos Consistentes"
  kSalidaInconsistente = 1,  // "Archivos Inconsistentes"
  kSalidaRechazo = 2,        // a wrong command line, or a gate refused
  kSalidaError = 3,          // the run stopped on an error
  kSalidaOcupado = 4,        // another evaluation holds the program directory
};

// 128 + the signal: 130 for SIGINT, 143 for SIGTERM.
int SalidaDeSenal(int senal);

// The status of an evaluation run by how it ended (`fin`), whether it
// asked the program to end (TerminaPrograma, after an error) and the stop
// signal received (0: none). A run that ended with its verdict keeps it
// whatever came after; a run's gate (a file name refused, a folder name
// with blanks: fin Detenida without a signal; an empty list, more than nine
// files: never started) is a refusal.
int SalidaDeEvaluacion(EstadoEvaluacion::Fin fin, bool terminaPrograma, int senal);

// "consistente" (0), "inconsistente" (1), "rechazado" (2, 4) or "detenido"
// (3, 130, 143, and any other).
const char* VeredictoDe(int salida);

}  // namespace zev::lote
