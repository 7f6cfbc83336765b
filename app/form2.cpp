/*
 * The results window exists as a single shared instance, tracked by a guarded pointer together
 * with the Aplicacion it was built for. MuestraResultados fetches it, fills its labels with the
 * report folders, shows it without modality and hides the main window. Each Abrir button opens its
 * label's folder when the folder holds files, or shows a message otherwise. Finalizar and closing
 * the window both restore the regional settings and end the program, once.
 */
#include "app/form2.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/frmlogin.h"
#include "platform/qt/ui_qt.h"
#include "reports/copia.h"

namespace zev {

namespace {

// The QPointer becomes null when the widget is deleted elsewhere, so the checks below never see a
// dangling window.
QPointer<Form2> gForm2;
// This records the Aplicacion the instance was built for.
Aplicacion* gForm2App = nullptr;

}  // namespace

Form2& Form2::Instancia(Aplicacion& app) {
  // A request for another Aplicacion discards the old window, because its app_ reference is bound
  // at construction.
  if (gForm2 && gForm2App != &app) Descarga();
  if (!gForm2) {
    gForm2 = new Form2(app);
    gForm2App = &app;
  }
  return *gForm2;
}

void Form2::Descarga() {
  // Deleting through a null pointer does nothing, so Descarga without an instance is harmless; the
  // destructor also clears both globals.
  delete gForm2.data();
  gForm2 = nullptr;
  gForm2App = nullptr;
}

Form2::Form2(Aplicacion& app) : QWidget(nullptr), app_(app) {
  setObjectName("Form2");
  setWindowTitle(AQt("Resultados de la Validación"));

  auto crea = [this](auto* control, const char* nombre) {
    control->setObjectName(nombre);
    return control;
  };
  // Each call builds one group: the Abrir button on the left and a wrapping folder label taking
  // the rest of the row.
  auto marco = [&](QGroupBox*& frame, const char* nombreMarco, const char* titulo, QPushButton*& boton,
                   const char* nombreBoton, QLabel*& etiqueta, const char* nombreEtiqueta) {
    frame = crea(new QGroupBox(AQt(titulo), this), nombreMarco);
    boton = crea(new QPushButton(AQt("Abrir"), frame), nombreBoton);
    etiqueta = crea(new QLabel(frame), nombreEtiqueta);
    etiqueta->setWordWrap(true);
    auto* fila = new QHBoxLayout(frame);
    fila->addWidget(boton);
    fila->addWidget(etiqueta, 1);
  };
  marco(Frame1, "Frame1", "Constancia de Información Consistente", Command1, "Command1", Label1, "Label1");
  marco(Frame2, "Frame2", "Relacion de Errores por Archivo Evaluado", Command2, "Command2", Label2, "Label2");
  // The third group's label is Label6.
  marco(Frame3, "Frame3", "Constancia de Información Inconsistente", Command3, "Command3", Label6, "Label6");
  cmdSalir = crea(new QPushButton(AQt("&Finalizar"), this), "cmdSalir");

  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(cmdSalir);
  auto* principal = new QVBoxLayout(this);
  principal->addWidget(Frame1);
  principal->addWidget(Frame2);
  principal->addWidget(Frame3);
  principal->addLayout(botones);
  resize(520, 300);

  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(cmdSalir, &QPushButton::clicked, this, [this] { cmdSalir_Click(); });
}

Form2::~Form2() {
  // Only the shared instance clears the globals; any other Form2 leaves them alone.
  if (gForm2 == this) {
    gForm2 = nullptr;
    gForm2App = nullptr;
  }
}

void Form2::AbreCarpeta(const QLabel* etiqueta, const char* mensaje) {
  ServiciosUI* ui = app_.env.ui;
  if (ui == nullptr) return;
  const std::string carpeta = DeQt(etiqueta->text());
  // An empty folder, or one without files, gets the button's message instead of being opened.
  if (!CarpetaConArchivos(carpeta)) {
    ui->MsgBox(mensaje, vbInformation, "Información");
    return;
  }
  if (!ui->AbrirAsociado(carpeta))
    ui->MsgBox("No se pudo abrir la carpeta " + carpeta, vbExclamation, "Información");
}

void Form2::Command1_Click() { AbreCarpeta(Label1, "No hay Reportes con Validación Correcta"); }
void Form2::Command2_Click() { AbreCarpeta(Label2, "No hay Reporte con Inconsistencias"); }
void Form2::Command3_Click() { AbreCarpeta(Label6, "No hay Reporte con Inconsistencias"); }

void Form2::cmdSalir_Click() {
  // closeEvent calls this too, so the flag keeps the restore and terminar to one run.
  if (saliendo_) return;
  saliendo_ = true;
  RestauraConfigRegional(app_);
  if (app_.terminar) app_.terminar();
}

void Form2::closeEvent(QCloseEvent* evento) {
  cmdSalir_Click();
  evento->accept();
}

Form2& MuestraResultados(Aplicacion& app) {
  Form2& f = Form2::Instancia(app);
  const CarpetasResultados c = CarpetasDeResultados(app.env.dirPrograma);
  f.show();
  // The labels are filled after show; HostForm1 may overwrite them with the run's own texts.
  f.Label1->setText(AQt(c.sCorrectos));
  f.Label2->setText(AQt(c.sErrores));
  f.Label6->setText(AQt(c.sErrados));
  // form1Si does not create the main window, so it is hidden only when it exists.
  if (Form1* principal = app.form1Si()) principal->hide();
  return f;
}

}  // namespace zev
