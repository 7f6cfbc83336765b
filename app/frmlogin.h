// The sign-in window: source and RUC.
#pragma once
#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zev {

struct Aplicacion;

class frmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit frmLogin(Aplicacion& app, QWidget* padre = nullptr);
  ~frmLogin() override;

  bool ok = false;

  QLabel* lblLabels_0 = nullptr;  // "Concepto"
  QLabel* lblLabels_1 = nullptr;  // "RUC"
  QComboBox* CmbFuente = nullptr;
  QLineEdit* txtUsuario = nullptr;
  QPushButton* cmdOK = nullptr;      // "Aceptar"
  QPushButton* cmdCancel = nullptr;  // "&Salir"
  QLabel* Label1 = nullptr;          // link to the user guide
  QLabel* lblversion = nullptr;

  void CargaFuentes();
  void Form_Load();
  void Form_Activate();
  void cmdOK_Click();
  void cmdCancel_Click();
  void Label1_Click();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  Aplicacion& app_;
};

// Checks and forces the date settings (separator "/", short date
// "MM/dd/yyyy"), saving the user's short-date format in the session.
void VerificaConfigRegional(Aplicacion& app);
// Writes the saved short-date format back (the exit buttons).
void RestauraConfigRegional(Aplicacion& app);

}  // namespace zev
