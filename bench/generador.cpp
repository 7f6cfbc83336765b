/*
 * Builds large "016" data files from the records of a shipped example file, read through
 * Plantillas and written line by line through EscritorReporte, which is closed once at the end.
 * Genera016 cycles through the example's records and rewrites the document number field of each
 * one from the record's sequence number. GeneraLargas016 cycles the same way but appends one extra
 * field and pads the line with 'A', so each line has a wrong field count. Both find the example
 * file by the name NombreEjemplo016 gives.
 */
#include "bench/generador.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/textio.h"
#include "platform/vb.h"

namespace zev::bench {

std::string NombreEjemplo016(int archivo) { return "20600000005" + Cero(archivo, 3) + "202411.01.txt"; }

namespace {

// The records of the example file of that number.
std::vector<std::string> Plantillas(const std::string& dirEjemplos, int archivo) {
  std::vector<std::string> plantillas;
  LectorLineas lector(dirEjemplos + "/" + NombreEjemplo016(archivo));
  std::string linea;
  // Empty lines are dropped.
  while (lector.Leer(linea))
    if (!linea.empty()) plantillas.push_back(linea);
  // An empty list would make the callers' modulo by its size divide by zero.
  if (plantillas.empty()) throw std::runtime_error("example file without records");
  return plantillas;
}

}  // namespace

void Genera016(const std::string& dirEjemplos, int archivo, long registros, const std::string& destino) {
  const std::vector<std::string> plantillas = Plantillas(dirEjemplos, archivo);

  EscritorReporte salida(destino);
  std::vector<std::string> campos;
  for (long i = 0; i < registros; ++i) {
    SplitEn(plantillas[static_cast<size_t>(i) % plantillas.size()], "|", campos);
    // The document number (field 4) carries the record's sequence in its
    // last eight digits, so every line of up to 99,999,999 differs and stays
    // valid.
    if (campos.size() > 3 && !campos[3].empty() && campos[3].find_first_not_of("0123456789") == std::string::npos &&
        campos[3].size() >= 7) {
      // The sequence starts at 1 and wraps after 99,999,999: i = 0 gives 1, and i = 99,999,999
      // gives 1 again.
      std::string n = Cero(1 + i % 99999999, 8);
      campos[3].replace(campos[3].size() - 7, 7, n);
    }
    salida.Linea(Join(campos, "|"));
  }
  salida.Cerrar();
}

void GeneraLargas016(const std::string& dirEjemplos, int archivo, long lineas, size_t largo,
                     const std::string& destino) {
  const std::vector<std::string> plantillas = Plantillas(dirEjemplos, archivo);
  EscritorReporte salida(destino);
  std::string linea;
  for (long i = 0; i < lineas; ++i) {
    linea = plantillas[static_cast<size_t>(i) % plantillas.size()] + "|";
    // Shorter lines are padded with 'A' up to largo; a template already longer keeps its own
    // length.
    if (linea.size() < largo) linea.resize(largo, 'A');
    salida.Linea(linea);
  }
  salida.Cerrar();
}

}  // namespace zev::bench
