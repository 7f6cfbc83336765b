// llama_rovelink <library> <parent file> <child file> <parent keys> <child keys>
//                <report of parents without child> <report of children without parent>
//
// Loads the library as the program does (the seam's CargaBiblioteca) and
// calls RovCheckData once, so that a whole call can be measured or compared
// as a process; prints the result and exits with it; 100 when the library or
// the function cannot be had.
#include <cstdio>
#include <string>

#include "keycheck/rovelink/rovelink.h"
#include "platform/so/procesos.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "uso: llama_rovelink biblioteca padres hijos colPadre colHijo reportePadres reporteHijos\n");
    return 100;
  }
  std::string error;
  void* h = zev::so::CargaBiblioteca(argv[1], error);
  auto fn = h != nullptr ? reinterpret_cast<RovCheckDataFn>(zev::so::SimboloDe(h, "RovCheckData")) : nullptr;
  if (fn == nullptr) {
    std::fprintf(stderr, "llama_rovelink: %s\n", h == nullptr ? error.c_str() : "RovCheckData no encontrada");
    return 100;
  }
  int r = fn(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7]);
  std::printf("RovCheckData=%d\n", r);
  std::fflush(stdout);
  return r;
}
