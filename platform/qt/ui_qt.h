// The Qt implementation of the user-interface services, and the one pair of
// conversions between the system's CP1252 texts and Qt.
#pragma once
#include <QString>
#include <string>

#include "platform/ui.h"

namespace zev {

QString AQt(const std::string& cp1252);
std::string DeQt(const QString& texto);

class UiQt : public ServiciosUI {
 public:
  // Message box with VB button/icon flags, parented to the active window.
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
  // Folder, file or URL through QDesktopServices (xdg-open).
  bool AbrirAsociado(const std::string& destino) override;
  // Processes pending events at most every 30 ms.
  void ProcesarEventos() override;

 private:
  long long ultimo_ = 0;
};

}  // namespace zev
