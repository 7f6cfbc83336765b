// Bad input through the real zev-lote process: each gives its text on
// standard error, status 2, a report "rechazado", and writes nothing at all
// in the data folder or the program directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codec.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

// "{datos}" in an argument stands for the data folder, "{informe}" for the
// report's path.
struct Rechazo {
  // Each case's test name comes from this value, through the instantiation's name generator, and
  // PrintTo shows it too. It must therefore be unique and hold only letters, digits or
  // underscores, as gtest asks of parameter names.
  std::string nombre;
  // The program's command line, in order, once Sustituye has replaced the folder and report
  // markers. Cases that need a malformed line write it out in full instead of using Con.
  std::vector<std::string> args;
  // The same converted list must also equal the report's messages. Without `uso` it is every line
  // of standard error, not just a prefix.
  std::vector<std::string> lineas;  // standard error's first lines (CP1252 here, UTF-8 there)
  // When set, the test demands a blank line, then a line starting with "Uso: zev-lote --ruc RUC
  // --fuente CODIGO", then at least one more line. It cuts all of that off before comparing.
  bool uso = false;                 // the usage follows them
  // When empty, nothing is copied, but the data folder is still created empty before `prepara`
  // runs.
  std::string ejemplo = "016";      // folder of examples/ copied into the data folder ("" none)
  std::string carpeta = "datos";    // the data folder's name (CP1252), under the test's own folder
  // Runs on the data folder after the example is copied and before permissions are taken and the
  // snapshot is made. What it changes is therefore the starting state, not a write by the program.
  void (*prepara)(const std::string& carpeta) = nullptr;
  // Passed negated to PreparaPrograma, so the default prepares the program directory with its
  // parameter sets.
  bool sinParametros = false;  // the program directory lacks its parameter sets
  // Such a case is skipped on Windows. On POSIX, the program, work and root folders go through
  // ParaNadie, and the process starts with `sinPrivilegios`.
  bool permisos = false;       // needs permissions that bite: as root, run without privileges (POSIX
                               // only: Windows keeps no permission bits)
  std::vector<nlohmann::json> codigos{};  // the report's code of each of those boxes
};

// Found by argument-dependent lookup, so gtest prints only the case's name for a failing
// parameter.
void PrintTo(const Rechazo& r, std::ostream* os) { *os << r.nombre; }

// Appends the report option and the data-folder marker last, so the folder is the one positional
// argument. For example, {"--periodo","2024/11"} becomes
// {"--periodo","2024/11","--informe","{informe}","{datos}"}.
std::vector<std::string> Con(std::vector<std::string> v) {
  v.insert(v.end(), {"--informe", "{informe}", "{datos}"});
  return v;
}
// Puts the valid RUC and source 016 in front, then adds Con's tail, so the case's own options sit
// between them.
std::vector<std::string> Con016(std::vector<std::string> v) {
  v.insert(v.begin(), {"--ruc", "20600000005", "--fuente", "016"});
  return Con(v);
}
// Same as Con016 with source 031, the only source that accepts --transporte and
// --servicio-transporte.
std::vector<std::string> Con031(std::vector<std::string> v) {
  v.insert(v.begin(), {"--ruc", "20600000005", "--fuente", "031"});
  return Con(v);
}

// The offered sources, as the refusal lists them. The cases for 999 and for 029 expect the same
// list.
const char* const kOfrecidas =
    "006, 016, 018, 020, 021, 022, 023, 024, 025, 026, 027, 028, 030, 031, 032, 033";
// The closing line of every case where no file is found, either alone or after a line giving the
// cause.
const char* const kSinArchivos =
    "Advertencia: No se encontraron archivos a validar para el Ruc y periodo ingresado, por favor verificar";

// The folder was created just before, so removing it leaves a path that does not exist.
void Quita(const std::string& c) { fs::remove_all(c); }
// Puts a regular file where the folder was, so the path exists but is not a folder.
void Archivo(const std::string& c) {
  fs::remove_all(c);
  EscribeArchivo(c, "no es una carpeta\r\n");
}
// Clears every permission bit. That only bites without root, which is why that case sets
// `permisos`.
void Ilegible(const std::string& c) { fs::permissions(c, fs::perms::none); }
// Empties the copied example at the top level, so the folder exists but holds nothing.
void Vacia(const std::string& c) {
  for (const auto& n : Listado(c)) fs::remove(c + "/" + n);
}
// Packages of two periods, one in a folder below.
void DosPeriodos(const std::string& c) {
  // The two package names differ only in their period, 202411 at the top and 202410 below. The
  // second is reached only because that case passes --subcarpetas with --extension *.zip.
  fs::create_directories(c + "/abajo");
  EscribeArchivo(c + "/20600000005001202411.01.zip", "uno");
  EscribeArchivo(c + "/abajo/20600000005002202410.01.zip", "dos");
}
// The prefix the expected message names is the renamed one, IQ9C.
void PrefijoErrado(const std::string& c) {
  fs::rename(c + "/IQ3C_20600000005.txt", c + "/IQ9C_20600000005.txt");
}
// Leaves the 031 example without this file, for the case that expects the mandatory files to be
// missing.
void SinIQ1C(const std::string& c) { fs::remove(c + "/IQ1C_20600000005.txt"); }
// Leaves the 031 example without this file, which the expected message names among the files that
// must be sent.
void SinIQ4D(const std::string& c) { fs::remove(c + "/IQ4D_20600000005.txt"); }

// Builds every refusal case. Each entry becomes one instantiated test.
std::vector<Rechazo> Tabla() {
  // The period arguments shared by the folder cases.
  const std::vector<std::string> p{"--periodo", "2024/11"};
  std::vector<Rechazo> v = {
      {.nombre = "SinRuc",
       .args = Con({"--fuente", "016", "--periodo", "2024/11"}),
       .lineas = {"zev-lote: falta la opción --ruc"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "SinFuente",
       .args = Con({"--ruc", "20600000005", "--periodo", "2024/11"}),
       .lineas = {"zev-lote: falta la opción --fuente"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "SinDirectorio",
       .args = {"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11", "--informe", "{informe}"},
       .lineas = {"zev-lote: falta el DIRECTORIO de los archivos a evaluar"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "OpcionDesconocida",
       .args = Con016({"--periodo", "2024/11", "--subcarpeta"}),
       .lineas = {"zev-lote: opción desconocida: --subcarpeta"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      // Shown as given: UTF-8 once. Windows gives the program its arguments
      // in Windows-1252.
      {.nombre = "OpcionConEnhe",
#ifdef _WIN32
       .args = Con016({"--periodo", "2024/11", "--año"}),
#else
       .args = Con016({"--periodo", "2024/11", "--a\xC3\xB1o"}),
#endif
       .lineas = {"zev-lote: opción desconocida: --año"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "AyudaConValor",
       .args = Con016({"--periodo", "2024/11", "--ayuda=x"}),
       .lineas = {"zev-lote: la opción --ayuda no lleva valor"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "OpcionSinValor",
       .args = {"--ruc", "20600000005", "--fuente", "016", "--informe", "{informe}", "{datos}", "--periodo"},
       .lineas = {"zev-lote: falta el valor de la opción --periodo"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "DosCarpetas",
       .args = Con016({"--periodo", "2024/11", "{datos}"}),
       .lineas = {"zev-lote: sobra el argumento \"{datos}\": se evalúa un solo DIRECTORIO"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "PeriodoConGuion",
       .args = Con016({"--periodo", "2024-11"}),
       .lineas = {"zev-lote: el periodo \"2024-11\" no es AAAA/MM (cuatro dígitos, \"/\" y dos dígitos)"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "PeriodoDeUnDigito",
       .args = Con016({"--periodo", "2024/1"}),
       .lineas = {"zev-lote: el periodo \"2024/1\" no es AAAA/MM (cuatro dígitos, \"/\" y dos dígitos)"},
       .uso = true,
       .codigos = {"linea_de_ordenes"}},
      {.nombre = "RucInvalido",
       .args = Con({"--ruc", "20600000006", "--fuente", "016", "--periodo", "2024/11"}),
       .lineas = {"AVISO!: RUC inválido, por favor verifique "},
       .codigos = {"ruc_invalido"}},
      {.nombre = "FuenteFueraDelCatalogo",
       .args = Con({"--ruc", "20600000005", "--fuente", "999", "--periodo", "2024/11"}),
       .lineas = {std::string(
                      "zev-lote: La fuente '999' no es una de las que ofrece el ingreso; se ofrecen: ") +
                  kOfrecidas + "."},
       .codigos = {"fuente_no_ofrecida"}},
      {.nombre = "FuenteNoOfrecida",
       .args = Con({"--ruc", "20600000005", "--fuente", "029", "--periodo", "2024/11"}),
       .lineas = {std::string(
                      "zev-lote: La fuente '029' no es una de las que ofrece el ingreso; se ofrecen: ") +
                  kOfrecidas + "."},
       .ejemplo = "029",
       .codigos = {"fuente_no_ofrecida"}},
      {.nombre = "RucNoRegistrado",
       .args = Con({"--ruc", "20100000009", "--fuente", "016", "--periodo", "2024/11"}),
       .lineas = {"Advertencia: El Ruc del concepto no es valido, verifique por favor"},
       .codigos = {"ruc_no_registrado"}},
      {.nombre = "SinPeriodo",
       .args = Con016({}),
       .lineas = {"Advertencia: Debe ingresar el periodo a validar"},
       .codigos = {"sin_periodo"}},
      {.nombre = "PeriodoQueLaFuenteRehusa",
       .args = Con({"--ruc", "20600000005", "--fuente", "028", "--periodo", "2024/11"}),
       .lineas = {"Advertencia: No es un periodo válido para esta fuente. Solo se permiten periodos (201110, "
                  "201111, 201112) y 201104 definido como 4to Trimestre de 2011"},
       .ejemplo = "028",
       .codigos = {"periodo_no_valido"}},
      {.nombre = "PeriodoDistintoDelFijo",
       .args = Con({"--ruc", "20600000005", "--fuente", "018", "--periodo", "2024/11"}),
       .lineas = {"zev-lote: La fuente 018 evalúa solo el periodo 2009/04, no 2024/11."},
       .ejemplo = "018",
       .codigos = {"periodo_fijo"}},
      {.nombre = "ActividadesDeOtraFuente",
       .args = Con016({"--periodo", "2024/11", "--transporte"}),
       .lineas =
           {"zev-lote: Las actividades (--transporte, --servicio-transporte) se eligen solo para la fuente "
            "031."},
       .codigos = {"actividades_otra_fuente"}},
      {.nombre = "ServicioDeTransporteDeOtraFuente",
       .args = Con016({"--periodo", "2024/11", "--servicio-transporte"}),
       .lineas =
           {"zev-lote: Las actividades (--transporte, --servicio-transporte) se eligen solo para la fuente "
            "031."},
       .codigos = {"actividades_otra_fuente"}},
      {.nombre = "CarpetaInexistente",
       .args = Con016(p),
       .lineas = {"Advertencia: No se encontró la ruta de acceso", kSinArchivos},
       .prepara = Quita,
       .codigos = {76, "sin_archivos"}},
      {.nombre = "CarpetaQueEsArchivo",
       .args = Con016(p),
       .lineas = {"Advertencia: No se encontró la ruta de acceso", kSinArchivos},
       .prepara = Archivo,
       .codigos = {76, "sin_archivos"}},
      {.nombre = "CarpetaIlegible",
       .args = Con016(p),
       .lineas = {"Advertencia: Permiso denegado", kSinArchivos},
       .prepara = Ilegible,
       .permisos = true,
       .codigos = {70, "sin_archivos"}},
      {.nombre = "CarpetaEnBlanco",
       .args = {"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11", "--informe", "{informe}",
                " "},
       .lineas = {"Advertencia: Debe indicar el directorio donde se encuentran los archivos a evaluar"},
       .codigos = {"sin_directorio"}},
      {.nombre = "CarpetaConEnhe",
       .args = Con016(p),
       .lineas =
           {"Advertencia: El nombre del directorio que contiene los archivos a procesar presenta un carácter "
            "no permitido (ñ). Por favor modifique el nombre del directorio o copie los archivos en otro "
            "directorio para poder generar su envío  VANTO."},
       .carpeta = "datos_ñ",
       .codigos = {"directorio_con_enhe"}},
      {.nombre = "SinArchivos",
       .args = Con016(p),
       .lineas = {kSinArchivos},
       .prepara = Vacia,
       .codigos = {"sin_archivos"}},
      {.nombre = "SinArchivosDelPeriodo",
       .args = Con016({"--periodo", "2024/10"}),
       .lineas = {kSinArchivos},
       .codigos = {"sin_archivos"}},
      {.nombre = "SinArchivosDelRuc",
       .args = Con({"--ruc", "20123456786", "--fuente", "016", "--periodo", "2024/11"}),
       .lineas = {kSinArchivos},
       .codigos = {"sin_archivos"}},
      {.nombre = "ArchivosDeDistintoPeriodo",
       .args = Con016({"--periodo", "2024/11", "--subcarpetas", "--extension", "*.zip"}),
       .lineas = {"ZEV: Está intentando validar archivo(s) con diferente periodo, por favor revisar"},
       .ejemplo = "",
       .prepara = DosPeriodos,
       .codigos = {"periodos_distintos"}},
      {.nombre = "PrefijoErrado031",
       .args = Con031({"--transporte"}),
       .lineas = {"Nombre erróneo del archivo a evaluar: Los siguientes prefijos son incorrectos:|IQ9C"},
       .ejemplo = "031",
       .prepara = PrefijoErrado,
       .codigos = {"prefijos_incorrectos"}},
      {.nombre = "FaltaObligatorio031",
       .args = Con031({"--transporte"}),
       .lineas = {"Archivos incorrectos: Archivos obligatorios no enviados"},
       .ejemplo = "031",
       .prepara = SinIQ1C,
       .codigos = {"obligatorios_faltantes"}},
      {.nombre = "FaltaComposicion031",
       .args = Con031({"--transporte"}),
       .lineas = {"Archivos incorrectos: Archivo(s) que deben ser enviados(s):|IQ4D_20600000005.txt"},
       .ejemplo = "031",
       .prepara = SinIQ4D,
       .codigos = {"archivos_faltantes"}},
      {.nombre = "SinActividades031",
       .args = Con031({}),
       .lineas = {"Nombre erróneo del archivo a evaluar: Debe seleccionar alguna de las actividades para "
                  "validar los "
                  "archivos con prefijos IQ7O e IQ8V"},
       .ejemplo = "031",
       .codigos = {"actividades"}},
      {.nombre = "ProgramaSinParametros",
       .args = Con016(p),
       .lineas = {"ZEV: ¡Ha ocurrido un error al descomprimir. Reintente la operación!.",
                  "ZEV: ¡Ha ocurrido un error al descomprimir. Reintente la operación!.",
                  "ZEV: No se encontró el archivo"},
       .sinParametros = true,
       .codigos = {"descomprimir", "descomprimir", 53}},
  };
  return v;
}

// Each test gets fresh temporary folders. The data folder goes under `raiz`, and the report goes
// in `trabajo`, outside both snapshotted folders.
class Rechazos : public ::testing::TestWithParam<Rechazo> {
 protected:
  DirTemporal prog, raiz, trabajo;
};

// Replaces every occurrence of each marker, "{datos}" before "{informe}". For example, "{datos}"
// becomes the data folder's full path, which the DosCarpetas message then shows.
std::string Sustituye(std::string s, const std::string& datos, const std::string& informe) {
  for (const auto& [marca, valor] :
       {std::pair<std::string, std::string>{"{datos}", datos}, {"{informe}", informe}})
    for (size_t i; (i = s.find(marca)) != std::string::npos;) s.replace(i, marca.size(), valor);
  return s;
}

TEST_P(Rechazos, TextoEstado2YNadaEscrito) {
  const Rechazo& r = GetParam();
#ifdef _WIN32
  if (r.permisos) GTEST_SKIP() << "POSIX only: permission bits";
  // On Windows the CP1252 name is joined as is. On POSIX it is first converted to UTF-8, so
  // "datos_ñ" becomes a UTF-8 folder name.
  const std::string datos = raiz / r.carpeta;  // names are Windows-1252 there
#else
  const std::string datos = raiz / Cp1252ToUtf8(r.carpeta);
#endif
  PreparaPrograma(prog.Ruta(), !r.sinParametros);
  // Created before `prepara`, so Quita and Archivo have something to remove.
  fs::create_directories(datos);
  // Copies the example before `prepara` runs, because the 031 cases rename or remove files of that
  // copy.
  if (!r.ejemplo.empty()) CopiaEjemplo(r.ejemplo, datos);
  if (r.prepara != nullptr) r.prepara(datos);
  // Permissions are taken away only after all setup, which would otherwise be blocked by them.
  if (r.permisos) {
    ParaNadie(prog.Ruta(), true);
    ParaNadie(trabajo.Ruta(), true);
    ParaNadie(raiz.Ruta(), false);
  }
  // Snapshot of the root and program folders after setup. Any later change is the program's doing.
  const Fotos antes({raiz.Ruta(), prog.Ruta()});

  const std::string informe = trabajo / "informe.json";
  std::vector<std::string> args;
  for (const auto& a : r.args) args.push_back(Sustituye(a, datos, informe));
  // The process runs with `trabajo` as its working directory, so a stray relative write lands
  // outside the snapshots.
  Proceso lote(prog / kLote, args, trabajo.Ruta(), {.sinPrivilegios = r.permisos});
  // Every refusal, whether from the command line or the data, ends with status 2.
  EXPECT_EQ(lote.Espera(), 2);

  std::vector<std::string> esperadas;
  // Expected lines get the same conversion and substitution as the arguments, so they can match
  // the real paths.
  for (const auto& l : r.lineas) esperadas.push_back(Sustituye(Cp1252ToUtf8(l), datos, informe));
  std::vector<std::string> lineas = LineasDe(lote.Errores());
  if (r.uso) {
    // Requires more than expected+2 lines, so the two indexes below are valid. With one expected
    // line that means at least four: the message, the blank line, the "Uso" line and more.
    ASSERT_GT(lineas.size(), esperadas.size() + 2) << lote.Errores();
    EXPECT_EQ(lineas[esperadas.size()], "");
    EXPECT_EQ(lineas[esperadas.size() + 1].rfind("Uso: zev-lote --ruc RUC --fuente CODIGO", 0), 0u);
    // Drops the usage text, so the comparison sees only the messages.
    lineas.resize(esperadas.size());
  }
  EXPECT_EQ(lineas, esperadas);
  EXPECT_EQ(lote.Salida(), "");

  // An empty result means nothing was created, changed or removed in the root and program folders.
  EXPECT_EQ(antes.Cambios(), "");

  // The report must still be written, with verdict "rechazado" and status 2.
  const nlohmann::json j = InformeCon(informe, "rechazado", 2);
  EXPECT_EQ(Mensajes(j), esperadas);
  // Codes mix numbers and names. CarpetaInexistente expects {76, "sin_archivos"}, one per expected
  // line.
  EXPECT_EQ(Codigos(j), r.codigos);
  // Each message carries an empty file, one per code.
  EXPECT_EQ(ArchivosDeMensajes(j), std::vector<std::string>(r.codigos.size()));  // no file was evaluated
  EXPECT_EQ(j["paquetes"].size(), 0u);
  EXPECT_EQ(j["constancias"].size(), 0u);
}

// The generator names each instance after its `nombre`, for example
// Lote/Rechazos.TextoEstado2YNadaEscrito/SinRuc.
INSTANTIATE_TEST_SUITE_P(Lote, Rechazos, ::testing::ValuesIn(Tabla()),
                         [](const ::testing::TestParamInfo<Rechazo>& i) { return i.param.nombre; });

// A report that cannot be written is refused before anything runs.
TEST(RechazoDelInforme, CarpetaInexistenteOCarpeta) {
  // Separate from the table, because here it is the report path that fails, not the data.
  DirTemporal prog, datos, trabajo;
  PreparaPrograma(prog.Ruta());
  CopiaEjemplo("016", datos.Ruta());
  const Fotos antes({datos.Ruta(), prog.Ruta()});
  // Two unwritable paths: one whose parent folder is missing, and one that is itself a folder.
  for (const auto& [ruta, causa] : {std::pair<std::string, std::string>{trabajo / "falta/informe.json",
                                                                        "No se encontró la ruta de acceso."},
                                    {trabajo.Ruta(), "es una carpeta."}}) {
    SCOPED_TRACE(ruta);
    // Each attempt runs with the same valid arguments, so only the report path can cause the
    // refusal.
    Proceso lote(
        prog / kLote,
        {"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11", "--informe", ruta, datos.Ruta()},
        trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 2);
    // The single expected line embeds the exact path given, then the cause.
    EXPECT_EQ(LineasDe(lote.Errores()),
              std::vector<std::string>{
                  Cp1252ToUtf8("zev-lote: No se puede escribir el informe '" + ruta + "': " + causa)});
    // Each refusal leaves the data and program folders unchanged.
    EXPECT_EQ(antes.Cambios(), "");
  }
  // The missing parent was not created while trying the first path.
  EXPECT_FALSE(fs::exists(trabajo / "falta"));
}

}  // namespace
}  // namespace zev::test
