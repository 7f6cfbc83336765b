// The run's openings of its data files: one per file, whatever path names
// it, and the one reading that fixes its bytes.
#ifndef _WIN32
#include <dirent.h>
#endif
#include <gtest/gtest.h>

#include <string>

#include "engine/lectura.h"
#include "platform/errors.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/marca.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::ErrorDe;
using test::EscribeArchivo;
using test::MarcaDe;

#ifndef _WIN32
// Descriptors the process holds open.
int Abiertos() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n;
}
#endif

// Whether a complete reading fixed the file's bytes: proving a reading
// against nothing is error 5.
bool Fijada(const ArchivoDelRun& a) {
  try {
    a.Prueba(Marca{});
  } catch (const ArchivoCambiado&) {
  } catch (const RuntimeError& e) {
    if (e.Number() == 5) return false;
    throw;
  }
  return true;
}

TEST(ArchivoDelRun, PruebaAntesDeFijarEsError5) {
  DirTemporal dir;
  EscribeArchivo(dir / "a.txt", "uno\r\n");
  ArchivoDelRun a(dir / "a.txt");
  EXPECT_FALSE(Fijada(a));
  const RuntimeError e = ErrorDe([&] { a.Prueba(MarcaDe("uno\r\n")); });
  EXPECT_EQ(e.Number(), 5);
  EXPECT_NE(e.Description().find(dir / "a.txt"), std::string::npos) << e.Description();
  EXPECT_FALSE(Fijada(a));
}

// The first complete reading fixes the bytes; every later one, through
// either call, is proven against them.
TEST(ArchivoDelRun, LaPrimeraLecturaFijaYLasDemasSePrueban) {
  DirTemporal dir;
  EscribeArchivo(dir / "a.txt", "uno\r\n");
  const Marca uno = MarcaDe("uno\r\n"), otro = MarcaDe("otro\r\n");
  struct Caso {
    const char* nombre;
    bool porFijaOPrueba;  // the later reading through FijaOPrueba, else Prueba
    Marca leida;
    bool cambiado;
  };
  const Caso casos[] = {
      {"FijaOPruebaIgual", true, uno, false},
      {"FijaOPruebaOtra", true, otro, true},
      {"PruebaIgual", false, uno, false},
      {"PruebaOtra", false, otro, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ArchivoDelRun a(dir / "a.txt");
    a.FijaOPrueba(uno);
    EXPECT_TRUE(Fijada(a));
    bool cambio = false;
    try {
      if (c.porFijaOPrueba)
        a.FijaOPrueba(c.leida);
      else
        a.Prueba(c.leida);
    } catch (const ArchivoCambiado& ex) {
      cambio = true;
      EXPECT_EQ(ex.Ruta(), dir / "a.txt");
    }
    EXPECT_EQ(cambio, c.cambiado);
    // What was fixed stays: the first reading, not the one refused.
    EXPECT_NO_THROW(a.Prueba(uno));
  }
}

#ifndef _WIN32
// Every spelling of one file gives its one opening, and the bytes fixed
// through one are proven through another; another file is another opening.
TEST(ArchivosDelRun, DosNombresDeUnArchivoUnaApertura) {
  DirTemporal dir;
  EscribeArchivo(dir / "a.txt", "uno\r\n");
  EscribeArchivo(dir / "b.txt", "uno\r\n");
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "a.txt").c_str(), (dir / "enlace.txt").c_str()), 0);
  ASSERT_EQ(::link((dir / "a.txt").c_str(), (dir / "sub/duro.txt").c_str()), 0);

  ArchivosDelRun archivos;
  ArchivoDelRun& a = archivos.De(dir / "a.txt");
  a.FijaOPrueba(MarcaDe("uno\r\n"));
  const int abiertos = Abiertos();
  for (const std::string& otro : {dir / "./a.txt", dir.Ruta() + "//a.txt", dir / "sub/../a.txt",
                                  dir / "enlace.txt", dir / "sub/duro.txt"}) {
    SCOPED_TRACE(otro);
    ArchivoDelRun& b = archivos.De(otro);
    EXPECT_EQ(&b, &a);
    EXPECT_TRUE(Fijada(b));
    EXPECT_THROW(b.FijaOPrueba(MarcaDe("dos\r\n")), ArchivoCambiado);
    EXPECT_EQ(&archivos.De(otro), &a);  // found again by its spelling
  }
  EXPECT_EQ(Abiertos(), abiertos);  // each new opening was closed

  ArchivoDelRun& b = archivos.De(dir / "b.txt");
  EXPECT_NE(&b, &a);
  EXPECT_FALSE(Fijada(b));
  EXPECT_EQ(Abiertos(), abiertos + 1);

  archivos.Cierra();
  EXPECT_EQ(Abiertos(), abiertos - 1);
  // Closed and forgotten: asked again, a path is a new opening, its bytes
  // not fixed.
  EXPECT_FALSE(Fijada(archivos.De(dir / "a.txt")));
  EXPECT_EQ(Abiertos(), abiertos);
}
#else
ZEV_SOLO_POSIX(ArchivosDelRun, DosNombresDeUnArchivoUnaApertura, "symbolic and hard links")
#endif

// A path that cannot be opened leaves nothing behind: asked again, it is
// opened again.
TEST(ArchivosDelRun, UnaRutaQueFallaNoQueda) {
  DirTemporal dir;
  ArchivosDelRun archivos;
  EXPECT_EQ(ErrorDe([&] { archivos.De(dir / "falta.txt"); }).Number(), 53);
  EscribeArchivo(dir / "falta.txt", "x");
  EXPECT_FALSE(Fijada(archivos.De(dir / "falta.txt")));
}

}  // namespace
}  // namespace zev
