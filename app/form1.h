// The main window: period, origin directory, the file listing, and the
// buttons that evaluate, copy and exit.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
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
  QWidget* Picture1 = nullptr;  // progress bar
  QGroupBox* Frame8 = nullptr;  // "Actividad(es)"
  QCheckBox* Check12 = nullptr;  // "Transporte"
  QCheckBox* Check13 = nullptr;  // "Serv.Transporte"
  QGroupBox* Frame3 = nullptr;   // copy to drive
  QGroupBox* Frame4 = nullptr;
  QPushButton* Command2 = nullptr;   // choose the destination
  QPushButton* CmdCopiar = nullptr;  // "Copiar archivo"
  QPushButton* Command5 = nullptr;   // "Cancelar"

  // Event procedures.
  void Form_Load();
  void cmdAceptar_Click();
  void cmdExaminar_Click();
  void cmdSalir_Click();
  void cmdsiguiente_Click();

  int16_t Valida_actividades(const std::vector<std::string>& nombres, int16_t cuenta, int16_t& error);
  int16_t Buscar_archivo(const std::vector<std::string>& nombres, int16_t cuenta, const std::string& prefijo);
  void BorroErr(const std::string& sArc);

  // Members the evaluation run and the copy step use.
  int16_t iDestino = 0;
  int16_t iNroArchivos = 0;
  std::array<std::string, 9> aArchivos;

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;

 private:
  void SeleccionaOrigen();
  Aplicacion& app_;
  std::string sOrigenSel;
  bool listando_ = false;
};

}  // namespace zev
