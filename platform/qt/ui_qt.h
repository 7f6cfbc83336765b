// The Qt implementation of the user-interface services, and the one pair of
// conversions between the system's CP1252 texts and Qt.
#pragma once
#include <QString>
#include <QUrl>
#include <string>

#include "platform/ui.h"

namespace zev {

QString AQt(const std::string& cp1252);
std::string DeQt(const QString& texto);

// What AbrirAsociado opens: a text with a scheme ("https://...") as the URL
// it is; anything else as a local path (native bytes, made absolute).
QUrl UrlDeDestino(const std::string& destino);

class UiQt : public ServiciosUI {
 public:
  // Message box with VB button/icon flags, parented to the active window,
  // plain text, Spanish button captions; an empty title shows
  // kTituloPrograma. Without a QApplication it answers as UiConsola does.
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
  // Folder, file or URL through the system's shell (so::AbreConAsociado:
  // ShellExecuteW on Windows), else QDesktopServices (xdg-open).
  bool AbrirAsociado(const std::string& destino) override;
  // Processes pending events at most every 30 ms.
  void ProcesarEventos() override;

 private:
  long long ultimo_ = 0;
};

}  // namespace zev
