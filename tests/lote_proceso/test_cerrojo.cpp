// One evaluation per program directory and per data folder, through real
// zev-lote processes: a second one is refused at once with status 4 naming
// the folder; with --espera it waits, then runs.
#ifndef _WIN32
#include <signal.h>
#include <sys/file.h>
#endif
#include <gtest/gtest.h>

#include "platform/codec.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

#ifndef _WIN32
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

TEST_F(Cerrojo, OcupadoSeRehusaAlInstanteYConEsperaCorreDespues) {
  CopiaEjemplo("016", datos.Ruta());
  const Fotos antes({datos.Ruta(), prog.Ruta()});
  CerrojoAjeno ajeno(prog.Ruta());

  // Refused while the lock is still held: it never waited for it.
  const std::string informe = trabajo / "informe.json";
  {
    Proceso lote(prog / "zev-lote", Args(datos.Ruta(), false, informe), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 4);
    EXPECT_EQ(LineasDe(lote.Errores()), std::vector<std::string>{Ocupado()});
  }
  EXPECT_EQ(antes.Cambios(), "");
  InformeCon(informe, "rechazado", 4);

  // With --espera: it says so, waits while the lock is held, and runs once
  // it is let go.
  Proceso lote(prog / "zev-lote", Args(datos.Ruta(), true), trabajo.Ruta());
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
  Proceso primero(prog / "zev-lote", Args(datos.Ruta(), false), trabajo.Ruta(), {.terminal = true});
  ASSERT_TRUE(primero.EsperaTerminal("Archivo 1 de 5")) << primero.Terminal();
  primero.Senal(SIGSTOP);

  {
    Proceso segundo(prog / "zev-lote", Args(otros.Ruta(), false), trabajo.Ruta());
    EXPECT_EQ(segundo.Espera(), 4);
    EXPECT_EQ(LineasDe(segundo.Errores()), std::vector<std::string>{Ocupado()});
  }
  Proceso tercero(prog / "zev-lote", Args(otros.Ruta(), true), trabajo.Ruta());
  ASSERT_TRUE(tercero.EsperaErrores(Espera())) << tercero.Errores();
  EXPECT_FALSE(HayPaquetes(otros.Ruta()));

  EXPECT_TRUE(tercero.Vive());
  primero.Senal(SIGINT);
  primero.Senal(SIGCONT);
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
  Proceso lote(prog / "zev-lote", Args(datos.Ruta(), true, informe), trabajo.Ruta());
  ASSERT_TRUE(lote.EsperaErrores(Espera())) << lote.Errores();
  lote.Senal(SIGINT);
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
    Proceso lote(prog / "zev-lote", Args(datos.Ruta(), false, informe), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 4);
    EXPECT_EQ(LineasDe(lote.Errores()), std::vector<std::string>{DatosOcupados(datos.Ruta())});
  }
  EXPECT_EQ(antes.Cambios(), "");
  const nlohmann::json j = InformeCon(informe, "rechazado", 4);
  EXPECT_EQ(j["archivos"].size(), 0u);
  {
    Proceso lote(prog / "zev-lote", Args(datos.Ruta(), true, informe), trabajo.Ruta());
    ASSERT_TRUE(lote.EsperaErrores(EsperaDatos(datos.Ruta()))) << lote.Errores();
    lote.Senal(SIGTERM);
    EXPECT_EQ(lote.Espera(), 143) << lote.Errores();
  }
  EXPECT_EQ(antes.Cambios(), "");
  InformeCon(informe, "detenido", 143);

  Proceso lote(prog / "zev-lote", Args(datos.Ruta(), true), trabajo.Ruta());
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
  Proceso primero(prog / "zev-lote", Args(datos.Ruta(), false, informe), trabajo.Ruta(), {.terminal = true});
  ASSERT_TRUE(primero.EsperaTerminal("Archivo 1 de 5")) << primero.Terminal();
  primero.Senal(SIGSTOP);
  {
    Proceso segundo(prog2 / "zev-lote", Args(datos.Ruta(), false), trabajo.Ruta());
    EXPECT_EQ(segundo.Espera(), 4);
    EXPECT_EQ(LineasDe(segundo.Errores()), std::vector<std::string>{DatosOcupados(datos.Ruta())});
  }
  primero.Senal(SIGCONT);
  EXPECT_EQ(primero.Espera(), 0) << primero.Terminal();
  CompruebaInforme(InformeCon(informe, "consistente", 0), datos.Ruta(), prog.Ruta());
}

// A data folder that is the program directory: one lock serves both.
TEST_F(Cerrojo, CarpetaDeDatosQueEsElDirectorioDelPrograma) {
  CopiaEjemplo("016", prog.Ruta());
  Proceso lote(prog / "zev-lote", Args(prog.Ruta(), false), trabajo.Ruta());
  EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
  EXPECT_TRUE(HayPaquetes(prog.Ruta()));
}

}  // namespace
}  // namespace zev::test
#else
ZEV_SOLO_POSIX(Cerrojo, OcupadoSeRehusaAlInstanteYConEsperaCorreDespues,
               "zev-lote run under a pseudo-terminal (forkpty), signalled and watched as a POSIX process")
ZEV_SOLO_POSIX(Cerrojo, DosProcesos,
               "zev-lote run under a pseudo-terminal (forkpty), signalled and watched as a POSIX process")
ZEV_SOLO_POSIX(Cerrojo, SigintMientrasEspera,
               "zev-lote run under a pseudo-terminal (forkpty), signalled and watched as a POSIX process")
ZEV_SOLO_POSIX(Cerrojo, CarpetaDeDatosOcupada,
               "zev-lote run under a pseudo-terminal (forkpty), signalled and watched as a POSIX process")
ZEV_SOLO_POSIX(Cerrojo, UnaCarpetaDeDatosDesdeDosDirectorios,
               "zev-lote run under a pseudo-terminal (forkpty), signalled and watched as a POSIX process")
ZEV_SOLO_POSIX(Cerrojo, CarpetaDeDatosQueEsElDirectorioDelPrograma,
               "zev-lote run under a pseudo-terminal (forkpty), signalled and watched as a POSIX process")
#endif
