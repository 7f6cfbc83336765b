#ifndef _WIN32
#include <signal.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "comun/causa.h"
#include "comun/linea_maxima.h"
#include "platform/so/archivos.h"
#include "tests/keycheck/apoyo.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"
#include "tests/support/sin_aleatorios.h"

#ifdef _WIN32
namespace zev::so::win {
std::wstring Ancho(std::string_view cp1252);
}  // namespace zev::so::win
#endif

namespace zev::test {
namespace {

namespace fs = std::filesystem;

class Dqvexe : public ::testing::Test {
 protected:
  // Runs dqvexe on `datos` with the column list; the output file is read
  // back into `reporte` when it exists.
  Corrida Ejecuta(const std::string& datos, const std::string& columnas) {
    EscribeArchivo(entrada, datos);
    Corrida c = EjecutaDqvexe({entrada, base, columnas, salida}, dir.Ruta());
    existeSalida = fs::exists(salida);
    reporte = existeSalida ? LeeArchivo(salida) : "";
    return c;
  }

  DirTemporal dir;
  std::string entrada = dir / "20600000005030202411.01.txt";
  std::string base = dir / "testdb.db";
  std::string salida = dir / "testdb.out";
  std::string reporte;
  bool existeSalida = false;
};

struct Caso {
  const char* nombre;
  const char* datos;
  const char* columnas;
  int duplicados;
  const char* reporte;
};

const Caso kCasos[] = {
    {"SinDuplicados", "a|1|x\nb|2|x\nc|3|x\n", "1", 0, ""},
    {"TresLineasUnaClave", "k|1|a\r\nk|1|b\r\nk|1|c\r\n", "0,1", 2, "k|1|b\r\nk|1|c\r\n"},
    {"OrdenDeLaListaNoCuenta", "x|a|b|1\ny|a|b|2\n", "2,1", 1, "y|a|b|2\n"},
    {"ColumnaRepetidaUnaVez", "a|b|c|d|e|\nz|b|c|d|e|\n", "4,4", 1, "z|b|c|d|e|\n"},
    // The joined key keeps the field boundary.
    {"CamposVaciosEnOtroLugar", "x|A||\nx||A|\n", "1,2", 0, ""},
    // The text after the last "|" is a field too.
    {"UltimoCampoSinBarra", "a|b|X\r\na|b|Y\r\na|b|X\r\n", "2", 1, "a|b|X\r\n"},
    // A line with fewer fields is keyed by the ones it has.
    {"LineaCorta", "a|b\na|b|\na|b||\n", "1,2,3", 2, "a|b|\na|b||\n"},
    // No key field with text: not a record.
    {"ClaveVaciaIgnorada", "\n\r\n||\n||\nx\nx\n", "1", 0, ""},
    {"UltimaLineaSinFin", "k|1\nk|1", "0", 1, "k|1"},
    {"ItemVacioEsColumnaCero", "a|1\na|2\n", ",", 1, "a|2\n"},
    {"ComaFinalNoSuma", "a|1\na|2\n", "0,", 1, "a|2\n"},
    {"BlancosYSignoMas", "a|1|x\nb|1|x\n", " +1 ,2", 1, "b|1|x\n"},
};

class DqvexeCasos : public Dqvexe, public ::testing::WithParamInterface<Caso> {};

TEST_P(DqvexeCasos, CuentaYCopiaLosDuplicados) {
  const Caso& c = GetParam();
  Corrida r = Ejecuta(c.datos, c.columnas);
  EXPECT_EQ(r.codigo, c.duplicados);
  EXPECT_EQ(r.salida, "Dup=" + std::to_string(c.duplicados));
  EXPECT_TRUE(existeSalida);
  EXPECT_EQ(reporte, c.reporte);
}

INSTANTIATE_TEST_SUITE_P(Casos, DqvexeCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Dqvexe, ColumnasComoLasPasaElPrograma) {
  const std::string datos =
      "20600000005|01|2024|A|001|100|X|1.00\r\n"
      "20600000005|01|2024|B|001|100|X|2.00\r\n"   // differs only in column 3
      "20600000005|01|2024|C|001|100|Y|3.00\r\n"   // column 6 differs
      "20600000005|01|2023|D|001|100|X|4.00\r\n"   // column 2 differs
      "20600000005|01|2024|E|001|100|X|5.00\r\n";  // same as the first
  Corrida r = Ejecuta(datos, "1,2,4,5,6");
  EXPECT_EQ(r.codigo, 2);
  EXPECT_EQ(reporte,
            "20600000005|01|2024|B|001|100|X|2.00\r\n"
            "20600000005|01|2024|E|001|100|X|5.00\r\n");
}

// Lines and fields of any length: a long line is one record, all of it in the key.
TEST_F(Dqvexe, LineasYCamposLargos) {
  const std::string largo(5000, 'k');
  const std::string datos = "a|" + largo + "1|" + std::string(400, 'z') + "\n" +
                            "b|" + largo + "2|" + std::string(400, 'z') + "\n" +
                            "c|" + largo + "1|" + std::string(400, 'y') + "\n";
  Corrida r = Ejecuta(datos, "1");
  EXPECT_EQ(r.codigo, 1);
  EXPECT_EQ(reporte, "c|" + largo + "1|" + std::string(400, 'y') + "\n");
}

// A line longer than any record (its text past zev::kLineaMaxima: one of
// records whose line ends are lone CRs) is none: read past, never keyed nor
// written; the lines around it are checked as ever. A line of the limit
// itself is a record. The tests' dqvexe tells its peak: a run over a line
// of 64 MiB holds no more than one over a line just past the limit.
TEST_F(Dqvexe, LineaMasLargaQueCualquierRegistro) {
  const std::string limite = "k|1|" + std::string(kLineaMaxima - 4, 'x');
  Corrida r = Ejecuta("k|1|a\n" + limite + "y\r\n" + limite + "\r\nk|1|b\n" + limite + "z", "0,1");
  EXPECT_EQ(r.codigo, 2);
  EXPECT_TRUE(reporte == limite + "\r\nk|1|b\n") << reporte.size();
  DirTemporal aparte;
  auto pico = [&](size_t largo) {
    std::string datos;
    while (datos.size() < largo) datos += "20600000005|01|2024|" + std::to_string(datos.size()) + "|F001\r";
    EscribeArchivo(entrada, "20600000005|01|2024|1|F001\n" + datos + "\n20600000005|01|2024|1|F001\n");
    const std::string archivoPico = aparte / "pico";
    const Corrida c =
        EsperaDqvexe(LanzaDqvexe({entrada, base, "1,2,4", salida}, dir.Ruta(),
                                 {"ZEV_DQVEXE_PICO=" + archivoPico, "ASAN_OPTIONS=quarantine_size_mb=0"},
                                 ZEV_DQVEXE_PRUEBA),
                     dir.Ruta());
    EXPECT_EQ(c.salida, "Dup=1");
    return std::stol(LeeArchivo(archivoPico));
  };
  const long menor = pico(kLineaMaxima + 100);
  const long mayor = pico(size_t{64} << 20);
  EXPECT_LT(mayor - menor, 4096) << menor << " KiB, then " << mayor << " KiB";
}

TEST_F(Dqvexe, LaBaseQuedaConLaPrimeraLineaDeCadaClave) {
  Corrida r = Ejecuta("k|1|a\r\nk|1|b\r\nx||c\r\n", "0,1");
  ASSERT_EQ(r.codigo, 1);
  Registros esperado = {{"k|1", "k|1|a\r\n"}, {"x|", "x||c\r\n"}};
  EXPECT_EQ(VuelcaBase(base), esperado);
}

// A database left by an earlier run is replaced, not reused.
TEST_F(Dqvexe, BaseAnteriorSeReemplaza) {
  ASSERT_EQ(Ejecuta("k|1\n", "0").codigo, 0);
  Corrida r = Ejecuta("k|1\n", "0");
  EXPECT_EQ(r.codigo, 0);
  EXPECT_EQ(reporte, "");
}

TEST_F(Dqvexe, RutasConBlancos) {
  fs::create_directory(dir / "datos del informante");
  entrada = dir / "datos del informante/archivo 030.txt";
  base = dir / "datos del informante/test db.db";
  salida = dir / "datos del informante/test db.out";
  Corrida r = Ejecuta("k|1\nk|1\n", "0");
  EXPECT_EQ(r.codigo, 1);
  EXPECT_EQ(reporte, "k|1\n");
  EXPECT_EQ(VuelcaBase(base).size(), 1u);
}

// Through the seam, whose paths are the program's texts whatever the
// system's code page (the C++ library's narrow paths are not, on Windows).
void EscribeTal(const std::string& ruta, const std::string& datos) {
  const int fd = so::Abre(ruta.c_str(), so::kEscritura | so::kCrea | so::kTrunca, 0644);
  ASSERT_GE(fd, 0) << ruta;
  EXPECT_TRUE(so::EscribeTodo(fd, datos.data(), datos.size()));
  so::Cierra(fd);
}
std::string LeeTal(const std::string& ruta) {
  std::string s;
  std::FILE* f = so::AbreFlujo(ruta.c_str(), "rb");
  if (f == nullptr) return "<no se abre>";
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}
std::vector<std::string> ListaTal(const std::string& carpeta) {
  std::vector<std::string> nombres;
  so::ListaCarpeta lista;
  if (lista.Abre(carpeta) != 0) return nombres;
  std::string nombre;
  so::Tipo tipo;
  while (lista.Siguiente(nombre, tipo)) nombres.push_back(nombre);
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

// Files and folders named in the program's texts ("Declaración", "año"):
// the arguments reach the run as they were given, and the library makes and
// opens the database in such a folder, whatever code page the system uses.
TEST_F(Dqvexe, RutasConAcentos) {
  const std::string carpeta = dir / "Declaración año";
  ASSERT_EQ(so::CreaCarpeta(carpeta.c_str()), 0);
  entrada = carpeta + "/año 030.txt";
  base = carpeta + "/testdb.db";
  salida = carpeta + "/señal.out";
  EscribeTal(entrada, "k|1\nk|1\n");
  const Corrida r = EjecutaDqvexe({entrada, base, "0", salida}, dir.Ruta());
  EXPECT_EQ(r.codigo, 1) << r.errores;
  EXPECT_EQ(LeeTal(salida), "k|1\n");
  EXPECT_EQ(VuelcaBase(base), (Registros{{"k", "k|1\n"}}));
  EXPECT_EQ(ListaTal(carpeta), (std::vector<std::string>{"año 030.txt", "señal.out", "testdb.db"}));
}

TEST_F(Dqvexe, EntradaFaltante) {
  EscribeArchivo(salida, "de una corrida anterior\n");
  Corrida r = EjecutaDqvexe({dir / "no existe.txt", base, "1,2", salida}, dir.Ruta());
  EXPECT_EQ(r.codigo, -1);
  EXPECT_EQ(r.salida, "El fichero no puede abrirse \n");
  // No output: the caller must not read a failed run as "no duplicates".
  EXPECT_FALSE(fs::exists(salida));
}

TEST_F(Dqvexe, SalidaNoSePuedeCrear) {
  EscribeArchivo(entrada, "k|1\nk|1\n");
  Corrida r = EjecutaDqvexe({entrada, base, "0", dir / "falta/testdb.out"}, dir.Ruta());
  EXPECT_EQ(r.codigo, -1);
  EXPECT_EQ(r.salida, "El fichero de salida no puede abrirse \n");
}

// A run that fails for a cause the system gave tells it on its standard
// error, in the mark its caller reads back (comun/causa.h): a missing input
// or folder, a full disk, a system without random bytes (in a child whose
// getrandom fails, which dqvexe inherits).
TEST_F(Dqvexe, LaCausaVaMarcadaEnLosErrores) {
  EscribeArchivo(entrada, "k|1\nk|1\n");
  struct Caso {
    const char* nombre;
    std::vector<std::string> args;
    int error;
  };
  const Caso casos[] = {
      {"EntradaFaltante", {dir / "no existe.txt", base, "0", salida}, ENOENT},
      {"SalidaEnCarpetaFaltante", {entrada, base, "0", dir / "falta/testdb.out"}, ENOENT},
      {"BaseEnCarpetaFaltante", {entrada, dir / "falta/testdb.db", "0", salida}, ENOENT},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Corrida r = EjecutaDqvexe(c.args, dir.Ruta());
    EXPECT_EQ(r.codigo, -1);
    EXPECT_EQ(ErrnoDeTexto(r.errores), c.error) << r.errores;
  }
  const Corrida bien = EjecutaDqvexe({entrada, base, "0", salida}, dir.Ruta());
  EXPECT_EQ(bien.codigo, 1);
  EXPECT_EQ(ErrnoDeTexto(bien.errores), 0) << bien.errores;

#ifndef _WIN32
  // A full disk: a small tmpfs.
  const std::string llena = dir / "llena";
  fs::create_directory(llena);
  auto m = Montaje::Pequeno(llena, 256 << 10);
  ZEV_EXIGE_MONTAJE(m);
  ASSERT_TRUE(m.Llena(llena + "/relleno"));
  const Corrida r = EjecutaDqvexe({entrada, llena + "/testdb.db", "0", llena + "/testdb.out"}, dir.Ruta());
  EXPECT_EQ(r.codigo, -1);
  EXPECT_EQ(ErrnoDeTexto(r.errores), ENOSPC) << r.errores;
  EXPECT_EQ(Listado(llena), std::vector<std::string>{"relleno"});
#endif
}

#ifndef _WIN32
TEST_F(Dqvexe, SinNumerosAleatoriosLaCausaVaMarcada) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EscribeArchivo(entrada, "k|1\nk|1\n");
  EXPECT_EXIT(
      {
        if (!SinAleatorios()) std::_Exit(100);
        const Corrida r = EjecutaDqvexe({entrada, base, "0", salida}, dir.Ruta());
        std::fprintf(stderr, "%s", r.errores.c_str());
        std::_Exit(r.codigo == -1 && ErrnoDeTexto(r.errores) == ENOSYS && !fs::exists(salida) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, SinNumerosAleatoriosLaCausaVaMarcada,
                 "a child whose system refuses random bytes (a seccomp filter)")
#endif

// An unusable database fails the run instead of calling every line a duplicate.
TEST_F(Dqvexe, BaseNoSePuedeAbrir) {
  EscribeArchivo(entrada, "a|1\nb|2\n");
  Corrida r = EjecutaDqvexe({entrada, dir / "falta/testdb.db", "0", salida}, dir.Ruta());
  EXPECT_EQ(r.codigo, -1);
  EXPECT_NE(r.errores.find("testdb.db"), std::string::npos) << r.errores;
  EXPECT_EQ(r.salida.find("Dup="), std::string::npos);
  EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{fs::path(entrada).filename().string()});
}

// Two of the run's paths that lead to one file, or to one file yet to be
// made (the input and the output or the database, the database and the
// output), however named (a name, a link, a hard link), are refused before
// anything is opened or removed: -1, a message naming both paths, every
// file as it was (an earlier output too).
TEST_F(Dqvexe, DosRutasDeUnMismoFichero) {
  struct Caso {
    const char* nombre;
    const char* entrada;
    const char* base;
    const char* salida;
    const char* primero;  // the pair the message names
    const char* segundo;
  } const casos[] = {
#ifdef _WIN32
      // Names that differ in case or in a trailing dot name one file.
      {"EntradaYSalidaEnMayusculas", "entrada.txt", "testdb.db", "ENTRADA.TXT", "entrada.txt", "ENTRADA.TXT"},
      {"BaseYSalidaConPuntoFinal", "entrada.txt", "testdb.db", "testdb.db.", "testdb.db", "testdb.db."},
      {"BaseYSalidaQueNoExistenEnMayusculas", "entrada.txt", "nueva.db", "NUEVA.DB", "nueva.db", "NUEVA.DB"},
#endif
      {"EntradaYSalida", "entrada.txt", "testdb.db", "entrada.txt", "entrada.txt", "entrada.txt"},
      {"EntradaYBase", "entrada.txt", "entrada.txt", "testdb.out", "entrada.txt", "entrada.txt"},
#ifndef _WIN32
      {"EntradaYSalidaPorEnlace", "entrada.txt", "testdb.db", "enlace-entrada", "entrada.txt",
       "enlace-entrada"},
#endif
      {"EntradaYSalidaPorEnlaceDuro", "entrada.txt", "testdb.db", "duro-entrada", "entrada.txt",
       "duro-entrada"},
      {"EntradaQueFaltaYSalida", "falta.txt", "testdb.db", "falta.txt", "falta.txt", "falta.txt"},
      {"BaseYSalida", "entrada.txt", "testdb.db", "testdb.db", "testdb.db", "testdb.db"},
#ifndef _WIN32
      {"BaseYSalidaPorEnlace", "entrada.txt", "testdb.db", "enlace-base", "testdb.db", "enlace-base"},
#endif
      {"BaseYSalidaPorEnlaceDuro", "entrada.txt", "duro-base", "testdb.db", "duro-base", "testdb.db"},
      {"BaseYSalidaQueNoExisten", "entrada.txt", "nueva.db", "nueva.db", "nueva.db", "nueva.db"},
      {"BaseYSalidaEscritasDeOtroModo", "entrada.txt", "nueva.db", "otra/../nueva.db", "nueva.db",
       "otra/../nueva.db"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirTemporal d;
    fs::create_directory(d / "otra");
    EscribeArchivo(d / "entrada.txt", "k|1\nk|1\n");
    EscribeArchivo(d / "testdb.db", "de una corrida anterior\n");
    EscribeArchivo(d / "testdb.out", "de una corrida anterior\n");
#ifndef _WIN32
    fs::create_symlink("entrada.txt", d / "enlace-entrada");
    fs::create_symlink("testdb.db", d / "enlace-base");
#endif
    fs::create_hard_link(d / "entrada.txt", d / "duro-entrada");
    fs::create_hard_link(d / "testdb.db", d / "duro-base");
    const std::string antes = Estado(d.Ruta());
    const Corrida r = EsperaDqvexe(LanzaDqvexe({d / c.entrada, d / c.base, "0", d / c.salida}, dir.Ruta()),
                                   dir.Ruta(), std::chrono::seconds(60));
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, -1);
    EXPECT_EQ(r.salida, d / c.primero + " y " + d / c.segundo + " llevan a un mismo fichero \n");
    EXPECT_EQ(Estado(d.Ruta()), antes);
  }
}

#ifdef _WIN32
// The arguments as the system keeps them: a character Windows-1252 lacks
// ("ā", "日") is an argument error, told in Spanish, and no file is made or
// read under another name (as a best fit "a" would give).
TEST_F(Dqvexe, ArgumentoQueElProgramaNoPuedeEscribir) {
  EscribeArchivo(entrada, "k|1\nk|1\n");
  EscribeArchivo(dir / "sala.out", "de otro\n");
  const Corrida r = EjecutaDqvexeConLinea({entrada, base, "0"}, L" \"" + so::win::Ancho(dir.Ruta()) + L"/s\u0101la.out\"",
                                          dir.Ruta());
  EXPECT_EQ(r.codigo, -1);
  EXPECT_EQ(r.salida, "");
  EXPECT_NE(r.errores.find("El argumento 4 tiene un carácter que no existe en Windows-1252"), std::string::npos)
      << r.errores;
  EXPECT_EQ(LeeArchivo(dir / "sala.out"), "de otro\n");
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{fs::path(entrada).filename().string(), "sala.out"}));
  const Corrida e = EjecutaDqvexeConLinea({}, L" \"" + so::win::Ancho(dir.Ruta()) + L"/\u65E5.txt\" x.db 0 y.out",
                                          dir.Ruta());
  EXPECT_EQ(e.codigo, -1);
  EXPECT_NE(e.errores.find("El argumento 1 "), std::string::npos) << e.errores;
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{fs::path(entrada).filename().string(), "sala.out"}));
}
#endif

// A refused command line leaves no output either, not even one of an
// earlier run; only with four arguments is there an output path.
TEST_F(Dqvexe, ArgumentosNoValidos) {
  EscribeArchivo(entrada, "k|1\n");
  const std::vector<std::vector<std::string>> casos = {
      {},
      {entrada, base, "0"},
      {entrada, base, "0", salida, "de más"},
      {entrada, base, "", salida},
      {entrada, base, "-1", salida},
      {entrada, base, "1,a", salida},
      {entrada, base, "0x1", salida},
      {entrada, base, "1234567890", salida},
  };
  for (const auto& args : casos) {
    const std::string lista = args.size() > 2 ? args[2] : "";
    EscribeArchivo(salida, "de una corrida anterior\n");
    Corrida r = EjecutaDqvexe(args, dir.Ruta());
    EXPECT_EQ(r.codigo, -1) << lista;
    EXPECT_FALSE(r.errores.empty()) << lista;
    EXPECT_EQ(fs::exists(salida), args.size() != 4) << lista;
  }
}

// Removing an earlier output never removes a directory of that name.
TEST_F(Dqvexe, SalidaQueEsUnDirectorio) {
  EscribeArchivo(entrada, "k|1\n");
  fs::create_directory(salida);
  EXPECT_EQ(EjecutaDqvexe({entrada, base, "x", salida}, dir.Ruta()).codigo, -1);
  EXPECT_TRUE(fs::is_directory(salida));
}

// A file larger than one batch of lines: the first line of a key is kept
// wherever it lies, and duplicates come out in file order.
TEST_F(Dqvexe, ArchivoGrande) {
  const int kLineas = 300000;  // ~24 MB
  const std::string relleno(60, 'r');
  std::string datos;
  std::string esperado;
  for (int i = 0; i < kLineas; ++i) {
    // Keys run down, so file order is not key order; every 1000th line repeats line i - 250000.
    int k = i >= 250000 && i % 1000 == 0 ? kLineas - (i - 250000) : kLineas - i;
    std::string linea = "20600000005|" + std::to_string(k) + "|" + relleno + "|" + std::to_string(i) + "\r\n";
    if (k != kLineas - i) esperado += linea;
    datos += linea;
  }
  Corrida r = Ejecuta(datos, "0,1");
  EXPECT_EQ(r.salida, "Dup=50");
  EXPECT_EQ(reporte, esperado);
}

// The exit code cannot carry more than a byte: many duplicates never read
// as none (or as -1); the printed count is exact.
TEST_F(Dqvexe, MuchosDuplicados) {
  std::string datos;
  for (int i = 0; i < 301; ++i) datos += "k|" + std::to_string(i) + "\n";
  Corrida r = Ejecuta(datos, "0");
  EXPECT_EQ(r.salida, "Dup=300");
  EXPECT_EQ(r.codigo, 254);
}

// ------------------------------------------------------ memory and threads

// dqvexe's peak memory against its bound (keycheck/dqvexe/dqvexe.cpp:
// budget + budget/16 + 14 MB) at a budget far below what it reads, on a
// file of one key (every line but the first repeated): its peak once grew
// with the number of lines (by 5 MB from the smaller file to the larger).
// The sanitizers' own memory hides that bound, so under them the peak of
// four times the lines must stay within 2 MB of that of the smaller file
// (ASan keeps no freed memory aside for it; ThreadSanitizer's own grows by
// about 1.5 MB); the bound itself is checked where nothing is added to the
// program. The tests' dqvexe tells its own peak.
TEST_F(Dqvexe, PicoDentroDeSuCota) {
  const long kPresupuesto = 4096;
  const long kCotaKiB = (kPresupuesto + kPresupuesto / 16) / 1024 + (14 << 10);
  DirTemporal aparte;
  auto pico = [&](int lineas) {
    std::string datos;
    for (int i = 0; i < lineas; ++i) datos += "20600000005|01|2024|" + std::to_string(i) + "|F001\r\n";
    EscribeArchivo(entrada, datos);
    const std::string archivoPico = aparte / "pico";
    const Corrida r =
        EsperaDqvexe(LanzaDqvexe({entrada, base, "1,2,4", salida}, dir.Ruta(),
                                 {"ZEV_KEYCHECK_MEMORIA=" + std::to_string(kPresupuesto),
                                  "ZEV_DQVEXE_PICO=" + archivoPico, "ASAN_OPTIONS=quarantine_size_mb=0"},
                                 ZEV_DQVEXE_PRUEBA),
                     dir.Ruta());
    EXPECT_EQ(r.salida, "Dup=" + std::to_string(lineas - 1));
    return std::stol(LeeArchivo(archivoPico));
  };
  const long menor = pico(25000);
  const long mayor = pico(100000);
  EXPECT_LT(mayor - menor, 2048) << menor << " KiB, then " << mayor << " KiB";
  // Where the peak is the program's alone: a Windows working set counts the
  // system's libraries mapped in too (some 25 MB under Wine).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
  EXPECT_LE(mayor, kCotaKiB);
#else
  (void)kCotaKiB;
#endif
}

// A thread the run needs and cannot have (the sort's, for batches from
// 256 KiB on; the database loader's, past its first 1 MiB buffer) fails
// the run as the program's own failure: -1, a message, no output (not even
// an earlier run's), no database.
#ifndef _WIN32
TEST_F(Dqvexe, HiloQueNoSePuedeIniciar) {
  struct Caso {
    const char* nombre;
    const char* presupuesto;
  };
  std::string datos;
  for (int i = 0; i < 40000; ++i)
    datos += "20600000005|" + std::to_string(i) + "|" + std::string(20, 'r') + "\r\n";
  EscribeArchivo(entrada, datos);
  for (const Caso& c : {Caso{"DelOrden", "600000"}, Caso{"DelCargador", "67108864"}}) {
    SCOPED_TRACE(c.nombre);
    EscribeArchivo(salida, "de una corrida anterior\n");
    const Corrida r = EsperaDqvexe(
        LanzaDqvexe({entrada, base, "1", salida}, dir.Ruta(),
                    {std::string("ZEV_KEYCHECK_MEMORIA=") + c.presupuesto, "ZEV_DQVEXE_SIN_HILOS=1"},
                    ZEV_DQVEXE_PRUEBA),
        dir.Ruta());
    EXPECT_EQ(r.senal, 0);
    EXPECT_EQ(r.codigo, -1);
    EXPECT_NE(r.errores.find("no se pudo iniciar un hilo"), std::string::npos) << r.errores;
    EXPECT_EQ(r.salida, "");
    EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{fs::path(entrada).filename().string()});
  }
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, HiloQueNoSePuedeIniciar, "threads refused by interposing pthread_create")
#endif

// The shipped dqvexe keeps no test seam: the tests' build of it is never in
// the program directory, and the shipped one reads none of what the tests'
// one reads from its environment (it neither stops at a phase, nor has its
// threads refused, nor tells its threads or its peak).
TEST_F(Dqvexe, ElProgramaNoTieneCosturas) {
  for (const auto& e : fs::directory_iterator(ZEV_BIN_DIR))
    EXPECT_EQ(e.path().filename().string().find("prueba"), std::string::npos) << e.path();
  std::string datos;
  for (int i = 0; i < 40000; ++i)
    datos += "20600000005|" + std::to_string(i) + "|" + std::string(20, 'r') + "\r\n";
  EscribeArchivo(entrada, datos);
  DirTemporal aparte;
  const std::string fifo = aparte / "pausa";
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> quedan{"pausa"};
#else
  const std::vector<std::string> quedan;  // a pipe's name: nothing made
#endif
  const Corrida r =
      EsperaDqvexe(LanzaDqvexe({entrada, base, "1", salida}, dir.Ruta(),
                               {"ZEV_KEYCHECK_MEMORIA=600000", "ZEV_DQVEXE_PAUSA=leyendo:" + fifo,
                                "ZEV_DQVEXE_SIN_HILOS=1", "ZEV_DQVEXE_HILOS=" + aparte / "hilos",
                                "ZEV_DQVEXE_PICO=" + aparte / "pico"}),
                   dir.Ruta(), std::chrono::seconds(60));
  EXPECT_EQ(r.senal, 0);
  EXPECT_EQ(r.salida, "Dup=0");
  EXPECT_EQ(Listado(aparte.Ruta()), quedan);
}

// ------------------------------------------- an output named only when whole

// `lineas` lines whose keys (column 1) run through `claves` values in
// another order and then start again: every line from `claves` on repeats
// the key of an earlier one. With those lines, as the output holds them.
struct Repetidas {
  std::string datos;
  std::string duplicadas;
};
Repetidas Genera(int lineas, int claves) {
  Repetidas r;
  r.datos.reserve(static_cast<size_t>(lineas) * 18);
  for (int i = 0; i < lineas; ++i) {
    // 7919 is prime and no factor of the key counts used.
    const int clave = static_cast<int>(static_cast<long long>(i % claves) * 7919 % claves);
    const std::string linea = "k|" + std::to_string(clave) + "|" + std::to_string(i) + "\r\n";
    r.datos += linea;
    if (i >= claves) r.duplicadas += linea;
  }
  return r;
}

// A run killed at any phase leaves no output, so the caller never reads a
// killed run as "no duplicates", even where an earlier run had left one.
// The tests' dqvexe stops as each phase starts and is killed there; a small
// budget takes it through every phase, the input read again included.
TEST_F(Dqvexe, CorridaMatadaNoDejaSalida) {
  const Repetidas m = Genera(20000, 8000);
  EscribeArchivo(entrada, m.datos);
  DirTemporal aparte;
  for (const char* fase : {"leyendo", "ordenando", "cargando", "escribiendo", "releyendo"}) {
    SCOPED_TRACE(fase);
    const std::string carpeta = dir / fase;
    fs::create_directory(carpeta);
    EscribeArchivo(carpeta + "/testdb.out", "de una corrida anterior\n");
    const std::string fifo = aparte / fase;
    const pid_t pid = LanzaDqvexeEnPausa({entrada, carpeta + "/testdb.db", "1", carpeta + "/testdb.out"},
                                         dir.Ruta(), fase, fifo, {"ZEV_KEYCHECK_MEMORIA=60000"});
    const int fd = EsperaPausa(fifo, pid);
    EXPECT_GE(fd, 0) << "the run did not stop there";
    Mata(pid);
    if (fd >= 0) ::close(fd);
    const Corrida r = EsperaDqvexe(pid, dir.Ruta());
    EXPECT_EQ(r.senal, kMatada);
    EXPECT_FALSE(fs::exists(carpeta + "/testdb.out"));
    if (AdmiteSinNombre(carpeta)) {
      for (const std::string& n : Listado(carpeta)) EXPECT_EQ(n, "testdb.db");
    }
  }
}

// Killed at any moment once it has removed the earlier output, not only as
// a phase starts (while the duplicates are written too), a run leaves
// either no output or the whole one, never part of it nor an earlier run's.
// The tests' dqvexe waits as it starts reading, the earlier output gone;
// from there the kills fall at tenths of the time an uninterrupted run
// takes.
TEST_F(Dqvexe, CorridaMatadaEnCualquierMomento) {
  const Repetidas m = Genera(30000, 15000);
  EscribeArchivo(entrada, m.datos);
  DirTemporal aparte;
  const std::string fifo = aparte / "leyendo";
  // A run let go as it starts reading, and when.
  auto lanza = [&](std::chrono::steady_clock::time_point& inicio) {
    const pid_t pid = LanzaDqvexeEnPausa({entrada, base, "1", salida}, dir.Ruta(), "leyendo", fifo,
                                         {"ZEV_KEYCHECK_MEMORIA=60000"});
    const int fd = EsperaPausa(fifo, pid);
    EXPECT_GE(fd, 0) << "the run did not start reading";
    inicio = std::chrono::steady_clock::now();
    if (fd >= 0) ::close(fd);
    return pid;
  };
  std::chrono::steady_clock::time_point inicio;
  ASSERT_EQ(EsperaDqvexe(lanza(inicio), dir.Ruta()).salida, "Dup=15000");
  const auto duracion = std::chrono::steady_clock::now() - inicio;
  for (int decimo = 1; decimo < 10; ++decimo) {
    SCOPED_TRACE(decimo);
    EscribeArchivo(salida, "de una corrida anterior\n");
    const pid_t pid = lanza(inicio);
    std::this_thread::sleep_until(inicio + duracion * decimo / 10);
    Mata(pid);
    EsperaDqvexe(pid, dir.Ruta());
    if (fs::exists(salida)) {
      EXPECT_TRUE(LeeArchivo(salida) == m.duplicadas) << LeeArchivo(salida).size() << " bytes";
    }
  }
}

// A file that takes the output's name during the run gives way to the
// output, unless it is the input: that is never replaced, and the run fails.
TEST_F(Dqvexe, SalidaQueApareceDuranteLaCorrida) {
  const Repetidas m = Genera(200000, 150000);
  EscribeArchivo(entrada, m.datos);
  DirTemporal aparte;
  for (bool esEntrada : {false, true}) {
    SCOPED_TRACE(esEntrada ? "la entrada" : "otro archivo");
    fs::remove(base);
    // The run stops as it fills the database, its output not yet named.
    const std::string fifo = aparte / (esEntrada ? "entrada" : "otro");
    const pid_t pid = LanzaDqvexeEnPausa({entrada, base, "1", salida}, dir.Ruta(), "cargando", fifo);
    const int fd = EsperaPausa(fifo, pid);
    EXPECT_GE(fd, 0) << "the run did not stop as it filled the database";
    if (esEntrada)
      fs::create_hard_link(entrada, salida);
    else
      EscribeArchivo(salida, "ajeno\n");
    if (fd >= 0) ::close(fd);
    const Corrida r = EsperaDqvexe(pid, dir.Ruta(), std::chrono::seconds(120));
    if (esEntrada) {
      EXPECT_EQ(r.codigo, -1);
      EXPECT_EQ(r.salida, "El fichero de salida no puede escribirse \n");
      EXPECT_TRUE(fs::equivalent(entrada, salida));
      EXPECT_TRUE(LeeArchivo(entrada) == m.datos);
      EXPECT_EQ(Listado(dir.Ruta()),
                (std::vector<std::string>{fs::path(entrada).filename().string(), "testdb.out"}));
      fs::remove(salida);
    } else {
      EXPECT_EQ(r.salida, "Dup=50000");
      EXPECT_TRUE(LeeArchivo(salida) == m.duplicadas);
      EXPECT_EQ(Listado(dir.Ruta()),
                (std::vector<std::string>{fs::path(entrada).filename().string(), "testdb.db", "testdb.out"}));
    }
  }
}

// A run killed while the library was making its database leaves the name
// it makes it under; the next run neither waits for it nor leaves it.
TEST_F(Dqvexe, ProvisionalDeUnaCorridaMatada) {
  EscribeArchivo(entrada, "k|1\nk|1\n");
  EscribeArchivo(dir / "__db.testdb.db", "");
  // Still waiting after the limit: killed, a failure rather than a hung test.
  const Corrida r = EsperaDqvexe(LanzaDqvexe({entrada, base, "0", salida}, dir.Ruta()), dir.Ruta(),
                                 std::chrono::seconds(30));
  EXPECT_EQ(r.senal, 0);
  EXPECT_EQ(r.salida, "Dup=1");
  EXPECT_EQ(Listado(dir.Ruta()),
            (std::vector<std::string>{fs::path(entrada).filename().string(), "testdb.db", "testdb.out"}));
}

// ------------------------------------- repeated lines past their memory share

// Budgets (ZEV_KEYCHECK_MEMORIA) for the repeated lines of Genera(20000,
// 8000): all in memory; past memory, their numbers marked in a block; past
// that too, the numbers through sorted runs; with "700" all of them. "700"
// also sorts the lines themselves in thousands of runs.
struct Reparto {
  const char* nombre;
  const char* presupuesto;
};
void PrintTo(const Reparto& r, std::ostream* os) { *os << r.nombre; }
const Reparto kRepartos[] = {
    {"EnMemoria", nullptr}, {"Marcas", "2000000"}, {"NumerosOrdenados", "60000"}, {"Diminuto", "700"}};

class DqvexeReparto : public Dqvexe, public ::testing::WithParamInterface<Reparto> {
 protected:
  void SetUp() override {
    EscribeArchivo(entrada, m.datos);
    // The figures of a regular file under the usual budget.
    const Corrida c = EjecutaDqvexe({entrada, base, "1", salida}, dir.Ruta());
    ASSERT_EQ(c.salida, "Dup=12000");
    ASSERT_TRUE(LeeArchivo(salida) == m.duplicadas);
    esperada = VuelcaBase(base);
    fs::remove(base);
    fs::remove(salida);
  }
  // Runs a shell command in the test's folder under the budget; its exit
  // code and what it printed.
  int Shell(const std::string& comando, std::string& texto) {
    Presupuesto p(GetParam().presupuesto);
    return test::Ejecuta("cd '" + dir.Ruta() + "' && " + comando, &texto);
  }
  std::string Programa() const { return std::string("'") + ZEV_BIN_DIR + "/dqvexe'"; }

  const Repetidas m = Genera(20000, 8000);
  Registros esperada;
};

// An input that cannot be read twice gives what a file gives, within the
// same memory: the repeated lines that do not fit go through sorted runs.
#ifndef _WIN32
TEST_P(DqvexeReparto, EntradaQueNoSePuedeLeerDosVeces) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<const char*, std::string> formas[] = {
      {"tubería en /dev/stdin",
       "cat '" + entrada + "' | " + Programa() + " /dev/stdin testdb.db 1 testdb.out"},
      {"FIFO", "(cat '" + entrada + "' >fifo &) && " + Programa() + " fifo testdb.db 1 testdb.out"},
  };
  for (const auto& [forma, comando] : formas) {
    SCOPED_TRACE(forma);
    std::string texto;
    EXPECT_EQ(Shell(comando, texto), 254);
    EXPECT_EQ(texto, "Dup=12000");
    EXPECT_TRUE(fs::exists(salida) && LeeArchivo(salida) == m.duplicadas);
    EXPECT_EQ(VuelcaBase(base), esperada);
    EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{fs::path(entrada).filename().string(), "fifo",
                                                             "testdb.db", "testdb.out"}));
  }
}
#else
// An input that cannot be read twice (Windows: a pipe as standard input,
// named by the seam's descriptor path) gives what a file gives, within the
// same memory.
TEST_P(DqvexeReparto, EntradaQueNoSePuedeLeerDosVeces) {
  Presupuesto p(GetParam().presupuesto);
  const Corrida c = EjecutaDqvexeConTuberia({so::RutaEntradaEstandar(), base, "1", salida}, dir.Ruta(),
                                            LeeArchivo(entrada));
  EXPECT_EQ(c.codigo, 254);
  EXPECT_EQ(c.salida, "Dup=12000");
  EXPECT_TRUE(fs::exists(salida) && LeeArchivo(salida) == m.duplicadas);
  EXPECT_EQ(VuelcaBase(base), esperada);
  EXPECT_EQ(Listado(dir.Ruta()),
            (std::vector<std::string>{fs::path(entrada).filename().string(), "testdb.db", "testdb.out"}));
}
#endif

// A pipe gives the database a file of the same bytes gives, its page size
// included: the pages are sized by the bytes read (large pages past 16 MB).
TEST_F(Dqvexe, TuberiaComoArchivoGrande) {
  std::string datos;
  for (int i = 0; i < 200000; ++i)
    datos += "20600000005|" + std::to_string(i % 150000 * 7919 % 150000) + "|" + std::string(70, 'r') + "|" +
             std::to_string(i) + "\r\n";
  ASSERT_GT(datos.size(), size_t{16} << 20);
  EscribeArchivo(entrada, datos);
  const Corrida c = EjecutaDqvexe({entrada, base, "1", salida}, dir.Ruta());
  ASSERT_EQ(c.salida, "Dup=50000");
  const std::string duplicadas = LeeArchivo(salida);
  const std::string esperada = VuelcaBaseEntera(base);
  fs::remove(base);
  fs::remove(salida);
#ifndef _WIN32
  std::string texto;
  EXPECT_EQ(test::Ejecuta("cd '" + dir.Ruta() + "' && cat '" + entrada + "' | '" + ZEV_BIN_DIR +
                              "/dqvexe' /dev/stdin testdb.db 1 testdb.out",
                          &texto),
            254);
  EXPECT_EQ(texto, "Dup=50000");
#else
  const Corrida t =
      EjecutaDqvexeConTuberia({so::RutaEntradaEstandar(), base, "1", salida}, dir.Ruta(), datos);
  EXPECT_EQ(t.codigo, 254);
  EXPECT_EQ(t.salida, "Dup=50000");
#endif
  EXPECT_TRUE(LeeArchivo(salida) == duplicadas);
  const std::string volcado = VuelcaBaseEntera(base);
  EXPECT_EQ(Cabecera(volcado), Cabecera(esperada));
  EXPECT_TRUE(volcado == esperada);
}

// Small budgets sort in hundreds of batches: a tiny one writes them as it
// goes, a larger one hands them to one thread made once, as the database
// loader does its buffers. Neither makes a thread per batch.
#ifndef _WIN32
TEST_F(Dqvexe, PocosHilosConPresupuestoPequeno) {
  struct Caso {
    const char* presupuesto;
    int lineas;
    int claves;
  };
  for (const Caso& c : {Caso{"700", 20000, 2000}, Caso{"600000", 150000, 15000}}) {
    SCOPED_TRACE(c.presupuesto);
    const Repetidas m = Genera(c.lineas, c.claves);
    EscribeArchivo(entrada, m.datos);
    DirTemporal aparte;
    const std::string hilos = aparte / "hilos";
    const Corrida r = EsperaDqvexe(
        LanzaDqvexe({entrada, base, "1", salida}, dir.Ruta(),
                    {std::string("ZEV_KEYCHECK_MEMORIA=") + c.presupuesto, "ZEV_DQVEXE_HILOS=" + hilos},
                    ZEV_DQVEXE_PRUEBA),
        dir.Ruta());
    EXPECT_EQ(r.salida, "Dup=" + std::to_string(c.lineas - c.claves));
    EXPECT_TRUE(LeeArchivo(salida) == m.duplicadas);
    // The sort, the repeated lines' sort and the database loader.
    EXPECT_LE(std::stoi(LeeArchivo(hilos)), 3);
  }
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, PocosHilosConPresupuestoPequeno, "threads counted by interposing pthread_create")
#endif

// Changes made to the input while the run waits to read it again.
struct Cambio {
  const char* nombre;
  // Changes `entrada`, which holds `datos`.
  void (*aplica)(const std::string& entrada, const std::string& datos);
  bool falla;
};

// Rewrites the file in place (the inode the run holds open) and gives it
// back its earlier access and change times.
void Reescribe(const std::string& entrada, const std::string& datos) {
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat(entrada.c_str(), &st), 0);
  EscribeArchivo(entrada, datos);
  const timespec tiempos[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, entrada.c_str(), tiempos, 0), 0);
#else
  const fs::file_time_type antes = fs::last_write_time(entrada);
  EscribeArchivo(entrada, datos);
  fs::last_write_time(entrada, antes);
#endif
}

const Cambio kCambios[] = {
    // The last line repeats a key: one digit of it, same size, same times.
    {"LineaRepetidaMismoTamanoYFechas",
     [](const std::string& e, const std::string& d) {
       std::string otro = d;
       otro[otro.size() - 3] = otro[otro.size() - 3] == '1' ? '2' : '1';
       Reescribe(e, otro);
     },
     true},
    {"UltimaLineaQuitada",
     [](const std::string& e, const std::string& d) {
       Reescribe(e, d.substr(0, d.rfind('\n', d.size() - 2) + 1));
     },
     true},
    {"LineaAgregadaAlPrincipio",
     [](const std::string& e, const std::string& d) { Reescribe(e, "k|x|x\r\n" + d); }, true},
    // The last line repeats a key: its CR alone taken out.
    {"SoloElCrDeUnaLineaRepetida",
     [](const std::string& e, const std::string& d) {
       std::string otro = d;
       otro.erase(otro.size() - 2, 1);
       Reescribe(e, otro);
     },
     true},
    // The first line is the first of its key: it was never set aside.
    {"LineaNoRepetidaCambiada",
     [](const std::string& e, const std::string& d) {
       std::string otro = d;
       otro[2] = 'Z';
       Reescribe(e, otro);
     },
     false},
    {"LineasAgregadasAlFinal",
     [](const std::string& e, const std::string& d) { Reescribe(e, d + "k|0|x\r\n"); }, false},
    // Another file under the input's name: the run reads the one it opened.
    {"OtroArchivoConSuNombre",
     [](const std::string& e, const std::string&) {
       EscribeArchivo(e + ".otro", "k|1|x\r\nk|1|y\r\n");
       // Over the open input: as the program's seam replaces a file.
       ASSERT_EQ(so::Renombra((e + ".otro").c_str(), e.c_str()), 0);
     },
     false},
};

// Budgets under which the input is read again.
class DqvexeRelectura : public DqvexeReparto {};

// The input read again is checked by the content of the lines set aside,
// not by its size or times: a change to one of them fails the run (no
// output, no database); a change elsewhere leaves the output as first read.
TEST_P(DqvexeRelectura, EntradaQueCambiaEntreLecturas) {
  DirTemporal aparte;
  const std::string fifo = aparte / "antes_de_releer";
  for (const Cambio& cambio : kCambios) {
    SCOPED_TRACE(cambio.nombre);
    EscribeArchivo(entrada, m.datos);
    EscribeArchivo(salida, "de una corrida anterior\n");
    pid_t pid;
    {
      Presupuesto p(GetParam().presupuesto);
      pid = LanzaDqvexeEnPausa({entrada, base, "1", salida}, dir.Ruta(), "releyendo", fifo);
    }
    const int fd = EsperaPausa(fifo, pid);
    EXPECT_GE(fd, 0) << "the run did not read its input again";
    if (fd >= 0) {
      cambio.aplica(entrada, m.datos);
      ::close(fd);
    }
    const Corrida r = EsperaDqvexe(pid, dir.Ruta(), std::chrono::seconds(120));
    const std::string nombreEntrada = fs::path(entrada).filename().string();
    if (cambio.falla) {
      EXPECT_EQ(r.codigo, -1);
      EXPECT_EQ(r.salida, "El fichero cambió mientras se leía \n");
      EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{nombreEntrada});
    } else {
      EXPECT_EQ(r.salida, "Dup=12000");
      EXPECT_TRUE(fs::exists(salida) && LeeArchivo(salida) == m.duplicadas);
      EXPECT_EQ(VuelcaBase(base), esperada);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Presupuestos, DqvexeReparto, ::testing::ValuesIn(kRepartos),
                         [](const auto& info) { return std::string(info.param.nombre); });
INSTANTIATE_TEST_SUITE_P(Presupuestos, DqvexeRelectura, ::testing::Values(kRepartos[1], kRepartos[2]),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ------------------------------------------- a folder that takes no new file

// The output's folder takes no new file but holds a writable output of an
// earlier run: no output can be made there, so every run fails (those that
// get to the output as an output that cannot be made) and leaves the earlier
// output empty, never with the earlier run's answer nor written in place.
#ifndef _WIN32
TEST_F(Dqvexe, CarpetaQueNoAdmiteArchivosNuevos) {
  const std::string carpeta = dir / "salidas";
  fs::create_directory(carpeta);
  salida = carpeta + "/testdb.out";
  EscribeArchivo(salida, "");
  CarpetaSinAltas sinAltas(carpeta, {"testdb.out"});
  ZEV_EXIGE_MONTAJE(sinAltas);
  struct Caso {
    const char* nombre;
    const char* datos;  // null: no input
    const char* columnas;
    std::string base;
    const char* mensaje;  // on the standard output
  };
  const char* kSinSalida = "El fichero de salida no puede abrirse \n";
  const Caso casos[] = {
      {"ConDuplicados", "k|1\nk|1\nk|2\n", "0", base, kSinSalida},
      {"SinDuplicados", "a|1\nb|1\n", "0", base, kSinSalida},
      {"ListaNoValida", "k|1\nk|1\n", "x", base, ""},
      {"EntradaFaltante", nullptr, "0", base, "El fichero no puede abrirse \n"},
      {"BaseNoSePuedeAbrir", "k|1\nk|1\n", "0", dir / "falta/testdb.db", kSinSalida},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(entrada);
    if (c.datos != nullptr) EscribeArchivo(entrada, c.datos);
    EscribeArchivo(salida, "de una corrida anterior\n");
    const Corrida r = EjecutaDqvexe({entrada, c.base, c.columnas, salida}, dir.Ruta());
    EXPECT_EQ(r.codigo, -1);
    EXPECT_EQ(r.salida, c.mensaje);
    EXPECT_EQ(LeeArchivo(salida), "");
    EXPECT_EQ(Listado(carpeta), std::vector<std::string>{"testdb.out"});
  }
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, CarpetaQueNoAdmiteArchivosNuevos,
                 "a folder made read-only by a mount or its permission bits")
#endif

// ----------------------------------- outputs and databases that are no file

class DqvexeSalidas : public Dqvexe, public ::testing::WithParamInterface<Destino> {};

// An output that is no regular file is never removed nor replaced: a FIFO
// or a device is written into as opening it for writing does, a link stays
// a link and the file it names is the output (removed by a run that fails,
// so that the link then names nothing). A run that fails writes nothing
// into a FIFO or device and leaves it as it was.
#ifndef _WIN32
TEST_P(DqvexeSalidas, NuncaSeReemplaza) {
  const Destino& d = GetParam();
  const Repetidas m = Genera(20000, 8000);
  EscribeArchivo(entrada, m.datos);
  fs::create_directory(dir / "otra");
  const std::string apunta = HazNodo(d.nodo, salida, dir / "otra");
  if (apunta.empty()) GTEST_SKIP() << "a device node is made by root only";
  const std::string antes = QueHay(salida);
  for (bool falla : {false, true}) {
    SCOPED_TRACE(falla ? "corrida que falla" : "corrida");
    std::optional<LectorFifo> lector;
    if (d.trato == Trato::kLeido) lector.emplace(apunta);
    const Corrida r = EjecutaDqvexe({entrada, base, falla ? "x" : "1", salida}, dir.Ruta());
    const std::string leido = lector ? lector->Termina() : "";
    EXPECT_EQ(QueHay(salida), antes);
    if (falla || d.trato == Trato::kNoSeAbre) {
      EXPECT_EQ(r.codigo, -1);
      EXPECT_EQ(leido, "");
      if (d.trato == Trato::kEnArchivo) {
        EXPECT_EQ(QueHay(apunta), "nada");
      }
      if (!falla) {
        EXPECT_EQ(r.salida, "El fichero de salida no puede abrirse \n");
      }
      continue;
    }
    EXPECT_EQ(r.codigo, 254);
    EXPECT_EQ(r.salida, "Dup=12000");
    if (d.trato == Trato::kLeido) {
      EXPECT_TRUE(leido == m.duplicadas) << leido.size() << " bytes";
    }
    if (d.trato == Trato::kEnArchivo) {
      EXPECT_EQ(QueHay(apunta), "archivo");
      EXPECT_TRUE(LeeArchivo(apunta) == m.duplicadas);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Nodos, DqvexeSalidas, ::testing::ValuesIn(kDestinos),
                         [](const auto& info) { return std::string(info.param.nombre); });
#else
ZEV_SOLO_POSIX(DqvexeSalidas, NuncaSeReemplaza,
               "FIFOs, device nodes, sockets and symbolic links at the output path")
#endif

struct Base {
  const char* nombre;
  Nodo nodo;
  bool valida;  // the database is made where the link leads
};
void PrintTo(const Base& b, std::ostream* os) { *os << b.nombre; }

const Base kBases[] = {
    {"Fifo", Nodo::kFifo, false},
    {"Dispositivo", Nodo::kDispositivo, false},
    {"Socket", Nodo::kSocket, false},
    {"EnlaceAFifo", Nodo::kEnlaceAFifo, false},
    {"EnlaceAArchivo", Nodo::kEnlaceAArchivo, true},
    {"EnlaceColgante", Nodo::kEnlaceColgante, true},
};

class DqvexeBases : public Dqvexe, public ::testing::WithParamInterface<Base> {};

// The database is a regular file or nothing: anything else is refused and
// left as it was (the earlier output gone all the same). Through a link the
// library makes the file the link names, in that file's folder, and the
// link stays.
#ifndef _WIN32
TEST_P(DqvexeBases, SoloUnArchivoEsLaBase) {
  const Base& b = GetParam();
  EscribeArchivo(entrada, "k|1\nk|1\nj|2\n");
  fs::create_directory(dir / "otra");
  const std::string apunta = HazNodo(b.nodo, base, dir / "otra");
  if (apunta.empty()) GTEST_SKIP() << "a device node is made by root only";
  const std::string antes = QueHay(base);
  EscribeArchivo(salida, "de una corrida anterior\n");
  // A FIFO would be waited on for ever: the limit makes that a failure.
  const Corrida r = EsperaDqvexe(LanzaDqvexe({entrada, base, "0", salida}, dir.Ruta()), dir.Ruta(),
                                 std::chrono::seconds(60));
  EXPECT_EQ(r.senal, 0);
  EXPECT_EQ(QueHay(base), antes);
  if (!b.valida) {
    EXPECT_EQ(r.codigo, -1);
    EXPECT_EQ(r.salida, "La base de datos no puede ser " + base + ", que no es un archivo \n");
    EXPECT_FALSE(fs::exists(salida));
    return;
  }
  EXPECT_EQ(r.salida, "Dup=1");
  EXPECT_EQ(LeeArchivo(salida), "k|1\n");
  EXPECT_EQ(QueHay(apunta), "archivo");
  EXPECT_EQ(VuelcaBase(apunta), (Registros{{"j", "j|2\n"}, {"k", "k|1\n"}}));
  EXPECT_EQ(Listado(dir / "otra"), std::vector<std::string>{"testdb.db"});
}

INSTANTIATE_TEST_SUITE_P(Nodos, DqvexeBases, ::testing::ValuesIn(kBases),
                         [](const auto& info) { return std::string(info.param.nombre); });
#else
ZEV_SOLO_POSIX(DqvexeBases, SoloUnArchivoEsLaBase,
               "FIFOs, device nodes, sockets and symbolic links at the database path")
#endif

// Standard output a pipe, and the output a link to it: the lines go into
// the pipe, before the count.
#ifndef _WIN32
TEST_F(Dqvexe, SalidaEstandarQueEsUnaTuberia) {
  ZEV_EXIGE_SHELL();
  const Repetidas m = Genera(2000, 1800);
  EscribeArchivo(entrada, m.datos);
  fs::create_symlink("/proc/self/fd/1", dir / "salida estandar");
  std::string texto;
  EXPECT_EQ(test::Ejecuta("cd '" + dir.Ruta() + "' && '" + ZEV_BIN_DIR + "/dqvexe' '" + entrada +
                              "' testdb.db 1 'salida estandar'",
                          &texto),
            200);
  EXPECT_TRUE(texto == m.duplicadas + "Dup=200") << texto.size() << " bytes";
  EXPECT_EQ(QueHay(dir / "salida estandar"), "enlace -> /proc/self/fd/1");
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{fs::path(entrada).filename().string(),
                                                           "salida estandar", "testdb.db"}));
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, SalidaEstandarQueEsUnaTuberia, "a shell pipeline and a link to /proc/self/fd/1")
#endif

// Input and output one device, as /dev/stdin and /dev/stdout are one
// terminal: the output is not a file that replacing would replace the input.
#ifndef _WIN32
TEST_F(Dqvexe, EntradaYSalidaEnUnMismoDispositivo) {
  const std::string nulo = dir / "nulo";
  if (HazNodo(Nodo::kDispositivo, nulo, dir.Ruta()).empty())
    GTEST_SKIP() << "a device node is made by root only";
  const Corrida r = EjecutaDqvexe({nulo, base, "0", nulo}, dir.Ruta());
  EXPECT_EQ(r.codigo, 0);
  EXPECT_EQ(r.salida, "Dup=0");
  EXPECT_EQ(QueHay(nulo), "car 1,3");
}
#else
// The null device (NUL, in any folder) as input and output.
TEST_F(Dqvexe, EntradaYSalidaEnUnMismoDispositivo) {
  for (const std::string& nulo : {std::string("NUL"), dir / "nul.txt"}) {
    SCOPED_TRACE(nulo);
    const Corrida r = EjecutaDqvexe({nulo, base, "0", nulo}, dir.Ruta());
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.salida, "Dup=0");
  }
  EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{"testdb.db"});
}
#endif

// A FIFO whose reader is gone before the duplicates are written fails the
// run as an output that cannot be written: -1, no database, the FIFO as it
// was; the process is not ended by SIGPIPE.
#ifndef _WIN32
TEST_F(Dqvexe, FifoSinLector) {
  const Repetidas m = Genera(2000, 1800);
  EscribeArchivo(entrada, m.datos);
  ASSERT_EQ(::mkfifo(salida.c_str(), 0600), 0);
  const int lector = ::open(salida.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(lector, 0);
  DirTemporal aparte;
  const std::string pausa = aparte / "pausa";
  const pid_t pid = LanzaDqvexeEnPausa({entrada, base, "1", salida}, dir.Ruta(), "escribiendo", pausa);
  const int fd = EsperaPausa(pausa, pid);
  EXPECT_GE(fd, 0) << "the run did not stop as it wrote the duplicates";
  ::close(lector);
  if (fd >= 0) ::close(fd);
  const Corrida r = EsperaDqvexe(pid, dir.Ruta(), std::chrono::seconds(60));
  EXPECT_EQ(r.senal, 0);
  EXPECT_EQ(r.codigo, -1);
  EXPECT_EQ(r.salida, "El fichero de salida no puede escribirse \n");
  EXPECT_EQ(QueHay(salida), "fifo");
  EXPECT_EQ(Listado(dir.Ruta()),
            (std::vector<std::string>{fs::path(entrada).filename().string(), "testdb.out"}));
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, FifoSinLector, "FIFOs")
#endif

// ------------------------------------------------------------ descriptor paths

#ifndef _WIN32
ino_t NumeroDeNodo(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 ? st.st_ino : 0;
}

// dqvexe run by a shell in the test's folder; what it printed to standard
// output and error that its redirections leave, then its exit code as
// "=<code>".
std::string EnShell(const std::string& carpeta, const std::string& argumentos) {
  std::string texto;
  test::Ejecuta(
      "exec 2>&1; cd '" + carpeta + "' && '" + ZEV_BIN_DIR + "/dqvexe' " + argumentos + "; echo \"=$?\"",
      &texto);
  return texto;
}
#endif

// How the shell hands dqvexe the file behind a descriptor.
struct Redireccion {
  const char* nombre;
  int descriptor;        // the one the output path leads to
  const char* redirige;  // the shell's redirection into the file
  bool anade;            // the file keeps what it held
};
void PrintTo(const Redireccion& r, std::ostream* os) { *os << r.nombre; }
#ifndef _WIN32
const Redireccion kRedirecciones[] = {
    {"Trunca", 1, ">", false},
    {"Anade", 1, ">>", true},
    {"ErrorEstandar", 2, "2>>", true},
};
#else
// Windows: the files the test starts dqvexe with as its standard output and
// error, named by the seam's descriptor paths.
const Redireccion kRedirecciones[] = {
    {"SalidaEstandar", 1, "", false},
    {"ErrorEstandar", 2, "", false},
};
#endif

class DqvexeDescriptor : public Dqvexe, public ::testing::WithParamInterface<Redireccion> {};

// An output that leads to a descriptor (a link in the test's folder to
// /proc/self/fd/1 or 2, as /dev/stdout and /dev/stderr are) is written
// through the descriptor the shell set up: the file behind it stays the same
// file and holds what the redirection makes of it, the duplicates before the
// count where both go there. A run that fails writes nothing into it and
// removes nothing.
#ifndef _WIN32
TEST_P(DqvexeDescriptor, SeEscribePorElDescriptor) {
  const Redireccion& r = GetParam();
  const Repetidas m = Genera(2000, 1800);
  EscribeArchivo(entrada, m.datos);
  const std::string enlace = "/proc/self/fd/" + std::to_string(r.descriptor);
  fs::create_symlink(enlace, dir / "salida");
  const std::string archivo = dir / "archivo.txt";
  const std::string antes = "de antes\n";
  const std::string previo = r.anade ? antes : "";
  const std::string lista = "Lista de columnas no válida: \"x\"\n";
  for (bool falla : {false, true}) {
    SCOPED_TRACE(falla ? "corrida que falla" : "corrida");
    EscribeArchivo(archivo, antes);
    const ino_t nodo = NumeroDeNodo(archivo);
    const std::string texto = EnShell(dir.Ruta(), "'" + entrada + "' testdb.db " + (falla ? "x" : "1") +
                                                      " salida " + r.redirige + " archivo.txt");
    EXPECT_EQ(NumeroDeNodo(archivo), nodo);
    EXPECT_EQ(QueHay(dir / "salida"), "enlace -> " + enlace);
    const std::string escrito = LeeArchivo(archivo);
    if (falla) {
      EXPECT_EQ(texto, (r.descriptor == 1 ? lista : "") + "=255\n");
      EXPECT_EQ(escrito, previo + (r.descriptor == 2 ? lista : ""));
      continue;
    }
    if (r.descriptor == 1) {
      EXPECT_EQ(texto, "=200\n");
      EXPECT_TRUE(escrito == previo + m.duplicadas + "Dup=200") << escrito.size() << " bytes";
    } else {
      EXPECT_EQ(texto, "Dup=200=200\n");
      EXPECT_TRUE(escrito == previo + m.duplicadas) << escrito.size() << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Redirecciones, DqvexeDescriptor, ::testing::ValuesIn(kRedirecciones),
                         [](const auto& info) { return std::string(info.param.nombre); });
#else
// An output that leads to a descriptor (Windows: the seam's path of the
// standard output or error) is written through it: the duplicates before
// the count where both go there. A run that fails writes nothing into it.
TEST_P(DqvexeDescriptor, SeEscribePorElDescriptor) {
  const Redireccion& r = GetParam();
  const Repetidas m = Genera(2000, 1800);
  EscribeArchivo(entrada, m.datos);
  const std::string ruta = so::RutaDeDescriptor(r.descriptor);
  const std::string lista = "Lista de columnas no válida: \"x\"\n";
  for (bool falla : {false, true}) {
    SCOPED_TRACE(falla ? "corrida que falla" : "corrida");
    const Corrida c = EjecutaDqvexe({entrada, base, falla ? "x" : "1", ruta}, dir.Ruta());
    if (falla) {
      EXPECT_EQ(c.codigo, -1);
      EXPECT_EQ(c.salida, "");
      EXPECT_EQ(c.errores, lista);
      continue;
    }
    EXPECT_EQ(c.codigo, 200);
    if (r.descriptor == 1) {
      EXPECT_TRUE(c.salida == m.duplicadas + "Dup=200") << c.salida.size() << " bytes";
      EXPECT_EQ(c.errores, "");
    } else {
      EXPECT_EQ(c.salida, "Dup=200");
      EXPECT_TRUE(c.errores == m.duplicadas) << c.errores.size() << " bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Redirecciones, DqvexeDescriptor, ::testing::ValuesIn(kRedirecciones),
                         [](const auto& info) { return std::string(info.param.nombre); });
#endif

// A database path that leads to a descriptor is no file a database can be:
// refused, and the file behind it left as it was.
#ifndef _WIN32
TEST_F(Dqvexe, BaseQueEsUnDescriptor) {
  EscribeArchivo(entrada, "k|1\nk|1\n");
  const std::string archivo = dir / "archivo.txt";
  EscribeArchivo(archivo, "de antes\n");
  const ino_t nodo = NumeroDeNodo(archivo);
  fs::create_symlink("/proc/self/fd/3", dir / "base");
  EscribeArchivo(salida, "de una corrida anterior\n");
  EXPECT_EQ(EnShell(dir.Ruta(), "'" + entrada + "' base 0 testdb.out 3>> archivo.txt"),
            "La base de datos no puede ser base, que no es un archivo \n=255\n");
  EXPECT_EQ(LeeArchivo(archivo), "de antes\n");
  EXPECT_EQ(NumeroDeNodo(archivo), nodo);
  EXPECT_EQ(QueHay(dir / "base"), "enlace -> /proc/self/fd/3");
  EXPECT_FALSE(fs::exists(salida));
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, BaseQueEsUnDescriptor, "a shell's redirections and links to /proc/self/fd")
#endif

// The database and the output one file, the output standard output, which
// the shell opened on the database: refused, the database as it was, not
// even the message written into it (it goes to standard error).
#ifndef _WIN32
TEST_F(Dqvexe, SalidaPorDescriptorQueEsLaBase) {
  EscribeArchivo(entrada, "k|1\nk|1\n");
  EscribeArchivo(base, "de una corrida anterior\n");
  const ino_t nodo = NumeroDeNodo(base);
  fs::create_symlink("/proc/self/fd/1", dir / "salida");
  EXPECT_EQ(EnShell(dir.Ruta(), "'" + entrada + "' testdb.db 0 salida >> testdb.db"),
            "testdb.db y salida llevan a un mismo fichero \n=255\n");
  EXPECT_EQ(LeeArchivo(base), "de una corrida anterior\n");
  EXPECT_EQ(NumeroDeNodo(base), nodo);
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, SalidaPorDescriptorQueEsLaBase, "a shell's redirections and links to /proc/self/fd")
#endif

// An output through a descriptor whose file is the input is refused as an
// output that is the input: the input is never changed, not even by the
// message, which goes to standard error since standard output is the input.
#ifndef _WIN32
TEST_F(Dqvexe, SalidaPorDescriptorQueEsLaEntrada) {
  const std::string datos = "k|1\nk|1\n";
  EscribeArchivo(entrada, datos);
  const ino_t nodo = NumeroDeNodo(entrada);
  fs::create_symlink("/proc/self/fd/1", dir / "salida");
  EXPECT_EQ(EnShell(dir.Ruta(), "'" + entrada + "' testdb.db 0 salida >> '" + entrada + "'"),
            entrada + " y salida llevan a un mismo fichero \n=255\n");
  EXPECT_EQ(LeeArchivo(entrada), datos);
  EXPECT_EQ(NumeroDeNodo(entrada), nodo);
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{fs::path(entrada).filename().string(), "salida"}));
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, SalidaPorDescriptorQueEsLaEntrada,
                 "a shell's redirections and links to /proc/self/fd")
#endif

// One FIFO as input and output would have the run for its own writer, and
// wait for ever: refused at once, before either is opened.
#ifndef _WIN32
TEST_F(Dqvexe, FifoQueEsEntradaYSalida) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("fifo", dir / "enlace");
  const Corrida r = EsperaDqvexe(LanzaDqvexe({fifo, base, "0", dir / "enlace"}, dir.Ruta()), dir.Ruta(),
                                 std::chrono::seconds(30));
  EXPECT_EQ(r.senal, 0);
  EXPECT_EQ(r.codigo, -1);
  EXPECT_EQ(r.salida, fifo + " y " + dir / "enlace" + " llevan a un mismo fichero \n");
  EXPECT_EQ(QueHay(fifo), "fifo");
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, FifoQueEsEntradaYSalida, "FIFOs")
#endif

// The temporary runs go beside the database, in the folder of the file its
// link names, even where the link's own folder takes no new file.
#ifndef _WIN32
TEST_F(Dqvexe, TemporalesJuntoALaBase) {
  const Repetidas m = Genera(20000, 8000);
  EscribeArchivo(entrada, m.datos);
  const std::string enlaces = dir / "enlaces";
  fs::create_directory(enlaces);
  fs::create_directory(dir / "bases");
  fs::create_symlink("../bases/testdb.db", enlaces + "/testdb.db");
  CarpetaSinAltas sinAltas(enlaces, {});
  ZEV_EXIGE_MONTAJE(sinAltas);
  const Corrida r = EsperaDqvexe(
      LanzaDqvexe({entrada, enlaces + "/testdb.db", "1", salida}, dir.Ruta(), {"ZEV_KEYCHECK_MEMORIA=700"}),
      dir.Ruta());
  EXPECT_EQ(r.errores, "");
  EXPECT_EQ(r.salida, "Dup=12000");
  EXPECT_TRUE(LeeArchivo(salida) == m.duplicadas);
  EXPECT_EQ(Listado(dir / "bases"), std::vector<std::string>{"testdb.db"});
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, TemporalesJuntoALaBase, "symbolic links and a folder that takes no new file")
#endif

// A SIGPIPE another process sends during the run is no write of the run's:
// it ends dqvexe as it comes, as it would any program (141 through a
// shell), at whatever phase; a run that did not finish leaves no output
// under its name, not even an earlier run's. The run stops at its phase and
// is not let go on: only the signal ends it.
#ifndef _WIN32
TEST_F(Dqvexe, SigpipeDeOtroProceso) {
  const Repetidas m = Genera(20000, 8000);
  EscribeArchivo(entrada, m.datos);
  DirTemporal aparte;
  for (const char* fase : {"leyendo", "cargando", "escribiendo"}) {
    SCOPED_TRACE(fase);
    EscribeArchivo(salida, "de una corrida anterior\n");
    const std::string fifo = aparte / fase;
    const pid_t pid = LanzaDqvexeEnPausa({entrada, base, "1", salida}, dir.Ruta(), fase, fifo);
    const int fd = EsperaPausa(fifo, pid);
    EXPECT_GE(fd, 0) << "the run did not stop at its phase";
    ::kill(pid, SIGPIPE);
    const Corrida r = EsperaDqvexe(pid, dir.Ruta(), std::chrono::seconds(20));
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(r.senal, SIGPIPE);
    EXPECT_FALSE(fs::exists(salida));
  }
}
#else
ZEV_SOLO_POSIX_F(Dqvexe, SigpipeDeOtroProceso, "signals")
#endif

}  // namespace
}  // namespace zev::test
