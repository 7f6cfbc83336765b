// Parameter tables and packages through the real zev-lote process: a table
// that cannot be had stops it with its error (2 for a program directory
// without it, 3 for a disk that cannot be read), never a verdict against an
// empty table; a package is told once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const char* const kUnzip = "ZEV: ¡Ha ocurrido un error al descomprimir. Reintente la operación!.";

// "{prog}" in a line stands for the program directory.
struct Caso {
  const char* nombre;
  const char* archivo;  // of the program directory
  bool ilegible;        // a link to what gives a read error (EIO); else removed
  int salida;
  const char* veredicto;
  std::vector<std::string> lineas;  // standard error (CP1252 here)
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

const Caso kCasos[] = {
    {"NandinaFalta", "NANDINA.zip", false, 2, "rechazado", {kUnzip, "ZEV: No se encontró el archivo"}},
    {"IngresoIlegible",
     "Prm001.dat",
     true,
     3,
     "detenido",
     {"ZEV: No se pudo leer el archivo '{prog}/Prm001.dat': Error de E/S de dispositivo."}},
    {"EstructuraIlegible",
     "Prm003.dat",
     true,
     3,
     "detenido",
     {"ADVERTENCIA!Linea: 1Campo: 1: No se pudo leer el archivo '{prog}/Prm003.dat': Error de E/S de "
      "dispositivo."}},
};

class TablaQueFalta : public ::testing::TestWithParam<Caso> {
 protected:
  DirTemporal prog, datos, trabajo;
};

// The consistent example set of source "016": the table's error, no
// verdict, nothing written in the data folder.
TEST_P(TablaQueFalta, DetieneLaEvaluacionConSuError) {
  const Caso& c = GetParam();
#ifdef _WIN32
  if (c.ilegible) GTEST_SKIP() << "POSIX only: a link to /proc/self/mem gives the read error";
#endif
  PreparaPrograma(prog.Ruta());
  const std::string ruta = prog / c.archivo;
  fs::remove(ruta);
  // Reading the process's own memory from its start fails as a damaged
  // disk does.
  if (c.ilegible) fs::create_symlink("/proc/self/mem", ruta);
  CopiaEjemplo("016", datos.Ruta());
  const Fotos antes({datos.Ruta()});
  const std::string informe = trabajo / "informe.json";
  Proceso lote(
      prog / kLote,
      {"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11", "--informe", informe, datos.Ruta()},
      trabajo.Ruta());
  EXPECT_EQ(lote.Espera(), c.salida) << lote.Errores();
  std::vector<std::string> esperadas;
  for (std::string l : c.lineas) {
    if (const size_t p = l.find("{prog}"); p != std::string::npos) l.replace(p, 6, prog.Ruta());
    esperadas.push_back(Cp1252ToUtf8(l));
  }
  EXPECT_EQ(LineasDe(lote.Errores()), esperadas);
  EXPECT_EQ(antes.Cambios(), "");
  const nlohmann::json j = InformeCon(informe, c.veredicto, c.salida);
  EXPECT_EQ(Mensajes(j), esperadas);
  EXPECT_EQ(j["paquetes"].size(), 0u);
  EXPECT_EQ(j["constancias"].size(), 0u);
  for (const auto& a : j["archivos"]) EXPECT_EQ(a["veredicto"], "no_evaluado");
}

INSTANTIATE_TEST_SUITE_P(Lote, TablaQueFalta, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return i.param.nombre; });

// The set of source "018" in two folders of the data folder, the same names
// and contents in both: its three packages (two files' and the summary's),
// each told once.
TEST(PaquetesDelInforme, CadaUnoUnaVez) {
  DirTemporal prog, datos, trabajo;
  PreparaPrograma(prog.Ruta());
  for (const char* sub : {"a", "b"}) CopiaEjemplo("018", datos / sub);
  const std::string informe = trabajo / "informe.json";
  Proceso lote(
      prog / kLote,
      {"--ruc", "20600000005", "--fuente", "018", "--subcarpetas", "--informe", informe, datos.Ruta()},
      trabajo.Ruta());
  ASSERT_EQ(lote.Espera(), 0) << lote.Errores();
  const nlohmann::json j = InformeCon(informe, "consistente", 0);
  CompruebaInforme(j, datos.Ruta(), prog.Ruta());
  EXPECT_EQ(j["archivos"].size(), 4u);
  std::set<std::string> rutas;
  for (const auto& p : j["paquetes"]) rutas.insert(p["ruta"].get<std::string>());
  EXPECT_EQ(j["paquetes"].size(), 3u);
  EXPECT_EQ(rutas.size(), j["paquetes"].size());
  size_t zips = 0;
  for (const auto& n : Listado(datos.Ruta())) zips += n.ends_with(".zip") ? 1 : 0;
  EXPECT_EQ(zips, 3u);
}

}  // namespace
}  // namespace zev::test
