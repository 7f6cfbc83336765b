// The example sets of the sources with a dedicated validator, evaluated with
// the shipped sample parameters: the case table of a source, and the checks
// every set gets (a consistent set ends "Archivos Consistentes" with its
// packages, an error set "Archivos Inconsistentes" with exactly the validator
// lines it was written to hold, and every consistent record passes its
// structure).
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tests/run/soporte_run.h"

namespace zev::test {

extern const std::string kRucEjemplos;

// One validator finding: file number, line, field and message.
struct Error {
  int archivo;
  int linea;
  int campo;
  std::string mensaje;
};

struct Caso {
  std::string fuente;
  std::string rucConcepto;  // what the sign-in resolves for the source
  std::string razonSocial;  // of the registration the run finds
  std::string anho, mes;
  size_t archivos;
  std::string totales;        // an amount line of the last file's constancia, or ""
  std::vector<Error> errores;  // of the "-errores" set: every finding, in listing order
};

void PrintTo(const Caso& c, std::ostream* os);

// The report line of a validator entry: line, arrow, field, message (65
// characters at most; the entry is trimmed, so a closing blank goes).
std::string LineaReporte(const Error& e);
// The same for source "031": "Campo " before the field, 152 characters.
std::string LineaReporteBF(const Error& e);

// Name of file `archivo` of the set: sample RUC, file number, period; for
// source "031" "IQ", the activity of the file, "_" and the sample RUC.
std::string Nombre(const Caso& c, int archivo);

// Lines of a file of the source tree, CR LF or LF ended.
std::vector<std::string> Lineas(const std::string& ruta);

class EjemploFuente : public EntornoEjecucion {
 protected:
  // The session a sign-in to the source leaves (its row, the sample RUC,
  // its concept RUC) and the catalogue the main window loads for it from
  // the packed set "005".
  void Ingresa(const Caso& c);
  // Copies a folder into the origin; every file is one of the set and is
  // one the listing of the RUC and period finds. For source "031" the
  // listing also leaves its optional-file indicator and the ticked
  // activity "Transporte".
  void Lista(const Caso& c, const std::string& carpeta);

  void CompruebaConsistente(const Caso& c);
  void CompruebaErrores(const Caso& c);
  // The engine does not run the structure checks for these sources, but a
  // good record must pass them too: the structures describe the files.
  void CompruebaEstructura(const Caso& c);
};

// The three checks of every set run as the parameterized tests of this
// fixture (defined in soporte_fuentes.cpp); each test file instantiates them
// with its table of cases, named by NombrePrueba.
class Fuentes : public EjemploFuente, public ::testing::WithParamInterface<Caso> {};

std::string NombrePrueba(const ::testing::TestParamInfo<Caso>& info);

}  // namespace zev::test
