// A package is enciphered into a file without a name and takes its name only
// when the caller names it; a failure of the cryptographic library is said
// as it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cifrado.h"
#include "platform/errors.h"
#include "reports/paquete.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/paquetes.h"
#include "tests/support/posix.h"
#include "tests/support/sin_algoritmos.h"
#include "tests/support/vigia.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::Listado;

const std::string kDatos = "20600000005001202401.01.txt";
const std::string kDigest = "b57bc04cd1994067ff0f49c776e5f7553d3aeed4";  // of "x\r\n"
const std::string kBytes = "x\r\n";

// The context of a package of kDatos, whose bytes the run holds.
ContextoPaquete Contexto(const std::string& origen) {
  ContextoPaquete ctx;
  ctx.sDirOrigen = origen;
  ctx.sFuente = "016";
  ctx.contenido = {nullptr, &kBytes, {1'700'000'000, 0100644}};
  return ctx;
}

#ifndef _WIN32
// Made, the package is nowhere to be seen until it is named; named, it is
// the package; dropped, it leaves nothing.
TEST(PaquetePendiente, SinNombreHastaPublicarlo) {
  for (bool publica : {true, false}) {
    SCOPED_TRACE(publica);
    DirTemporal dt, trabajo;
    ContextoPaquete ctx = Contexto(dt.Ruta());
    ctx.sRutaZip = "anterior";
    std::unique_ptr<PaquetePendiente> p = PreparaPaquete(ctx, kDigest, kDatos);
    ASSERT_TRUE(p);
    const std::string nombre = kDigest + "20600000005001202401.zip";
    EXPECT_EQ(p->Ruta(), dt / nombre);
    EXPECT_EQ(ctx.sRutaZip, "");
    EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{});
    if (publica) {
      p->Publica();
      EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{nombre});
      EXPECT_EQ(test::AbrePaquete(dt / nombre, trabajo / "x"), (test::Entradas{{kDatos, kBytes}}));
    } else {
      p.reset();
      EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{});
    }
  }
}
#else
ZEV_SOLO_POSIX(PaquetePendiente, SinNombreHastaPublicarlo,
               "a file takes a hidden temporary name in its folder until it is whole where there are no "
               "unnamed files, as on Windows")
#endif

#ifndef _WIN32
// A package made again over the one of an earlier run, over and over, while
// another thread lists the folder: the listing shows the package's name
// alone, never a scratch name beside it.
TEST(PaquetePendiente, AlReemplazarNoQuedaOtroNombre) {
  DirTemporal dt;
  const std::string nombre = kDigest + "20600000005001202401.zip";
  ContextoPaquete ctx = Contexto(dt.Ruta());
  EncriptaFiles(ctx, kDigest, kDatos);
  const test::Vistos v = test::Vigila(dt.Ruta(), {nombre}, [&] {
    for (int k = 0; k < 1000; ++k) EncriptaFiles(ctx, kDigest, kDatos);
  });
  EXPECT_GT(v.listados, 100);
  EXPECT_EQ(v.otros, std::vector<std::string>{});
  EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{nombre});
}
#else
ZEV_SOLO_POSIX(PaquetePendiente, AlReemplazarNoQuedaOtroNombre,
               "a file takes a hidden temporary name in its folder until it is whole where there are no "
               "unnamed files, as on Windows")
#endif

// A folder has the package's name: the package, enciphered whole, cannot
// take it. The failure is the write of the package, naming it and its
// cause; never a failure of the cipher. The folder stays, nothing else is
// left.
TEST(PaquetePendiente, CarpetaConSuNombre) {
  DirTemporal dt;
  const std::string nombre = kDigest + "20600000005001202401.zip";
  ASSERT_EQ(::mkdir((dt / nombre).c_str(), 0755), 0);
  ContextoPaquete ctx = Contexto(dt.Ruta());
  std::unique_ptr<PaquetePendiente> p = PreparaPaquete(ctx, kDigest, kDatos);
  ASSERT_TRUE(p);
  const RuntimeError e = test::ErrorDe([&] { p->Publica(); });
  EXPECT_EQ(e.Number(), 75);
  EXPECT_EQ(e.Description(),
            "No se pudo escribir el archivo '" + dt / nombre + "': Error de acceso a la ruta o el archivo.");
  p.reset();
  EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{nombre});
  EXPECT_EQ(Listado(dt / nombre), std::vector<std::string>{});
}

// The cipher finds no algorithm of the library: error 5 naming the package,
// with the library's own text; never a write error of the package.
TEST(PaquetePendiente, FalloDelCifradoEsElDeLaBiblioteca) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DirTemporal dt;
  EXPECT_EXIT(
      {
        CompruebaMarca();  // the tags of the zip's entries, fetched before
        test::SinAlgoritmos([&] {
          ContextoPaquete ctx = Contexto(dt.Ruta());
          EncriptaFiles(ctx, kDigest, kDatos);
        });
      },
      ::testing::ExitedWithCode(5),
      "La biblioteca criptogr.+ al cifrar el paquete '.*" + kDigest + ".*': error:.*unsupported");
  EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zev
