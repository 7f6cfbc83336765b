#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/keycheck/apoyo.h"
#include "tests/support/dir_temporal.h"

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

// An unusable database fails the run instead of calling every line a duplicate.
TEST_F(Dqvexe, BaseNoSePuedeAbrir) {
  EscribeArchivo(entrada, "a|1\nb|2\n");
  Corrida r = EjecutaDqvexe({entrada, dir / "falta/testdb.db", "0", salida}, dir.Ruta());
  EXPECT_EQ(r.codigo, -1);
  EXPECT_NE(r.errores.find("testdb.db"), std::string::npos) << r.errores;
  EXPECT_EQ(r.salida.find("Dup="), std::string::npos);
  EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{fs::path(entrada).filename().string()});
}

TEST_F(Dqvexe, EntradaNoPuedeSerLaSalidaNiLaBase) {
  const std::string datos = "k|1\nk|1\n";
  EscribeArchivo(entrada, datos);
  EXPECT_EQ(EjecutaDqvexe({entrada, base, "0", entrada}, dir.Ruta()).codigo, -1);
  EXPECT_EQ(LeeArchivo(entrada), datos);
  EXPECT_EQ(EjecutaDqvexe({entrada, base, "x", entrada}, dir.Ruta()).codigo, -1);
  EXPECT_EQ(LeeArchivo(entrada), datos);
  EscribeArchivo(salida, "de una corrida anterior\n");
  EXPECT_EQ(EjecutaDqvexe({entrada, entrada, "0", salida}, dir.Ruta()).codigo, -1);
  EXPECT_EQ(LeeArchivo(entrada), datos);
  EXPECT_FALSE(fs::exists(salida));
}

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

// Whether the folder takes unnamed files: then a killed run leaves no trace.
bool AdmiteSinNombre(const std::string& carpeta) {
  const int fd = ::open(carpeta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A run killed at any point leaves no output, so the caller never reads a
// killed run as "no duplicates", even where an earlier run had left one.
// One run of a million lines, 400000 of them duplicates, gives the usual
// time; three more, side by side, are killed after 10%, 50% and 90% of it.
TEST_F(Dqvexe, CorridaMatadaNoDejaSalida) {
  const Repetidas m = Genera(1000000, 600000);
  EscribeArchivo(entrada, m.datos);
  const auto inicio = std::chrono::steady_clock::now();
  const Corrida completa = EjecutaDqvexe({entrada, base, "1", salida}, dir.Ruta());
  const auto usual = std::chrono::steady_clock::now() - inicio;
  ASSERT_EQ(completa.salida, "Dup=400000");
  EXPECT_EQ(completa.codigo, 254);
  EXPECT_TRUE(LeeArchivo(salida) == m.duplicadas) << "output of " << LeeArchivo(salida).size() << " bytes";

  struct Matada {
    double parte;
    std::string carpeta;
    pid_t pid;
  };
  std::vector<Matada> corridas;
  for (double parte : {0.1, 0.5, 0.9}) {
    const std::string carpeta = dir / std::to_string(static_cast<int>(parte * 100));
    fs::create_directory(carpeta);
    EscribeArchivo(carpeta + "/testdb.out", "de una corrida anterior\n");
    corridas.push_back({parte, carpeta, 0});
  }
  const auto lanzadas = std::chrono::steady_clock::now();
  for (Matada& c : corridas)
    c.pid = LanzaDqvexe({entrada, c.carpeta + "/testdb.db", "1", c.carpeta + "/testdb.out"}, c.carpeta);
  for (Matada& c : corridas) {
    SCOPED_TRACE(c.parte);
    std::this_thread::sleep_until(lanzadas +
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(usual * c.parte));
    ::kill(c.pid, SIGKILL);
    const Corrida r = EsperaDqvexe(c.pid, c.carpeta);
    if (r.senal == 0) {  // it was done before: whole
      EXPECT_EQ(r.salida, "Dup=400000");
      EXPECT_TRUE(LeeArchivo(c.carpeta + "/testdb.out") == m.duplicadas);
      continue;
    }
    EXPECT_FALSE(fs::exists(c.carpeta + "/testdb.out"));
    if (AdmiteSinNombre(c.carpeta)) {
      for (const std::string& n : Listado(c.carpeta)) EXPECT_EQ(n, "testdb.db");
    }
  }
}

// A file that takes the output's name during the run gives way to the
// output, unless it is the input: that is never replaced, and the run fails.
TEST_F(Dqvexe, SalidaQueApareceDuranteLaCorrida) {
  const Repetidas m = Genera(200000, 150000);
  EscribeArchivo(entrada, m.datos);
  for (bool esEntrada : {false, true}) {
    SCOPED_TRACE(esEntrada ? "la entrada" : "otro archivo");
    fs::remove(base);
    const pid_t pid = LanzaDqvexe({entrada, base, "1", salida}, dir.Ruta());
    // The database is made after the earlier output is removed and before
    // the lines are read.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(base) && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (esEntrada)
      fs::create_hard_link(entrada, salida);
    else
      EscribeArchivo(salida, "ajeno\n");
    const Corrida r = EsperaDqvexe(pid, dir.Ruta());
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

}  // namespace
}  // namespace zev::test
