/*
 * Exercises the sign-in window, the checks that force and restore the regional date settings, and
 * Main, all against a temporary program directory. The directory holds either the sample parameter
 * sets copied from the build folder or hand-made encrypted sets. LoginTest wires an Aplicacion to
 * a scripted UI that records each box and opened path, a fixed clock, and a locale whose reads or
 * writes can be made to fail, and it counts calls to terminar. Each case arranges the directory,
 * opens a frmLogin or calls Main, and then checks the boxes shown, the session fields, whether the
 * main window exists, and that no temporary table is left. Main cases drive the modal sign-in from
 * a polling timer, since Main does not return while it is open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/frmlogin.h"
#include "engine/ruc.h"
#include "platform/cerrojo.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/qt/ui_qt.h"
#include "platform/reloj.h"
#include "platform/zipfile.h"
#include "run/cerrojos.h"
#include "run/ingreso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/locale_fijo.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"
#include "tests/support/reloj_fijo.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::RelojFijo;
using test::UiGuion;

// The messages are compared byte for byte with the recorded boxes, including the trailing blank of
// kMsgRuc.
const char* const kMsgConcepto = "Debe ingresar el Concepto que se va a evaluar";
const char* const kMsgRuc = "RUC inválido, por favor verifique ";
const char* const kMsgRucConcepto = "El Ruc del concepto no es valido, verifique por favor";
const char* const kMsgNoRegistrado = "El Ruc ingresado no es válido, verifique por favor";
const char* const kMsgLocale = "Error al leer la configuración del sistema";

// The tables the sign-in unpacks into the program directory and must remove. SiembraTemporales
// plants stale copies of them, so SinTemporales proves that they were deleted and not merely never
// written.
const char* const kTemporales[] = {"tp.zip", "Fuentes.txt", "RelacionModelos.txt"};

// A valid RUC that no sample set registers.
std::string RucLibre() {
  // The check digit from CalculaDigitoRUC makes this RUC pass the format check. Any refusal it
  // draws therefore comes from a registration scan, not from the RUC's shape.
  std::string base = "2055555555";
  return CalculaDigitoRUC(base);
}

// A program directory holding the sample parameter sets (or hand-made ones),
// a scripted UI, a fixed clock and an in-process locale.
class LoginTest : public ::testing::Test {
 protected:
  // The locale begins month-first with "/", the settings the sign-in forces, unless a test
  // repoints app_.locale.
  LoginTest() : reloj_(FechaHora{2024, 3, 15, 10, 0, 0, 0}), locale_(test::LocaleFijo("/", "MM/dd/yyyy")) {
    // The program directory is made before anything opens a window, because the constructor of
    // frmLogin already reads the tables.
    fs::create_directories(Prog());
    app_.env.dirPrograma = Prog();
    app_.env.ui = &ui_;
    app_.env.reloj = &reloj_;
    app_.locale = &locale_;
    app_.terminar = [this] { ++terminado_; };
  }

  // Successful sign-ins create the main window, so it is unloaded before the UI, clock and locale
  // it points at go away.
  ~LoginTest() override { app_.DescargaForm1(); }

  // The program folder sits under raiz_, so the arma_ working folders used to build sets lie
  // beside it, never inside it.
  std::string Prog() const { return raiz_ / "prog"; }
  std::string Prog(const std::string& nombre) const { return Prog() + kSeparador + nombre; }
  bool Existe(const std::string& nombre) const { return fs::exists(Prog(nombre)); }

  void CopiaMuestras() {
    // rfind with position 0 is a prefix test, so this copies Prmtrs.zip, NANDINA.zip and every
    // Prm*.dat file.
    for (const auto& e : fs::directory_iterator(ZEV_BIN_DIR)) {
      const std::string n = e.path().filename().string();
      const bool prm = n.rfind("Prm", 0) == 0 && e.path().extension() == ".dat";
      if (n == "Prmtrs.zip" || n == "NANDINA.zip" || prm) fs::copy_file(e.path(), Prog(n));
    }
    ASSERT_TRUE(Existe("Prmtrs.zip")) << "sample parameter sets not built in " << ZEV_BIN_DIR;
  }

  // Hand-made sets "001" and "002" with the given tables.
  void Conjuntos(const std::string& fuentes, const std::string& modelos) {
    Cifra("A1.dat", "Fuentes.txt", fuentes);
    Cifra("A2.dat", "RelacionModelos.txt", modelos);
    const std::string dir = raiz_ / "arma_indice";
    fs::create_directories(dir);
    // The index maps a set number to the table it holds and the encrypted file holding it, one
    // CRLF line per set.
    EscribeArchivo(dir + "/ParametrosZEV.txt",
                   "001|Fuentes.txt|A1.dat\r\n002|RelacionModelos.txt|A2.dat\r\n");
    ASSERT_TRUE(ZipCrea(Prog("Prmtrs.zip"), {dir + "/ParametrosZEV.txt"}, 3));
  }

  void Cifra(const std::string& archivo, const std::string& tabla, const std::string& contenido) {
    // Each set is built in its own working folder, so the table's plain copy never lands in the
    // program directory, where SinTemporales would count it.
    const std::string dir = raiz_ / ("arma_" + archivo);
    fs::create_directories(dir);
    EscribeArchivo(dir + "/" + tabla, contenido);
    ASSERT_TRUE(ZipCrea(dir + "/set.zip", {dir + "/" + tabla}, 3));
    ASSERT_EQ(aes_enc_file(dir + "/set.zip", Prog(archivo), "E", kClave), 0);
  }

  // Heap-held so each loop pass destroys its window before the next one is built.
  std::unique_ptr<frmLogin> Abre() { return std::make_unique<frmLogin>(app_); }

  static void Elige(frmLogin& f, const std::string& fuente) {
    // The source is chosen by its exact display text, as a user would pick it.
    const int i = f.CmbFuente->findText(AQt(fuente));
    ASSERT_GE(i, 0) << "source not offered";
    f.CmbFuente->setCurrentIndex(i);
  }

  // Leaves stale copies of the temporary tables in the program directory.
  void SiembraTemporales() {
    for (const char* n : kTemporales) EscribeArchivo(Prog(n), "copia\r\n");
  }

  void SinTemporales() {
    for (const char* n : kTemporales) EXPECT_FALSE(Existe(n)) << n << " left behind";
  }

  std::string Locale(int item) {
    std::string v;
    EXPECT_TRUE(locale_.GetLocaleInfo(locale_.GetUserDefaultLCID(), item, v));
    return v;
  }

  DirTemporal raiz_;
  UiGuion ui_;
  RelojFijo reloj_;
  // Wraps a fixed locale with fallarLecturas and fallarEscrituras switches, so failing regional
  // reads can be tested without touching the machine.
  test::LocaleQueFalla locale_;
  Aplicacion app_;
  int terminado_ = 0;
};

// ---- The window ----

TEST_F(LoginTest, LoadShowsCaptionsAndOffersEverySourceBut029) {
  CopiaMuestras();
  auto f = Abre();
  EXPECT_EQ(DeQt(f->windowTitle()), "ZEV-Programa Validador de Vanto v1.26");
  EXPECT_EQ(DeQt(f->lblversion->text()), "Versión 1.26");
  EXPECT_EQ(DeQt(f->lblLabels_0->text()), "Concepto");
  EXPECT_EQ(DeQt(f->lblLabels_1->text()), "RUC");
  EXPECT_EQ(DeQt(f->cmdOK->text()), "Aceptar");
  EXPECT_EQ(DeQt(f->cmdCancel->text()), "&Salir");
  EXPECT_EQ(DeQt(f->Label1->text()), "ZEV en Portal Vanto");
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(f->CmbFuente->isEditable());
  for (const char* nombre : {"lblLabels_0", "lblLabels_1", "CmbFuente", "txtUsuario", "cmdOK",
                             "cmdCancel", "Label1", "lblversion"})
    EXPECT_NE(f->findChild<QWidget*>(nombre), nullptr) << nombre;

  // Every sample source in file order, but "029"; nothing chosen yet.
  ASSERT_EQ(f->CmbFuente->count(), 16);
  EXPECT_EQ(DeQt(f->CmbFuente->itemText(0)), "Suministro de Energía Eléctrica");
  EXPECT_EQ(DeQt(f->CmbFuente->itemText(15)), "Fideicomisos del Exterior");
  EXPECT_EQ(f->CmbFuente->findText(AQt("Medios de Pago a Proveedores")), -1);
  // Nothing is preselected, so pressing Aceptar at once hits the concept check.
  EXPECT_EQ(f->CmbFuente->currentIndex(), -1);
  EXPECT_FALSE(f->ok);
  EXPECT_FALSE(f->abortado);
  SinTemporales();
}

TEST_F(LoginTest, ShowPutsFocusInRucAndEnterThere_RunsTheChecks) {
  CopiaMuestras();
  auto f = Abre();
  f->show();
  // Focus starts in the RUC box, and Enter there behaves as Aceptar.
  EXPECT_EQ(f->focusWidget(), f->txtUsuario);

  // No concept chosen: Enter in the RUC box runs the checks, the first refuses.
  ui_.Espera();
  QTest::keyClicks(f->txtUsuario, "20600000005");
  QTest::keyClick(f->txtUsuario, Qt::Key_Return);
  ASSERT_EQ(ui_.cajas.size(), 1u);
  EXPECT_EQ(ui_.cajas[0].texto, kMsgConcepto);
  EXPECT_EQ(DeQt(f->txtUsuario->text()), "20600000005");
  f->hide();
}

TEST_F(LoginTest, LinkOpensTheGuideBesideTheProgram) {
  CopiaMuestras();
  auto f = Abre();
  ui_.abrirResultado = false;  // a failure to open is ignored
  // Calling the handler directly and clicking the label must each open the guide once, so two
  // opens are expected, and neither failure shows a box.
  f->Label1_Click();
  f->show();
  QTest::mouseClick(f->Label1, Qt::LeftButton);
  f->hide();
  EXPECT_EQ(ui_.abiertos, (std::vector<std::string>{Prog("GuiaZEV.html"), Prog("GuiaZEV.html")}));
  // The guide must exist in the build folder next to the program.
  EXPECT_TRUE(fs::exists(std::string(ZEV_BIN_DIR) + "/GuiaZEV.html"));
}

// ---- Refused sign-ins ----

struct Rechazo {
  const char* nombre;
  std::string fuente;  // "" = nothing chosen
  std::string ruc;
  const char* texto;
  int botones;
  const char* titulo;
  // Whether this refusal empties the RUC box. The cases without a concept leave the typed RUC in
  // place.
  bool vaciaRuc;
};

// Every refusal shows one box, keeps the window open without accepting it, creates no main window
// and stores no RUC. It also saves no locale and deletes the tables it unpacked.
TEST_F(LoginTest, EachFailedCheckShowsItsMessageAndKeepsTheWindow) {
  const std::string libre = RucLibre();
  const std::vector<Rechazo> casos = {
      {"no concept, even with a valid RUC", "", "20600000005", kMsgConcepto, vbInformation, "AVISO!", false},
      {"no concept, no RUC", "", "", kMsgConcepto, vbInformation, "AVISO!", false},
      {"empty RUC", "Actos Notariales", "", kMsgRuc, vbInformation, "AVISO!", true},
      {"blank RUC", "Actos Notariales", "           ", kMsgRuc, vbInformation, "AVISO!", true},
      {"trailing blank", "Actos Notariales", "20600000005 ", kMsgRuc, vbInformation, "AVISO!", true},
      {"leading blank", "Actos Notariales", " 20600000005", kMsgRuc, vbInformation, "AVISO!", true},
      {"wrong check digit", "Actos Notariales", "20600000006", kMsgRuc, vbInformation, "AVISO!", true},
      {"prefix not admitted", "Actos Notariales", "16123456781", kMsgRuc, vbInformation, "AVISO!", true},
      {"016 RUC not registered", "Operaciones de Comercio Exterior", libre, kMsgRucConcepto, vbCritical,
       "Advertencia", true},
      {"018 RUC not registered", "Retenciones de Terceros", libre, kMsgRucConcepto, vbCritical, "Advertencia",
       true},
  };
  CopiaMuestras();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    ui_.cajas.clear();
    // Stale copies are planted before each window, so a refusal must also remove copies left by an
    // earlier run.
    SiembraTemporales();
    auto f = Abre();
    if (!c.fuente.empty()) Elige(*f, c.fuente);
    f->txtUsuario->setText(AQt(c.ruc));
    ui_.Espera();
    f->cmdOK_Click();
    ASSERT_EQ(ui_.cajas.size(), 1u);
    EXPECT_EQ(ui_.cajas[0].texto, c.texto);
    EXPECT_EQ(ui_.cajas[0].botones, c.botones);
    EXPECT_EQ(ui_.cajas[0].titulo, c.titulo);
    // The box is empty either because this refusal clears it, or because nothing was typed to
    // begin with.
    EXPECT_EQ(f->txtUsuario->text().isEmpty(), c.vaciaRuc || c.ruc.empty());
    EXPECT_FALSE(f->ok);
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_EQ(app_.form1Si(), nullptr);
    EXPECT_TRUE(app_.sesion.sRucUsuario.empty());
    EXPECT_FALSE(app_.sesion.bLocaleGuardado);
    SinTemporales();
  }
}

// Hand-made tables for the concept and registration scans.
struct Escaneo {
  const char* nombre;
  std::string fuentes;
  std::string modelos;
  std::string fuente;
  std::string ruc;
  const char* rechazo;        // nullptr = the sign-in succeeds
  std::string codigoFila;     // aFuente(1) after success
  std::string rucConcepto;    // after success
};

// Hand-made tables show how the scans decide. The first case refuses: RUC 10123456781 matches no
// 032 line, and the last line is an unmatched 032 line. The second case passes: its last line has
// another code, so reaching it unmatched is not a refusal, and the typed RUC becomes the concept
// RUC. With the source's third field "0" instead of "1", the same tables refuse nothing.
TEST_F(LoginTest, ConceptAndRegistrationScans) {
  const std::string f032 = "Valores|032|1|6|0|0|0\r\n";
  const std::vector<Escaneo> casos = {
      {"032 passes the concept check on any first line; strict scan refuses on the last line", f032,
       "999|001|x\r\n032|001|20600000005001|A\r\n032|002|20123456786002|B\r\n", "Valores", "10123456781",
       kMsgNoRegistrado, "", ""},
      {"032 unmatched line that is not the last is no refusal", f032,
       "032|001|20600000005001|A\r\n032|002|20123456786002|B\r\n033|001|99999999994001|C\r\n", "Valores",
       "10123456781", nullptr, "032", "10123456781"},
      {"a blank last line saves the unmatched one before it", f032,
       "032|001|20600000005001|A\r\n\r\n", "Valores", "10123456781", nullptr, "032", "10123456781"},
      {"032 with an empty registration table", f032, "", "Valores", "20600000005", kMsgRucConcepto, "", ""},
      {"non-strict source refuses nothing", "Valores|032|0|6|0|0|0\r\n",
       "032|001|20600000005001|A\r\n032|002|20123456786002|B\r\n", "Valores", "10123456781", nullptr, "032",
       "10123456781"},
      {"pseudo-RUC of 021 must be registered", "Carga|021|1|8|0|0|0\r\n",
       "021|001|99999999994001|A\r\n", "Carga", "20600000005", kMsgRucConcepto, "", ""},
      {"other sources use 99999999994", "Otra|040|1|1|0|0|0\r\n",
       "040|001|99999999994001|A\r\n", "Otra", "20600000005", nullptr, "040", "99999999994"},
      {"concept code from the last line of the name, row from the first",
       "Doble|040|1|1|0|0|0\r\nDoble|041|1|1|0|0|0\r\n", "041|001|99999999994001|A\r\n", "Doble",
       "20600000005", nullptr, "040", "99999999994"},
      {"short lines read as empty fields", "Corta|040|1\r\n",
       "040\r\n040|001\r\n040|001|99999999994001\r\n", "Corta", "20600000005", nullptr, "040",
       "99999999994"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The main window and session are reset each pass, so an earlier success cannot supply the
    // code or RUC checked here.
    app_.DescargaForm1();
    app_.sesion = Sesion{};
    ui_.cajas.clear();
    // The sets and index are rebuilt for every case, overwriting the previous Prmtrs.zip and set
    // files.
    Conjuntos(c.fuentes, c.modelos);
    auto f = Abre();
    Elige(*f, c.fuente);
    f->txtUsuario->setText(AQt(c.ruc));
    // An answer is queued only when a refusal box is expected, so an unexpected box in a success
    // case is recorded without a queued answer.
    if (c.rechazo != nullptr) ui_.Espera();
    f->cmdOK_Click();
    if (c.rechazo != nullptr) {
      ASSERT_EQ(ui_.cajas.size(), 1u);
      EXPECT_EQ(ui_.cajas[0].texto, c.rechazo);
      EXPECT_EQ(ui_.cajas[0].botones, vbCritical);
      EXPECT_EQ(ui_.cajas[0].titulo, "Advertencia");
      EXPECT_TRUE(f->txtUsuario->text().isEmpty());
      EXPECT_FALSE(f->ok);
    } else {
      EXPECT_TRUE(ui_.cajas.empty());
      EXPECT_TRUE(f->ok);
      // Fuente(1) is the code column of the chosen source's row. In the case with two rows of one
      // name, it comes from the first row, while the code scanned for comes from the last.
      EXPECT_EQ(app_.sesion.Fuente(1), c.codigoFila);
      EXPECT_EQ(app_.sesion.sRucConcepto, c.rucConcepto);
      EXPECT_EQ(app_.sesion.sRucUsuario, c.ruc);
    }
    SinTemporales();
  }
}

// ---- Leaving the window ----

TEST_F(LoginTest, CancelAndCloseBoxRemoveTheTemporaryTables) {
  // Salir, the close box and Escape each end the sign-in without success and delete the planted
  // tables. None of them creates the main window.
  CopiaMuestras();
  {
    auto f = Abre();
    f->show();
    SiembraTemporales();
    f->cmdCancel->click();
    EXPECT_FALSE(f->ok);
    EXPECT_FALSE(f->isVisible());
    SinTemporales();
  }
  {
    auto f = Abre();
    f->show();
    SiembraTemporales();
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->ok);
    EXPECT_EQ(f->result(), QDialog::Rejected);
    SinTemporales();
  }
  {
    auto f = Abre();
    f->show();
    SiembraTemporales();
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_FALSE(f->ok);
    SinTemporales();
  }
  EXPECT_EQ(app_.form1Si(), nullptr);
}

// ---- Regional settings ----

struct CasoLocale {
  const char* nombre;
  std::string separador, formato;
  // When set, every locale write fails. A case that sets it yet expects guardado true therefore
  // proves that no write was tried.
  bool fallaEscritura;
  std::string separadorDespues, formatoDespues;
  bool guardado;
};

TEST(ConfigRegional, ForcesTheDateSettingsAndRestoresTheShortDate) {
  // " / " counts as "/" once trimmed, and a format that contains "MM/dd/yyyy" is left as it is, so
  // neither needs a write. A failed separator write leaves both settings unchanged and saves
  // nothing, so there is nothing to restore.
  const std::vector<CasoLocale> casos = {
      {"day first", "/", "dd/MM/yyyy", false, "/", "MM/dd/yyyy", true},
      {"wrong separator", "-", "MM/dd/yyyy", false, "/", "MM/dd/yyyy", true},
      {"separator with blanks is trimmed", " / ", "MM/dd/yyyy", true, " / ", "MM/dd/yyyy", true},
      {"format containing the forced one", "/", "MM/dd/yyyy HH", true, "/", "MM/dd/yyyy HH", true},
      {"month-first short year", "/", "M/d/yyyy", false, "/", "MM/dd/yyyy", true},
      {"lower-case month is another format", "/", "mm/dd/yyyy", false, "/", "MM/dd/yyyy", true},
      {"separator cannot be written", "-", "dd-MM-yyyy", true, "-", "dd-MM-yyyy", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    UiGuion ui;
    // A fresh UI, locale and Aplicacion per case keep the session flags of one case from reaching
    // the next.
    test::LocaleQueFalla locale(test::LocaleFijo(c.separador, c.formato));
    Aplicacion app;
    app.env.ui = &ui;
    app.locale = &locale;
    locale.fallarEscrituras = c.fallaEscritura;
    VerificaConfigRegional(app);

    const int32_t lcid = locale.GetUserDefaultLCID();
    std::string sep, fmt;
    ASSERT_TRUE(locale.GetLocaleInfo(lcid, LOCALE_SDATE, sep));
    ASSERT_TRUE(locale.GetLocaleInfo(lcid, LOCALE_SSHORTDATE, fmt));
    EXPECT_EQ(sep, c.separadorDespues);
    EXPECT_EQ(fmt, c.formatoDespues);
    // The session keeps the format read before any change, even when it was not saved for
    // restoring.
    EXPECT_EQ(app.sesion.sFormatoFecha, c.formato);
    EXPECT_EQ(app.sesion.bLocaleGuardado, c.guardado);
    if (c.guardado) {
      EXPECT_EQ(app.sesion.lLCID, lcid);
    }

    // Writes are allowed again so the restore can succeed. Only a saved format is written back,
    // and the separator is left as forced.
    locale.fallarEscrituras = false;
    RestauraConfigRegional(app);
    ASSERT_TRUE(locale.GetLocaleInfo(lcid, LOCALE_SDATE, sep));
    ASSERT_TRUE(locale.GetLocaleInfo(lcid, LOCALE_SSHORTDATE, fmt));
    EXPECT_EQ(sep, c.separadorDespues);  // the separator is never restored
    EXPECT_EQ(fmt, c.guardado ? c.formato : c.formatoDespues);
  }
}

TEST(ConfigRegional, ReadFailureIsReportedAndNothingIsRestored) {
  UiGuion ui;
  test::LocaleQueFalla locale(test::LocaleFijo("-", "dd-MM-yyyy"));
  Aplicacion app;
  app.env.ui = &ui;
  app.locale = &locale;
  // Reads fail, so nothing can be compared or saved. One critical box reports it, and the later
  // restore must then leave the settings as they were.
  locale.fallarLecturas = true;
  ui.Espera();
  VerificaConfigRegional(app);
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, kMsgLocale);
  EXPECT_EQ(ui.cajas[0].botones, vbCritical);
  EXPECT_EQ(ui.cajas[0].titulo, "Error");
  EXPECT_FALSE(app.sesion.bLocaleGuardado);

  locale.fallarLecturas = false;
  RestauraConfigRegional(app);
  std::string sep, fmt;
  ASSERT_TRUE(locale.GetLocaleInfo(locale.GetUserDefaultLCID(), LOCALE_SDATE, sep));
  ASSERT_TRUE(locale.GetLocaleInfo(locale.GetUserDefaultLCID(), LOCALE_SSHORTDATE, fmt));
  EXPECT_EQ(sep, "-");
  EXPECT_EQ(fmt, "dd-MM-yyyy");
}

// ---- Main ----

// Runs `accion` on the sign-in window once it is the active modal window.
void AlAbrirLogin(std::function<void(frmLogin&)> accion) {
  // Heap-held and parentless, because it must outlive this function and fire inside Main's modal
  // loop. deleteLater frees it after it has fired once.
  auto* sondeo = new QTimer;
  sondeo->setInterval(5);
  QObject::connect(sondeo, &QTimer::timeout, [sondeo, accion] {
    if (auto* f = qobject_cast<frmLogin*>(QApplication::activeModalWidget())) {
      // Stopped and queued for deletion before the action runs. If the action spins the event
      // loop, the timer cannot fire again and run the action twice.
      sondeo->stop();
      sondeo->deleteLater();
      accion(*f);
    }
  });
  sondeo->start();
}

TEST_F(LoginTest, MainReturnsFalseWhenTheSignInIsCancelled) {
  CopiaMuestras();
  SiembraTemporales();
  // Temporaries are planted before Main, so cancelling must also remove stale copies.
  AlAbrirLogin([](frmLogin& f) { f.cmdCancel->click(); });
  EXPECT_FALSE(Main(app_));
  EXPECT_EQ(app_.form1Si(), nullptr);
  SinTemporales();
}

TEST_F(LoginTest, MainReturnsFalseWhenTheCloseBoxEndsTheSignIn) {
  CopiaMuestras();
  AlAbrirLogin([](frmLogin& f) { f.close(); });
  EXPECT_FALSE(Main(app_));
  SinTemporales();
}

TEST_F(LoginTest, MainEndsWithoutTheWindowWhenTheTablesCannotBeRead) {
  // No "Prmtrs.zip": both extractions of the index fail, then the table is missing.
  for (int i = 0; i < 3; ++i) ui_.Espera();
  // Three boxes are queued to match the comment above, and the test checks that the last one is
  // critical and carries the text DescripcionErrorVB gives for that code.
  EXPECT_FALSE(Main(app_));
  ASSERT_EQ(ui_.cajas.size(), 3u);
  EXPECT_EQ(ui_.cajas[2].botones, vbCritical);
  EXPECT_EQ(ui_.cajas[2].texto, DescripcionErrorVB(53));
  SinTemporales();
}

// A full program folder: one message with the cause, not the unzip message
// twice and then "file not found".
TEST_F(LoginTest, MainEndsWithOneMessageWhenTheProgramFolderIsFull) {
  CopiaMuestras();
  // A small mount sized to what the program folder already uses plus 64 KiB, which is 65536 bytes.
  // Filling it with "relleno" leaves the unzip no room.
  auto m = test::Montaje::Pequeno(Prog(), test::Ocupado(Prog()) + 64 * 1024);
  ZEV_EXIGE_MONTAJE(m);
  ASSERT_TRUE(m.Llena(Prog("relleno")));
  ui_.Espera();
  EXPECT_FALSE(Main(app_));
  ASSERT_EQ(ui_.cajas.size(), 1u);
  EXPECT_EQ(ui_.cajas[0].botones, vbCritical);
  EXPECT_EQ(ui_.cajas[0].texto, "No se pudo descomprimir el archivo '" + Prog("Prmtrs.zip") + "' en la carpeta '" +
                                    Prog() + "': Disco lleno.");
  SinTemporales();
  // The index that could not be fully written must not be left behind.
  EXPECT_FALSE(Existe("ParametrosZEV.txt"));
}

#ifndef _WIN32
// Anything but a file (here a FIFO) at a name the sign-in unpacks a table
// under, as the window loads or as the RUC is checked: one message naming
// it, which speaks of no evaluation, and it stays. Each case runs in a
// process of its own, which a deadline ends should it wait on the FIFO: it
// then fails alone, and every later test still runs.
TEST_F(LoginTest, ANameTheSignInUnpacksUnderThatIsNoFileEndsItNamingIt) {
  // The threadsafe style runs the child as a fresh run of the test binary instead of a bare fork
  // of this process, which already runs Qt.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The index, which is read as the window loads, and the three temporary tables.
  // RelacionModelos.txt is read only when the RUC is checked.
  for (const std::string nombre : {"ParametrosZEV.txt", "tp.zip", "Fuentes.txt", "RelacionModelos.txt"}) {
    SCOPED_TRACE(nombre);
    EXPECT_EXIT(
        {
          ::alarm(60);  // a FIFO waited on for ever ends the child, not the run
          CopiaMuestras();
          if (::mkfifo(Prog(nombre).c_str(), 0644) != 0) std::_Exit(100);
          ui_.Espera();
          auto f = Abre();
          if (nombre == "RelacionModelos.txt") {  // read once the RUC is given
            f->show();
            // A source whose RUC check scans the registration table, so the FIFO under
            // RelacionModelos.txt is reached.
            Elige(*f, "Operaciones de Comercio Exterior");
            f->txtUsuario->setText(AQt("20600000005"));
            f->cmdOK_Click();
          }
          ::alarm(0);
          struct stat st {};
          const bool queda = ::lstat(Prog(nombre).c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
          for (const auto& c : ui_.cajas) std::fprintf(stderr, "%s\n", Cp1252ToUtf8(c.texto).c_str());
          const std::string texto = "No se puede crear el archivo temporal: '" + Prog(nombre) +
                                    "' no es un archivo. Quítelo y vuelva a intentarlo.";
          const bool bien = f->abortado && ui_.cajas.size() == 1 && ui_.cajas[0].botones == vbCritical &&
                            ui_.cajas[0].texto == texto && queda && app_.form1Si() == nullptr;
          if (queda) ::unlink(Prog(nombre).c_str());
          for (const char* n : kTemporales)
            if (Existe(n)) std::_Exit(2);
          std::_Exit(bien ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}
#else
ZEV_SOLO_POSIX_F(LoginTest, ANameTheSignInUnpacksUnderThatIsNoFileEndsItNamingIt, "fork and signals")
#endif

// ---- Successful sign-ins (they show the main window) ----

struct Ingreso {
  const char* nombre;
  std::string fuente;
  std::string ruc;
  std::string codigo;
  std::string rucConcepto;
  // The sample sets register every RUC used here except RucLibre. The unregistered 032 case still
  // signs in but creates no main window.
  bool muestraForm1;  // the registration line was found
};

// Each success accepts and hides the window and stores the source name, code and both RUCs. It
// keeps all seven source fields, saves the locale and deletes the unpacked tables.
TEST_F(LoginTest, SuccessfulSignInStoresTheValuesAndShowsTheMainWindow) {
  const std::vector<Ingreso> casos = {
      {"016 typed RUC", "Operaciones de Comercio Exterior", "20600000005", "016", "20600000005", true},
      {"018 typed RUC", "Retenciones de Terceros", "10123456781", "018", "10123456781", true},
      {"021 pseudo-RUC", "Transporte de Carga por Carretera", "20123456786", "021", "99999999999", true},
      {"006 default pseudo-RUC", "Suministro de Energía Eléctrica", "20600000005", "006", "99999999994",
       true},
      {"031 pseudo-RUC", "Insumos Químicos Fiscalizados", "20600000005", "031", "99999999993", true},
      {"032 registered", "Operaciones con Valores", "20123456786", "032", "20123456786", true},
      {"032 unregistered: the scan reaches the end", "Operaciones con Valores", RucLibre(), "032", RucLibre(),
       false},
  };
  CopiaMuestras();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    app_.DescargaForm1();
    app_.sesion = Sesion{};
    auto f = Abre();
    f->show();
    Elige(*f, c.fuente);
    f->txtUsuario->setText(AQt(c.ruc));
    f->cmdOK_Click();
    EXPECT_TRUE(f->ok);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(app_.sesion.sRucUsuario, c.ruc);
    EXPECT_EQ(app_.sesion.sRucConcepto, c.rucConcepto);
    EXPECT_EQ(app_.sesion.Fuente(0), c.fuente);
    EXPECT_EQ(app_.sesion.Fuente(1), c.codigo);
    EXPECT_EQ(app_.sesion.aFuente.size(), 7u);
    EXPECT_EQ(app_.form1Si() != nullptr, c.muestraForm1);
    if (c.muestraForm1) {
      EXPECT_TRUE(app_.form1().isVisible());
    }
    EXPECT_TRUE(app_.sesion.bLocaleGuardado);
    SinTemporales();
  }
}

TEST_F(LoginTest, DayFirstLocaleIsForcedAtSignInAndRestoredAtExit) {
  // A plain day-first locale replaces the fixture's, before the window opens, so the forcing and
  // restoring act on it.
  AlmacenLocale diaPrimero = test::LocaleFijo("/", "dd/MM/yyyy");
  app_.locale = &diaPrimero;
  CopiaMuestras();
  auto f = Abre();
  Elige(*f, "Actos Notariales");
  f->txtUsuario->setText("20600000005");
  f->cmdOK_Click();
  ASSERT_TRUE(f->ok);
  std::string v;
  ASSERT_TRUE(diaPrimero.GetLocaleInfo(diaPrimero.GetUserDefaultLCID(), LOCALE_SSHORTDATE, v));
  EXPECT_EQ(v, "MM/dd/yyyy");
  EXPECT_EQ(app_.sesion.sFormatoFecha, "dd/MM/yyyy");

  // The main window's exit button writes the user's format back and ends.
  ASSERT_NE(app_.form1Si(), nullptr);
  // Exiting from the main window writes the saved day-first format back and ends the program once.
  // The separator, already "/", is unchanged.
  app_.form1().cmdSalir_Click();
  EXPECT_EQ(terminado_, 1);
  ASSERT_TRUE(diaPrimero.GetLocaleInfo(diaPrimero.GetUserDefaultLCID(), LOCALE_SSHORTDATE, v));
  EXPECT_EQ(v, "dd/MM/yyyy");
  ASSERT_TRUE(diaPrimero.GetLocaleInfo(diaPrimero.GetUserDefaultLCID(), LOCALE_SDATE, v));
  EXPECT_EQ(v, "/");
}

TEST_F(LoginTest, LocaleReadFailureIsShownAndTheSignInStillCompletes) {
  CopiaMuestras();
  // Failing reads only make the regional check show its box. The sign-in still succeeds and opens
  // the main window, but no format is saved.
  locale_.fallarLecturas = true;
  auto f = Abre();
  Elige(*f, "Actos Notariales");
  f->txtUsuario->setText("20600000005");
  ui_.Espera();
  f->cmdOK_Click();
  ASSERT_EQ(ui_.cajas.size(), 1u);
  EXPECT_EQ(ui_.cajas[0].texto, kMsgLocale);
  EXPECT_EQ(ui_.cajas[0].titulo, "Error");
  EXPECT_TRUE(f->ok);
  EXPECT_FALSE(app_.sesion.bLocaleGuardado);
  EXPECT_NE(app_.form1Si(), nullptr);
  SinTemporales();
}

TEST_F(LoginTest, MainSignsInAndShowsTheMainWindow) {
  CopiaMuestras();
  AlAbrirLogin([](frmLogin& f) {
    f.CmbFuente->setCurrentIndex(f.CmbFuente->findText(AQt("Actos Notariales")));
    // Real key events, so Enter in the RUC box runs the whole sign-in inside Main's modal loop.
    QTest::keyClicks(f.txtUsuario, "20123456786");
    QTest::keyClick(f.txtUsuario, Qt::Key_Return);
  });
  EXPECT_TRUE(Main(app_));
  ASSERT_NE(app_.form1Si(), nullptr);
  EXPECT_TRUE(app_.form1().isVisible());
  EXPECT_EQ(app_.sesion.sRucUsuario, "20123456786");
  EXPECT_EQ(app_.sesion.sRucConcepto, "99999999994");
  EXPECT_EQ(app_.sesion.Fuente(1), "022");
  SinTemporales();
}

// ---- The lock on the program directory ----

// Another open file description of the program directory holds its lock
// (another evaluation): the box that says so, and no sign-in; once it is
// given back the program signs in.
TEST_F(LoginTest, MainIsRefusedWhileAnotherHoldsTheProgramDirectory) {
  CopiaMuestras();
  CerrojoDirectorio otro;
  // A separate lock object on the same folder acts as another running evaluation.
  ASSERT_EQ(otro.Toma(Prog(), false), CerrojoDirectorio::Estado::kTomado);
  int abierto = 0;
  // Main refuses before the sign-in window ever opens, so the timer keeps polling. The same timer
  // then drives the sign-in of the second Main, which is why the count reaches exactly 1.
  AlAbrirLogin([&abierto](frmLogin& f) {
    ++abierto;
    f.CmbFuente->setCurrentIndex(f.CmbFuente->findText(AQt("Actos Notariales")));
    f.txtUsuario->setText("20123456786");
    f.cmdOK_Click();
  });
  ui_.Espera();
  EXPECT_FALSE(Main(app_));
  ASSERT_EQ(ui_.cajas.size(), 1u);
  const Aviso esperado = AvisoOcupada(CarpetaBloqueada::kPrograma, Prog());
  EXPECT_EQ(ui_.cajas[0].texto, esperado.texto);
  EXPECT_EQ(ui_.cajas[0].botones, vbExclamation);
  EXPECT_EQ(ui_.cajas[0].titulo, "AVISO!");
  EXPECT_EQ(abierto, 0);
  EXPECT_EQ(app_.form1Si(), nullptr);
  EXPECT_TRUE(app_.sesion.sRucUsuario.empty());
  // A refused Main must not keep any lock of its own.
  EXPECT_FALSE(app_.cerrojo.Tomado());

  otro.Suelta();
  ui_.cajas.clear();
  EXPECT_TRUE(Main(app_));
  EXPECT_EQ(abierto, 1);
  EXPECT_TRUE(ui_.cajas.empty());
  EXPECT_EQ(app_.sesion.sRucUsuario, "20123456786");
  ASSERT_NE(app_.form1Si(), nullptr);
  // Held while the program runs: a third one is refused.
  EXPECT_TRUE(app_.cerrojo.Tomado());
  // Main keeps the lock after it returns, so any other taker now finds the folder busy.
  EXPECT_EQ(otro.Toma(Prog(), false), CerrojoDirectorio::Estado::kOcupado);
  SinTemporales();
}

// A program directory that cannot be locked (here: missing) is said with
// its cause, never run without the lock.
TEST_F(LoginTest, MainEndsWhenTheProgramDirectoryCannotBeLocked) {
  // A missing folder cannot be locked. Main must say why, with the ENOENT cause, and end without
  // opening the sign-in.
  app_.env.dirPrograma = Prog("falta");
  ui_.Espera();
  EXPECT_FALSE(Main(app_));
  ASSERT_EQ(ui_.cajas.size(), 1u);
  EXPECT_EQ(ui_.cajas[0].texto, "No se puede bloquear el directorio del programa '" + Prog("falta") +
                                    "': " + CausaErrno(ENOENT) + ".");
  EXPECT_EQ(ui_.cajas[0].botones, vbCritical);
  EXPECT_EQ(app_.form1Si(), nullptr);
}

}  // namespace
}  // namespace zev
