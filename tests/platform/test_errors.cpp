/*
 * Checks how runtime error numbers map to Spanish descriptions, how errno values map to those
 * numbers, and what the raised errors carry. A RuntimeError holds a number and a description. The
 * description is the table text unless a text is passed in, and it is kept as CP1252 bytes while
 * what() gives UTF-8. Errno mapping comes in two forms: a general one with a path flag, and a
 * file-specific one that also builds a message naming the path.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/errors.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

// Each row is checked twice: once through the free function and once through a RuntimeError built
// from the number alone. Numbers missing from the table, including 0, 1000 and -1, all get the
// same generic text.
TEST(ErrorsDescripcion, TextosDelRuntime) {
  struct Caso {
    int numero;
    std::string texto;
  };
  const Caso casos[] = {
      {5, "Llamada a procedimiento o argumento no válido"},
      {6, "Desbordamiento"},
      {7, "Memoria insuficiente"},
      {9, "Subíndice fuera del intervalo"},
      {11, "División por cero"},
      {13, "No coinciden los tipos"},
      {52, "Nombre o número de archivo incorrecto"},
      {53, "No se encontró el archivo"},
      {55, "El archivo ya está abierto"},
      {57, "Error de E/S de dispositivo"},
      {58, "El archivo ya existe"},
      {61, "Disco lleno"},
      {62, "La entrada sobrepasa el final del archivo"},
      {67, "Demasiados archivos"},
      {68, "Dispositivo no disponible"},
      {70, "Permiso denegado"},
      {71, "El disco no está listo"},
      {75, "Error de acceso a la ruta o el archivo"},
      {76, "No se encontró la ruta de acceso"},
      {0, "Error definido por la aplicación o por el objeto"},
      {1000, "Error definido por la aplicación o por el objeto"},
      {-1, "Error definido por la aplicación o por el objeto"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(DescripcionErrorVB(c.numero), c.texto) << c.numero;
    RuntimeError e(c.numero);
    EXPECT_EQ(e.Number(), c.numero);
    EXPECT_EQ(e.Description(), c.texto);
  }
}

// Description and what() hold the same text in two encodings.
TEST(ErrorsDescripcion, CodificacionDeTextoYWhat) {
  RuntimeError e(9);
  EXPECT_EQ(e.Description(), "Sub\xEDndice fuera del intervalo");  // CP1252 byte
  EXPECT_STREQ(e.what(), "Sub\xC3\xAD" "ndice fuera del intervalo");  // UTF-8
  // A text passed with the number replaces the table text, and the number stays as given.
  RuntimeError propio(70, "Cerrar todos");
  EXPECT_EQ(propio.Number(), 70);
  EXPECT_EQ(propio.Description(), "Cerrar todos");
}

#ifndef _WIN32
// The flag says whether the failure concerned the path. ENOENT gives 53 without it and 76 with it,
// while ENOTDIR gives 76 even without it. EISDIR, EINVAL and even 0 all give 75.
TEST(ErrorsErrno, Correspondencia) {
  struct Caso {
    int err;
    bool ruta;
    int numero;
  };
  const Caso casos[] = {
      {ENOENT, false, 53}, {ENOENT, true, 76},  {ENOTDIR, false, 76}, {EACCES, false, 70},
      {EPERM, false, 70},  {EROFS, false, 70},  {EBUSY, false, 70},   {ENOSPC, false, 61},
      {EDQUOT, false, 61}, {EIO, false, 57},    {ENODEV, false, 68},  {ENXIO, false, 68},
      {ENOMEDIUM, false, 71}, {ENOMEM, false, 7}, {EISDIR, false, 75}, {EINVAL, false, 75},
      {0, false, 75},
  };
  for (const auto& c : casos) EXPECT_EQ(ErrorDesdeErrno(c.err, c.ruta), c.numero) << c.err;
}
#else
ZEV_SOLO_POSIX(ErrorsErrno, Correspondencia, "POSIX calls")
#endif

TEST(ErrorsRaise, LanzaConNumero) {
  try {
    Raise(13);
    // This line is reached only if Raise returned instead of throwing.
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 13);
    EXPECT_EQ(e.Description(), "No coinciden los tipos");
  }
  try {
    RaiseErrno(ENOENT, true);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 76);
  }
  // With its default path argument, RaiseErrno's error must be catchable as std::runtime_error.
  EXPECT_THROW(RaiseErrno(EACCES), std::runtime_error);
}

#ifndef _WIN32
// A failed operation on a named file: permission problems are 75, never 70,
// a missing file 53 and a missing folder 76; the text names the path and
// the cause.
TEST(ErrorsArchivo, NumeroYTexto) {
  // r.txt is never created here; the paths only feed the number and the message.
  test::DirTemporal dir;
  struct Caso {
    int err;
    std::string ruta;
    int numero;
    std::string texto;
  };
  const std::string r = dir / "r.txt";
  // ENOENT gives 53 for r.txt, whose folder exists, and 76 for no/r.txt, whose folder does not. So
  // the number depends on the path, not only on errno.
  const Caso casos[] = {
      {EACCES, r, 75, "No se pudo escribir el archivo '" + r + "': Permiso denegado."},
      {EPERM, r, 75, "No se pudo escribir el archivo '" + r + "': Permiso denegado."},
      {EBUSY, r, 75, "No se pudo escribir el archivo '" + r + "': Permiso denegado."},
      {EROFS, r, 75, "No se pudo escribir el archivo '" + r + "': Permiso denegado (solo lectura)."},
      {ENOSPC, r, 61, "No se pudo escribir el archivo '" + r + "': Disco lleno."},
      {EDQUOT, r, 61, "No se pudo escribir el archivo '" + r + "': Disco lleno."},
      {EIO, r, 57, "No se pudo escribir el archivo '" + r + "': Error de E/S de dispositivo."},
      {ENOENT, r, 53, "No se pudo escribir el archivo '" + r + "': No se encontró el archivo."},
      {ENOENT, dir / "no/r.txt", 76,
       "No se pudo escribir el archivo '" + dir / "no/r.txt" + "': No se encontró la ruta de acceso."},
      {EISDIR, r, 75, "No se pudo escribir el archivo '" + r + "': Error de acceso a la ruta o el archivo."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.err);
    // The number from NumeroErrorArchivo is compared with the one carried by the error that
    // FallaArchivo raises, so both routes must agree.
    EXPECT_EQ(NumeroErrorArchivo(c.err, c.ruta), c.numero);
    const RuntimeError e = test::ErrorDe([&] { FallaArchivo(c.err, c.ruta, kNoSeEscribe); });
    EXPECT_EQ(e.Number(), c.numero);
    EXPECT_EQ(e.Description(), c.texto);
  }
}
#else
ZEV_SOLO_POSIX(ErrorsArchivo, NumeroYTexto, "POSIX calls")
#endif

TEST(ErrorsArchivo, RutaUtf8SeMuestraEnCp1252) {
  // A path that is valid UTF-8 is converted for messages, and a path that is not valid UTF-8 comes
  // back byte for byte.
  EXPECT_EQ(RutaParaMensaje("/d/a\xC3\xB1o.txt"), "/d/a\xF1o.txt");
  EXPECT_EQ(RutaParaMensaje("/d/a\xF1o.txt"), "/d/a\xF1o.txt");  // not UTF-8: kept as it is
}

}  // namespace
}  // namespace zev
