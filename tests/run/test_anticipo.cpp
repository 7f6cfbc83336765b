// The digest, zip and duplicate check made beside the record loop are taken
// only for the file as it is when the run packs it: a rewrite of the same
// size whose times were put back (as cp -p, rsync -t or touch -r leave a
// file) never reaches a package, and the digest in a package's name is always
// the SHA-1 of what it holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/entorno.h"
#include "platform/vb.h"
#include "run/anticipo.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/paquetes.h"

namespace zev::test {
namespace {

const std::string k004 = "20600000005004202411.01.txt";

// Writes `bytes` over `ruta` in place (same file, as long as it was) and puts
// back its access and modification times.
void ReescribeConFechas(const std::string& ruta, const std::string& bytes) {
  struct stat antes {};
  ASSERT_EQ(::stat(ruta.c_str(), &antes), 0);
  ASSERT_EQ(static_cast<size_t>(antes.st_size), bytes.size());
  const int fd = ::open(ruta.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const ssize_t escritos = ::pwrite(fd, bytes.data(), bytes.size(), 0);
  ::close(fd);
  ASSERT_EQ(escritos, static_cast<ssize_t>(bytes.size()));
  const timespec tiempos[2] = {antes.st_atim, antes.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, ruta.c_str(), tiempos, 0), 0);
}

// Puts a new file of `bytes` in the place of `ruta`, with its times.
void ReemplazaConFechas(const std::string& ruta, const std::string& bytes) {
  const std::string nuevo = ruta + ".nuevo";
  EscribeArchivo(nuevo, bytes);
  struct stat antes {};
  ASSERT_EQ(::stat(ruta.c_str(), &antes), 0);
  const timespec tiempos[2] = {antes.st_atim, antes.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, nuevo.c_str(), tiempos, 0), 0);
  ASSERT_EQ(std::rename(nuevo.c_str(), ruta.c_str()), 0);
}

std::vector<std::string> Ocultos(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& n : Listado(dir))
    if (n.rfind(".zev-", 0) == 0) v.push_back(n);
  return v;
}

// Some text of `n` bytes, and the same with its first bytes changed.
std::string Texto(size_t n, char primero = 'a') {
  std::string t;
  for (size_t i = 0; t.size() < n; ++i) t += std::to_string(i * 7919) + (i % 11 == 0 ? "\n" : "|");
  t.resize(n);
  t[0] = primero;
  return t;
}

TEST(Anticipo, CambioPosteriorSegunElPasoDelSistemaDeArchivos) {
  struct Caso {
    timespec ctime, reloj;
    bool posterior;
  } casos[] = {
      {{100, 500'000'000}, {100, 500'000'000}, false},  // the same tick
      {{100, 500'000'000}, {100, 500'000'001}, true},
      {{100, 500'000'000}, {100, 499'999'999}, false},  // a file from the future
      {{100, 500'000'000}, {101, 0}, true},
      // No nanoseconds: stamps of 2 s, a change at 101.9 s reads 100 s.
      {{100, 0}, {101, 900'000'000}, false},
      {{100, 0}, {101, 999'999'999}, false},
      {{100, 0}, {102, 0}, true},
      {{101, 0}, {102, 0}, true},
      {{102, 0}, {103, 500'000'000}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.ctime.tv_sec) + "." + std::to_string(c.ctime.tv_nsec) + " ante " +
                 std::to_string(c.reloj.tv_sec) + "." + std::to_string(c.reloj.tv_nsec));
    EXPECT_EQ(Anticipo::CambioPosterior(c.ctime, c.reloj), c.posterior);
  }
}

// The file changed, or not, once the side work is done (or at once, before
// it can have finished): the digest and the zip go only with the file read.
TEST(Anticipo, SoloTomaLoHechoConElArchivoQueHay) {
  struct Caso {
    const char* nombre;
    std::function<void(const std::string& ruta, const std::string& otro)> cambia;
    bool alTerminar;  // after the zip exists; else right after the start
  } casos[] = {
      {"sin cambio", nullptr, true},
      {"reescrito con sus fechas", ReescribeConFechas, true},
      {"reemplazado con sus fechas", ReemplazaConFechas, true},
      {"reescrito con sus fechas en el mismo tick que al crearse", ReescribeConFechas, false},
  };
  const std::string original = Texto(300'000), otro = Texto(300'000, 'b');
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirTemporal dir, trabajo;
    const std::string ruta = dir / k004, destino = trabajo / "tomado.zip";
    EscribeArchivo(ruta, original);
    EscribeArchivo(trabajo / "original", original);
    {
      Anticipo a(ruta, true, dir.Ruta());
      if (c.alTerminar) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto hecho = [&] {
          for (const auto& n : Ocultos(dir.Ruta()))
            if (n.ends_with(".zip")) return true;
          return false;
        };
        while (!hecho() && std::chrono::steady_clock::now() < limite)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(hecho());
      }
      if (c.cambia) {
        c.cambia(ruta, otro);
        EXPECT_EQ(a.Digest(), "");
        EXPECT_FALSE(a.TomaZip({ruta}, destino));
        EXPECT_FALSE(ExisteArchivo(destino));
      } else {
        EXPECT_EQ(a.Digest(), Sha1sum(trabajo / "original"));
        ASSERT_TRUE(a.TomaZip({ruta}, destino));
        const Entradas e = AbreZip(destino, trabajo / "x");
        ASSERT_EQ(e.size(), 1u);
        EXPECT_TRUE(e.at(k004) == original);
      }
    }
    EXPECT_EQ(Ocultos(dir.Ruta()), std::vector<std::string>{});
  }
}

// The clock of the fixture, which runs `alLeer` at its first reading once
// armed.
class RelojGancho : public Reloj {
 public:
  FechaHora Ahora() const override {
    if (armado.exchange(false) && alLeer) alLeer();
    return FechaHora{2024, 12, 15, 9, 5, 7, 0};
  }
  mutable std::atomic<bool> armado{false};
  std::function<void()> alLeer;
};

// When, in the run over the example set of source 016 with a large file 004,
// that file is rewritten with its times put back.
enum class Momento {
  Nunca,
  EnElRecorrido,          // halfway through its records
  TrasLasVerificaciones,  // duplicate and integrity checks done
  TrasElDigest,           // its constancia being written
  TrasElPaquete,          // the next file selected
};

struct CasoCambio {
  const char* nombre;
  Momento momento;
  bool paqueteCambiado;  // its package holds the rewritten file
};

void PrintTo(const CasoCambio& c, std::ostream* os) { *os << c.nombre; }

class CambioConFechas : public EntornoEjecucion, public ::testing::WithParamInterface<CasoCambio> {
 protected:
  void SetUp() override {
    EntornoEjecucion::SetUp();
    env.reloj = &relojGancho;
  }

  RelojGancho relojGancho;
};

constexpr size_t kRegistros = 6000;

TEST_P(CambioConFechas, ElPaqueteGuardaElArchivoQueSuNombreResume) {
  const CasoCambio& caso = GetParam();
  Fuente("016");
  Datos("examples/016", "2024", "11");
  const std::string ruta = datos / k004;
  const std::string original = Archivo004(kRegistros);
  std::string cambiado = original;
  cambiado.replace(19, 7, std::to_string(1'000'000 + kRegistros));  // still consistent
  EscribeArchivo(ruta, original);

  int indice = -1, cambios = 0;
  auto cambia = [&] {
    ++cambios;
    ReescribeConFechas(ruta, cambiado);
  };
  host.alSeleccionar = [&](int i) {
    indice = i;
    if (caso.momento == Momento::TrasElPaquete && i == 4) cambia();
  };
  host.alEstado = [&](const std::string& t) {
    if (indice != 3) return;
    // The loop by blocks shows the last line of each.
    if (caso.momento == Momento::EnElRecorrido && cambios == 0 && t.rfind("Analizando Linea", 0) == 0 &&
        Val(t.substr(t.rfind(' '))) >= kRegistros / 2)
      cambia();
    if (t == "Generando reportes .....") {
      if (caso.momento == Momento::TrasLasVerificaciones) cambia();
      if (caso.momento == Momento::TrasElDigest) relojGancho.armado = true;
    }
  };
  relojGancho.alLeer = cambia;
  OpcionesRecorrido o;
  o.minimo = 64 << 10;  // file 004 alone
  Ev().UsaRecorrido(o);
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();

  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  EXPECT_EQ(cambios, caso.momento == Momento::Nunca ? 0 : 1);
  std::vector<std::string> paquetes;
  for (const auto& n : Listado(datos.Ruta()))
    if (n.size() == 40 + 24 && n.compare(40, 24, "20600000005004202411.zip") == 0) paquetes.push_back(n);
  ASSERT_EQ(paquetes.size(), 1u);
  const std::string& empaquetado = caso.paqueteCambiado ? cambiado : original;
  const Entradas e = AbrePaquete(datos / paquetes[0]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e.at(k004) == empaquetado)
      << "the package holds the " << (caso.paqueteCambiado ? "earlier" : "later") << " file";
  EscribeArchivo(trabajo / "empaquetado", empaquetado);
  EXPECT_EQ(paquetes[0].substr(0, 40), Sha1sum(trabajo / "empaquetado"));
  for (const std::string& dir : {prog.Ruta(), datos.Ruta()})
    EXPECT_EQ(Ocultos(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Momentos, CambioConFechas,
                         ::testing::Values(CasoCambio{"Nunca", Momento::Nunca, false},
                                           CasoCambio{"EnElRecorrido", Momento::EnElRecorrido, true},
                                           CasoCambio{"TrasLasVerificaciones", Momento::TrasLasVerificaciones,
                                                      true},
                                           CasoCambio{"TrasElDigest", Momento::TrasElDigest, true},
                                           CasoCambio{"TrasElPaquete", Momento::TrasElPaquete, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace zev::test
