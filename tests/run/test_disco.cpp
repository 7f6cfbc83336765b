// Packages and the summary are on the disk before they take their name, so
// that a power cut cannot leave one empty or partial under it.
#include <gtest/gtest.h>

#include <string>

#include "platform/vb.h"
#include "tests/run/soporte_fuentes.h"
#include "tests/support/posix.h"
#include "tests/support/vigia_disco.h"

namespace zev::test {
namespace {

class EnDisco : public EjemploFuente {
 protected:
  // Every package and summary the run named in the origin had its data
  // synced first; `paquetes` packages were named.
  void CompruebaEnDisco(const VigiaDisco& vigia, size_t paquetes) {
    size_t zips = 0;
    size_t sumarios = 0;
    for (const VigiaDisco::Nombrado& n : vigia.Nombrados()) {
      if (n.ruta.rfind(datos.Ruta(), 0) != 0) continue;
      const std::string nombre = n.ruta.substr(n.ruta.find_last_of('/') + 1);
      const bool zip = nombre.ends_with(".zip");
      const bool sumario = nombre.ends_with("RepSum.txt") || nombre.starts_with("BF_");
      if (!zip && !sumario) continue;
      EXPECT_TRUE(n.enDisco) << nombre;
      zips += zip ? 1 : 0;
      sumarios += sumario ? 1 : 0;
    }
    EXPECT_EQ(zips, paquetes);
    EXPECT_GT(sumarios, 0u);
  }
  void EvaluaConsistente() {
    ui.Espera(vbOK);
    Ev().cmdsiguiente_Click();
    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  }
};

struct Conjunto {
  const char* fuente;
  const char* carpeta;
  const char* anho;
  const char* mes;
  size_t paquetes;  // the files' and the summary's
};

class EnDiscoConjunto : public EnDisco, public ::testing::WithParamInterface<Conjunto> {};

#ifndef _WIN32
// Sources "016" (the summary rewritten at each file) and "018" (written
// once, at the last).
TEST_P(EnDiscoConjunto, PaquetesYSumario) {
  const Conjunto& c = GetParam();
  Fuente(c.fuente);
  Datos(c.carpeta, c.anho, c.mes);
  const VigiaDisco vigia;
  ASSERT_NO_FATAL_FAILURE(EvaluaConsistente());
  CompruebaEnDisco(vigia, c.paquetes);
}
#else
TEST_P(EnDiscoConjunto, PaquetesYSumario) {
  GTEST_SKIP() << "POSIX only: C library calls replaced by symbol interposition";
}
#endif

INSTANTIATE_TEST_SUITE_P(Fuentes, EnDiscoConjunto,
                         ::testing::Values(Conjunto{"016", "examples/016", "2024", "11", 6},
                                           Conjunto{"018", "examples/018", "2009", "04", 3}),
                         [](const ::testing::TestParamInfo<Conjunto>& i) {
                           return std::string("F") + i.param.fuente;
                         });

#ifndef _WIN32
// Source "031": its BF_ summary at each file, and the one package of the set.
TEST_F(EnDisco, Fuente031) {
  const Caso c{"031", "99999999993", "", "2024", "11", 8, "", {}};
  Ingresa(c);
  ASSERT_NO_FATAL_FAILURE(Lista(c, c.fuente));
  const VigiaDisco vigia;
  ASSERT_NO_FATAL_FAILURE(EvaluaConsistente());
  CompruebaEnDisco(vigia, 1);
}
#else
ZEV_SOLO_POSIX_F(EnDisco, Fuente031, "C library calls replaced by symbol interposition")
#endif

}  // namespace
}  // namespace zev::test
