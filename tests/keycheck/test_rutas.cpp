// An output and a database at the paths the user names to the key tools,
// and their removal, by what is there (zev::QueNombra).
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#endif
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "keycheck/common/basedatos.h"
#include "keycheck/common/salida_provisional.h"
#include "platform/so/archivos.h"
#include "tests/keycheck/apoyo.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

namespace fs = std::filesystem;

// A FIFO that a file replaced between the look at the path and its
// opening: the file is not written into in place.
#ifndef _WIN32
TEST(SalidaProvisional, FlujoQueUnArchivoReemplaza) {
  DirTemporal dir;
  const std::string ruta = dir / "salida";
  ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
  keycheck::SalidaProvisional salida(QueNombra(ruta));
  ASSERT_TRUE(salida.AlPaso());
  fs::remove(ruta);
  EscribeArchivo(ruta, "ajeno\n");
  EXPECT_FALSE(salida.Crea());
  EXPECT_EQ(LeeArchivo(ruta), "ajeno\n");
}
#else
ZEV_SOLO_POSIX(SalidaProvisional, FlujoQueUnArchivoReemplaza, "FIFOs")
#endif

// An output into a FIFO that is dropped (a run that fails) stops writing:
// what it still buffers never reaches the reader.
#ifndef _WIN32
TEST(SalidaProvisional, FlujoDescartado) {
  DirTemporal dir;
  const std::string ruta = dir / "salida";
  ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
  LectorFifo lector(ruta);
  {
    keycheck::SalidaProvisional salida(QueNombra(ruta));
    ASSERT_TRUE(salida.Crea());
    ASSERT_GE(std::fputs("k|1\n", salida.get()), 0);
    salida.Descarta();
  }
  EXPECT_EQ(lector.Termina(), "");
  EXPECT_EQ(QueHay(ruta), "fifo");
}
#else
ZEV_SOLO_POSIX(SalidaProvisional, FlujoDescartado, "FIFOs")
#endif

// An output through a descriptor of this process (a link to
// /proc/self/fd/N): written through it, after what its file held, never
// truncated; dropped, what it still buffers never reaches the file. A
// descriptor closed and reused for another file since the path was looked
// at is not written into.
TEST(SalidaProvisional, PorDescriptor) {
  DirTemporal dir;
  const std::string registro = dir / "registro.txt";
  EscribeArchivo(registro, "antes\n");
  const int fd = so::Abre(registro.c_str(), so::kEscritura | so::kAnade);
  ASSERT_GE(fd, 0);
#ifndef _WIN32
  const std::string enlace = "/proc/self/fd/" + std::to_string(fd);
  const std::string ruta = dir / "salida";
  fs::create_symlink(enlace, ruta);
#else
  const std::string ruta = so::RutaDeDescriptor(fd);  // Windows: the seam's path itself, no link
#endif
  {
    keycheck::SalidaProvisional salida(QueNombra(ruta));
    ASSERT_TRUE(salida.AlPaso());
    ASSERT_TRUE(salida.Crea());
    ASSERT_GE(std::fputs("k|1\n", salida.get()), 0);
    salida.Descarta();
  }
  EXPECT_EQ(LeeArchivo(registro), "antes\n");
  {
    keycheck::SalidaProvisional salida(QueNombra(ruta));
    ASSERT_TRUE(salida.Crea());
    ASSERT_GE(std::fputs("k|2\n", salida.get()), 0);
    EXPECT_TRUE(salida.Publica());
  }
  EXPECT_EQ(LeeArchivo(registro), "antes\nk|2\n");
#ifndef _WIN32
  EXPECT_EQ(QueHay(dir / "salida"), "enlace -> " + enlace);
#endif

  keycheck::SalidaProvisional salida(QueNombra(ruta));
  EscribeArchivo(dir / "otro.txt", "ajeno\n");
  const int otro = so::Abre((dir / "otro.txt").c_str(), so::kEscritura | so::kAnade);
  ASSERT_GE(otro, 0);
  ASSERT_NE(::dup2(otro, fd), -1);  // the C runtime of Windows gives 0
  ::close(otro);
  EXPECT_FALSE(salida.Crea());
  EXPECT_EQ(salida.Error(), EEXIST);
  EXPECT_EQ(LeeArchivo(dir / "otro.txt"), "ajeno\n");
  ::close(fd);
}

// Another process's descriptor (a link to /proc/<pid>/fd/N): the path
// opened as it stands, appending, never truncated: what the file held stays
// before the output.
#ifndef _WIN32
TEST(SalidaProvisional, DescriptorDeOtroProceso) {
  DirTemporal dir;
  const std::string registro = dir / "registro.txt";
  EscribeArchivo(registro, "antes\n");
  const int fd = ::open(registro.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const pid_t otro = ::fork();
  ASSERT_GE(otro, 0);
  if (otro == 0) {
    ::pause();
    ::_exit(0);
  }
  ::close(fd);
  fs::create_symlink("/proc/" + std::to_string(otro) + "/fd/" + std::to_string(fd), dir / "salida");
  {
    keycheck::SalidaProvisional salida(QueNombra(dir / "salida"));
    ASSERT_TRUE(salida.AlPaso());
    ASSERT_TRUE(salida.Crea()) << salida.Error();
    ASSERT_GE(std::fputs("k|2\n", salida.get()), 0);
    EXPECT_TRUE(salida.Publica());
  }
  ::kill(otro, SIGKILL);
  ::waitpid(otro, nullptr, 0);
  EXPECT_EQ(LeeArchivo(registro), "antes\nk|2\n");
}
#else
ZEV_SOLO_POSIX(SalidaProvisional, DescriptorDeOtroProceso,
               "another process made by fork, named by /proc/<pid>/fd")
#endif

// The earlier output removed is the file the path named as the run
// started: one that took its name since, the input among them, stays; and
// an output is never named over what the input named.
TEST(SalidaProvisional, PorLaIdentidadDeLaRespuesta) {
  DirTemporal dir;
  EscribeArchivo(dir / "entrada", "k|1\n");
  EscribeArchivo(dir / "salida", "anterior\n");
  const Nombrado entrada = QueNombra(dir / "entrada");
  const Nombrado salida = QueNombra(dir / "salida");
  fs::remove(dir / "salida");
  fs::create_hard_link(dir / "entrada", dir / "salida");
  keycheck::BorraSalidaAnterior(salida);
  EXPECT_TRUE(fs::equivalent(dir / "entrada", dir / "salida"));
  keycheck::SalidaProvisional nueva(salida);
  ASSERT_TRUE(nueva.Crea());
  ASSERT_GE(std::fputs("k|2\n", nueva.get()), 0);
  EXPECT_FALSE(nueva.Publica({&entrada}));
  EXPECT_EQ(nueva.Error(), EEXIST);
  EXPECT_EQ(LeeArchivo(dir / "entrada"), "k|1\n");
  EXPECT_TRUE(fs::equivalent(dir / "entrada", dir / "salida"));
}

// What a database is opened on: a FIFO there (a folder on Windows, which
// has no FIFOs), or anything but a file at the name the library makes it
// under, stays and fails the opening (the library would otherwise wait on
// a FIFO for ever); so does one put at the name after the run looked at it.
// The case runs in a process of its own that a deadline ends.
TEST(BaseDatos, SoloSobreUnArchivo) {
  const auto pon = [](const std::string& ruta) {
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
#else
    ASSERT_TRUE(fs::create_directory(ruta));
#endif
  };
  EnProcesoPropio(60, [&] {
    DirTemporal dir;
    struct Caso {
      const char* nodo;
      bool despues;  // made after the path was looked at
    };
    for (const Caso c : {Caso{"testdb.db", false}, Caso{"__db.testdb.db", false}, Caso{"testdb.db", true}}) {
      SCOPED_TRACE(std::string(c.nodo) + (c.despues ? " después" : ""));
      if (!c.despues) pon(dir / c.nodo);
      const Nombrado base = QueNombra(dir / "testdb.db");
      if (c.despues) pon(dir / c.nodo);
      keycheck::BaseDatos db;
      ASSERT_EQ(db.Crear(0), 0);
      testing::internal::CaptureStderr();
      EXPECT_NE(db.Abrir(dir / "testdb.db", base), 0);
      EXPECT_NE(testing::internal::GetCapturedStderr().find("testdb.db"), std::string::npos);
      EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{c.nodo});
      fs::remove(dir / c.nodo);
    }
  });
}

// A database through a link: the file it names goes, with the provisional
// name in that file's folder; the link, and a provisional name beside it,
// stay.
#ifndef _WIN32
TEST(BaseDatos, BorraLoQueNombraUnEnlace) {
  DirTemporal dir;
  fs::create_directory(dir / "otra");
  EscribeArchivo(dir / "otra/b.db", "");
  EscribeArchivo(dir / "otra/__db.b.db", "");
  EscribeArchivo(dir / "__db.testdb.db", "");
  fs::create_symlink("otra/b.db", dir / "testdb.db");
  keycheck::BorraBase(QueNombra(dir / "testdb.db"));
  EXPECT_EQ(Listado(dir / "otra"), std::vector<std::string>{});
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{"__db.testdb.db", "otra", "testdb.db"}));
  EXPECT_EQ(QueHay(dir / "testdb.db"), "enlace -> otra/b.db");
}
#else
ZEV_SOLO_POSIX(BaseDatos, BorraLoQueNombraUnEnlace, "symbolic links")
#endif

// The database made is known by the file the library made (never by a
// descriptor the library does not have, such as the standard input's), and
// so is the file a failed run removes.
TEST(BaseDatos, LaHechaEsLaQueSeBorra) {
  DirTemporal dir;
  const std::string ruta = dir / "testdb.db";
  keycheck::BaseDatos db;
  ASSERT_EQ(db.Crear(0), 0);
  ASSERT_EQ(db.Abrir(ruta, QueNombra(ruta)), 0);
  ASSERT_EQ(db.Poner("k", "k|1\n"), 0);
  ASSERT_EQ(db.Hecha().clase, Nombrado::Clase::kArchivo);
  EXPECT_TRUE(MismoDestino(db.Hecha(), QueNombra(ruta)));
  EXPECT_FALSE(MismoDestino(db.Hecha(), NombraDescriptor(so::kEntradaEstandar)));
  ASSERT_EQ(db.Cerrar(), 0);
  EXPECT_EQ(VuelcaBase(ruta), (Registros{{"k", "k|1\n"}}));
  keycheck::BorraBase(db.Hecha());
  EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zev::test
