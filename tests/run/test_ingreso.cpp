// The sign-in's rules and the main window's loading without a window: the
// gates in their order, what they store, what they leave behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/catalogo.h"
#include "engine/ruc.h"
#include "engine/sesion.h"
#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/zipfile.h"
#include "run/cerrojos.h"
#include "run/ingreso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/locale_fijo.h"
#include "tests/support/programa.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;

// The files that signing in and loading tables can leave in the program directory. SinTemporales
// checks every name here, not just the ones a test wrote, so any new scratch file the code under
// test leaves must be added here to be caught.
constexpr const char* kTemporales[] = {"tp.zip", "Fuentes.txt", "RelacionModelos.txt", "TipoParametro.txt",
                                       "NANDINA.txt"};

// Each test gets a fresh program directory (prog) and a separate scratch directory (obra). Plain
// tables are built in obra, so the only way they reach prog is zipped and encrypted, as the code
// under test expects to find them.
class IngresoTest : public ::testing::Test {
 protected:
  // This must run before any call under test: table reads go through env.dirPrograma and boxes
  // through env.ui, and the scripted UI answers only the boxes a test queued with Espera.
  void SetUp() override {
    env.dirPrograma = prog.Ruta();
    env.ui = &ui;
  }

  // Sets "001" ("Fuentes.txt") and "002" ("RelacionModelos.txt") of the
  // program directory hold the given tables, and nothing else.
  void Tablas(const std::string& fuentes, const std::string& modelos) {
    // Order matters: entry k becomes set "00<k+1>" and file T<k+1>.dat, so Fuentes.txt is always
    // set 001.
    const std::pair<std::string, std::string> conjuntos[] = {{"Fuentes.txt", fuentes},
                                                             {"RelacionModelos.txt", modelos}};
    std::string indice;
    // On each pass the table is zipped alone into obra/conjunto.zip, overwriting the previous zip,
    // then encrypted into prog. For k=0 this writes prog/T1.dat and appends the line
    // "001|Fuentes.txt|T1.dat\r\n" to the index.
    for (size_t k = 0; k < 2; ++k) {
      const auto& [tabla, texto] = conjuntos[k];
      const std::string cifrado = "T" + std::to_string(k + 1) + ".dat";
      EscribeArchivo(obra / tabla, texto);
      ASSERT_TRUE(ZipCrea(obra / "conjunto.zip", {obra / tabla}));
      // The assertion treats a return of 0 from aes_enc_file as success; a failure stops this
      // fixture step before the index is written.
      ASSERT_EQ(aes_enc_file(obra / "conjunto.zip", prog / cifrado, "E", kClave), 0);
      indice += "00" + std::to_string(k + 1) + "|" + tabla + "|" + cifrado + "\r\n";
    }
    // The index is written in obra and only its zip goes to prog, so no plain table or index ever
    // sits in the program directory before a test starts.
    EscribeArchivo(obra / "ParametrosZEV.txt", indice);
    ASSERT_TRUE(ZipCrea(prog / "Prmtrs.zip", {obra / "ParametrosZEV.txt"}));
  }

  void SinTemporales() const {
    for (const char* n : kTemporales) EXPECT_FALSE(fs::exists(prog / n)) << n << " left behind";
  }

  DirTemporal prog;
  DirTemporal obra;
  test::UiGuion ui;
  Entorno env;
};

// Sources "040" (strict), "016" (typed RUC), "032" strict and not strict,
// and "029", which is never offered.
const char* const kFuentes =
    "Uno|040|1|1|0|0|0\r\n"
    "Comercio|016|1|5|1|1|0\r\n"
    "Valores|032|1|6|0|0|0\r\n"
    "Nunca|029|1|2|0|0|0\r\n"
    "Abierta|032|0|6|0|0|0\r\n";
// The last line is one of "032" that admits 20123456786 only.
const char* const kModelos =
    "040|001|99999999994001|A\r\n"
    "016|001|20600000005001|B\r\n"
    "032|001|20600000005001|C\r\n"
    "032|002|20123456786002|D\r\n";

// Both "032" lines are offered, each under its own name; only the line with code 029 is left out.
TEST_F(IngresoTest, OffersTheSourcesInFileOrderBut029) {
  Tablas(kFuentes, kModelos);
  const std::vector<FuenteOfrecida> f = FuentesOfrecidas(env);
  std::vector<std::pair<std::string, std::string>> v;
  for (const auto& x : f) v.emplace_back(x.nombre, x.codigo);
  EXPECT_EQ(v, (std::vector<std::pair<std::string, std::string>>{
                   {"Uno", "040"}, {"Comercio", "016"}, {"Valores", "032"}, {"Abierta", "032"}}));
  SinTemporales();
}

TEST_F(IngresoTest, TablesThatCannotBeReadRaiseAndLeaveNothing) {
  // No "Prmtrs.zip": both tries of the index show the unzip message, then
  // the table is missing.
  ui.Espera();
  ui.Espera();
  try {
    FuentesOfrecidas(env);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    // A RuntimeError is the only exception this test accepts; any other type escapes the catch and
    // fails the test.
    EXPECT_EQ(e.Number(), 53);
  }
  EXPECT_EQ(ui.cajas.size(), 2u);
  SinTemporales();
}

// One row of GatesInTheirOrder. texto, botones and titulo describe the expected refusal box, and a
// null texto means the sign-in is accepted. vaciaRuc and foco tell the form what to clear and
// where to put focus. registrado tells whether a model line named the RUC.
struct Gate {
  const char* nombre;
  std::string fuente, ruc;
  const char* texto;  // nullptr: signed in
  int botones;
  const char* titulo;
  bool vaciaRuc;
  ResultadoIngreso::Foco foco;
  bool registrado;
  std::string codigo, rucConcepto;  // stored when signed in
};

// The rows share one set of tables. Each row starts from a copy of `antes`, whose values no row
// can produce, so a refusal that wrote anything to the session would show.
TEST_F(IngresoTest, GatesInTheirOrder) {
  using Foco = ResultadoIngreso::Foco;
  const char* kConcepto = "Debe ingresar el Concepto que se va a evaluar";
  const char* kRuc = "RUC inválido, por favor verifique ";
  const char* kRucConcepto = "El Ruc del concepto no es valido, verifique por favor";
  const char* kNoRegistrado = "El Ruc ingresado no es válido, verifique por favor";
  std::string base = "2055555555";
  // Built from base by CalculaDigitoRUC. Its row expects the concept message, not kRuc, so this
  // value passes the check-digit gate but is named by no line of kModelos.
  const std::string libre = CalculaDigitoRUC(base);
  const std::vector<Gate> casos = {
      {"no source, before the RUC", "", "x", kConcepto, vbInformation, "AVISO!", false, Foco::kFuente, false,
       "", ""},
      {"empty RUC", "Uno", "", kRuc, vbInformation, "AVISO!", true, Foco::kRuc, false, "", ""},
      {"trailing blank", "Uno", "20600000005 ", kRuc, vbInformation, "AVISO!", true, Foco::kRuc, false, "",
       ""},
      {"check digit", "Uno", "20600000006", kRuc, vbInformation, "AVISO!", true, Foco::kRuc, false, "", ""},
      {"typed concept RUC not registered", "Comercio", libre, kRucConcepto, vbCritical, "Advertencia", true,
       Foco::kNinguno, false, "", ""},
      {"a name not in the table", "Otra", "20600000005", kRucConcepto, vbCritical, "Advertencia", true,
       Foco::kNinguno, false, "", ""},
      {"strict scan: the last line does not admit it", "Valores", "10123456781", kNoRegistrado, vbCritical,
       "Advertencia", true, Foco::kNinguno, false, "", ""},
      {"pseudo-RUC registered", "Uno", "20600000005", nullptr, 0, "", false, Foco::kNinguno, true, "040",
       "99999999994"},
      {"typed RUC registered", "Comercio", "20600000005", nullptr, 0, "", false, Foco::kNinguno, true, "016",
       "20600000005"},
      {"the last line admits it", "Valores", "20123456786", nullptr, 0, "", false, Foco::kNinguno, true,
       "032", "20123456786"},
      {"not strict: the end of the table admits it", "Abierta", "10123456781", nullptr, 0, "", false,
       Foco::kNinguno, false, "032", "10123456781"},
  };
  Tablas(kFuentes, kModelos);
  Sesion antes;
  antes.sRucUsuario = "previo";
  antes.sRucConcepto = "concepto previo";
  antes.aFuente = {"Previa", "999"};
  for (const Gate& c : casos) {
    SCOPED_TRACE(c.nombre);
    Sesion s = antes;
    // Ingresa returns its box in r.aviso instead of showing it; the check of ui.cajas below
    // depends on that.
    const ResultadoIngreso r = Ingresa(env, c.fuente, c.ruc, s);
    EXPECT_EQ(r.aceptado, c.texto == nullptr);
    EXPECT_EQ(r.registrado, c.registrado);
    EXPECT_EQ(r.vaciaRuc, c.vaciaRuc);
    EXPECT_EQ(r.foco, c.foco);
    // Any refusal leaves the user RUC, the concept RUC and the source exactly as they were.
    if (c.texto != nullptr) {
      ASSERT_TRUE(r.aviso.has_value());
      EXPECT_EQ(r.aviso->texto, c.texto);
      EXPECT_EQ(r.aviso->botones, c.botones);
      EXPECT_EQ(r.aviso->titulo, c.titulo);
      EXPECT_EQ(s.sRucUsuario, antes.sRucUsuario);
      EXPECT_EQ(s.sRucConcepto, antes.sRucConcepto);
      EXPECT_EQ(s.aFuente, antes.aFuente);
    } else {
      EXPECT_FALSE(r.aviso.has_value());
      EXPECT_EQ(s.sRucUsuario, c.ruc);
      EXPECT_EQ(s.sRucConcepto, c.rucConcepto);
      EXPECT_EQ(s.Fuente(0), c.fuente);
      EXPECT_EQ(s.Fuente(1), c.codigo);
      EXPECT_EQ(s.aFuente.size(), 7u);
    }
    EXPECT_TRUE(ui.cajas.empty());
    // The check runs after every row, whether it was refused or accepted, so no gate may leave
    // scratch behind.
    SinTemporales();
  }
}

TEST_F(IngresoTest, CleanupRemovesOnlyTheSignInTables) {
  for (const char* n : {"tp.zip", "Fuentes.txt", "RelacionModelos.txt", "otro.txt"})
    EscribeArchivo(prog / n, "x");
  BorraTemporalesIngreso(env);
  EXPECT_EQ(test::Listado(prog.Ruta()), std::vector<std::string>{"otro.txt"});
}

// What an earlier sign-in left goes before the checks, also when the first
// one refuses before any table is read.
TEST_F(IngresoTest, ASignInLeavesNothingOfAnEarlierOne) {
  // Stale copies are planted first. The empty source is refused before any table is read, yet the
  // copies must still be gone.
  for (const char* n : {"tp.zip", "Fuentes.txt", "RelacionModelos.txt"}) EscribeArchivo(prog / n, "copia");
  Sesion s;
  const ResultadoIngreso r = Ingresa(env, "", "20600000005", s);
  EXPECT_FALSE(r.aceptado);
  SinTemporales();
}

// The start of both front ends: the lock, the content tags, the sign-in, a
// step that stops ending it; a failure of the tags shows its box.
TEST(ArrancaTest, StepsInTheirOrder) {
  // Each case sets whether the lock is taken, whether the content tags are present and whether the
  // sign-in is accepted. It also gives the expected trace of steps and whether the start goes on.
  struct Caso {
    const char* nombre;
    bool bloquea, marca, ingresa;
    std::string pasos;
    bool sigue;
  };
  const std::vector<Caso> casos = {
      {"every step goes on", true, true, true, "BI", true},
      {"the sign-in refused", true, true, false, "BI", false},
      {"no content tags", true, false, true, "B", false},
      {"the lock not taken", false, true, true, "B", false},
  };
  // The variable is static so the captureless tags lambda can read it; the flag is set again
  // before each case.
  static bool marca = true;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    test::UiGuion ui;
    // Missing tags show one box, so one answer is queued; the other cases queue none.
    if (!c.marca) ui.Espera();
    std::string pasos;
    marca = c.marca;
    // Each step appends its letter through the comma operator and returns its flag. The tags step
    // leaves no letter, but the "no content tags" trace "B" shows that it runs after the lock and
    // before the sign-in.
    const bool sigue = Arranca(
        &ui, [&] { return pasos += 'B', c.bloquea; }, [&] { return pasos += 'I', c.ingresa; },
        [] {
          if (!marca) throw RuntimeError(5, "Sin marca de contenido");
        });
    EXPECT_EQ(sigue, c.sigue);
    EXPECT_EQ(pasos, c.pasos);
    // The box carries the exception's message with critical buttons and an empty title.
    ASSERT_EQ(ui.cajas.size(), c.marca ? 0u : 1u);
    if (!c.marca) {
      EXPECT_EQ(ui.cajas[0].texto, "Sin marca de contenido");
      EXPECT_EQ(ui.cajas[0].botones, vbCritical);
      EXPECT_EQ(ui.cajas[0].titulo, "");
    }
  }
}

// A registration line found loads the main window before the date
// settings; otherwise the settings come first and the load is left to the
// caller. A load that fails stops before the settings.
TEST(CierraIngresoTest, TheMainWindowLoadsInItsPlace) {
  struct Caso {
    bool registrado, carga;
    std::string pasos;
    bool pendiente;
  };
  // Case CF: registered and the load succeeds, so nothing is left pending. Case C: the failed load
  // stops before F. Case F: unregistered, so the settings run and the load is left pending to the
  // caller.
  for (const Caso& c :
       {Caso{true, true, "CF", false}, Caso{true, false, "C", false}, Caso{false, true, "F", true}}) {
    SCOPED_TRACE(c.pasos);
    ResultadoIngreso r;
    r.aceptado = true;
    r.registrado = c.registrado;
    std::string pasos;
    // The return value is whether the main window's load is still pending.
    EXPECT_EQ(CierraIngreso(
                  r, [&] { return pasos += 'C', c.carga; }, [&] { pasos += 'F'; }),
              c.pendiente);
    EXPECT_EQ(pasos, c.pasos);
  }
}

// The box of a failed read is given, not shown, and nothing is saved; a
// missing store does nothing.
TEST(ConfigRegionalCapa, ReadFailureGivesItsBox) {
  // The fixed locale has "-" as its separator and "dd-MM-yyyy" as its date format. fallarLecturas
  // makes its reads fail so the error path can be seen.
  test::LocaleQueFalla locale(test::LocaleFijo("-", "dd-MM-yyyy"));
  locale.fallarLecturas = true;
  Sesion s;
  const std::optional<Aviso> a = VerificaConfigRegional(&locale, s);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->texto, "Error al leer la configuración del sistema");
  EXPECT_EQ(a->botones, vbCritical);
  EXPECT_EQ(a->titulo, "Error");
  EXPECT_FALSE(s.bLocaleGuardado);
  EXPECT_TRUE(s.sFormatoFecha.empty());

  // A null store gives no box and restoring from it does nothing, so nothing is marked saved.
  locale.fallarLecturas = false;
  EXPECT_FALSE(VerificaConfigRegional(nullptr, s).has_value());
  RestauraConfigRegional(nullptr, s);
  EXPECT_FALSE(s.bLocaleGuardado);

  // Once reads succeed, the same session saves the format and marks it saved.
  EXPECT_FALSE(VerificaConfigRegional(&locale, s).has_value());
  EXPECT_TRUE(s.bLocaleGuardado);
  EXPECT_EQ(s.sFormatoFecha, "dd-MM-yyyy");
}

TEST(QueMuestraTest, PerSource) {
  struct Caso {
    std::string fuente;
    bool periodoFijo, actividades;
  };
  // Only "018" fixes the period, to 2009/04, and only "031" shows activities; other sources and an
  // empty code get neither.
  for (const Caso& c : {Caso{"018", true, false}, Caso{"031", false, true}, Caso{"016", false, false},
                        Caso{"", false, false}}) {
    Sesion s;
    s.aFuente = {"F", c.fuente};
    const VistaPrincipal v = QueMuestra(s);
    EXPECT_EQ(v.periodoFijo.has_value(), c.periodoFijo) << c.fuente;
    if (v.periodoFijo) {
      EXPECT_EQ(*v.periodoFijo, std::make_pair(std::string("2009"), std::string("04")));
    }
    EXPECT_EQ(v.actividades, c.actividades) << c.fuente;
  }
}

TEST_F(IngresoTest, TablesOfTheMainWindowPerSource) {
  // Copies the program's real files, since these tables are not built by Tablas.
  test::CopiaArchivosDelPrograma(prog.Ruta());
  struct Caso {
    std::string fuente;
    bool catalogo, nandina;
  };
  for (const Caso& c : {Caso{"016", false, true}, Caso{"018", false, false}, Caso{"020", true, false},
                        Caso{"031", true, false}, Caso{"033", false, false}}) {
    SCOPED_TRACE(c.fuente);
    Sesion s;
    s.aFuente = {"F", c.fuente};
    // Set to 1 so the test can see CargaTablas reset it to 0 for every source.
    s.iInconsistente = 1;
    Catalogo catalogo;
    CargaTablas(env, s, catalogo);
    EXPECT_EQ(s.iInconsistente, 0);
    EXPECT_EQ(catalogo.Cargado(), c.catalogo);
    // For "016" alone, the NANDINA table is loaded, and its text starts with "0101100000-".
    EXPECT_EQ(s.sNandina.rfind("0101100000-", 0) == 0, c.nandina);
    SinTemporales();
  }
}

// A path as the file system has it (UTF-8) is named in the text as CP1252.
TEST(CerrojoAvisos, TextsNameTheDirectoryAndTheCause) {
  // The directory name is given in UTF-8 bytes, while the expected text names it as converted.
  const std::string dir = "/opt/programa/a\xC3\xB1o";
  const Aviso ocupado = AvisoOcupada(CarpetaBloqueada::kPrograma, dir);
  EXPECT_EQ(ocupado.texto,
            "Otra evaluación está en curso en el directorio del programa '/opt/programa/año'. Espere a que "
            "termine y vuelva a intentarlo.");
  EXPECT_EQ(ocupado.botones, vbExclamation);
  EXPECT_EQ(ocupado.titulo, "AVISO!");
  // EACCES gives the cause text "Permiso denegado". For ENOLCK the test expects whatever
  // CausaErrno returns, followed by a period.
  const Aviso fallo = AvisoSinCerrojo(CarpetaBloqueada::kPrograma, dir, EACCES);
  EXPECT_EQ(fallo.texto,
            "No se puede bloquear el directorio del programa '/opt/programa/año': Permiso denegado.");
  EXPECT_EQ(fallo.botones, vbCritical);
  EXPECT_EQ(AvisoSinCerrojo(CarpetaBloqueada::kPrograma, "/p", ENOLCK).texto,
            "No se puede bloquear el directorio del programa '/p': " + CausaErrno(ENOLCK) + ".");
}

}  // namespace
}  // namespace zev
