// The directory picker windows SelectDir (data files to validate) and
// SelectDir2 (finished packages). Shown modally they let the user pick a
// directory; kept hidden they list and walk directories for the facades.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

#include "app/nombres.h"
#include "run/listado.h"

class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QResizeEvent;

namespace zev {

struct Aplicacion;

class SelectDirBase : public QDialog {
  Q_OBJECT
 public:
  ~SelectDirBase() override;

  bool Cancelado() const { return cancelado_; }
  void Cancelado(bool valor) { cancelado_ = valor; }

  // RecorrerDir of run/listado.h over this window's lists, with its own
  // count of files; true when cancelled or stopped by an error.
  bool RecorrerDir(std::string NewPath, const std::string& PathAnt, cNombres& col, int16_t& icont,
                   const std::string& sExt);
  std::string Directorio() const { return sDirectorio; }
  void Directorio(const std::string& valor);  // an invalid path is ignored
  // Points the directory list at `ruta` (then Dir1_Change); raises as
  // LeeDirectorio.
  void IrA(const std::string& ruta);
  // ListaArchivos of run/listado.h with this window's pattern, or "*.zip";
  // `sExt` is not read.
  void Archivos(cNombres& col, const std::string& sExt, int16_t& iContFiles);
  void Archivoszip(cNombres& col, const std::string& sExt, int16_t& iContFiles);

  // Controls (objectName = member name).
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QListWidget* Dir1 = nullptr;   // ".." (not at the root), then the subdirectories
  QComboBox* Drive1 = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QListWidget* File1 = nullptr;  // never shown

  // Event procedures.
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  void Drive1_Change();
  void Dir1_Change();
  void Text1_KeyPress(int tecla);  // Enter applies the typed path
  void Form_Resize();              // minimum size, then the layout

  // Shows the window modally; returns when it hides or unloads.
  void MuestraModal();
  // Unloads the window: the shared instance is released and the window is
  // deleted now, or later when inside its own handlers; a modal window is
  // hidden and deleted once its exec() has returned.
  void Descargar();
  bool Descargado() const { return descargado_; }

  int iAltoMin = 0;
  int iAnchoMin = 0;

  // The directory the directory list shows, and its subdirectories (full
  // paths, in list order).
  const std::string& RutaLista() const { return rutaLista_; }
  const std::vector<std::string>& SubdirectoriosLista() const { return subdirs_; }
  // The file pattern of Archivos for this window.
  virtual std::string Patron() const = 0;
  Aplicacion& Aplicacion_() const { return app_; }

 protected:
  SelectDirBase(Aplicacion& app, QWidget* padre);
  // Clears the class's shared-instance pointer when it points here.
  virtual void Desvincular() = 0;
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  Aplicacion& app_;

 private:
  void Form_Load();
  // Twips to pixels at the window's logical dpi.
  int Px(int twips) const;
  // Fits the controls to their captions and sizes the window (once).
  void Dimensiona();
  int ArribaDir1() const;  // top of the directory list
  friend class RecorridoVentana;
  // The files of the list's directory that match `patron`, put in File1.
  std::vector<std::string> LlenaFile1(const std::string& patron);
  void Dir1_Activado(const std::string& ruta);
  bool cancelado_ = false;
  // Sizes fitted to the font in use (Dimensiona).
  QSize tamLabel1_;
  QSize tamBoton_;
  int altoText1_ = 0;
  int altoDrive1_ = 0;
  std::string sDirectorio;
  std::string rutaLista_;
  std::vector<std::string> subdirs_;
  int16_t iContArchivos = 0;
  bool bEnTexto = false;
  bool enCambioUnidad_ = false;
  bool descargado_ = false;
  bool enModal_ = false;
  int enManejador_ = 0;  // depth of own handlers and walks running
  // Keeps the window from being deleted at once while one of its own
  // handlers or walks runs: counts enManejador_ for one scope.
  struct Ocupado {
    QPointer<SelectDirBase> v;
    explicit Ocupado(SelectDirBase* w) : v(w) { ++w->enManejador_; }
    ~Ocupado() {
      if (v) --v->enManejador_;
    }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;
  };
};

// A walk over a picker window's lists: its directory list, its File1, its
// Cancelado flag and the program's event pump. While it lives the window is
// deleted only later; once the window is gone the walk stops.
class RecorridoVentana : public Recorrido {
 public:
  explicit RecorridoVentana(SelectDirBase& ventana) : ocupado_(&ventana), app_(ventana.app_) {}

  void IrA(const std::string& ruta) override;
  const std::string& RutaLista() const override;
  const std::vector<std::string>& SubdirectoriosLista() const override;
  bool Sigue() override;
  bool Vivo() const override { return !ocupado_.v.isNull(); }
  std::string Patron() const override;
  std::vector<std::string> ArchivosDe(const std::string& patron) override;
  void Avisa(const Aviso& aviso) override;

 private:
  SelectDirBase::Ocupado ocupado_;  // the window, while it lives
  Aplicacion& app_;
};

class SelectDir : public SelectDirBase {
  Q_OBJECT
 public:
  // The shared instance, created on first use.
  static SelectDir& Instancia(Aplicacion& app);
  std::string Patron() const override;

 protected:
  void Desvincular() override;

 private:
  using SelectDirBase::SelectDirBase;
};

class SelectDir2 : public SelectDirBase {
  Q_OBJECT
 public:
  static SelectDir2& Instancia(Aplicacion& app);
  std::string Patron() const override;

 protected:
  void Desvincular() override;

 private:
  using SelectDirBase::SelectDirBase;
};

// The device-error message of the drive list (lines joined by "\n").
std::string MensajeErrorDispositivo(int error, const std::string& unidad);

}  // namespace zev
