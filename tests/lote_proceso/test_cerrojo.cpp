// One evaluation per program directory and per data folder, through real
// zev-lote processes: a second one is refused at once with status 4 naming
// the folder; with --espera it waits, then runs.
#ifndef _WIN32
#include <signal.h>
#include <sys/file.h>
#endif
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/cerrojo.h"
#include "platform/codec.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

class Cerrojo : public ::testing::Test {
 protected:
  void SetUp() override { PreparaPrograma(prog.Ruta()); }

  std::vector<std::string> Args(const std::string& datos, bool espera, const std::string& informe = "") {
    std::vector<std::string> v{"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11"};
    if (espera) v.push_back("--espera");
    if (!informe.empty()) v.insert(v.end(), {"--informe", informe});
    v.push_back(datos);
    return v;
  }
  std::string Ocupado() const {
    return Cp1252ToUtf8("AVISO!: Otra evaluación está en curso en el directorio del programa '" +
                        prog.Ruta() + "'. Espere a que termine y vuelva a intentarlo.");
  }
  std::string Espera() const {
    return Cp1252ToUtf8("zev-lote: Otra evaluación ocupa el directorio del programa '" + prog.Ruta() +
                        "': se espera a que termine.");
  }
  static std::string DatosOcupados(const std::string& dir) {
    return Cp1252ToUtf8("AVISO!: Otra evaluación está en curso en la carpeta de datos '" + dir +
                        "'. Espere a que termine y vuelva a intentarlo.");
  }
  static std::string EsperaDatos(const std::string& dir) {
    return Cp1252ToUtf8("zev-lote: Otra evaluación ocupa la carpeta de datos '" + dir +
                        "': se espera a que termine.");
  }
  static bool HayPaquetes(const std::string& datos) {
    for (const auto& n : Listado(datos))
      if (n.ends_with(".zip")) return true;
    return false;
  }

  DirTemporal prog, datos, otros, trabajo;
};

// The lock held from the test, as another evaluation holds it.
#ifndef _WIN32
class CerrojoAjeno {
 public:
  explicit CerrojoAjeno(const std::string& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~CerrojoAjeno() { Suelta(); }
  void Suelta() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};
#else
// Windows: a folder's lock is the program's own (LockFileEx on a file named
// by the folder's identity), taken as an evaluation takes it.
class CerrojoAjeno {
 public:
  explicit CerrojoAjeno(const std::string& dir) {
    EXPECT_EQ(cerrojo_.Toma(dir, false), CerrojoDirectorio::Estado::kTomado) << cerrojo_.Error();
  }
  void Suelta() { cerrojo_.Suelta(); }

 private:
  CerrojoDirectorio cerrojo_;
};
#endif

// Waits until the run `p` is under way: on a terminal, its progress shows
// the first file (POSIX); Windows has none, and there it is the first
// change in the folder of `carpeta`, which the run makes once it holds that
// folder's lock.
void EnMarcha(Proceso& p, const Fotos& carpeta) {
#ifndef _WIN32
  static_cast<void>(carpeta);
  ASSERT_TRUE(p.EsperaTerminal("Archivo 1 de 5")) << p.Terminal();
#else
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPlazo));
  while (carpeta.Cambios().empty() && p.Vive() && std::chrono::steady_clock::now() < hasta)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(carpeta.Cambios(), "") << p.Errores();
  ASSERT_TRUE(p.Vive()) << "it ended before it was caught in its middle: " << p.Espera() << " "
                        << p.Errores();
#endif
}

// On a terminal where there is one, to watch the progress.
constexpr bool kConTerminal =
#ifdef _WIN32
    false;
#else
    true;
#endif

TEST_F(Cerrojo, OcupadoSeRehusaAlInstanteYConEsperaCorreDespues) {
  CopiaEjemplo("016", datos.Ruta());
  const Fotos antes({datos.Ruta(), prog.Ruta()});
  CerrojoAjeno ajeno(prog.Ruta());

  // Refused while the lock is still held: it never waited for it.
  const std::string informe = trabajo / "informe.json";
  {
    Proceso lote(prog / kLote, Args(datos.Ruta(), false, informe), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 4);
    EXPECT_EQ(LineasDe(lote.Errores()), std::vector<std::string>{Ocupado()});
  }
  EXPECT_EQ(antes.Cambios(), "");
  InformeCon(informe, "rechazado", 4);

  // With --espera: it says so, waits while the lock is held, and runs once
  // it is let go.
  Proceso lote(prog / kLote, Args(datos.Ruta(), true), trabajo.Ruta());
  ASSERT_TRUE(lote.EsperaErrores(Espera())) << lote.Errores();
  EXPECT_TRUE(lote.Vive());
  EXPECT_FALSE(HayPaquetes(datos.Ruta()));
  ajeno.Suelta();
  EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
  EXPECT_TRUE(HayPaquetes(datos.Ruta()));
}

// Two real processes: one evaluating a large set (held still in its middle),
// a second refused, a third waiting with --espera and running once the
// first is stopped.
TEST_F(Cerrojo, DosProcesos) {
  ConjuntoGrande(datos.Ruta());
  CopiaEjemplo("016", otros.Ruta());
  const Fotos antes({prog.Ruta()});
  Proceso primero(prog / kLote, Args(datos.Ruta(), false), trabajo.Ruta(), {.terminal = kConTerminal});
  ASSERT_NO_FATAL_FAILURE(EnMarcha(primero, antes));
  primero.Detiene();

  {
    Proceso segundo(prog / kLote, Args(otros.Ruta(), false), trabajo.Ruta());
    EXPECT_EQ(segundo.Espera(), 4);
    EXPECT_EQ(LineasDe(segundo.Errores()), std::vector<std::string>{Ocupado()});
  }
  Proceso tercero(prog / kLote, Args(otros.Ruta(), true), trabajo.Ruta());
  ASSERT_TRUE(tercero.EsperaErrores(Espera())) << tercero.Errores();
  EXPECT_FALSE(HayPaquetes(otros.Ruta()));

  EXPECT_TRUE(tercero.Vive());
#ifndef _WIN32
  primero.Interrumpe();
  primero.Sigue();
#else
  // Windows runs a console's handler on a thread it starts in the process:
  // one held still takes it once it goes on.
  primero.Sigue();
  primero.Interrumpe();
#endif
  EXPECT_EQ(primero.Espera(), 130) << primero.Terminal();
  EXPECT_EQ(tercero.Espera(), 0) << tercero.Errores();
  EXPECT_FALSE(HayPaquetes(datos.Ruta()));
  EXPECT_TRUE(HayPaquetes(otros.Ruta()));
}

// A stop while it waits for the lock: nothing was written, the report says
// "detenido".
TEST_F(Cerrojo, SigintMientrasEspera) {
  CopiaEjemplo("016", datos.Ruta());
  const Fotos antes({datos.Ruta(), prog.Ruta()});
  CerrojoAjeno ajeno(prog.Ruta());
  const std::string informe = trabajo / "informe.json";
  Proceso lote(prog / kLote, Args(datos.Ruta(), true, informe), trabajo.Ruta());
  ASSERT_TRUE(lote.EsperaErrores(Espera())) << lote.Errores();
  lote.Interrumpe();
  EXPECT_EQ(lote.Espera(), 130) << lote.Errores();
  EXPECT_EQ(antes.Cambios(), "");
  InformeCon(informe, "detenido", 130);
}

// The data folder, held by another evaluation: refused at once after the
// sign-in, naming the folder, nothing written; with --espera it waits, and
// a stop signal ends the wait.
TEST_F(Cerrojo, CarpetaDeDatosOcupada) {
  CopiaEjemplo("016", datos.Ruta());
  const Fotos antes({datos.Ruta()});
  CerrojoAjeno ajeno(datos.Ruta());
  const std::string informe = trabajo / "informe.json";
  {
    Proceso lote(prog / kLote, Args(datos.Ruta(), false, informe), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 4);
    EXPECT_EQ(LineasDe(lote.Errores()), std::vector<std::string>{DatosOcupados(datos.Ruta())});
  }
  EXPECT_EQ(antes.Cambios(), "");
  const nlohmann::json j = InformeCon(informe, "rechazado", 4);
  EXPECT_EQ(j["archivos"].size(), 0u);
  // Windows' ends of a console (closing, logoff, shutdown) cannot be sent
  // to one process: there its Ctrl+C stops it.
#ifndef _WIN32
  const int estado = 143;
#else
  const int estado = 130;
#endif
  {
    Proceso lote(prog / kLote, Args(datos.Ruta(), true, informe), trabajo.Ruta());
    ASSERT_TRUE(lote.EsperaErrores(EsperaDatos(datos.Ruta()))) << lote.Errores();
#ifndef _WIN32
    lote.Senal(SIGTERM);
#else
    lote.Interrumpe();
#endif
    EXPECT_EQ(lote.Espera(), estado) << lote.Errores();
  }
  EXPECT_EQ(antes.Cambios(), "");
  InformeCon(informe, "detenido", estado);

  Proceso lote(prog / kLote, Args(datos.Ruta(), true), trabajo.Ruta());
  ASSERT_TRUE(lote.EsperaErrores(EsperaDatos(datos.Ruta()))) << lote.Errores();
  EXPECT_TRUE(lote.Vive());
  ajeno.Suelta();
  EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
  EXPECT_TRUE(HayPaquetes(datos.Ruta()));
}

// Two evaluations of one data folder from two program directories: the
// second is refused while the first runs (held still in its middle), and
// the first's packages are whole.
TEST_F(Cerrojo, UnaCarpetaDeDatosDesdeDosDirectorios) {
  ConjuntoGrande(datos.Ruta(), 100000);
  const DirTemporal prog2;
  PreparaPrograma(prog2.Ruta());
  const std::string informe = trabajo / "informe.json";
  // The data folder's lock is taken after the sign-in, before anything is
  // written there.
  const Fotos antes({datos.Ruta()});
  Proceso primero(prog / kLote, Args(datos.Ruta(), false, informe), trabajo.Ruta(),
                  {.terminal = kConTerminal});
  ASSERT_NO_FATAL_FAILURE(EnMarcha(primero, antes));
  primero.Detiene();
  {
    Proceso segundo(prog2 / kLote, Args(datos.Ruta(), false), trabajo.Ruta());
    EXPECT_EQ(segundo.Espera(), 4);
    EXPECT_EQ(LineasDe(segundo.Errores()), std::vector<std::string>{DatosOcupados(datos.Ruta())});
  }
  primero.Sigue();
  EXPECT_EQ(primero.Espera(), 0) << primero.Terminal();
  CompruebaInforme(InformeCon(informe, "consistente", 0), datos.Ruta(), prog.Ruta());
}

// A data folder that is the program directory: one lock serves both.
TEST_F(Cerrojo, CarpetaDeDatosQueEsElDirectorioDelPrograma) {
  CopiaEjemplo("016", prog.Ruta());
  Proceso lote(prog / kLote, Args(prog.Ruta(), false), trabajo.Ruta());
  EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
  EXPECT_TRUE(HayPaquetes(prog.Ruta()));
}

}  // namespace
}  // namespace zev::test
