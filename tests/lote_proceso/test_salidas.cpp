// What the real zev-lote process writes on its streams: the progress line on
// a terminal and nowhere else, the report on standard output alone, and a
// report written through a FIFO or a link.
#ifndef _WIN32
#include <poll.h>
#endif
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "platform/codec.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const std::string kConsistentes = Cp1252ToUtf8(
    "Archivos Consistentes: Los archivos evaluados son válidos, a continuación inserte y seleccione el "
    "medio magnético donde serán grabados para su presentación en la VANTO.");

class Salidas : public ::testing::Test {
 protected:
  void SetUp() override { PreparaPrograma(prog.Ruta()); }
  std::vector<std::string> Args(std::vector<std::string> mas) const {
    std::vector<std::string> v{"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11"};
    v.insert(v.end(), mas.begin(), mas.end());
    v.push_back(datos.Ruta());
    return v;
  }
  DirTemporal prog, datos, trabajo;
};

// No control character but the line ends.
bool SinControles(const std::string& s) {
  for (unsigned char c : s)
    if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
  return true;
}

#ifndef _WIN32
// On a terminal: the line "Archivo i de n (p%): nombre" rewritten in place,
// at most ten times a second, and cleared before the verdict.
TEST_F(Salidas, ProgresoEnUnaTerminal) {
  ConjuntoGrande(datos.Ruta(), 100000);
  const auto inicio = std::chrono::steady_clock::now();
  Proceso lote(prog / kLote, Args({}), trabajo.Ruta(), {.terminal = true});
  EXPECT_EQ(lote.Espera(), 0) << lote.Terminal();
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  const std::string& t = lote.Terminal();

  static const std::regex dibujo(
      "\rArchivo ([1-5]) de 5 \\(([0-9]+)%\\): (20600000005[0-9]{3}202411\\.01\\.txt)\x1b\\[K");
  const std::string fin = "\r\x1b[K" + kConsistentes + "\n";
  ASSERT_TRUE(t.ends_with(fin)) << t;
  const std::string dibujos = t.substr(0, t.size() - fin.size());
  int n = 0;
  std::string archivos;
  for (auto it = std::sregex_iterator(dibujos.begin(), dibujos.end(), dibujo); it != std::sregex_iterator();
       ++it) {
    ++n;
    const int i = std::stoi((*it)[1]);
    // The window's bar: set for a file just before it is selected.
    const int porcentaje = std::stoi((*it)[2]);
    EXPECT_TRUE(porcentaje == (i - 1) * 25 || porcentaje == i * 25) << it->str();
    EXPECT_EQ((*it)[3].str(), "20600000005" + std::string("00") + std::to_string(i) + "202411.01.txt");
    archivos += (*it)[1].str();
  }
  EXPECT_EQ(std::regex_replace(dibujos, dibujo, ""), "") << "more than the line: " << t;
  // The first file at once, the large one while it is checked.
  EXPECT_EQ(archivos.substr(0, 1), "1");
  EXPECT_NE(archivos.find('4'), std::string::npos) << archivos;
  EXPECT_LE(n, 1 + static_cast<int>(segundos * 10)) << n << " drawings in " << segundos << " s";
}

#else
ZEV_SOLO_POSIX_F(Salidas, ProgresoEnUnaTerminal, "a pseudo-terminal (on Windows a console)")
#endif

// Not a terminal, or --silencioso: no progress, no control character (a
// terminal shows the first file's line at once).
TEST_F(Salidas, SinProgresoEnUnArchivoNiSilencioso) {
  CopiaEjemplo("016", datos.Ruta());
  {
    Proceso lote(prog / kLote, Args({}), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
    EXPECT_EQ(lote.Errores(), kConsistentes + "\n");
    EXPECT_TRUE(SinControles(lote.Errores()));
  }
#ifndef _WIN32  // on a pseudo-terminal (on Windows a console)
  for (const auto& n : Listado(datos.Ruta()))
    if (n.ends_with(".zip")) fs::remove(datos / n);
  Proceso lote(prog / kLote, Args({"--silencioso"}), trabajo.Ruta(), {.terminal = true});
  EXPECT_EQ(lote.Espera(), 0) << lote.Terminal();
  EXPECT_EQ(lote.Terminal(), kConsistentes + "\n");
  EXPECT_TRUE(SinControles(lote.Terminal()));
#endif
}

// `--informe -`: the report alone on standard output.
TEST_F(Salidas, InformeEnLaSalidaEstandar) {
  CopiaEjemplo("016-errores", datos.Ruta());
  Proceso lote(prog / kLote, Args({"--informe", "-"}), trabajo.Ruta());
  EXPECT_EQ(lote.Espera(), 1) << lote.Errores();
  const std::string copia = trabajo / "copia.json";
  EscribeArchivo(copia, lote.Salida());
  const nlohmann::json j = InformeCon(copia, "inconsistente", 1);
  CompruebaInforme(j, datos.Ruta(), prog.Ruta());
  EXPECT_EQ(Mensajes(j), LineasDe(lote.Errores()));
}

#ifndef _WIN32
// A FIFO and a link as --informe: written through, left as they were.
TEST_F(Salidas, InformePorUnaFifoYUnEnlace) {
  CopiaEjemplo("016", datos.Ruta());
  const DirTemporal informes;
  const std::string fifo = informes / "informe.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int lector = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(lector, 0);
  std::string leido;
  {
    Proceso lote(prog / kLote, Args({"--informe", fifo}), trabajo.Ruta());
    char buf[4096];
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPlazo));
    for (bool vive = true; vive;) {
      vive = lote.Vive() && std::chrono::steady_clock::now() < hasta;
      pollfd p{lector, POLLIN, 0};
      ::poll(&p, 1, vive ? 20 : 0);
      for (ssize_t n; (n = ::read(lector, buf, sizeof buf)) > 0;) leido.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(lote.Espera(1), 0) << lote.Errores();
  }
  ::close(lector);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  const std::string copia = trabajo / "copia.json";
  EscribeArchivo(copia, leido);
  InformeCon(copia, "consistente", 0);
  ::unlink(fifo.c_str());

  for (const auto& n : Listado(datos.Ruta()))
    if (n.ends_with(".zip")) fs::remove(datos / n);
  const std::string enlace = informes / "enlace.json", destino = informes / "destino.json";
  EscribeArchivo(destino, "anterior");
  fs::create_symlink("destino.json", enlace);
  {
    Proceso lote(prog / kLote, Args({"--informe", enlace}), trabajo.Ruta());
    EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
  }
  EXPECT_TRUE(fs::is_symlink(enlace));
  EXPECT_EQ(fs::read_symlink(enlace), "destino.json");
  EXPECT_EQ(Listado(informes.Ruta()), (std::vector<std::string>{"destino.json", "enlace.json"}));
  CompruebaInforme(InformeCon(destino, "consistente", 0), datos.Ruta(), prog.Ruta());
}

#else
ZEV_SOLO_POSIX_F(Salidas, InformePorUnaFifoYUnEnlace, "FIFOs and symbolic links")
#endif

// Standard output a pipe whose reader went away: the report that goes there
// is told as such (status 3, the run's packages kept), the usage and the
// version end with the status of an error (3); nothing hangs or crashes.
TEST_F(Salidas, SalidaEstandarSinLector) {
  CopiaEjemplo("016", datos.Ruta());
  {
    Proceso lote(prog / kLote, Args({"--informe", "-"}), trabajo.Ruta(), {.salidaSinLector = true});
    EXPECT_EQ(lote.Espera(), 3) << lote.Errores();
    EXPECT_EQ(
        LineasDe(lote.Errores()),
        (std::vector<std::string>{
            kConsistentes,
            Cp1252ToUtf8("zev-lote: No se pudo escribir el informe en la salida estándar: quien lo leía lo "
                         "cerró antes de tiempo.")}));
    size_t zips = 0;
    for (const auto& n : Listado(datos.Ruta())) zips += n.ends_with(".zip") ? 1 : 0;
    EXPECT_EQ(zips, 6u);
  }
  for (const char* opcion : {"--ayuda", "--version"}) {
    SCOPED_TRACE(opcion);
    Proceso lote(prog / kLote, {opcion}, trabajo.Ruta(), {.salidaSinLector = true});
    EXPECT_EQ(lote.Espera(), 3);
    EXPECT_EQ(lote.Errores(), "");
  }
}

// DIRECTORIO relative to the working directory, and one named "-": the
// report's paths are whole.
TEST_F(Salidas, CarpetaRelativa) {
  for (const std::string nombre : {"datos", "-"}) {
    SCOPED_TRACE(nombre);
    const DirTemporal cwd;
    CopiaEjemplo("016", cwd / nombre);
    const std::string informe = trabajo / "informe.json";
    Proceso lote(
        prog / kLote,
        {"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11", "--informe", informe, nombre},
        trabajo.Ruta(), {.cwd = cwd.Ruta()});
    EXPECT_EQ(lote.Espera(), 0) << lote.Errores();
    const nlohmann::json j = InformeCon(informe, "consistente", 0);
    EXPECT_EQ(j["directorio"], nombre);
    EXPECT_EQ(j["paquetes"].size(), 6u);
    CompruebaInforme(j, cwd / nombre, prog.Ruta());
    for (const auto& a : j["archivos"])
      EXPECT_EQ(ComoRuta(a["ruta"]), ComoRuta(cwd / nombre + "/" + a["nombre"].get<std::string>()));
  }
}

}  // namespace
}  // namespace zev::test
