// A run killed (SIGKILL) at any of its events leaves nothing partial under a
// final name: in the origin only the data files as they were, the summary
// as one whole earlier state of it (whole lines the run wrote, in order)
// and packages that decipher and unzip to exactly what the whole run packs;
// in the report folders only constancias, listings and PDFs byte for byte
// as the whole run writes them; no hidden scratch file anywhere.
//
// Each run is a child process of the test: its events (every read of a file,
// every message box, every call to the main window) are counted in a first,
// whole run, and a child is then killed at event k for every k (or, for a
// long run, at a spread of them).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/archivos.h"
#include "platform/entorno.h"
#include "platform/ui.h"
#include "run/evaluacion.h"
#include "tests/run/soporte_fuentes.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/paquetes.h"
#include "tests/support/posix.h"

#ifndef _WIN32
namespace fs = std::filesystem;

namespace zev::test {
namespace {

constexpr long kMaximoMuertes = 400;  // kills of one run at most, spread over its events

// The events of a child run; at event `muerte` the child dies.
struct Eventos {
  std::atomic<long> n{0};
  long muerte = 0;
  void Uno() {
    if (++n == muerte) ::raise(SIGKILL);
  }
};

// The main window of a child run: every call is an event.
class HostContado : public HostDoble {
 public:
  HostContado(const HostDoble& h, Eventos& e) : HostDoble(h), e_(e) {}
  std::vector<std::string> Archivos() const override { return (e_.Uno(), HostDoble::Archivos()); }
  std::string DirectorioOrigen() const override { return (e_.Uno(), HostDoble::DirectorioOrigen()); }
  std::string Anho() const override { return (e_.Uno(), HostDoble::Anho()); }
  std::string Mes() const override { return (e_.Uno(), HostDoble::Mes()); }
  bool Transporte() const override { return (e_.Uno(), HostDoble::Transporte()); }
  bool ServTransporte() const override { return (e_.Uno(), HostDoble::ServTransporte()); }
  void Ejecutando(bool x) override { e_.Uno(), HostDoble::Ejecutando(x); }
  void SeleccionaArchivo(int i) override { e_.Uno(), HostDoble::SeleccionaArchivo(i); }
  void Estado(const std::string& t) override { e_.Uno(), HostDoble::Estado(t); }
  void EstadoArchivo(const std::string& t) override { e_.Uno(), HostDoble::EstadoArchivo(t); }
  void MuestraProgreso(double p, const std::string& t) override {
    e_.Uno(), HostDoble::MuestraProgreso(p, t);
  }
  void ProcesarEventos() override { e_.Uno(), HostDoble::ProcesarEventos(); }
  void OcultaProgreso() override { e_.Uno(), HostDoble::OcultaProgreso(); }
  void EstadoCopia(const std::string& t) override { e_.Uno(), HostDoble::EstadoCopia(t); }
  void MuestraResultados(const std::string& a, const std::string& b, const std::string& c) override {
    e_.Uno(), HostDoble::MuestraResultados(a, b, c);
  }
  void TerminaPrograma() override { e_.Uno(), HostDoble::TerminaPrograma(); }

 private:
  Eventos& e_;
};

// The boxes of a child run: each an event, each answered OK.
class UiContada : public ServiciosUI {
 public:
  explicit UiContada(Eventos& e) : e_(e) {}
  int MsgBox(const std::string&, int, const std::string&) override { return (e_.Uno(), vbOK); }
  bool AbrirAsociado(const std::string&) override { return (e_.Uno(), true); }
  void ProcesarEventos() override { e_.Uno(); }

 private:
  Eventos& e_;
};

// What the whole run leaves, and what it writes on its way.
struct Referencia {
  long eventos = 0;
  std::map<std::string, Entradas> paquetes;     // origin: package -> entries
  std::string sumario;                          // name of the summary in the origin
  std::string sumarioFinal;                     // its last state ("" when the run writes none)
  // Whether it stands under its name at any event: a consistent "016" set's
  // summary is named once the set is done and goes as soon as its package
  // is named, with no event between.
  bool sumarioALaVista = true;
  std::map<std::string, std::string> reportes;  // "folder/name" -> bytes, texts and PDFs
  std::set<std::string> programa;               // the program directory after the run
};

const char* const kCarpetas[] = {kReportesCorrectos, kErroresEncontrados, kReportesErrados};

class Muerte : public EjemploFuente {
 protected:
  void Prepara016() {
    caso = Caso{"016", "20600000005", "", "2024", "11", 5, "", {}};
    Fuente("016");
    carpeta = "016";
    ref.sumario = "20600000005RepSum.txt";
    ref.sumarioALaVista = false;
  }
  void Prepara016Errores() {
    Prepara016();
    carpeta = "016-errores";
    ref.sumarioALaVista = true;
  }
  void Prepara031() {
    caso = Caso{"031", "99999999993", "", "2024", "11", 8, "", {}};
    Ingresa(caso);
    carpeta = "031";
    ref.sumario = "BF_20600000005_15122024_090507.C01";
  }

  // File 004 large enough for the work beside the record loop, which the
  // run does for it: its zip, its duplicate check and the loop by blocks.
  void Prepara016AlLado() {
    Prepara016();
    grande = Archivo004(3000);
    recorrido.hilos = 2;
    recorrido.bloque = 64 << 10;
    recorrido.minimo = 64 << 10;
  }

  // The origin holds the data files alone, as the example set has them
  // (with the large file 004 when there is one).
  void Restaura() {
    for (const auto& f : Listado(datos.Ruta())) fs::remove_all(datos / f);
    if (caso.fuente == "031")
      Lista(caso, carpeta);
    else
      Datos("examples/" + carpeta, caso.anho, caso.mes);
    if (!grande.empty()) EscribeArchivo(datos / "20600000005004202411.01.txt", grande);
    originales.clear();
    for (const auto& f : Listado(datos.Ruta())) originales[f] = LeeArchivo(datos / f);
  }

  // A run in a child process killed at event `muerte` (0: never): false
  // when it was killed. A whole run (muerte 0) counts its events into
  // ref.eventos and keeps its text constancias as they stand at the end.
  bool Corre(long muerte) {
    Restaura();
    const std::string cuenta = trabajo / "eventos";
    fs::remove(cuenta);
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      Eventos e;
      e.muerte = muerte;
      HostContado h(host, e);
      UiContada u(e);
      if (muerte == 0)
        h.alEstado = [&](const std::string& t) {
          if (t.rfind("Termin", 0) != 0) return;
          const std::string c = prog / kReportesCorrectos;
          for (const auto& n : Listado(c)) fs::copy_file(c + "/" + n, trabajo / ("texto_" + n));
          if (ExisteArchivo(datos / ref.sumario)) fs::copy_file(datos / ref.sumario, trabajo / "sumario");
        };
      const test::LectorVigilado vigilado([&](int) { e.Uno(); });
      Entorno entorno = env;
      entorno.ui = &u;
      entorno.lector = &vigilado;
      {
        Evaluacion ev(entorno, sesion, catalogo, h);
        ev.UsaRecorrido(recorrido);
        ev.cmdsiguiente_Click();
      }
      EscribeArchivo(cuenta, std::to_string(e.n.load()));
      ::_exit(0);
    }
    int estado = 0;
    EXPECT_EQ(::waitpid(hijo, &estado, 0), hijo);
    if (WIFSIGNALED(estado)) {
      EXPECT_EQ(WTERMSIG(estado), SIGKILL);
      return false;
    }
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    if (muerte == 0) ref.eventos = std::stol(LeeArchivo(cuenta));
    return true;
  }

  // The whole run, the reference every killed one is held to.
  void Referencia0() {
    ASSERT_TRUE(Corre(0));
    ASSERT_GT(ref.eventos, 20);
    for (const auto& f : Listado(datos.Ruta()))
      if (f.ends_with(".zip")) ref.paquetes[f] = AbrePaquete(datos / f);
    // The summary's last state: as the run left it at its end, or as its
    // package holds it when the run packed it then.
    if (ExisteArchivo(trabajo / "sumario")) ref.sumarioFinal = LeeArchivo(trabajo / "sumario");
    for (const auto& [nombre, entradas] : ref.paquetes)
      if (entradas.count(ref.sumario) != 0) ref.sumarioFinal = entradas.at(ref.sumario);
    for (const char* c : kCarpetas)
      for (const auto& n : Listado(prog / c))
        ref.reportes[std::string(c) + "/" + n] = LeeArchivo(prog / c + "/" + n);
    for (const auto& f : Listado(trabajo.Ruta()))
      if (f.rfind("texto_", 0) == 0)
        ref.reportes[std::string(kReportesCorrectos) + "/" + f.substr(6)] = LeeArchivo(trabajo / f);
    ASSERT_GT(ref.reportes.size(), 1u);
    for (const auto& n : Listado(prog.Ruta())) ref.programa.insert(n);
  }

  // Everything under a name after a run killed at event k.
  void CompruebaRestos(long k) {
    SCOPED_TRACE("muerte en el evento " + std::to_string(k) + " de " + std::to_string(ref.eventos));
    for (const auto& f : Listado(datos.Ruta())) {
      if (f == ref.sumario) {
        // A whole earlier state: the first lines of the last one.
        const std::string s = LeeArchivo(datos / f);
        EXPECT_TRUE(!s.empty() && s.ends_with("\r\n") && ref.sumarioFinal.rfind(s, 0) == 0) << s;
        ++sumarios;
      } else if (ref.paquetes.count(f) != 0) {
        EXPECT_EQ(AbrePaquete(datos / f), ref.paquetes.at(f)) << f;
        ++paquetes;
      } else {
        const auto original = originales.find(f);
        EXPECT_TRUE(original != originales.end() && LeeArchivo(datos / f) == original->second)
            << "left in the origin: " << f;
      }
    }
    for (const char* c : kCarpetas)
      for (const auto& n : ExisteDirectorio(prog / c) ? Listado(prog / c) : std::vector<std::string>{}) {
        const std::string clave = std::string(c) + "/" + n;
        const auto r = ref.reportes.find(clave);
        const std::string bytes = LeeArchivo(prog / clave);
        fs::remove(prog / clave);
        // The duplicate check's listing of a file that has none, whole and
        // empty, which the run removes once the check is over.
        if (r == ref.reportes.end() && n.rfind("duplic_", 0) == 0 && bytes.empty()) continue;
        EXPECT_TRUE(r != ref.reportes.end() && bytes == r->second) << "left: " << clave;
        if (r != ref.reportes.end()) ++reportes;
      }
    for (const auto& n : Listado(prog.Ruta()))
      if (ref.programa.count(n) == 0) {
        EXPECT_NE(n[0], '.') << "left in the program directory: " << n;
        fs::remove_all(prog / n);
      }
  }

  // Kills the run at each of its events (or a spread of them) and checks
  // what each kill left.
  void MataEnCadaEvento() {
    ASSERT_NO_FATAL_FAILURE(Referencia0());
    const long paso = (ref.eventos + kMaximoMuertes - 1) / kMaximoMuertes;
    long muertes = 0;
    for (long k = 1; k <= ref.eventos; k += paso) {
      if (Corre(k)) continue;  // the run ended before event k (another order of its threads)
      ++muertes;
      CompruebaRestos(k);
      if (HasFailure()) break;
    }
    EXPECT_GT(muertes, ref.eventos / paso / 2);
    // The kills fell on every kind of state the run goes through.
    EXPECT_EQ(sumarios > 0, ref.sumarioALaVista && !ref.sumarioFinal.empty());
    EXPECT_EQ(paquetes > 0, !ref.paquetes.empty());
    EXPECT_GT(reportes, 0);
  }

  Caso caso;
  std::string carpeta;
  std::string grande;  // file 004 when the example's is replaced
  OpcionesRecorrido recorrido;
  std::map<std::string, std::string> originales;  // the data files: name -> bytes
  Referencia ref;
  int sumarios = 0, paquetes = 0, reportes = 0;  // found whole after a kill
};

TEST_F(Muerte, Ejemplo016) {
  Prepara016();
  MataEnCadaEvento();
}

// The zip and the duplicate check made beside the record loop of file 004.
TEST_F(Muerte, Ejemplo016AlLado) {
  Prepara016AlLado();
  MataEnCadaEvento();
}

// Every file with errors: listings, the constancia of inconsistent
// information and its PDF.
TEST_F(Muerte, Ejemplo016Errores) {
  Prepara016Errores();
  MataEnCadaEvento();
}

TEST_F(Muerte, Ejemplo031) {
  Prepara031();
  MataEnCadaEvento();
}

}  // namespace
}  // namespace zev::test
#else
ZEV_SOLO_POSIX(Muerte, Ejemplo016, "a run killed in a forked child (fork, SIGKILL)")
ZEV_SOLO_POSIX(Muerte, Ejemplo016AlLado, "a run killed in a forked child (fork, SIGKILL)")
ZEV_SOLO_POSIX(Muerte, Ejemplo016Errores, "a run killed in a forked child (fork, SIGKILL)")
ZEV_SOLO_POSIX(Muerte, Ejemplo031, "a run killed in a forked child (fork, SIGKILL)")
#endif
