// The names the run gives its tools or unpacks its tables under in the
// program folder: a FIFO at one of them stops the run with error 75 naming
// it, never a wait, and stays. Each run goes in a child process that an
// alarm ends should it wait, so that a run that hangs fails its test.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/codec.h"
#include "platform/errors.h"
#include "platform/vb.h"
#include "tests/run/soporte_fuentes.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

struct NombreDeTrabajo {
  const char* nombre;  // in the program folder
  const char* fuente;  // "030": dqvexe's; "016": the integrity check's and the tables'
};
void PrintTo(const NombreDeTrabajo& n, std::ostream* os) { *os << n.nombre; }

const NombreDeTrabajo kNombres[] = {
    {"testdb.out", "030"},          {"testdb.db", "030"},
    {"__db.testdb.db", "030"},      {"kmxpadre.db", "016"},
    {"kmxhijo.db", "016"},          {"__db.kmxhijo2.db", "016"},
    {"RelacionModelos.txt", "016"}, {"RelacionEstruct.txt", "016"},
    {"DuplicadoIR.txt", "016"},     {"tp.zip", "016"},
    {"ParametrosZEV.txt", "016"},
};

// The consistent example set of source "030", signed in to as the sign-in
// leaves it.
const Caso kCaso030{"030", "99999999995", "Comprobantes de Adquisición", "2024", "11", 1, "", {}};

class Trabajo : public EjemploFuente, public ::testing::WithParamInterface<NombreDeTrabajo> {};

#ifndef _WIN32
TEST_P(Trabajo, FifoDetieneLaEjecucionNombrandolo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const NombreDeTrabajo& n = GetParam();
  if (std::string(n.fuente) == "030") {
    Ingresa(kCaso030);
    ASSERT_NO_FATAL_FAILURE(Lista(kCaso030, "030"));
  } else {
    Fuente("016");
    Datos("examples/016", "2024", "11");
  }
  const std::string fifo = prog / n.nombre;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string texto = "No se puede crear el archivo temporal: '" + RutaParaMensaje(fifo) +
                            "' no es un archivo. Quítelo y vuelva a intentarlo.";
  EXPECT_EXIT(
      {
        // A run that waits on the FIFO ends here, with the tools it started
        // (which hold this process's descriptors).
        ::setpgid(0, 0);
        ::signal(SIGALRM, [](int) { ::kill(0, SIGKILL); });
        ::alarm(60);
        ui.Espera(vbOK);
        ui.Espera(vbOK);  // a second box would be another failure or the folders' check
        Ev().cmdsiguiente_Click();
        struct stat st {};
        const bool queda = ::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        std::string vistas;
        for (const Caja& c : ui.cajas) vistas += c.titulo + ": " + c.texto + "\n";
        std::fprintf(stderr, "%s%s%s", Cp1252ToUtf8(vistas).c_str(),
                     host.terminado ? "TerminaPrograma\n" : "", queda ? "" : "the FIFO is gone\n");
        const bool bien = ui.cajas.size() == 1 && ui.cajas[0].texto == texto &&
                          ui.cajas[0].titulo.rfind("ADVERTENCIA!", 0) == 0 && !host.terminado && queda &&
                          Ev().Estado().fin == EstadoEvaluacion::Fin::Error && Ev().Estado().paquetes.empty();
        // The folders of this process, which ends without its destructors.
        for (const DirTemporal* d : {&prog, &datos, &trabajo}) fs::remove_all(d->Ruta());
        std::_Exit(bien ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#else
TEST_P(Trabajo, FifoDetieneLaEjecucionNombrandolo) { GTEST_SKIP() << "POSIX only: fork and signals"; }
#endif

INSTANTIATE_TEST_SUITE_P(Nombres, Trabajo, ::testing::ValuesIn(kNombres), [](const auto& info) {
  std::string s;
  for (const char c : std::string(info.param.nombre))
    s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
});

}  // namespace
}  // namespace zev::test
