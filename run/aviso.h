// What a rule of the sign-in, the listing or the lock answers when it
// refuses or tells the user something: the box the windows show and the
// console prints.
#pragma once
#include <string>

#include "platform/ui.h"

namespace zev {

struct Aviso {
  std::string texto;     // CP1252
  int botones = vbOKOnly;  // buttons and icon, as MsgBox takes them
  std::string titulo;    // "" shows the program's title
  std::string codigo;    // the rule's stable key, or the error number ("" none)

  // Shows it through `ui` (nothing when null); gives the button pressed.
  int Muestra(ServiciosUI* ui) const { return ui != nullptr ? ui->MsgBoxCodigo(codigo, texto, botones, titulo) : vbOK; }
};

}  // namespace zev
