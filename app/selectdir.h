// The directory picker windows SelectDir (data files to validate) and
// SelectDir2 (finished packages). Shown modally they let the user pick a
// directory; kept hidden they list and walk directories for the facades.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

#include "app/nombres.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zev {

struct Aplicacion;

class SelectDirBase : public QDialog {
  Q_OBJECT
 public:
  bool Cancelado() const { return cancelado_; }
  void Cancelado(bool valor) { cancelado_ = valor; }

  // Walks the tree under NewPath (the directory list already shows it);
  // true when cancelled or stopped by an error.
  bool RecorrerDir(std::string NewPath, const std::string& PathAnt, cNombres& col, int16_t& icont,
                   const std::string& sExt);
  std::string Directorio() const { return sDirectorio; }
  void Directorio(const std::string& valor);  // an invalid path is ignored
  void Archivos(cNombres& col, const std::string& sExt, int16_t& iContFiles);
  void Archivoszip(cNombres& col, const std::string& sExt, int16_t& iContFiles);

  // Controls (objectName = member name).
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QListWidget* Dir1 = nullptr;   // subdirectories of the current path
  QComboBox* Drive1 = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QListWidget* File1 = nullptr;  // never shown

  // Event procedures.
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  void Drive1_Change();
  void Dir1_Change();

  // The directory the directory list shows.
  const std::string& RutaLista() const { return rutaLista_; }

 protected:
  SelectDirBase(Aplicacion& app, QWidget* padre);
  // The file pattern of Archivos for this window.
  virtual std::string Patron() const = 0;
  Aplicacion& app_;

 private:
  bool cancelado_ = false;
  std::string sDirectorio;
  std::string rutaLista_;
  int16_t iContArchivos = 0;
  bool enCambioUnidad_ = false;
};

class SelectDir : public SelectDirBase {
  Q_OBJECT
 public:
  // The shared instance, created on first use.
  static SelectDir& Instancia(Aplicacion& app);
  static void Descarga();  // releases the shared instance
 protected:
  std::string Patron() const override;

 private:
  using SelectDirBase::SelectDirBase;
};

class SelectDir2 : public SelectDirBase {
  Q_OBJECT
 public:
  static SelectDir2& Instancia(Aplicacion& app);
  static void Descarga();
 protected:
  std::string Patron() const override;

 private:
  using SelectDirBase::SelectDirBase;
};

// The device-error message of the drive list (lines joined by "\n").
std::string MensajeErrorDispositivo(int error, const std::string& unidad);

}  // namespace zev
