// A report file takes its name only when whole: until Cerrar the folder
// shows nothing new and a file of that name stays as it was, and a writer
// that ends without Cerrar leaves nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/textio.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"
#include "tests/support/vigia.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::ErrorDe;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;

const std::string kLargo(200 * 1024, 'x');  // more than the writer buffers

// Whether the writer is closed, or dropped without closing, and whether a
// file of its name was there before.
struct Caso {
  const char* nombre;
  bool cierra;
  bool habia;
};

#ifndef _WIN32
TEST(EscritorReporte, NadaConSuNombreHastaCerrar) {
  const Caso casos[] = {
      {"CerradoNuevo", true, false},
      {"CerradoSobreOtro", true, true},
      {"SinCerrarNuevo", false, false},
      {"SinCerrarSobreOtro", false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirTemporal dir;
    const std::string ruta = dir / "r.txt";
    if (c.habia) EscribeArchivo(ruta, "viejo\r\n");
    const std::vector<std::string> antes = Listado(dir.Ruta());
    {
      EscritorReporte w(ruta);
      w.Linea("uno");
      w.Linea(kLargo);
      w.Linea("dos");
      // Written beyond its buffer, not yet closed: the folder is as it was.
      EXPECT_EQ(Listado(dir.Ruta()), antes);
      if (c.habia) {
        EXPECT_EQ(LeeArchivo(ruta), "viejo\r\n");
      }
      if (c.cierra) w.Cerrar();
    }
    if (c.cierra) {
      EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{"r.txt"});
      EXPECT_TRUE(LeeArchivo(ruta) == "uno\r\n" + kLargo + "\r\ndos\r\n");
    } else {
      EXPECT_EQ(Listado(dir.Ruta()), antes);
      if (c.habia) {
        EXPECT_EQ(LeeArchivo(ruta), "viejo\r\n");
      }
    }
  }
}
#else
ZEV_SOLO_POSIX(EscritorReporte, NadaConSuNombreHastaCerrar,
               "a file takes a hidden temporary name in its folder until it is whole where there are no "
               "unnamed files, as on Windows")
#endif

#ifndef _WIN32
// A file replaced over and over while another thread lists its folder: the
// listing shows the file's name alone, never a scratch name beside it.
TEST(EscritorReporte, AlReemplazarNoQuedaOtroNombre) {
  DirTemporal dir;
  const std::string ruta = dir / "RepSum.txt";
  EscribeArchivo(ruta, "0\r\n");
  const test::Vistos v = test::Vigila(dir.Ruta(), {"RepSum.txt"}, [&] {
    for (int k = 1; k <= 3000; ++k) {
      EscritorReporte w(ruta);
      w.Linea(std::to_string(k));
      w.Cerrar();
    }
  });
  EXPECT_GT(v.listados, 100);
  EXPECT_EQ(v.otros, std::vector<std::string>{});
  EXPECT_EQ(LeeArchivo(ruta), "3000\r\n");
}
#else
ZEV_SOLO_POSIX(EscritorReporte, AlReemplazarNoQuedaOtroNombre,
               "a file takes a hidden temporary name in its folder until it is whole where there are no "
               "unnamed files, as on Windows")
#endif

// A write that fails on a full disk leaves the file of that name whole, as
// it was, and nothing else.
TEST(EscritorReporte, DiscoLlenoDejaElArchivoAnterior) {
  DirTemporal dir;
  const std::string d = dir / "d";
  ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
  EscribeArchivo(d + "/RepSum.txt", "linea 1\r\n");
  auto m = test::Montaje::Pequeno(d, 64 * 1024);
  ZEV_EXIGE_MONTAJE(m);
  ASSERT_TRUE(m.Llena(d + "/relleno"));
  const RuntimeError e = ErrorDe([&] {
    EscritorReporte w(d + "/RepSum.txt");
    w.Linea("linea 1");
    w.Linea(kLargo);
    w.Cerrar();
  });
  EXPECT_EQ(e.Number(), 61);
  EXPECT_EQ(LeeArchivo(d + "/RepSum.txt"), "linea 1\r\n");
  EXPECT_EQ(Listado(d), (std::vector<std::string>{"RepSum.txt", "relleno"}));
}

}  // namespace
}  // namespace zev
