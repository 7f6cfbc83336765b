// evalua <program directory> <data directory>
//
// One whole evaluation run of the sample "016" set (RUC 20600000005, period
// 2024/11) over the "*.txt" files of the data directory, as "&Evaluar" runs
// it, without a window: every box is answered OK. Prints the verdict and
// exits 0 for a consistent run, 1 for an inconsistent one, 2 otherwise.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/sin_ventana.h"
#include "engine/catalogo.h"
#include "engine/parametros.h"
#include "engine/sesion.h"
#include "platform/entorno.h"
#include "platform/memoria.h"
#include "platform/ui.h"
#include "run/evaluacion.h"

namespace fs = std::filesystem;

namespace {

// Answers every box with OK and keeps the first: the verdict, or the error.
class UiCallada : public zev::UiConsola {
 public:
  std::string veredicto;
  int MsgBox(const std::string& texto, int, const std::string& titulo) override {
    if (veredicto.empty()) veredicto = titulo + ": " + texto;
    return zev::vbOK;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: evalua <directorio del programa> <directorio de datos>\n");
    return 2;
  }
  zev::MemoriaDevueltaAlLiberar();  // as the programs do
  UiCallada ui;
  zev::Entorno env;
  env.dirPrograma = fs::absolute(argv[1]).string();
  env.ui = &ui;
  const std::string datos = fs::absolute(argv[2]).string();
  zev::Sesion sesion;
  zev::Catalogo catalogo;
  zev::bench::HostSinVentana host;
  zev::bench::Sesion016(env, datos, sesion, host);

  zev::Evaluacion ev(env, sesion, catalogo, host);
  ev.cmdsiguiente_Click();
  std::printf("%s\n", ui.veredicto.c_str());
  using Fin = zev::EstadoEvaluacion::Fin;
  const Fin fin = ev.Estado().fin;
  return fin == Fin::Consistente ? 0 : fin == Fin::Inconsistente ? 1 : 2;
}
