#include <memory>
#include <optional>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/frmlogin.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/ui.h"
#include "run/cerrojos.h"

namespace zev {

bool Main(Aplicacion& app, void (*compruebaMarca)()) {
  // Another front end of this program directory would share the run's
  // scratch names: none runs beside this one.
  const CerrojoDirectorio::Estado estado = app.cerrojo.Toma(app.env.dirPrograma, false);
  if (const std::optional<Aviso> aviso =
          AvisoDeCerrojo(CarpetaBloqueada::kPrograma, app.env.dirPrograma, estado, app.cerrojo.Error())) {
    aviso->Muestra(app.env.ui);
    return false;
  }
  // Without the content tag no package could be proven to hold what was
  // checked: say so once, before anything else.
  try {
    compruebaMarca();
  } catch (const RuntimeError& e) {
    if (app.env.ui != nullptr) app.env.ui->MsgBox(e.Description(), vbCritical, "");
    return false;
  }
  bool ok = false;
  {
    auto login = std::make_unique<frmLogin>(app);
    if (!login->abortado) login->exec();
    ok = login->ok;
  }
  if (!ok) return false;
  Form1& principal = app.form1();
  principal.show();
  principal.activateWindow();
  return true;
}

}  // namespace zev
