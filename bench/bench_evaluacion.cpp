// A whole evaluation run of the sample "016" set whose file 004 holds
// 1,000,000 records: gates, field checks, record rules, duplicate check,
// constancias, PDF, summary, hashes and packages.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/generador.h"
#include "engine/catalogo.h"
#include "engine/parametros.h"
#include "engine/sesion.h"
#include "platform/entorno.h"
#include "platform/ui.h"
#include "run/evaluacion.h"
#include "bench/sin_ventana.h"

namespace fs = std::filesystem;

namespace {

// Records written into file 004; also the per-iteration item count.
constexpr long kRegistros = 1'000'000;

// Answers every box with OK and counts the verdicts.
class UiCallada : public zev::UiConsola {
 public:
  // Counted over every iteration, so three consistent runs report 3.
  int consistentes = 0;
  int MsgBox(const std::string&, int, const std::string& titulo) override {
    if (titulo == "Archivos Consistentes") ++consistentes;
    return zev::vbOK;
  }
};

void BM_EvaluacionCompleta(benchmark::State& state) {
  const fs::path base = fs::temp_directory_path() / "zev-bench-evaluacion";
  const fs::path prog = base / "prog";
  const fs::path datos = base / "datos";
  fs::create_directories(prog);
  fs::create_directories(datos);
  for (const auto& e : fs::directory_iterator(ZEV_BIN_DIR)) {
    const std::string n = e.path().filename().string();
    // Besides the parameter files, the two key tools are copied, since the run calls them.
    if (n == "Prmtrs.zip" || n == "NANDINA.zip" || n == "dqvexe" || n == "librovelink.so" || n.rfind("Prm", 0) == 0)
      fs::copy_file(e.path(), prog / n, fs::copy_options::overwrite_existing);
  }
  const fs::path ejemplos = fs::path(ZEV_SOURCE_DIR) / "examples" / "016";
  for (const auto& e : fs::directory_iterator(ejemplos))
    fs::copy_file(e.path(), datos / e.path().filename(), fs::copy_options::overwrite_existing);
  const fs::path grande = datos / zev::bench::NombreEjemplo016(4);
  // The generated file has the name of the copied example 004, so it replaces that sample with
  // 1,000,000 records on every call.
  zev::bench::Genera016(ejemplos.string(), 4, kRegistros, grande.string());

  UiCallada ui;
  zev::Entorno env;
  env.dirPrograma = prog.string();
  env.ui = &ui;
  zev::Sesion sesion;
  zev::Catalogo catalogo;
  zev::bench::HostSinVentana host;
  zev::bench::Sesion016(env, datos.string(), sesion, host);

  zev::Evaluacion ev(env, sesion, catalogo, host);
  // Each iteration is one full evaluation through the same Evaluacion object.
  for (auto _ : state) ev.cmdsiguiente_Click();
  // Only the records of file 004 are counted as items, not those of the other sample files.
  state.SetItemsProcessed(state.iterations() * kRegistros);
  state.counters["consistentes"] = ui.consistentes;
  // The whole tree is removed, so each call copies and generates everything again.
  fs::remove_all(base);
}
BENCHMARK(BM_EvaluacionCompleta)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
