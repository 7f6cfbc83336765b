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

// Whether `ruta` is a path of the system's devices ("\\.\x", "\\?\x", or
// with "/"; Windows only): never a share's.
inline bool EsRutaDeDispositivo(std::string_view ruta) {
#ifdef _WIN32
  return ruta.size() >= 3 && EsSeparador(ruta[0]) && EsSeparador(ruta[1]) &&
         (ruta[2] == '.' || ruta[2] == '?') && (ruta.size() == 3 || EsSeparador(ruta[3]));
#else
  (void)ruta;
  return false;
#endif
}

// Whether `ruta` lies on a folder shared on the network,
// "\\servidor\recurso\..." or "//servidor/recurso/..." (Windows only; on POSIX
// "//x" is "/x").
inline bool EsRutaDeRed(std::string_view ruta) {
#ifdef _WIN32
  return ruta.size() >= 2 && EsSeparador(ruta[0]) && EsSeparador(ruta[1]) && !EsRutaDeDispositivo(ruta);
#else
  (void)ruta;
  return false;
#endif
}

// The length of the root `ruta` begins with: "/" (1), and on Windows "\"
// (1), "C:" (2), "C:\" (3) or a share's "\\servidor\recurso\" (with its
// separator when a name follows); 0 for a path read from the working
// folder. A device's path ("\\.\x", "\\?\x") counts "\" alone.
inline size_t LargoDeRaiz(std::string_view ruta) {
#ifdef _WIN32
  if (EsRutaDeRed(ruta)) {
    // The server's name, then the share's, each with the separator after it.
    size_t fin = 2;
    for (int nombre = 0; nombre < 2 && fin < ruta.size(); ++nombre) {
      const size_t barra = ruta.find_first_of(kSeparadores, fin);
      if (barra == std::string_view::npos) return ruta.size();
      fin = barra + 1;
    }
    return fin;
  }
#endif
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
// its root ("/", "C:\", "\\servidor\recurso\" stay as they are; "C:" has
// none to lose).
inline std::string_view SinSeparadorFinal(std::string_view ruta) {
  return TerminaEnSeparador(ruta) && ruta.size() > LargoDeRaiz(ruta) ? ruta.substr(0, ruta.size() - 1) : ruta;
}

}  // namespace zev
