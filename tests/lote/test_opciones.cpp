// The command line of zev-lote and its exit statuses.
#include <gtest/gtest.h>

#include "lote/opciones.h"
#include "lote/salida.h"
#include "platform/so/procesos.h"
#include "tests/support/posix.h"

namespace zev::lote {
namespace {

using Accion = LineaDeOrdenes::Accion;

std::vector<std::string> Con(std::vector<std::string> extra) {
  std::vector<std::string> a{"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11"};
  a.insert(a.end(), extra.begin(), extra.end());
  return a;
}

TEST(LineaDeOrdenes, Tabla) {
  struct Caso {
    std::vector<std::string> args;
    Accion accion;
    std::string error;  // a part of the error text; "" when none
  };
  const Caso casos[] = {
      {Con({"/datos"}), Accion::kEvalua, ""},
      {{"--ruc=20600000005", "--fuente=016", "--periodo=2024/11", "/datos"}, Accion::kEvalua, ""},
      {{"--fuente", "031", "--ruc", "20600000005", "--transporte", "/d"}, Accion::kEvalua, ""},
      {{"--fuente", "016", "/datos"}, Accion::kError, "falta la opción --ruc"},
      {{"--ruc", "20600000005", "/datos"}, Accion::kError, "falta la opción --fuente"},
      {Con({}), Accion::kError, "falta el DIRECTORIO"},
      {Con({"/a", "/b"}), Accion::kError, "sobra el argumento \"/b\""},
      {Con({"--otra", "/d"}), Accion::kError, "opción desconocida: --otra"},
      {Con({"-x", "/d"}), Accion::kError, "opción desconocida: -x"},
      {Con({"/d", "--informe"}), Accion::kError, "falta el valor de la opción --informe"},
      {Con({"--ruc", "10123456781", "/d"}), Accion::kError, "la opción --ruc se dio más de una vez"},
      {Con({"--espera=si", "/d"}), Accion::kError, "la opción --espera no lleva valor"},
      {Con({"--informe", "", "/d"}), Accion::kError, "la ruta de --informe está vacía"},
      {{"--ruc", "1", "--fuente", "016", "--periodo", "2024/1", "/d"}, Accion::kError, "no es AAAA/MM"},
      {{"--ruc", "1", "--fuente", "016", "--periodo", "24/11", "/d"}, Accion::kError, "no es AAAA/MM"},
      {{"--ruc", "1", "--fuente", "016", "--periodo", "2024-11", "/d"}, Accion::kError, "no es AAAA/MM"},
      {{"--ruc", "1", "--fuente", "016", "--periodo", "2024/112", "/d"}, Accion::kError, "no es AAAA/MM"},
      {{"--ruc", "1", "--fuente", "016", "--periodo",
        "\xEF\xBC\x92"
        "024/11",
        "/d"},
       Accion::kError,
       "no es AAAA/MM"},
      {{"--ruc", "1", "--fuente", "016", "--periodo", "abcd/ef", "/d"}, Accion::kError, "no es AAAA/MM"},
      // Usage and version win over anything else, wherever they stand.
      {{"--otra", "--ayuda"}, Accion::kAyuda, ""},
      {{"--version", "/a", "/b"}, Accion::kVersion, ""},
      {{"/a", "--help"}, Accion::kAyuda, ""},
      {{"-h"}, Accion::kAyuda, ""},
      {Con({"/d", "-h"}), Accion::kAyuda, ""},
      // Unless given a value.
      {{"--ayuda=x"}, Accion::kError, "la opción --ayuda no lleva valor"},
      {{"--help=", "/d"}, Accion::kError, "la opción --help no lleva valor"},
      {{"--version=1"}, Accion::kError, "la opción --version no lleva valor"},
      {Con({"--salida", "", "/d"}), Accion::kError, "la ruta de --salida está vacía"},
      {Con({"--sin-paquetes=si", "/d"}), Accion::kError, "la opción --sin-paquetes no lleva valor"},
      // Native bytes are told in their CP1252 form, once.
      {Con({"--a\xC3\xB1o", "/d"}), Accion::kError, "opción desconocida: --año"},
      {Con({"--a\xF1o", "/d"}), Accion::kError, "opción desconocida: --año"},
      {Con({"-\xC3\xB1", "/d"}), Accion::kError, "opción desconocida: -ñ"},
      {Con({"/d", "/\xC3\xB1"}), Accion::kError, "sobra el argumento \"/ñ\""},
      {{}, Accion::kError, "falta la opción --ruc"},
  };
  for (const Caso& c : casos) {
    std::string linea;
    for (const auto& a : c.args) linea += a + " ";
    SCOPED_TRACE(linea);
    const LineaDeOrdenes r = LeeLineaDeOrdenes(c.args);
    EXPECT_EQ(r.accion, c.accion);
    if (c.error.empty())
      EXPECT_EQ(r.error, "");
    else
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(LineaDeOrdenes, LeeCadaOpcion) {
  const LineaDeOrdenes r = LeeLineaDeOrdenes(
      Con({"--extension", ".TXT", "--subcarpetas", "--transporte", "--servicio-transporte", "--informe", "-",
           "--espera", "--silencioso", "--salida", "/s", "--sin-paquetes", "--", "-datos"}));
  ASSERT_EQ(r.accion, Accion::kEvalua) << r.error;
  const Opciones& o = r.opciones;
  EXPECT_EQ(o.ruc, "20600000005");
  EXPECT_EQ(o.fuente, "016");
  EXPECT_EQ(o.periodo, "2024/11");
  EXPECT_EQ(o.extension, ".TXT");
  EXPECT_TRUE(o.subcarpetas && o.transporte && o.servTransporte && o.espera && o.silencioso);
  EXPECT_EQ(o.informe, "-");  // "-" is a value, never an option
  EXPECT_EQ(o.salida, "/s");
  EXPECT_TRUE(o.sinPaquetes);
  EXPECT_EQ(o.directorio, "-datos");
}

TEST(LineaDeOrdenes, PorOmision) {
  const LineaDeOrdenes r = LeeLineaDeOrdenes({"--ruc", "20600000005", "--fuente", "031", "datos"});
  ASSERT_EQ(r.accion, Accion::kEvalua) << r.error;
  const Opciones& o = r.opciones;
  EXPECT_FALSE(o.periodo);
  EXPECT_EQ(o.extension, ".txt");
  EXPECT_FALSE(o.subcarpetas || o.transporte || o.servTransporte || o.espera || o.silencioso);
  EXPECT_FALSE(o.informe);
  EXPECT_FALSE(o.salida);
  EXPECT_FALSE(o.sinPaquetes);
  // DIRECTORIO "-" is a folder of that name.
  EXPECT_EQ(LeeLineaDeOrdenes(Con({"-"})).opciones.directorio, "-");
  // An empty extension is the window's empty box: the folder itself is listed.
  EXPECT_EQ(LeeLineaDeOrdenes(Con({"--extension=", "d"})).opciones.extension, "");
}

// A wrong line still names its report, so that the refusal is written there.
TEST(LineaDeOrdenes, ElInformeSeLeeAunConError) {
  const LineaDeOrdenes r = LeeLineaDeOrdenes({"--otra", "--informe", "/tmp/x.json", "--periodo", "2024/13x"});
  EXPECT_EQ(r.accion, Accion::kError);
  EXPECT_EQ(r.error, "opción desconocida: --otra");  // the first fault is told
  EXPECT_EQ(r.opciones.informe, "/tmp/x.json");
}

TEST(LineaDeOrdenes, UsoNombraOpcionesYEstados) {
  const std::string uso = TextoUso();
  for (const char* o : {"--ruc", "--fuente", "--periodo", "--extension", "--subcarpetas", "--transporte",
                        "--servicio-transporte", "--informe", "--salida", "--sin-paquetes", "--espera",
                        "--silencioso", "--ayuda", "--help", "-h", "--version"})
    EXPECT_NE(uso.find(o), std::string::npos) << o;
  for (const char* e : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  129 ", "\n  130 ", "\n  143 "})
    EXPECT_NE(uso.find(e), std::string::npos) << e;
}

// A parameter table at sign-in: missing is a refusal, any other failure an
// error.
TEST(Salida, DeErrorDeTablas) {
  for (const auto& [numero, salida] : {std::pair{53, 2}, {76, 2}, {57, 3}, {61, 3}, {75, 3}, {5, 3}})
    EXPECT_EQ(SalidaDeErrorDeTablas(numero), salida) << numero;
}

// The stops by their POSIX numbers, as the seam gives them on every system.
TEST(Salida, DeEvaluacion) {
  using Fin = EstadoEvaluacion::Fin;
  struct Caso {
    Fin fin;
    bool termina;
    int senal;
    int salida;
  };
  const Caso casos[] = {
      {Fin::Consistente, false, 0, 0},
      {Fin::Inconsistente, false, 0, 1},
      // A gate of the run: a name refused, a folder with blanks; an empty
      // list or too many files never start it.
      {Fin::Detenida, false, 0, 2},
      {Fin::NoIniciada, false, 0, 2},
      {Fin::Error, false, 0, 3},
      // The window would end the program.
      {Fin::Error, true, 0, 3},
      {Fin::Inconsistente, true, 0, 3},
      // Stopped.
      {Fin::Detenida, false, so::kSenalInterrupcion, 130},
      {Fin::Detenida, false, so::kSenalTerminacion, 143},
      {Fin::Error, true, so::kSenalInterrupcion, 130},
      {Fin::NoIniciada, false, so::kSenalTerminacion, 143},
      // A signal after the verdict changes nothing: its packages are there.
      {Fin::Consistente, false, so::kSenalInterrupcion, 0},
      {Fin::Inconsistente, false, so::kSenalTerminacion, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.fin));
    SCOPED_TRACE(c.senal);
    EXPECT_EQ(SalidaDeEvaluacion(c.fin, c.termina, c.senal), c.salida);
  }
}

TEST(Salida, Veredicto) {
  const std::pair<int, std::string> casos[] = {{0, "consistente"}, {1, "inconsistente"}, {2, "rechazado"},
                                               {4, "rechazado"},   {3, "detenido"},      {130, "detenido"},
                                               {129, "detenido"},  {143, "detenido"}};
  for (const auto& [salida, veredicto] : casos) EXPECT_EQ(VeredictoDe(salida), veredicto) << salida;
  EXPECT_EQ(SalidaDeSenal(so::kSenalInterrupcion), 130);
  EXPECT_EQ(SalidaDeSenal(so::kSenalTerminacion), 143);
  EXPECT_EQ(SalidaDeSenal(so::kSenalColgado), 129);
}

}  // namespace
}  // namespace zev::lote
