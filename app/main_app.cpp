#include <memory>
#include <optional>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/frmlogin.h"
#include "platform/ui.h"
#include "run/cerrojos.h"
#include "run/ingreso.h"

namespace zev {

bool Main(Aplicacion& app, void (*compruebaMarca)()) {
  const auto bloquea = [&app] {
    // Another front end of this program directory would share the run's
    // scratch names: none runs beside this one.
    const CerrojoDirectorio::Estado estado = app.cerrojo.Toma(app.env.dirPrograma, false);
    const std::optional<Aviso> aviso =
        AvisoDeCerrojo(CarpetaBloqueada::kPrograma, app.env.dirPrograma, estado, app.cerrojo.Error());
    if (aviso) aviso->Muestra(app.env.ui);
    return !aviso;
  };
  const auto ingresa = [&app] {
    auto login = std::make_unique<frmLogin>(app);
    if (!login->abortado) login->exec();
    return login->ok;
  };
  if (!Arranca(app.env.ui, bloquea, ingresa, compruebaMarca)) return false;
  Form1& principal = app.form1();
  principal.show();
  principal.activateWindow();
  return true;
}

}  // namespace zev
