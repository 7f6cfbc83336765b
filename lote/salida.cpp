/*
 * Maps how an evaluation ended to zev-lote's exit status, and maps a status back to the verdict
 * word of the report.
 */
#include "lote/salida.h"

namespace zev::lote {

int SalidaDeSenal(int senal) { return 128 + senal; }

int SalidaDeErrorDeTablas(int numero) { return numero == 53 || numero == 76 ? kSalidaRechazo : kSalidaError; }

int SalidaDeEvaluacion(EstadoEvaluacion::Fin fin, bool terminaPrograma, int senal) {
  using Fin = EstadoEvaluacion::Fin;
  const bool conVeredicto = fin == Fin::Consistente || fin == Fin::Inconsistente;
  // A signal replaces only a run that has no verdict. Inconsistente with signal 15 still gives 1,
  // while Error with signal 15 gives 143.
  if (senal != 0 && !conVeredicto) return SalidaDeSenal(senal);
  if (terminaPrograma) return kSalidaError;
  switch (fin) {
    case Fin::Consistente:
      return kSalidaConsistente;
    case Fin::Inconsistente:
      return kSalidaInconsistente;
    case Fin::Error:
      return kSalidaError;
    case Fin::Detenida:
    case Fin::NoIniciada:
      break;
  }
  // Detenida and NoIniciada reach this line through the switch: a refusal by a gate, status 2.
  return kSalidaRechazo;
}

const char* VeredictoDe(int salida) {
  switch (salida) {
    case kSalidaConsistente:
      return "consistente";
    case kSalidaInconsistente:
      return "inconsistente";
    case kSalidaRechazo:
    case kSalidaOcupado:
      return "rechazado";
    default:
      return "detenido";
  }
}

}  // namespace zev::lote
