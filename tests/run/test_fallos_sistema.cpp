// A run whose machine fails (its cryptographic library, its random source)
// ends with the failure's own message: the check of the report folders,
// which blames the data files ("Error de Definición") and ends the program,
// is for errors the data gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/codec.h"
#include "platform/vb.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"
#include "tests/support/sin_aleatorios.h"
#include "tests/support/sin_algoritmos.h"

namespace zev::test {
namespace {

namespace fs = std::filesystem;

const std::string kCoa = "20600000005001202411.01.txt";  // the example of source "030"

class FalloDelSistemaEnEjecucion : public EntornoEjecucion {
 protected:
  // The run over file 001 alone (Archivo001Solo), its report folders empty,
  // in a child process: `falla` spoils the machine for good
  // once the status shows a text beginning with `cuando` (empty: before the
  // run). The child ends with 0 when the run showed one box, holding
  // `texto`, and did not end the program; with 1, saying what it showed,
  // otherwise. With `duplicados`, the file's duplicate check is made; with
  // `coa`, the run is one over the example of source "030" instead, whose
  // duplicate check is dqvexe's.
  void CorreConFallo(const std::function<void()>& falla, const std::string& cuando, const std::string& texto,
                     bool duplicados = false, bool coa = false) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (coa) {
      Coa();
    } else {
      Archivo001Solo();
    }
    if (duplicados) sesion.aFuente[4] = "1";
    EXPECT_EXIT(
        {
          ui.Espera(vbOK);
          ui.Espera(vbOK);  // a second box would be the folders' check
          if (cuando.empty()) falla();
          host.alEstado = [&](const std::string& t) {
            if (!cuando.empty() && t.rfind(cuando, 0) == 0) falla();
          };
          Ev().cmdsiguiente_Click();
          std::string vistas;
          for (const Caja& c : ui.cajas) vistas += c.titulo + ": " + c.texto + "\n";
          std::fprintf(stderr, "%s%s", Cp1252ToUtf8(vistas).c_str(),
                       host.terminado ? "TerminaPrograma\n" : "");
          const bool bien =
              ui.cajas.size() == 1 && ui.cajas[0].texto.find(texto) != std::string::npos && !host.terminado;
          std::_Exit(bien ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }

  // The example of source "030", alone.
  void Coa() {
    Fuente("030");
    sesion.sRucConcepto = "99999999995";
    Datos("examples/030", "2024", "11");
  }
};

// The cipher of the first package finds no algorithm: error 5 with the
// library's own text.
TEST_F(FalloDelSistemaEnEjecucion, CifradoDelPrimerPaquete) {
  CorreConFallo(QuitaAlgoritmos, "Generando reportes",
                "La biblioteca criptográfica falló al cifrar el paquete");
}

#ifndef _WIN32
// The system gives no random bytes for the key of the content tags, which
// the record loop's first reading needs.
TEST_F(FalloDelSistemaEnEjecucion, SinNumerosAleatorios) {
  CorreConFallo(
      [] {
        if (!SinAleatorios()) std::_Exit(100);
      },
      "", "El sistema no da números aleatorios para la marca de contenido");
}
#else
ZEV_SOLO_POSIX_F(FalloDelSistemaEnEjecucion, SinNumerosAleatorios,
                 "C library calls replaced by symbol interposition")
#endif

#ifndef _WIN32
// The system stops giving random bytes once the record loop has drawn the
// key of its content tags: the duplicate check, whose keyed sum of lines
// draws a key of its own, fails as the machine's failure.
TEST_F(FalloDelSistemaEnEjecucion, SinNumerosAleatoriosTrasLaPrimeraLlamada) {
  CorreConFallo(
      [dado = false]() mutable {
        if (!std::exchange(dado, true) && !SinAleatorios()) std::_Exit(100);
      },
      "Analizando",
      "El sistema no da números aleatorios para la comprobación de duplicados: Función no implementada.",
      true);
}
#else
ZEV_SOLO_POSIX_F(FalloDelSistemaEnEjecucion, SinNumerosAleatoriosTrasLaPrimeraLlamada,
                 "C library calls replaced by symbol interposition")
#endif

#ifndef _WIN32
// The same in a "030" run: dqvexe, which inherits the refusal, fails and
// says why; the run tells the cause in Spanish, naming the file it checked.
TEST_F(FalloDelSistemaEnEjecucion, SinNumerosAleatoriosEnElVerificadorDeDuplicados) {
  CorreConFallo(
      [dado = false]() mutable {
        if (!std::exchange(dado, true) && !SinAleatorios()) std::_Exit(100);
      },
      "Analizando", "no pudo revisar el archivo '" + datos / kCoa + "': Función no implementada.", false,
      true);
}
#else
ZEV_SOLO_POSIX_F(FalloDelSistemaEnEjecucion, SinNumerosAleatoriosEnElVerificadorDeDuplicados,
                 "C library calls replaced by symbol interposition")
#endif

// A program folder that fills up as the record loop runs: dqvexe cannot
// write its database and output there, and the run says so with the cause
// (error 61), naming the file checked; never a missing output, nor the
// folders' check that blames the data.
TEST_F(FalloDelSistemaEnEjecucion, DiscoLlenoEnElVerificadorDeDuplicados) {
  Coa();
  auto m = Montaje::Pequeno(prog.Ruta(), Ocupado(prog.Ruta()) + (1 << 20));
  ZEV_EXIGE_MONTAJE(m);
  bool lleno = false;
  host.alEstado = [&](const std::string& t) {
    if (!lleno && t.rfind("Analizando", 0) == 0) lleno = m.Llena(prog / "relleno");
  };
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  ASSERT_TRUE(lleno);
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto,
            "El verificador de duplicados no pudo revisar el archivo '" + datos / kCoa + "': Disco lleno.");
  EXPECT_EQ(ui.cajas[0].titulo.rfind("ADVERTENCIA!Linea: ", 0), 0u) << ui.cajas[0].titulo;
  EXPECT_FALSE(host.terminado);
  for (const char* n : {"testdb.db", "__db.testdb.db", "testdb.out"}) EXPECT_FALSE(fs::exists(prog / n)) << n;
}

}  // namespace
}  // namespace zev::test
