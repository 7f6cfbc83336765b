#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cifrado.h"
#include "platform/errors.h"
#include "tests/support/posix.h"
#include "tests/support/sin_aleatorios.h"

namespace zev {
namespace {

// Tags are compared whole: one that differs from the expected tag at any of
// its 16 bytes raises the file's change naming it; an equal one passes.
TEST(ExigeMarca, CadaByteCuenta) {
  MarcaContenido m;
  m.Agrega("datos", 5);
  const Marca esperada = m.Final();
  for (size_t i = 0; i < esperada.bytes.size(); ++i) {
    for (const uint8_t cambio : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      SCOPED_TRACE(std::to_string(i) + " " + std::to_string(cambio));
      Marca leida = esperada;
      leida.bytes[i] = static_cast<uint8_t>(leida.bytes[i] ^ cambio);
      try {
        ExigeMarca(leida, esperada, "/d/f.txt");
        ADD_FAILURE() << "sin error";
      } catch (const ArchivoCambiado& e) {
        EXPECT_EQ(e.Ruta(), "/d/f.txt");
        EXPECT_EQ(e.Number(), 75);
      }
    }
  }
  Marca ceros, unos;
  unos.bytes.fill(0xFF);
  for (const Marca& igual : {esperada, ceros, unos}) EXPECT_NO_THROW(ExigeMarca(igual, igual, "/d/f.txt"));
}

#ifndef _WIN32
// A system without random bytes for the tags' key: CompruebaMarca raises
// error 5 saying so in Spanish, never another exception. Run in a child
// whose getrandom fails; it ends with the number of the error raised.
TEST(CompruebaMarca, SinNumerosAleatoriosEsError5) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!test::SinAleatorios()) {
          std::fprintf(stderr, "sin filtro\n");
          std::_Exit(100);
        }
        try {
          CompruebaMarca();
        } catch (const RuntimeError& e) {
          std::fprintf(stderr, "%s\n", e.Description().c_str());
          std::_Exit(e.Number());
        } catch (...) {
          std::_Exit(101);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(5),
      "El sistema no da n.*meros aleatorios para la marca de contenido: Funci.n no implementada");
}
#else
ZEV_SOLO_POSIX(CompruebaMarca, SinNumerosAleatoriosEsError5,
               "C library calls replaced by symbol interposition")
#endif

}  // namespace
}  // namespace zev
