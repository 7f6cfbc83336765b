// genera016 <examples/016 folder> <file number 1-5> <records> <output file> [<line bytes>]
//
// With <line bytes>, <records> lines of that length, each a record with a
// wrong field count (GeneraLargas016).
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/generador.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: genera016 <examples/016> <file 1-5> <records> <output> [<line bytes>]\n");
    return 2;
  }
  try {
    if (argc == 6)
      zev::bench::GeneraLargas016(argv[1], std::atoi(argv[2]), std::atol(argv[3]),
                                  static_cast<size_t>(std::atol(argv[5])), argv[4]);
    else
      zev::bench::Genera016(argv[1], std::atoi(argv[2]), std::atol(argv[3]), argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "genera016: %s\n", e.what());
    return 1;
  }
  return 0;
}
