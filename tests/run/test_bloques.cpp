// The blocks a file is cut into reach the caller and the in-order reader
// whole and in file order, and a block's memory is not read into again
// while either still holds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/cifrado.h"
#include "run/bloques.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/marca.h"

namespace zev::test {
namespace {

struct Nada {};

TEST(LineasEnParalelo, ElLectorEnOrdenVeCadaBloqueEntero) {
  DirTemporal dir;
  std::string texto;
  for (int i = 0; i < 20000; ++i) texto += std::to_string(i * 7919) + "|x" + (i % 3 ? "\r\n" : "\n");
  texto += "sin fin";
  EscribeArchivo(dir / "f.txt", texto);
  struct Caso {
    int hilos;
    size_t bloque;
    bool lentoEnOrden;  // the in-order reader lags behind the caller
  } casos[] = {{1, 100, false}, {3, 4096, true}, {4, 1000, false}, {2, 64 << 10, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.hilos) + " hilos, bloques de " + std::to_string(c.bloque));
    const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    MarcaContenido marca;
    std::string enOrden, llamador;
    int lineas = 0;
    {
      LineasEnParalelo<Nada> bloques(
          fd, c.hilos, [](const BloqueLineas&, Nada&) {}, c.bloque, &marca,
          [&](const BloqueLineas& b) {
            if (c.lentoEnOrden) std::this_thread::sleep_for(std::chrono::microseconds(200));
            enOrden += b.texto;
          });
      const BloqueLineas* b;
      Nada* r;
      int32_t siguiente = 1;
      while (bloques.Siguiente(b, r)) {
        EXPECT_EQ(b->primera, siguiente);
        siguiente += b->lineas;
        lineas += b->lineas;
        llamador += b->texto;
      }
      bloques.EsperaEnOrden();
    }
    ::close(fd);
    EXPECT_EQ(lineas, 20001);
    EXPECT_TRUE(llamador == texto);
    EXPECT_TRUE(enOrden == texto);
    EXPECT_EQ(marca.Final(), MarcaDe(texto));
  }
}

}  // namespace
}  // namespace zev::test
