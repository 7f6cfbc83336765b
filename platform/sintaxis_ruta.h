// How the system writes a path: the characters that part its folders, and
// the paths that are read without the working folder. Windows takes "\" as
// well as "/", and a drive letter ("C:\x"; "C:x" is read from that drive's
// own working folder, never from this process's).
#pragma once
#include <cstddef>
#include <string_view>

namespace zev {

#ifdef _WIN32
inline constexpr const char* kSeparadores = "/\\";
#else
inline constexpr const char* kSeparadores = "/";
#endif

// The length of the root `ruta` begins with: "/" (1), and on Windows "\"
// (1), "C:" (2) or "C:\" (3); 0 for a path read from the working folder.
inline size_t LargoDeRaiz(std::string_view ruta) {
  const auto separador = [](char c) {
    return std::string_view(kSeparadores).find(c) != std::string_view::npos;
  };
  if (!ruta.empty() && separador(ruta[0])) return 1;
#ifdef _WIN32
  const char c = ruta.size() >= 2 && ruta[1] == ':' ? ruta[0] : '\0';
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return ruta.size() >= 3 && separador(ruta[2]) ? 3 : 2;
#endif
  return 0;
}

// Whether `ruta` is read without the working folder of this process.
inline bool EsRutaAbsoluta(std::string_view ruta) { return LargoDeRaiz(ruta) != 0; }

// The place of the last separator of `ruta`, or npos.
inline size_t UltimoSeparador(std::string_view ruta) { return ruta.find_last_of(kSeparadores); }

}  // namespace zev
