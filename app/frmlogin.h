// The sign-in window: source and RUC.
#pragma once
#include <QDialog>
#include <string>

#include "run/ingreso.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zev {

struct Aplicacion;
class RuntimeError;

class frmLogin : public QDialog {
  Q_OBJECT
 public:
  // Builds the window and runs Form_Load (the source list is filled here).
  explicit frmLogin(Aplicacion& app, QWidget* padre = nullptr);
  ~frmLogin() override;

  bool ok = false;
  // A parameter table could not be read: the error was shown and the
  // sign-in is over (ok stays false); Main does not run the window.
  bool abortado = false;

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

  // Every way of leaving without signing in (Escape, the close box,
  // cmdCancel, a table that cannot be read) ends here: the temporary tables
  // are removed.
  void reject() override;

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  // Shows a run-time error while reading a table and ends the sign-in.
  void Aborta(const RuntimeError& e);
  std::string TextoFuente() const;
  Aplicacion& app_;
};

// VerificaConfigRegional and RestauraConfigRegional (run/ingreso.h) on the
// program's locale store and session; a box is shown through app.env.ui.
void VerificaConfigRegional(Aplicacion& app);
void RestauraConfigRegional(Aplicacion& app);

}  // namespace zev
