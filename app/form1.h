// The main window: period, origin directory, the file listing, and the
// buttons that evaluate, copy and exit.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zev {

struct Aplicacion;
class BarraProgreso;
class Evaluacion;
class FrenteForm1;
class HostForm1;
class UiAntesDeCaja;

class Form1 : public QWidget {
  Q_OBJECT
 public:
  explicit Form1(Aplicacion& app);
  ~Form1() override;

  // Controls (objectName = member name; Text1(i) is Text1_i).
  QLabel* Label6 = nullptr;    // RUC
  QLabel* Label10 = nullptr;   // source name
  QLineEdit* TxtAnho = nullptr;
  QLineEdit* TxtMes = nullptr;
  QLineEdit* Text1_0 = nullptr;  // extension
  QLineEdit* Text1_1 = nullptr;  // origin directory
  QLineEdit* Text1_2 = nullptr;  // copy destination
  QPushButton* cmdExaminar = nullptr;
  QCheckBox* Check1 = nullptr;   // walk subdirectories
  QPushButton* cmdAceptar = nullptr;    // "&Ver Archivos"
  QPushButton* cmdsiguiente = nullptr;  // "&Evaluar"
  QPushButton* cmdSalir = nullptr;      // "&Salir"
  QListWidget* List1 = nullptr;
  QLabel* Label2 = nullptr;  // status line
  QLabel* Label3 = nullptr;  // per-file status
  QLabel* Label5 = nullptr;  // "PROCESANDO..."
  QWidget* Picture1 = nullptr;  // progress bar
  QGroupBox* Frame8 = nullptr;  // "Actividad(es)"
  QCheckBox* Check12 = nullptr;  // "Transporte"
  QCheckBox* Check13 = nullptr;  // "Serv.Transporte"
  QGroupBox* Frame3 = nullptr;   // copy to drive
  QGroupBox* Frame4 = nullptr;
  QPushButton* Command2 = nullptr;   // choose the destination
  QPushButton* CmdCopiar = nullptr;  // "Copiar archivo"
  QPushButton* Command5 = nullptr;   // "Cancelar"

  // Event procedures. Form_Load runs when the window is first shown, unless
  // it was called before; a table that cannot be read raises (on show: the
  // error's box, then the program ends).
  void Form_Load();
  void cmdAceptar_Click();
  void cmdExaminar_Click();
  void cmdSalir_Click();
  void cmdsiguiente_Click();
  // Copy to drive: choose the destination, copy the packages, or skip the
  // copy; the last two end on the results window.
  void Command2_Click();
  void CmdCopiar_Click();
  void Command5_Click();

  // Members the copy step uses.
  int16_t iDestino = 0;        // 1 once the destination picker was used in this run
  std::string sDestinoSel;     // chosen destination, no trailing "/" (the root stays "/")

  // The evaluation run of this window (created on first use).
  Evaluacion& Evaluador();
  // Shows "PROCESANDO..." and Picture1 filled to `porcentaje` (0-100) with
  // `texto` centred.
  void MuestraProgreso(double porcentaje, const std::string& texto);
  // Picture1's text.
  std::string TextoProgreso() const;

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;
  void showEvent(QShowEvent* evento) override;

 private:
  friend class FrenteForm1;
  friend class HostForm1;
  void SeleccionaOrigen();
  void SeleccionaDestino();
  // The end of every listing: caption "&Aceptar", default cursor.
  void FinListado();
  Aplicacion& app_;
  std::unique_ptr<HostForm1> host_;
  // Stands in front of app.env.ui while the window lives: before any box
  // (of the run, the pickers, the copy step) the pending status is shown.
  std::unique_ptr<UiAntesDeCaja> cajas_;
  std::unique_ptr<Evaluacion> evaluacion_;
  BarraProgreso* barra_ = nullptr;  // Picture1
  std::string sOrigenSel;
  bool cargado_ = false;   // Form_Load has run
  bool saliendo_ = false;  // the program is ending
};

}  // namespace zev
