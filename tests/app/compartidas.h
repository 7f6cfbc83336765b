// The shared instances of the windows as tests reach them: among the
// top-level widgets, where each is made without a parent.
#pragma once
#include <QApplication>
#include <QWidget>

#include "app/form2.h"
#include "app/selectdir.h"

namespace zev::test {

// The results window when it was created and not released, or null.
inline Form2* Form2Creada() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<Form2*>(w)) return f;
  return nullptr;
}

// Unloads the shared picker `Ventana` (SelectDir or SelectDir2), if one is
// loaded.
template <class Ventana>
void DescargaSelector() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<Ventana*>(w); v != nullptr && !v->Descargado()) {
      v->Descargar();
      return;
    }
}

}  // namespace zev::test
