// Structure check per record of a 1,000,000-record "016" file, next to a
// baseline that only reads and splits the same lines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/generador.h"
#include "engine/campos.h"
#include "engine/parametros.h"
#include "engine/reglas.h"
#include "engine/sesion.h"
#include "engine/tablas.h"
#include "platform/entorno.h"
#include "platform/textio.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace fs = std::filesystem;

namespace {

// Default record count; a run of exactly this many uses the plain directory name "zev-bench-016",
// so its data file is shared by later runs.
constexpr long kRegistros = 1'000'000;

// Records of the data file: 1,000,000, or ZEV_BENCH_REGISTROS for a short
// run under a profiler.
long Registros() {
  // A missing, non-numeric or non-positive value gives 0 and falls back to the default, e.g.
  // "5000" gives 5,000 records, while "abc" or "-3" give 1,000,000.
  const char* v = std::getenv("ZEV_BENCH_REGISTROS");
  const long n = v != nullptr ? std::atol(v) : 0;
  return n > 0 ? n : kRegistros;
}

// Shared setup for every benchmark here: a scratch directory with the parameter files, the
// generated data file, the session, the parameter tables, one format per field of structure
// ES016001 and the NANDINA index.
struct Escenario {
  std::string dir;
  std::string archivo;
  zev::UiConsola ui;
  zev::Entorno env;
  zev::Sesion sesion;
  std::unique_ptr<zev::TablasParametro> tablas;
  std::vector<zev::FormatoCampo> formatos;
  zev::IndiceNandina nandina;

  Escenario() {
    const long registros = Registros();
    // Other counts get their own directory, e.g. 5000 gives "zev-bench-016-5000", so files of
    // different sizes never overwrite one another.
    dir = (fs::temp_directory_path() /
           (registros == kRegistros ? std::string("zev-bench-016") : "zev-bench-016-" + std::to_string(registros)))
              .string();
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZEV_BIN_DIR)) {
      const std::string n = e.path().filename().string();
      // rfind(..., 0) == 0 is a prefix test, so every file whose name starts with "Prm" is copied
      // as well, overwriting earlier copies.
      if (n == "Prmtrs.zip" || n == "NANDINA.zip" || n.rfind("Prm", 0) == 0)
        fs::copy_file(e.path(), dir + "/" + n, fs::copy_options::overwrite_existing);
    }
    archivo = dir + "/" + zev::bench::NombreEjemplo016(1);
    // The data file is made only when it is missing, so later runs with the same count reuse it
    // without paying for generation.
    if (!fs::exists(archivo))
      zev::bench::Genera016(std::string(ZEV_SOURCE_DIR) + "/examples/016", 1, registros, archivo);

    env.dirPrograma = dir;
    env.ui = &ui;
    sesion.sRucUsuario = "20600000005";
    sesion.sRucConcepto = "20600000005";
    sesion.aFuente = {"Operaciones de Comercio Exterior", "016", "1", "5", "1", "0", "0"};
    // The tables are built from env, so this comes only after env holds the copied directory and
    // the console.
    tablas = std::make_unique<zev::TablasParametro>(env);

    std::vector<std::string> estructura;
    int16_t hallada = 0;
    zev::CargaRelacionEstruct(*tablas, "ES016001", estructura, hallada);
    // Without the structure there are no formats to check against, so setup stops the process.
    if (!hallada) std::abort();
    // The first and last entries of the structure are skipped: 10 entries give 8 formats, and
    // every record must then split into exactly 8 fields.
    for (size_t k = 1; k + 1 < estructura.size(); ++k) formatos.push_back(zev::FormatoCampo::Analiza(estructura[k]));
    zev::CargaNandina(env, sesion.sNandina);
    // The NANDINA data is loaded into the session first, then indexed from there.
    nandina.Carga(sesion.sNandina);
  }
};

// Built on the first call, before that benchmark's timed loop starts, and shared by all benchmarks
// in the process.
Escenario& E() {
  static Escenario e;
  return e;
}

// Baseline: only reading and splitting, to subtract from the checking figures.
void BM_LeeYDivide(benchmark::State& state) {
  Escenario& e = E();
  long lineas = 0;
  for (auto _ : state) {
    // The file is reopened on every iteration, so each pass reads it from the start.
    zev::LectorLineas lector(e.archivo);
    std::string linea;
    std::vector<std::string> campos;
    size_t total = 0;
    while (lector.Leer(linea)) {
      zev::SplitEn(linea, "|", campos);
      total += campos.size();
      ++lineas;
    }
    benchmark::DoNotOptimize(total);
  }
  // lineas adds up over all iterations, so three passes of 1,000,000 lines report 3,000,000 items.
  state.SetItemsProcessed(lineas);
  // Set to zero so this baseline shows the same columns as the checking runs.
  state.counters["errores"] = 0;  // every run reports the same counters
}

// The record loop: split, trim, the structure check of every field and the
// record rules after it; `campos` / `reglas` switch either part off to show
// what each costs.
void Verifica(benchmark::State& state, bool conCampos, bool conReglas) {
  Escenario& e = E();
  long lineas = 0;
  long errores = 0;
  for (auto _ : state) {
    zev::LectorLineas lector(e.archivo);
    std::string linea;
    std::vector<std::string> campos;
    // One context per pass, reused for every field of every record.
    zev::ContextoCampo ctx{e.sesion, e.tablas.get()};
    while (lector.Leer(linea)) {
      zev::SplitEn(linea, "|", campos);
      ++lineas;
      // A record with the wrong field count counts once as an error and gets no field check and no
      // rules.
      if (campos.size() != e.formatos.size()) {
        ++errores;
        continue;
      }
      // The rules for this record are built once, then asked field by field.
      const zev::ReglasRegistro reglas(e.sesion, e.nandina, 1, campos);
      const std::string* campo = campos.data();
      const zev::FormatoCampo* formato = e.formatos.data();
      const size_t n = campos.size();
      for (size_t k = 0; k < n; ++k) {
        // Only the first field of a record is marked as such.
        ctx.iPrimerCampo = k == 0 ? 1 : 0;
        std::string_view valor = campo[k];
        while (!valor.empty() && valor.front() == ' ') valor.remove_prefix(1);
        while (!valor.empty() && valor.back() == ' ') valor.remove_suffix(1);
        // With field checks off the code is 0, so the rules still run for every field.
        int16_t codigo = conCampos ? zev::ValidaCampo(ctx, formato[k], valor) : 0;
        if (codigo != 0) ++errores;
        // Rules are skipped only when the field check returned 1; any other code, error or not,
        // still runs them with the 1-based field number, so one field can add two errors.
        if (conReglas && codigo != 1 && reglas.Valida(static_cast<int16_t>(k + 1)) != 0) ++errores;
      }
    }
  }
  state.SetItemsProcessed(lineas);
  // Errors are summed over all iterations, like the line count.
  state.counters["errores"] = static_cast<double>(errores);
}

// The four switch combinations; the difference between their times gives the cost of each part.
void BM_VerificaEstructura(benchmark::State& state) { Verifica(state, true, true); }
void BM_SoloCampos(benchmark::State& state) { Verifica(state, true, false); }
void BM_SoloReglas(benchmark::State& state) { Verifica(state, false, true); }
void BM_SoloRecorrido(benchmark::State& state) { Verifica(state, false, false); }

// Three fixed iterations each, reported in milliseconds.
BENCHMARK(BM_LeeYDivide)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VerificaEstructura)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoloCampos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoloReglas)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoloRecorrido)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
