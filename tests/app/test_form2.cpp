// The results window, and the main window's copy-to-drive frames that end
// on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/selectdir.h"
#include "platform/locale.h"
#include "platform/qt/ui_qt.h"
#include "tests/app/compartidas.h"
#include "tests/app/pulsa_en_modal.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/locale_fijo.h"
#include "tests/support/ruta_nativa.h"
#include "tests/support/ui_guion.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::Listado;

// The user's RUC that SetUp stores in the session, and the core of every package name that Paquete
// builds for the copy frames.
const std::string kRuc = "20600000005";
// The three report folders, relative to the program directory and each with a trailing slash.
// SetUp creates all three, and the results window is expected to show their full paths in Label1,
// Label2 and Label6, in that order.
const std::string kCorrectos = "Resumen Archivos/Reportes_Correctos/";
const std::string kErrores = "Errores Encontrados/";
const std::string kErrados = "Resumen Archivos/Reportes_Errados/";

using test::PulsaEnModal;

// Gives each test a temporary program directory, a scripted UI that records boxes and opened
// paths, and a locale fixed at "/" and "MM/dd/yyyy". It also gives an Aplicacion whose terminar
// only counts its calls, so a test can see the program end without the process exiting.
class Form2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every pointer set here refers to a fixture member declared before app. Because of that
    // order, app is destroyed first and never outlives the UI or the locale it points to.
    app.env.dirPrograma = prog.Ruta();
    app.env.ui = &ui;
    // Ending the program only bumps terminado, so tests can assert that it ends exactly once, or
    // not at all.
    app.terminar = [this] { ++terminado; };
    app.locale = &locale;
    // Source "018" loads no table when the main window shows.
    app.sesion.aFuente = {"Operaciones de prueba", "018", "1", "2", "0", "0", "0"};
    app.sesion.sRucUsuario = kRuc;
    // The folders exist from the start, so each folder button test begins with an existing but
    // empty folder. The one case about a folder that is gone has to point a label elsewhere.
    for (const std::string& c : {kCorrectos, kErrores, kErrados})
      std::filesystem::create_directories(prog / c);
  }
  // The results window is one shared instance, and the main window and SelectDir2 picker are also
  // held by the program. Unloading all three here makes the next test build fresh windows instead
  // of inheriting shown state or edited labels.
  void TearDown() override {
    Form2::Descarga();
    app.DescargaForm1();
    test::DescargaSelector<SelectDir2>();
  }
  // DeQt turns the label back into a std::string, so it can be compared with paths built with the
  // / operator on DirTemporal.
  std::string Texto(const QLabel* l) { return DeQt(l->text()); }

  DirTemporal prog;
  test::UiGuion ui;
  // Starts already at the forced month-first format, so a test that saves "dd/MM/yyyy" in the
  // session can see the ending write that value back.
  AlmacenLocale locale = test::LocaleFijo("/", "MM/dd/yyyy");
  Aplicacion app;
  int terminado = 0;
};

TEST_F(Form2Test, ControlesYTextos) {
  Form2& f = Form2::Instancia(app);
  EXPECT_EQ(&Form2::Instancia(app), &f);  // one shared instance
  EXPECT_EQ(DeQt(f.windowTitle()), "Resultados de la Validación");
  const std::vector<std::pair<const char*, QWidget*>> controles = {
      {"Frame1", f.Frame1},     {"Frame2", f.Frame2}, {"Frame3", f.Frame3}, {"Command1", f.Command1},
      {"Command2", f.Command2}, {"Command3", f.Command3}, {"Label1", f.Label1}, {"Label2", f.Label2},
      {"Label6", f.Label6},     {"cmdSalir", f.cmdSalir}};
  for (const auto& [nombre, control] : controles) {
    ASSERT_NE(control, nullptr) << nombre;
    // Each control must be reachable by object name as well as by member. Lookups by name, such as
    // the pressing of a button on a modal window, depend on this.
    EXPECT_EQ(f.findChild<QWidget*>(nombre), control) << nombre;
  }
  EXPECT_EQ(DeQt(f.Frame1->title()), "Constancia de Información Consistente");
  EXPECT_EQ(DeQt(f.Frame2->title()), "Relacion de Errores por Archivo Evaluado");
  EXPECT_EQ(DeQt(f.Frame3->title()), "Constancia de Información Inconsistente");
  EXPECT_EQ(DeQt(f.cmdSalir->text()), "&Finalizar");
}

TEST_F(Form2Test, MuestraResultadosFijaCarpetasYOcultaPrincipal) {
  Form1& principal = app.form1();
  principal.show();
  Form2& f = MuestraResultados(app);
  EXPECT_TRUE(f.isVisible());
  // The window is shown modeless, so show() returns and the test can inspect it straight away.
  EXPECT_FALSE(f.isModal());
  EXPECT_FALSE(principal.isVisible());
  EXPECT_EQ(Texto(f.Label1), prog / kCorrectos);
  EXPECT_EQ(Texto(f.Label2), prog / kErrores);
  EXPECT_EQ(Texto(f.Label6), prog / kErrados);
  EXPECT_EQ(terminado, 0);  // hiding the main window does not end the program
}

// Each folder button opens its folder only when the folder holds a file.
TEST_F(Form2Test, BotonesDeCarpeta) {
  // Holds a pointer to member for the button, so one loop body drives all three buttons against
  // their own folders and messages.
  struct Caso {
    const char* que;
    QPushButton* Form2::*boton;
    std::string carpeta;  // relative to the program directory
    const char* mensaje;
  };
  const std::vector<Caso> casos = {
      {"Command1", &Form2::Command1, kCorrectos, "No hay Reportes con Validación Correcta"},
      {"Command2", &Form2::Command2, kErrores, "No hay Reporte con Inconsistencias"},
      {"Command3", &Form2::Command3, kErrados, "No hay Reporte con Inconsistencias"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // Shown again on each pass. Reports written on earlier passes sit in other folders, so every
    // folder starts this pass without a file.
    Form2& f = MuestraResultados(app);
    QPushButton* boton = f.*(c.boton);

    // Empty (a subfolder is not a report): the message, nothing opened.
    std::filesystem::create_directories(prog / (c.carpeta + "sub"));
    // Espera queues the answer for the one box expected. The list of boxes is cleared first, so
    // the size check counts only this click.
    ui.cajas.clear();
    ui.Espera(vbOK);
    boton->click();
    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_EQ(ui.cajas[0].texto, c.mensaje);
    EXPECT_EQ(ui.cajas[0].botones, vbInformation);
    EXPECT_EQ(ui.cajas[0].titulo, "Información");
    EXPECT_TRUE(ui.abiertos.empty());

    // With a report: the folder opens, no box.
    EscribeArchivo(prog / (c.carpeta + "reporte.txt"), "x");
    ui.cajas.clear();
    boton->click();
    EXPECT_TRUE(ui.cajas.empty());
    // The opened path is the folder with its trailing slash, exactly as the label shows it.
    EXPECT_EQ(ui.abiertos, std::vector<std::string>{prog / c.carpeta});
    // Cleared so the next pass's check that nothing was opened sees only that pass.
    ui.abiertos.clear();
  }
  // A folder that is gone counts as empty.
  Form2& f = Form2::Instancia(app);
  // The button reads its folder from the label at click time, so pointing Label1 at a missing
  // folder is enough to test a folder that is gone.
  f.Label1->setText(AQt(prog / "no_existe/"));
  ui.cajas.clear();
  ui.Espera(vbOK);
  f.Command1->click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_TRUE(ui.abiertos.empty());
}

TEST_F(Form2Test, AbrirQueFallaSeDice) {
  Form2& f = MuestraResultados(app);
  EscribeArchivo(prog / (kErrores + "error_x.txt"), "x");
  // Makes the scripted open report failure. The window must then say which folder it could not
  // open, instead of staying silent.
  ui.abrirResultado = false;
  ui.Espera(vbOK);
  f.Command2->click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, "No se pudo abrir la carpeta " + prog / kErrores);
}

// "&Finalizar" and the close box both restore the short-date format and end
// the program, once.
TEST_F(Form2Test, FinalizarYCierreTerminan) {
  // Each pass resets the counter and the locale state and unloads the window at its end. The
  // close-box pass therefore starts with a new window, not one whose program has already ended.
  for (bool porCierre : {false, true}) {
    SCOPED_TRACE(porCierre ? "cierre" : "Finalizar");
    terminado = 0;
    // The system format is currently the forced "MM/dd/yyyy". The session records the user's own
    // "dd/MM/yyyy" as saved, so ending must write "dd/MM/yyyy" back under lLCID.
    locale.SetLocaleInfo(locale.GetUserDefaultLCID(), LOCALE_SSHORTDATE, "MM/dd/yyyy");
    app.sesion.lLCID = locale.GetUserDefaultLCID();
    app.sesion.sFormatoFecha = "dd/MM/yyyy";
    app.sesion.bLocaleGuardado = true;
    Form2& f = MuestraResultados(app);
    if (porCierre) {
      EXPECT_TRUE(f.close());
    } else {
      f.cmdSalir->click();
      // The window's close after Finalizar must not run the ending a second time, so the count has
      // to stay 1.
      f.close();  // the window closing as the program ends adds nothing
    }
    EXPECT_EQ(terminado, 1);
    std::string formato;
    ASSERT_TRUE(locale.GetLocaleInfo(app.sesion.lLCID, LOCALE_SSHORTDATE, formato));
    EXPECT_EQ(formato, "dd/MM/yyyy");
    Form2::Descarga();
  }
}

// ------------------------------------------------ the main window's copy frames

class CopiaForm1Test : public Form2Test {
 protected:
  void SetUp() override {
    Form2Test::SetUp();
    app.sesion.sDirOrigen = origen.Ruta();
    // One package and one .txt report in the source. Only the .zip is expected to reach the
    // destination.
    EscribeArchivo(origen / Paquete('a'), "paquete");
    EscribeArchivo(origen / (kRuc + "001202401.01.txt"), "datos");
    F().show();
  }
  // Builds a package name from a leading mark, 39 zeros, the RUC and a fixed tail. For example,
  // 'a' gives "a", then 39 zeros, then "20600000005001202401.zip", which is 64 characters in all.
  // Different marks keep a leftover package apart from the one being copied.
  static std::string Paquete(char marca) { return std::string(1, marca) + std::string(39, '0') + kRuc + "001202401.zip"; }
  Form1& F() { return app.form1(); }
  // Picks `dir` with the destination button (the picker starts at the box).
  void EligeDestino(const std::string& dir) {
    // The box is read-only to the user (see ElegirDestino), but setText still sets where the
    // picker starts.
    F().Text1_2->setText(AQt(dir));
    // The object lives across the click, because Command2 opens the picker modally and does not
    // return until cmdAceptar on it has been pressed.
    PulsaEnModal pulsa("cmdAceptar");
    F().Command2->click();
  }

  DirTemporal origen;
  DirTemporal destino;
};

TEST_F(CopiaForm1Test, ElegirDestino) {
  EXPECT_TRUE(F().Text1_2->isReadOnly());
  // A trailing separator is dropped, so "dir/" is stored as "dir", while iDestino 1 marks that the
  // picker was used in this run.
  EligeDestino(destino.Ruta() + kSeparador);
  EXPECT_EQ(F().iDestino, 1);
  EXPECT_EQ(F().sDestinoSel, destino.Ruta());  // no trailing separator
  EXPECT_EQ(DeQt(F().Text1_2->text()), destino.Ruta());

  // Cancelled: the earlier choice stays, and so does the box.
  F().iDestino = 0;
  {
    PulsaEnModal pulsa("cmdCancelar");
    F().Command2->click();
  }
  EXPECT_EQ(F().iDestino, 1);
  EXPECT_EQ(F().sDestinoSel, destino.Ruta());
  EXPECT_EQ(DeQt(F().Text1_2->text()), destino.Ruta());
}

TEST_F(CopiaForm1Test, ElegirDestinoEnLaRaiz) {
  // The trailing separator is dropped for ordinary folders but kept for a root, so the stored
  // destination stays a usable path.
  EligeDestino("/");
  EXPECT_EQ(F().sDestinoSel, test::RaizDeTrabajo());  // a root keeps its separator
}

TEST_F(CopiaForm1Test, Destino031DesactivaActividades) {
  // With source code "031", choosing a destination disables Check12 and Check13.
  app.sesion.aFuente[1] = "031";
  EligeDestino(destino.Ruta());
  EXPECT_FALSE(F().Check12->isEnabled());
  EXPECT_FALSE(F().Check13->isEnabled());
}

TEST_F(CopiaForm1Test, CopiarAbreResultados) {
  EligeDestino(destino.Ruta());
  // Changed beforehand, so the check that follows proves that copying restores the main window's
  // title.
  F().setWindowTitle(AQt("otro título"));
  ui.Espera(vbOK);
  // A successful copy shows one box naming the destination and copies only the package. It resets
  // the filter box to "*.zip", lists the source package, opens the results window and hides the
  // main window.
  F().CmdCopiar->click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, "Se copiaron satisfactoriamente los archivos válidos en la Unidad " + destino.Ruta());
  EXPECT_EQ(Listado(destino.Ruta()), std::vector<std::string>{Paquete('a')});
  EXPECT_EQ(DeQt(F().Text1_0->text()), "*.zip");
  ASSERT_EQ(F().List1->count(), 1);
  EXPECT_EQ(DeQt(F().List1->item(0)->text()), origen / Paquete('a'));
  EXPECT_EQ(DeQt(F().windowTitle()), "ZEV - Programa Validador de Vanto");
  ASSERT_NE(test::Form2Creada(), nullptr);
  EXPECT_TRUE(test::Form2Creada()->isVisible());
  EXPECT_EQ(Texto(test::Form2Creada()->Label1), prog / kCorrectos);
  EXPECT_FALSE(F().isVisible());
}

// Stops without copying: the main window stays and no results window opens.
TEST_F(CopiaForm1Test, CopiarSinDestinoOConRespuestaNo) {
  // No destination has been chosen at all, which gives the first message.
  ui.Espera(vbOK);
  F().CmdCopiar->click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, "Debe seleccionar la unidad del medio magnético, presione Buscar");

  // A destination from an earlier run: the picker was not used in this one.
  EligeDestino(destino.Ruta());
  // A destination is stored but iDestino says the picker was not used in this run, which gives a
  // different message.
  F().iDestino = 0;
  ui.Espera(vbOK);
  F().CmdCopiar->click();
  ASSERT_EQ(ui.cajas.size(), 2u);
  EXPECT_EQ(ui.cajas[1].texto, "Debes seleccionar la unidad donde se grabarán archivos a presentar");

  // Packages already there, the user answers No.
  F().iDestino = 1;
  // A package already in the destination makes the copy ask first. The two queued answers are No
  // to that question and OK to the one box after it, four boxes in total, and the old package is
  // left alone.
  EscribeArchivo(destino / Paquete('9'), "viejo");
  ui.Espera(vbNo);
  ui.Espera(vbOK);
  F().CmdCopiar->click();
  EXPECT_EQ(ui.cajas.size(), 4u);
  EXPECT_EQ(Listado(destino.Ruta()), std::vector<std::string>{Paquete('9')});

  // None of the three stopped attempts may open the results window or hide the main window.
  EXPECT_EQ(test::Form2Creada(), nullptr);
  EXPECT_TRUE(F().isVisible());
}

TEST_F(CopiaForm1Test, CancelarAbreResultados) {
  ui.Espera(vbOK);
  // Command5 abandons the copy with a critical notice. It still moves on to the results window,
  // leaves the destination empty and does not end the program.
  F().Command5->click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto,
            "Usted ha cancelado la operación de grabación, los archivos válidos se encuentran en la carpeta de origen");
  EXPECT_EQ(ui.cajas[0].botones, vbCritical);
  EXPECT_EQ(ui.cajas[0].titulo, "AVISO");
  EXPECT_EQ(DeQt(F().windowTitle()), "ZEV - Programa Validador de Vanto");
  ASSERT_NE(test::Form2Creada(), nullptr);
  EXPECT_TRUE(test::Form2Creada()->isVisible());
  EXPECT_FALSE(F().isVisible());
  EXPECT_EQ(terminado, 0);
  EXPECT_EQ(Listado(destino.Ruta()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zev
