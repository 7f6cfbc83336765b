// Large consistent "016" data files for the benchmarks, grown from the
// records of the shipped example set.
#pragma once
#include <string>

namespace zev::bench {

// Writes `registros` records of file number `archivo` (1-5) of the example
// "016" set into `destino`, cycling through the example's records with the
// numbers of its numeric document columns varied, so no two lines repeat.
void Genera016(const std::string& dirEjemplos, int archivo, long registros, const std::string& destino);

// Writes `lineas` lines of `largo` bytes each (their CR LF aside) into
// `destino`: the records of file `archivo` of the example "016" set, each
// with one field more filled out to that length, so that every line is a
// record with a wrong field count.
void GeneraLargas016(const std::string& dirEjemplos, int archivo, long lineas, size_t largo,
                     const std::string& destino);

// Name of the example file of that number.
std::string NombreEjemplo016(int archivo);

}  // namespace zev::bench
