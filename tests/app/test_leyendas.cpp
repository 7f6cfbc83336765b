// Every caption of the pickers and of the main window fits its text with
// the font in use, at 96 dpi and, in a child run of these tests, at 120.
// On Windows Qt's offscreen platform finds fonts only in Qt's lib/fonts
// folder or in QT_QPA_FONTDIR; without them every glyph is a 12-pixel box,
// which measures no caption. There the cases run in a child given the
// system's font folder and the font the system gives windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/selectdir.h"
#include "platform/qt/ui_qt.h"
#include "tests/app/compartidas.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/ui_guion.h"

// Last: its macros would clash with names of the headers above.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zev {
namespace {

std::string Describe(const QWidget* w) {
  return w->objectName().toStdString() + " " + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
         ", needs " + std::to_string(w->minimumSizeHint().width()) + "x" +
         std::to_string(w->minimumSizeHint().height());
}

// Each visible caption (labels, buttons, check boxes, frame titles) is at
// least as large as Qt's minimum for its text and font; text and drive
// boxes at least as tall. A word-wrapped label only needs the height its
// text takes at its width.
void CadaLeyendaCabe(const QWidget& ventana, const char* caso) {
  int vistas = 0;
  for (const QWidget* w : ventana.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&ventana)) continue;
    const QSize minimo = w->minimumSizeHint();
    const auto* etiqueta = qobject_cast<const QLabel*>(w);
    if (etiqueta != nullptr && etiqueta->wordWrap()) {
      if (!etiqueta->text().isEmpty()) {
        EXPECT_GE(w->height(), etiqueta->heightForWidth(w->width())) << caso << ": " << Describe(w);
      }
      continue;
    }
    if (etiqueta != nullptr || qobject_cast<const QAbstractButton*>(w) != nullptr ||
        qobject_cast<const QGroupBox*>(w) != nullptr) {
      ++vistas;
      EXPECT_GE(w->width(), minimo.width()) << caso << ": " << Describe(w);
      EXPECT_GE(w->height(), minimo.height()) << caso << ": " << Describe(w);
    } else if (qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr) {
      EXPECT_GE(w->height(), minimo.height()) << caso << ": " << Describe(w);
    }
  }
  EXPECT_GT(vistas, 0) << caso;
}

// a lies wholly left of b, or wholly above it.
bool AntesQue(const QWidget* a, const QWidget* b, Qt::Orientation o) {
  const QRect ra = a->geometry(), rb = b->geometry();
  return o == Qt::Horizontal ? ra.right() < rb.left() : ra.bottom() < rb.top();
}

#ifdef _WIN32
// The font the system gives windows' texts (what Qt's own Windows platform
// takes), at the screen's dpi.
QFont FuenteDelSistema() {
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof m;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, m.cbSize, &m, 0)) return QApplication::font();
  const HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  QFont f(QString::fromWCharArray(m.lfMessageFont.lfFaceName));
  f.setPointSizeF(std::abs(m.lfMessageFont.lfHeight) * 72.0 / dpi);
  return f;
}

// Whether this runs under Wine (whose ntdll exports wine_get_version).
bool BajoWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

QString CarpetaDeFuentes() {
  wchar_t w[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(w, MAX_PATH);
  return n > 0 && n < MAX_PATH ? QString::fromWCharArray(w, static_cast<int>(n)) + "\\Fonts" : QString();
}
#endif

// Runs LeyendasTest in a child of these tests with `entorno` added (on
// Windows with the system's fonts); every case must pass there.
void PasanEnUnHijo(const std::map<QString, QString>& entorno) {
  QProcess hijo;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", "offscreen");
  for (const auto& [clave, valor] : entorno) e.insert(clave, valor);
#ifdef _WIN32
  e.insert("QT_QPA_FONTDIR", CarpetaDeFuentes());
  e.insert("ZEV_FUENTE_DEL_SISTEMA", "1");
#endif
  hijo.setProcessEnvironment(e);
  hijo.setProcessChannelMode(QProcess::MergedChannels);
  hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LeyendasTest.*"});
  ASSERT_TRUE(hijo.waitForFinished(120000));
  const std::string salida = hijo.readAll().toStdString();
  EXPECT_EQ(hijo.exitStatus(), QProcess::NormalExit) << salida;
  EXPECT_EQ(hijo.exitCode(), 0) << salida;
  EXPECT_NE(salida.find("[  PASSED  ] 2 tests."), std::string::npos) << salida;
}

class LeyendasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In the 120 dpi child run the screen must really be at 120 dpi.
    if (const char* dpi = std::getenv("ZEV_DPI_ESPERADO")) {
      ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), std::atof(dpi));
    }
#ifdef _WIN32
    if (std::getenv("ZEV_FUENTE_DEL_SISTEMA") != nullptr) {
      QApplication::setFont(FuenteDelSistema());
      ASSERT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font in QT_QPA_FONTDIR";
    }
#endif
    if (QFontInfo(QApplication::font()).family().isEmpty())
      GTEST_SKIP() << "no font: Qt's offscreen platform on Windows reads only Qt's lib/fonts folder or "
                      "QT_QPA_FONTDIR (LeyendasSistema runs these cases with the system's fonts)";
    app.env.ui = &ui;
    app.env.dirPrograma = prog.Ruta();
    app.terminar = [] {};
    app.sesion.sRucUsuario = "20600000005";
    app.sesion.aFuente = {"Retenciones de Terceros", "018", "1", "2", "0", "0", "0"};
  }
  void TearDown() override {
    app.DescargaForm1();
    test::DescargaSelector<SelectDir>();
    test::DescargaSelector<SelectDir2>();
  }
  test::DirTemporal prog;
  test::UiGuion ui;
  Aplicacion app;
};

template <class Ventana>
void PickerCabe(Aplicacion& app, const char* nombre) {
  Ventana& v = Ventana::Instancia(app);
  v.show();
  struct Caso {
    const char* nombre;
    QSize pedido;
  };
  // Load size, the smallest the window allows, and a larger one.
  const Caso casos[] = {{"load", v.size()}, {"smallest", {1, 1}}, {"large", v.size() * 2}};
  for (const Caso& c : casos) {
    v.resize(c.pedido);
    v.Form_Resize();
    const std::string caso = std::string(nombre) + " " + c.nombre;
    CadaLeyendaCabe(v, caso.c_str());
    EXPECT_TRUE(AntesQue(v.Label1, v.Text1, Qt::Horizontal)) << caso;
    EXPECT_TRUE(AntesQue(v.Text1, v.Dir1, Qt::Vertical)) << caso;
    EXPECT_TRUE(AntesQue(v.Dir1, v.cmdAceptar, Qt::Vertical)) << caso;
    EXPECT_TRUE(AntesQue(v.Drive1, v.cmdAceptar, Qt::Horizontal)) << caso;
    EXPECT_TRUE(AntesQue(v.cmdAceptar, v.cmdCancelar, Qt::Horizontal)) << caso;
    EXPECT_GT(v.Dir1->height(), 0) << caso;
    for (QWidget* w : {static_cast<QWidget*>(v.Text1), static_cast<QWidget*>(v.cmdCancelar)})
      EXPECT_TRUE(v.rect().contains(w->geometry())) << caso << ": " << Describe(w);
  }
}

TEST_F(LeyendasTest, PickersFitTheirCaptions) {
  PickerCabe<SelectDir>(app, "SelectDir");
  PickerCabe<SelectDir2>(app, "SelectDir2");
}

TEST_F(LeyendasTest, MainWindowFitsItsCaptionsAtEverySize) {
  Form1& f = app.form1();
  f.show();
  // Everything a run or the copy step can show.
  for (QWidget* w : {static_cast<QWidget*>(f.Frame3), static_cast<QWidget*>(f.Frame4),
                     static_cast<QWidget*>(f.Frame8), static_cast<QWidget*>(f.Label5), f.Picture1})
    w->setVisible(true);
  f.Label2->setText(AQt("Procesando los directorios de " + prog.Ruta() + "\r\ncon la extensión: .txt"));
  f.Label3->setText(AQt("Generando reportes ....."));
  for (const QSize pedido : {f.size(), QSize(1, 1)}) {
    f.resize(pedido);
    f.layout()->activate();
    CadaLeyendaCabe(f, pedido == QSize(1, 1) ? "Form1 smallest" : "Form1 default");
  }
}

#ifdef _WIN32
constexpr const char* kWineSinFuentes =
    "Wine's prefix holds no font file (Wine draws with the host's fonts through fontconfig, which Qt's "
    "offscreen platform on Windows does not read)";

TEST(LeyendasSistema, CaptionsFitWithTheSystemFont) {
  if (BajoWine()) GTEST_SKIP() << kWineSinFuentes;
  PasanEnUnHijo({});
}
#endif

TEST(Leyendas120Dpi, CaptionsFitAt120Dpi) {
#ifdef _WIN32
  if (BajoWine()) GTEST_SKIP() << kWineSinFuentes;
#endif
  // A real 120 dpi screen: fonts 25% larger in pixels, geometry unscaled.
  PasanEnUnHijo({{"QT_ENABLE_HIGHDPI_SCALING", "0"}, {"QT_FONT_DPI", "120"}, {"ZEV_DPI_ESPERADO", "120"}});
}

}  // namespace
}  // namespace zev
