/*
 * Exercises the directory pickers SelectDir and SelectDir2, the SelDir and SelDir2 facades that
 * drive them, and the device error message table. The fixture wires a scripted UI, a temporary
 * program directory and a signed-in RUC with a source code into the application. Tests then build
 * trees of files whose names match or miss the source's pattern. Walks pump events through
 * UiConGancho, whose hook can cancel, unload the window or delete a directory at a chosen event
 * number. TearDown unloads both pickers and flushes deferred deletions, so each test gets fresh
 * windows from Instancia.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/nombres.h"
#include "app/seldir.h"
#include "app/selectdir.h"
#include "platform/errors.h"
#include "platform/qt/ui_qt.h"
#include "platform/unidades.h"
#include "tests/app/compartidas.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"
#include "tests/support/ruta_nativa.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::UiGuion;

// RUC of the signed-in user; the file patterns embed it, so matching files carry it and decoys
// carry another eleven-digit number.
const char* const kRuc = "20600000005";

// Scripted UI whose event pump runs a hook (to cancel or disturb a walk).
class UiConGancho : public UiGuion {
 public:
  // The base pump runs first, and the hook receives the event counter as the base left it; the
  // event numbers in the cancel and unload cases count these calls.
  void ProcesarEventos() override {
    UiGuion::ProcesarEventos();
    if (gancho) gancho(eventos);
  }
  // Empty means no disturbance; tests that set it reset it to nullptr when they finish.
  std::function<void(int)> gancho;
};

// Collects item names, which are full paths, in collection order.
std::vector<std::string> NombresDe(const cNombres& col) {
  std::vector<std::string> r;
  for (const auto& n : col.Nombres()) r.push_back(n->Nombre);
  return r;
}

// Runs pending deleteLater deletions, so a QPointer to an unloaded window reads null straight
// away.
void VaciaEliminaciones() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class SelectDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.env.ui = &ui;
    app.env.dirPrograma = dir.Ruta();
    app.sesion.sRucUsuario = kRuc;
    app.sesion.aFuente = {"Fuente", "031", "1"};
    raiz = DirectorioExistente(dir.Ruta());
    ASSERT_FALSE(raiz.empty());
  }
  // Unloading both pickers and flushing deletions makes the next test's Instancia build new
  // windows.
  void TearDown() override {
    test::DescargaSelector<SelectDir>();
    test::DescargaSelector<SelectDir2>();
    VaciaEliminaciones();
  }
  // Builds an expected path under raiz, converting the relative part to native separators.
  std::string R(const std::string& rel) const { return raiz + kSeparador + test::Nativa(rel); }
  void Archivo(const std::string& rel) {
    // Parent directories are created first, so nested paths such as A/A1/... can be written in one
    // call.
    fs::create_directories(fs::path(R(rel)).parent_path());
    EscribeArchivo(R(rel), "x");
  }
  // root/A/A1, root/A, root/B with one matching file each, root with two,
  // and files that match no pattern.
  void ArbolDeMuestra() {
    // With source 031, a ".txt" walk finds five files here; otro.txt and the file with the other
    // RUC match nothing.
    const std::string ruc = kRuc;
    Archivo("A/A1/IQ11_" + ruc + ".txt");
    Archivo("A/IQ01_" + ruc + ".txt");
    Archivo("B/IQ02_" + ruc + ".txt");
    Archivo("B/otro.txt");
    Archivo("IQ03_" + ruc + ".txt");
    Archivo("IQ04_" + ruc + ".txt");
    Archivo("IQ05_20123456786.txt");
  }

  DirTemporal dir;
  UiConGancho ui;
  Aplicacion app;
  std::string raiz;
};

TEST_F(SelectDirTest, WindowOnLoad) {
  SelectDir& v = SelectDir::Instancia(app);
  EXPECT_EQ(DeQt(v.windowTitle()), "Seleccionar directorio");
  EXPECT_EQ(DeQt(v.findChild<QLabel*>("Label1")->text()), "&Directorios:");
  EXPECT_EQ(DeQt(v.findChild<QPushButton*>("cmdAceptar")->text()), "&Aceptar");
  EXPECT_EQ(DeQt(v.findChild<QPushButton*>("cmdCancelar")->text()), "&Cancelar");
  ASSERT_NE(v.findChild<QListWidget*>("Dir1"), nullptr);
  ASSERT_NE(v.findChild<QComboBox*>("Drive1"), nullptr);
  ASSERT_NE(v.findChild<QListWidget*>("File1"), nullptr);
  EXPECT_TRUE(v.File1->isHidden());
  EXPECT_FALSE(v.Cancelado());
  // The design's 370 x 217 at 96 dpi; buttons of 83 pixels, or what their
  // captions need in the font in use, the window then as wide as the
  // bottom row (6 + 167 + 7 + button + 7 + button + 8).
  const int boton =
      std::max({83, v.cmdAceptar->minimumSizeHint().width(), v.cmdCancelar->minimumSizeHint().width()});
  EXPECT_EQ(v.cmdAceptar->width(), boton);
  EXPECT_EQ(v.cmdCancelar->width(), boton);
  // The fixed parts of the bottom row add up to 6+167+7+7+8 = 195. With 83-pixel buttons the row
  // is 195+166 = 361, so the design's 370 wins; from 88-pixel buttons upward, the row sets the
  // width.
  const int ancho = std::max(370, 195 + 2 * boton);
  EXPECT_EQ(v.size(), QSize(ancho, 217));
  EXPECT_EQ(v.iAnchoMin, ancho);
  // 121 is the minimum height that Form_Resize restores.
  EXPECT_EQ(v.iAltoMin, 121);
  // A new picker starts at the process's working directory, resolved the same way as raiz.
  EXPECT_EQ(v.RutaLista(), DirectorioExistente(fs::current_path().string()));
  EXPECT_EQ(DeQt(v.Text1->text()), v.RutaLista());
  // While the window stays loaded, Instancia returns the same object.
  EXPECT_EQ(&SelectDir::Instancia(app), &v);
}

TEST_F(SelectDirTest, ListFollowsDirectoryAndIgnoresInvalidPaths) {
  ArbolDeMuestra();
  SelectDir& v = SelectDir::Instancia(app);
  v.Directorio(dir.Ruta());
  EXPECT_EQ(v.Directorio(), raiz);
  // Subdirectories come back sorted with full paths, and the visible list puts a ".." entry before
  // them.
  EXPECT_EQ(v.SubdirectoriosLista(), (std::vector<std::string>{R("A"), R("B")}));
  ASSERT_EQ(v.Dir1->count(), 3);  // "..", A, B
  EXPECT_EQ(v.Dir1->item(0)->text(), "..");
  EXPECT_EQ(DeQt(v.Dir1->item(2)->text()), "B");
  EXPECT_EQ(DeQt(v.Text1->text()), raiz);

  // The setter ignores a path that does not exist and keeps the previous directory and list.
  v.Directorio(R("no/existe"));
  EXPECT_EQ(v.Directorio(), raiz);
  EXPECT_EQ(v.RutaLista(), raiz);

  // IrA, unlike the setter, raises error 76 both for a missing path and for a path that names a
  // file.
  try {
    v.IrA(R("no/existe"));
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 76);
  }
  try {
    v.IrA(R("IQ03_" + std::string(kRuc) + ".txt"));  // a file, not a directory
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 76);
  }

  // Activating an entry enters it; ".." climbs back.
  emit v.Dir1->itemActivated(v.Dir1->item(1));
  // Item 1 is A, because item 0 is "..".
  EXPECT_EQ(v.Directorio(), R("A"));
  emit v.Dir1->itemActivated(v.Dir1->item(0));
  EXPECT_EQ(v.Directorio(), raiz);
}

TEST_F(SelectDirTest, EnterInTextAppliesATypedPathOrKeepsTheList) {
  ArbolDeMuestra();
  SelectDir& v = SelectDir::Instancia(app);
  v.Directorio(dir.Ruta());
  // A typed path that does not exist leaves the list where it was and shows no message.
  v.Text1->setText(AQt(R("nada")));
  QTest::keyClick(v.Text1, Qt::Key_Return);
  EXPECT_EQ(v.RutaLista(), raiz);
  EXPECT_TRUE(ui.cajas.empty());

  // An existing typed path moves both the list and the current directory.
  v.Text1->setText(AQt(R("B")));
  QTest::keyClick(v.Text1, Qt::Key_Return);
  EXPECT_EQ(v.RutaLista(), R("B"));
  EXPECT_EQ(v.Directorio(), R("B"));
  EXPECT_FALSE(v.isVisible());  // Enter pressed no button
  EXPECT_FALSE(v.Cancelado());
}

TEST_F(SelectDirTest, ResizeSnapsBackToTheLoadSize) {
  SelectDir& v = SelectDir::Instancia(app);
  // The load width (WindowOnLoad): 370 where the buttons' captions fit the
  // design, as at the fonts of the Linux suite.
  const int w = v.iAnchoMin;
  struct Caso {
    QSize pedido;
    QSize esperado;
  };
  // A width below the load width snaps back to it and a height below 121 snaps to 121, while
  // larger sizes are kept; for example, 10 x 10 becomes w x 121.
  const std::vector<Caso> casos = {
      {{100, 300}, {w, 300}},
      {{w + 30, 50}, {w + 30, 121}},
      {{10, 10}, {w, 121}},
      {{w + 130, 300}, {w + 130, 300}},
  };
  for (const auto& c : casos) {
    v.resize(c.pedido);
    v.Form_Resize();
    EXPECT_EQ(v.size(), c.esperado) << c.pedido.width() << "x" << c.pedido.height();
  }
  // 500 x 300 at 96 dpi (where the load width is 370): the edges keep
  // their distances; the text box and the list start where the label and
  // the text box (fitted to the font) leave room.
  const int ancho = w + 130, boton = v.cmdCancelar->width();
  // At w+130 x 300, the list keeps 7 pixels on each side and ends 39 pixels above the bottom. The
  // buttons sit at y 269, 31 pixels above the bottom. Cancelar is 8 pixels from the right edge and
  // Aceptar is 7 pixels to its left.
  EXPECT_EQ(v.Dir1->width(), ancho - 14);
  EXPECT_EQ(v.Dir1->y() + v.Dir1->height(), 261);
  // The list's top is 30, or 5 pixels below the text box when the font makes the box taller.
  EXPECT_EQ(v.Dir1->y(), std::max(30, v.Text1->y() + v.Text1->height() + 5));
  EXPECT_EQ(v.Text1->x() + v.Text1->width(), ancho - 8);
  EXPECT_EQ(v.Text1->x(), std::max(70, v.Label1->x() + v.Label1->width() + 5));
  EXPECT_EQ(v.cmdCancelar->geometry().topLeft(), QPoint(ancho - 8 - boton, 269));
  EXPECT_EQ(v.cmdAceptar->geometry().topLeft(), QPoint(ancho - 15 - 2 * boton, 269));
  EXPECT_EQ(v.Drive1->y(), 269);
}

TEST_F(SelectDirTest, PatternsPerWindowAndSource) {
  const std::string ruc = kRuc;
  struct Caso {
    bool ventana2;
    std::string fuente;
    std::string patron;
  };
  const std::vector<Caso> casos = {
      {false, "031", "IQ??_" + ruc + "*.txt"},
      {false, "030", ruc + "???.01.txt"},  // no main window: empty period
      {false, "033", ruc + "???.01.txt"},
      {false, "006", ruc + "???*.txt"},
      {true, "031", std::string(44, '?') + ruc + "*.zip"},
      {true, "030", std::string(40, '?') + ruc + "*.zip"},
      {true, "006", std::string(40, '?') + ruc + "*.zip"},
  };
  // No main window exists yet, which is what leaves the period empty in the 030 and 033 rows.
  ASSERT_EQ(app.form1Si(), nullptr);
  for (const auto& c : casos) {
    app.sesion.aFuente = {"F", c.fuente, "1"};
    const std::string p = c.ventana2 ? SelectDir2::Instancia(app).Patron() : SelectDir::Instancia(app).Patron();
    EXPECT_EQ(p, c.patron) << c.fuente << (c.ventana2 ? " SelectDir2" : " SelectDir");
  }
}

TEST_F(SelectDirTest, DataPatternReadsThePeriodOfTheMainWindow) {
  Form1& f = app.form1();
  f.TxtAnho->setText("2024");
  f.TxtMes->setText("07");
  const std::string ruc = kRuc;
  app.sesion.aFuente = {"F", "030", "1"};
  // Year and month from the main window are joined as 202407 after the three wildcard characters.
  EXPECT_EQ(SelectDir::Instancia(app).Patron(), ruc + "???202407.01.txt");
  app.sesion.aFuente = {"F", "006", "1"};
  EXPECT_EQ(SelectDir::Instancia(app).Patron(), ruc + "???202407*.txt");
  f.TxtMes->setText("08");  // read at the moment of the call
  EXPECT_EQ(SelectDir::Instancia(app).Patron(), ruc + "???202408*.txt");
  app.sesion.aFuente = {"F", "031", "1"};
  EXPECT_EQ(SelectDir::Instancia(app).Patron(), "IQ??_" + ruc + "*.txt");

  // Only the period's files of the RUC are listed.
  app.sesion.aFuente = {"F", "006", "1"};
  // Of these three files, only the first carries both the signed-in RUC and the period 202408 that
  // the main window now shows.
  Archivo(ruc + "001202408.01.txt");
  Archivo(ruc + "001202407.01.txt");
  Archivo("20123456786001202408.01.txt");
  cNombres col;
  SelDir(app).Directorio(col, dir.Ruta(), ".txt");
  EXPECT_EQ(NombresDe(col), (std::vector<std::string>{R(ruc + "001202408.01.txt")}));
}

TEST_F(SelectDirTest, WalkOrderAndEntries) {
  ArbolDeMuestra();
  const std::string ruc = kRuc;
  Archivo("A/p.zip");
  Archivo("q.ZIP");
  struct Caso {
    std::string ext;
    std::vector<std::string> nombres;
  };
  // The walk is depth first, with subdirectories taken in reverse order (B before A, A1 before A)
  // and each directory's own files after its subdirectories. An empty extension lists directories
  // with a trailing separator, ending with the start. "*.zip" matches q.ZIP too.
  const std::vector<Caso> casos = {
      {".txt",
       {R("B/IQ02_" + ruc + ".txt"), R("A/A1/IQ11_" + ruc + ".txt"), R("A/IQ01_" + ruc + ".txt"),
        R("IQ03_" + ruc + ".txt"), R("IQ04_" + ruc + ".txt")}},
      {"", {R("B/"), R("A/A1/"), R("A/"), raiz + kSeparador}},
      {"*.zip", {R("A/p.zip"), R("q.ZIP")}},
  };
  for (const auto& c : casos) {
    cNombres col;
    SelDir sel(app);
    sel.Directorios(col, dir.Ruta(), c.ext);
    EXPECT_EQ(NombresDe(col), c.nombres) << "extension \"" << c.ext << "\"";
    // A completed walk leaves the cancel flag clear.
    EXPECT_FALSE(sel.Cancelar());
    // The walk climbs back to where it started.
    EXPECT_EQ(SelectDir::Instancia(app).RutaLista(), raiz);
  }
  EXPECT_TRUE(ui.cajas.empty());
}

TEST_F(SelectDirTest, WalkCountsFilesAndPumpsEventsBeforeEachStep) {
  ArbolDeMuestra();
  SelectDir& v = SelectDir::Instancia(app);
  v.Directorio(dir.Ruta());
  cNombres col;
  // Starting at -1 shows the walk resets the count for each directory: it ends at 2, the root's
  // two files, not -1 plus all five.
  int16_t icont = -1;
  // Returns false when the walk was not cancelled.
  EXPECT_FALSE(v.RecorrerDir(raiz, "", col, icont, ".txt"));
  EXPECT_EQ(icont, 2);  // the count of the last directory listed (root)
  // 3 directories entered + 5 files appended.
  EXPECT_EQ(ui.eventos, 8);
}

TEST_F(SelectDirTest, WalkFromTheRootAndOfAnEmptyDirectory) {
  SelectDir& v = SelectDir::Instancia(app);
  // "/" maps to the working root, which is a drive on Windows.
  v.Directorio("/");
  ASSERT_EQ(v.RutaLista(), test::RaizDeTrabajo());
  v.Cancelado(true);  // stops before the first subdirectory
  cNombres col;
  int16_t icont = 0;
  // With the flag already set, the walk stops before entering any subdirectory, returns true and
  // collects nothing.
  EXPECT_TRUE(v.RecorrerDir("/", "", col, icont, ""));
  EXPECT_EQ(col.Nombres().size(), 0u);

  // A plain directory gets its trailing "/".
  DirTemporal vacio;
  v.Cancelado(false);
  v.Directorio(vacio.Ruta());
  // An empty directory under an empty extension yields only itself, with a trailing separator.
  EXPECT_FALSE(v.RecorrerDir(vacio.Ruta(), "", col, icont, ""));
  EXPECT_EQ(NombresDe(col), (std::vector<std::string>{DirectorioExistente(vacio.Ruta()) + kSeparador}));
}

TEST_F(SelectDirTest, CancelMidWalkKeepsNamesAndAppendsTheStart) {
  // root/A/a1, root/B/b1, root/B/b2, root/r1. Events: 1 before B, 2 b1,
  // 3 b2, 4 before A, 5 a1, 6 r1.
  const std::string ruc = kRuc;
  const std::string a1 = "IQ01_" + ruc + "a.txt", b1 = "IQ02_" + ruc + "a.txt", b2 = "IQ02_" + ruc + "b.txt",
                    r1 = "IQ03_" + ruc + ".txt";
  Archivo("A/" + a1);
  Archivo("B/" + b1);
  Archivo("B/" + b2);
  Archivo(r1);
  const std::string s = dir.Ruta();
  struct Caso {
    int tras;  // cancel from inside this event
    std::vector<std::string> nombres;
  };
  // Cancelling keeps the names pumped before the cancelling event and drops that event's file.
  // While the walk has not left B (events 1-4), the start s is appended. At events 5 and 6 the
  // walk still finishes without appending s. Event 7 never comes, so the walk completes
  // uncancelled.
  const std::vector<Caso> casos = {
      {1, {s}},
      {2, {s}},
      {3, {R("B/" + b1), s}},
      {4, {R("B/" + b1), R("B/" + b2), s}},
      // Stopped in the last subdirectory's files or in the top's own files:
      // the walk itself completes, so the start is not appended.
      {5, {R("B/" + b1), R("B/" + b2)}},
      {6, {R("B/" + b1), R("B/" + b2), R("A/" + a1)}},
      {7, {R("B/" + b1), R("B/" + b2), R("A/" + a1), R(r1)}},
  };
  for (const auto& c : casos) {
    // The facade's flag is cleared for each case; the SelDir built inside the hook sets the flag
    // on the same window.
    SelDir sel(app);
    sel.Cancelar(false);
    ui.eventos = 0;
    ui.gancho = [&](int n) {
      if (n == c.tras) SelDir(app).Cancelar(true);  // the main window's "Cancelar"
    };
    cNombres col;
    sel.Directorios(col, s, ".txt");
    EXPECT_EQ(NombresDe(col), c.nombres) << "cancelled at event " << c.tras;
    // The flag stays set after the walk in every case that cancelled.
    EXPECT_EQ(sel.Cancelar(), c.tras <= 6) << c.tras;
  }
  // Clears the hook so no later pump reaches this case's captures.
  ui.gancho = nullptr;
}

// The picker unloaded and deleted while its walk lets events run: the walk
// ends at once, touching nothing more (also in the files of the last
// subdirectory, where a cancel lets the walk complete), the start is
// appended and the facade reads a cancel.
TEST_F(SelectDirTest, UnloadMidWalkEndsItAtOnce) {
  const std::string ruc = kRuc;
  const std::string a1 = "IQ01_" + ruc + "a.txt", b1 = "IQ02_" + ruc + "a.txt", b2 = "IQ02_" + ruc + "b.txt";
  Archivo("A/" + a1);
  Archivo("B/" + b1);
  Archivo("B/" + b2);
  Archivo("IQ03_" + ruc + ".txt");
  const std::string s = dir.Ruta();
  struct Caso {
    int tras;  // events: 1 before B, 2 b1, 3 b2, 4 before A, 5 a1, 6 the root's file
    std::vector<std::string> nombres;
  };
  // Unlike a cancel, unloading at events 5 and 6 still appends s. The walk stops at the unloading
  // event, so the event count ends equal to tras.
  const std::vector<Caso> casos = {
      {1, {s}},
      {5, {R("B/" + b1), R("B/" + b2), s}},
      {6, {R("B/" + b1), R("B/" + b2), R("A/" + a1), s}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tras);
    // The QPointer lets the hook skip a window that is already gone and lets the test confirm its
    // deletion.
    QPointer<SelectDir> ventana(&SelectDir::Instancia(app));
    ui.eventos = 0;
    ui.gancho = [&](int n) {
      if (n != c.tras || !ventana) return;
      // Descargar followed by a flush destroys the window inside the walk's own event pump.
      ventana->Descargar();
      VaciaEliminaciones();
    };
    cNombres col;
    SelDir sel(app);
    sel.Directorios(col, s, ".txt");
    EXPECT_TRUE(ventana.isNull());
    EXPECT_EQ(NombresDe(col), c.nombres);
    // The facade reads a cancel once its window is gone.
    EXPECT_TRUE(sel.Cancelar());
    EXPECT_EQ(ui.eventos, c.tras);
  }
  ui.gancho = nullptr;
}

TEST_F(SelectDirTest, ErrorInsideTheWalkStopsItWithAMessage) {
  ArbolDeMuestra();
  // B disappears between listing the root and entering it.
  ui.gancho = [&](int n) {
    // Event 1 comes after the root is listed and before B is entered, so entering B raises error
    // 76 inside the walk.
    if (n == 1) fs::remove_all(R("B"));
  };
  ui.Espera();
  cNombres col;
  SelDir sel(app);
  sel.Directorios(col, dir.Ruta(), "");
  ASSERT_EQ(ui.cajas.size(), 1u);
  // The error is caught inside the walk: one critical box titled RecorrerDir, only the start path
  // collected, and no cancel recorded.
  EXPECT_EQ(ui.cajas[0].texto, "ERROR: 76, " + DescripcionErrorVB(76));
  EXPECT_EQ(ui.cajas[0].titulo, "RecorrerDir");
  EXPECT_EQ(ui.cajas[0].botones, vbCritical);
  EXPECT_EQ(NombresDe(col), (std::vector<std::string>{dir.Ruta()}));
  EXPECT_FALSE(sel.Cancelar());
  ui.gancho = nullptr;
}

#ifndef _WIN32
TEST_F(SelectDirTest, SymlinkLoopIsNotFollowed) {
  Archivo("A/IQ01_" + std::string(kRuc) + ".txt");
  // A/bucle points back to the root and atajo to A; neither link is entered, so only the real A
  // and the root are listed.
  fs::create_directory_symlink(raiz, R("A/bucle"));
  fs::create_directory_symlink(R("A"), R("atajo"));
  cNombres col;
  SelDir(app).Directorios(col, dir.Ruta(), "");
  EXPECT_EQ(NombresDe(col), (std::vector<std::string>{R("A/"), raiz + kSeparador}));
}
#else
ZEV_SOLO_POSIX_F(SelectDirTest, SymlinkLoopIsNotFollowed, "symbolic and hard links")
#endif

TEST_F(SelectDirTest, DirectorioListsOneDirectoryOnly) {
  ArbolDeMuestra();
  const std::string ruc = kRuc;
  cNombres col;
  // Directorio appends to a collection that already holds items, without clearing it.
  col.Nuevo("antes");
  SelDir sel(app);
  // Despite the "*.nada" extension, the root's two IQ text files are listed and nothing from
  // subdirectories; the window's file list holds the same two.
  sel.Directorio(col, dir.Ruta() + "/", "*.nada");
  EXPECT_EQ(NombresDe(col),
            (std::vector<std::string>{"antes", R("IQ03_" + ruc + ".txt"), R("IQ04_" + ruc + ".txt")}));
  EXPECT_FALSE(sel.Cancelar());
  EXPECT_EQ(SelectDir::Instancia(app).File1->count(), 2);

  // Packages of the signed-in RUC through the second picker.
  const std::string hex(40, 'a');
  // Only the first name has 40 characters before the signed-in RUC; the second carries another RUC
  // and the third is one character short.
  Archivo("P/" + hex + ruc + "_x.zip");
  Archivo("P/" + hex + "20123456786_x.zip");
  Archivo("P/" + hex.substr(1) + ruc + "_x.zip");
  app.sesion.aFuente = {"F", "006", "1"};
  cNombres paquetes;
  SelDir2 sel2(app);
  sel2.Directorio(paquetes, R("P"), "");
  EXPECT_EQ(NombresDe(paquetes), (std::vector<std::string>{R("P/" + hex + ruc + "_x.zip")}));
}

TEST_F(SelectDirTest, DirectorioOfAMissingDirectoryWarns) {
  cNombres col;
  col.Nuevo("antes");
  ui.Espera();
  SelDir sel(app);
  // On a missing directory, Directorio warns with error 76's description instead of raising, and
  // adds nothing.
  sel.Directorio(col, R("no/existe"), ".txt");
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, DescripcionErrorVB(76));
  EXPECT_EQ(ui.cajas[0].titulo, "Advertencia");
  EXPECT_EQ(ui.cajas[0].botones, vbExclamation);
  EXPECT_EQ(NombresDe(col), (std::vector<std::string>{"antes"}));
}

TEST_F(SelectDirTest, DirectoriosOfAMissingDirectoryRaises) {
  cNombres col;
  SelDir sel(app);
  try {
    // Directorios, in contrast, raises 76 to the caller and adds nothing.
    sel.Directorios(col, R("no/existe"));
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 76);
  }
  EXPECT_EQ(col.Nombres().size(), 0u);
}

// Runs `accion` on the picker once its modal loop is running.
void AlMostrarse(std::function<void(SelectDirBase&)> accion) {
  // A zero-delay timer fires once an event loop runs, which here is the picker's modal loop inside
  // Seleccionar. Hiding any other modal widget keeps the loop from waiting forever.
  QTimer::singleShot(0, [accion] {
    auto* v = qobject_cast<SelectDirBase*>(QApplication::activeModalWidget());
    if (v == nullptr) {
      ADD_FAILURE() << "no modal picker";
      if (QWidget* w = QApplication::activeModalWidget()) w->hide();
      return;
    }
    accion(*v);
  });
}

TEST_F(SelectDirTest, SeleccionarAcceptedCancelledOrClosed) {
  ArbolDeMuestra();
  struct Caso {
    const char* nombre;
    std::function<void(SelectDirBase&)> accion;
    std::string resultado;
    bool cancelado;
  };
  // Aceptar and the close box return the directory shown. Cancelar and Escape return an empty
  // string and set the cancel flag.
  const std::vector<Caso> casos = {
      {"accept", [](SelectDirBase& v) { QTest::mouseClick(v.cmdAceptar, Qt::LeftButton); }, raiz, false},
      {"cancel", [](SelectDirBase& v) { QTest::mouseClick(v.cmdCancelar, Qt::LeftButton); }, "", true},
      {"escape", [](SelectDirBase& v) { QTest::keyClick(&v, Qt::Key_Escape); }, "", true},
      {"close box", [](SelectDirBase& v) { v.close(); }, raiz, false},
      {"typed path then accept",
       [this](SelectDirBase& v) {
         v.Text1->setText(AQt(R("A/A1")));
         QTest::keyClick(v.Text1, Qt::Key_Return);
         v.cmdAceptar->click();
       },
       R("A/A1"), false},
      {"subdirectory then accept",
       [](SelectDirBase& v) {
         emit v.Dir1->itemActivated(v.Dir1->item(2));  // B
         v.cmdAceptar->click();
       },
       R("B"), false},
  };
  for (const auto& c : casos) {
    SelDir sel(app);
    QPointer<SelectDir> anterior(&SelectDir::Instancia(app));
    AlMostrarse(c.accion);
    // Accept returning raiz shows that the surrounding spaces in the start path are trimmed.
    EXPECT_EQ(sel.Seleccionar("  " + dir.Ruta() + " ", ""), c.resultado) << c.nombre;
    EXPECT_EQ(sel.Cancelar(), c.cancelado) << c.nombre;
    // Each Seleccionar unloads its window, so the next Instancia is a new one with its flag clear.
    VaciaEliminaciones();
    EXPECT_TRUE(anterior.isNull()) << c.nombre << ": the picker was not unloaded";
    EXPECT_FALSE(SelectDir::Instancia(app).Cancelado()) << c.nombre;
  }
  EXPECT_TRUE(ui.cajas.empty());
}

TEST_F(SelectDirTest, DeviceErrorWhileModalEndsTheDialogWithTheLastDirectory) {
  fs::create_directories(R("A"));
  ui.Espera();
  QPointer<SelectDir> ventana(&SelectDir::Instancia(app));
  // Choosing a drive item whose path is missing, while the dialog is modal, shows one device
  // message and ends the dialog. Seleccionar then returns the last directory, A.
  AlMostrarse([this](SelectDirBase& v) {
    const std::string falta = R("sin/medio");
    v.Drive1->addItem("sin medio", QByteArray(falta.data(), static_cast<qsizetype>(falta.size())));
    v.Drive1->setCurrentIndex(v.Drive1->count() - 1);
  });
  SelDir sel(app);
  EXPECT_EQ(sel.Seleccionar(R("A")), R("A"));
  EXPECT_FALSE(sel.Cancelar());
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Generar Declaraciones para VANTO");
  VaciaEliminaciones();
  EXPECT_TRUE(ventana.isNull());
}

TEST_F(SelectDirTest, SeleccionarStartsAtTheCurrentDirectory) {
  SelDir2 sel(app);
  AlMostrarse([](SelectDirBase& v) { v.cmdAceptar->click(); });
  // Without a start argument the picker opens at the working directory.
  EXPECT_EQ(sel.Seleccionar(), DirectorioExistente(fs::current_path().string()));
}

TEST_F(SelectDirTest, CancelarForwardsToTheWindow) {
  SelDir2 sel(app);
  sel.Cancelar(true);
  EXPECT_TRUE(sel.Cancelar());
  EXPECT_TRUE(SelectDir2::Instancia(app).Cancelado());
  // The two windows keep separate cancel flags.
  EXPECT_FALSE(SelectDir::Instancia(app).Cancelado());
  // A second facade reaches the same window.
  SelDir2(app).Cancelar(false);
  EXPECT_FALSE(SelectDir2::Instancia(app).Cancelado());
}

TEST_F(SelectDirTest, DriveThatCannotBeEnteredShowsTheDeviceMessageAndUnloads) {
  SelectDir& v = SelectDir::Instancia(app);
  QPointer<SelectDir> vivo(&v);
  const std::string antes = v.RutaLista();
  const std::string falta = R("sin/medio");
  // The item text is padded, while the message uses the trimmed name "memoria".
  v.Drive1->addItem(" memoria ", QByteArray(falta.data(), static_cast<qsizetype>(falta.size())));
  ui.Espera();
  v.Drive1->setCurrentIndex(v.Drive1->count() - 1);
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, MensajeErrorDispositivo(76, "memoria"));
  EXPECT_EQ(ui.cajas[0].titulo, "Generar Declaraciones para VANTO");
  EXPECT_EQ(ui.cajas[0].botones, vbCritical);
  ASSERT_FALSE(vivo.isNull());  // deleted once its handler is done
  EXPECT_EQ(v.RutaLista(), antes);
  // The window is marked unloaded and keeps its previous directory until the deferred deletion
  // runs.
  EXPECT_TRUE(v.Descargado());
  VaciaEliminaciones();
  EXPECT_TRUE(vivo.isNull());
  // After that, Instancia builds a new window whose directory is set.
  EXPECT_NE(SelectDir::Instancia(app).RutaLista(), "");
}

TEST_F(SelectDirTest, DriveChangeEntersTheDrive) {
  fs::create_directories(R("A"));
  SelectDir& v = SelectDir::Instancia(app);
  ASSERT_GE(v.Drive1->count(), 1);
  // Drive items carry their root path as raw bytes in the item data, which findData matches.
  auto indice = [&v](const std::string& unidad) {
    return v.Drive1->findData(QByteArray(unidad.data(), static_cast<qsizetype>(unidad.size())));
  };
  // The root first: "/" on Linux, a drive ("C:\") on Windows, whose
  // temporary tree may lie on another drive than the working folder.
#ifndef _WIN32
  EXPECT_EQ(DeQt(v.Drive1->itemText(0)), "/");
#else
  EXPECT_EQ(DeQt(v.Drive1->itemText(0)).substr(1), ":\\");
#endif
  const std::string unidadDatos = fs::path(raiz).root_path().string();
  ASSERT_GE(indice(unidadDatos), 0) << unidadDatos;
  v.Directorio(raiz);
  EXPECT_EQ(v.Drive1->currentIndex(), indice(unidadDatos));  // "/" on Linux: the tree lies on the root
  const std::string otra = raiz;
  // Adds an item whose path is raiz itself; selecting it enters that path.
  v.Drive1->addItem("tmp", QByteArray(otra.data(), static_cast<qsizetype>(otra.size())));
  const int nueva = v.Drive1->count() - 1;
  v.Drive1->setCurrentIndex(nueva);
  EXPECT_EQ(v.RutaLista(), raiz);
  v.Directorio("/");
  // the list's drive follows the path
  EXPECT_EQ(v.Drive1->currentIndex(), indice(test::RaizDeTrabajo()));
  v.Directorio(R("A"));
  // With raiz's own item present, a path inside raiz selects that item instead of the root drive.
  EXPECT_EQ(v.Drive1->currentIndex(), nueva);
  EXPECT_TRUE(ui.cajas.empty());
}

TEST(MensajeErrorDispositivoTest, Table) {
  const std::string otra = "Intente nuevamente por favor.";
  struct Caso {
    int error;
    std::string texto;
  };
  // Codes 61, 68, 70 and 76 insert the drive name into fixed texts. Unlisted codes fall back to
  // "Error tecnico" with DescripcionErrorVB's text. 71 lacks the closing line, and 0 gives an
  // empty string.
  const std::vector<Caso> casos = {
      {5, "Llamada a función equivocada.\nSiga correctamente los pasos que se le indica.\n" + otra},
      {53, "Archivo no existente.\n" + otra},
      {57, "Driver está protegido contra escritura.\nRetire el disquete , desprotéjalo y colóquelo en el driver .\n" +
               otra},
      {61, "El disquete del Driver /media/u está lleno.\nRetire el disquete y cámbielo por otro disquete en blanco.\n" +
               otra},
      {68, "Driver /media/u seleccionado no está disponible.\nEstá seleccionando un driver que no existe.\n" + otra},
      {70, "El disquete /media/u está protegido contra escritura. \nVerifique la correcta disposición del disquete.\n" +
               otra},
      {71, "El disquete no está listo.Verifique"},
      {76, "Ruta de Directorio no encontrado en Driver:/media/u\nVerifique el correcto colocado del disquete.\n" + otra},
      {7, "Error tecnico:  7\n" + DescripcionErrorVB(7) + "\n" + otra},
      {75, "Error tecnico:  75\n" + DescripcionErrorVB(75) + "\n" + otra},
      {0, ""},
  };
  for (const auto& c : casos) EXPECT_EQ(MensajeErrorDispositivo(c.error, "/media/u"), c.texto) << c.error;
}

TEST_F(SelectDirTest, InstanceBelongsToOneApplication) {
  QPointer<SelectDir> primera(&SelectDir::Instancia(app));
  {
    // Asking for the window with another Aplicacion discards the first one. Once that window is
    // unloaded, the original app gets a window bound to it again.
    Aplicacion otra;
    otra.env.ui = &ui;
    SelectDir& segunda = SelectDir::Instancia(otra);
    EXPECT_TRUE(primera.isNull());
    EXPECT_EQ(&segunda.Aplicacion_(), &otra);
    test::DescargaSelector<SelectDir>();
  }
  EXPECT_EQ(&SelectDir::Instancia(app).Aplicacion_(), &app);
}

}  // namespace
}  // namespace zev
