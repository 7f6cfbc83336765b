/*
 * Tests EjecutaProceso, which runs a program from an argument vector and returns its exit code,
 * and BibliotecaDinamica, which loads a shared library by path and looks up symbols in it.
 * Programa writes a shell script that records its arguments in a file and exits with a chosen
 * code, so one run checks both the exit code and how the arguments arrived. Numero runs a program
 * that should fail to start and returns the number of the RuntimeError raised. Tests that need
 * POSIX are registered through ZEV_SOLO_POSIX on Windows instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::LeeArchivo;

// A program that writes each of its arguments on a line of the file named
// by the first one, and ends with the code named by the second.
std::string Programa(const std::string& ruta) {
  // The first two arguments are the output file and the exit code; "shift 2" drops them so "$@"
  // holds only the rest, ": >" empties the file on each run, and printf '%s\n' writes each
  // argument as it is, without reading backslashes in it.
  EscribeArchivo(ruta,
                 "#!/bin/sh\n"
                 "out=\"$1\"; code=\"$2\"; shift 2\n"
                 ": > \"$out\"\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                 "exit \"$code\"\n");
  ::chmod(ruta.c_str(), 0755);
  // The same path is returned, so the call can be used directly as the program's name.
  return ruta;
}

// Returns 0 when the program started, so a test expecting a nonzero number fails; when it did not
// start, the description must mention it could not be started.
int Numero(const std::vector<std::string>& args) {
  try {
    EjecutaProceso(args);
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.Description().find("No se pudo iniciar el programa"), std::string::npos) << e.what();
    return e.Number();
  }
  return 0;
}

#ifndef _WIN32
TEST(EjecutaProceso, DevuelveElCodigoDeSalida) {
  DirTemporal dir;
  const std::string prog = Programa(dir / "prog");
  // 255 is the largest code that fits in an exit status.
  for (int codigo : {0, 1, 7, 255}) {
    SCOPED_TRACE(codigo);
    EXPECT_EQ(EjecutaProceso({prog, dir / "out", std::to_string(codigo)}), codigo);
  }
  // A child killed by signal 9 is reported as 128 plus the signal, 137, as a shell reports it.
  EXPECT_EQ(EjecutaProceso({"/bin/sh", "-c", "kill -9 $$"}), 128 + 9);
}
#else
ZEV_SOLO_POSIX(EjecutaProceso, DevuelveElCodigoDeSalida, "shell scripts as programs")
#endif

#ifndef _WIN32
// No shell in between: blanks, quotes and shell characters reach the
// program intact, and nothing in them runs.
TEST(EjecutaProceso, LosArgumentosLleganIntactos) {
  DirTemporal dir;
  // Blanks, ";", "$(...)", "&" and quotes in the folder would split the path or run commands if a
  // shell read it.
  const std::string carpeta = dir / "con blancos; $(x) & 'y'";
  ASSERT_EQ(::mkdir(carpeta.c_str(), 0755), 0);
  const std::string prog = Programa(carpeta + "/mi prog");
  const std::string salida = carpeta + "/sal ida.txt";
  // This file exists only if one of the arguments below is run as a command.
  const std::string trampa = dir / "trampa";
  // The empty string must still arrive as an argument of its own, giving an empty line; the last
  // argument holds bytes above 127.
  const std::vector<std::string> args = {
      "dos  blancos ",
      "\"1,2,4,5,6\"",
      "; touch " + trampa,
      "$(touch " + trampa + ")",
      "`touch " + trampa + "`",
      "a|b > c < d * ?",
      "",
      "\xD1"
      "and\xFA",
  };
  // The script takes the output path and the exit code first, so these two come before the
  // arguments under test.
  std::vector<std::string> todos = {prog, salida, "3"};
  todos.insert(todos.end(), args.begin(), args.end());
  EXPECT_EQ(EjecutaProceso(todos), 3);
  std::string esperado;
  // Each argument on its own line, in order, is what the script writes.
  for (const std::string& a : args) esperado += a + "\n";
  EXPECT_EQ(LeeArchivo(salida), esperado);
  EXPECT_FALSE(ExisteArchivo(trampa));
}
#else
ZEV_SOLO_POSIX(EjecutaProceso, LosArgumentosLleganIntactos, "a shell script as the program")
#endif

#ifndef _WIN32
// Standard input is the descriptor given, which stays open here; without
// one it is empty.
TEST(EjecutaProceso, EntradaEstandar) {
  DirTemporal dir;
  EscribeArchivo(dir / "entrada", "20600000005|01\r\n");
  const int fd = ::open((dir / "entrada").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::vector<std::string> copia = {"/bin/sh", "-c", "cat > \"$1\"", "sh", dir / "salida"};
  // The descriptor given becomes the program's standard input; cat copies it to $1, which is the
  // path after the "sh" that fills $0.
  EXPECT_EQ(EjecutaProceso(copia, true, fd), 0);
  EXPECT_EQ(LeeArchivo(dir / "salida"), "20600000005|01\r\n");
  // Closing succeeds only because EjecutaProceso left the caller's descriptor open.
  EXPECT_EQ(::close(fd), 0);
  // With no descriptor, cat reads nothing and empties the file written above.
  EXPECT_EQ(EjecutaProceso(copia), 0);
  EXPECT_EQ(LeeArchivo(dir / "salida"), "");
}
#else
ZEV_SOLO_POSIX(EjecutaProceso, EntradaEstandar, "shell scripts as programs")
#endif

#ifndef _WIN32
TEST(EjecutaProceso, ProgramaQueNoPuedeIniciarse) {
  DirTemporal dir;
  // A missing program gives 53; a folder or a file without execute permission gives 70.
  EXPECT_EQ(Numero({dir / "no existe"}), 53);
  EXPECT_EQ(Numero({dir.Ruta()}), 70);  // a folder
  EscribeArchivo(dir / "sin permiso", "#!/bin/sh\nexit 0\n");
  ::chmod((dir / "sin permiso").c_str(), 0644);
  // Mode 0644 has no execute bit, so the "#!" line does not let it run.
  EXPECT_EQ(Numero({dir / "sin permiso"}), 70);
  // An empty vector has no program to run; only the exception type is checked.
  EXPECT_THROW(EjecutaProceso({}), RuntimeError);
}
#else
ZEV_SOLO_POSIX(EjecutaProceso, ProgramaQueNoPuedeIniciarse, "permission bits")
#endif

TEST(EjecutaProceso, ElNombreNoSeBuscaEnElPath) { EXPECT_EQ(Numero({"sh", "-c", "exit 0"}), 53); }

#ifndef _WIN32
TEST(BibliotecaDinamica, CargaYEnlazaPorNombre) {
  // The C library's path on x86-64 Debian-style systems; the test is skipped where it is absent.
  const std::string libc = "/lib/x86_64-linux-gnu/libc.so.6";
  if (!ExisteArchivo(libc)) GTEST_SKIP() << "sin " << libc;
  BibliotecaDinamica lib(libc);
  using Fn = size_t (*)(const char*);
  // The symbol's address is cast to strlen's type and called to show that it was found.
  auto f = reinterpret_cast<Fn>(lib.Simbolo("strlen"));
  EXPECT_EQ(f("abc"), 3u);
  try {
    lib.Simbolo("NoExisteEstaFuncion");
    FAIL() << "sin error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 453);
    EXPECT_NE(e.Description().find("NoExisteEstaFuncion"), std::string::npos);
  }
}
#else
ZEV_SOLO_POSIX(BibliotecaDinamica, CargaYEnlazaPorNombre, "loads the C library of Linux")
#endif

TEST(BibliotecaDinamica, BibliotecaFaltanteOInvalida) {
  DirTemporal dir;
  try {
    // A missing library gives 53, as a missing program does.
    BibliotecaDinamica lib(dir / "libno.so");
    FAIL() << "sin error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 53);
    EXPECT_NE(e.Description().find("No se pudo cargar la biblioteca"), std::string::npos);
  }
  // A file that exists but is not a library gives 48 instead.
  EscribeArchivo(dir / "libtexto.so", "no es una biblioteca\n");
  try {
    BibliotecaDinamica lib(dir / "libtexto.so");
    FAIL() << "sin error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 48);
  }
}

}  // namespace
}  // namespace zev
