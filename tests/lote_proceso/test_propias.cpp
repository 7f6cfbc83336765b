// What a run reads, writes or removes, through the real zev-lote process:
// a report that leads there is refused (status 2) with nothing written
// anywhere; --salida keeps the reports of the run beyond the next one;
// --sin-paquetes leaves the data folder as it was; the packages of an
// earlier run are told.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codec.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"
#include "tests/support/ruta_nativa.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const std::string kDato = "20600000005003202411.01.txt";
const std::string kPaqueteAnterior = std::string(40, 'e') + "20600000005003202411.zip";

// "{datos}", "{prog}", "{trabajo}" and "{salida}" in an argument or a text
// stand for the test's folders, "{informe}" for the report's path.
struct Rechazado {
  std::string nombre;
  std::string informe;  // the report's path
  std::string texto;    // what it collides with: the refusal after "No se escribe el informe en '…': "
  std::vector<std::string> mas{};  // more options
  bool deLectura = false;          // standard input is the data file
  std::string ruc = "20600000005";
  std::string directorio = "{datos}";  // DIRECTORIO; "" none
  const char* soloPosix = nullptr;     // what Windows lacks for it, if anything
};
void PrintTo(const Rechazado& r, std::ostream* os) { *os << r.nombre; }

const char* const kEsDato = "es un archivo de datos que la evaluación lee o podría leer.";
const std::string kLlevaADato =
    "lleva a '{datos}/" + kDato + "', un archivo de datos que la evaluación lee o podría leer.";
const char* const kEsDeLaCorrida =
    "es un nombre que la evaluación escribe o borra en la carpeta de datos (sus paquetes y su sumario).";

std::vector<Rechazado> Tabla() {
  return {
      {"DatoPorSuNombre", "{datos}/" + kDato, kEsDato},
      {"DatoConUnRucInvalido", "{datos}/" + kDato, kEsDato, {}, false, "20600000006"},
      {"DatoConUnaOpcionDesconocida", "{datos}/" + kDato, kEsDato, {"--otra"}},
      // A data file's name, though DIRECTORIO names no folder, or none.
      {"DatoConOtraCarpeta", "{datos}/" + kDato, kEsDato, {}, false, "20600000005", "{datos}x"},
      {"DatoSinCarpeta", "{datos}/" + kDato, kEsDato, {}, false, "20600000005", ""},
      {"NombreNuevoDeDato", "{datos}/20600000005009202411.01.txt", kEsDato},
      {"DatoDeOtroPeriodo", "{datos}/20600000005001202410.01.txt", kEsDato},
      {"DatoBajoLaCarpeta", "{datos}/abajo/20600000005001202411.01.txt", kEsDato, {"--subcarpetas"}},
      {.nombre = "EnlaceSimbolico",
       .informe = "{trabajo}/enlace.json",
       .texto = kLlevaADato,
       .soloPosix = "symbolic links"},
      {"EnlaceDuro", "{trabajo}/duro.json", kLlevaADato},
      {.nombre = "DescriptorDeLectura",
       .informe = "/proc/self/fd/0",
       .texto = "está abierto solo para lectura.",
       .deLectura = true,
       .soloPosix = "the descriptors of /proc/self/fd"},
      {"PaqueteAnterior", "{datos}/" + kPaqueteAnterior, kEsDeLaCorrida},
      {"SumarioNuevo", "{datos}/20600000005RepSum.txt", kEsDeLaCorrida},
      {"Parametros", "{prog}/Prmtrs.zip", "está en el directorio del programa '{prog}'."},
      {"ElPrograma", "{prog}/" + kLote, "está en el directorio del programa '{prog}'."},
      {"ListadoAnterior", "{prog}/Errores Encontrados/error_" + kDato,
       "está en el directorio del programa '{prog}'."},
      {"NombreNuevoEnElPrograma", "{prog}/informe.json", "está en el directorio del programa '{prog}'."},
      {"EnlaceDuroAlPrograma", "{trabajo}/prm.json",
       "lleva a '{prog}/Prmtrs.zip', en el directorio del programa '{prog}'."},
      {"EnLaSalida",
       "{salida}/informe.json",
       "está en la carpeta de --salida '{salida}'.",
       {"--salida", "{salida}"}},
  };
}

class Rechazados : public ::testing::TestWithParam<Rechazado> {
 protected:
  std::string Sustituye(std::string s) const {
    for (const auto& [marca, valor] : {std::pair<std::string, std::string>{"{datos}", datos.Ruta()},
                                       {"{prog}", prog.Ruta()},
                                       {"{trabajo}", trabajo.Ruta()},
                                       {"{salida}", salida.Ruta()}})
      for (size_t i; (i = s.find(marca)) != std::string::npos;) s.replace(i, marca.size(), valor);
    return s;
  }
  DirTemporal prog, datos, trabajo, salida;
};

TEST_P(Rechazados, NadaSeEscribe) {
  const Rechazado& r = GetParam();
#ifdef _WIN32
  if (r.soloPosix != nullptr) GTEST_SKIP() << "POSIX only: " << r.soloPosix;
#endif
  PreparaPrograma(prog.Ruta());
  CopiaEjemplo("016", datos.Ruta());
  fs::create_directories(datos / "abajo");
  EscribeArchivo(datos / "abajo/20600000005001202411.01.txt",
                 LeeArchivo(datos / "20600000005001202411.01.txt"));
  EscribeArchivo(datos / kPaqueteAnterior, "un paquete anterior");
  fs::create_directories(prog / "Errores Encontrados");
  EscribeArchivo(prog / ("Errores Encontrados/error_" + kDato), "un listado anterior\r\n");
#ifndef _WIN32
  fs::create_symlink(datos / kDato, trabajo / "enlace.json");
#endif
  fs::create_hard_link(datos / kDato, trabajo / "duro.json");
  fs::create_hard_link(prog / "Prmtrs.zip", trabajo / "prm.json");
  const Fotos antes({datos.Ruta(), prog.Ruta(), trabajo.Ruta(), salida.Ruta()});

  std::vector<std::string> args{"--ruc", r.ruc, "--fuente", "016", "--periodo", "2024/11"};
  for (const auto& m : r.mas) args.push_back(Sustituye(m));
  const std::string informe = Sustituye(r.informe);
  args.insert(args.end(), {"--informe", informe});
  if (!r.directorio.empty()) args.push_back(Sustituye(r.directorio));
  DirTemporal flujos;
  Proceso lote(prog / kLote, args, flujos.Ruta(), {.entrada = r.deLectura ? datos / kDato : ""});
  EXPECT_EQ(lote.Espera(), 2);
  const std::vector<std::string> lineas = LineasDe(lote.Errores());
  ASSERT_FALSE(lineas.empty());
  EXPECT_EQ(lineas.back(),
            // The path the report leads to, as the program writes a path.
            Cp1252ToUtf8("zev-lote: No se escribe el informe en '" + informe +
                         "': " + Sustituye(test::Nativa(r.texto))));
  EXPECT_EQ(lote.Salida(), "");
  EXPECT_EQ(antes.Cambios(), "");
}

INSTANTIATE_TEST_SUITE_P(Lote, Rechazados, ::testing::ValuesIn(Tabla()),
                         [](const ::testing::TestParamInfo<Rechazado>& i) { return i.param.nombre; });

class Propias : public ::testing::Test {
 protected:
  void SetUp() override { PreparaPrograma(prog.Ruta()); }
  std::vector<std::string> Args(std::vector<std::string> mas, const std::string& dir = "") const {
    std::vector<std::string> v{"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11"};
    v.insert(v.end(), mas.begin(), mas.end());
    v.push_back(dir.empty() ? datos.Ruta() : dir);
    return v;
  }
  DirTemporal prog, datos, trabajo;
};

// A new name in the data folder that the run neither reads nor writes
// takes the report, and so does an earlier report there.
TEST_F(Propias, UnInformeEnLaCarpetaDeDatos) {
  CopiaEjemplo("016", datos.Ruta());
  for (int vez = 0; vez < 2; ++vez) {
    Proceso lote(prog / kLote, Args({"--informe", datos / "informe.json"}), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
    CompruebaInforme(InformeCon(datos / "informe.json", "consistente", 0), datos.Ruta(), prog.Ruta());
  }
}

// --salida: the listings, constancias and key listings of the run copied
// under their folders, named in the report; a later evaluation in the same
// program directory leaves them; what else the folder holds stays.
TEST_F(Propias, SalidaGuardaLosReportes) {
  CopiaEjemplo("016-errores", datos.Ruta());
  const DirTemporal salida, otros;
  EscribeArchivo(salida / "ajeno.txt", "ajeno");
  fs::create_directories(salida / "Errores Encontrados");
  EscribeArchivo(salida / "Errores Encontrados/viejo.txt", "viejo");
  const std::string informe = trabajo / "informe.json";
  {
    Proceso lote(prog / kLote, Args({"--salida", salida.Ruta(), "--informe", informe}), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 1) << lote.Errores();
  }
  const nlohmann::json j = InformeCon(informe, "inconsistente", 1);
  fs::remove(salida / "ajeno.txt");
  fs::remove(salida / "Errores Encontrados/viejo.txt");
  CompruebaInforme(j, datos.Ruta(), salida.Ruta());
  std::vector<std::string> copias;
  for (const auto& a : j["archivos"])
    if (!a["listado"].is_null()) copias.push_back(a["listado"]);
  for (const auto& c : j["constancias"]) copias.push_back(c);
  for (const auto& l : j["verificaciones_clave"]) copias.push_back(l["listado"]);
  ASSERT_GE(copias.size(), 3u);
  std::map<std::string, std::string> bytes;
  for (const std::string& c : copias) {
    SCOPED_TRACE(c);
    ASSERT_EQ(c.rfind(salida.Ruta() + kSeparador, 0), 0u);
    const std::string original = prog / c.substr(salida.Ruta().size() + 1);
    EXPECT_EQ(LeeArchivo(c), LeeArchivo(original));
    bytes[c] = LeeArchivo(c);
  }
  EXPECT_EQ(Ocultos(salida.Ruta()), std::vector<std::string>{});

  // Another client's evaluation in the same program directory.
  CopiaEjemplo("016", otros.Ruta());
  {
    Proceso lote(prog / kLote, Args({}, otros.Ruta()), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
  }
  for (const auto& [c, b] : bytes) EXPECT_EQ(LeeArchivo(c), b) << c;
}

// A --salida folder that cannot take the reports is refused before
// anything runs.
TEST_F(Propias, SalidaRechazada) {
  CopiaEjemplo("016", datos.Ruta());
  fs::create_directories(datos / "sub");
  fs::create_directories(prog / "sub");
  EscribeArchivo(trabajo / "archivo", "");
  const Fotos antes({datos.Ruta(), prog.Ruta()});
  const std::pair<std::string, std::string> casos[] = {
      {trabajo / "falta", "no existe."},
      {trabajo / "archivo", "no es una carpeta."},
      {prog.Ruta(),
       "está en el directorio del programa '" + prog.Ruta() + "', que cada evaluación vacía: elija otra."},
      {prog / "sub",
       "está en el directorio del programa '" + prog.Ruta() + "', que cada evaluación vacía: elija otra."},
      {datos / "sub", "está en la carpeta de datos '" + datos.Ruta() + "': elija otra."},
  };
  for (const auto& [salida, causa] : casos) {
    SCOPED_TRACE(salida);
    const std::string informe = trabajo / "informe.json";
    Proceso lote(prog / kLote, Args({"--salida", salida, "--informe", informe}), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 2);
    const std::string linea = Cp1252ToUtf8("zev-lote: La carpeta de --salida '" + salida + "' " + causa);
    EXPECT_EQ(LineasDe(lote.Errores()), std::vector<std::string>{linea});
    EXPECT_EQ(Mensajes(InformeCon(informe, "rechazado", 2)), std::vector<std::string>{linea});
    EXPECT_EQ(antes.Cambios(), "");
  }
}

// --sin-paquetes: the same verdict, listings and constancias, and the data
// folder as it was, entry for entry, whether the process may write there or
// not (read-only to it), though it holds a summary and scratch the run
// would otherwise replace or remove.
TEST_F(Propias, SinPaquetesNadaEnLaCarpetaDeDatos) {
  for (const bool soloLectura : {false, true})
    for (const auto& [ejemplo, estado] : {std::pair<std::string, int>{"016", 0}, {"016-errores", 1}}) {
      SCOPED_TRACE(ejemplo + (soloLectura ? ", read-only" : ""));
      const DirTemporal d, t;
      CopiaEjemplo(ejemplo, d.Ruta());
      EscribeArchivo(d / "20600000005RepSum.txt", "un sumario anterior\r\n");
      EscribeArchivo(d / "db1.txt", "borrador\r\n");
      if (soloLectura) {
        ParaNadie(prog.Ruta(), true);
        ParaNadie(t.Ruta(), true);
        ParaNadie(d.Ruta(), false);
        fs::permissions(d.Ruta(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
      }
      const Fotos antes({d.Ruta()});
      const std::string informe = t / "informe.json";
      Proceso lote(prog / kLote, Args({"--sin-paquetes", "--informe", informe}, d.Ruta()), t.Ruta(),
                   {.sinPrivilegios = soloLectura});
      EXPECT_EQ(lote.Espera(), estado) << lote.Errores();
      EXPECT_EQ(antes.Cambios(), "");
      const nlohmann::json j = InformeCon(informe, estado == 0 ? "consistente" : "inconsistente", estado);
      EXPECT_EQ(j["paquetes"].size(), 0u);
      for (const auto& a : j["archivos"]) EXPECT_TRUE(a["paquete"].is_null());
      EXPECT_FALSE(j["constancias"].empty());
      CompruebaInforme(j, d.Ruta(), prog.Ruta());
      fs::permissions(d.Ruta(), fs::perms::owner_write, fs::perm_options::add);
    }
}

// The packages an earlier run left that this one did not make are told
// apart, each with the SHA-1 of its bytes.
TEST_F(Propias, PaquetesPrevios) {
  CopiaEjemplo("016", datos.Ruta());
  {
    Proceso lote(prog / kLote, Args({}), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
  }
  std::vector<std::string> anteriores;
  for (const auto& n : Listado(datos.Ruta()))
    if (n.ends_with(".zip")) anteriores.push_back(n);
  ASSERT_EQ(anteriores.size(), 6u);
  // The last file now has an error: its package and the summary's are the
  // earlier run's.
  CopiaEjemplo("016-errores", trabajo / "errores");
  EscribeArchivo(datos / "20600000005005202411.01.txt",
                 LeeArchivo(trabajo / "errores/20600000005005202411.01.txt"));
  const std::string informe = trabajo / "informe.json";
  Proceso lote(prog / kLote, Args({"--informe", informe}), trabajo.Ruta());
  EXPECT_EQ(lote.Espera(), 1) << lote.Errores();
  const nlohmann::json j = InformeCon(informe, "inconsistente", 1);
  CompruebaInforme(j, datos.Ruta(), prog.Ruta());
  EXPECT_FALSE(j["paquetes_previos"].empty());
  std::vector<std::string> dichos;
  for (const char* lista : {"paquetes", "paquetes_previos"})
    for (const auto& p : j[lista]) dichos.push_back(p["nombre"]);
  std::sort(dichos.begin(), dichos.end());
  EXPECT_EQ(dichos, anteriores);
}

}  // namespace
}  // namespace zev::test
