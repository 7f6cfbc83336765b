// zev-lote's whole course in this process (lote::Main), from a program
// directory of the test's own, its streams files or pipes the test holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "lote/corrida.h"
#include "platform/codec.h"
#include "platform/so/archivos.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"
#include "tests/support/programa.h"

namespace fs = std::filesystem;

namespace zev::lote {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::LeeArchivo;

// The lines of a text, LF ended.
std::vector<std::string> Lineas(const std::string& texto) {
  std::vector<std::string> v;
  size_t desde = 0;
  for (size_t fin; (fin = texto.find('\n', desde)) != std::string::npos; desde = fin + 1)
    v.push_back(texto.substr(desde, fin - desde));
  if (desde < texto.size()) v.push_back(texto.substr(desde));
  return v;
}

class EnProceso : public ::testing::Test {
 protected:
  void SetUp() override { test::CopiaArchivosDelPrograma(prog.Ruta()); }

  void Ejemplo(const std::string& nombre) {
    for (const auto& e : fs::directory_iterator(fs::path(ZEV_SOURCE_DIR) / "examples" / nombre))
      fs::copy_file(e.path(), fs::path(datos.Ruta()) / e.path().filename());
  }

  // Main with `args`; its standard output is `salida` (-1: a file of the
  // test's), its standard error a file of the test's.
  int Corre(const std::vector<std::string>& args, int salida = -1) {
    const int archivoSalida =
        ::open((trabajo / "salida").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errores = ::open((trabajo / "errores").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int estado = Main(args, prog.Ruta(), {salida >= 0 ? salida : archivoSalida, errores});
    ::close(archivoSalida);
    ::close(errores);
    return estado;
  }
  std::string Salida() const { return LeeArchivo(trabajo / "salida"); }
  std::vector<std::string> Errores() const { return Lineas(LeeArchivo(trabajo / "errores")); }

  static std::vector<std::string> Con(std::vector<std::string> mas) {
    std::vector<std::string> v{"--ruc",     "20600000005", "--fuente",    "016",
                               "--periodo", "2024/11",     "--silencioso"};
    v.insert(v.end(), mas.begin(), mas.end());
    return v;
  }

  DirTemporal prog, datos, trabajo;
};

// The usage on standard output, status 0, however asked for; a value given
// to it is a wrong line.
TEST_F(EnProceso, Ayuda) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--ayuda"}, {"--help"}, {"-h"}, Con({"-h", "d"})}) {
    SCOPED_TRACE(args.front());
    EXPECT_EQ(Corre(args), 0);
    EXPECT_EQ(Salida().rfind("Uso: zev-lote --ruc RUC --fuente CODIGO", 0), 0u) << Salida();
    EXPECT_TRUE(Errores().empty());
  }
  EXPECT_EQ(Corre({"--version"}), 0);
  EXPECT_EQ(Salida(), "zev-lote 1.26\n");
  EXPECT_EQ(Corre({"--ayuda=x"}), 2);
  EXPECT_EQ(Salida(), "");
  ASSERT_FALSE(Errores().empty());
  EXPECT_EQ(Errores()[0], Cp1252ToUtf8("zev-lote: la opción --ayuda no lleva valor"));
}

// An argument is shown as given: UTF-8 once, whatever bytes it had.
TEST_F(EnProceso, ArgumentosComoSeDieron) {
  for (const char* opcion : {"--a\xC3\xB1o", "--a\xF1o"}) {
    EXPECT_EQ(Corre(Con({opcion, datos.Ruta()})), 2);
    ASSERT_FALSE(Errores().empty());
    EXPECT_EQ(Errores()[0], "zev-lote: opci\xC3\xB3n desconocida: --a\xC3\xB1o");
  }
}

// --informe given twice on a wrong line: the first is the report's.
TEST_F(EnProceso, InformeDadoDosVeces) {
  const std::string a = trabajo / "a.json", b = trabajo / "b.json";
  EXPECT_EQ(Corre({"--fuente", "016", "--informe", a, "--informe", b, datos.Ruta()}), 2);
  EXPECT_FALSE(fs::exists(b));
  const nlohmann::json j = nlohmann::json::parse(LeeArchivo(a));
  EXPECT_EQ(j["codigo_salida"], 2);
  ASSERT_EQ(j["mensajes"].size(), 1u);
  EXPECT_EQ(j["mensajes"][0]["texto"], Cp1252ToUtf8("la opción --informe se dio más de una vez"));
}

// A report whose reader goes away: told as such, and the verdict becomes
// an error, the run's packages left as they are.
TEST_F(EnProceso, ElLectorDelInformeLoCierra) {
  for (const auto& [ejemplo, sinInforme] : {std::pair<std::string, int>{"016", 0}, {"016-errores", 1}}) {
    SCOPED_TRACE(ejemplo);
    fs::remove_all(datos.Ruta());
    fs::create_directory(datos.Ruta());
    Ejemplo(ejemplo);
    EXPECT_EQ(Corre(Con({datos.Ruta()})), sinInforme);
    int tubo[2];
    ASSERT_EQ(so::Tuberia(tubo), 0);
    so::Cierra(tubo[0]);
    EXPECT_EQ(Corre(Con({"--informe", "-", datos.Ruta()}), tubo[1]), 3);
    so::Cierra(tubo[1]);
    ASSERT_FALSE(Errores().empty());
    EXPECT_EQ(
        Errores().back(),
        Cp1252ToUtf8("zev-lote: No se pudo escribir el informe en la salida estándar: quien lo leía lo cerró "
                     "antes de tiempo."));
  }
}

#ifndef _WIN32
// A report that leads to a data file, a package of an earlier run or a
// file of the program directory is refused before anything is read or
// written, on a wrong line too.
TEST_F(EnProceso, InformeRechazado) {
  Ejemplo("016");
  const std::string dato = datos / "20600000005003202411.01.txt";
  const std::string original = LeeArchivo(dato);
  const std::string paquete = datos / (std::string(40, 'a') + "20600000005003202411.zip");
  EscribeArchivo(paquete, "anterior");
  fs::create_hard_link(dato, trabajo / "duro.json");
  const int soloLectura = ::open((trabajo / "duro.json").c_str(), O_RDONLY | O_CLOEXEC);
  const std::pair<std::vector<std::string>, std::string> casos[] = {
      {Con({"--informe", dato, datos.Ruta()}),
       "No se escribe el informe en '" + dato +
           "': es un archivo de datos que la evaluación lee o podría leer."},
      {{"--ruc", "20600000006", "--fuente", "016", "--informe", dato, datos.Ruta()},
       "No se escribe el informe en '" + dato +
           "': es un archivo de datos que la evaluación lee o podría leer."},
      {Con({"--informe", trabajo / "duro.json", datos.Ruta()}),
       "No se escribe el informe en '" + trabajo / "duro.json" + "': lleva a '" + dato +
           "', un archivo de datos que la evaluación lee o podría leer."},
      {Con({"--informe", paquete, datos.Ruta()}), "No se escribe el informe en '" + paquete +
                                                      "': es un nombre que la evaluación escribe o borra en "
                                                      "la carpeta de datos (sus paquetes y su sumario)."},
      {Con({"--informe", prog / "Prmtrs.zip", datos.Ruta()}),
       "No se escribe el informe en '" + prog / "Prmtrs.zip" + "': está en el directorio del programa '" +
           prog.Ruta() + "'."},
      {Con({"--informe", "/proc/self/fd/" + std::to_string(soloLectura), datos.Ruta()}),
       "No se escribe el informe en '/proc/self/fd/" + std::to_string(soloLectura) +
           "': está abierto solo para lectura."},
  };
  const std::vector<std::string> antes = test::Listado(datos.Ruta()), programa = test::Listado(prog.Ruta());
  for (const auto& [args, texto] : casos) {
    SCOPED_TRACE(texto);
    EXPECT_EQ(Corre(args), 2);
    ASSERT_FALSE(Errores().empty());
    EXPECT_EQ(Errores().back(), Cp1252ToUtf8("zev-lote: " + texto));
    EXPECT_EQ(LeeArchivo(dato), original);
    EXPECT_EQ(LeeArchivo(paquete), "anterior");
    EXPECT_EQ(test::Listado(datos.Ruta()), antes);
    EXPECT_EQ(test::Listado(prog.Ruta()), programa);
  }
  ::close(soloLectura);
}
#else
ZEV_SOLO_POSIX_F(EnProceso, InformeRechazado, "the descriptors of /proc/self/fd")
#endif

}  // namespace
}  // namespace zev::lote
