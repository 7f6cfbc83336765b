// SIGINT and SIGTERM in the middle of a large set, delivered to the real
// zev-lote process: it stops as the window's stop does, takes back what it
// published, leaves no scratch, and says "detenido".
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/codec.h"
#include "run/evaluacion.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

struct Parada {
  std::string nombre;
  int senal;
  int estado;
  std::string nombreSenal;
  bool sinSigint = false;  // started with SIGINT ignored
  bool insiste = false;    // SIGINT again and again while it stops
  bool bloqueada = false;  // started with SIGINT blocked
  const char* soloPosix = nullptr;  // why Windows cannot run it, if it cannot
};

void PrintTo(const Parada& p, std::ostream* os) { *os << p.nombre; }

class Paradas : public ::testing::TestWithParam<Parada> {
 protected:
  DirTemporal prog, datos, trabajo;
};

TEST_P(Paradas, EnMedioDeUnConjuntoGrande) {
  const Parada& c = GetParam();
#ifdef _WIN32
  if (c.soloPosix != nullptr) GTEST_SKIP() << "POSIX only: " << c.soloPosix;
  // Windows gives a program started with Ctrl+C ignored its Ctrl+C back
  // (SetConsoleCtrlHandler(NULL, FALSE)); Wine never does.
  if (c.sinSigint && BajoWine()) GTEST_SKIP() << "Wine never gives back a Ctrl+C ignored at the start";
#endif
  PreparaPrograma(prog.Ruta());
  ConjuntoGrande(datos.Ruta());
  const Fotos antes({datos.Ruta()});
  const std::vector<std::string> progAntes = Listado(prog.Ruta());
  const std::string informe = trabajo / "informe.json";

#ifndef _WIN32
  Proceso lote(
      prog / kLote,
      {"--ruc", kRuc016, "--fuente", "016", "--periodo", "2024/11", "--informe", informe, datos.Ruta()},
      trabajo.Ruta(), {.terminal = true, .sinSigint = c.sinSigint, .bloqueada = c.bloqueada});
  // Under way in the large file.
  ASSERT_TRUE(lote.EsperaTerminal("Archivo 4 de 5")) << lote.Terminal();
  lote.Senal(c.senal);
  for (int i = 0; c.insiste && i < 20 && lote.Vive(); ++i) {
    lote.Senal(SIGINT);
    lote.EsperaTerminal("\x01", 0.01);  // a pause that keeps reading
  }
  EXPECT_EQ(lote.Espera(), c.estado) << lote.Terminal();
#else
  // No terminal to show the progress: under way in the files once the data
  // folder changes (the first file's summary, which the stop takes back),
  // before the large file is done; then Ctrl+C.
  Proceso lote(
      prog / kLote,
      {"--ruc", kRuc016, "--fuente", "016", "--periodo", "2024/11", "--informe", informe, datos.Ruta()},
      trabajo.Ruta(), {.sinSigint = c.sinSigint});
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPlazo));
  while (antes.Cambios().empty() && lote.Vive() && std::chrono::steady_clock::now() < hasta)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(lote.Vive()) << lote.Errores();
  lote.Interrumpe();
  for (int i = 0; c.insiste && i < 20 && lote.Vive(); ++i) {
    lote.Interrumpe();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(lote.Espera(), c.estado) << lote.Errores();
#endif

  // The data folder as it was: no package, no summary, no hidden file.
  EXPECT_EQ(antes.Cambios(), "");
  // No scratch in the program directory: what it holds beside the program's
  // files are the report folders.
  for (const auto& n : Listado(prog.Ruta())) {
    const bool delPrograma = std::find(progAntes.begin(), progAntes.end(), n) != progAntes.end();
    EXPECT_TRUE(delPrograma || n == kErroresEncontrados || n == kResumenArchivos) << n;
  }
  EXPECT_EQ(Ocultos(prog.Ruta()), std::vector<std::string>{});

  const nlohmann::json j = InformeCon(informe, "detenido", c.estado);
  CompruebaInforme(j, datos.Ruta(), prog.Ruta());
  EXPECT_EQ(j["paquetes"].size(), 0u);
  // The stop is told, on standard error and in the report.
  const std::string detenida = Cp1252ToUtf8("zev-lote: Evaluación detenida (" + c.nombreSenal + ")");
  EXPECT_EQ(Mensajes(j), std::vector<std::string>{detenida});
  ASSERT_EQ(j["archivos"].size(), 5u);
  EXPECT_EQ(j["archivos"][3]["veredicto"], "no_evaluado");
  EXPECT_EQ(j["archivos"][4]["veredicto"], "no_evaluado");

#ifndef _WIN32
  // The progress line was cleared, and only the stop's line followed.
  const std::string& t = lote.Terminal();
  EXPECT_TRUE(t.ends_with("\r\x1b[K" + detenida + "\n")) << t;
#else
  EXPECT_EQ(LineasDe(lote.Errores()), std::vector<std::string>{detenida});
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Lote, Paradas,
    ::testing::Values(Parada{"Sigint", so::kSenalInterrupcion, 130, "SIGINT"},
                      // Windows' ends of a console (closing it, logoff, shutdown) cannot
                      // be sent to one process.
                      Parada{.nombre = "Sigterm",
                             .senal = so::kSenalTerminacion,
                             .estado = 143,
                             .nombreSenal = "SIGTERM",
                             .soloPosix = "closing a console, a logoff or a shutdown, sent to one process"},
                      Parada{.nombre = "Sighup",
                             .senal = so::kSenalColgado,
                             .estado = 129,
                             .nombreSenal = "SIGHUP",
                             .soloPosix = "a hang-up"},
                      Parada{"SigintIgnoradoAlEmpezar", so::kSenalInterrupcion, 130, "SIGINT", true},
                      Parada{.nombre = "SigintBloqueadoAlEmpezar",
                             .senal = so::kSenalInterrupcion,
                             .estado = 130,
                             .nombreSenal = "SIGINT",
                             .bloqueada = true,
                             .soloPosix = "signal masks"},
                      Parada{"SigintDeNuevoMientrasSeDetiene", so::kSenalInterrupcion, 130, "SIGINT", false,
                             true}),
    [](const ::testing::TestParamInfo<Parada>& i) { return i.param.nombre; });

#ifndef _WIN32
// Polls `listo` until it holds (true) or the process ends or the deadline
// passes (false).
bool EsperaQue(Proceso& p, const std::function<bool()>& listo) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPlazo));
  while (p.Vive() && std::chrono::steady_clock::now() < fin)
    if (listo()) return true;
  return false;
}

// Whether the process has a descriptor open on a folder below `dir`.
bool RecorreBajo(pid_t pid, const std::string& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const fs::path destino = fs::read_symlink(e.path(), ec);
    if (!ec && destino.string().rfind(dir + "/", 0) == 0) return true;
  }
  return false;
}

// A stop signal that comes while the listing walks the folders: the walk
// ends at once, as a stop (not as a refusal), nothing written.
TEST(ParadaDelLote, DuranteElRecorrido) {
  DirTemporal prog, datos, trabajo;
  PreparaPrograma(prog.Ruta());
  for (int i = 0; i < 60; ++i)
    for (int k = 0; k < 60; ++k)
      fs::create_directories(datos / ("a" + std::to_string(i) + "/b" + std::to_string(k)));
  const Fotos antes({datos.Ruta()});
  const std::string informe = trabajo / "informe.json";
  // A fast walk may end before it is seen: tried again.
  bool visto = false;
  for (int intento = 0; intento < 5 && !visto; ++intento) {
    Proceso lote(prog / kLote,
                 {"--ruc", kRuc016, "--fuente", "016", "--periodo", "2024/11", "--subcarpetas", "--informe",
                  informe, datos.Ruta()},
                 trabajo.Ruta());
    visto = EsperaQue(lote, [&] { return RecorreBajo(lote.Pid(), datos.Ruta()); });
    if (!visto) {
      EXPECT_EQ(lote.Espera(), 2) << lote.Errores();  // nothing to evaluate
      continue;
    }
    lote.Senal(SIGINT);
    EXPECT_EQ(lote.Espera(), 130) << lote.Errores();
  }
  ASSERT_TRUE(visto);
  EXPECT_EQ(antes.Cambios(), "");
  const nlohmann::json j = InformeCon(informe, "detenido", 130);
  EXPECT_EQ(Mensajes(j), std::vector<std::string>{Cp1252ToUtf8("zev-lote: Evaluación detenida (SIGINT)")});
  EXPECT_EQ(j["archivos"].size(), 0u);
}

// Whether the process waits in the opening of a FIFO for its reader.
bool AbreUnaFifo(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  if (fs::exists(proc + "/wchan", ec) && LeeArchivo(proc + "/wchan") == "wait_for_partner") return true;
  return LeeArchivo(proc + "/syscall").rfind("257 ", 0) == 0;  // openat
}

// A stop signal while the report's FIFO waits for a reader: the wait ends,
// the stop is told, nothing is read or written.
TEST(ParadaDelLote, MientrasLaFifoDelInformeEspera) {
  DirTemporal prog, datos, trabajo;
  PreparaPrograma(prog.Ruta());
  CopiaEjemplo("016", datos.Ruta());
  const std::string fifo = trabajo / "informe.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Fotos antes({datos.Ruta(), prog.Ruta()});
  Proceso lote(prog / kLote,
               {"--ruc", kRuc016, "--fuente", "016", "--periodo", "2024/11", "--informe", fifo, datos.Ruta()},
               trabajo.Ruta());
  ASSERT_TRUE(EsperaQue(lote, [&] { return AbreUnaFifo(lote.Pid()); })) << lote.Errores();
  lote.Senal(SIGINT);
  EXPECT_EQ(lote.Espera(), 130) << lote.Errores();
  EXPECT_EQ(LineasDe(lote.Errores()),
            std::vector<std::string>{Cp1252ToUtf8("zev-lote: Evaluación detenida (SIGINT)")});
  EXPECT_EQ(antes.Cambios(), "");
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

#else
ZEV_SOLO_POSIX(ParadaDelLote, DuranteElRecorrido, "a process's open descriptors read in /proc")
ZEV_SOLO_POSIX(ParadaDelLote, MientrasLaFifoDelInformeEspera, "FIFOs")
#endif

}  // namespace
}  // namespace zev::test
