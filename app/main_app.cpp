#include <memory>

#include "app/aplicacion.h"
#include "app/form1.h"
#include "app/frmlogin.h"

namespace zev {

bool Main(Aplicacion& app) {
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
