#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comun/linea_maxima.h"
#include "keycheck/common/fases.h"
#include "keycheck/common/integridad.h"
#include "platform/so/archivos.h"
#include "tests/keycheck/apoyo.h"
#include "tests/keycheck/hilos_negados.h"
#include "tests/keycheck/nombre_fase.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/montaje.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

namespace fs = std::filesystem;

// Runs in a fresh current directory, where the library makes its databases.
class RovCheck : public ::testing::Test {
 protected:
  int Verifica(const std::string& padres, const std::string& hijos, const char* colPadre = "1,0",
               const char* colHijo = "1,0") {
    EscribeArchivo(archivoPadre, padres);
    EscribeArchivo(archivoHijo, hijos);
    return Llama(colPadre, colHijo);
  }
  // `lineas` parent lines keyed by columns 1 to 3 in scattered order and,
  // beside those whose key number is not a multiple of `cadaSinHijo`, a
  // child line keyed alike by its line number: both reports get lines.
  void EscribeRelacion(int lineas, int cadaSinHijo) {
    std::string padres;
    std::string hijos;
    for (int i = 0; i < lineas; ++i) {
      const int k = i * 7919 % lineas;
      padres += "20600000005|F" + std::to_string(k % 100) + "|" + std::to_string(k) + "|p\r\n";
      if (k % cadaSinHijo != 0)
        hijos += "20600000005|F" + std::to_string(k % 100) + "|" + std::to_string(i) + "|h\r\n";
    }
    EscribeArchivo(archivoPadre, padres);
    EscribeArchivo(archivoHijo, hijos);
  }
  // The reports of EscribeRelacion(lineas, cadaSinHijo) as plain files hold
  // them, keyed by columns 1 to 3; the files are removed then.
  struct Reportes {
    std::string sinHijo;
    std::string sinPadre;
  };
  Reportes ReportesDeRelacion(int lineas, int cadaSinHijo) {
    EscribeRelacion(lineas, cadaSinHijo);
    EXPECT_EQ(Llama("1,2,3", "1,2,3"), 2);
    Reportes r{LeeArchivo(reportePadres), LeeArchivo(reporteHijos)};
    fs::remove(reportePadres);
    fs::remove(reporteHijos);
    return r;
  }
  int Llama(const char* colPadre, const char* colHijo) {
    return CargaRovCheckData()(archivoPadre.c_str(), archivoHijo.c_str(), colPadre, colHijo,
                               reportePadres.c_str(), reporteHijos.c_str());
  }

  DirTemporal dir;
  DirActual actual{dir.Ruta()};
  std::string archivoPadre = dir / "20600000005001202411.01.txt";
  std::string archivoHijo = dir / "20600000005002202411.01.txt";
  std::string reportePadres = dir / "msd1.txt";
  std::string reporteHijos = dir / "dmsc1.txt";
};

struct Caso {
  const char* nombre;
  const char* padres;
  const char* hijos;
  const char* colPadre;
  const char* colHijo;
  int resultado;
  const char* sinHijo;   // report of parents without child
  const char* sinPadre;  // report of children without parent
};

const Caso kCasos[] = {
    {"ConjuntosIguales", "A|p1\r\nB|p2\r\n", "B|h1\r\nA|h2\r\nA|h3\r\n", "1", "1", 0, "", ""},
    {"HijosSinPadre", "A|p1\r\n", "C|h1\r\nA|h2\r\nB|h3\r\nC|h4\r\n", "1", "1", 1, "",
     "B|h3\r\nC|h1\r\nC|h4\r\n"},
    {"PadresSinHijo", "C|p1\r\nA|p2\r\nB|p3\r\n", "A|h1\r\n", "1", "1", 1, "B|p3\r\nC|p1\r\n", ""},
    {"AmbosReportes", "A|p1\nB|p2\n", "B|h1\nC|h2\n", "1", "1", 2, "A|p1\n", "C|h2\n"},
    // Only the first parent line of a key is kept.
    {"PadreRepetido", "A|p1\nA|p2\n", "B|h1\n", "1", "1", 2, "A|p1\n", "B|h1\n"},
    // Children come in the order of their stored keys (key, "|", line
    // counter): a key that a longer key extends comes after it.
    {"HuerfanosEnOrdenDeSuBase", "Z|p\n", "A|h1\nA0|h2\nA~|h3\nA1|h4\nA|h5\nA00|h6\n", "1", "1", 2, "Z|p\n",
     "A00|h6\nA0|h2\nA1|h4\nA|h1\nA|h5\nA~|h3\n"},
    // "0" and "," are skipped; columns may differ between the files.
    {"ListasDeColumnas", "A|1|x\n", "A|1|h\n", "1,0,2", "12", 0, "", ""},
    {"ColumnasEnOrdenDeLista", "1|A|\n", "A|1|\n", "2,1", "12", 0, "", ""},
    // The field boundary is part of the key.
    {"CamposVaciosEnOtroLugar", "A||p\n", "|A|h\n", "12", "12", 2, "A||p\n", "|A|h\n"},
    // The text after the last "|" is a field; a column past the end is empty.
    {"UltimoCampo", "p|A\np|B\n", "A\nB|x\n", "2", "1", 0, "", ""},
    // A last line without an end gets a line feed in the report; other
    // lines keep the end they were read with.
    {"UltimaLineaSinFin", "A|p1", "B|h1", "1", "1", 2, "A|p1\n", "B|h1\n"},
    {"UltimaLineaSinFinTrasCrLf", "B|p0\r\nA|p1\r\nC|p2", "A|h1\r\nD|h2\r\nE|h3", "1", "1", 2,
     "B|p0\r\nC|p2\n", "D|h2\r\nE|h3\n"},
    {"LineasEnBlancoNoSonRegistros", "A|p\n\r\n\n", "\nA|h\n\r\n", "1", "1", 0, "", ""},
    {"ArchivosVacios", "", "", "1", "1", 0, "", ""},
};

class RovCheckCasos : public RovCheck, public ::testing::WithParamInterface<Caso> {};

TEST_P(RovCheckCasos, Reportes) {
  const Caso& c = GetParam();
  EXPECT_EQ(Verifica(c.padres, c.hijos, c.colPadre, c.colHijo), c.resultado);
  EXPECT_EQ(LeeArchivo(reportePadres), c.sinHijo);
  EXPECT_EQ(LeeArchivo(reporteHijos), c.sinPadre);
}

INSTANTIATE_TEST_SUITE_P(Casos, RovCheckCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(RovCheck, ClavesDeVariasColumnas) {
  const std::string padres =
      "20600000005|F001|00000001|100.00\r\n"
      "20600000005|F001|00000002|200.00\r\n"
      "20600000005|F002|00000001|300.00\r\n";
  const std::string hijos =
      "20600000005|F001|00000001|1|ITEM A\r\n"
      "20600000005|F001|00000001|2|ITEM B\r\n"
      "20600000005|F002|00000001|1|ITEM C\r\n"
      "20600000005|F001|00000003|1|ITEM D\r\n"
      "20600000005|F00|100000001|1|ITEM E\r\n";  // same characters, other fields
  EXPECT_EQ(Verifica(padres, hijos, "1,2,3,0", "1,2,3,0"), 2);
  EXPECT_EQ(LeeArchivo(reportePadres), "20600000005|F001|00000002|200.00\r\n");
  EXPECT_EQ(LeeArchivo(reporteHijos),
            "20600000005|F001|00000003|1|ITEM D\r\n"
            "20600000005|F00|100000001|1|ITEM E\r\n");
}

// A long line is one record and its whole key field counts.
TEST_F(RovCheck, LineasLargas) {
  const std::string clave(3000, 'k');
  const std::string cola(2000, 'z');
  const std::string padres = clave + "1|" + cola + "\n";
  const std::string hijos = clave + "1|h1|" + cola + "\n" + clave + "2|h2|" + cola + "\n";
  EXPECT_EQ(Verifica(padres, hijos, "1", "1"), 1);
  EXPECT_EQ(LeeArchivo(reportePadres), "");
  EXPECT_EQ(LeeArchivo(reporteHijos), clave + "2|h2|" + cola + "\n");
}

// A line longer than any record (its text past zev::kLineaMaxima) is none,
// read past and never held: its key is in no report, and a child of it has
// no parent. A line of the limit itself is a record.
TEST_F(RovCheck, LineaMasLargaQueCualquierRegistro) {
  const std::string largo(kLineaMaxima, 'x');
  const std::string padres =
      "P1|p\n" + std::string("P2|") + largo + "\r\nP3|" + largo.substr(3) + "\nP4|" + largo;
  const std::string hijos = "P1|h\nP2|h\nP3|h\nP4|h\n";
  EXPECT_EQ(Verifica(padres, hijos, "1", "1"), 1);
  EXPECT_EQ(LeeArchivo(reportePadres), "");
  EXPECT_EQ(LeeArchivo(reporteHijos), "P2|h\nP4|h\n");
}

// The stored line is the line as read, a line feed added to a last line without an end.
TEST_F(RovCheck, BasesQueQuedan) {
  ASSERT_EQ(Verifica("A|p1\nA|p2\nB|p3", "B|h1\r\nC|h2\r\nB|h3", "1", "1"), 2);
  Registros padre = {{"A", "A|p1\n"}, {"B", "B|p3\n"}};
  Registros hijo2 = {{"B", "B|h1\r\n"}, {"C", "C|h2\r\n"}};
  Registros hijo = {{"B|00000000", "B|h1\r\n"}, {"B|00000002", "B|h3\n"}, {"C|00000001", "C|h2\r\n"}};
  EXPECT_EQ(VuelcaBase(dir / "kmxpadre.db"), padre);
  EXPECT_EQ(VuelcaBase(dir / "kmxhijo2.db"), hijo2);
  EXPECT_EQ(VuelcaBase(dir / "kmxhijo.db"), hijo);
}

// Every call starts from empty databases.
TEST_F(RovCheck, CadaLlamadaEmpiezaDeCero) {
  ASSERT_EQ(Verifica("A|p\nB|p\n", "A|h\nB|h\n", "1", "1"), 0);
  EXPECT_EQ(Verifica("C|p\n", "C|h\n", "1", "1"), 0);
  EXPECT_EQ(VuelcaBase(dir / "kmxpadre.db").size(), 1u);
  EXPECT_EQ(VuelcaBase(dir / "kmxhijo.db").size(), 1u);
}

TEST_F(RovCheck, RutasConBlancos) {
  fs::create_directory(dir / "Errores Encontrados");
  fs::create_directory(dir / "datos del informante");
  archivoPadre = dir / "datos del informante/padre 1.txt";
  archivoHijo = dir / "datos del informante/hijo 1.txt";
  reportePadres = dir / "Errores Encontrados/msd1.txt";
  reporteHijos = dir / "Errores Encontrados/dmsc1.txt";
  EXPECT_EQ(Verifica("A|p\n", "B|h\n", "1", "1"), 2);
  EXPECT_EQ(LeeArchivo(reportePadres), "A|p\n");
  EXPECT_EQ(LeeArchivo(reporteHijos), "B|h\n");
}

// No check made: result 2 and no report that could read as passed.
TEST_F(RovCheck, EntradaFaltante) {
  for (bool faltaPadre : {true, false}) {
    SCOPED_TRACE(faltaPadre ? "padre" : "hijo");
    EscribeArchivo(archivoPadre, "A|p\n");
    EscribeArchivo(archivoHijo, "A|h\n");
    fs::remove(faltaPadre ? archivoPadre : archivoHijo);
    EscribeArchivo(reportePadres, "");
    EscribeArchivo(reporteHijos, "");
    EXPECT_EQ(Llama("1", "1"), 2);
    EXPECT_FALSE(fs::exists(reportePadres));
    EXPECT_FALSE(fs::exists(reporteHijos));
  }
}

TEST_F(RovCheck, ListaDeColumnasNoValida) {
  for (const char* lista : {"", "0", ",0", "1,a", "1 2"}) {
    SCOPED_TRACE(lista);
    EXPECT_EQ(Verifica("A|p\n", "A|h\n", lista, "1"), 2);
    EXPECT_FALSE(fs::exists(reportePadres));
    EXPECT_FALSE(fs::exists(reporteHijos));
  }
}

// The inputs, an earlier report and an earlier database of the cases below.
void CarpetaDeDosRutas(const DirTemporal& d) {
  EscribeArchivo(d / "padre.txt", "A|p\nB|p\n");
  EscribeArchivo(d / "hijo.txt", "A|h\nC|h\n");
  EscribeArchivo(d / "msd1.txt", "de una llamada anterior\n");
  EscribeArchivo(d / "kmxpadre.db", "de una llamada anterior\n");
}

// Two of the call's paths that lead to one file, FIFO or file yet to be
// made, however named (a name, a link, a hard link, a descriptor), one of
// them written (a report or a database) or both a FIFO read twice, are
// refused before anything is opened for writing or removed: -1, a message
// naming both paths, every file as it was, no cause of the system's.
#ifndef _WIN32
TEST_F(RovCheck, DosRutasDeUnMismoFichero) {
  struct Caso {
    const char* nombre;
    const char* padre;
    const char* hijo;
    const char* rp;
    const char* rh;
    const char* primero;  // the pair the message names
    const char* segundo;
  } const casos[] = {
      {"ReporteEsLaEntradaPadre", "padre.txt", "hijo.txt", "padre.txt", "dmsc1.txt", "padre.txt",
       "padre.txt"},
      {"ReporteEsLaEntradaHijoPorEnlace", "padre.txt", "hijo.txt", "msd1.txt", "enlace-hijo", "hijo.txt",
       "enlace-hijo"},
      {"LosDosReportes", "padre.txt", "hijo.txt", "msd1.txt", "msd1.txt", "msd1.txt", "msd1.txt"},
      {"LosDosReportesQueNoExisten", "padre.txt", "hijo.txt", "nuevo.txt", "./nuevo.txt", "nuevo.txt",
       "./nuevo.txt"},
      {"ReportesPorEnlaceDuro", "padre.txt", "hijo.txt", "msd1.txt", "duro-msd1", "msd1.txt", "duro-msd1"},
      {"ReportesPorEnlace", "padre.txt", "hijo.txt", "enlace-msd1", "msd1.txt", "enlace-msd1", "msd1.txt"},
      {"ReporteYBase", "padre.txt", "hijo.txt", "kmxpadre.db", "dmsc1.txt", "kmxpadre.db", "kmxpadre.db"},
      {"ReporteYBaseQueNoExiste", "padre.txt", "hijo.txt", "msd1.txt", "kmxhijo2.db", "kmxhijo2.db",
       "kmxhijo2.db"},
      {"EntradasEnUnaFifo", "fifo", "fifo", "msd1.txt", "dmsc1.txt", "fifo", "fifo"},
      {"EntradaFifoYReporte", "fifo", "hijo.txt", "msd1.txt", "fifo", "fifo", "fifo"},
      {"EntradaHijoFifoYReporte", "padre.txt", "fifo", "enlace-fifo", "dmsc1.txt", "fifo", "enlace-fifo"},
      {"LosDosReportesEnUnaFifo", "padre.txt", "hijo.txt", "fifo", "enlace-fifo", "fifo", "enlace-fifo"},
  };
  const RovCheckFallaFn falla = CargaRovCheckFalla();
  // A refusal that broke would wait on the FIFO for ever.
  EnProcesoPropio(120, [&] {
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nombre);
      DirTemporal d;
      const DirActual enD(d.Ruta());
      CarpetaDeDosRutas(d);
      fs::create_symlink("hijo.txt", d / "enlace-hijo");
      fs::create_symlink("msd1.txt", d / "enlace-msd1");
      fs::create_hard_link(d / "msd1.txt", d / "duro-msd1");
      ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
      fs::create_symlink("fifo", d / "enlace-fifo");
      const std::string antes = Estado(d.Ruta());
      testing::internal::CaptureStderr();
      EXPECT_EQ(CargaRovCheckData()(c.padre, c.hijo, "1", "1", c.rp, c.rh), -1);
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                std::string("rovelink: ") + c.primero + " y " + c.segundo + " llevan a un mismo fichero\n");
      EXPECT_EQ(falla(nullptr, 0), 0);
      EXPECT_EQ(Estado(d.Ruta()), antes);
    }
  });
}
#else
// Two of the call's paths that lead to one file or file yet to be made,
// however Windows names it (a hard link, another case, a trailing dot), one
// of them written: refused before anything is opened for writing or
// removed, every file as it was.
TEST_F(RovCheck, DosRutasDeUnMismoFichero) {
  struct Caso {
    const char* nombre;
    const char* padre;
    const char* hijo;
    const char* rp;
    const char* rh;
  } const casos[] = {
      {"ReporteEsLaEntradaPadre", "padre.txt", "hijo.txt", "padre.txt", "dmsc1.txt"},
      {"ReporteEsLaEntradaHijoEnMayusculas", "padre.txt", "hijo.txt", "msd1.txt", "HIJO.TXT"},
      {"LosDosReportes", "padre.txt", "hijo.txt", "msd1.txt", "msd1.txt"},
      {"LosDosReportesQueNoExisten", "padre.txt", "hijo.txt", "nuevo.txt", "./NUEVO.txt"},
      {"ReportesPorEnlaceDuro", "padre.txt", "hijo.txt", "msd1.txt", "duro-msd1"},
      {"ReportesConPuntoFinal", "padre.txt", "hijo.txt", "msd1.txt.", "msd1.txt"},
      {"ReporteYBase", "padre.txt", "hijo.txt", "kmxpadre.db", "dmsc1.txt"},
      {"ReporteYBaseQueNoExiste", "padre.txt", "hijo.txt", "msd1.txt", "KMXHIJO2.DB"},
  };
  const RovCheckFallaFn falla = CargaRovCheckFalla();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirTemporal d;
    const DirActual enD(d.Ruta());
    CarpetaDeDosRutas(d);
    fs::create_hard_link(d / "msd1.txt", d / "duro-msd1");
    const std::string antes = Estado(d.Ruta());
    testing::internal::CaptureStderr();
    EXPECT_EQ(CargaRovCheckData()(c.padre, c.hijo, "1", "1", c.rp, c.rh), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" llevan a un mismo fichero\n"), std::string::npos);
    EXPECT_EQ(falla(nullptr, 0), 0);
    EXPECT_EQ(Estado(d.Ruta()), antes);
  }
}
#endif

// A report named by a descriptor the caller holds open on the other
// report's file, in either order: refused, the file as it was and still
// the one behind the descriptor.
TEST_F(RovCheck, ReporteYDescriptorDelOtro) {
  EscribeArchivo(archivoPadre, "A|p\nB|p\n");
  EscribeArchivo(archivoHijo, "A|h\nC|h\n");
  const std::string out = dir / "out.txt";
  for (bool descriptorPrimero : {false, true}) {
    SCOPED_TRACE(descriptorPrimero ? "el descriptor primero" : "el archivo primero");
    EscribeArchivo(out, "de antes\n");
    const int fd = so::Abre(out.c_str(), so::kEscritura | so::kAnade);
    ASSERT_GE(fd, 0);
#ifndef _WIN32
    const std::string enlace = "/proc/self/fd/" + std::to_string(fd);
#else
    const std::string enlace = so::RutaDeDescriptor(fd);
#endif
    const std::string& rp = descriptorPrimero ? enlace : out;
    const std::string& rh = descriptorPrimero ? out : enlace;
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        CargaRovCheckData()(archivoPadre.c_str(), archivoHijo.c_str(), "1", "1", rp.c_str(), rh.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "rovelink: " + rp + " y " + rh + " llevan a un mismo fichero\n");
    EXPECT_EQ(::write(fd, "y luego\n", 8), 8);
    ::close(fd);
    EXPECT_EQ(LeeArchivo(out), "de antes\ny luego\n");
  }
  EXPECT_EQ(Listado(dir.Ruta()),
            (std::vector<std::string>{fs::path(archivoPadre).filename().string(),
                                      fs::path(archivoHijo).filename().string(), "out.txt"}));
}

// One file as both inputs is read twice, and checked against itself.
TEST_F(RovCheck, UnMismoArchivoComoLasDosEntradas) {
  EscribeArchivo(archivoPadre, "A|p\nB|p\n");
  archivoHijo = archivoPadre;
  EXPECT_EQ(Llama("1", "1"), 0);
  EXPECT_EQ(LeeArchivo(reportePadres), "");
  EXPECT_EQ(LeeArchivo(reporteHijos), "");
}

// A report that cannot be written fails its own check only.
TEST_F(RovCheck, ReporteNoSePuedeCrear) {
  reporteHijos = dir / "falta/dmsc1.txt";
  EXPECT_EQ(Verifica("A|p\n", "A|h\n", "1", "1"), 1);
  EXPECT_EQ(LeeArchivo(reportePadres), "");
}

// A database that cannot be made in the current directory fails the call;
// the ones made before it go too.
TEST_F(RovCheck, BaseNoSePuedeCrear) {
  fs::create_directory(dir / "kmxhijo.db");
  EscribeArchivo(dir / "kmxhijo.db/ocupado", "");
  EXPECT_EQ(Verifica("A|p\n", "A|h\n", "1", "1"), 2);
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{"20600000005001202411.01.txt",
                                                           "20600000005002202411.01.txt", "kmxhijo.db"}));
}

// A current directory that fills up: the call fails as one that cannot
// check, and leaves no report, no database and no file Berkeley DB made one
// under. A new database of a small file takes two 4 KiB pages (header and
// root) as it is made: with 0 pages free the parents' database cannot be
// made, with 2 the first child database, with 4 the second, and with 40 or
// 120 all three are made but the parents' lines (over 1 MB) do not fit.
TEST_F(RovCheck, CarpetaLlena) {
  std::string padres;
  std::string hijos;
  for (int i = 0; i < 20000; ++i) {
    padres += "P" + std::to_string(i) + "|" + std::string(60, 'p') + "\n";
    if (i % 2 == 0) hijos += "P" + std::to_string(i) + "|h\n";
  }
  EscribeArchivo(archivoPadre, padres);
  EscribeArchivo(archivoHijo, hijos);
  const std::string prog = dir / "prog";
  fs::create_directory(prog);
  auto m = test::Montaje::Pequeno(prog, 8 << 20);
  ZEV_EXIGE_MONTAJE(m);
  DirActual enProg(prog);
  reportePadres = prog + "/msd1.txt";
  reporteHijos = prog + "/dmsc1.txt";
  for (size_t libres : {0, 2, 4, 40, 120}) {
    SCOPED_TRACE(libres);
    ASSERT_TRUE(m.Llena(prog + "/relleno", libres));
    EXPECT_EQ(Llama("1", "1"), 2);
    EXPECT_EQ(Listado(prog), std::vector<std::string>{"relleno"});
    fs::remove(prog + "/relleno");
  }
  // With room again nothing stands in the way.
  EXPECT_EQ(Llama("1", "1"), 1);
  EXPECT_EQ(Listado(prog),
            (std::vector<std::string>{"dmsc1.txt", "kmxhijo.db", "kmxhijo2.db", "kmxpadre.db", "msd1.txt"}));
}

// The reports' folder takes no new file but holds writable reports of an
// earlier call: no report can be made there, so each check counts as failed
// and the earlier reports are left empty, never with the earlier call's
// lines nor written in place.
#ifndef _WIN32
TEST_F(RovCheck, CarpetaQueNoAdmiteArchivosNuevos) {
  const std::string carpeta = dir / "Errores Encontrados";
  fs::create_directory(carpeta);
  reportePadres = carpeta + "/msd1.txt";
  reporteHijos = carpeta + "/dmsc1.txt";
  EscribeArchivo(reportePadres, "");
  EscribeArchivo(reporteHijos, "");
  CarpetaSinAltas sinAltas(carpeta, {"msd1.txt", "dmsc1.txt"});
  ZEV_EXIGE_MONTAJE(sinAltas);
  struct Caso {
    const char* nombre;
    const char* padres;
    const char* colPadre;
  };
  const Caso casos[] = {
      {"AmbosReportes", "A|p\nB|p\n", "1"},
      {"NadaQueReportar", "B|p\nC|p\n", "1"},
      {"ListaNoValida", "A|p\nB|p\n", "x"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EscribeArchivo(reportePadres, "de una llamada anterior\n");
    EscribeArchivo(reporteHijos, "de una llamada anterior\n");
    EXPECT_EQ(Verifica(c.padres, "B|h\nC|h\n", c.colPadre, "1"), 2);
    EXPECT_EQ(LeeArchivo(reportePadres), "");
    EXPECT_EQ(LeeArchivo(reporteHijos), "");
    EXPECT_EQ(Listado(carpeta), (std::vector<std::string>{"dmsc1.txt", "msd1.txt"}));
  }
}
#else
ZEV_SOLO_POSIX_F(RovCheck, CarpetaQueNoAdmiteArchivosNuevos,
                 "a folder made read-only by a mount or its permission bits")
#endif

// Stops the call it watches as phase `fase` starts: tells the test through
// `aviso` and waits there to be killed.
#ifndef _WIN32
class Detiene : public keycheck::ObservadorFases {
 public:
  Detiene(keycheck::Fase fase, int aviso) : fase_(fase), aviso_(aviso) {}
  void En(keycheck::Fase fase) override {
    if (fase != fase_) return;
    const char c = 'f';
    if (::write(aviso_, &c, 1) != 1) ::_exit(101);
    for (;;) ::pause();
  }

 private:
  keycheck::Fase fase_;
  int aviso_;
};
#endif

// A call killed at any phase leaves no report, neither its own nor one of
// an earlier call, and no file of its own but the databases (which the
// caller removes): it never reads as a passed check. Each call runs in a
// child process, in a folder of its own, stops as its phase starts and is
// killed there; a small budget sorts through temporary runs.
#ifndef _WIN32
TEST_F(RovCheck, LlamadaMatadaNoDejaReportes) {
  EscribeRelacion(3000, 50);
  Presupuesto presupuesto("20000");
  for (keycheck::Fase fase : {keycheck::Fase::kLeyendo, keycheck::Fase::kOrdenando, keycheck::Fase::kCargando,
                              keycheck::Fase::kEscribiendo}) {
    SCOPED_TRACE(keycheck::NombreFase(fase));
    const std::string carpeta = dir / keycheck::NombreFase(fase);
    fs::create_directory(carpeta);
    EscribeArchivo(carpeta + "/msd1.txt", "de una llamada anterior\n");
    EscribeArchivo(carpeta + "/dmsc1.txt", "de una llamada anterior\n");
    int aviso[2];
    ASSERT_EQ(::pipe(aviso), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(aviso[0]);
      if (::chdir(carpeta.c_str()) != 0) ::_exit(100);
      Detiene detiene(fase, aviso[1]);
      ::_exit(keycheck::VerificaIntegridad(archivoPadre.c_str(), archivoHijo.c_str(), "1,2,3", "1,2,3", "msd1.txt",
                                           "dmsc1.txt", &detiene));
    }
    ::close(aviso[1]);
    char c = 0;
    // Nothing read: the call ended without getting there.
    const bool detenida = ::read(aviso[0], &c, 1) == 1;
    ::close(aviso[0]);
    EXPECT_TRUE(detenida) << "the call did not stop there";
    ::kill(pid, SIGKILL);
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(estado));
    for (const std::string& n : Listado(carpeta)) {
      EXPECT_TRUE(n != "msd1.txt" && n != "dmsc1.txt") << n;
      if (AdmiteSinNombre(carpeta)) {
        EXPECT_TRUE(n == "kmxpadre.db" || n == "kmxhijo.db" || n == "kmxhijo2.db" || n.starts_with("__db.kmx"))
            << n;
      }
    }
  }
}
#else
ZEV_SOLO_POSIX_F(RovCheck, LlamadaMatadaNoDejaReportes,
                 "a call in a child process made by fork, killed at a phase")
#endif

// Throws as reading starts, once the input is open, as running out of
// memory there would.
class FallaAlLeer : public keycheck::ObservadorFases {
 public:
  void En(keycheck::Fase fase) override {
    if (fase == keycheck::Fase::kLeyendo) throw std::bad_alloc();
  }
};

// An exception while an input is open closes it: the feeding of that pipe
// ends with EPIPE once the program closes its own end of it, and never
// waits for ever on a reader that is gone. The writer is a child process,
// so that a writer left waiting is killed rather than the test hanging.
#ifndef _WIN32
TEST_F(RovCheck, EntradaCerradaAnteUnaExcepcion) {
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  const pid_t escritor = ::fork();
  if (escritor == 0) {
    ::close(tubo[0]);
    ::signal(SIGPIPE, SIG_IGN);
    const std::string bloque(size_t{1} << 16, 'x');
    for (;;) {
      if (::write(tubo[1], bloque.data(), bloque.size()) < 0) ::_exit(errno == EPIPE ? 0 : 1);
    }
  }
  ::close(tubo[1]);
  EscribeArchivo(archivoHijo, "A|h\n");
  const std::string ruta = "/dev/fd/" + std::to_string(tubo[0]);
  FallaAlLeer falla;
  EXPECT_EQ(keycheck::VerificaIntegridad(ruta.c_str(), archivoHijo.c_str(), "1", "1", reportePadres.c_str(),
                                         reporteHijos.c_str(), &falla),
            2);
  ::close(tubo[0]);
  int estado = 0;
  pid_t r = 0;
  for (int i = 0; i < 3000 && (r = ::waitpid(escritor, &estado, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (r == 0) {
    ::kill(escritor, SIGKILL);
    ::waitpid(escritor, &estado, 0);
    ADD_FAILURE() << "the writer still waits on the pipe";
  } else {
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "the writer did not end with EPIPE";
  }
  EXPECT_FALSE(fs::exists(reportePadres));
  EXPECT_FALSE(fs::exists(reporteHijos));
}
#else
ZEV_SOLO_POSIX_F(RovCheck, EntradaCerradaAnteUnaExcepcion, "a writer in a child process made by fork")
#endif

// Threads refused while the object lives.
class SinHilos {
 public:
  SinHilos() { HilosNegados() = true; }
  ~SinHilos() { HilosNegados() = false; }
  SinHilos(const SinHilos&) = delete;
  SinHilos& operator=(const SinHilos&) = delete;
};

// A thread the call needs and cannot have (a sort's, for batches from
// 256 KiB on; a database loader's, past its first 1 MiB buffer) fails the
// call as one that cannot check: 2, no report, no database.
#ifndef _WIN32
TEST_F(RovCheck, HiloQueNoSePuedeIniciar) {
  std::string padres;
  for (int i = 0; i < 20000; ++i) padres += "P" + std::to_string(i) + "|" + std::string(60, 'p') + "\n";
  struct Caso {
    const char* nombre;
    const char* presupuesto;
  };
  for (const Caso& c : {Caso{"DelOrden", "2097152"}, Caso{"DelCargador", nullptr}}) {
    SCOPED_TRACE(c.nombre);
    Presupuesto presupuesto(c.presupuesto);
    EscribeArchivo(reportePadres, "de una llamada anterior\n");
    int r;
    {
      SinHilos sinHilos;
      r = Verifica(padres, padres, "1", "1");
    }
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Listado(dir.Ruta()),
              (std::vector<std::string>{"20600000005001202411.01.txt", "20600000005002202411.01.txt"}));
  }
}
#else
ZEV_SOLO_POSIX_F(RovCheck, HiloQueNoSePuedeIniciar, "threads refused by interposing pthread_create")
#endif

// Tells the test through `aviso` as the call starts reading its first
// input, the earlier reports gone, and goes on.
#ifndef _WIN32
class AvisaAlLeer : public keycheck::ObservadorFases {
 public:
  explicit AvisaAlLeer(int aviso) : aviso_(aviso) {}
  void En(keycheck::Fase fase) override {
    if (fase != keycheck::Fase::kLeyendo || aviso_ < 0) return;
    const char c = 'f';
    if (::write(aviso_, &c, 1) != 1) ::_exit(101);
    ::close(std::exchange(aviso_, -1));
  }

 private:
  int aviso_;
};
#endif

// Killed at any moment once it has removed the earlier reports, not only as
// a phase starts (while a report is written too), a call leaves each report
// either absent or whole, never part of it nor an earlier call's. Each call
// runs in a child process that tells the test as it starts reading, the
// earlier reports gone; from there the kills fall at tenths of the time an
// uninterrupted call takes. Killed before it gets to them, a call leaves
// the earlier reports as they were.
#ifndef _WIN32
TEST_F(RovCheck, LlamadaMatadaEnCualquierMomento) {
  EscribeRelacion(15000, 3);
  Presupuesto presupuesto("20000");
  // A call that waits for a byte on `adelante` (when given) before it
  // starts; the moment it starts reading, in `inicio`.
  auto lanza = [&](std::chrono::steady_clock::time_point& inicio, int adelante = -1) {
    int aviso[2];
    EXPECT_EQ(::pipe(aviso), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(aviso[0]);
      char c;
      if (adelante >= 0 && ::read(adelante, &c, 1) != 1) ::_exit(100);
      AvisaAlLeer avisa(aviso[1]);
      ::_exit(keycheck::VerificaIntegridad(archivoPadre.c_str(), archivoHijo.c_str(), "1,2,3", "1,2,3",
                                           reportePadres.c_str(), reporteHijos.c_str(), &avisa));
    }
    ::close(aviso[1]);
    char c;
    if (adelante < 0) {
      EXPECT_EQ(::read(aviso[0], &c, 1), 1) << "the call did not start reading";
    }
    inicio = std::chrono::steady_clock::now();
    ::close(aviso[0]);
    return pid;
  };
  auto espera = [](pid_t pid) {
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    return estado;
  };
  std::chrono::steady_clock::time_point inicio;
  const int estado = espera(lanza(inicio));
  const auto duracion = std::chrono::steady_clock::now() - inicio;
  ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 2);
  const std::string sinHijo = LeeArchivo(reportePadres);
  const std::string sinPadre = LeeArchivo(reporteHijos);
  ASSERT_FALSE(sinHijo.empty() || sinPadre.empty());
  const std::string anterior = "de una llamada anterior\n";
  for (int decimo = 1; decimo < 10; ++decimo) {
    SCOPED_TRACE(decimo);
    EscribeArchivo(reportePadres, anterior);
    EscribeArchivo(reporteHijos, anterior);
    const pid_t pid = lanza(inicio);
    std::this_thread::sleep_until(inicio + duracion * decimo / 10);
    ::kill(pid, SIGKILL);
    espera(pid);
    if (fs::exists(reportePadres)) {
      EXPECT_TRUE(LeeArchivo(reportePadres) == sinHijo);
    }
    if (fs::exists(reporteHijos)) {
      EXPECT_TRUE(LeeArchivo(reporteHijos) == sinPadre);
    }
  }
  SCOPED_TRACE("antes de empezar");
  EscribeArchivo(reportePadres, anterior);
  EscribeArchivo(reporteHijos, anterior);
  int adelante[2];
  ASSERT_EQ(::pipe(adelante), 0);
  const pid_t pid = lanza(inicio, adelante[0]);
  ::close(adelante[0]);
  ::kill(pid, SIGKILL);
  espera(pid);
  ::close(adelante[1]);
  EXPECT_EQ(LeeArchivo(reportePadres), anterior);
  EXPECT_EQ(LeeArchivo(reporteHijos), anterior);
}
#else
ZEV_SOLO_POSIX_F(RovCheck, LlamadaMatadaEnCualquierMomento,
                 "calls in child processes made by fork, killed at chosen moments")
#endif

// Inputs that are pipes named by /dev/fd paths, each written by a thread of
// the caller as the program feeds them: read once to their end, they give
// the reports and the databases (page size included) that the files give,
// under every memory split. The large parent file takes the large pages.
struct Tuberia {
  const char* nombre;
  const char* presupuesto;
  int padres;
  int hijos;
};

void PrintTo(const Tuberia& t, std::ostream* os) { *os << t.nombre; }

class RovCheckTuberia : public RovCheck, public ::testing::WithParamInterface<Tuberia> {};

TEST_P(RovCheckTuberia, EntradasPorDevFd) {
  const Tuberia& t = GetParam();
  std::string padres;
  std::string hijos;
  for (int i = 0; i < t.padres; ++i)
    padres += "20600000005|F" + std::to_string(i * 7919 % t.padres) + "|" + std::string(70, 'p') + "\r\n";
  for (int i = 0; i < t.hijos; ++i) hijos += "20600000005|F" + std::to_string(i * 13 % (t.padres + 50)) + "|h\n";
  EscribeArchivo(archivoPadre, padres);
  EscribeArchivo(archivoHijo, hijos);
  Presupuesto presupuesto(t.presupuesto);
  const int esperado = Llama("12", "12");
  const std::string sinHijo = LeeArchivo(reportePadres);
  const std::string sinPadre = LeeArchivo(reporteHijos);
  std::map<std::string, std::string> bases;
  for (const char* b : {"kmxpadre.db", "kmxhijo.db", "kmxhijo2.db"}) bases[b] = VuelcaBaseEntera(dir / b);

  // A reader that stops early must not leave a writer blocked for ever.
#ifndef _WIN32
  const auto antes = ::signal(SIGPIPE, SIG_IGN);
#endif
  int tubos[2][2];
  ASSERT_EQ(so::Tuberia(tubos[0]), 0);
  ASSERT_EQ(so::Tuberia(tubos[1]), 0);
  auto escribe = [](int fd, const std::string& datos) {
    so::EscribeTodo(fd, datos.data(), datos.size());
    so::Cierra(fd);
  };
  std::thread escritorPadre(escribe, tubos[0][1], std::cref(padres));
  std::thread escritorHijo(escribe, tubos[1][1], std::cref(hijos));
  const std::string rutaPadre = so::RutaDeDescriptor(tubos[0][0]);
  const std::string rutaHijo = so::RutaDeDescriptor(tubos[1][0]);
  const int r = CargaRovCheckData()(rutaPadre.c_str(), rutaHijo.c_str(), "12", "12", reportePadres.c_str(),
                                    reporteHijos.c_str());
  so::Cierra(tubos[0][0]);
  so::Cierra(tubos[1][0]);
  escritorPadre.join();
  escritorHijo.join();
#ifndef _WIN32
  ::signal(SIGPIPE, antes);
#endif
  EXPECT_EQ(r, esperado);
  EXPECT_TRUE(LeeArchivo(reportePadres) == sinHijo);
  EXPECT_TRUE(LeeArchivo(reporteHijos) == sinPadre);
  for (const auto& [nombre, esperado] : bases) {
    const std::string volcado = VuelcaBaseEntera(dir / nombre);
    EXPECT_EQ(Cabecera(volcado), Cabecera(esperado)) << nombre;
    EXPECT_TRUE(volcado == esperado) << nombre;
  }
}

INSTANTIATE_TEST_SUITE_P(Repartos, RovCheckTuberia,
                         ::testing::Values(Tuberia{"EnMemoria", nullptr, 3000, 5000},
                                           Tuberia{"Diminuto", "700", 3000, 5000},
                                           Tuberia{"PadresGrandes", nullptr, 200000, 20000}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A call killed while Berkeley DB was making a database leaves the name it
// makes it under; the next call neither waits for it nor leaves it.
TEST_F(RovCheck, ProvisionalDeUnaLlamadaMatada) {
  for (const char* n : {"__db.kmxpadre.db", "__db.kmxhijo.db", "__db.kmxhijo2.db"})
    EscribeArchivo(dir / n, "");
  // Still waiting past its deadline: the case fails rather than hangs.
  EnProcesoPropio(60, [&] { EXPECT_EQ(Verifica("A|p\n", "B|h\n", "1", "1"), 2); });
  for (const std::string& n : Listado(dir.Ruta())) EXPECT_NE(n.rfind("__db.", 0), 0u) << n;
}

// ------------------------------------ reports and databases that are no file

// Runs its actions as the phases they are for start.
class EnFases : public keycheck::ObservadorFases {
 public:
  explicit EnFases(std::vector<std::pair<keycheck::Fase, std::function<void()>>> acciones)
      : acciones_(std::move(acciones)) {}
  void En(keycheck::Fase fase) override {
    for (auto& [f, accion] : acciones_)
      if (f == fase && accion) std::exchange(accion, nullptr)();
  }

 private:
  std::vector<std::pair<keycheck::Fase, std::function<void()>>> acciones_;
};

// Runs `accion` as phase `fase` of the call it watches starts.
class AlEmpezar : public EnFases {
 public:
  AlEmpezar(keycheck::Fase fase, std::function<void()> accion) : EnFases({{fase, std::move(accion)}}) {}
};

class RovCheckReportes : public RovCheck, public ::testing::WithParamInterface<Destino> {};

// Reports that are no regular file are never removed nor replaced: a FIFO
// or a device is written into as opening it for writing does, a link stays
// a link and the file it names is the report (removed by a call that fails,
// so that the link then names nothing). A call that fails writes nothing
// into a FIFO or device and leaves it as it was. The result is as with
// files; a report that cannot be opened fails its check.
#ifndef _WIN32
TEST_P(RovCheckReportes, NuncaSeReemplazan) {
  const Destino& d = GetParam();
  const auto [sinHijo, sinPadre] = ReportesDeRelacion(3000, 50);
  fs::create_directory(dir / "otra");
  const std::string apuntaPadres = HazNodo(d.nodo, reportePadres, dir / "otra");
  if (apuntaPadres.empty()) GTEST_SKIP() << "a device node is made by root only";
  const std::string apuntaHijos = HazNodo(d.nodo, reporteHijos, dir / "otra");
  const std::string antes = QueHay(reportePadres) + " " + QueHay(reporteHijos);
  for (bool falla : {false, true}) {
    SCOPED_TRACE(falla ? "llamada que falla" : "llamada");
    std::optional<LectorFifo> lectorPadres;
    std::optional<LectorFifo> lectorHijos;
    if (d.trato == Trato::kLeido) {
      lectorPadres.emplace(apuntaPadres);
      lectorHijos.emplace(apuntaHijos);
    }
    EXPECT_EQ(Llama(falla ? "x" : "1,2,3", "1,2,3"), 2);
    const std::string leidoPadres = lectorPadres ? lectorPadres->Termina() : "";
    const std::string leidoHijos = lectorHijos ? lectorHijos->Termina() : "";
    EXPECT_EQ(QueHay(reportePadres) + " " + QueHay(reporteHijos), antes);
    if (d.trato == Trato::kLeido) {
      EXPECT_TRUE(leidoPadres == (falla ? "" : sinHijo)) << leidoPadres.size() << " bytes";
      EXPECT_TRUE(leidoHijos == (falla ? "" : sinPadre)) << leidoHijos.size() << " bytes";
    }
    if (d.trato == Trato::kEnArchivo) {
      EXPECT_EQ(QueHay(apuntaPadres), falla ? "nada" : "archivo");
      EXPECT_EQ(QueHay(apuntaHijos), falla ? "nada" : "archivo");
      if (!falla) {
        EXPECT_TRUE(LeeArchivo(apuntaPadres) == sinHijo);
        EXPECT_TRUE(LeeArchivo(apuntaHijos) == sinPadre);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Nodos, RovCheckReportes, ::testing::ValuesIn(kDestinos),
                         [](const auto& info) { return std::string(info.param.nombre); });
#else
ZEV_SOLO_POSIX(RovCheckReportes, NuncaSeReemplazan,
               "FIFOs, device nodes, sockets and symbolic links at the reports paths")
#endif

struct Base {
  const char* nombre;
  const char* archivo;  // one of the three databases
  Nodo nodo;
  bool valida;  // the database is made where the link leads
};
void PrintTo(const Base& b, std::ostream* os) { *os << b.nombre; }

const Base kBases[] = {
    {"PadreFifo", "kmxpadre.db", Nodo::kFifo, false},
    {"HijoDispositivo", "kmxhijo.db", Nodo::kDispositivo, false},
    {"Hijo2Socket", "kmxhijo2.db", Nodo::kSocket, false},
    {"Hijo2EnlaceAFifo", "kmxhijo2.db", Nodo::kEnlaceAFifo, false},
    {"PadreEnlaceAArchivo", "kmxpadre.db", Nodo::kEnlaceAArchivo, true},
    {"HijoEnlaceColgante", "kmxhijo.db", Nodo::kEnlaceColgante, true},
};

class RovCheckBases : public RovCheck, public ::testing::WithParamInterface<Base> {};

// The databases' names hold a regular file or nothing: anything else gives
// 2 with a message and stays as it was (and no report remains). Through a
// link the library makes the file the link names, in that file's folder,
// and the link stays.
#ifndef _WIN32
TEST_P(RovCheckBases, SoloUnArchivoEsUnaBase) {
  const Base& b = GetParam();
  fs::create_directory(dir / "otra");
  const std::string apunta = HazNodo(b.nodo, dir / b.archivo, dir / "otra");
  if (apunta.empty()) GTEST_SKIP() << "a device node is made by root only";
  const std::string antes = QueHay(dir / b.archivo);
  EscribeArchivo(reportePadres, "de una llamada anterior\n");
  // A FIFO waited on for ever: the case fails past its deadline, in a
  // process of its own.
  EnProcesoPropio(60, [&] {
    testing::internal::CaptureStderr();
    const int r = Verifica("A|p\nB|p\n", "A|h\nC|h\n", "1", "1");
    const std::string errores = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 2);
    if (!b.valida) {
      EXPECT_NE(errores.find(std::string("la base de datos no puede ser ") + b.archivo), std::string::npos)
          << errores;
    }
  });
  EXPECT_EQ(QueHay(dir / b.archivo), antes);
  if (!b.valida) {
    EXPECT_FALSE(fs::exists(reportePadres));
    EXPECT_FALSE(fs::exists(reporteHijos));
    return;
  }
  EXPECT_EQ(LeeArchivo(reportePadres), "B|p\n");
  EXPECT_EQ(QueHay(apunta), "archivo");
  EXPECT_EQ(VuelcaBase(apunta).size(), 2u);
  EXPECT_EQ(Listado(dir / "otra"), std::vector<std::string>{b.archivo});
}

INSTANTIATE_TEST_SUITE_P(Nodos, RovCheckBases, ::testing::ValuesIn(kBases),
                         [](const auto& info) { return std::string(info.param.nombre); });
#else
ZEV_SOLO_POSIX(RovCheckBases, SoloUnArchivoEsUnaBase,
               "FIFOs, device nodes, sockets and symbolic links at the databases paths")
#endif

// Standard output a pipe, and a report a link to it: the report's lines go
// into the pipe. The call runs in a child process whose standard output is
// the pipe.
#ifndef _WIN32
TEST_F(RovCheck, SalidaEstandarQueEsUnaTuberia) {
  const auto [sinHijo, sinPadre] = ReportesDeRelacion(3000, 50);
  fs::create_symlink("/proc/self/fd/1", reportePadres);
  const RovCheckDataFn rov = CargaRovCheckData();
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::dup2(tubo[1], 1) != 1) ::_exit(100);
    ::close(tubo[0]);
    ::close(tubo[1]);
    ::_exit(rov(archivoPadre.c_str(), archivoHijo.c_str(), "1,2,3", "1,2,3", reportePadres.c_str(),
                reporteHijos.c_str()));
  }
  ::close(tubo[1]);
  std::string leido;
  char buf[1 << 16];
  for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) != 0;) {
    if (n > 0)
      leido.append(buf, static_cast<size_t>(n));
    else if (errno != EINTR)
      break;
  }
  ::close(tubo[0]);
  int estado = 0;
  while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 2) << estado;
  EXPECT_TRUE(leido == sinHijo) << leido.size() << " bytes";
  EXPECT_TRUE(LeeArchivo(reporteHijos) == sinPadre);
  EXPECT_EQ(QueHay(reportePadres), "enlace -> /proc/self/fd/1");
}
#else
ZEV_SOLO_POSIX_F(RovCheck, SalidaEstandarQueEsUnaTuberia,
                 "a call in a child process made by fork, and a link to /proc/self/fd/1")
#endif

// Inputs and reports one device, as /dev/stdin and /dev/stdout are one
// terminal, or /dev/null given twice: no report is a file that replacing
// would replace an input, nor two reports one file.
#ifndef _WIN32
TEST_F(RovCheck, EntradaYReporteEnUnMismoDispositivo) {
  const std::string nulo = dir / "nulo";
  if (HazNodo(Nodo::kDispositivo, nulo, dir.Ruta()).empty())
    GTEST_SKIP() << "a device node is made by root only";
  archivoPadre = archivoHijo = reportePadres = nulo;
  EXPECT_EQ(Llama("1", "1"), 0);
  EXPECT_EQ(LeeArchivo(reporteHijos), "");
  reporteHijos = nulo;
  EXPECT_EQ(Llama("1", "1"), 0);
  EXPECT_EQ(QueHay(nulo), "car 1,3");
  EXPECT_EQ(Listado(dir.Ruta()),
            (std::vector<std::string>{"dmsc1.txt", "kmxhijo.db", "kmxhijo2.db", "kmxpadre.db", "nulo"}));
}
#else
// The null device (NUL) as an input and a report.
TEST_F(RovCheck, EntradaYReporteEnUnMismoDispositivo) {
  EscribeArchivo(archivoPadre, "A|p\n");
  archivoHijo = "NUL";
  reporteHijos = "NUL";
  EXPECT_EQ(Llama("1", "1"), 1);
  EXPECT_EQ(LeeArchivo(reportePadres), "A|p\n");
}
#endif

#ifndef _WIN32
// The set of SIGPIPE alone.
sigset_t SoloSigpipe() {
  sigset_t tuberia;
  sigemptyset(&tuberia);
  sigaddset(&tuberia, SIGPIPE);
  return tuberia;
}
#endif

// A FIFO whose reader is gone before the report is written fails that
// check as a report that cannot be written, with a message; the caller's
// process is not ended by SIGPIPE, nor left with it pending (the SIGPIPE
// the call's own write raised is the call's), and its mask is as it was:
// SIGPIPE held back only where the caller held it back.
#ifndef _WIN32
TEST_F(RovCheck, FifoSinLector) {
  EscribeRelacion(3000, 50);
  ASSERT_EQ(::mkfifo(reporteHijos.c_str(), 0600), 0);
  const sigset_t tuberia = SoloSigpipe();
  for (bool retenida : {false, true}) {
    SCOPED_TRACE(retenida ? "retenida por el llamador" : "sin retener");
    const int lector = ::open(reporteHijos.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(lector, 0);
    AlEmpezar cierra(keycheck::Fase::kEscribiendo, [lector] { ::close(lector); });
    sigset_t antes;
    ASSERT_EQ(::pthread_sigmask(retenida ? SIG_BLOCK : SIG_UNBLOCK, &tuberia, &antes), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(keycheck::VerificaIntegridad(archivoPadre.c_str(), archivoHijo.c_str(), "1,2,3", "1,2,3",
                                           reportePadres.c_str(), reporteHijos.c_str(), &cierra),
              2);
    const std::string errores = testing::internal::GetCapturedStderr();
    EXPECT_NE(errores.find("El fichero de salida no puede escribirse: " + reporteHijos), std::string::npos)
        << errores;
    EXPECT_EQ(QueHay(reporteHijos), "fifo");
    sigset_t mascara;
    sigset_t pendientes;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &mascara), 0);
    ASSERT_EQ(::sigpending(&pendientes), 0);
    EXPECT_EQ(sigismember(&mascara, SIGPIPE) == 1, retenida);
    EXPECT_FALSE(sigismember(&pendientes, SIGPIPE));
    const timespec nada{0, 0};
    while (retenida && ::sigtimedwait(&tuberia, nullptr, &nada) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &antes, nullptr);
  }
}
#else
ZEV_SOLO_POSIX_F(RovCheck, FifoSinLector, "FIFOs")
#endif

// --------------------------------------------------------- descriptor paths

uint64_t NumeroDeNodo(const std::string& ruta) {
  so::Ficha f;
  return so::FichaEn(ruta.c_str(), f, true) == 0 ? f.indice : 0;
}

// A file the test holds open for appending, as descriptor `fd`.
class Abierto {
 public:
  explicit Abierto(const std::string& ruta) : fd(so::Abre(ruta.c_str(), so::kEscritura | so::kAnade)) {}
  ~Abierto() {
    if (fd >= 0) ::close(fd);
  }
  Abierto(const Abierto&) = delete;
  Abierto& operator=(const Abierto&) = delete;
#ifndef _WIN32
  std::string Enlace() const { return "/proc/self/fd/" + std::to_string(fd); }
#else
  std::string Enlace() const { return so::RutaDeDescriptor(fd); }
#endif
  const int fd;
};

// A report that leads to a descriptor the caller holds open for appending
// (a link to /proc/self/fd/N, or a link to that link) is written through
// it: the file keeps what it held and gains the report, staying the same
// file; the result and the other report are as with plain files. A call
// that fails writes nothing into it and removes nothing.
TEST_F(RovCheck, ReportePorDescriptor) {
  const auto [sinHijo, sinPadre] = ReportesDeRelacion(3000, 50);
  const std::string registro = dir / "registro.txt";
  const std::string antes = "de antes\n";
  struct Caso {
    const char* nombre;
    bool padres;  // the parents' report, else the children's
    bool cadena;  // through a link to the link
  };
  for (const Caso& c :
       {Caso{"Padres", true, false}, Caso{"Hijos", false, false}, Caso{"PadresPorUnaCadena", true, true}}) {
    SCOPED_TRACE(c.nombre);
    EscribeArchivo(registro, antes);
    const uint64_t nodo = NumeroDeNodo(registro);
    const Abierto abierto(registro);
    ASSERT_GE(abierto.fd, 0);
#ifndef _WIN32
    const std::string descriptor = dir / "descriptor";
    fs::create_symlink(abierto.Enlace(), descriptor);
    if (c.cadena) fs::create_symlink("descriptor", dir / "cadena");
#else
    // Windows: the seam's descriptor path itself, without links.
    if (c.cadena) continue;
    const std::string descriptor = abierto.Enlace();
#endif
    std::string& reporte = c.padres ? reportePadres : reporteHijos;
    const std::string& otro = c.padres ? reporteHijos : reportePadres;
    const std::string original = reporte;
    reporte = c.cadena ? dir / "cadena" : descriptor;
    const std::string esperado = antes + (c.padres ? sinHijo : sinPadre);
    for (bool falla : {false, true}) {
      SCOPED_TRACE(falla ? "llamada que falla" : "llamada");
      EXPECT_EQ(Llama(falla ? "x" : "1,2,3", "1,2,3"), 2);
      EXPECT_TRUE(LeeArchivo(registro) == esperado) << LeeArchivo(registro).size() << " bytes";
      EXPECT_EQ(NumeroDeNodo(registro), nodo);
#ifndef _WIN32
      EXPECT_EQ(QueHay(descriptor), "enlace -> " + abierto.Enlace());
#endif
      if (falla) {
        EXPECT_FALSE(fs::exists(otro));
      } else {
        EXPECT_TRUE(LeeArchivo(otro) == (c.padres ? sinPadre : sinHijo));
      }
    }
    reporte = original;
#ifndef _WIN32
    fs::remove(descriptor);
    fs::remove(dir / "cadena");
#endif
  }
}

// A database name that leads to a descriptor is no file a database can be:
// 2 with a message, the file behind it left as it was.
#ifndef _WIN32
TEST_F(RovCheck, BaseQueEsUnDescriptor) {
  const std::string registro = dir / "registro.txt";
  for (const char* base : {"kmxpadre.db", "kmxhijo.db", "kmxhijo2.db"}) {
    SCOPED_TRACE(base);
    EscribeArchivo(registro, "de antes\n");
    const ino_t nodo = NumeroDeNodo(registro);
    const Abierto abierto(registro);
    ASSERT_GE(abierto.fd, 0);
    fs::create_symlink(abierto.Enlace(), dir / base);
    EscribeArchivo(reportePadres, "de una llamada anterior\n");
    testing::internal::CaptureStderr();
    const int r = Verifica("A|p\nB|p\n", "A|h\nC|h\n", "1", "1");
    const std::string errores = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 2);
    EXPECT_NE(errores.find(std::string("la base de datos no puede ser ") + base), std::string::npos)
        << errores;
    EXPECT_EQ(LeeArchivo(registro), "de antes\n");
    EXPECT_EQ(NumeroDeNodo(registro), nodo);
    EXPECT_EQ(QueHay(dir / base), "enlace -> " + abierto.Enlace());
    EXPECT_FALSE(fs::exists(reportePadres));
    fs::remove(dir / base);
  }
}
#else
ZEV_SOLO_POSIX_F(RovCheck, BaseQueEsUnDescriptor, "links to /proc/self/fd at the databases names")
#endif

// Waits for the processes `pids` to end, `limite` at most for all of them;
// those still running then are killed. Their wait statuses.
#ifndef _WIN32
std::vector<int> EsperaProcesos(const std::vector<pid_t>& pids, std::chrono::seconds limite) {
  std::vector<int> estados(pids.size(), -1);
  std::vector<bool> hecho(pids.size(), false);
  const auto fin = std::chrono::steady_clock::now() + limite;
  for (size_t quedan = pids.size(); quedan > 0 && std::chrono::steady_clock::now() < fin;) {
    for (size_t i = 0; i < pids.size(); ++i) {
      if (!hecho[i] && ::waitpid(pids[i], &estados[i], WNOHANG) == pids[i]) {
        hecho[i] = true;
        --quedan;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (size_t i = 0; i < pids.size(); ++i) {
    if (hecho[i]) continue;
    ::kill(pids[i], SIGKILL);
    ::waitpid(pids[i], &estados[i], 0);
  }
  return estados;
}
#endif

// Report FIFOs read as a reader of them reads, by `cat` in argument order,
// each to its end: both get their report whole, the parents without child
// first, and no one waits for ever. The call and the reader are processes
// of their own, killed past a limit.
#ifndef _WIN32
TEST_F(RovCheck, ReportesEnFifosLeidosEnOrden) {
  const auto [sinHijo, sinPadre] = ReportesDeRelacion(15000, 3);
  ASSERT_GT(sinHijo.size(), size_t{1} << 16);
  const RovCheckDataFn rov = CargaRovCheckData();
  const std::string rp = dir / "rp";
  const std::string rh = dir / "rh";
  ASSERT_EQ(::mkfifo(rp.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(rh.c_str(), 0600), 0);
  const std::string leido = dir / "leido";
  const pid_t lector = ::fork();
  if (lector == 0) {
    const int fd = ::open(leido.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 1) != 1) ::_exit(126);
    ::execlp("cat", "cat", rp.c_str(), rh.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const pid_t llamada = ::fork();
  if (llamada == 0)
    ::_exit(rov(archivoPadre.c_str(), archivoHijo.c_str(), "1,2,3", "1,2,3", rp.c_str(), rh.c_str()));
  const std::vector<int> estados = EsperaProcesos({llamada, lector}, std::chrono::seconds(60));
  EXPECT_TRUE(WIFEXITED(estados[0]) && WEXITSTATUS(estados[0]) == 2) << "the call waited for ever";
  EXPECT_TRUE(WIFEXITED(estados[1]) && WEXITSTATUS(estados[1]) == 0) << "the reader waited for ever";
  const std::string texto = LeeArchivo(leido);
  EXPECT_TRUE(texto == sinHijo + sinPadre) << texto.size() << " bytes";
}
#else
ZEV_SOLO_POSIX_F(RovCheck, ReportesEnFifosLeidosEnOrden, "FIFOs and processes made by fork")
#endif

// A SIGPIPE pending for a caller that holds it back as the call starts
// (its own write into a pipe without reader) is the caller's: still pending
// after the call.
#ifndef _WIN32
TEST_F(RovCheck, SigpipePendienteDelLlamador) {
  const sigset_t tuberia = SoloSigpipe();
  sigset_t antes;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &tuberia, &antes), 0);
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  ::close(tubo[0]);
  EXPECT_EQ(::write(tubo[1], "x", 1), -1);
  ::close(tubo[1]);
  sigset_t pendientes;
  ASSERT_EQ(::sigpending(&pendientes), 0);
  ASSERT_TRUE(sigismember(&pendientes, SIGPIPE));
  EXPECT_EQ(Verifica("A|p\n", "A|h\n", "1", "1"), 0);
  ASSERT_EQ(::sigpending(&pendientes), 0);
  EXPECT_TRUE(sigismember(&pendientes, SIGPIPE));
  const timespec nada{0, 0};
  while (::sigtimedwait(&tuberia, nullptr, &nada) > 0) {
  }
  ::pthread_sigmask(SIG_SETMASK, &antes, nullptr);
}
#else
ZEV_SOLO_POSIX_F(RovCheck, SigpipePendienteDelLlamador, "signals")
#endif

std::atomic<int> sigpipesRecibidos{0};
void CuentaSigpipe(int) { ++sigpipesRecibidos; }

// A SIGPIPE another process sends during a call is no write of the call's:
// the caller's handler runs for it at once, while the call goes on, on the
// process's first thread and on another.
#ifndef _WIN32
TEST_F(RovCheck, SigpipeDeOtroProceso) {
  EscribeArchivo(archivoPadre, "A|p\n");
  EscribeArchivo(archivoHijo, "A|h\n");
  struct sigaction cuenta {};
  cuenta.sa_handler = CuentaSigpipe;
  struct sigaction previa {};
  ASSERT_EQ(::sigaction(SIGPIPE, &cuenta, &previa), 0);
  // Sends SIGPIPE to this process from a child as the databases are filled;
  // by the time the orphans are written, the handler has run.
  auto envia = [] {
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      ::kill(::getppid(), SIGPIPE);
      ::_exit(0);
    }
    while (::waitpid(hijo, nullptr, 0) < 0 && errno == EINTR) {
    }
  };
  int enLaLlamada = -1;
  auto llama = [&] {
    EnFases fases({{keycheck::Fase::kCargando, envia},
                   {keycheck::Fase::kEscribiendo, [&] { enLaLlamada = sigpipesRecibidos.load(); }}});
    return keycheck::VerificaIntegridad(archivoPadre.c_str(), archivoHijo.c_str(), "1", "1",
                                        reportePadres.c_str(), reporteHijos.c_str(), &fases);
  };
  sigpipesRecibidos = 0;
  EXPECT_EQ(llama(), 0);
  EXPECT_EQ(enLaLlamada, 1) << "en el primer hilo";
  EXPECT_EQ(sigpipesRecibidos.load(), 1);
  // This thread holds it back meanwhile, so that it is the other's to take.
  const sigset_t tuberia = SoloSigpipe();
  sigset_t antes;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &tuberia, &antes), 0);
  sigpipesRecibidos = 0;
  enLaLlamada = -1;
  int r = -1;
  std::thread otro([&] {
    ::pthread_sigmask(SIG_UNBLOCK, &tuberia, nullptr);
    r = llama();
  });
  otro.join();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(enLaLlamada, 1) << "en otro hilo";
  EXPECT_EQ(sigpipesRecibidos.load(), 1);
  ::pthread_sigmask(SIG_SETMASK, &antes, nullptr);
  ::sigaction(SIGPIPE, &previa, nullptr);
}
#else
ZEV_SOLO_POSIX_F(RovCheck, SigpipeDeOtroProceso, "signals")
#endif

// A caller that holds SIGPIPE back on every thread, one of which sends its
// own process a SIGPIPE during the call, while the call's write into a FIFO
// whose reader is gone raises one too: the call takes the kernel's, sent to
// the thread that wrote, and leaves the caller's thread's own, pending for
// the process, to the caller: exactly one.
#ifndef _WIN32
TEST_F(RovCheck, SigpipeDeOtroHiloDelLlamador) {
  EscribeRelacion(3000, 50);
  ASSERT_EQ(::mkfifo(reporteHijos.c_str(), 0600), 0);
  const sigset_t tuberia = SoloSigpipe();
  sigset_t antes;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &tuberia, &antes), 0);
  const int lector = ::open(reporteHijos.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(lector, 0);
  EnFases fases({{keycheck::Fase::kCargando, [] { std::thread([] { ::kill(::getpid(), SIGPIPE); }).join(); }},
                 {keycheck::Fase::kEscribiendo, [lector] { ::close(lector); }}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(keycheck::VerificaIntegridad(archivoPadre.c_str(), archivoHijo.c_str(), "1,2,3", "1,2,3",
                                         reportePadres.c_str(), reporteHijos.c_str(), &fases),
            2);
  const std::string errores = testing::internal::GetCapturedStderr();
  EXPECT_NE(errores.find("El fichero de salida no puede escribirse: " + reporteHijos), std::string::npos)
      << errores;
  const timespec nada{0, 0};
  siginfo_t info{};
  EXPECT_EQ(::sigtimedwait(&tuberia, &info, &nada), SIGPIPE) << "the caller's own was taken";
  EXPECT_EQ(info.si_pid, ::getpid());
  EXPECT_EQ(::sigtimedwait(&tuberia, &info, &nada), -1) << "the call's own was left";
  ::pthread_sigmask(SIG_SETMASK, &antes, nullptr);
}
#else
ZEV_SOLO_POSIX_F(RovCheck, SigpipeDeOtroHiloDelLlamador, "signals")
#endif

// --------------------------------------------------- why a call failed

// RovCheckFalla after a call: the errno of its first failure for a cause
// the system gave (an open's, a read's) and the path of the file at fault,
// as the call named it;
// 0 and "" after a clean call or a refusal that is not the system's. The
// path is cut to the room given.
TEST_F(RovCheck, RovCheckFalla) {
  const RovCheckFallaFn falla = CargaRovCheckFalla();
  char archivo[4096];
  std::fill(std::begin(archivo), std::end(archivo), 'x');
  EXPECT_EQ(Verifica("A|p\n", "A|h\n", "1", "1"), 0);
  EXPECT_EQ(falla(archivo, sizeof archivo), 0);
  EXPECT_STREQ(archivo, "");

  fs::remove(archivoHijo);
  EXPECT_EQ(Llama("1", "1"), 2);
  EXPECT_EQ(falla(archivo, sizeof archivo), ENOENT);
  EXPECT_EQ(archivo, archivoHijo);
  EXPECT_EQ(falla(archivo, 5), ENOENT);
  EXPECT_EQ(archivo, archivoHijo.substr(0, 4));
  EXPECT_EQ(falla(nullptr, 0), ENOENT);

  EXPECT_EQ(Verifica("A|p\n", "A|h\n", "x", "1"), 2);
  EXPECT_EQ(falla(archivo, sizeof archivo), 0);
  EXPECT_STREQ(archivo, "");

  // An input that opens but cannot be read: the read's own errno.
  fs::create_directory(dir / "carpeta");
  archivoHijo = dir / "carpeta";
  EXPECT_EQ(Llama("1", "1"), 2);
#ifndef _WIN32
  EXPECT_EQ(falla(archivo, sizeof archivo), EISDIR);
#else
  EXPECT_EQ(falla(archivo, sizeof archivo), EINVAL);  // ReadFile of a folder: ERROR_INVALID_FUNCTION
#endif
  EXPECT_EQ(archivo, archivoHijo);
  archivoHijo = dir / "20600000005002202411.01.txt";

  reporteHijos = dir / "falta/dmsc1.txt";
  EXPECT_EQ(Verifica("A|p\n", "A|h\n", "1", "1"), 1);
  EXPECT_EQ(falla(archivo, sizeof archivo), ENOENT);
  EXPECT_EQ(archivo, reporteHijos);
  // The first of two.
  reportePadres = dir / "falta/msd1.txt";
  EXPECT_EQ(Verifica("A|p\n", "A|h\n", "1", "1"), 2);
  EXPECT_EQ(falla(archivo, sizeof archivo), ENOENT);
  EXPECT_EQ(archivo, reportePadres);
}

// A full disk where a report, a database or a temporary file is written:
// ENOSPC with the report's path, the database's name (relative to the
// current directory) or the temporary file's folder.
TEST_F(RovCheck, RovCheckFallaEnUnaCarpetaLlena) {
  const std::string llena = dir / "llena";
  fs::create_directory(llena);
  auto m = test::Montaje::Pequeno(llena, 1 << 20);
  ZEV_EXIGE_MONTAJE(m);
  EscribeRelacion(3000, 50);
  const RovCheckFallaFn falla = CargaRovCheckFalla();
  char archivo[4096];
  struct Caso {
    const char* nombre;
    bool reporte;  // the parents' report in the full folder, else the current directory
    const char* presupuesto;
    int resultado;
    std::string culpable;
  };
  const Caso casos[] = {
      {"Reporte", true, nullptr, 2, llena + "/msd1.txt"},
      {"Base", false, nullptr, 2, "kmxpadre.db"},
      {"Temporal", false, "20000", 2, "."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(m.Llena(llena + "/relleno"));
    Presupuesto presupuesto(c.presupuesto);
    std::optional<DirActual> enLlena;
    if (!c.reporte) enLlena.emplace(llena);
    reportePadres = c.reporte ? llena + "/msd1.txt" : dir / "msd1.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Llama("1,2,3", "1,2,3"), c.resultado);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(falla(archivo, sizeof archivo), ENOSPC);
    EXPECT_EQ(archivo, c.culpable);
    enLlena.reset();
    fs::remove(llena + "/relleno");
  }
}

}  // namespace
}  // namespace zev::test
