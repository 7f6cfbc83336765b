// A thread the system cannot start is a run-time error of the run, never the
// end of the program: neither when it is the first of the work beside the
// loop nor when another one of it already runs.
//
// Threads are refused by standing in for pthread_create in this test program
// alone: a creation chosen by its number fails as the system fails it
// (EAGAIN); every other one is passed on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/lectura.h"
#include "platform/errors.h"
#include "run/anticipo.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"

namespace {

std::atomic<int> creados{0};    // threads asked for so far
std::atomic<int> rechazado{0};  // the number of the one refused; 0: none

}  // namespace

extern "C" int pthread_create(pthread_t* hilo, const pthread_attr_t* atributos, void* (*inicio)(void*),
                              void* argumento) {
  using Crea = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Crea real = reinterpret_cast<Crea>(::dlsym(RTLD_NEXT, "pthread_create"));
  if (++creados == rechazado.load()) return EAGAIN;
  return real(hilo, atributos, inicio, argumento);
}

namespace zev::test {
namespace {

// The `k`-th thread asked for from now on is refused.
void RechazaElHilo(int k) { rechazado = creados.load() + k; }

class Hilos : public ::testing::Test {
 protected:
  void TearDown() override { rechazado = 0; }
};

// The zip's thread runs when the duplicate check's cannot be started, or the
// zip's own cannot: error 7, nothing left running, no report left.
TEST_F(Hilos, AnticipoSinHiloEsUnError) {
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    DirTemporal dir, programa;
    const std::string ruta = dir / "20600000005004202411.01.txt";
    EscribeArchivo(ruta, std::string(4 << 20, 'x'));
    ArchivoDelRun archivo(ruta);
    const int antes = creados.load();
    RechazaElHilo(k);
    const RuntimeError e = ErrorDe([&] { Anticipo a(archivo, true, dir.Ruta(), 1, programa.Ruta()); });
    EXPECT_EQ(e.Number(), 7);
    EXPECT_NE(e.Description().find("No se pudo iniciar un hilo"), std::string::npos) << e.Description();
    EXPECT_EQ(creados.load() - antes, k);  // the creation refused was asked for
    EXPECT_EQ(Listado(programa.Ruta()), std::vector<std::string>{});
    EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{"20600000005004202411.01.txt"});
  }
}

class HilosEnEjecucion : public EntornoEjecucion {
 protected:
  void TearDown() override {
    rechazado = 0;
    EntornoEjecucion::TearDown();
  }
};

// The reading that confirms the record loop's is the run's first thread
// (small files, no duplicate check): refused, the run ends through its
// handler with error 7's own text (then the handler's check of the report
// folders, which hold nothing yet).
TEST_F(HilosEnEjecucion, ConfirmacionSinHiloEsUnErrorDeLaEjecucion) {
  Fuente("016");
  sesion.aFuente[4] = "0";  // no duplicate check
  Datos("examples/016", "2024", "11");
  host.archivos.resize(1);
  OpcionesRecorrido o;
  o.minimo = int64_t{1} << 40;
  Ev().UsaRecorrido(o);
  ui.Espera(vbOK);
  ui.Espera(vbOK);
  RechazaElHilo(1);
  Ev().cmdsiguiente_Click();
  ASSERT_EQ(ui.cajas.size(), 2u);
  EXPECT_NE(ui.cajas[0].texto.find("No se pudo iniciar un hilo"), std::string::npos) << ui.cajas[0].texto;
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Error);
  EXPECT_TRUE(Listado(prog / kReportesCorrectos).empty());
}

}  // namespace
}  // namespace zev::test
