/*
 * The main window: Form1 builds its controls and layout, fills them from the session on first
 * show, and wraps app.env.ui so any text the status throttle is holding back is shown before any
 * box. "Ver Archivos" runs the listing through FrenteForm1, which takes the data-folder lock and
 * fills List1. "Evaluar" runs an Evaluacion through HostForm1, which maps the run's callbacks onto
 * the controls. The data-folder lock is shared state. It is taken when a listing begins and kept
 * after a consistent run for the copy step. It is released after an inconsistent run, a successful
 * copy, or Command5. The copy and cancel buttons both end on the results window.
 */
#include "app/form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/aplicacion.h"
#include "app/form2.h"
#include "app/frmlogin.h"
#include "app/seldir.h"
#include "engine/parametros.h"
#include "platform/archivos.h"
#include "platform/errors.h"
#include "platform/qt/ui_qt.h"
#include "platform/sintaxis_ruta.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "reports/copia.h"
#include "run/cerrojos.h"
#include "run/evaluacion.h"
#include "run/host.h"
#include "run/ingreso.h"
#include "run/listado.h"

namespace zev {

namespace {

// The window title set at construction; CmdCopiar_Click and Command5_Click put it back after
// EstadoCopia replaced it with the copy step's title.
constexpr const char* kTitulo = "ZEV - Programa Validador de Vanto";

// The label is created with padre as its Qt parent, so padre deletes it and no owner keeps the
// pointer.
QLabel* Etiqueta(const char* texto, QWidget* padre) { return new QLabel(AQt(texto), padre); }

}  // namespace

// The progress bar: filled in red up to a percentage, the text centred in
// 18 points. The text is drawn twice, each copy clipped to one part: red
// over the empty part, in the background colour over the filled part, so
// it reads on both sides of the boundary.
class BarraProgreso : public QWidget {
 public:
  // Red is used for the filled part and also for the text drawn over the empty part.
  static constexpr QRgb kRelleno = qRgb(255, 0, 0);

  explicit BarraProgreso(QWidget* padre) : QWidget(padre) {
    QFont letra = font();
    letra.setPointSize(18);
    setFont(letra);
    // Fixed vertically: the bar keeps sizeHint's height and only widens with the window.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void Pon(double porcentaje, const QString& texto) {
    // Out-of-range values are clamped, so 120 fills to 100 and -5 to 0, and the filled width never
    // exceeds the interior.
    porcentaje_ = std::clamp(porcentaje, 0.0, 100.0);
    texto_ = texto;
    repaint();  // set once per file: shown at once, the run does not wait for it
  }
  const QString& Texto() const { return texto_; }
  // The palette's base colour is used for the empty part and for the text drawn over the filled
  // part.
  QColor Fondo() const { return palette().color(QPalette::Base); }

  // Room for "100%" inside the frame.
  QSize sizeHint() const override {
    // With the 18-point font, the hint is the width of "100%" plus 2 px on each side, and one line
    // height plus 2 px above and below.
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("100%")) + 2 * kMargen, fm.height() + 2 * kMargen};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor relleno = QColor::fromRgb(kRelleno);
    // The inset keeps the fills off the one-pixel frame drawn last.
    const QRect interior = rect().adjusted(1, 1, -1, -1);
    // Filled width in pixels, for example an interior 300 px wide at 37.5 % gives 112.5, which
    // lround rounds to 113.
    const int ancho = static_cast<int>(std::lround(interior.width() * porcentaje_ / 100.0));
    const QRect lleno(interior.left(), interior.top(), ancho, interior.height());
    // The rest of the interior; in the example it starts 113 px in and is 187 px wide, so the two
    // rectangles never overlap.
    const QRect vacio(interior.left() + ancho, interior.top(), interior.width() - ancho, interior.height());
    p.fillRect(vacio, Fondo());
    p.fillRect(lleno, relleno);
    // First copy of the text, clipped to the empty part, so only the glyphs right of the boundary
    // show in red.
    p.setClipRect(vacio);
    p.setPen(relleno);
    p.drawText(interior, Qt::AlignCenter, texto_);
    // Second copy of the text over the filled part in the background colour; both copies are laid
    // out on the same interior rectangle, so they join into one text.
    p.setClipRect(lleno);
    p.setPen(Fondo());
    p.drawText(interior, Qt::AlignCenter, texto_);
    // Clipping is turned off so the frame can cover the whole widget; adjusted(0,0,-1,-1) keeps
    // the right and bottom edges of the one-pixel outline inside the widget.
    p.setClipping(false);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  static constexpr int kMargen = 2;
  double porcentaje_ = 0;
  QString texto_;
};

// What the evaluation run reads and writes of the main window.
class HostForm1 : public HostEvaluacion {
 public:
  // The host holds references only; Form1 owns it through host_, so it never outlives the window.
  HostForm1(Form1& f, Aplicacion& app) : f_(f), app_(app) {}

  std::vector<std::string> Archivos() const override {
    std::vector<std::string> v;
    // The file names, in List1's row order.
    for (int i = 0; i < f_.List1->count(); ++i) v.push_back(DeQt(f_.List1->item(i)->text()));
    return v;
  }
  // The box texts are returned as typed, without trimming.
  std::string DirectorioOrigen() const override { return DeQt(f_.Text1_1->text()); }
  std::string Anho() const override { return DeQt(f_.TxtAnho->text()); }
  std::string Mes() const override { return DeQt(f_.TxtMes->text()); }
  bool Transporte() const override { return f_.Check12->isChecked(); }
  bool ServTransporte() const override { return f_.Check13->isChecked(); }

  // When a run starts, the host saves each button's enabled state and disables the button. When
  // the run ends, it first shows any held-back status and then restores the saved states, unless
  // the run entered the copy state. For example, if Evaluar was enabled and Ver Archivos disabled
  // before the run, they end the same way.
  void Ejecutando(bool enCurso) override {
    if (!enCurso) MuestraPendiente();
    // The order here matches the indices of habilitado_.
    QPushButton* botones[] = {f_.cmdsiguiente, f_.cmdAceptar, f_.cmdExaminar};
    for (size_t i = 0; i < 3; ++i) {
      if (enCurso) {
        habilitado_[i] = botones[i]->isEnabled();
        botones[i]->setEnabled(false);
      } else if (!copia_) {  // the copy state keeps them disabled
        botones[i]->setEnabled(habilitado_[i]);
      }
    }
    // The flag is reset at each start, so a copy state from an earlier run does not keep the next
    // run's buttons disabled.
    if (enCurso) copia_ = false;
  }
  void SeleccionaArchivo(int indice) override { f_.List1->setCurrentRow(indice); }
  // A status of the same kind as the one shown (the per-line count) is
  // refreshed at most every few tens of milliseconds; any other at once.
  void Estado(const std::string& texto) override {
    // "Same kind" means the first 10 characters are equal, so 'Procesando 12' and 'Procesando 13'
    // match. An empty text never matches and is shown at once.
    const bool mismoTipo = texto.compare(0, 10, mostrado_, 0, 10) == 0 && !texto.empty();
    // Before anything has been shown the clock is invalid and the text goes out directly. Within
    // 40 ms of the last display, only the newest text is kept, replacing any earlier pending one.
    if (mismoTipo && reloj_.isValid() && reloj_.elapsed() < kRefresco) {
      pendiente_ = texto;
      hayPendiente_ = true;
      return;
    }
    Muestra(texto);
  }
  void EstadoArchivo(const std::string& texto) override { f_.Label3->setText(AQt(texto)); }
  void MuestraProgreso(double porcentaje, const std::string& texto) override {
    f_.MuestraProgreso(porcentaje, texto);
  }
  // A held-back status is set on the label before the events are pumped, so it is painted in the
  // same pass.
  void ProcesarEventos() override {
    if (hayPendiente_ && reloj_.elapsed() >= kRefresco) Muestra(pendiente_);
    app_.env.ui->ProcesarEventos();
  }
  // The status held back by the throttle, shown now (before a box).
  void MuestraPendiente() {
    if (hayPendiente_) Muestra(pendiente_);
  }
  // MuestraProgreso makes both controls visible again.
  void OcultaProgreso() override {
    f_.Label5->setVisible(false);
    f_.Picture1->setVisible(false);
  }
  // Enters the copy step. It shows the destination and copy frames, clears the list and the
  // per-file status, disables the three run buttons, and sets copia_ so Ejecutando(false) leaves
  // them disabled.
  void EstadoCopia(const std::string& titulo) override {
    f_.setWindowTitle(AQt(titulo));
    f_.Frame3->setVisible(true);
    f_.Frame4->setVisible(true);
    OcultaProgreso();
    f_.Label3->clear();
    f_.List1->clear();
    f_.cmdsiguiente->setEnabled(false);
    f_.cmdAceptar->setEnabled(false);
    f_.cmdExaminar->setEnabled(false);
    copia_ = true;
  }
  // The qualified name reaches the free function that this member hides. That function first fills
  // the labels with the report folders, and these lines then replace them with the run's texts.
  void MuestraResultados(const std::string& correctos, const std::string& errores,
                         const std::string& errados) override {
    Form2& r = zev::MuestraResultados(app_);
    r.Label1->setText(AQt(correctos));
    r.Label2->setText(AQt(errores));
    r.Label6->setText(AQt(errados));
  }
  // When terminar is unset, nothing happens.
  void TerminaPrograma() override {
    if (app_.terminar) app_.terminar();
  }

 private:
  // This caps same-kind status updates at about 25 per second.
  static constexpr qint64 kRefresco = 40;  // ms
  // Each display records the text as the one shown, drops the pending text and restarts the 40 ms
  // window.
  void Muestra(const std::string& texto) {
    f_.Label2->setText(AQt(texto));
    mostrado_ = texto;
    hayPendiente_ = false;
    reloj_.start();
  }
  Form1& f_;
  Aplicacion& app_;
  // The saved enabled states of cmdsiguiente, cmdAceptar and cmdExaminar, in that order.
  bool habilitado_[3] = {false, false, false};
  QElapsedTimer reloj_;
  std::string mostrado_, pendiente_;
  bool hayPendiente_ = false;
  // Set by EstadoCopia and cleared when the next run starts.
  bool copia_ = false;  // the run ended in the copy state
};

Form1::Form1(Aplicacion& app) : QWidget(nullptr), app_(app) {
  setObjectName("Form1");
  if (app_.env.ui != nullptr) {
    // The wrapper is only installed when a UI exists. host_ stays null until Evaluador creates it,
    // so the callback checks it and, before the first run, shows nothing extra.
    cajas_ = std::make_unique<UiAntesDeCaja>(*app_.env.ui, [this] {
      if (host_) host_->MuestraPendiente();
    });
    // From here on, code that reads app_.env.ui gets the wrapper; the destructor puts the inner
    // service back.
    app_.env.ui = cajas_.get();
  }
  setWindowTitle(AQt(kTitulo));

  // Each control gets its member name as objectName and keeps its own type on return, so the
  // assignments below need no cast.
  auto crea = [this](auto* control, const char* nombre) {
    control->setObjectName(nombre);
    return control;
  };
  Label6 = crea(new QLabel(this), "Label6");
  Label10 = crea(new QLabel(this), "Label10");
  TxtAnho = crea(new QLineEdit(this), "TxtAnho");
  TxtMes = crea(new QLineEdit(this), "TxtMes");
  Text1_0 = crea(new QLineEdit(AQt(".txt"), this), "Text1_0");
  Text1_1 = crea(new QLineEdit(this), "Text1_1");
  cmdExaminar = crea(new QPushButton(AQt("..."), this), "cmdExaminar");
  Check1 = crea(new QCheckBox(AQt("Examinar los directorios por debajo del seleccionado"), this), "Check1");
  cmdAceptar = crea(new QPushButton(AQt("&Ver Archivos"), this), "cmdAceptar");
  cmdsiguiente = crea(new QPushButton(AQt("&Evaluar"), this), "cmdsiguiente");
  cmdSalir = crea(new QPushButton(AQt("&Salir"), this), "cmdSalir");
  List1 = crea(new QListWidget(this), "List1");
  Label2 = crea(new QLabel(this), "Label2");
  Label3 = crea(new QLabel(this), "Label3");
  Label5 = crea(new QLabel(AQt("PROCESANDO..."), this), "Label5");
  // barra_ keeps the concrete type for Pon and Texto, while Picture1 exposes the same widget as a
  // plain QWidget.
  barra_ = crea(new BarraProgreso(this), "Picture1");
  Picture1 = barra_;
  Frame8 = crea(new QGroupBox(AQt("Actividad(es)"), this), "Frame8");
  Check12 = crea(new QCheckBox(AQt("Transporte"), Frame8), "Check12");
  Check13 = crea(new QCheckBox(AQt("Serv.Transporte"), Frame8), "Check13");
  Frame3 = crea(new QGroupBox(AQt("Seleccionar unidad donde se grabarán archivos válidos:"), this), "Frame3");
  Command2 = crea(new QPushButton(AQt("Buscar"), Frame3), "Command2");
  Text1_2 = crea(new QLineEdit(Frame3), "Text1_2");
  Frame4 = crea(new QGroupBox(this), "Frame4");
  CmdCopiar = crea(new QPushButton(AQt("Copiar archivo"), Frame4), "CmdCopiar");
  Command5 = crea(new QPushButton(AQt("Cancelar"), Frame4), "Command5");

  TxtAnho->setMaxLength(4);
  TxtMes->setMaxLength(2);
  // Only the year box is filtered (digits only, see eventFilter); the month box is limited in
  // length only.
  TxtAnho->installEventFilter(this);
  // Evaluar stays disabled until a listing reports something evaluable.
  cmdsiguiente->setEnabled(false);
  Label5->setVisible(false);
  Picture1->setVisible(false);
  Label2->setWordWrap(true);
  // Only Form_Load shows this frame, and only when the view asks for activities.
  Frame8->setVisible(false);

  // Layout: identification, period, origin, options, list, status, buttons.
  auto* datos = new QGridLayout;
  datos->addWidget(Etiqueta("RUC", this), 0, 0);
  datos->addWidget(Label6, 0, 1, 1, 3);
  datos->addWidget(Etiqueta("Concepto", this), 1, 0);
  datos->addWidget(Label10, 1, 1, 1, 3);
  datos->addWidget(Etiqueta("Periodo", this), 2, 0);
  auto* periodo = new QHBoxLayout;
  periodo->addWidget(TxtAnho);
  periodo->addWidget(TxtMes);
  periodo->addStretch();
  datos->addLayout(periodo, 2, 1, 1, 3);
  datos->addWidget(Etiqueta("Directorio Origen", this), 3, 0);
  datos->addWidget(Text1_1, 3, 1, 1, 2);
  datos->addWidget(cmdExaminar, 3, 3);
  datos->addWidget(Etiqueta("Extensión:", this), 4, 0);
  datos->addWidget(Text1_0, 4, 1);
  datos->addWidget(Check1, 5, 0, 1, 4);

  auto* actividades = new QVBoxLayout(Frame8);
  actividades->addWidget(Check12);
  actividades->addWidget(Check13);

  auto* destino = new QHBoxLayout(Frame3);
  destino->addWidget(Text1_2);
  destino->addWidget(Command2);
  auto* copia = new QHBoxLayout(Frame4);
  copia->addWidget(CmdCopiar);
  copia->addWidget(Command5);

  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(cmdAceptar);
  botones->addWidget(cmdsiguiente);
  botones->addWidget(cmdSalir);

  auto* principal = new QVBoxLayout(this);
  principal->addLayout(datos);
  principal->addWidget(Frame8);
  // The list takes any spare height when the window grows.
  principal->addWidget(List1, 1);
  principal->addWidget(Label2);
  principal->addWidget(Label3);
  principal->addWidget(Label5);
  principal->addWidget(Picture1);
  principal->addWidget(Frame3);
  principal->addWidget(Frame4);
  principal->addLayout(botones);
  resize(620, 520);

  connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
  connect(cmdExaminar, &QPushButton::clicked, this, [this] { cmdExaminar_Click(); });
  connect(cmdSalir, &QPushButton::clicked, this, [this] { cmdSalir_Click(); });
  connect(cmdsiguiente, &QPushButton::clicked, this, [this] { cmdsiguiente_Click(); });

  // The destination box shows the picker's choice; the copy goes there.
  Text1_2->setReadOnly(true);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(CmdCopiar, &QPushButton::clicked, this, [this] { CmdCopiar_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
}

Form1::~Form1() {
  // The inner service is restored only if the wrapper is still installed. Otherwise app_.env.ui
  // would point at the wrapper freed with this window; if something else replaced it since, that
  // value is left alone.
  if (cajas_ && app_.env.ui == cajas_.get()) app_.env.ui = &cajas_->Interior();
}

// The window loads when it is first shown (showEvent); Form_Load may also be
// called directly, after which showing the window does not load it again.
void Form1::Form_Load() {
  // The flag is set before anything can throw, so a failed load is not retried on a later show.
  cargado_ = true;
  Sesion& s = app_.sesion;

  Label2->setText(QString());
  Frame3->setVisible(false);
  Frame4->setVisible(false);
  Label6->setText(AQt(s.sRucUsuario));
  Label10->setText(AQt(UCase(s.Fuente(0))));

  // A fixed period fills year and month and makes both read-only; otherwise the boxes stay
  // editable and empty.
  const VistaPrincipal vista = QueMuestra(s);
  if (vista.periodoFijo) {
    TxtAnho->setText(AQt(vista.periodoFijo->first));
    TxtMes->setText(AQt(vista.periodoFijo->second));
    TxtAnho->setReadOnly(true);
    TxtMes->setReadOnly(true);
  }
  if (vista.actividades) Frame8->setVisible(true);
  // Tables load last, after the controls are filled. A failure propagates to the caller, and
  // showEvent turns it into a box and the program's end.
  CargaTablas(app_.env, s, app_.aTipoParametro);
}

void Form1::showEvent(QShowEvent* evento) {
  // The base handler runs first, then the window loads only once.
  QWidget::showEvent(evento);
  if (cargado_) return;
  try {
    Form_Load();
  } catch (const RuntimeError& e) {
    // A load that cannot read its tables ends the program.
    AvisoQueTermina(e).Muestra(app_.env.ui);
    // The zero timer runs terminar from the event loop after showEvent has returned, not inside
    // the show.
    QTimer::singleShot(0, this, [this] {
      if (app_.terminar) app_.terminar();
    });
  }
}

void Form1::cmdExaminar_Click() {
  // Session sources whose Fuente(1) is "031" get the longer warning before the picker opens.
  const char* texto =
      app_.sesion.Fuente(1) == "031"
          ? "IMPORTANTE : La ruta de los archivos a validar deben estar a nivel de la unidad D:/ y no "
            "deberá contener espacios o caracteres especiales. Así mismo el nombre de los archivos a "
            "validar deberán respetar la estructura de nombre. Verifique el manual del usuario para "
            "información adicional y detallada."
          : "IMPORTANTE : La ruta del archivo a validar no deberá contener espacios o caracteres "
            "especiales. Así mismo el nombre de los archivos a validar deberán respetar la estructura "
            "de nombre. Verifique el manual del usuario para información adicional y detallada.";
  app_.env.ui->MsgBox(texto, vbInformation, "AVISO");
  SeleccionaOrigen();
}

void Form1::SeleccionaOrigen() {
  // Choosing a new origin clears the status, disables Evaluar and re-enables Ver Archivos, so a
  // fresh listing is needed before evaluating.
  Label2->setText(QString());
  cmdsiguiente->setEnabled(false);
  cmdAceptar->setEnabled(true);
  SinError([&] {
    SelDir sel(app_);
    // The picker starts at the trimmed text of the origin box.
    sOrigenSel = sel.Seleccionar(Trim(DeQt(Text1_1->text())), std::string());
  });
  // An empty result means the pick was cancelled; the box keeps its old text and gets the focus.
  if (!sOrigenSel.empty()) {
    // One trailing separator goes; a root ("/", "C:\") keeps its own.
    sOrigenSel.resize(SinSeparadorFinal(sOrigenSel).size());
    Text1_1->setText(AQt(sOrigenSel));
  } else {
    Text1_1->setFocus();
  }
}

bool Form1::eventFilter(QObject* objeto, QEvent* evento) {
  // Returning true swallows the key. Backspace and keys that produce no character, such as the
  // arrows, pass. So does a single digit. Anything else, for example "a" or "-", is dropped.
  if (objeto == TxtAnho && evento->type() == QEvent::KeyPress) {
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Backspace) return false;
    const QString texto = tecla->text();
    if (texto.isEmpty()) return false;  // movement keys give no character
    const bool digito = texto.size() == 1 && texto[0] >= QChar('0') && texto[0] <= QChar('9');
    return !digito;
  }
  return QWidget::eventFilter(objeto, evento);
}

// "&Ver Archivos" over the picker window (SelDir): what the window does and
// shows between the listing's steps.
class FrenteForm1 : public FrenteListado {
 public:
  // Each click on Ver Archivos builds a new front and its own picker, sel_, through which the walk
  // runs.
  explicit FrenteForm1(Form1& f) : f_(f), app_(f.app_), sel_(f.app_) {}

  bool Comienza(const std::string& dir, PedidoListado& pedido) override {
    ServiciosUI& ui = *app_.env.ui;
    // A click while a listing walks cancels that walk.
    if (TextoIgual(DeQt(f_.cmdAceptar->text()), "Cancelar")) {
      SinError([&] { sel_.Cancelar(true); });
      f_.FinListado();
      return false;
    }
    // The cancel flag is cleared before a new walk.
    SinError([&] { sel_.Cancelar(false); });
    // One evaluation per data folder: a new listing gives back the folder
    // listed before.
    CerrojoDatos& cerrojo = app_.cerrojoDatos;
    const CerrojoDirectorio::Estado estado = cerrojo.Toma(dir, app_.cerrojo, false);
    if (const std::optional<Aviso> aviso =
            AvisoDeCerrojo(CarpetaBloqueada::kDatos, dir, estado, cerrojo.Error())) {
      aviso->Muestra(&ui);
      // A refused lock returns before empezado is set, so the caption and cursor are never
      // changed.
      return false;
    }
    // cmdAceptar_Click reads this to tell a refusal from a listing that ran.
    empezado = true;
    f_.cmdAceptar->setText(AQt("Cancelar"));
    f_.setCursor(Qt::BusyCursor);
    // The caption and busy cursor are painted before the walk starts.
    ui.ProcesarEventos();
    // The extension box is trimmed in place, so the user sees the same value that goes into the
    // request.
    f_.Text1_0->setText(AQt(Trim(DeQt(f_.Text1_0->text()))));
    pedido.extension = DeQt(f_.Text1_0->text());
    pedido.subcarpetas = f_.Check1->isChecked();
    return true;
  }
  void Estado(const std::string& texto) override {
    // A non-empty status also pumps events so it is painted during the walk; an empty one just
    // clears the label.
    f_.Label2->setText(texto.empty() ? QString() : AQt(texto));
    if (!texto.empty()) app_.env.ui->ProcesarEventos();
  }
  bool Arbol(cNombres& col, const std::string& dir, const std::string& ext) override {
    return sel_.Directorios(col, dir, ext);
  }
  bool Directorio(cNombres& col, const std::string& dir, const std::string& ext) override {
    return sel_.Directorio(col, dir, ext);
  }
  bool Cancelado() const override { return sel_.Cancelar(); }
  void Halla(const std::vector<std::string>& nombres, PedidoListado& pedido) override {
    // Each listing replaces the list rather than appending.
    f_.List1->clear();
    for (const std::string& n : nombres) f_.List1->addItem(AQt(n));
    // The "031" activities are read as they stand now.
    pedido.transporte = f_.Check12->isChecked();
    pedido.servTransporte = f_.Check13->isChecked();
  }

  // The boxes passed and the listing began (its caption "Cancelar").
  bool empezado = false;

 private:
  Form1& f_;
  Aplicacion& app_;
  SelDir sel_;
};

void Form1::cmdAceptar_Click() {
  PedidoListado pedido;
  pedido.directorio = DeQt(Text1_1->text());
  pedido.anho = DeQt(TxtAnho->text());
  pedido.mes = DeQt(TxtMes->text());
  FrenteForm1 frente(*this);
  const ResultadoListado r = Lista(pedido, app_.sesion, frente);
  // A listing that never began changed no caption, so FinListado is not needed; only its notice,
  // if any, is shown.
  if (!frente.empezado) {  // refused by the boxes, or nothing to begin
    if (r.aviso) r.aviso->Muestra(app_.env.ui);
    return;
  }
  // A stopped walk skips the result handling, but the caption and cursor are still restored.
  if (r.detenido) {
    FinListado();
    return;
  }
  // The activity boxes are frozen at the values Halla copied into the request.
  if (r.fijaActividades) {
    Check12->setEnabled(false);
    Check13->setEnabled(false);
  }
  if (r.aviso) r.aviso->Muestra(app_.env.ui);
  if (r.vaciaLista) List1->clear();
  // Ver Archivos is disabled again until SeleccionaOrigen re-enables it, so evaluating requires
  // this listing.
  if (r.evaluable) {
    cmdsiguiente->setEnabled(true);
    cmdAceptar->setEnabled(false);
  }
  // FinListado comes after any notice box, so the busy cursor stays up while it is shown.
  FinListado();
}

void Form1::FinListado() {
  // After any listing the button reads "&Aceptar". The cancel check only compares against
  // "Cancelar", so this caption means no walk is running.
  cmdAceptar->setText(AQt("&Aceptar"));
  unsetCursor();
  app_.env.ui->ProcesarEventos();
}

Evaluacion& Form1::Evaluador() {
  if (!evaluacion_) {
    // The host is built first because Evaluacion keeps a reference to it. host_ is declared before
    // evaluacion_, so it is destroyed after the run that uses it.
    host_ = std::make_unique<HostForm1>(*this, app_);
    evaluacion_ = std::make_unique<Evaluacion>(app_.env, app_.sesion, app_.aTipoParametro, *host_);
  }
  return *evaluacion_;
}

void Form1::MuestraProgreso(double porcentaje, const std::string& texto) {
  // Each call makes the label and bar visible again, after OcultaProgreso or the copy state hid
  // them.
  Label5->setVisible(true);
  Picture1->setVisible(true);
  barra_->Pon(porcentaje, AQt(texto));
}

std::string Form1::TextoProgreso() const { return DeQt(barra_->Texto()); }

void Form1::cmdsiguiente_Click() {
  Evaluacion& ev = Evaluador();
  // This guards against re-entry: a click arriving through events pumped during a run returns
  // here.
  if (ev.EnCurso()) return;
  // Each run starts with the destination picker marked unused; Command2_Click sets it to 1.
  iDestino = 0;
  // The folder the run writes in, locked where the listing's lock is gone
  // (an earlier run gave it back) or is another folder's (the box changed).
  CerrojoDatos& cerrojo = app_.cerrojoDatos;
  const std::string dir = Trim(DeQt(Text1_1->text()));
  // A new lock is taken only when the held one does not cover the trimmed origin folder. A refusal
  // shows its notice and the run does not start.
  if (!cerrojo.Cubre(dir, app_.cerrojo)) {
    const CerrojoDirectorio::Estado estado = cerrojo.Toma(dir, app_.cerrojo, false);
    if (const std::optional<Aviso> aviso =
            AvisoDeCerrojo(CarpetaBloqueada::kDatos, dir, estado, cerrojo.Error())) {
      aviso->Muestra(app_.env.ui);
      return;
    }
  }
  ev.cmdsiguiente_Click();
  // A consistent run keeps it for the copy step, which reads its packages.
  if (ev.Estado().fin != EstadoEvaluacion::Fin::Consistente) cerrojo.Suelta();
}

// Sources with Fuente(1) "031" have their activity boxes frozen once the copy destination is
// chosen.
void Form1::Command2_Click() {
  if (app_.sesion.Fuente(1) == "031") {
    Check12->setEnabled(false);
    Check13->setEnabled(false);
  }
  SeleccionaDestino();
  // iDestino becomes 1 even when the pick was cancelled.
  iDestino = 1;
}

// A cancelled pick keeps the earlier choice, which the box still shows.
void Form1::SeleccionaDestino() {
  std::string elegido;
  SinError([&] {
    SelDir2 sel(app_);
    // The picker starts at the current destination text.
    elegido = sel.Seleccionar(Trim(DeQt(Text1_2->text())), std::string());
  });
  if (elegido.empty()) {
    Command2->setFocus();
    return;
  }
  sDestinoSel = elegido;
  // One trailing separator is removed, as for the origin, so "D:/salida/" is stored as
  // "D:/salida".
  sDestinoSel.resize(SinSeparadorFinal(elegido).size());
  Text1_2->setText(AQt(sDestinoSel));
}

void Form1::CmdCopiar_Click() {
  const Sesion& s = app_.sesion;
  PedidoCopia pedido;
  // The request carries both the box text and the stored choice, plus whether the picker was used
  // in this run.
  pedido.sCajaDestino = DeQt(Text1_2->text());
  pedido.sDestinoSel = sDestinoSel;
  pedido.iDestino = iDestino;
  pedido.sDirOrigen = s.sDirOrigen;
  pedido.sFuente = s.Fuente(1);
  pedido.sRucUsuario = s.sRucUsuario;
  // A non-blank destination switches the extension box to "*.zip" before the copy, whatever its
  // outcome.
  if (!Trim(pedido.sCajaDestino).empty()) Text1_0->setText(AQt("*.zip"));

  const ResultadoCopia r = CopiaPaquetes(pedido, *app_.env.ui);
  // After a failed copy the window stays in the copy state and keeps the lock, so the user can try
  // again or cancel.
  if (!r.copiada) return;
  // After a copy, the lock is released and the list shows the copied packages. The title is
  // restored, and the results window hides this one.
  app_.cerrojoDatos.Suelta();
  List1->clear();
  for (const std::string& ruta : r.paquetes) List1->addItem(AQt(ruta));
  setWindowTitle(AQt(kTitulo));
  MuestraResultados(app_);
}

void Form1::Command5_Click() {
  // Skipping the copy releases the lock kept from the consistent run, then ends on the results
  // window like a copy does.
  app_.cerrojoDatos.Suelta();
  setWindowTitle(AQt(kTitulo));
  app_.env.ui->MsgBox(
      "Usted ha cancelado la operación de grabación, los archivos válidos se encuentran en la carpeta de origen",
      vbCritical, "AVISO");
  MuestraResultados(app_);
}

void Form1::cmdSalir_Click() {
  // closeEvent also calls this. The flag limits the restore and terminar to one run even if ending
  // the program closes this window.
  if (saliendo_) return;
  saliendo_ = true;
  RestauraConfigRegional(app_);
  if (app_.terminar) app_.terminar();
}

void Form1::closeEvent(QCloseEvent* evento) {
  cmdSalir_Click();
  // The close is always accepted, even when terminar is unset.
  evento->accept();
}

}  // namespace zev
