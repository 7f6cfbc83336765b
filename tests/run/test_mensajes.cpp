// What the user reads when the run cannot write: one message naming the file
// or folder and the cause, and no other box for the same failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/evaluacion.h"
#include "tests/run/soporte_run.h"
#include "tests/support/montaje.h"
#include "tests/support/nodos.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const char* const kSoloLectura = "Permiso denegado (solo lectura).";
const char* const kLleno = "Disco lleno.";

class Mensajes : public EntornoEjecucion {
 protected:
  void SetUp() override {
    EntornoEjecucion::SetUp();
    if (IsSkipped()) return;
    Fuente("016");
    Datos("examples/016", "2024", "11");
  }

  // Runs expecting exactly one box, which it returns.
  Caja EvaluaConUnMensaje() {
    ui.Espera(vbOK);
    Ev().cmdsiguiente_Click();
    EXPECT_EQ(ui.cajas.size(), 1u);
    EXPECT_FALSE(host.terminado);  // the folders' check does not blame the data
    EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Error);
    return ui.cajas.empty() ? Caja{} : ui.cajas[0];
  }

  static void EsAdvertencia(const Caja& c) {
    EXPECT_EQ(c.botones, vbExclamation);
    EXPECT_EQ(c.titulo.rfind("ADVERTENCIA!Linea: ", 0), 0u) << c.titulo;
  }

  std::string Sumario() const { return datos / "20600000005RepSum.txt"; }
  std::string Prog(const std::string& relativo) const { return prog / relativo; }
};

TEST_F(Mensajes, ReadOnlyOriginFolderNamesTheSummary) {
  auto m = Montaje::SoloLectura(datos.Ruta());
  ZEV_EXIGE_MONTAJE(m);
  const Caja c = EvaluaConUnMensaje();
  EXPECT_EQ(c.texto, "No se pudo escribir el archivo '" + Sumario() + "': " + kSoloLectura);
  EsAdvertencia(c);
}

TEST_F(Mensajes, FullOriginFolderNamesTheSummary) {
  auto m = Montaje::Pequeno(datos.Ruta(), 256 * 1024);
  ZEV_EXIGE_MONTAJE(m);
  ASSERT_TRUE(m.Llena(datos / "relleno"));
  const Caja c = EvaluaConUnMensaje();
  EXPECT_EQ(c.texto, "No se pudo escribir el archivo '" + Sumario() + "': " + kLleno);
  EsAdvertencia(c);
}

TEST_F(Mensajes, ReadOnlyProgramFolderNamesTheReportFolder) {
  auto m = Montaje::SoloLectura(prog.Ruta());
  ZEV_EXIGE_MONTAJE(m);
  const Caja c = EvaluaConUnMensaje();
  EXPECT_EQ(c.texto, "No se pudo crear la carpeta '" + Prog(kErroresEncontrados) + "': " + kSoloLectura);
  EsAdvertencia(c);
}

TEST_F(Mensajes, ReadOnlyReportFolderNamesTheListingItCannotDelete) {
  fs::create_directories(Prog(kErroresEncontrados));
  EscribeArchivo(Prog(kErroresEncontrados) + "/error_viejo.txt", "x");
  auto m = Montaje::SoloLectura(Prog(kErroresEncontrados));
  ZEV_EXIGE_MONTAJE(m);
  const Caja c = EvaluaConUnMensaje();
  EXPECT_EQ(c.texto, "No se pudo borrar el archivo '" + Prog(kErroresEncontrados) + "/error_viejo.txt': " +
                         kSoloLectura);
  EsAdvertencia(c);
}

TEST_F(Mensajes, ReadOnlyConstanciaFolderNamesTheConstancia) {
  fs::create_directories(Prog(kReportesCorrectos));
  auto m = Montaje::SoloLectura(Prog(kReportesCorrectos));
  ZEV_EXIGE_MONTAJE(m);
  const Caja c = EvaluaConUnMensaje();
  const std::string primero = fs::path(host.archivos[0]).filename().string();
  EXPECT_EQ(c.texto, "No se pudo escribir el archivo '" + Prog(kReportesCorrectos) + "/" + primero + "': " +
                         kSoloLectura);
  EsAdvertencia(c);
}

// The folder turns read-only once the constancias are written: the PDF that
// cannot be written is named, and no text speaks of open PDF files.
TEST_F(Mensajes, UnwritablePdfIsNamed) {
  std::optional<Montaje> m;
  host.alEstado = [&](const std::string& t) {
    if (t.rfind("Termin", 0) == 0 && !m) m.emplace(Montaje::SoloLectura(Prog(kReportesCorrectos)));
  };
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  ASSERT_TRUE(m.has_value());
  ZEV_EXIGE_MONTAJE(*m);
  ASSERT_EQ(ui.cajas.size(), 1u);
  const std::string primero = fs::path(host.archivos[0]).filename().string();
  EXPECT_EQ(ui.cajas[0].texto, "No se pudo escribir el archivo '" + Prog(kReportesCorrectos) + "/" + primero +
                                   ".pdf': " + kSoloLectura);
  EsAdvertencia(ui.cajas[0]);
  EXPECT_FALSE(host.terminado);
}

// Disk full while the parameter sets are deciphered into the program folder:
// one message with the cause, no second try, no temporary left behind.
TEST_F(Mensajes, FullProgramFolderStopsAtTheFirstParameterSet) {
  auto m = Montaje::Pequeno(prog.Ruta(), Ocupado(prog.Ruta()) + 64 * 1024);
  ZEV_EXIGE_MONTAJE(m);
  ASSERT_TRUE(m.Llena(Prog("relleno")));
  const std::vector<std::string> antes = Listado(prog.Ruta());
  const Caja c = EvaluaConUnMensaje();
  EXPECT_EQ(c.texto, "No se pudo descomprimir el archivo '" + Prog("Prmtrs.zip") + "' en la carpeta '" +
                         prog.Ruta() + "': " + kLleno);
  EsAdvertencia(c);
  // Only the (empty) report folders were added.
  std::vector<std::string> esperado = antes;
  esperado.push_back(kErroresEncontrados);
  esperado.push_back(kResumenArchivos);
  std::sort(esperado.begin(), esperado.end());
  EXPECT_EQ(Listado(prog.Ruta()), esperado);
}

#ifndef _WIN32
// A listed data file that became a FIFO before "&Evaluar": the run does not
// wait for a writer (the case runs in a process of its own, with a
// deadline), it stops with one message naming it and what it is, and leaves
// it where it is.
TEST_F(Mensajes, DataFileThatBecameAFifoIsRefusedAtOnce) {
  const std::string ruta = host.archivos[0];
  fs::remove(ruta);
  HazFifo(ruta);
  EnProcesoPropio(60, [&] {
    const Caja c = EvaluaConUnMensaje();
    EXPECT_EQ(c.texto, "No se pudo leer el archivo '" + ruta + "': no es un archivo, es una tubería (FIFO).");
    EsAdvertencia(c);
  });
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(ruta)));
}
#else
ZEV_SOLO_POSIX_F(Mensajes, DataFileThatBecameAFifoIsRefusedAtOnce, "FIFOs, sockets and devices in a folder")
#endif

}  // namespace
}  // namespace zev::test
