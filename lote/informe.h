// The JSON report of zev-lote (lote/informe.schema.json), built from what
// the program gathered as it went: nothing is read back from a written file.
#pragma once
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "run/host.h"

namespace zev::lote {

// A box as shown: its title (the program's when it had none) and its text,
// both CP1252.
struct Mensaje {
  std::string titulo;
  std::string texto;
  std::string codigo;   // the error number or the rule's key; "" none
  std::string archivo;  // the data file being evaluated when it was shown (as listed); "" none
};

// Texts are CP1252 (the system's); paths, the RUC, the source code, the
// period and the folder are native bytes as given or listed.
struct DatosInforme {
  std::string version;
  std::optional<std::string> ruc;
  std::optional<std::string> fuente;        // the code, as given
  std::optional<std::string> nombreFuente;  // the catalogue's name (CP1252)
  std::optional<std::string> periodo;       // "AAAA/MM" as evaluated
  std::optional<std::string> directorio;
  std::time_t inicio = 0, fin = 0;
  int salida = 0;
  std::vector<Mensaje> mensajes;
  // The listed data files, in list order (full paths as listed).
  std::vector<std::string> archivos;
  // What the run told: each file checked, each package named (still there
  // at the end), each PDF constancia, each key-check listing.
  std::vector<InformeArchivo> evaluados;
  std::vector<InformePaquete> paquetes;
  // The packages of the RUC the data folder held that the run did not make.
  std::vector<InformePaquete> paquetesPrevios;
  std::vector<std::string> constancias;
  std::vector<InformeListadoClave> listadosClave;
};

// The report: one object of the schema. A file is "inconsistente" when
// its listing has errors or a key-check listing was made from it,
// "no_evaluado" when the run told nothing of it.
nlohmann::ordered_json ConstruyeInforme(const DatosInforme& d);

// The report as written: the object, indented, and a line end.
std::string TextoInforme(const DatosInforme& d);

// An instant as ISO 8601 in local time with its offset:
// "2024-11-30T18:05:09-05:00".
std::string InstanteIso(std::time_t t);

// Native bytes as JSON text: UTF-8 as it is, anything else read as CP1252.
std::string TextoNativo(const std::string& bytes);

}  // namespace zev::lote
