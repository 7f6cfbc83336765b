#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sintaxis_ruta.h"

namespace zev {
namespace {

// The root each path begins with, and whether it lies on a share.
TEST(SintaxisRuta, RaizDeUnaRuta) {
  struct Caso {
    std::string ruta, raiz;
    bool red;
  };
#ifdef _WIN32
  const std::vector<Caso> casos = {
      {"C:\\Datos", "C:\\", false},
      {"C:/Datos", "C:/", false},
      {"C:Datos", "C:", false},  // that drive's working folder
      {"\\Datos", "\\", false},
      {"/Datos", "/", false},
      {"Datos", "", false},
      {"", "", false},
      {"\\\\servidor\\recurso\\Datos\\2024", "\\\\servidor\\recurso\\", true},
      {"\\\\servidor\\recurso\\", "\\\\servidor\\recurso\\", true},
      {"\\\\servidor\\recurso", "\\\\servidor\\recurso", true},
      {"//servidor/recurso/Datos", "//servidor/recurso/", true},
      {"\\/servidor/recurso\\Datos", "\\/servidor/recurso\\", true},
      {"\\\\servidor", "\\\\servidor", true},  // no share: never a folder
      {"\\\\servidor\\", "\\\\servidor\\", true},
      {"\\\\.servidor\\recurso\\x", "\\\\.servidor\\recurso\\", true},  // a server's name, not "\\.\"
      // The devices' namespace: never a share.
      {"\\\\?\\C:\\Datos", "\\", false},
      {"\\\\?\\UNC\\servidor\\recurso", "\\", false},
      {"\\\\.\\pipe\\x", "\\", false},
      {"//./NUL", "/", false},
      {"\\\\.", "\\", false},
      {"\\\\?", "\\", false},
  };
#else
  const std::vector<Caso> casos = {
      {"/datos", "/", false},
      {"//servidor/recurso", "/", false},    // "//x" is "/x"
      {"\\\\servidor\\recurso", "", false},  // "\" is part of a name
      {"datos", "", false},
      {"", "", false},
  };
#endif
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    EXPECT_EQ(c.ruta.substr(0, LargoDeRaiz(c.ruta)), c.raiz);
    EXPECT_EQ(EsRutaAbsoluta(c.ruta), !c.raiz.empty());
    EXPECT_EQ(EsRutaDeRed(c.ruta), c.red);
  }
}

// One trailing separator goes, never a root's own.
TEST(SintaxisRuta, SinSeparadorFinalDeUnRecurso) {
  struct Caso {
    std::string ruta, sin;
  };
#ifdef _WIN32
  const std::vector<Caso> casos = {
      {"\\\\servidor\\recurso\\", "\\\\servidor\\recurso\\"},
      {"//servidor/recurso/", "//servidor/recurso/"},
      {"\\\\servidor\\recurso", "\\\\servidor\\recurso"},
      {"\\\\servidor\\recurso\\Datos\\", "\\\\servidor\\recurso\\Datos"},
      {"\\\\servidor\\", "\\\\servidor\\"},
  };
#else
  const std::vector<Caso> casos = {{"//servidor/recurso/", "//servidor/recurso"}};
#endif
  for (const Caso& c : casos) EXPECT_EQ(SinSeparadorFinal(c.ruta), c.sin) << c.ruta;
}

}  // namespace
}  // namespace zev
