// What a path the user names to the key tools is, its links followed by
// hand; an output, a database and their removal by what is there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "keycheck/common/basedatos.h"
#include "keycheck/common/rutas.h"
#include "keycheck/common/salida_provisional.h"
#include "tests/keycheck/apoyo.h"
#include "tests/support/dir_temporal.h"

namespace zev::test {
namespace {

namespace fs = std::filesystem;
using keycheck::Nombrado;
using Clase = keycheck::Nombrado::Clase;

struct Caso {
  const char* nombre;
  // Makes what "x" names in the folder `d`, which has a folder "otra".
  void (*prepara)(const std::string& d);
  Clase clase;
  const char* ruta;  // what QueNombra gives, inside `d`
  int error;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

const Caso kCasos[] = {
    {"Nada", [](const std::string&) {}, Clase::kNada, "x", 0},
    {"Archivo", [](const std::string& d) { EscribeArchivo(d + "/x", ""); }, Clase::kArchivo, "x", 0},
    {"EnlaceRelativo",
     [](const std::string& d) {
       EscribeArchivo(d + "/otra/f", "");
       fs::create_symlink("otra/f", d + "/x");
     },
     Clase::kArchivo, "otra/f", 0},
    {"EnlaceAbsoluto",
     [](const std::string& d) {
       EscribeArchivo(d + "/otra/f", "");
       fs::create_symlink(d + "/otra/f", d + "/x");
     },
     Clase::kArchivo, "otra/f", 0},
    // Each link's text is taken against its own folder.
    {"Cadena",
     [](const std::string& d) {
       EscribeArchivo(d + "/otra/f", "");
       EscribeArchivo(d + "/f", "");
       fs::create_symlink("f", d + "/otra/y");
       fs::create_symlink("otra/y", d + "/x");
     },
     Clase::kArchivo, "otra/f", 0},
    {"CadenaColgante",
     [](const std::string& d) {
       fs::create_symlink("nuevo", d + "/otra/y");
       fs::create_symlink("otra/y", d + "/x");
     },
     Clase::kNada, "otra/nuevo", 0},
    {"EnlaceEnUnaCarpetaQueFalta", [](const std::string& d) { fs::create_symlink("falta/f", d + "/x"); },
     Clase::kNada, "falta/f", 0},
    {"Bucle", [](const std::string& d) { fs::create_symlink("x", d + "/x"); }, Clase::kFalla, "x", ELOOP},
    {"Fifo", [](const std::string& d) { HazNodo(Nodo::kFifo, d + "/x", d + "/otra"); }, Clase::kFlujo, "x",
     0},
    {"EnlaceAFifo", [](const std::string& d) { HazNodo(Nodo::kEnlaceAFifo, d + "/x", d + "/otra"); },
     Clase::kFlujo, "x", 0},
    {"Carpeta", [](const std::string& d) { fs::create_directory(d + "/x"); }, Clase::kOtra, "x", EISDIR},
    {"Socket", [](const std::string& d) { HazNodo(Nodo::kSocket, d + "/x", d + "/otra"); }, Clase::kOtra, "x",
     ENXIO},
};

class QueNombraCasos : public ::testing::TestWithParam<Caso> {
 protected:
  DirTemporal dir;
};

TEST_P(QueNombraCasos, SigueLosEnlaces) {
  const Caso& c = GetParam();
  fs::create_directory(dir / "otra");
  c.prepara(dir.Ruta());
  const Nombrado n = keycheck::QueNombra(dir / "x");
  EXPECT_EQ(n.clase, c.clase);
  EXPECT_EQ(n.ruta, dir / c.ruta);
  EXPECT_EQ(n.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Casos, QueNombraCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Links that lead back to themselves end the walk, however it is reached.
TEST(ResuelveEnlaces, Bucle) {
  DirTemporal dir;
  fs::create_symlink("y", dir / "x");
  fs::create_symlink("x", dir / "y");
  std::string final;
  ::alarm(60);  // a walk without end: the test fails rather than hangs
  EXPECT_FALSE(keycheck::ResuelveEnlaces(dir / "x", final));
  ::alarm(0);
  EXPECT_EQ(errno, ELOOP);
}

// A link the system follows elsewhere than its text says (that of an open
// file no longer there: "<path> (deleted)") names no file that could be
// replaced, nor one to make under that text.
TEST(QueNombra, ArchivoAbiertoYaBorrado) {
  DirTemporal dir;
  const std::string borrado = dir / "borrado";
  const int fd = ::open(borrado.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::unlink(borrado.c_str()), 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(fd), dir / "x");
  const Nombrado n = keycheck::QueNombra(dir / "x");
  ::close(fd);
  EXPECT_EQ(n.clase, Clase::kFalla);
  EXPECT_EQ(n.ruta, dir / "x");
}

// A FIFO that a file replaced between the look at the path and its
// opening: the file is not written into in place.
TEST(SalidaProvisional, FlujoQueUnArchivoReemplaza) {
  DirTemporal dir;
  const std::string ruta = dir / "salida";
  ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
  keycheck::SalidaProvisional salida(ruta);
  ASSERT_TRUE(salida.EsFlujo());
  fs::remove(ruta);
  EscribeArchivo(ruta, "ajeno\n");
  EXPECT_FALSE(salida.Crea());
  EXPECT_EQ(LeeArchivo(ruta), "ajeno\n");
}

// An output into a FIFO that is dropped (a run that fails) stops writing:
// what it still buffers never reaches the reader.
TEST(SalidaProvisional, FlujoDescartado) {
  DirTemporal dir;
  const std::string ruta = dir / "salida";
  ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
  LectorFifo lector(ruta);
  {
    keycheck::SalidaProvisional salida(ruta);
    ASSERT_TRUE(salida.Crea());
    ASSERT_GE(std::fputs("k|1\n", salida.get()), 0);
    salida.Descarta();
  }
  EXPECT_EQ(lector.Termina(), "");
  EXPECT_EQ(QueHay(ruta), "fifo");
}

// What a database is opened on: a FIFO there, or anything but a file at
// the name the library makes it under, stays and fails the opening (the
// library would otherwise wait on it for ever).
TEST(BaseDatos, SoloSobreUnArchivo) {
  DirTemporal dir;
  for (const char* nodo : {"testdb.db", "__db.testdb.db"}) {
    SCOPED_TRACE(nodo);
    ASSERT_EQ(::mkfifo((dir / nodo).c_str(), 0600), 0);
    keycheck::BaseDatos db;
    ASSERT_EQ(db.Crear(0), 0);
    ::alarm(60);
    EXPECT_NE(db.Abrir(dir / "testdb.db"), 0);
    ::alarm(0);
    EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{nodo});
    fs::remove(dir / nodo);
  }
}

// A database through a link: the file it names goes, with the provisional
// name in that file's folder; the link, and a provisional name beside it,
// stay.
TEST(BaseDatos, BorraLoQueNombraUnEnlace) {
  DirTemporal dir;
  fs::create_directory(dir / "otra");
  EscribeArchivo(dir / "otra/b.db", "");
  EscribeArchivo(dir / "otra/__db.b.db", "");
  EscribeArchivo(dir / "__db.testdb.db", "");
  fs::create_symlink("otra/b.db", dir / "testdb.db");
  keycheck::BorraBase(dir / "testdb.db");
  EXPECT_EQ(Listado(dir / "otra"), std::vector<std::string>{});
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{"__db.testdb.db", "otra", "testdb.db"}));
  EXPECT_EQ(QueHay(dir / "testdb.db"), "enlace -> otra/b.db");
}

}  // namespace
}  // namespace zev::test
