#include "app/frmlogin.h"

#include <QCloseEvent>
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
#include <cstdint>
#include <vector>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "engine/parametros.h"
#include "engine/ruc.h"
#include "platform/errors.h"
#include "platform/qt/ui_qt.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "run/evaluacion.h"
#include "run/ingreso.h"

namespace zev {

namespace {

constexpr const char* kTemporal = "tp.zip";
constexpr const char* kFuentes = "Fuentes.txt";
constexpr const char* kModelos = "RelacionModelos.txt";
constexpr const char* kGuia = "GuiaZEV.html";
// Major and minor of the program's version 1.26.0.

constexpr const char* kTituloAviso = "AVISO!";
constexpr const char* kTituloAdvertencia = "Advertencia";

const std::string& Campo(const std::vector<std::string>& campos, size_t k) {
  static const std::string vacio;
  return k < campos.size() ? campos[k] : vacio;
}

// The first 11 characters of the registration key are the admitted RUC.
bool RucDeClave(const std::string& clave, const std::string& ruc) { return Left(clave, 11) == ruc; }

// Unpacks one set for reading; "tp.zip" and the deciphered table are removed
// when the reading ends, also when it ends with an error, so no plain copy of
// a table stays in the program directory.
class TablaTemporal {
 public:
  TablaTemporal(const Entorno& env, const char* codigo, const char* tabla)
      : ruta_(env.Ruta(tabla)), borra_({env.Ruta(kTemporal), ruta_}) {
    DesempacaParametro(env, codigo);
  }

  const std::string& Ruta() const { return ruta_; }

 private:
  std::string ruta_;
  BorraSinSeguirEnlacesAlSalir borra_;  // also when the unpacking raises
};

}  // namespace

frmLogin::frmLogin(Aplicacion& app, QWidget* padre) : QDialog(padre), app_(app) {
  setObjectName("frmLogin");

  lblLabels_0 = new QLabel(AQt("Concepto"), this);
  lblLabels_0->setObjectName("lblLabels_0");
  CmbFuente = new QComboBox(this);
  CmbFuente->setObjectName("CmbFuente");
  CmbFuente->setEditable(false);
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
  rejilla->addWidget(lblversion, 3, 1, Qt::AlignRight);

  setTabOrder(CmbFuente, txtUsuario);
  setTabOrder(txtUsuario, cmdOK);
  setTabOrder(cmdOK, cmdCancel);

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  txtUsuario->installEventFilter(this);
  Label1->installEventFilter(this);

  Form_Load();
}

frmLogin::~frmLogin() {
  removeEventFilter(this);
  if (txtUsuario != nullptr) txtUsuario->removeEventFilter(this);
  if (Label1 != nullptr) Label1->removeEventFilter(this);
}

void frmLogin::Form_Load() {
  setWindowTitle(AQt("ZEV-Programa Validador de Vanto v" + VersionPrograma()));
  lblversion->setText(AQt(Trim("Versión " + VersionPrograma())));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);

  adjustSize();
  if (const QScreen* pantalla = screen(); pantalla != nullptr) {
    const QRect g = pantalla->geometry();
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
  {
    TablaTemporal tabla(app_.env, "001", kFuentes);
    LectorLineas lector(tabla.Ruta());
    std::string linea;
    while (lector.Leer(linea)) {
      const std::vector<std::string> campos = Split(linea);
      if (Campo(campos, 1) == "029") continue;  // never offered
      CmbFuente->addItem(AQt(campos[0]));
    }
  }
  CmbFuente->setCurrentIndex(-1);  // nothing chosen yet
}

void frmLogin::Form_Activate() { txtUsuario->setFocus(); }

void frmLogin::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (!evento->spontaneous()) Form_Activate();
}

bool frmLogin::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == txtUsuario && evento->type() == QEvent::KeyPress) {
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
      cmdOK_Click();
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
  if (app_.env.ui != nullptr) app_.env.ui->AbrirAsociado(app_.env.Ruta(kGuia));
}

void frmLogin::cmdCancel_Click() { reject(); }

void frmLogin::reject() {
  ok = false;
  BorraTemporales();
  QDialog::reject();
}

void frmLogin::closeEvent(QCloseEvent* evento) {
  BorraTemporales();
  QDialog::closeEvent(evento);
}

void frmLogin::BorraTemporales() {
  EliminaArchivo(app_.env.Ruta(kTemporal));
  EliminaArchivo(app_.env.Ruta(kFuentes));
  EliminaArchivo(app_.env.Ruta(kModelos));
}

void frmLogin::Aborta(const RuntimeError& e) {
  BorraTemporales();
  if (app_.env.ui != nullptr) app_.env.ui->MsgBox(e.Description(), vbCritical, "");
  abortado = true;
  reject();
}

std::string frmLogin::TextoFuente() const { return Trim(DeQt(CmbFuente->currentText())); }

void frmLogin::cmdOK_Click() {
  try {
    if (!Ingresa()) {
      BorraTemporales();
      return;
    }
  } catch (const RuntimeError& e) {
    Aborta(e);
    return;
  }
  ok = true;
  accept();
  BorraTemporales();
  VerificaConfigRegional(app_);
}

bool frmLogin::Ingresa() {
  const Entorno& env = app_.env;
  const auto aviso = [&env](const char* texto, int botones, const char* titulo) {
    if (env.ui != nullptr) env.ui->MsgBox(texto, botones, titulo);
  };

  const std::string fuente = TextoFuente();
  if (fuente.empty()) {
    aviso("Debe ingresar el Concepto que se va a evaluar", vbInformation, kTituloAviso);
    CmbFuente->setFocus();
    return false;
  }

  const std::string ruc = DeQt(txtUsuario->text());
  if (Trim(ruc).empty() || !ValidaRUC(ruc)) {
    aviso("RUC inválido, por favor verifique ", vbInformation, kTituloAviso);
    txtUsuario->clear();
    txtUsuario->setFocus();
    return false;
  }

  std::string linea;

  // Source code: the last line with the chosen name.
  std::string codigo;
  {
    TablaTemporal tabla(env, "001", kFuentes);
    LectorLineas lector(tabla.Ruta());
    while (lector.Leer(linea)) {
      const std::vector<std::string> campos = Split(linea);
      if (campos[0] == fuente) codigo = Campo(campos, 1);
    }
  }

  // Concept RUC and its registration.
  const bool rucTecleado = codigo == "032" || codigo == "016" || codigo == "018";
  const std::string rucConcepto = rucTecleado ? Trim(ruc) : RucConceptoFijo(codigo);
  bool concepto = false;
  {
    TablaTemporal tabla(env, "002", kModelos);
    LectorLineas lector(tabla.Ruta());
    while (lector.Leer(linea)) {
      if (codigo == "032") {
        concepto = true;
        break;
      }
      const std::vector<std::string> campos = Split(linea);
      if (campos[0] == codigo && RucDeClave(Campo(campos, 2), rucConcepto)) concepto = true;
    }
  }
  if (!concepto) {
    aviso("El Ruc del concepto no es valido, verifique por favor", vbCritical, kTituloAdvertencia);
    txtUsuario->clear();
    return false;
  }

  // The chosen source's row: the first line with the chosen name.
  std::vector<std::string> fila;
  {
    TablaTemporal tabla(env, "001", kFuentes);
    LectorLineas lector(tabla.Ruta());
    while (lector.Leer(linea)) {
      fila = Split(linea);
      if (fila[0] == fuente) break;
    }
  }

  // Registration scan. Strict: a line of the source that does not admit the
  // RUC refuses only when it is the table's last line; the end of the table
  // without one admits the sign-in.
  const std::string codigoFila = Campo(fila, 1);
  const bool estricto = Campo(fila, 2) == "1";
  bool registrado = false;
  {
    TablaTemporal tabla(env, "002", kModelos);
    LectorLineas lector(tabla.Ruta());
    while (lector.Leer(linea)) {
      const std::vector<std::string> campos = Split(linea);
      if (campos[0] != codigoFila) continue;
      if (RucDeClave(Campo(campos, 2), rucConcepto)) {
        registrado = true;
        break;
      }
      if (estricto && lector.Fin()) {
        aviso("El Ruc ingresado no es válido, verifique por favor", vbCritical, kTituloAdvertencia);
        txtUsuario->clear();
        return false;
      }
    }
  }

  Sesion& sesion = app_.sesion;
  sesion.sRucUsuario = ruc;
  sesion.sRucConcepto = rucConcepto;
  sesion.aFuente = std::move(fila);

  if (registrado) {
    // The main window loads now, before the sign-in ends.
    accept();
    Form1& principal = app_.form1();
    principal.show();
  }
  return true;
}

void VerificaConfigRegional(Aplicacion& app) {
  AlmacenLocale* locale = app.locale;
  if (locale == nullptr) return;
  const auto error = [&app] {
    if (app.env.ui != nullptr)
      app.env.ui->MsgBox("Error al leer la configuración del sistema", vbCritical, "Error");
  };
  const int32_t lcid = locale->GetUserDefaultLCID();

  std::string separador;
  if (!locale->GetLocaleInfo(lcid, LOCALE_SDATE, separador)) {
    error();
    return;
  }
  bool correcto = Trim(separador) == "/";

  std::string formato;
  if (!locale->GetLocaleInfo(lcid, LOCALE_SSHORTDATE, formato)) {
    error();
    return;
  }
  formato = Trim(formato);
  app.sesion.sFormatoFecha = formato;
  if (formato.find("MM/dd/yyyy") == std::string::npos) correcto = false;

  if (!correcto) {
    if (!locale->SetLocaleInfo(lcid, LOCALE_SDATE, "/")) return;
    locale->SetLocaleInfo(lcid, LOCALE_SSHORTDATE, "MM/dd/yyyy");
  }
  app.sesion.lLCID = lcid;
  app.sesion.bLocaleGuardado = true;
}

void RestauraConfigRegional(Aplicacion& app) {
  if (app.locale == nullptr || !app.sesion.bLocaleGuardado) return;
  app.locale->SetLocaleInfo(app.sesion.lLCID, LOCALE_SSHORTDATE, app.sesion.sFormatoFecha);
}

}  // namespace zev
