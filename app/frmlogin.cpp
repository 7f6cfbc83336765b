/*
 * Runs the sign-in dialog, where the user picks a source from a combo box and types a RUC, with
 * accept and exit buttons and a link to the guide. The constructor lays out and wires the
 * controls, then calls Form_Load, which sets the title, centres the window and fills the source
 * list. A RuntimeError while reading a table goes through Aborta, which shows the error, sets
 * abortado and rejects. cmdOK_Click hands the source text, the RUC and the session to Ingresa: a
 * refused result shows its notice and keeps the window open, while an accepted one sets ok,
 * accepts and calls CierraIngreso. Every way out without signing in passes through reject.
 */
#include "app/frmlogin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <optional>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "platform/errors.h"
#include "platform/qt/ui_qt.h"
#include "platform/vb.h"
#include "run/evaluacion.h"
#include "run/ingreso.h"

namespace zev {

namespace {

// The guide that Label1_Click opens, resolved to a path through env.Ruta.
constexpr const char* kGuia = "GuiaZEV.html";

}  // namespace

frmLogin::frmLogin(Aplicacion& app, QWidget* padre) : QDialog(padre), app_(app) {
  setObjectName("frmLogin");

  lblLabels_0 = new QLabel(AQt("Concepto"), this);
  lblLabels_0->setObjectName("lblLabels_0");
  CmbFuente = new QComboBox(this);
  CmbFuente->setObjectName("CmbFuente");
  CmbFuente->setEditable(false);
  // Fixes a width of 36 characters, so the combo is already sized before CargaFuentes adds the
  // names.
  CmbFuente->setMinimumContentsLength(36);
  lblLabels_0->setBuddy(CmbFuente);

  lblLabels_1 = new QLabel(AQt("RUC"), this);
  lblLabels_1->setObjectName("lblLabels_1");
  txtUsuario = new QLineEdit(this);
  txtUsuario->setObjectName("txtUsuario");
  lblLabels_1->setBuddy(txtUsuario);

  cmdOK = new QPushButton(AQt("Aceptar"), this);
  cmdOK->setObjectName("cmdOK");
  cmdCancel = new QPushButton(AQt("&Salir"), this);
  cmdCancel->setObjectName("cmdCancel");

  Label1 = new QLabel(AQt("ZEV en Portal Vanto"), this);
  Label1->setObjectName("Label1");
  // A QLabel has no clicked signal, so the click reaches Label1_Click through eventFilter.
  Label1->setStyleSheet("color: #0000ee; text-decoration: underline;");
  Label1->setCursor(Qt::PointingHandCursor);
  lblversion = new QLabel(this);
  lblversion->setObjectName("lblversion");
  lblversion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* rejilla = new QGridLayout(this);
  rejilla->addWidget(lblLabels_0, 0, 0);
  rejilla->addWidget(CmbFuente, 0, 1);
  rejilla->addWidget(lblLabels_1, 1, 0);
  rejilla->addWidget(txtUsuario, 1, 1);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(cmdOK);
  botones->addWidget(cmdCancel);
  rejilla->addLayout(botones, 2, 0, 1, 2);
  rejilla->addWidget(Label1, 3, 0, 1, 2, Qt::AlignLeft);
  // Both labels share row 3: Label1 spans the two columns aligned left, and lblversion sits in
  // column 1 aligned right.
  rejilla->addWidget(lblversion, 3, 1, Qt::AlignRight);

  setTabOrder(CmbFuente, txtUsuario);
  setTabOrder(txtUsuario, cmdOK);
  setTabOrder(cmdOK, cmdCancel);

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // Enter in the RUC box acts as Aceptar, and a left-button release on Label1 opens the guide.
  txtUsuario->installEventFilter(this);
  Label1->installEventFilter(this);

  // Runs inside the constructor, so abortado is already set before the caller decides whether to
  // exec the dialog.
  Form_Load();
}

frmLogin::~frmLogin() {
  removeEventFilter(this);
  // QObject deletes the children only after this body, so they still exist here and their filters
  // can be removed.
  if (txtUsuario != nullptr) txtUsuario->removeEventFilter(this);
  if (Label1 != nullptr) Label1->removeEventFilter(this);
}

void frmLogin::Form_Load() {
  setWindowTitle(AQt("ZEV-Programa Validador de Vanto v" + VersionPrograma()));
  lblversion->setText(AQt(Trim("Versión " + VersionPrograma())));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);

  // Sets the final size first, because the centring below uses width() and height().
  adjustSize();
  if (const QScreen* pantalla = screen(); pantalla != nullptr) {
    const QRect g = pantalla->geometry();
    // For example, a 1920×1080 screen at (0,0) and a 400×150 window give a position of (760, 465).
    move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
  }

  try {
    CargaFuentes();
  } catch (const RuntimeError& e) {
    Aborta(e);
  }
}

void frmLogin::CargaFuentes() {
  CmbFuente->clear();
  for (const FuenteOfrecida& f : FuentesOfrecidas(app_.env)) CmbFuente->addItem(AQt(f.nombre));
  // With index -1 the combo is blank, so TextoFuente returns "" until the user picks a source, and
  // Ingresa decides what that means.
  CmbFuente->setCurrentIndex(-1);  // nothing chosen yet
}

void frmLogin::Form_Activate() { txtUsuario->setFocus(); }

void frmLogin::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // Spontaneous shows come from the window system, for example on restore. Only a show the program
  // asks for moves focus to the RUC box.
  if (!evento->spontaneous()) Form_Activate();
}

bool frmLogin::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == txtUsuario && evento->type() == QEvent::KeyPress) {
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
      cmdOK_Click();
      // Consuming the key keeps the dialog from handling Enter a second time through its default
      // button.
      return true;
    }
  } else if (objeto == Label1 && evento->type() == QEvent::MouseButtonRelease) {
    if (static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
      Label1_Click();
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

void frmLogin::Label1_Click() {
  // Without a UI nothing is opened.
  if (app_.env.ui != nullptr) app_.env.ui->AbrirAsociado(app_.env.Ruta(kGuia));
}

void frmLogin::cmdCancel_Click() { reject(); }

// The close box reaches it too (QDialog::closeEvent).
void frmLogin::reject() {
  ok = false;
  // The tables are removed before QDialog::reject ends exec, so the caller never sees them left
  // behind.
  BorraTemporalesIngreso(app_.env);
  QDialog::reject();
}

void frmLogin::Aborta(const RuntimeError& e) {
  AvisoQueTermina(e).Muestra(app_.env.ui);
  // abortado is set before reject, so a caller that checks it after construction skips exec.
  abortado = true;
  reject();
}

std::string frmLogin::TextoFuente() const { return Trim(DeQt(CmbFuente->currentText())); }

void frmLogin::cmdOK_Click() {
  ResultadoIngreso r;
  try {
    // Ingresa may raise while reading a table, and that ends the sign-in through Aborta.
    r = Ingresa(app_.env, TextoFuente(), DeQt(txtUsuario->text()), app_.sesion);
  } catch (const RuntimeError& e) {
    Aborta(e);
    return;
  }
  // A refused sign-in keeps the window open: the notice is shown if there is one, the RUC may be
  // cleared, and focus moves to the field named in the result.
  if (!r.aceptado) {
    if (r.aviso) r.aviso->Muestra(app_.env.ui);
    if (r.vaciaRuc) txtUsuario->clear();
    if (r.foco == ResultadoIngreso::Foco::kFuente) CmbFuente->setFocus();
    if (r.foco == ResultadoIngreso::Foco::kRuc) txtUsuario->setFocus();
    return;
  }
  // ok is set before accept, so it is already true when exec returns.
  ok = true;
  accept();
  // A registration line found loads the main window now; otherwise Main
  // loads it once this window is gone.
  CierraIngreso(
      r,
      [this] {
        app_.form1().show();
        return true;
      },
      [this] { VerificaConfigRegional(app_); });
}

void VerificaConfigRegional(Aplicacion& app) {
  // The locale check returns a notice only when there is something to tell the user.
  if (const std::optional<Aviso> aviso = VerificaConfigRegional(app.locale, app.sesion))
    aviso->Muestra(app.env.ui);
}

void RestauraConfigRegional(Aplicacion& app) { RestauraConfigRegional(app.locale, app.sesion); }

}  // namespace zev
