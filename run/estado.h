// The values of one evaluation run. Everything here is cleared when a run
// starts; the main window keeps the object between runs so that the copy
// step can read the file names and packages of the last run.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/archivos.h"

namespace zev {

// Lines of the source-031 files of activity 1 and 3, in reading order, for
// the later files of the set to refer to by their first field.
class RegistrosBF {
 public:
  void Agrega(std::string_view linea);
  // The first stored line whose first "|" field equals `clave`, else "".
  const std::string& Busca(const std::string& clave) const;

 private:
  std::vector<std::string> lineas_;
  std::unordered_map<std::string, size_t> primera_;  // first field -> first line
};

struct EstadoEvaluacion {
  // Members of the main window the copy step reads.
  int16_t iDestino = 0;
  int16_t iNroArchivos = 0;
  std::array<std::string, 9> aArchivos;  // file names of the set; "031": the BF_ name after them
  std::array<std::string, 9> aCarpetas;  // folder each file was listed in; "" for the BF_ summary
  std::vector<std::string> paquetes;     // packages built, full paths

  int32_t lTotalErrores = 0;
  std::string sDirArchivos;  // origin directory as typed when the run started
  std::string sArchivoBF;    // "BF_" summary of source 031
  std::string dBF;           // its digest
  bool sumarioEscrito = false;  // the summary (RepSum.txt or BF_) was written in the origin
  // The summary's bytes as the run wrote them, and the time and mode its
  // last write left: what its package holds, whatever the file holds later.
  std::string sumario;
  SelloArchivo selloSumario;
  // The constancias of the consistent files as the run wrote them, in the
  // order written (a later one of a name replaces the earlier): their PDFs
  // are made from these bytes, never from what the folder holds.
  struct Constancia {
    std::string nombre;  // file name in Reportes_Correctos
    std::string texto;
  };
  std::vector<Constancia> constancias;
  std::string sNombreArchivo;
  std::string sRazonSocial;        // source 018: field 2 of the last record
  std::string sFuenteRazonSocial;  // field 4 of the registration

  // Result lists of Form1.
  std::vector<std::string> Listnombre;            // report lines of the run
  std::vector<std::string> listnombre_correctos;  // amount lines of a consistent file

  std::string sMsgDuplicados;
  std::array<std::string, 9> sIntegridad;  // sIntegridad1 .. sIntegridad9

  int32_t lLinea = 0;  // line being validated
  int16_t iCampo = 0;  // field position (from 0)

  RegistrosBF aRegistrosBF;

  // How the last run ended.
  enum class Fin { NoIniciada, Consistente, Inconsistente, Detenida, Error };
  Fin fin = Fin::NoIniciada;

  void Vacia() { *this = EstadoEvaluacion{}; }
};

}  // namespace zev
