/*
 * Tests the Form1 window of the validator: its controls and captions, how the progress bar is
 * drawn, what loading does for each source, exit, the year filter, choosing the origin folder, and
 * listing the files to evaluate. The fixture copies the parameter archives into a temporary
 * program folder and points the application at a scripted UI. It also replaces program termination
 * with a counter, so each test can drive the form through its widgets or methods. Tests call
 * ui.Espera once for each message box they expect, before the action that raises it, then check
 * the recorded boxes, the list and the session fields. UiPrueba lets a test act once from inside
 * the event pump, to click or delete folders while the walk runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/selectdir.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/qt/ui_qt.h"
#include "platform/unidades.h"
#include "platform/vb.h"
#include "platform/zipfile.h"
#include "tests/app/compartidas.h"
#include "tests/app/pulsa_en_modal.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"
#include "tests/support/ruta_nativa.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

// The user's number: Fuente puts it in the session and Nombre puts it at the head of matching file
// names. Files named with another number of the same shape are expected to be left out of
// listings.
constexpr const char* kRuc = "20600000005";

// Scripted boxes, plus an optional action run once from the event pump.
class UiPrueba : public test::UiGuion {
 public:
  // Checked on every pump pass; while it returns false it stays armed for the next pass.
  std::function<bool()> alProcesar;  // returns true once it has acted
  // The base pump runs first, so any box the scripted UI handles is already done when the action
  // looks at the form.
  void ProcesarEventos() override {
    UiGuion::ProcesarEventos();
    // Cleared once it returns true, so each action fires at most once per arming.
    if (alProcesar && alProcesar()) alProcesar = nullptr;
  }
};

using test::PulsaEnModal;

// Every test gets fresh temporary folders, a fresh scripted UI and a fresh Aplicacion, so no state
// carries over between tests.
class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the parameter archives are copied, so loading reads copies that tests may rename,
    // overwrite or remove without touching the build folder.
    for (const auto& e : fs::directory_iterator(ZEV_BIN_DIR)) {
      const std::string n = e.path().filename().string();
      // rfind with position 0 is a prefix test: it matches Prm*.dat files, plus the two zip
      // archives by exact name.
      if (n == "Prmtrs.zip" || n == "NANDINA.zip" || (n.rfind("Prm", 0) == 0 && e.path().extension() == ".dat"))
        fs::copy_file(e.path(), prog / n);
    }
    app.env.dirPrograma = prog.Ruta();
    app.env.ui = &ui;
    // Ending the program only counts, so tests can check how many times it was asked to end
    // without the process exiting.
    app.terminar = [this] { ++terminado; };
    // Default source "016" which, per LoadPerSource, loads the NANDINA list and leaves the period
    // editable.
    Fuente("016");
  }
  // Unloads the form and both selector singletons, so the next test builds new instances.
  void TearDown() override {
    app.DescargaForm1();
    test::DescargaSelector<SelectDir>();
    test::DescargaSelector<SelectDir2>();
  }

  void Fuente(const std::string& codigo) {
    // Element 0 is the description that Form_Load shows upper-cased in Label10; element 1 is the
    // source code that chooses the window's behaviour.
    app.sesion.aFuente = {"Operaciones de prueba", codigo, "1", "5", "0", "0", "0"};
    app.sesion.sRucUsuario = kRuc;
  }
  // Tests call this again rather than keep a reference across DescargaForm1, since unloading drops
  // the window it returned.
  Form1& F() { return app.form1(); }
  // A data file of the origin tree (parents created).
  void Archivo(const std::string& relativo) {
    // Creates the parent folders first, so names such as "B/c/..." work. The content only makes
    // the file non-empty; the name is what the listing matches.
    fs::create_directories(fs::path(datos / relativo).parent_path());
    test::EscribeArchivo(datos / relativo, "x|y\r\n");
  }
  // Sets the boxes directly, which bypasses the key filter of TxtAnho that
  // YearBoxTakesOnlyDigitsAndBackspace checks.
  void Periodo(const std::string& anho, const std::string& mes) {
    F().TxtAnho->setText(AQt(anho));
    F().TxtMes->setText(AQt(mes));
  }
  // A path of the origin tree as the walk lists it: the folder's own form,
  // the system's separator.
  std::string R(const std::string& relativo) const {
    // Builds the entries expected in List1. For example, R("sub") is the data folder in its
    // existing form, then the separator, then "sub". R("B/c/") ends in a separator, which is how a
    // listed directory appears.
    return DirectorioExistente(datos.Ruta()) + kSeparador + test::Nativa(relativo);
  }
  // Copies List1 into strings so a whole listing can be compared at once.
  std::vector<std::string> Lista() {
    std::vector<std::string> v;
    for (int i = 0; i < F().List1->count(); ++i) v.push_back(DeQt(F().List1->item(i)->text()));
    return v;
  }
  // Valid only for push buttons; the cast is not checked.
  std::string Caption(QWidget* w) { return DeQt(static_cast<QPushButton*>(w)->text()); }

  // Declaration order matters: app comes after ui, so app is destroyed first, while the pointer it
  // holds to ui is still valid.
  test::DirTemporal prog;
  test::DirTemporal datos;
  UiPrueba ui;
  Aplicacion app;
  int terminado = 0;
};

// For example, Nombre("001", "202411") gives the RUC, then "001202411.01.txt".
std::string Nombre(const std::string& numero, const std::string& periodo) {
  return std::string(kRuc) + numero + periodo + ".01.txt";
}

// Checks that each member pointer is the child found by its object name, plus the default captions
// and limits.
TEST_F(Form1Test, ControlsCarryTheirNamesAndCaptions) {
  Form1& f = F();
  EXPECT_EQ(DeQt(f.windowTitle()), "ZEV - Programa Validador de Vanto");
  const std::vector<std::pair<const char*, QWidget*>> controles = {
      {"Label6", f.Label6},     {"Label10", f.Label10},   {"TxtAnho", f.TxtAnho},
      {"TxtMes", f.TxtMes},     {"Text1_0", f.Text1_0},   {"Text1_1", f.Text1_1},
      {"Text1_2", f.Text1_2},   {"cmdExaminar", f.cmdExaminar}, {"Check1", f.Check1},
      {"cmdAceptar", f.cmdAceptar}, {"cmdsiguiente", f.cmdsiguiente}, {"cmdSalir", f.cmdSalir},
      {"List1", f.List1},       {"Label2", f.Label2},     {"Label3", f.Label3},
      {"Picture1", f.Picture1}, {"Frame8", f.Frame8},     {"Check12", f.Check12},
      {"Check13", f.Check13},   {"Frame3", f.Frame3},     {"Frame4", f.Frame4},
      {"Command2", f.Command2}, {"CmdCopiar", f.CmdCopiar}, {"Command5", f.Command5}};
  for (const auto& [nombre, control] : controles) {
    ASSERT_NE(control, nullptr) << nombre;
    // findChild searches by objectName, so a member whose name is not set would fail here even if
    // it is non-null.
    EXPECT_EQ(f.findChild<QWidget*>(nombre), control) << nombre;
  }
  EXPECT_EQ(DeQt(f.Text1_0->text()), ".txt");
  EXPECT_EQ(Caption(f.cmdAceptar), "&Ver Archivos");
  EXPECT_EQ(Caption(f.cmdsiguiente), "&Evaluar");
  EXPECT_EQ(Caption(f.cmdSalir), "&Salir");
  EXPECT_EQ(DeQt(f.Check1->text()), "Examinar los directorios por debajo del seleccionado");
  EXPECT_EQ(DeQt(f.Frame8->title()), "Actividad(es)");
  EXPECT_EQ(DeQt(f.Check12->text()), "Transporte");
  EXPECT_EQ(DeQt(f.Check13->text()), "Serv.Transporte");
  EXPECT_EQ(DeQt(f.Frame3->title()), "Seleccionar unidad donde se grabarán archivos válidos:");
  EXPECT_EQ(f.TxtAnho->maxLength(), 4);
  EXPECT_EQ(f.TxtMes->maxLength(), 2);
  // Evaluar starts disabled; only a successful listing enables it.
  EXPECT_FALSE(f.cmdsiguiente->isEnabled());
}

// ---------------------------------------------------------------- progress

// Picture1 as drawn: the filled part red, the empty part the background,
// the text centred and readable on both parts.
TEST_F(Form1Test, ProgressBarIsRedWithItsTextReadableOnBothParts) {
  Form1& f = F();
  const QRgb rojo = qRgb(255, 0, 0);
  // The background comes from the Base role. It must differ from red, or the fill boundary and the
  // inverted text could not be told apart.
  const QRgb fondo = f.Picture1->palette().color(QPalette::Base).rgb();
  ASSERT_NE(fondo, rojo);
  struct Caso {
    double porcentaje;
    const char* texto;
  };
  // At 0% the text is a bare "%" and the fill is empty.
  for (const Caso c : {Caso{0, "%"}, Caso{25, "25%"}, Caso{50, "50%"}, Caso{100, "100%"}}) {
    SCOPED_TRACE(c.texto);
    f.MuestraProgreso(c.porcentaje, c.texto);
    EXPECT_TRUE(f.Label5->isVisibleTo(&f));
    EXPECT_TRUE(f.Picture1->isVisibleTo(&f));
    EXPECT_EQ(f.TextoProgreso(), c.texto);
    const QImage img = f.Picture1->grab().toImage();
    ASSERT_GT(img.width(), 100);
    // Inside the one-pixel frame.
    const int izq = 1, der = img.width() - 2, arriba = 1, abajo = img.height() - 2;
    // The first unfilled column. For example, with an image 202 pixels wide, der is 200, so 200
    // columns lie inside the frame, and at 25% borde = 1 + lround(200 * 0.25) = 51: columns 1 to
    // 50 are red.
    const int borde = izq + static_cast<int>(std::lround((der - izq + 1) * c.porcentaje / 100.0));
    int textoLleno = 0, textoVacio = 0, nitidoLleno = 0, nitidoVacio = 0;
    int minX = img.width(), maxX = -1;
    for (int y = arriba; y <= abajo; ++y) {
      for (int x = izq; x <= der; ++x) {
        // The alpha byte is masked off, so only the colour is compared.
        const QRgb p = img.pixel(x, y) & 0xFFFFFF;
        const bool lleno = x < borde;
        // A pixel in its own part's plain colour is not text and is skipped.
        if (p == ((lleno ? rojo : fondo) & 0xFFFFFF)) continue;
        // A text pixel: the other part's colour, or a blend at its edge.
        (lleno ? textoLleno : textoVacio) += 1;
        // Pixels exactly in the other part's colour show the text inverted against its part.
        // Anti-aliased blends count only as text, not as sharp.
        if (p == ((lleno ? fondo : rojo) & 0xFFFFFF)) (lleno ? nitidoLleno : nitidoVacio) += 1;
        // Tracks the horizontal extent of every text pixel, to check that the text is centred and
        // which parts it reaches.
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    }
    // Far from the text each part has its plain colour.
    for (int y = arriba; y <= abajo; ++y) {
      // Checked only when the fill is wider than four columns, so at 0% no red is expected near
      // the left edge.
      if (borde > izq + 4) {
        EXPECT_EQ(img.pixel(izq + 2, y) & 0xFFFFFF, rojo & 0xFFFFFF) << y;
      }
      // Likewise skipped at 100%, where no empty part remains on the right.
      if (borde < der - 4) {
        EXPECT_EQ(img.pixel(der - 2, y) & 0xFFFFFF, fondo & 0xFFFFFF) << y;
      }
    }
    ASSERT_GE(maxX, 0) << "no text drawn";
    // The middle of the text extent must lie within 2 pixels of the bar's middle.
    EXPECT_NEAR((minX + maxX) / 2.0, (izq + der) / 2.0, 2.0);  // centred
    const bool cruza = minX < borde && maxX >= borde;
    // At 50% the centred text must straddle the boundary, so this case exercises both colourings
    // at once.
    if (c.porcentaje == 50) {
      EXPECT_TRUE(cruza);
    }
    if (minX < borde) {
      EXPECT_GT(nitidoLleno, 0) << "text over the fill in the background colour";
    }
    if (maxX >= borde) {
      EXPECT_GT(nitidoVacio, 0) << "text over the empty part in red";
    }
    // Text counted on a side exactly when its extent reaches that side of the boundary.
    EXPECT_EQ(textoLleno > 0, minX < borde);
    EXPECT_EQ(textoVacio > 0, maxX >= borde);
  }
  // Tall enough for its 18-point text.
  EXPECT_EQ(f.Picture1->font().pointSize(), 18);
  // The size hint must be at least one line of the 18-point font tall.
  EXPECT_GE(f.Picture1->sizeHint().height(), QFontMetrics(f.Picture1->font()).height());
}

// ---------------------------------------------------------------- loading

TEST_F(Form1Test, LoadPerSource) {
  // Per source: catalogo means the parameter catalogue is loaded, nandina the NANDINA list,
  // actividades means Frame8 is shown, and periodoFijo means the period boxes are read-only.
  struct Caso {
    std::string fuente;
    bool catalogo, nandina, actividades, periodoFijo;
  };
  // Source 016 loads NANDINA; 018 fixes the period; 020 loads the catalogue; 031 loads it and
  // shows the activities; 028 and 033 load neither.
  const std::vector<Caso> casos = {
      {"016", false, true, false, false}, {"018", false, false, false, true},
      {"020", true, false, false, false}, {"028", false, false, false, false},
      {"031", true, false, true, false},  {"033", false, false, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fuente);
    Fuente(c.fuente);
    // The state is reset before each load, so each expectation comes from this load.
    // iInconsistente is set to 1 to see it cleared.
    app.sesion.sNandina.clear();
    app.sesion.iInconsistente = 1;
    app.aTipoParametro = Catalogo();
    Form1& f = F();
    // A stale status text, to see Form_Load clear it.
    f.Label2->setText("x");
    f.Form_Load();
    EXPECT_EQ(DeQt(f.Label6->text()), kRuc);
    EXPECT_EQ(DeQt(f.Label10->text()), "OPERACIONES DE PRUEBA");
    EXPECT_TRUE(f.Label2->text().isEmpty());
    EXPECT_TRUE(f.Frame3->isHidden());
    EXPECT_TRUE(f.Frame4->isHidden());
    EXPECT_EQ(f.Frame8->isHidden(), !c.actividades);
    EXPECT_EQ(app.sesion.iInconsistente, 0);
    EXPECT_EQ(app.aTipoParametro.Cargado(), c.catalogo);
    // Only the start of the loaded list is checked.
    EXPECT_EQ(app.sesion.sNandina.rfind("0101100000-0101210000-", 0) == 0, c.nandina);
    EXPECT_EQ(f.TxtAnho->isReadOnly(), c.periodoFijo);
    EXPECT_EQ(f.TxtMes->isReadOnly(), c.periodoFijo);
    if (c.periodoFijo) {
      // Source 018 fixes the period at 2009/04 as well as making the boxes read-only.
      EXPECT_EQ(DeQt(f.TxtAnho->text()), "2009");
      EXPECT_EQ(DeQt(f.TxtMes->text()), "04");
    }
    // Nothing unpacked is left behind.
    EXPECT_FALSE(fs::exists(prog / "tp.zip"));
    EXPECT_FALSE(fs::exists(prog / "TipoParametro.txt"));
    EXPECT_FALSE(fs::exists(prog / "NANDINA.txt"));
    // Unloaded so the next case's F() builds a window for the new source.
    app.DescargaForm1();
  }
}

// Source 020 loads the catalogue from the sample set shipped with the sources.
TEST_F(Form1Test, CatalogueOfTheSampleSetHasEmptyFirstAndLastRows) {
  Fuente("020");
  F().Form_Load();
  size_t lineas = 0;
  // Counts newline characters to get the number of records in the sample file.
  for (char c : test::LeeArchivo(std::string(ZEV_SOURCE_DIR) + "/params/TipoParametro.txt"))
    lineas += c == '\n';
  const Catalogo& t = app.aTipoParametro;
  // Two more rows than records: an empty row before and after. For example, 30 records give 32
  // rows, with rows 0 and 31 empty.
  ASSERT_EQ(t.Filas(), lineas + 2);
  for (size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(t(0, c), "");
    EXPECT_EQ(t(lineas + 1, c), "");
  }
  EXPECT_EQ(t(1, 0), "001");
  EXPECT_EQ(t(1, 1), "046");
  EXPECT_EQ(t(1, 2), "Ácido sulfúrico concentrado");
  EXPECT_EQ(t(1, 3), "");
  // The last record sits at index lineas, just before the empty closing row.
  EXPECT_EQ(t(lineas, 0), "031");
}

// The catalogue is read as delimited items: a comma ends a record, quotes
// keep one together, and a short record gets empty columns.
TEST_F(Form1Test, CatalogueRecordsAreDelimitedItems) {
  // Builds a catalogue of its own: the text is zipped and encrypted over the Prm005.dat copied in
  // SetUp, which source 031 then loads.
  test::DirTemporal obra;
  test::EscribeArchivo(obra / "TipoParametro.txt",
                       "001|01|Uno\r\n"
                       "002|02|Dos, con coma\r\n"
                       "003\r\n"
                       "\"004|04|Cuatro, entre comillas\"\r\n"
                       "005|05|Cinco|extra|mas\r\n");
  ASSERT_TRUE(ZipCrea(obra / "t.zip", {obra / "TipoParametro.txt"}));
  ASSERT_EQ(aes_enc_file(obra / "t.zip", prog / "Prm005.dat", "E", kClave), 0);

  Fuente("031");
  F().Form_Load();
  const Catalogo& t = app.aTipoParametro;
  // Traced from the input: "Dos, con coma" splits at the comma into row 2 and the new row "con
  // coma". "003" alone gets three empty columns. The quotes keep record 4 whole. Record 5 keeps
  // three fields, its fourth column stays empty, and the extras are not kept.
  const std::vector<std::array<std::string, 4>> esperado = {
      {"", "", "", ""},
      {"001", "01", "Uno", ""},
      {"002", "02", "Dos", ""},
      {"con coma", "", "", ""},
      {"003", "", "", ""},
      {"004", "04", "Cuatro, entre comillas", ""},
      {"005", "05", "Cinco", ""},
      {"", "", "", ""},
  };
  ASSERT_EQ(t.Filas(), esperado.size());
  for (size_t f = 0; f < esperado.size(); ++f)
    for (size_t c = 0; c < 4; ++c) EXPECT_EQ(t(f, c), esperado[f][c]) << f << "," << c;
  // The unpacked text is removed after loading.
  EXPECT_FALSE(fs::exists(prog / "TipoParametro.txt"));
}

// One rule for every table the window loads: one missing (the catalogue
// set of "020", the NANDINA list of "016") gives the unpack message, then
// its error, and the program ends; nothing is evaluated against it.
TEST_F(Form1Test, MissingTableEndsTheProgramOnShow) {
  // Source 020 needs Prm005.dat and source 016 needs NANDINA.zip.
  for (const auto& [fuente, archivo] :
       {std::pair<std::string, std::string>{"020", "Prm005.dat"}, {"016", "NANDINA.zip"}}) {
    SCOPED_TRACE(archivo);
    const std::string guardado = prog / "guardado";
    // Hides the table under another name for this case; it is renamed back at the end of the case.
    fs::rename(prog / archivo, guardado);
    Fuente(fuente);
    terminado = 0;
    ui.cajas.clear();
    // Form_Load called directly shows the unpack message, then throws.
    ui.Espera();  // the unpack message
    EXPECT_THROW(F().Form_Load(), RuntimeError);
    EXPECT_FALSE(fs::exists(prog / "tp.zip"));
    // Nothing partial is left: no unpacked zip and no NANDINA list.
    EXPECT_EQ(app.sesion.sNandina, "");

    // A second, fresh window is shown through a real show event, where the failure is expected to
    // produce the unpack message, then the error, then the end of the program.
    app.DescargaForm1();
    ui.Espera();  // the unpack message
    ui.Espera();  // the error that ends the program
    QShowEvent mostrar;
    QApplication::sendEvent(&F(), &mostrar);
    QCoreApplication::processEvents();
    // Three boxes: one from the direct call, two from the show.
    ASSERT_EQ(ui.cajas.size(), 3u);
    // A critical box with the VB description of error 53.
    EXPECT_EQ(ui.cajas.back().texto, DescripcionErrorVB(53));
    EXPECT_EQ(ui.cajas.back().botones, vbCritical);
    // The counter was reset for this case, so the program was asked to end exactly once.
    EXPECT_EQ(terminado, 1);
    app.DescargaForm1();
    fs::rename(guardado, prog / archivo);
  }
}

// ---------------------------------------------------------------- exit

TEST_F(Form1Test, SalirAndTheCloseBoxEndTheProgramOnce) {
  // Salir asks the program to end once.
  F().cmdSalir->click();
  EXPECT_EQ(terminado, 1);
  // Unloaded so the close event reaches a fresh window.
  app.DescargaForm1();
  QCloseEvent cierre;
  QApplication::sendEvent(&F(), &cierre);
  EXPECT_EQ(terminado, 2);
  // The close box ends the program too, and the window accepts the close.
  EXPECT_TRUE(cierre.isAccepted());
}

// ---------------------------------------------------------------- year box

TEST_F(Form1Test, YearBoxTakesOnlyDigitsAndBackspace) {
  Form1& f = F();
  // The letters, the minus sign and the space are filtered out. The digits 2, 0, 2, 4 fill the
  // four characters, and maxLength drops the final 9.
  QTest::keyClicks(f.TxtAnho, "2a0-2 4x9");
  EXPECT_EQ(DeQt(f.TxtAnho->text()), "2024");  // at most 4 characters
  // Backspace passes the filter.
  QTest::keyClick(f.TxtAnho, Qt::Key_Backspace);
  EXPECT_EQ(DeQt(f.TxtAnho->text()), "202");
  // Return neither inserts anything nor blocks later input, so the next digit gives "2025".
  QTest::keyClick(f.TxtAnho, Qt::Key_Return);
  QTest::keyClicks(f.TxtAnho, "5");
  EXPECT_EQ(DeQt(f.TxtAnho->text()), "2025");
  QTest::keyClicks(f.TxtMes, "a1");  // the month box has no filter
  EXPECT_EQ(DeQt(f.TxtMes->text()), "a1");
}

// ---------------------------------------------------------------- choosing the origin

TEST_F(Form1Test, ExaminarWarnsThenPicksTheOrigin) {
  // Each case gives the source, the button pressed in the selector, the text in Text1_1 before the
  // click, the text expected after it, and the warning expected first.
  struct Caso {
    std::string fuente;
    const char* boton;
    std::string inicial, esperado;
    const char* aviso;
  };
  const char* kAviso =
      "IMPORTANTE : La ruta del archivo a validar no deberá contener espacios o caracteres especiales. "
      "Así mismo el nombre de los archivos a validar deberán respetar la estructura de nombre. Verifique "
      "el manual del usuario para información adicional y detallada.";
  // Source 031 shows its own warning.
  const char* kAviso031 =
      "IMPORTANTE : La ruta de los archivos a validar deben estar a nivel de la unidad D:/ y no deberá "
      "contener espacios o caracteres especiales. Así mismo el nombre de los archivos a validar deberán "
      "respetar la estructura de nombre. Verifique el manual del usuario para información adicional y "
      "detallada.";
  fs::create_directories(datos / "sub");
  // Accepting turns the origin into R form, the root keeps its separator, and cancelling leaves
  // the typed text unchanged.
  const std::vector<Caso> casos = {
      {"016", "cmdAceptar", datos / "sub", R("sub"), kAviso},
      {"031", "cmdAceptar", datos / "sub", R("sub"), kAviso031},
      {"016", "cmdAceptar", "/", test::RaizDeTrabajo(), kAviso},  // the root keeps its separator
      {"016", "cmdCancelar", datos / "sub", datos / "sub", kAviso},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.inicial + " " + c.boton);
    Fuente(c.fuente);
    Form1& f = F();
    // Each state is set opposite to the expected one, to see Examinar reset it whichever button is
    // pressed.
    f.Text1_1->setText(AQt(c.inicial));
    f.cmdsiguiente->setEnabled(true);
    f.cmdAceptar->setEnabled(false);
    f.Label2->setText("x");
    ui.Espera();
    {
      // Presses the named button of the modal selector while cmdExaminar_Click waits in it. The
      // block limits it to this call.
      PulsaEnModal pulsa(c.boton);
      f.cmdExaminar_Click();
    }
    // Only the warning box is recorded; the selector itself is not a message box.
    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_EQ(ui.cajas[0].texto, c.aviso);
    EXPECT_EQ(ui.cajas[0].titulo, "AVISO");
    EXPECT_EQ(ui.cajas[0].botones, vbInformation);
    EXPECT_EQ(DeQt(f.Text1_1->text()), c.esperado);
    // Even after a cancel, Evaluar is disabled, listing is enabled again and the status is
    // cleared.
    EXPECT_FALSE(f.cmdsiguiente->isEnabled());
    EXPECT_TRUE(f.cmdAceptar->isEnabled());
    EXPECT_TRUE(f.Label2->text().isEmpty());
    ui.cajas.clear();
    app.DescargaForm1();
  }
}

// ---------------------------------------------------------------- listing: refusals

TEST_F(Form1Test, ListingMessages) {
  // The message uses "\r" as its line break.
  const std::string kEnhe =
      "El nombre del directorio que contiene los archivos a procesar presenta un carácter no permitido (ñ)."
      "\rPor favor modifique el nombre del directorio o copie los archivos en otro directorio para poder "
      "generar su envío  VANTO.";
  struct Caso {
    const char* nombre;
    std::string fuente, origen, anho, mes;
    std::vector<std::string> archivos;
    std::string mensaje, titulo;
    int botones;
  };
  // Blank origins count as none. The ñ check runs on the path even when the folder does not exist,
  // and catches an Ñ written in UTF-8 too. Month "1" gives period "20241", whose files differ in
  // period. That box has no title and a critical icon, while "nothing found" uses the information
  // icon.
  const std::vector<Caso> casos = {
      {"no directory", "016", "   ", "2024", "11", {}, "Debe indicar el directorio donde se encuentran los archivos a evaluar",
       "Advertencia", vbExclamation},
      {"ñ in a parent", "016", datos / "Años/datos", "", "", {}, kEnhe, "Advertencia", vbExclamation},
      {"Ñ as UTF-8 path", "031", datos / "A\xC3\x91O", "", "", {}, kEnhe, "Advertencia", vbExclamation},
      {"empty month", "016", datos.Ruta(), "2024", "", {}, "Debe ingresar el periodo a validar", "Advertencia",
       vbExclamation},
      {"empty year", "016", datos.Ruta(), "", "11", {}, "Debe ingresar el periodo a validar", "Advertencia",
       vbExclamation},
      {"028 other period", "028", datos.Ruta(), "2011", "09", {Nombre("001", "201109")},
       "No es un periodo válido para esta fuente. Solo se permiten periodos (201110, 201111, 201112) y 201104 "
       "definido como 4to Trimestre de 2011",
       "Advertencia", vbExclamation},
      {"nothing found", "016", datos.Ruta(), "2024", "11", {Nombre("001", "202410"), "otro.txt"},
       "No se encontraron archivos a validar para el Ruc y periodo ingresado, por favor verificar",
       "Advertencia", vbInformation},
      {"different periods", "016", datos.Ruta(), "2024", "1",
       {Nombre("001", "202411"), Nombre("002", "202411"), Nombre("003", "202410")},
       "Está intentando validar archivo(s) con diferente periodo, por favor revisar", "", vbCritical},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case starts from an empty data folder.
    fs::remove_all(datos.Ruta());
    fs::create_directories(datos.Ruta());
    for (const auto& a : c.archivos) Archivo(a);
    Fuente(c.fuente);
    Form1& f = F();
    f.Text1_1->setText(AQt(c.origen));
    Periodo(c.anho, c.mes);
    ui.Espera();
    f.cmdAceptar->click();
    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_EQ(ui.cajas[0].texto, c.mensaje);
    EXPECT_EQ(ui.cajas[0].titulo, c.titulo);
    EXPECT_EQ(ui.cajas[0].botones, c.botones);
    // After any refusal, Evaluar stays disabled and listing is enabled again.
    EXPECT_FALSE(f.cmdsiguiente->isEnabled());
    EXPECT_TRUE(f.cmdAceptar->isEnabled());
    ui.cajas.clear();
    app.DescargaForm1();
  }
}

// Four files, one of another period, with month "1".
TEST_F(Form1Test, DifferentPeriodsKeepTheListAndEndTheListing) {
  for (const char* n : {"001", "002", "003"}) Archivo(Nombre(n, "202411"));
  Archivo(Nombre("004", "202410"));
  Form1& f = F();
  f.Text1_1->setText(AQt(datos.Ruta()));
  Periodo("2024", "1");
  ui.Espera();
  f.cmdAceptar->click();
  // The refusal still leaves all four files in the list and puts the caption back.
  EXPECT_EQ(Lista().size(), 4u);
  EXPECT_EQ(Caption(f.cmdAceptar), "&Aceptar");
  // The period is taken as typed: year and month joined, without padding.
  EXPECT_EQ(app.sesion.sPeriodo, "20241");
}

// ---------------------------------------------------------------- listing: results

TEST_F(Form1Test, PeriodsOnlyTheFirstSixEntriesAreCompared) {
  // Six files of 202411 and a seventh of 202410. No box is expected, because only the first six
  // entries are compared.
  for (const char* n : {"001", "002", "003", "004", "005", "006"}) Archivo(Nombre(n, "202411"));
  Archivo(Nombre("007", "202410"));
  Form1& f = F();
  f.Text1_1->setText(AQt(datos.Ruta()));
  Periodo("2024", "1");
  f.cmdAceptar->click();
  EXPECT_EQ(Lista().size(), 7u);
  EXPECT_TRUE(f.cmdsiguiente->isEnabled());
}

// Source 028 accepts 201104, which its refusal message calls the fourth quarter of 2011.
TEST_F(Form1Test, Source028AcceptsTheFourthQuarter) {
  Fuente("028");
  Archivo(Nombre("001", "201104"));
  Form1& f = F();
  f.Text1_1->setText(AQt(datos.Ruta()));
  Periodo("2011", "04");
  f.cmdAceptar->click();
  EXPECT_EQ(Lista(), std::vector<std::string>{R(Nombre("001", "201104"))});
  EXPECT_EQ(app.sesion.sPeriodo, "201104");
}

// One directory: its matching files in name order (letter case ignored); the
// origin as typed, the period, the buttons and the caption are set.
TEST_F(Form1Test, ListsOneDirectory) {
  // Names with letters in the number position and an upper-case extension still match.
  const std::string a = std::string(kRuc) + "x01202411.01.txt";
  const std::string b = std::string(kRuc) + "Y02202411.01.TXT";
  // Created out of order, so only sorting that ignores case can give x before Y.
  Archivo(b);
  Archivo(a);
  // Not listed: Check1 is off, so subfolders are not walked. The next two are left out by period
  // and by number.
  Archivo("sub/" + Nombre("003", "202411"));
  Archivo(Nombre("004", "202410"));
  Archivo("20123456786001202411.01.txt");
  Form1& f = F();
  // The walk uses the trimmed origin, while sDirOrigen keeps the text as typed, spaces included.
  f.Text1_1->setText(AQt(" " + datos.Ruta() + " "));
  Periodo("2024", "11");
  // The extension box is trimmed and written back.
  f.Text1_0->setText(AQt("  .txt "));
  f.cmdAceptar->click();
  EXPECT_EQ(Lista(), (std::vector<std::string>{R(a), R(b)}));
  EXPECT_EQ(app.sesion.sDirOrigen, " " + datos.Ruta() + " ");
  EXPECT_EQ(app.sesion.sPeriodo, "202411");
  EXPECT_EQ(DeQt(f.Text1_0->text()), ".txt");
  EXPECT_TRUE(f.cmdsiguiente->isEnabled());
  EXPECT_FALSE(f.cmdAceptar->isEnabled());
  EXPECT_EQ(Caption(f.cmdAceptar), "&Aceptar");
  // The busy cursor seen during the walk is restored.
  EXPECT_EQ(f.cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(f.Label2->text().isEmpty());
}

#ifndef _WIN32
// Subdirectories: the last one (letter case ignored) first, depth first, each
// directory's own files after those of its subdirectories; a link to a
// directory is not followed.
TEST_F(Form1Test, WalksSubdirectories) {
  const std::string n1 = Nombre("001", "202411"), n2 = Nombre("002", "202411"), n3 = Nombre("003", "202411");
  Archivo("a/" + n1);
  Archivo("B/" + n2);
  Archivo("B/c/" + n3);
  Archivo(n1);
  test::DirTemporal fuera;
  test::EscribeArchivo(fuera / n3, "x");
  // The link leads to an outside folder that holds a matching file. That file must not appear,
  // because links are not followed.
  fs::create_directory_symlink(fuera.Ruta(), datos / "B/enlace");
  struct Caso {
    std::string ext;
    std::vector<std::string> esperado;
  };
  // "B" sorts after "a" when case is ignored, so it is walked first. With no extension, the
  // directories themselves are listed, each ending in a separator.
  const std::vector<Caso> casos = {
      {".txt", {R("B/c/" + n3), R("B/" + n2), R("a/" + n1), R(n1)}},
      {"", {R("B/c/"), R("B/"), R("a/"), R("")}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ext);
    Form1& f = F();
    f.Text1_1->setText(AQt(datos.Ruta()));
    Periodo("2024", "11");
    f.Text1_0->setText(AQt(c.ext));
    f.Check1->setChecked(true);
    f.cmdAceptar->click();
    EXPECT_EQ(Lista(), c.esperado);
    EXPECT_TRUE(f.cmdsiguiente->isEnabled());
    EXPECT_TRUE(f.Label2->text().isEmpty());
    // Both the form and the selector are unloaded, so each case walks from scratch.
    app.DescargaForm1();
    test::DescargaSelector<SelectDir>();
  }
}
#else
// On Windows the test is registered as POSIX-only, since it needs links.
ZEV_SOLO_POSIX_F(Form1Test, WalksSubdirectories, "symbolic and hard links")
#endif

TEST_F(Form1Test, EmptyExtensionListsTheDirectoryItself) {
  Form1& f = F();
  // The origin need not exist here: with an empty extension it is listed as typed, not in R form.
  f.Text1_1->setText(AQt(datos / "no_existe"));
  Periodo("2024", "11");
  // Spaces only count as an empty extension.
  f.Text1_0->setText(AQt("   "));
  f.cmdAceptar->click();
  EXPECT_EQ(Lista(), std::vector<std::string>{datos / "no_existe"});
  EXPECT_TRUE(f.cmdsiguiente->isEnabled());
}

// A second click while the walk runs cancels it: the list is not touched and
// nothing is reported.
TEST_F(Form1Test, SecondClickCancelsTheWalk) {
  Archivo("a/" + Nombre("001", "202411"));
  Archivo("b/" + Nombre("002", "202411"));
  Form1& f = F();
  // A prior entry, to show that a cancelled walk leaves the list untouched.
  f.List1->addItem("previo");
  f.Text1_1->setText(AQt(datos.Ruta()));
  Periodo("2024", "11");
  f.Check1->setChecked(true);
  // Waits until the caption reads "Cancelar", meaning the walk is running, checks the busy cursor,
  // then clicks again. Returning true makes it fire only once.
  ui.alProcesar = [&] {
    if (Caption(f.cmdAceptar) != "Cancelar") return false;
    EXPECT_EQ(f.cursor().shape(), Qt::BusyCursor);
    f.cmdAceptar->click();
    return true;
  };
  f.cmdAceptar->click();
  EXPECT_EQ(Lista(), std::vector<std::string>{"previo"});
  EXPECT_EQ(Caption(f.cmdAceptar), "&Aceptar");
  EXPECT_FALSE(f.cmdsiguiente->isEnabled());
  // The selector singleton reports the cancel.
  EXPECT_TRUE(SelectDir::Instancia(app).Cancelado());
  EXPECT_EQ(f.cursor().shape(), Qt::ArrowCursor);

  // The next listing starts afresh.
  f.Text1_0->setText(AQt(".txt"));
  // With the same inputs, a new click walks again and lists both files.
  f.cmdAceptar->click();
  EXPECT_EQ(Lista().size(), 2u);
}

// A folder removed during the window's walk: a sibling gone while another
// is walked leaves each file listed once, to be evaluated; the next one to
// enter gone stops the walk with its box, and the data folder never stands
// in the list for its files.
TEST_F(Form1Test, FolderVanishingDuringTheWalk) {
  struct Caso {
    const char* nombre;
    // evento counts pump passes, with the meanings listed; the action fires on the chosen pass
    // only.
    int evento;           // 1 the listing starts, 2 the walk's status, 3 before b, 4 b's file, 5 before a
    const char* victima;  // removed at that event
    std::vector<std::string> lista;
    bool evaluable;
    std::vector<std::string> cajas;
  };
  // b is the file in folder b and r the file in the data folder itself, which is listed after the
  // subfolders.
  const std::string b = R("b/" + Nombre("002", "202411")), r = R(Nombre("004", "202411"));
  // Case 1: a vanishes while b is walked, so b and r are listed and can be evaluated. Case 2: b
  // vanishes before it is entered, so the error box is followed by "nothing found", and r is not
  // reached because the walk stops first. Case 3: b's file was already found, so only the error
  // box is shown.
  const std::vector<Caso> casos = {
      {"a sibling while another is walked", 4, "a", {b, r}, true, {}},
      {"the next one to enter",
       3,
       "b",
       {},
       false,
       {"ERROR: 76, " + DescripcionErrorVB(76),
        "No se encontraron archivos a validar para el Ruc y periodo ingresado, por favor verificar"}},
      {"the next one, once files were found", 5, "a", {b}, false, {"ERROR: 76, " + DescripcionErrorVB(76)}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove_all(datos.Ruta());
    fs::create_directories(datos.Ruta());
    Archivo("a/" + Nombre("001", "202411"));
    Archivo("b/" + Nombre("002", "202411"));
    Archivo(Nombre("004", "202411"));
    Form1& f = F();
    f.Text1_1->setText(AQt(datos.Ruta()));
    Periodo("2024", "11");
    f.Check1->setChecked(true);
    int eventos = 0;
    // The counter is shared by reference, so it counts every pump pass of this case's click.
    ui.alProcesar = [&] {
      if (++eventos != c.evento) return false;
      fs::remove_all(datos / c.victima);
      return true;
    };
    // One Espera for each expected box, before the click that raises them.
    for (size_t i = 0; i < c.cajas.size(); ++i) ui.Espera();
    f.cmdAceptar->click();
    ASSERT_EQ(ui.cajas.size(), c.cajas.size());
    for (size_t i = 0; i < c.cajas.size(); ++i) EXPECT_EQ(ui.cajas[i].texto, c.cajas[i]);
    EXPECT_EQ(Lista(), c.lista);
    EXPECT_EQ(f.cmdsiguiente->isEnabled(), c.evaluable);
    EXPECT_EQ(Caption(f.cmdAceptar), "&Aceptar");
    ui.cajas.clear();
    // Drops any action that did not fire, before the window is unloaded.
    ui.alProcesar = nullptr;
    app.DescargaForm1();
    test::DescargaSelector<SelectDir>();
  }
}

TEST_F(Form1Test, WalkStatusNamesTheDirectoryAndExtension) {
  Archivo("a/" + Nombre("001", "202411"));
  Form1& f = F();
  f.Text1_1->setText(AQt(datos.Ruta()));
  Periodo("2024", "11");
  f.Check1->setChecked(true);
  std::string estado;
  // Captures the first non-empty status seen while the walk runs.
  ui.alProcesar = [&] {
    if (f.Label2->text().isEmpty()) return false;
    estado = DeQt(f.Label2->text());
    return true;
  };
  f.cmdAceptar->click();
  // The status names the origin as typed, not in R form, with "\r\n" before the extension.
  EXPECT_EQ(estado, "Procesando los directorios de " + datos.Ruta() + "\r\ncon la extensión: .txt");
}

// ---------------------------------------------------------------- source 031

TEST_F(Form1Test, Source031ListingSetsTheOptionAndFixesTheActivities) {
  Fuente("031");
  // Five files named IQ<code>_<RUC>.txt, plus one with another number, which is expected to be
  // left out.
  for (const char* p : {"1C", "2D", "3C", "4D", "5P"}) Archivo(std::string("IQ") + p + "_" + kRuc + ".txt");
  Archivo(std::string("IQ1C_") + "20123456786.txt");
  // A sentinel, to show that source 031 takes no period from the boxes.
  app.sesion.sPeriodo = "previo";
  Form1& f = F();
  f.Text1_1->setText(AQt(datos.Ruta()));
  f.cmdAceptar->click();
  EXPECT_EQ(Lista().size(), 5u);
  // The listing sets the option to 23 and disables both activity boxes.
  EXPECT_EQ(app.sesion.iOpcionBF, 23);
  EXPECT_EQ(app.sesion.sPeriodo, "previo");  // no period is taken
  EXPECT_FALSE(f.Check12->isEnabled());
  EXPECT_FALSE(f.Check13->isEnabled());
  EXPECT_TRUE(f.cmdsiguiente->isEnabled());
}

TEST_F(Form1Test, Source031RefusedSetEmptiesTheList) {
  Fuente("031");
  // A single file is not the full set, so the listing is refused.
  Archivo(std::string("IQ1C_") + kRuc + ".txt");
  Form1& f = F();
  f.Text1_1->setText(AQt(datos.Ruta()));
  ui.Espera();
  f.cmdAceptar->click();
  // Only the refusal is shown; it is not followed by "nothing found".
  ASSERT_EQ(ui.cajas.size(), 1u);  // no "nothing found" after the refusal
  EXPECT_EQ(ui.cajas[0].texto, "Archivos obligatorios no enviados");
  // The refusal empties the list, leaves the activities editable and keeps Evaluar disabled.
  EXPECT_EQ(f.List1->count(), 0);
  EXPECT_TRUE(f.Check12->isEnabled());
  EXPECT_FALSE(f.cmdsiguiente->isEnabled());
  EXPECT_TRUE(f.cmdAceptar->isEnabled());
}

}  // namespace
}  // namespace zev
