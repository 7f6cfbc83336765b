// How the system writes a path: the characters that part its folders, the
// one the program writes, and the paths that are read without the working
// folder. Windows takes "/" as well as "\" but writes "\", and has drive
// letters ("C:\x"; "C:x" is read from that drive's own working folder,
// never from this process's).
#pragma once
#include <cstddef>
#include <string_view>

namespace zev {

// ZEV_SEPARADOR is kSeparador as a string literal, for names of nested
// folders written as constants.
#ifdef _WIN32
inline constexpr const char* kSeparadores = "/\\";
inline constexpr char kSeparador = '\\';
#define ZEV_SEPARADOR "\\"
#else
inline constexpr const char* kSeparadores = "/";
inline constexpr char kSeparador = '/';
#define ZEV_SEPARADOR "/"
#endif

// Whether `c` parts folders.
inline bool EsSeparador(char c) { return std::string_view(kSeparadores).find(c) != std::string_view::npos; }

// Whether `ruta` ends with a separator.
inline bool TerminaEnSeparador(std::string_view ruta) { return !ruta.empty() && EsSeparador(ruta.back()); }

// The length of the root `ruta` begins with: "/" (1), and on Windows "\"
// (1), "C:" (2) or "C:\" (3); 0 for a path read from the working folder.
inline size_t LargoDeRaiz(std::string_view ruta) {
  if (!ruta.empty() && EsSeparador(ruta[0])) return 1;
#ifdef _WIN32
  const char c = ruta.size() >= 2 && ruta[1] == ':' ? ruta[0] : '\0';
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
    return ruta.size() >= 3 && EsSeparador(ruta[2]) ? 3 : 2;
#endif
  return 0;
}

// Whether `ruta` is read without the working folder of this process.
inline bool EsRutaAbsoluta(std::string_view ruta) { return LargoDeRaiz(ruta) != 0; }

// The place of the last separator of `ruta`, or npos.
inline size_t UltimoSeparador(std::string_view ruta) { return ruta.find_last_of(kSeparadores); }

// `ruta` without one trailing separator, unless that separator is part of
// its root ("/", "C:\" stay as they are; "C:" has none to lose).
inline std::string_view SinSeparadorFinal(std::string_view ruta) {
  return TerminaEnSeparador(ruta) && ruta.size() > LargoDeRaiz(ruta) ? ruta.substr(0, ruta.size() - 1) : ruta;
}

}  // namespace zev
