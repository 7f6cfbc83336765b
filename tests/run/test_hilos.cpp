// A thread the system cannot start is a run-time error of the run, never the
// end of the program: neither when it is the first of the work beside the
// loop nor when another one of it already runs.
//
// Threads are refused as the system refuses them (EAGAIN), chosen by their
// number (tests/support/falla_hilo).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lectura.h"
#include "platform/errors.h"
#include "run/anticipo.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/falla_hilo.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

#ifndef _WIN32
// The zip's thread runs when the duplicate check's cannot be started, or the
// zip's own cannot: error 7, nothing left running, no report left.
TEST(Hilos, AnticipoSinHiloEsUnError) {
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    DirTemporal dir, programa;
    const std::string ruta = dir / "20600000005004202411.01.txt";
    EscribeArchivo(ruta, std::string(4 << 20, 'x'));
    ArchivoDelRun archivo(ruta);
    FallaHilo falla(k);
    const RuntimeError e = ErrorDe([&] { Anticipo a(archivo, true, dir.Ruta(), 1, programa.Ruta()); });
    EXPECT_EQ(e.Number(), 7);
    EXPECT_NE(e.Description().find("No se pudo iniciar un hilo"), std::string::npos) << e.Description();
    EXPECT_TRUE(falla.Fallo());  // the creation refused was asked for
    EXPECT_EQ(Listado(programa.Ruta()), std::vector<std::string>{});
    EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{"20600000005004202411.01.txt"});
  }
}
#else
ZEV_SOLO_POSIX(Hilos, AnticipoSinHiloEsUnError, "C library calls replaced by symbol interposition")
#endif

using HilosEnEjecucion = EntornoEjecucion;

#ifndef _WIN32
// The reading that confirms the record loop's is the run's first thread
// (small files, no duplicate check): refused, the run ends through its
// handler with error 7's own text alone. The report folders hold nothing
// yet, and their check, which blames the data files and ends the program,
// is not made for a failure of the machine.
TEST_F(HilosEnEjecucion, ConfirmacionSinHiloEsUnErrorDeLaEjecucion) {
  Archivo001Solo();
  ui.Espera(vbOK);
  FallaHilo falla(1);
  Ev().cmdsiguiente_Click();
  EXPECT_TRUE(falla.Fallo());
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_NE(ui.cajas[0].texto.find("No se pudo iniciar un hilo"), std::string::npos) << ui.cajas[0].texto;
  EXPECT_EQ(ui.cajas[0].titulo.rfind("ADVERTENCIA!", 0), 0u) << ui.cajas[0].titulo;
  EXPECT_FALSE(host.terminado);
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Error);
  EXPECT_TRUE(Listado(prog / kReportesCorrectos).empty());
}
#else
ZEV_SOLO_POSIX_F(HilosEnEjecucion, ConfirmacionSinHiloEsUnErrorDeLaEjecucion,
                 "C library calls replaced by symbol interposition")
#endif

}  // namespace
}  // namespace zev::test
