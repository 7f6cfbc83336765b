// A run whose machine fails (its cryptographic library, its random source)
// ends with the failure's own message: the check of the report folders,
// which blames the data files ("Error de Definición") and ends the program,
// is for errors the data gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "platform/codec.h"
#include "platform/vb.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/sin_aleatorios.h"
#include "tests/support/sin_algoritmos.h"

namespace zev::test {
namespace {

class FalloDelSistemaEnEjecucion : public EntornoEjecucion {
 protected:
  // The run over file 001 alone (Archivo001Solo), its report folders empty,
  // in a child process: `falla` spoils the machine for good
  // once the status shows a text beginning with `cuando` (empty: before the
  // run). The child ends with 0 when the run showed one box, holding
  // `texto`, and did not end the program; with 1, saying what it showed,
  // otherwise. With `duplicados`, the file's duplicate check is made.
  void CorreConFallo(const std::function<void()>& falla, const std::string& cuando, const std::string& texto,
                     bool duplicados = false) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Archivo001Solo();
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
};

// The cipher of the first package finds no algorithm: error 5 with the
// library's own text.
TEST_F(FalloDelSistemaEnEjecucion, CifradoDelPrimerPaquete) {
  CorreConFallo(QuitaAlgoritmos, "Generando reportes",
                "La biblioteca criptográfica falló al cifrar el paquete");
}

// The system gives no random bytes for the key of the content tags, which
// the record loop's first reading needs.
TEST_F(FalloDelSistemaEnEjecucion, SinNumerosAleatorios) {
  CorreConFallo(
      [] {
        if (!SinAleatorios()) std::_Exit(100);
      },
      "", "El sistema no da números aleatorios para la marca de contenido");
}

// The system stops giving random bytes once the record loop has drawn the
// key of its content tags: the duplicate check, whose keyed sum of lines
// draws a key of its own, fails as the machine's failure.
TEST_F(FalloDelSistemaEnEjecucion, SinNumerosAleatoriosTrasLaPrimeraLlamada) {
  CorreConFallo(
      [dado = false]() mutable {
        if (!std::exchange(dado, true) && !SinAleatorios()) std::_Exit(100);
      },
      "Analizando", "El sistema no da números aleatorios para la comprobación de duplicados", true);
}

}  // namespace
}  // namespace zev::test
