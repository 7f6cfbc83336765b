// genera016 <examples/016 folder> <file number 1-5> <records> <output file> [<line bytes> [barras]]
//
// With <line bytes>, <records> lines of that length, each a record with a
// wrong field count (GeneraLargas016); with "barras" after it, lines
// "x|x|...|x", a record of as many fields as the length holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "bench/generador.h"
#include "platform/textio.h"

int main(int argc, char** argv) {
  const bool barras = argc == 7 && std::strcmp(argv[6], "barras") == 0;
  if ((argc != 5 && argc != 6 && !barras)) {
    std::fprintf(stderr,
                 "usage: genera016 <examples/016> <file 1-5> <records> <output> [<line bytes> [barras]]\n");
    return 2;
  }
  try {
    if (barras) {
      std::string linea;
      for (size_t largo = static_cast<size_t>(std::atol(argv[5])); linea.size() < largo;)
        linea += linea.size() % 2 == 0 ? 'x' : '|';
      zev::EscritorReporte salida(argv[4]);
      for (long i = std::atol(argv[3]); i > 0; --i) salida.Linea(linea);
      salida.Cerrar();
    } else if (argc == 6) {
      zev::bench::GeneraLargas016(argv[1], std::atoi(argv[2]), std::atol(argv[3]),
                                  static_cast<size_t>(std::atol(argv[5])), argv[4]);
    } else {
      zev::bench::Genera016(argv[1], std::atoi(argv[2]), std::atol(argv[3]), argv[4]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "genera016: %s\n", e.what());
    return 1;
  }
  return 0;
}
