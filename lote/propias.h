// What one evaluation of zev-lote reads, writes or removes, as its options
// name it: the rule the report's path and the --salida folder are checked
// against before anything is read or written.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "comun/rutas.h"

namespace zev::lote {

// The folders of an evaluation, as given.
struct Propias {
  std::string dirPrograma;
  std::optional<std::string> datos;   // DIRECTORIO
  bool subcarpetas = false;           // --subcarpetas
  std::string extension = ".txt";     // --extension
  std::optional<std::string> salida;  // --salida
};

// The names the run gives or removes in the data folder, by their form: a
// package (40 hexadecimal digits, a name, ".zip"), the summary's files
// ("<RUC>RepSum.txt", "BF_<RUC>_<fecha>_<hora>.C01") and the scratch
// "db*.txt". `nombre` is native bytes; case is ignored.
bool EsNombreDeLaCorrida(const std::string& nombre);

// The patterns of the data files the listing takes or could take in the
// data folder (and below it with `subcarpetas`), of any RUC and period: the
// listing's own (PatronDatos), and "*.zip" where its walk takes packages.
std::vector<std::string> PatronesDeDatos(bool subcarpetas, const std::string& extension);

// What a path collides with.
struct Choque {
  enum class Con {
    kDatos,     // a data file the listing takes or could take
    kCorrida,   // a name the run writes or removes in the data folder
    kPrograma,  // a file of the program directory or below it
    kSalida,    // anything inside the --salida folder
  };
  Con con;
  std::string ruta;  // the file it leads to (or would make)
};

// Whether the report, as QueNombra (or NombraDescriptor) answered for its
// path, leads to what the run reads, writes or removes: by its name and
// folder where it is a file or a name yet to be made (the name of a data
// file, a package or a summary wherever it stands, since a folder mistyped
// or not given is still someone's data folder; the scratch "db*.txt" in the
// data folder); by its identity (device and inode: a hard link, a
// descriptor) where it is a file. A FIFO,
// a device, a pipe or a terminal collides with nothing; a path that cannot
// be followed is its opening's to refuse. A file inside the data folder
// given is no file of the program directory when that folder lies below it.
std::optional<Choque> ChoqueDelInforme(const Nombrado& informe, const Propias& p);

// The refusal (CP1252): the report's path as given ("-": standard output)
// and what it collides with.
std::string TextoChoque(const std::string& informe, const Choque& c, const Propias& p);

// Why the --salida folder cannot take the run's reports (CP1252): missing,
// no folder, the program directory, the data folder, or inside either;
// none when it can (or none was given).
std::optional<std::string> RechazoDeSalida(const Propias& p);

}  // namespace zev::lote
