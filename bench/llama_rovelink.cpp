// llama_rovelink <library> <parent file> <child file> <parent keys> <child keys>
//                <report of parents without child> <report of children without parent>
//
// Loads the library with dlopen and calls RovCheckData once, so that a whole
// call can be measured as a process; prints the result and exits with it.
#include <dlfcn.h>

#include <cstdio>

#include "keycheck/rovelink/rovelink.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "uso: llama_rovelink biblioteca padres hijos colPadre colHijo reportePadres reporteHijos\n");
    return 100;
  }
  void* h = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  auto fn = h != nullptr ? reinterpret_cast<RovCheckDataFn>(dlsym(h, "RovCheckData")) : nullptr;
  if (fn == nullptr) {
    std::fprintf(stderr, "llama_rovelink: %s\n", dlerror());
    return 100;
  }
  int r = fn(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7]);
  std::printf("RovCheckData=%d\n", r);
  return r;
}
