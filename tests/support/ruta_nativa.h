// Paths a test writes with "/", in the form the program writes them: with
// the system's separator (kSeparador: "\" on Windows).
#pragma once
#include <filesystem>
#include <string>

#include "platform/sintaxis_ruta.h"

namespace zev::test {

inline std::string Nativa(std::string ruta) {
  for (char& c : ruta)
    if (c == '/') c = kSeparador;
  return ruta;
}

// The root that "/" names: on Windows that of the working folder's drive
// ("Z:\").
inline std::string RaizDeTrabajo() {
#ifdef _WIN32
  return std::filesystem::current_path().root_path().string();
#else
  return "/";
#endif
}

}  // namespace zev::test
