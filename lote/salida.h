// The exit statuses of zev-lote and the verdict of its report.
#pragma once
#include "run/estado.h"

namespace zev::lote {

enum : int {
  kSalidaConsistente = 0,    // "Archivos Consistentes"
  kSalidaInconsistente = 1,  // "Archivos Inconsistentes"
  kSalidaRechazo = 2,        // a wrong command line, or a gate refused
  kSalidaError = 3,          // the run stopped on an error
  kSalidaOcupado = 4,        // another evaluation holds the program directory or the data folder
};

// 128 + the signal: 129 for SIGHUP, 130 for SIGINT, 143 for SIGTERM.
int SalidaDeSenal(int senal);

// A parameter table that could not be read at sign-in or as the main
// window loads, by its error number: a program directory without its
// parameter sets (53, 76) is a refusal, any other failure (a read error, a
// full disk) an error.
int SalidaDeErrorDeTablas(int numero);

// The status of an evaluation run by how it ended (`fin`), whether it
// asked the program to end (TerminaPrograma, after an error) and the stop
// signal received (0: none). A run that ended with its verdict keeps it
// whatever came after; a run's gate (a file name refused, a folder name
// with blanks: fin Detenida without a signal; an empty list, more than nine
// files: never started) is a refusal.
int SalidaDeEvaluacion(EstadoEvaluacion::Fin fin, bool terminaPrograma, int senal);

// "consistente" (0), "inconsistente" (1), "rechazado" (2, 4) or "detenido"
// (3, 129, 130, 143, and any other).
const char* VeredictoDe(int salida);

}  // namespace zev::lote
