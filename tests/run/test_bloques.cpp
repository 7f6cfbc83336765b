// The blocks a file is cut into reach the caller and the in-order reader
// whole and in file order, and a block's memory is not read into again
// while either still holds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "run/bloques.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/falla_hilo.h"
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
          fd, LectorDirecto(), c.hilos, [](const BloqueLineas&, Nada&) {}, c.bloque, &marca,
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


std::string Texto(int lineas) {
  std::string t;
  for (int i = 0; i < lineas; ++i) t += std::to_string(i * 7919) + "|x\r\n";
  return t;
}

// Stopped after its first block, with blocks still being read and checked:
// the threads end, and what was read is known and tagged.
TEST(LineasEnParalelo, DetenidoAntesDelFin) {
  DirTemporal dir;
  const std::string texto = Texto(20000);
  EscribeArchivo(dir / "f.txt", texto);
  const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  MarcaContenido marca;
  uint64_t leidos = 0;
  {
    LineasEnParalelo<Nada> bloques(
        fd, LectorDirecto(), 3,
        [](const BloqueLineas&, Nada&) { std::this_thread::sleep_for(std::chrono::microseconds(100)); }, 1000,
        &marca, [](const BloqueLineas&) { std::this_thread::sleep_for(std::chrono::microseconds(300)); });
    const BloqueLineas* b;
    Nada* r;
    ASSERT_TRUE(bloques.Siguiente(b, r));
    bloques.Detiene();
    leidos = bloques.Leidos();
    // Waiting for the in-order reader before the last block is a misuse,
    // not a wait for ever.
    EXPECT_THROW(bloques.EsperaEnOrden(), std::logic_error);
  }
  ::close(fd);
  ASSERT_GT(leidos, 0u);
  ASSERT_LT(leidos, texto.size());
  EXPECT_EQ(marca.Final(), MarcaDe(texto.substr(0, leidos)));
}

// A read that fails: the lines read before it reach the caller, then the
// error, and nothing after it; the in-order reader is not left waiting.
TEST(LineasEnParalelo, LecturaQueFalla) {
  DirTemporal dir;
  const std::string texto = Texto(5000);
  EscribeArchivo(dir / "f.txt", texto);
  const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
  const int carpeta = ::open(dir.Ruta().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_GE(carpeta, 0);
  int lecturas = 0;
  // At its third read the descriptor names a folder, which cannot be read.
  const LectorVigilado lector([&](int f) {
    if (f == fd && ++lecturas == 3) ::dup2(carpeta, fd);
  });
  std::string llamador, enOrden;
  bool fallo = false;
  {
    LineasEnParalelo<Nada> bloques(
        fd, lector, 2, [](const BloqueLineas&, Nada&) {}, 4096, nullptr,
        [&](const BloqueLineas& b) { enOrden += b.texto; });
    const BloqueLineas* b;
    Nada* r;
    while (bloques.Siguiente(b, r)) {
      llamador += b->texto;
      if (b->fallo) {
        fallo = true;
        EXPECT_THROW(std::rethrow_exception(b->fallo), RuntimeError);
      }
    }
    bloques.EsperaEnOrden();
  }
  ::close(fd);
  ::close(carpeta);
  EXPECT_TRUE(fallo);
  // Two reads of 4096 bytes: their whole lines.
  const size_t completas = texto.rfind('\n', 2 * 4096 - 1) + 1;
  EXPECT_TRUE(llamador == texto.substr(0, completas)) << llamador.size() << " " << completas;
  EXPECT_TRUE(enOrden == llamador);
}

// What the in-order reader raises reaches the caller at EsperaEnOrden, after
// every block went by.
TEST(LineasEnParalelo, ElErrorDelLectorEnOrdenLlegaAlLlamador) {
  DirTemporal dir;
  const std::string texto = Texto(5000);
  EscribeArchivo(dir / "f.txt", texto);
  const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int vistos = 0;
  std::string llamador;
  {
    LineasEnParalelo<Nada> bloques(
        fd, LectorDirecto(), 2, [](const BloqueLineas&, Nada&) {}, 1000, nullptr,
        [&](const BloqueLineas&) {
          if (++vistos == 2) throw RuntimeError(5, "falla el lector en orden");
        });
    const BloqueLineas* b;
    Nada* r;
    while (bloques.Siguiente(b, r)) llamador += b->texto;
    try {
      bloques.EsperaEnOrden();
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Description(), "falla el lector en orden");
    }
  }
  ::close(fd);
  EXPECT_EQ(vistos, 2);
  EXPECT_TRUE(llamador == texto);
}

// A thread that cannot be started, a worker or the in-order reader, while
// others run: those stop, and the error reaches the caller.
TEST(LineasEnParalelo, HiloQueNoArranca) {
  DirTemporal dir;
  EscribeArchivo(dir / "f.txt", Texto(5000));
  const CierraFd fd(::open((dir / "f.txt").c_str(), O_RDONLY));
  ASSERT_GE(fd.fd, 0);
  for (const int n : {2, 3}) {  // the second of two workers; the in-order reader after them
    SCOPED_TRACE(n);
    FallaHilo falla(n);
    auto crea = [&] {
      LineasEnParalelo<Nada> bloques(
          fd.fd, LectorDirecto(), 2, [](const BloqueLineas&, Nada&) {}, 1000, nullptr,
          [](const BloqueLineas&) {});
    };
    EXPECT_THROW(crea(), std::system_error);
    EXPECT_TRUE(falla.Fallo());
  }
}

}  // namespace
}  // namespace zev::test
