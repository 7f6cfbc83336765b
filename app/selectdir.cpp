/*
 * Implements the two directory picker dialogs and the walk adapter that run/listado uses over
 * them. SelectDirBase builds a label, a path box, a directory list, a drive combo, two buttons and
 * a hidden file list. It sizes them from twip design values converted at the window's dpi, and
 * starts at the working directory. IrA reads a directory and refills the list, and Dir1_Change
 * then brings sDirectorio, the drive combo and the path box in line. RecorridoVentana lends a
 * window's lists, cancel flag and event pump to a walk, while an Ocupado guard defers deletion.
 * SelectDir and SelectDir2 differ only in pattern and shared pointer.
 */
#include "app/selectdir.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <cmath>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "platform/archivos.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/qt/ui_qt.h"
#include "platform/sintaxis_ruta.h"
#include "platform/unidades.h"
#include "platform/vb.h"
#include "reports/copia.h"

namespace zev {

namespace {

constexpr const char* kTituloDispositivo = "Generar Declaraciones para VANTO";
// The root the list falls back to: on Windows the working drive's.
constexpr const char* kRaiz = ZEV_SEPARADOR;

// Copies the bytes as they are, with no text conversion, so paths stored as item data come back
// unchanged.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string DeBytes(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

// The directory above an absolute, normalised path (a root stays itself).
std::string Padre(const std::string& ruta) { return CarpetaSuperior(ruta); }

// Design geometry in twips (1440 to the inch): left, top, width, height.
struct Diseno {
  // Values are in twips and are turned into pixels by Px.
  int x, y, w, h;
};
constexpr Diseno kLabel1{120, 150, 855, 225};
constexpr Diseno kText1{1050, 90, 4395, 285};
constexpr Diseno kDir1{90, 450, 5355, 2280};
constexpr Diseno kDrive1{90, 2850, 2505, 315};
constexpr Diseno kBoton{0, 0, 1245, 345};  // cmdAceptar and cmdCancelar
// File1 is never shown, but it still gets a geometry.
constexpr Diseno kFile1{3840, 3360, 1545, 285};
// The design client area, used as the lower bound of the window size in Dimensiona.
constexpr int kAnchoCliente = 5550;
constexpr int kAltoCliente = 3255;
// Gaps kept by the layout: beside a control, and to the right and bottom
// edges of the window.
constexpr int kSeparacion = 105;
constexpr int kBorde = 120;
// Design gaps between the label and the text box, and between the text box
// and the directory list.
constexpr int kSeparacionEtiqueta = kText1.x - (kLabel1.x + kLabel1.w);
// With the design values both gaps are 75 twips: 1050 − (120 + 855) and 450 − (90 + 285).
constexpr int kSeparacionFila = kDir1.y - (kText1.y + kText1.h);
// The load height over the smallest height the window may take.
constexpr double kFactorAltoMin = 1.8;

// A QPointer becomes null when its window is deleted, so a deleted picker is never reached through
// these.
QPointer<SelectDir> gSelectDir;
QPointer<SelectDir2> gSelectDir2;

// The shared instance of a picker window, created on first use (a new one
// when the old one belongs to another application object).
template <class Ventana, class Crea>
Ventana& InstanciaDe(QPointer<Ventana>& compartida, Aplicacion& app, const char* nombre, Crea crea) {
  // Descargar runs Desvincular, which nulls the pointer, so the check below then creates a new
  // window for this app.
  if (compartida && &compartida->Aplicacion_() != &app) compartida->Descargar();
  if (!compartida) {
    compartida = crea();
    // Set after construction, this overrides the base constructor's "SelectDir", so SelectDir2
    // carries its own name.
    compartida->setObjectName(QString::fromLatin1(nombre));
  }
  return *compartida;
}

}  // namespace

SelectDirBase::SelectDirBase(Aplicacion& app, QWidget* padre) : QDialog(padre), app_(app) {
  setObjectName(QStringLiteral("SelectDir"));
  setWindowTitle(AQt("Seleccionar directorio"));

  Label1 = new QLabel(AQt("&Directorios:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Dir1 = new QListWidget(this);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  Label1->setBuddy(Dir1);
  Drive1 = new QComboBox(this);
  Drive1->setObjectName(QStringLiteral("Drive1"));
  cmdAceptar = new QPushButton(AQt("&Aceptar"), this);
  cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
  cmdCancelar = new QPushButton(AQt("&Cancelar"), this);
  cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
  File1 = new QListWidget(this);
  File1->setObjectName(QStringLiteral("File1"));
  // File1 only holds the matches that LlenaFile1 puts in it.
  File1->hide();
  // Enter in the text box applies the path; it must not press a button.
  for (QPushButton* b : {cmdAceptar, cmdCancelar}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  // If Unidades raises, the error is dropped, and the root entry below takes the place of the
  // drive list.
  try {
    for (const std::string& u : Unidades()) {
      Drive1->addItem(AQt(u), Bytes(u));
    }
  } catch (const RuntimeError&) {
  }
  // Drive1 is never empty, so Dir1_Change and Drive1_Change always have item data to read.
  if (Drive1->count() == 0) Drive1->addItem(AQt(kRaiz), Bytes(kRaiz));
  Dimensiona();

  connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
  connect(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
  // Connected only after the items are added, so filling Drive1, which moves its index from -1 to
  // 0, does not run Drive1_Change.
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this](int) { Drive1_Change(); });
  connect(Dir1, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { Dir1_Activado(DeBytes(item->data(Qt::UserRole).toByteArray())); });
  Text1->installEventFilter(this);

  // The list starts at the process's current directory.
  const std::string actual = DirectorioDeTrabajo();
  try {
    // An empty working directory falls back to the root. If that read fails too, the error is
    // dropped and the list stays empty.
    IrA(actual.empty() ? std::string(kRaiz) : actual);
  } catch (const RuntimeError&) {
    try {
      IrA(kRaiz);
    } catch (const RuntimeError&) {
    }
  }
  // Runs after IrA and Dimensiona, so Text1 shows the listed path and the minimums come from the
  // fitted size.
  Form_Load();
}

SelectDirBase::~SelectDirBase() = default;

void SelectDirBase::Form_Load() {
  cancelado_ = false;
  Text1->setText(AQt(rutaLista_));
  // For example, a height of 540 gives a minimum of lround(540 / 1.8) = 300. Dimensiona made the
  // height at least 1.8 times what the controls need, so the list still fits at that minimum.
  iAltoMin = static_cast<int>(std::lround(height() / kFactorAltoMin));
  iAnchoMin = width();
  Form_Resize();
}

void SelectDirBase::IrA(const std::string& ruta) {
  // LeeDirectorio raises before any member changes, so a failed read leaves the list and
  // rutaLista_ as they were.
  DirectorioListado lista = LeeDirectorio(ruta);
  rutaLista_ = std::move(lista.ruta);
  subdirs_ = std::move(lista.subdirectorios);
  {
    // No signal of Dir1 reaches a connected slot while the list is rebuilt.
    QSignalBlocker bloqueo(Dir1);
    Dir1->clear();
    if (!EsRaiz(rutaLista_)) {
      auto* arriba = new QListWidgetItem(QStringLiteral(".."), Dir1);
      arriba->setData(Qt::UserRole, Bytes(Padre(rutaLista_)));
    }
    for (const std::string& sub : subdirs_) {
      // The item shows only the last name, while its data keeps the full path.
      auto* item = new QListWidgetItem(AQt(NombreDe(sub)), Dir1);
      item->setData(Qt::UserRole, Bytes(sub));
    }
  }
  Dir1_Change();
}

void SelectDirBase::Directorio(const std::string& valor) {
  try {
    IrA(valor);
  } catch (const RuntimeError&) {
  }
  // This runs even when IrA failed, so an invalid path leaves the window at the directory it
  // already showed.
  sDirectorio = rutaLista_;
}

void SelectDirBase::Dir1_Change() {
  sDirectorio = rutaLista_;
  // The drive list follows: the longest drive that holds the path.
  int mejor = -1;
  size_t largo = 0;
  for (int i = 0; i < Drive1->count(); ++i) {
    const std::string u = DeBytes(Drive1->itemData(i).toByteArray());
    if (EnUnidad(u, rutaLista_) && (mejor < 0 || u.size() > largo)) {
      mejor = i;
      largo = u.size();
    }
  }
  if (mejor >= 0 && Drive1->currentIndex() != mejor) {
    // Blocked so that moving the combo does not run Drive1_Change, which would re-list the drive's
    // root.
    QSignalBlocker bloqueo(Drive1);
    Drive1->setCurrentIndex(mejor);
  }
  // While Text1 has focus, the user's typing is not overwritten.
  if (!bEnTexto) Text1->setText(AQt(rutaLista_));
}

void SelectDirBase::Dir1_Activado(const std::string& ruta) {
  try {
    // An unreadable directory leaves the current listing in place.
    IrA(ruta);
  } catch (const RuntimeError&) {
  }
}

bool SelectDirBase::RecorrerDir(std::string NewPath, const std::string& PathAnt, cNombres& col, int16_t& icont,
                                const std::string& sExt) {
  RecorridoVentana r(*this);
  // Counts files into the window's own iContArchivos, not into icont.
  return zev::RecorrerDir(r, NewPath, PathAnt, col, icont, sExt, iContArchivos);
}

void SelectDirBase::Archivos(cNombres& col, const std::string&, int16_t& iContFiles) {
  RecorridoVentana r(*this);
  // sExt is not read; the pattern is the window's Patron.
  ListaArchivos(r, col, Patron(), iContFiles);
}

void SelectDirBase::Archivoszip(cNombres& col, const std::string&, int16_t& iContFiles) {
  RecorridoVentana r(*this);
  ListaArchivos(r, col, "*.zip", iContFiles);
}

std::vector<std::string> SelectDirBase::LlenaFile1(const std::string& patron) {
  // Each call replaces File1's earlier contents.
  std::vector<std::string> nombres = ArchivosQueCoinciden(rutaLista_, patron);
  File1->clear();
  for (const std::string& n : nombres) File1->addItem(AQt(n));
  return nombres;
}

void RecorridoVentana::IrA(const std::string& ruta) {
  // Once the window is deleted, these calls do nothing or return empty values.
  if (ocupado_.v) ocupado_.v->IrA(ruta);
}

const std::string& RecorridoVentana::RutaLista() const {
  // The static empty value can be returned by reference and stays valid for the caller.
  static const std::string vacia;
  return ocupado_.v ? ocupado_.v->rutaLista_ : vacia;
}

const std::vector<std::string>& RecorridoVentana::SubdirectoriosLista() const {
  static const std::vector<std::string> ninguno;
  return ocupado_.v ? ocupado_.v->subdirs_ : ninguno;
}

bool RecorridoVentana::Sigue() {
  // Pumping events lets clicks such as Cancelar register during a long walk. The window may be
  // deleted during the pump, so it is checked afterwards.
  if (app_.env.ui) app_.env.ui->ProcesarEventos();
  return ocupado_.v && !ocupado_.v->Cancelado();
}

std::string RecorridoVentana::Patron() const { return ocupado_.v ? ocupado_.v->Patron() : std::string(); }

std::vector<std::string> RecorridoVentana::ArchivosDe(const std::string& patron) {
  return ocupado_.v ? ocupado_.v->LlenaFile1(patron) : std::vector<std::string>();
}

void RecorridoVentana::Avisa(const Aviso& aviso) { aviso.Muestra(app_.env.ui); }

void SelectDirBase::cmdAceptar_Click() {
  cancelado_ = false;
  sDirectorio = rutaLista_;
  // Hiding ends a running exec, so MuestraModal returns.
  hide();
}

void SelectDirBase::cmdCancelar_Click() {
  cancelado_ = true;
  hide();
}

void SelectDirBase::Drive1_Change() {
  if (enCambioUnidad_) return;
  // While this handler runs, Descargar defers deletion, so the window is not deleted under its own
  // code.
  Ocupado ocupado(this);
  enCambioUnidad_ = true;
  const std::string unidad = DeBytes(Drive1->currentData().toByteArray());
  try {
    IrA(unidad);
    enCambioUnidad_ = false;
  } catch (const RuntimeError& e) {
    // The flag stays set: the window unloads right after the message.
    const std::string texto = MensajeErrorDispositivo(e.Number(), Trim(DeQt(Drive1->currentText())));
    if (app_.env.ui && !texto.empty()) app_.env.ui->MsgBox(texto, vbCritical, kTituloDispositivo);
    Descargar();
  }
}

void SelectDirBase::Text1_KeyPress(int tecla) {
  // 13 is the key code eventFilter passes for Return and Enter.
  if (tecla != 13) return;
  const std::string anterior = rutaLista_;
  try {
    IrA(DeQt(Text1->text()));
  } catch (const RuntimeError&) {
    try {
      // The failed read changed nothing. Reading the previous directory again relists it and
      // brings the drive combo back in line.
      IrA(anterior);
    } catch (const RuntimeError&) {
    }
  }
}

bool SelectDirBase::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == Text1) {
    switch (evento->type()) {
      case QEvent::FocusIn:
        // bEnTexto tracks focus, so Dir1_Change leaves the typed text alone.
        bEnTexto = true;
        break;
      case QEvent::FocusOut:
        bEnTexto = false;
        break;
      case QEvent::KeyPress: {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
          Text1_KeyPress(13);
          // Consumed, so Enter reaches no button and no default handling of the dialog.
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

// At 96 dpi, 1440 twips give 96 px, and kBoton's width of 1245 gives lround(1245 × 96 / 1440) =
// 83.
int SelectDirBase::Px(int twips) const { return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0)); }

// Sizes from the design at the window's dpi; a control whose caption or
// text needs more room (Qt's minimum size hint for the font in use) gets
// it, and the window grows so that the bottom row still fits.
void SelectDirBase::Dimensiona() {
  auto cabe = [this](QWidget* w, const Diseno& d) {
    const QSize minimo = w->minimumSizeHint();
    return QSize(std::max(Px(d.w), minimo.width()), std::max(Px(d.h), minimo.height()));
  };
  tamLabel1_ = cabe(Label1, kLabel1);
  altoText1_ = std::max(Px(kText1.h), Text1->minimumSizeHint().height());
  altoDrive1_ = std::max(Px(kDrive1.h), Drive1->minimumSizeHint().height());
  // Both buttons share one size: the larger width and the larger height of the two.
  tamBoton_ = cabe(cmdAceptar, kBoton).expandedTo(cabe(cmdCancelar, kBoton));
  File1->setGeometry(Px(kFile1.x), Px(kFile1.y), Px(kFile1.w), Px(kFile1.h));

  const int fila = std::max(tamBoton_.height(), altoDrive1_);
  // At 96 dpi with 83-pixel buttons, the bottom row needs 6 + 167 + 7 + 83 + 7 + 83 + 8 = 361,
  // less than Px(5550) = 370, so the width is 370.
  const int ancho = std::max(Px(kAnchoCliente), Px(kDrive1.x) + Px(kDrive1.w) + Px(kSeparacion) +
                                                      tamBoton_.width() + Px(kSeparacion) +
                                                      tamBoton_.width() + Px(kBorde));
  // At the smallest height the list must still have room.
  const int alto = std::max(
      Px(kAltoCliente),
      static_cast<int>(std::ceil(kFactorAltoMin * (ArribaDir1() + Px(kBorde) + fila + Px(kBorde)))));
  // At 96 dpi, with a list top of 30 and a row of 23, the height is max(217, ceil(1.8 × 69) = 125)
  // = 217.
  resize(ancho, alto);
  Form_Resize();
}

int SelectDirBase::ArribaDir1() const {
  // The list starts below the text box's fitted height when that is lower than the design top.
  return std::max(Px(kDir1.y), Px(kText1.y) + altoText1_ + Px(kSeparacionFila));
}

void SelectDirBase::Form_Resize() {
  // Skips layout while minimised, since the size then does not reflect the window's normal size.
  if (isMinimized()) return;
  int w = width();
  int h = height();
  if (w < iAnchoMin || h < iAltoMin) {
    w = std::max(w, iAnchoMin);
    h = std::max(h, iAltoMin);
    resize(w, h);
  }
  // Path row: the label, then the text box up to the right edge.
  const int arribaTexto = Px(kText1.y);
  // A label wider than its design width pushes the text box to the right.
  const int izqTexto = std::max(Px(kText1.x), Px(kLabel1.x) + tamLabel1_.width() + Px(kSeparacionEtiqueta));
  // Centres the label vertically on the text box.
  Label1->setGeometry(Px(kLabel1.x), arribaTexto + (altoText1_ - tamLabel1_.height()) / 2, tamLabel1_.width(),
                      tamLabel1_.height());
  Text1->setGeometry(izqTexto, arribaTexto, std::max(0, w - izqTexto - Px(kBorde)), altoText1_);
  // Bottom row: the drive list, then the two buttons at the right edge.
  const int fila = std::max(tamBoton_.height(), altoDrive1_);
  const int arriba = h - Px(kBorde) - fila;
  cmdCancelar->setGeometry(w - Px(kBorde) - tamBoton_.width(), arriba, tamBoton_.width(), tamBoton_.height());
  // Aceptar sits to the left of Cancelar, one gap apart.
  cmdAceptar->setGeometry(cmdCancelar->x() - Px(kSeparacion) - tamBoton_.width(), arriba, tamBoton_.width(),
                          tamBoton_.height());
  // The drive combo shrinks rather than overlap Aceptar, and it is never wider than its design.
  const int anchoUnidad = std::min(Px(kDrive1.w), cmdAceptar->x() - Px(kSeparacion) - Px(kDrive1.x));
  Drive1->setGeometry(Px(kDrive1.x), arriba, std::max(0, anchoUnidad), altoDrive1_);
  // The directory list takes the rest.
  const int arribaLista = ArribaDir1();
  Dir1->setGeometry(Px(kDir1.x), arribaLista, std::max(0, w - Px(kDir1.x) - Px(kBorde)),
                    std::max(0, arriba - Px(kBorde) - arribaLista));
}

void SelectDirBase::resizeEvent(QResizeEvent* evento) {
  QDialog::resizeEvent(evento);
  // iAnchoMin stays 0 until Form_Load, so resizes during construction are skipped. Dimensiona lays
  // the window out itself.
  if (iAnchoMin > 0) Form_Resize();
}

void SelectDirBase::closeEvent(QCloseEvent* evento) {
  // The close box unloads the window rather than only hiding it, and Ocupado makes that deletion
  // deferred.
  Ocupado ocupado(this);
  evento->accept();
  Descargar();
}

void SelectDirBase::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Escape) {
    // Escape cancels by hiding, so QDialog's own reject never runs.
    cmdCancelar_Click();
    return;
  }
  QDialog::keyPressEvent(evento);
}

void SelectDirBase::MuestraModal() {
  // Detects a window deleted while exec runs, so no member is touched afterwards.
  QPointer<SelectDirBase> yo(this);
  enModal_ = true;
  exec();
  if (!yo) return;
  enModal_ = false;
  // An unload requested during the modal run is completed here.
  if (descargado_) deleteLater();
}

void SelectDirBase::Descargar() {
  // The shared pointer is cleared first, so Instancia creates a new window next time.
  Desvincular();
  descargado_ = true;
  hide();
  if (enModal_) return;  // MuestraModal releases it once exec() returns
  if (enManejador_ > 0) {
    // Inside a handler or walk the object's code is still on the stack, so deletion waits for the
    // event loop.
    deleteLater();
  } else {
    delete this;
  }
}

SelectDir& SelectDir::Instancia(Aplicacion& app) {
  return InstanciaDe(gSelectDir, app, "SelectDir", [&app] { return new SelectDir(app, nullptr); });
}

void SelectDir::Desvincular() {
  if (gSelectDir == this) gSelectDir = nullptr;
}

std::string SelectDir::Patron() const {
  std::string anho;
  std::string mes;
  // Without a main window, or without its fields, the pattern gets an empty year and month.
  if (Form1* f = app_.form1Si()) {
    if (f->TxtAnho) anho = DeQt(f->TxtAnho->text());
    if (f->TxtMes) mes = DeQt(f->TxtMes->text());
  }
  // The pattern comes from the session's first source, the user's RUC, the year and the month.
  return PatronDatos(app_.sesion.Fuente(1), app_.sesion.sRucUsuario, anho, mes);
}

SelectDir2& SelectDir2::Instancia(Aplicacion& app) {
  return InstanciaDe(gSelectDir2, app, "SelectDir2", [&app] { return new SelectDir2(app, nullptr); });
}

void SelectDir2::Desvincular() {
  if (gSelectDir2 == this) gSelectDir2 = nullptr;
}

std::string SelectDir2::Patron() const {
  // The package pattern comes from the session's first source and the user's RUC.
  return PatronPaquetes(app_.sesion.Fuente(1), app_.sesion.sRucUsuario);
}

std::string MensajeErrorDispositivo(int error, const std::string& unidad) {
  const std::string otraVez = "Intente nuevamente por favor.";
  switch (error) {
    case 5:
      return "Llamada a función equivocada.\nSiga correctamente los pasos que se le indica.\n" + otraVez;
    case 53:
      return "Archivo no existente.\n" + otraVez;
    case 57:
      return "Driver está protegido contra escritura.\n"
             "Retire el disquete , desprotéjalo y colóquelo en el driver .\n" +
             otraVez;
    case 61:
      return "El disquete del Driver " + unidad + " está lleno.\n" +
             "Retire el disquete y cámbielo por otro disquete en blanco.\n" + otraVez;
    case 68:
      return "Driver " + unidad + " seleccionado no está disponible.\n" +
             "Está seleccionando un driver que no existe.\n" + otraVez;
    case 70:
      return "El disquete " + unidad + " está protegido contra escritura. \n" +
             "Verifique la correcta disposición del disquete.\n" + otraVez;
    case 71:
      return "El disquete no está listo.Verifique";
    case 76:
      return "Ruta de Directorio no encontrado en Driver:" + unidad + "\n" +
             "Verifique el correcto colocado del disquete.\n" + otraVez;
    default:
      // An error number of 0 or below yields "", which tells Drive1_Change to show no box. Other
      // numbers get a generic text with DescripcionErrorVB's description.
      if (error <= 0) return "";
      return "Error tecnico:  " + std::to_string(error) + "\n" + DescripcionErrorVB(error) + "\n" + otraVez;
  }
}

}  // namespace zev
