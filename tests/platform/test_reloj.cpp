/*
 * Tests the date and time formats, the system clock's local time, and the path helpers: the
 * executable's folder, removing a trailing separator, joining a folder and a name, and telling
 * files from folders. Most tests are tables of cases checked in a loop, with separate tables under
 * _WIN32 where separators and drive letters change the answers.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/entorno.h"
#include "platform/reloj.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/procesos.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

TEST(Reloj, Formatos) {
  struct Caso {
    FechaHora t;
    const char *hoy, *fechaRep, *horaRep, *fechaNom, *horaNom;
  };
  // First case: year 2021, month 3, day 1 at 07:05:09.250 gives HoyCorto "03/01/2021" (month
  // first), FechaReporte "01/03/2021" (day first) and FechaNombre "01032021"; no format shows the
  // milliseconds, and year 999 is padded to "0999".
  const std::vector<Caso> casos = {
      {{2021, 3, 1, 7, 5, 9, 250}, "03/01/2021", "01/03/2021", "07:05:09", "01032021", "070509"},
      {{2024, 12, 31, 23, 59, 59, 999}, "12/31/2024", "31/12/2024", "23:59:59", "31122024", "235959"},
      {{2000, 1, 1, 0, 0, 0, 0}, "01/01/2000", "01/01/2000", "00:00:00", "01012000", "000000"},
      {{999, 10, 15, 12, 30, 0, 5}, "10/15/0999", "15/10/0999", "12:30:00", "15100999", "123000"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.hoy);
    EXPECT_EQ(HoyCorto(c.t), c.hoy);
    EXPECT_EQ(FechaReporte(c.t), c.fechaRep);
    EXPECT_EQ(HoraReporte(c.t), c.horaRep);
    EXPECT_EQ(FechaNombre(c.t), c.fechaNom);
    EXPECT_EQ(HoraNombre(c.t), c.horaNom);
  }
}

TEST(Reloj, SistemaDaLaHoraLocal) {
  RelojSistema reloj;
  // The clock Ahora reads: time() may lag it by a tick of a coarser clock.
  const auto segundos = [] {
    return static_cast<time_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
  // Ahora is bracketed by two readings, so its second is one of antes through despues, usually one
  // or two values.
  time_t antes = segundos();
  FechaHora t = reloj.Ahora();
  time_t despues = segundos();
  bool coincide = false;
  // Each candidate second is turned into local time with localtime_r; any field-by-field match
  // passes.
  for (time_t s = antes; s <= despues; ++s) {
    tm l{};
    localtime_r(&s, &l);
    coincide = coincide || (t.anio == l.tm_year + 1900 && t.mes == l.tm_mon + 1 && t.dia == l.tm_mday &&
                            t.hora == l.tm_hour && t.minuto == l.tm_min && t.segundo == l.tm_sec);
  }
  EXPECT_TRUE(coincide) << FechaReporte(t) << " " << HoraReporte(t);
  EXPECT_GE(t.milisegundo, 0);
  EXPECT_LE(t.milisegundo, 999);
}

TEST(Entorno, DirectorioEjecutable) {
  std::string dir = DirectorioEjecutable();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::path(dir).is_absolute()) << dir;
  // With no trailing separator, a name can be appended after exactly one separator.
  EXPECT_FALSE(TerminaEnSeparador(dir)) << dir;
#ifdef _WIN32
  EXPECT_EQ(dir.find('/'), std::string::npos) << dir;  // written with "\" only
#endif
  EXPECT_TRUE(ExisteDirectorio(dir));
  // this test program's own folder
  EXPECT_TRUE(ExisteArchivo(UneRuta(dir, so::NombreDePrograma("test_platform"))));
}

// One trailing separator goes, never a root's own.
TEST(Entorno, SinSeparadorFinal) {
  struct Caso {
    std::string ruta, sin;
  };
#ifndef _WIN32
  // "//" reduces to the root "/"; a backslash is no separator here, so "a\" is kept as it is.
  const std::vector<Caso> casos = {{"/", "/"},   {"//", "/"},    {"/a/", "/a"},
                                   {"/a", "/a"}, {"a\\", "a\\"}, {"", ""}};
#else
  // Drive roots "E:\" and "E:/" and the bare drive "E:" keep their form; either separator is
  // removed after a name.
  const std::vector<Caso> casos = {
      {"E:\\", "E:\\"},    {"E:/", "E:/"}, {"E:", "E:"}, {"E:\\a\\", "E:\\a"},
      {"E:\\a/", "E:\\a"}, {"\\", "\\"},   {"a\\", "a"}, {"", ""},
  };
#endif
  for (const Caso& c : casos) EXPECT_EQ(SinSeparadorFinal(c.ruta), c.sin) << c.ruta;
}

TEST(Entorno, UneRuta) {
  struct Caso {
    std::string dir, nombre, ruta;
  };
#ifndef _WIN32
  // A separator at the seam counts once: "/opt/zev" + "/x" gives "/opt/zev/x"; an empty folder
  // gives the name alone, and an empty name still leaves the separator.
  const std::vector<Caso> casos = {
      {"/opt/zev", "tp.zip", "/opt/zev/tp.zip"},
      {"/", "tp.zip", "/tp.zip"},
      {"/media/usb/", "x.txt", "/media/usb/x.txt"},
      {"/opt/zev", "/x", "/opt/zev/x"},
      {"/opt/zev/", "/x", "/opt/zev/x"},
      {"rel", "a b.txt", "rel/a b.txt"},
      {"", "tp.zip", "tp.zip"},
      {"/opt/zev", "", "/opt/zev/"},
  };
  const char* const programa = "/opt/zev";
  const char* const enPrograma = "/opt/zev/Prmtrs.zip";
#else
  // Joined with "\"; either separator at the seam counts once.
  const std::vector<Caso> casos = {
      {"C:\\ZEV", "tp.zip", "C:\\ZEV\\tp.zip"},
      {"C:\\", "tp.zip", "C:\\tp.zip"},
      {"E:/", "x.txt", "E:/x.txt"},
      {"C:\\ZEV", "\\x", "C:\\ZEV\\x"},
      {"C:\\ZEV\\", "/x", "C:\\ZEV\\x"},
      {"C:/ZEV", "a b.txt", "C:/ZEV\\a b.txt"},
      {"rel", "a b.txt", "rel\\a b.txt"},
      {"E:", "x.txt", "E:x.txt"},  // in the drive's working folder
      {"E:d", "x.txt", "E:d\\x.txt"},
      {"\\\\srv\\c", "x.txt", "\\\\srv\\c\\x.txt"},
      {"", "tp.zip", "tp.zip"},
      {"C:\\ZEV", "", "C:\\ZEV\\"},
  };
  const char* const programa = "C:\\ZEV";
  const char* const enPrograma = "C:\\ZEV\\Prmtrs.zip";
#endif
  for (const auto& c : casos) EXPECT_EQ(UneRuta(c.dir, c.nombre), c.ruta) << c.dir << " + " << c.nombre;
  // Ruta places a name in the folder set in dirPrograma.
  Entorno e;
  e.dirPrograma = programa;
  EXPECT_EQ(e.Ruta("Prmtrs.zip"), enPrograma);
}

#ifndef _WIN32
TEST(Entorno, ExisteArchivoYDirectorio) {
  test::DirTemporal dt;
  test::EscribeArchivo(dt / "f", "x");
  ASSERT_EQ(mkdir((dt / "d").c_str(), 0777), 0);
  ASSERT_EQ(symlink((dt / "f").c_str(), (dt / "enlace_f").c_str()), 0);
  ASSERT_EQ(symlink((dt / "d").c_str(), (dt / "enlace_d").c_str()), 0);
  // "roto" is a link to a name that does not exist.
  ASSERT_EQ(symlink((dt / "nada").c_str(), (dt / "roto").c_str()), 0);
  struct Caso {
    std::string ruta;
    bool archivo, directorio;
  };
  // Links are followed, so a link counts as what it leads to; a dangling link, a path under a file
  // and the empty path are neither a file nor a folder.
  const std::vector<Caso> casos = {
      {dt / "f", true, false},         {dt / "d", false, true},     {dt / "enlace_f", true, false},
      {dt / "enlace_d", false, true},  {dt / "roto", false, false}, {dt / "nada", false, false},
      {dt / "f/dentro", false, false}, {"", false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta);
    EXPECT_EQ(ExisteArchivo(c.ruta), c.archivo);
    EXPECT_EQ(ExisteDirectorio(c.ruta), c.directorio);
  }
}
#else
ZEV_SOLO_POSIX(Entorno, ExisteArchivoYDirectorio, "symbolic and hard links")
#endif

}  // namespace
}  // namespace zev
