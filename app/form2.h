// The results window: three buttons that open the report folders, and the
// button that ends the program.
#pragma once
#include <QWidget>
#include <string>

class QCloseEvent;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zev {

struct Aplicacion;

class Form2 : public QWidget {
  Q_OBJECT
 public:
  // The shared instance, created on first use.
  static Form2& Instancia(Aplicacion& app);
  static void Descarga();  // releases the shared instance
  ~Form2() override;

  // Controls (objectName = member name). Each label holds a folder path
  // ending in "/".
  QGroupBox* Frame1 = nullptr;  // consistent constancias
  QGroupBox* Frame2 = nullptr;  // error listings
  QGroupBox* Frame3 = nullptr;  // inconsistent constancia
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label6 = nullptr;
  QPushButton* cmdSalir = nullptr;  // "&Finalizar"

  // Event procedures.
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  // Restores the user's short-date format and ends the program; closing the
  // window does the same.
  void cmdSalir_Click();

 protected:
  void closeEvent(QCloseEvent* evento) override;

 private:
  explicit Form2(Aplicacion& app);
  // Opens the label's folder when it holds a file, else shows `mensaje`.
  void AbreCarpeta(const QLabel* etiqueta, const char* mensaje);
  Aplicacion& app_;
  bool saliendo_ = false;
};

// Opens the results window: its labels name the report folders under the
// program directory, it is shown without being modal, and the main window
// (when there is one) is hidden.
Form2& MuestraResultados(Aplicacion& app);

}  // namespace zev
