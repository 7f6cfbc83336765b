/*
 * Tests the Qt user-interface layer and a wrapper around it. UiAntesDeCaja runs a callback before
 * each message box and passes every other call to an inner UI. AQt and DeQt convert between CP1252
 * byte strings and QString. UiQt builds modal message boxes from VB-style button and icon flags,
 * UrlDeDestino turns a target path into a URL, and event processing is throttled. UiQt's MsgBox
 * blocks in its own event loop, so each box test calls AlAbrirse first. Its timer finds the open
 * box, checks it and closes it with a click or a reject, which lets MsgBox return to the test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/qt/ui_qt.h"
#include "platform/ui.h"
#include "tests/support/ui_guion.h"

namespace zev {
namespace {

// The callback runs before each box, and only before boxes; the rest is
// passed through unchanged.
TEST(UiAntesDeCaja, CallbackRunsBeforeEveryBoxOnly) {
  // Records each box into the shared order vector before handing it to the scripted UI. Where the
  // "antes" entries fall against the "caja" entries then shows that the callback ran just before
  // each box.
  struct Registro : test::UiGuion {
    std::vector<std::string>* orden = nullptr;
    int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
      orden->push_back("caja " + texto);
      return UiGuion::MsgBox(texto, botones, titulo);
    }
  } interior;
  std::vector<std::string> orden;
  interior.orden = &orden;
  // The callback writes into the same vector as Registro, so one list holds both kinds of entry in
  // the order they happened.
  UiAntesDeCaja ui(interior, [&] { orden.push_back("antes"); });
  EXPECT_EQ(&ui.Interior(), &interior);

  // Answers are queued and consumed in order: the first box gets vbNo, the second vbOK.
  interior.Espera(vbNo);
  interior.Espera(vbOK);
  EXPECT_EQ(ui.MsgBox("uno", vbYesNo | vbQuestion, "T"), vbNo);
  EXPECT_EQ(ui.MsgBox("dos", vbOKOnly, ""), vbOK);
  // Neither ProcesarEventos nor AbrirAsociado may fire the callback. The expected order below has
  // exactly two "antes" entries, one per box.
  ui.ProcesarEventos();
  interior.abrirResultado = false;
  EXPECT_FALSE(ui.AbrirAsociado("/tmp"));

  EXPECT_EQ(orden, (std::vector<std::string>{"antes", "caja uno", "antes", "caja dos"}));
  ASSERT_EQ(interior.cajas.size(), 2u);
  // The flags and title reach the inner UI unchanged, so the wrapper only adds the callback.
  EXPECT_EQ(interior.cajas[0].botones, vbYesNo | vbQuestion);
  EXPECT_EQ(interior.cajas[0].titulo, "T");
  EXPECT_EQ(interior.eventos, 1);
  EXPECT_EQ(interior.abiertos, (std::vector<std::string>{"/tmp"}));
}

TEST(UiQt, AQtYDeQtIdaYVueltaDeLos256Bytes) {
  std::string todos;
  // Every byte value from 0 to 255, so the round trip covers undefined CP1252 positions as well as
  // defined ones.
  for (int b = 0; b < 256; ++b) todos.push_back(static_cast<char>(b));
  const QString q = AQt(todos);
  // One QChar per input byte: the conversion never merges or drops bytes.
  ASSERT_EQ(q.size(), 256);
  EXPECT_EQ(q[0x80], QChar(0x20AC));  // €
  EXPECT_EQ(q[0x81], QChar(0x0081));  // undefined byte: the C1 control
  EXPECT_EQ(q[0x8A], QChar(0x0160));  // Š
  EXPECT_EQ(q[0xF1], QChar(0x00F1));  // ñ
  // DeQt inverts AQt for every byte, including those AQt maps to C1 controls.
  EXPECT_EQ(DeQt(q), todos);

  EXPECT_EQ(AQt("RUC inválido"), QString::fromUtf8(u8"RUC inválido"));
  EXPECT_EQ(DeQt(QString::fromUtf8(u8"Versión")), "Versión");
  EXPECT_EQ(DeQt(QString::fromUtf8(u8"\u65E5\u672C")), "??");  // outside CP1252
  // An embedded NUL is kept and counted, so the conversion goes by the string's size, not by a
  // terminator.
  EXPECT_EQ(AQt(std::string("a\0b", 3)).size(), 3);
}

// Runs `accion` on the message box once it is the active modal window.
void AlAbrirse(std::function<void(QMessageBox*)> accion, int intentos = 500) {
  // The lambda captures by value because it runs after AlAbrirse has returned. The first attempt
  // fires at once and each retry waits 10 ms, so a box that never opens fails after about 500
  // retries (some 5 seconds). Each retry arms a new timer rather than recursing on the stack.
  QTimer::singleShot(intentos == 500 ? 0 : 10, [accion, intentos] {
    // qobject_cast gives null when no modal widget is active or when it is not a QMessageBox, and
    // both cases lead to a retry.
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (caja != nullptr && caja->isVisible()) {
      accion(caja);
    } else if (intentos > 0) {
      AlAbrirse(accion, intentos - 1);
    } else {
      ADD_FAILURE() << "no message box opened";
    }
  });
}

// EXPECT_NE records the failure but still returns null, so every caller must check the pointer
// before using it.
QAbstractButton* Boton(QMessageBox* caja, QMessageBox::StandardButton cual) {
  QAbstractButton* b = caja->button(cual);
  EXPECT_NE(b, nullptr);
  return b;
}

TEST(UiQt, MsgBoxBotonesIconosYRespuesta) {
  using SB = QMessageBox::StandardButton;
  // One row per flag combination: the buttons expected in order with their captions, the icon, the
  // default button, the button to press and the code MsgBox must return.
  struct Caso {
    int botones;
    std::vector<SB> juego;  // buttons in order
    std::vector<const char*> textos;
    QMessageBox::Icon icono;
    SB porDefecto;
    SB pulsar;
    int esperado;
  };
  const std::vector<Caso> casos = {
      {vbOKOnly, {SB::Ok}, {"Aceptar"}, QMessageBox::NoIcon, SB::Ok, SB::Ok, vbOK},
      {vbOKOnly + vbInformation, {SB::Ok}, {"Aceptar"}, QMessageBox::Information, SB::Ok, SB::Ok, vbOK},
      {vbOKCancel + vbCritical,
       {SB::Ok, SB::Cancel},
       {"Aceptar", "Cancelar"},
       QMessageBox::Critical,
       SB::Ok,
       SB::Cancel,
       vbCancel},
      {vbAbortRetryIgnore + vbExclamation,
       {SB::Abort, SB::Retry, SB::Ignore},
       {"&Anular", "&Reintentar", "&Omitir"},
       QMessageBox::Warning,
       SB::Abort,
       SB::Retry,
       vbRetry},
      {vbYesNoCancel + vbQuestion,
       {SB::Yes, SB::No, SB::Cancel},
       {"&Sí", "&No", "Cancelar"},
       QMessageBox::Question,
       SB::Yes,
       SB::Ignore /* Escape */,
       vbCancel},
      {vbYesNo + vbQuestion,
       {SB::Yes, SB::No},
       {"&Sí", "&No"},
       QMessageBox::Question,
       SB::Yes,
       SB::Yes,
       vbYes},
      {vbYesNo + vbQuestion + vbDefaultButton2,
       {SB::Yes, SB::No},
       {"&Sí", "&No"},
       QMessageBox::Question,
       SB::No,
       SB::No,
       vbNo},
      {vbRetryCancel + vbCritical + vbDefaultButton2,
       {SB::Retry, SB::Cancel},
       {"&Reintentar", "Cancelar"},
       QMessageBox::Critical,
       SB::Cancel,
       SB::Retry,
       vbRetry},
  };
  // One UiQt serves all cases, so each box must be closed before the next case arms its timer.
  UiQt ui;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.botones);
    bool visto = false;
    AlAbrirse([&](QMessageBox* caja) {
      visto = true;
      EXPECT_EQ(caja->icon(), c.icono);
      // The box must show exactly the listed buttons, with no extra ones.
      ASSERT_EQ(caja->buttons().size(), static_cast<qsizetype>(c.juego.size()));
      for (size_t i = 0; i < c.juego.size(); ++i) {
        QAbstractButton* b = Boton(caja, c.juego[i]);
        if (b != nullptr) {
          EXPECT_EQ(DeQt(b->text()), c.textos[i]);
        }
      }
      // vbDefaultButton2 moves the default to the second button, as the Yes/No and Retry/Cancel
      // rows show.
      EXPECT_EQ(caja->defaultButton(), caja->button(c.porDefecto));
      // Ignore as the button to press, on a box that has no Ignore button, means closing the box
      // without a button. MsgBox must then answer vbCancel.
      if (c.pulsar == SB::Ignore && !caja->button(SB::Ignore)) {
        caja->reject();  // Escape / the close box
      } else if (QAbstractButton* b = Boton(caja, c.pulsar)) {
        b->click();
      }
    });
    // The call blocks until the timer's lambda closes the box, and the expectation compares the
    // code derived from the clicked button.
    EXPECT_EQ(ui.MsgBox("¿Continuar?", c.botones, "Pregunta"), c.esperado);
    // Shows that the lambda actually ran and was not left waiting while MsgBox returned.
    EXPECT_TRUE(visto);
  }
}

TEST(UiQt, MsgBoxTituloTextoYVentanaPadre) {
  struct Caso {
    std::string titulo;
    QString esperado;
  };
  // An empty title falls back to kTituloPrograma. Other titles, accented ones included, arrive
  // converted from CP1252.
  const std::vector<Caso> casos = {
      {"", QString::fromUtf8(kTituloPrograma)},
      {"AVISO!", QStringLiteral("AVISO!")},
      {"Configuración", QString::fromUtf8(u8"Configuración")},
  };
  QWidget ventana;
  ventana.show();
  UiQt ui;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titulo);
    // The window is made active again on each pass, because MsgBox takes the active window as the
    // box's parent and the test checks that parent.
    QApplication::setActiveWindow(&ventana);
    ASSERT_EQ(QApplication::activeWindow(), &ventana);
    AlAbrirse([&](QMessageBox* caja) {
      EXPECT_EQ(caja->windowTitle(), c.esperado);
      // The markup and the trailing blank appear literally, and the format is plain text, so text
      // is never read as rich text.
      EXPECT_EQ(caja->text(), QString::fromUtf8(u8"RUC inválido, <b>verifique</b> "));
      EXPECT_EQ(caja->textFormat(), Qt::PlainText);
      EXPECT_EQ(caja->parentWidget(), &ventana);
      EXPECT_TRUE(caja->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
      caja->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ui.MsgBox("RUC inválido, <b>verifique</b> ", vbInformation, c.titulo), vbOK);
  }
}

// The window is allocated on the heap because the lambda deletes it, and deleting a parent
// destroys its child box as well.
TEST(UiQt, MsgBoxCuandoSuVentanaSeCierraDebajo) {
  auto* ventana = new QWidget;
  ventana->show();
  QApplication::setActiveWindow(ventana);
  ASSERT_EQ(QApplication::activeWindow(), ventana);
  AlAbrirse([&](QMessageBox* caja) {
    EXPECT_EQ(caja->parentWidget(), ventana);
    delete ventana;  // takes the box with it
  });
  UiQt ui;
  // A box destroyed under MsgBox counts as a cancel, even on a Yes/No/Cancel box where no button
  // was pressed.
  EXPECT_EQ(ui.MsgBox("Saliendo", vbYesNoCancel, ""), vbCancel);
}

TEST(UiQt, UrlDeDestino) {
  struct Caso {
    std::string destino;
    QByteArray codificada;
  };
  std::vector<Caso> casos = {
      {"https://www.example.org/ayuda?x=1", "https://www.example.org/ayuda?x=1"},
      {"mailto:ayuda@example.org", "mailto:ayuda@example.org"},
  };
#ifdef _WIN32
  // The working folder as Qt writes it: "Z:\dir" gives "file:///Z:/dir".
  const QByteArray cwd =
      QUrl::fromLocalFile(QString::fromStdWString(std::filesystem::current_path().wstring())).toEncoded();
  // Paths are CP1252: "\xF1" is "ñ", sent as its UTF-8.
  casos.insert(casos.end(), {
                                {"C:\\Con espacio\\a#b.pdf", "file:///C:/Con%20espacio/a%23b.pdf"},
                                {"C:/mixta\\R.pdf", "file:///C:/mixta/R.pdf"},
                                {"C:\\x\\.\\y\\..\\R.pdf", "file:///C:/x/R.pdf"},
                                {"E:\\", "file:///E:/"},
                                {"C:\\a\xF1o\\R.pdf", "file:///C:/a%C3%B1o/R.pdf"},
                                {"\\\\servidor\\carpeta\\R.pdf", "file://servidor/carpeta/R.pdf"},
                                {"rel\\R.pdf", cwd + "/rel/R.pdf"},
                            });
  const std::vector<std::pair<const char*, QString>> locales = {
      {"C:\\Con espacio\\x.pdf", "C:/Con espacio/x.pdf"}, {"C:\\a#b%20", "C:/a#b%20"}};
#else
  // Relative targets resolve against the current directory, which is read at run time so the
  // expected URL matches wherever the tests run.
  const std::string cwd = std::filesystem::current_path().string();
  casos.insert(casos.end(), {
                                {"/tmp/Con espacio/a#b.pdf", "file:///tmp/Con%20espacio/a%23b.pdf"},
                                {"/tmp/./x/../R.pdf", "file:///tmp/R.pdf"},
                                {"/tmp/a:b", "file:///tmp/a%3Ab"},
                                {"/tmp/\xC3\xB1.pdf", "file:///tmp/%C3%B1.pdf"},  // UTF-8 name
                                {"/tmp/\xF1.pdf", "file:///tmp/%F1.pdf"},         // not UTF-8: bytes kept
                                {"rel/R.pdf", "file://" + QByteArray::fromStdString(cwd) + "/rel/R.pdf"},
                            });
  // toLocalFile must return each path unchanged: '#', ':' and a literal "%20" are not decoded back
  // into anything else.
  std::vector<std::pair<const char*, QString>> locales;
  for (const char* ruta : {"/tmp/Con espacio/x.pdf", "/tmp/a:b", "/tmp/a#b%20"})
    locales.emplace_back(ruta, QString::fromUtf8(ruta));
#endif
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.destino);
    EXPECT_EQ(UrlDeDestino(c.destino).toEncoded(), c.codificada);
  }
  for (const auto& [ruta, local] : locales) EXPECT_EQ(UrlDeDestino(ruta).toLocalFile(), local) << ruta;
}

// ProcesarEventos runs the event loop at most once per 30 ms. A call that comes sooner returns
// without dispatching queued events.
TEST(UiQt, ProcesarEventosCadaTreintaMilisegundos) {
  UiQt ui;
  int atendidos = 0;
  auto encola = [&] { QTimer::singleShot(0, [&] { ++atendidos; }); };
  ui.ProcesarEventos();  // the first call always runs
  encola();
  const auto inicio = std::chrono::steady_clock::now();
  ui.ProcesarEventos();
  // The zero-count check applies only when the call came back fast; on a slow run more than 30 ms
  // may already have passed and the events would legitimately run.
  const bool rapido = std::chrono::steady_clock::now() - inicio < std::chrono::milliseconds(20);
  if (rapido) {
    EXPECT_EQ(atendidos, 0);  // too soon: nothing ran
  }
  // 35 ms is past the 30 ms interval, so the next call must dispatch the timer queued above.
  std::this_thread::sleep_for(std::chrono::milliseconds(35));
  ui.ProcesarEventos();
  EXPECT_EQ(atendidos, 1);
}

}  // namespace
}  // namespace zev
