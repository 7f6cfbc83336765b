// User-interface services: message boxes, "open with the associated
// application" and letting pending window events run. The program installs
// the Qt implementation; tests install a scripted one.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace zev {

// Button and icon flags, and the buttons a box returns.
enum : int {
  vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3,
  vbYesNo = 4, vbRetryCancel = 5,
  vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
  vbDefaultButton2 = 256,
};
enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Title of a box shown without one.
inline constexpr const char* kTituloPrograma = "ZEV";

class ServiciosUI {
 public:
  virtual ~ServiciosUI() = default;
  // Texts are CP1252. An empty title shows the program's title.
  virtual int MsgBox(const std::string& texto, int botones, const std::string& titulo) = 0;
  // A box with what a program can act on: `codigo` is the run-time error
  // number that raised it ("61") or a stable key of the rule that shows it
  // ("ruc_invalido"); "" when it has none. Services that keep no codes show
  // it as MsgBox does.
  virtual int MsgBoxCodigo(std::string_view codigo, const std::string& texto, int botones, const std::string& titulo) {
    (void)codigo;
    return MsgBox(texto, botones, titulo);
  }
  // Opens a folder, file or web address with its associated application;
  // false when that could not be started.
  virtual bool AbrirAsociado(const std::string& destino) = 0;
  // Lets pending window events run (throttled by the implementation).
  virtual void ProcesarEventos() = 0;
};

// The button a box answers when no person is there to press one: Yes to a
// question, Ignore (go on) to abort/retry/ignore, Cancel to retry/cancel
// (retrying without a person would loop), OK to the rest.
int RespuestaSinPersona(int botones);

// For programs without windows: boxes go to standard error (as UTF-8) and
// answer as RespuestaSinPersona; nothing is opened.
class UiConsola : public ServiciosUI {
 public:
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
  bool AbrirAsociado(const std::string& destino) override;
  void ProcesarEventos() override {}
};

// Another service with a callback in front of its boxes: the callback runs
// before every box, so a window can first show what it still has pending
// (a throttled status line) and the box appears over current contents.
class UiAntesDeCaja : public ServiciosUI {
 public:
  UiAntesDeCaja(ServiciosUI& interior, std::function<void()> antesDeCaja)
      : interior_(interior), antesDeCaja_(std::move(antesDeCaja)) {}
  ServiciosUI& Interior() const { return interior_; }
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
  int MsgBoxCodigo(std::string_view codigo, const std::string& texto, int botones, const std::string& titulo) override;
  bool AbrirAsociado(const std::string& destino) override { return interior_.AbrirAsociado(destino); }
  void ProcesarEventos() override { interior_.ProcesarEventos(); }

 private:
  ServiciosUI& interior_;
  std::function<void()> antesDeCaja_;
};

}  // namespace zev
