// "&Evaluar" on the real main window: list a sample set, evaluate it, and
// follow the window to the copy frames or the results window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/selectdir.h"
#include "platform/cerrojo.h"
#include "platform/codec.h"
#include "platform/qt/ui_qt.h"
#include "tests/app/compartidas.h"
#include "tests/app/pulsa_en_modal.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/programa.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

// Scripted boxes that also look at the window while the run pumps events.
class UiMirando : public test::UiGuion {
 public:
  std::function<void()> alProcesar;
  std::function<void()> alMostrar;  // runs as each box is recorded
  void ProcesarEventos() override {
    UiGuion::ProcesarEventos();
    if (alProcesar) alProcesar();
  }
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
    if (alMostrar) alMostrar();
    return UiGuion::MsgBox(texto, botones, titulo);
  }
};

class EvaluarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CopiaArchivosDelPrograma(prog.Ruta());
    app.env.dirPrograma = prog.Ruta();
    app.env.ui = &ui;
    app.terminar = [this] { ++terminado; };
    app.sesion.aFuente = {"Operaciones de prueba", "016", "1", "5", "0", "0", "0"};
    app.sesion.sRucUsuario = "20600000005";
  }
  void TearDown() override {
    Form2::Descarga();
    app.DescargaForm1();
    test::DescargaSelector<SelectDir>();
    test::DescargaSelector<SelectDir2>();
  }

  // Lists the example set `nombre` for November 2024; `antes` runs on the
  // loaded window before the listing.
  Form1& Lista(const std::string& nombre, int archivos = 5, const std::function<void(Form1&)>& antes = {}) {
    Form1& f = Prepara(nombre);
    if (antes) antes(f);
    f.cmdAceptar_Click();
    EXPECT_EQ(f.List1->count(), archivos);
    EXPECT_TRUE(f.cmdsiguiente->isEnabled());
    return f;
  }

  // The example set `nombre` in the data folder, and the loaded window's
  // boxes filled for it (November 2024).
  Form1& Prepara(const std::string& nombre) {
    for (const auto& e : fs::directory_iterator(fs::path(ZEV_SOURCE_DIR) / "examples" / nombre))
      fs::copy_file(e.path(), datos / e.path().filename().string());
    Form1& f = app.form1();
    f.Form_Load();
    f.TxtAnho->setText(AQt("2024"));
    f.TxtMes->setText(AQt("11"));
    f.Text1_1->setText(AQt(datos.Ruta()));
    return f;
  }

  test::DirTemporal prog;
  test::DirTemporal datos;
  test::DirTemporal destino;
  UiMirando ui;
  Aplicacion app;
  int terminado = 0;
};

TEST_F(EvaluarTest, ConsistentSetEndsOnTheCopyFramesAndCopiesItsPackages) {
  Form1& f = Lista("016");
  bool botonesLibres = false;
  ui.alProcesar = [&] {
    botonesLibres |= f.cmdsiguiente->isEnabled() || f.cmdAceptar->isEnabled() || f.cmdExaminar->isEnabled();
  };
  ui.Espera(vbOK);  // "Archivos Consistentes"
  f.cmdsiguiente->click();
  ui.alProcesar = nullptr;
  EXPECT_FALSE(botonesLibres);
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  EXPECT_TRUE(f.Frame3->isVisibleTo(&f));
  EXPECT_TRUE(f.Frame4->isVisibleTo(&f));
  EXPECT_FALSE(f.Picture1->isVisibleTo(&f));
  EXPECT_EQ(f.List1->count(), 0);
  EXPECT_EQ(DeQt(f.windowTitle()), "ZEV-Programa Validador de Vanto-Copiando archivos válidos...");
  EXPECT_TRUE(f.Label2->text().isEmpty());  // the per-line status does not outlive the run
  EXPECT_FALSE(f.cmdsiguiente->isEnabled());
  EXPECT_FALSE(f.cmdAceptar->isEnabled());
  EXPECT_FALSE(f.cmdExaminar->isEnabled());
  EXPECT_EQ(terminado, 0);

  f.Text1_2->setText(AQt(destino.Ruta()));
  {
    test::PulsaEnModal pulsa("cmdAceptar");
    f.Command2->click();
  }
  ui.Espera(vbOK);
  f.CmdCopiar->click();
  std::vector<std::string> copiados;
  for (const auto& e : fs::directory_iterator(destino.Ruta())) copiados.push_back(e.path().filename().string());
  EXPECT_EQ(copiados.size(), 6u);  // five data files and the summary
  for (const auto& n : copiados) EXPECT_EQ(fs::path(n).extension(), ".zip") << n;
  ASSERT_NE(test::Form2Creada(), nullptr);
  EXPECT_TRUE(test::Form2Creada()->isVisible());
}

TEST_F(EvaluarTest, InconsistentSetOpensTheResultsWindowOnTheReportFolders) {
  Form1& f = Lista("016-errores");
  const bool antes[] = {f.cmdsiguiente->isEnabled(), f.cmdAceptar->isEnabled(), f.cmdExaminar->isEnabled()};
  ui.Espera(vbOK);  // "Archivos Inconsistentes"
  f.cmdsiguiente->click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Inconsistentes");
  Form2* r = test::Form2Creada();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->isVisible());
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(DeQt(r->Label2->text()), prog / "Errores Encontrados/");
  EXPECT_TRUE(fs::exists(prog / "Resumen Archivos/Reportes_Errados/Tablas_Levantadas_error.pdf"));
  EXPECT_FALSE(f.Frame3->isVisibleTo(&f));
  // The window's buttons come back as they were before the run.
  EXPECT_EQ(f.cmdsiguiente->isEnabled(), antes[0]);
  EXPECT_EQ(f.cmdAceptar->isEnabled(), antes[1]);
  EXPECT_EQ(f.cmdExaminar->isEnabled(), antes[2]);
  EXPECT_EQ(terminado, 0);
}

TEST_F(EvaluarTest, Source031SetWithTransportIsConsistentInOnePackage) {
  app.sesion.aFuente = {"Insumos Químicos Fiscalizados", "031", "1", "8", "0", "0", "0"};
  app.sesion.sRucConcepto = "99999999993";
  Form1& f = Lista("031", 8, [](Form1& w) { w.Check12->setChecked(true); });
  EXPECT_EQ(app.sesion.iOpcionBF, 23);
  ui.Espera(vbOK);  // "Archivos Consistentes"
  f.cmdsiguiente->click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  std::vector<std::string> zips;
  for (const auto& e : fs::directory_iterator(datos.Ruta()))
    if (e.path().extension() == ".zip") zips.push_back(e.path().filename().string());
  EXPECT_EQ(zips.size(), 1u);
}

// A run error at line N: while its boxes are up the status line already
// names line N (the per-line status is throttled), and it stays so after.
TEST_F(EvaluarTest, RunErrorBoxesShowTheStatusOfTheirLine) {
  app.sesion.aFuente = {"Retenciones de Terceros", "018", "1", "2", "0", "0", "0"};
  const std::string nombre = "20600000005001200904.01.txt";
  std::string registro = test::LeeArchivo((fs::path(ZEV_SOURCE_DIR) / "examples" / "018" / nombre).string());
  registro = registro.substr(0, registro.find_first_of("\r\n"));
  std::string contenido;
  for (int i = 0; i < 1500; ++i) contenido += registro + "\r\n";
  contenido += "\r\n" + registro + "\r\n";  // line 1501 is blank
  test::EscribeArchivo(datos / nombre, contenido);

  Form1& f = app.form1();
  f.Form_Load();  // source 018: period 2009 04
  f.Text1_1->setText(AQt(datos.Ruta()));
  f.cmdAceptar_Click();
  ASSERT_EQ(f.List1->count(), 1);

  std::vector<std::string> estados;
  ui.alMostrar = [&] { estados.push_back(DeQt(f.Label2->text())); };
  ui.Espera(vbOK);  // the blank line
  ui.Espera(vbOK);  // nothing was written: "no cumplen con el formato"
  f.cmdsiguiente->click();
  ui.alMostrar = nullptr;
  ASSERT_EQ(ui.cajas.size(), 2u);
  EXPECT_EQ(ui.cajas[0].texto, "El contenido del archivo no debe presentar lineas en blanco");
  const std::string linea = "Analizando Linea N°: 1501";
  EXPECT_EQ(estados, (std::vector<std::string>{linea, linea}));
  QCoreApplication::processEvents();
  EXPECT_EQ(DeQt(f.Label2->text()), linea);
  EXPECT_EQ(terminado, 1);
}

TEST_F(EvaluarTest, TheWindowStandsInFrontOfTheBoxServiceWhileItLives) {
  app.form1();
  EXPECT_NE(app.env.ui, &ui);
  ui.Espera(vbOK);
  app.env.ui->MsgBox("x", vbOKOnly, "");
  EXPECT_EQ(ui.cajas.size(), 1u);
  app.DescargaForm1();
  EXPECT_EQ(app.env.ui, &ui);
}

// The data folder listed is locked from the listing: another evaluation of
// it is refused. An inconsistent run gives it back as it ends; a consistent
// one holds it through the copy step, until it is skipped.
TEST_F(EvaluarTest, TheListedFolderIsLockedThroughTheRunAndTheCopyStep) {
  using Estado = CerrojoDirectorio::Estado;
  CerrojoDirectorio otro;
  {
    Form1& f = Lista("016-errores");
    EXPECT_EQ(otro.Toma(datos.Ruta(), false), Estado::kOcupado);
    ui.Espera(vbOK);  // "Archivos Inconsistentes"
    f.cmdsiguiente->click();
    EXPECT_EQ(otro.Toma(datos.Ruta(), false), Estado::kTomado);
    otro.Suelta();
  }
  app.DescargaForm1();
  test::DescargaSelector<SelectDir>();
  ui.cajas.clear();
  for (const auto& e : fs::directory_iterator(datos.Ruta())) fs::remove_all(e.path());
  Form1& f = Lista("016");
  ui.Espera(vbOK);  // "Archivos Consistentes"
  f.cmdsiguiente->click();
  EXPECT_EQ(otro.Toma(datos.Ruta(), false), Estado::kOcupado);
  ui.Espera(vbOK);  // the copy skipped
  f.Command5->click();
  EXPECT_EQ(otro.Toma(datos.Ruta(), false), Estado::kTomado);
}

// A folder another evaluation holds is not listed: a box names it.
TEST_F(EvaluarTest, AFolderHeldElsewhereIsNotListed) {
  CerrojoDirectorio otro;
  ASSERT_EQ(otro.Toma(datos.Ruta(), false), CerrojoDirectorio::Estado::kTomado);
  Form1& f = Prepara("016");
  ui.Espera(vbOK);
  f.cmdAceptar_Click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, "Otra evaluación está en curso en la carpeta de datos '" + datos.Ruta() +
                                   "'. Espere a que termine y vuelva a intentarlo.");
  EXPECT_EQ(ui.cajas[0].titulo, "AVISO!");
  EXPECT_EQ(f.List1->count(), 0);
  EXPECT_FALSE(f.cmdsiguiente->isEnabled());
  EXPECT_EQ(DeQt(f.cmdAceptar->text()), "&Ver Archivos");  // no walk began
}

}  // namespace
}  // namespace zev
