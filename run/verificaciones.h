// The key-level checks the run makes at the end of each file: duplicate keys
// and, once per set, parent/child integrity.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/lectura.h"
#include "engine/sesion.h"
#include "platform/entorno.h"
#include "run/host.h"

namespace zev {

class Anticipo;

class VerificacionesClave {
 public:
  virtual ~VerificacionesClave() = default;
  // The start of a run, whose data files `archivos` holds open.
  virtual void NuevaEjecucion(ArchivosDelRun& /*archivos*/) {}
  // The file the next checks are about, as the run holds it (its record
  // checks' reading fixed its bytes, which the checks' own readings must
  // match), and the work made beforehand on it (null: none). Null for the
  // file: the checks are over.
  virtual void UsaLectura(const ArchivoDelRun* /*archivo*/, Anticipo* /*anticipo*/) {}
  // Message of the duplicate check of one data file (name without folder),
  // "" when it has none or the source does not ask for it.
  virtual std::string VerificaDuplicados(const std::string& Nom_archivo, const std::string& sfuente,
                                         const std::string& sname) = 0;
  // The same for source "030".
  virtual std::string VerificaDuplicadosCOA(const std::string& Nom_archivo) = 0;
  // Integrity of the set; the findings go to the nine texts (only those of
  // the outcome found are written).
  virtual void ValidaIntegridad(const std::string& Nom_archivo, const std::string& nrovalidacion,
                                const std::string& sfuentVIR, const std::string& scodFuente,
                                std::array<std::string, 9>& sIntegridad) = 0;
  // Names (no folder) of the listings in "Errores Encontrados" these checks
  // made during the run from the data file at `ruta` (as the run opened it).
  virtual std::vector<std::string> ListadosDe(const std::string& /*ruta*/) const { return {}; }
  // The listings these checks left in "Errores Encontrados" during the run,
  // in the order they were made.
  virtual std::vector<InformeListadoClave> Listados() const { return {}; }
};

class TablasParametro;

// Full path of the data file `nombre` (no folder) as the listing gave it:
// the first entry of `listados` (full paths) of that name, else the first
// whose name differs only in letter case; a name not listed lies in
// `dirOrigen`. A listing that walked subdirectories spreads a set over
// several folders.
std::string RutaDeListado(const std::vector<std::string>& listados, const std::string& dirOrigen,
                          const std::string& nombre);

// The program's own checks, on the origin directory and period of the main
// window.
std::unique_ptr<VerificacionesClave> VerificacionesPorDefecto(const Entorno& env, const Sesion& sesion,
                                                              TablasParametro& tablas, const HostEvaluacion& host);

}  // namespace zev
