// llama_rovelink.exe <library> <parent file> <child file> <parent keys> <child keys>
//                    <report of parents without child> <report of children without parent>
//
// The Windows twin of bench/llama_rovelink: loads the library as a program
// does (LoadLibraryExW, its own folder first for the DLLs it needs), calls
// RovCheckData once, prints the result and exits with it; 100 when the
// library or the function cannot be had. Arguments reach the call as the
// ANSI code page's bytes, as the program's paths do.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

using RovCheckDataFn = int32_t (*)(const char*, const char*, const char*, const char*, const char*,
                                   const char*);

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "uso: llama_rovelink biblioteca padres hijos colPadre colHijo reportePadres reporteHijos\n");
    return 100;
  }
  std::wstring biblioteca(MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, biblioteca.data(), static_cast<int>(biblioteca.size()));
  HMODULE h = LoadLibraryExW(biblioteca.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  auto fn = h != nullptr
                ? reinterpret_cast<RovCheckDataFn>(reinterpret_cast<void*>(GetProcAddress(h, "RovCheckData")))
                : nullptr;
  if (fn == nullptr) {
    std::fprintf(stderr, "llama_rovelink: %s: error %lu\n",
                 h == nullptr ? "LoadLibraryExW" : "GetProcAddress", GetLastError());
    return 100;
  }
  int r = fn(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7]);
  std::printf("RovCheckData=%d\n", r);
  std::fflush(stdout);
  return r;
}
