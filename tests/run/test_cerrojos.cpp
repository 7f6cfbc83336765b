// The locks of an evaluation as both front ends tell the user of them, and
// the data folder's beside the program directory's.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errors.h"
#include "run/cerrojos.h"
#include "tests/support/dir_temporal.h"

namespace zev {
namespace {

using Estado = CerrojoDirectorio::Estado;
using test::DirTemporal;

// Each outcome, for each folder: its box and its code; a data folder that
// cannot be opened is the listing's to tell.
TEST(AvisoDeCerrojo, CadaResultado) {
  const std::string dir = "/datos/a\xC3\xB1o";
  struct Caso {
    CarpetaBloqueada cual;
    Estado estado;
    int error;
    std::string texto, codigo;  // "" no box
  };
  const Caso casos[] = {
      {CarpetaBloqueada::kPrograma, Estado::kTomado, 0, "", ""},
      {CarpetaBloqueada::kDatos, Estado::kTomado, 0, "", ""},
      {CarpetaBloqueada::kPrograma, Estado::kOcupado, 0,
       "Otra evaluación está en curso en el directorio del programa '/datos/año'. Espere a que termine y "
       "vuelva "
       "a intentarlo.",
       "directorio_ocupado"},
      {CarpetaBloqueada::kDatos, Estado::kOcupado, 0,
       "Otra evaluación está en curso en la carpeta de datos '/datos/año'. Espere a que termine y vuelva a "
       "intentarlo.",
       "datos_ocupados"},
      {CarpetaBloqueada::kPrograma, Estado::kFallo, ENOENT,
       "No se puede bloquear el directorio del programa '/datos/año': " + CausaErrno(ENOENT) + ".",
       "sin_cerrojo"},
      {CarpetaBloqueada::kPrograma, Estado::kFallo, EACCES,
       "No se puede bloquear el directorio del programa '/datos/año': Permiso denegado.", "sin_cerrojo"},
      {CarpetaBloqueada::kDatos, Estado::kFallo, ENOLCK,
       "No se puede bloquear la carpeta de datos '/datos/año': " + CausaErrno(ENOLCK) + ".", "sin_cerrojo"},
      {CarpetaBloqueada::kDatos, Estado::kFallo, ENOENT, "", ""},
      {CarpetaBloqueada::kDatos, Estado::kFallo, ENOTDIR, "", ""},
      {CarpetaBloqueada::kDatos, Estado::kFallo, EACCES, "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto + " " + std::to_string(c.error));
    const std::optional<Aviso> a = AvisoDeCerrojo(c.cual, dir, c.estado, c.error);
    ASSERT_EQ(a.has_value(), !c.texto.empty());
    if (!a) continue;
    EXPECT_EQ(a->texto, c.texto);
    EXPECT_EQ(a->codigo, c.codigo);
    EXPECT_EQ(a->botones, c.estado == Estado::kOcupado ? vbExclamation : vbCritical);
  }
}

// The data folder's lock: another holder refuses it; the program
// directory's serves where both are one folder (a second lock would fail
// against it); a new one gives back the one before.
TEST(CerrojoDatos, JuntoAlDelPrograma) {
  DirTemporal prog, datos, otra;
  CerrojoDirectorio programa;
  ASSERT_EQ(programa.Toma(prog.Ruta(), false), Estado::kTomado);

  CerrojoDatos c;
  EXPECT_EQ(c.Toma(prog.Ruta(), programa, false), Estado::kTomado);
  EXPECT_TRUE(c.Tomado());
  EXPECT_TRUE(c.Cubre(prog.Ruta(), programa));
  EXPECT_FALSE(c.Cubre(datos.Ruta(), programa));

  EXPECT_EQ(c.Toma(datos.Ruta(), programa, false), Estado::kTomado);
  EXPECT_TRUE(c.Cubre(datos.Ruta(), programa));
  CerrojoDirectorio ajeno;
  EXPECT_EQ(ajeno.Toma(datos.Ruta(), false), Estado::kOcupado);

  EXPECT_EQ(c.Toma(otra.Ruta(), programa, false), Estado::kTomado);
  EXPECT_EQ(ajeno.Toma(datos.Ruta(), false), Estado::kTomado);  // given back
  CerrojoDatos segundo;
  EXPECT_EQ(segundo.Toma(datos.Ruta(), programa, false), Estado::kOcupado);
  EXPECT_FALSE(segundo.Tomado());

  c.Suelta();
  EXPECT_FALSE(c.Tomado());
  EXPECT_EQ(c.Toma(datos / "falta", programa, false), Estado::kFallo);
  EXPECT_EQ(c.Error(), ENOENT);
  EXPECT_FALSE(c.Tomado());
}

}  // namespace
}  // namespace zev
