// The key tools against a plain model of what they must give, on varied
// data, with the sort budget (ZEV_KEYCHECK_MEMORIA) left alone and set so
// small that the lines go through temporary runs and merge passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "keycheck/common/ordenador.h"
#include "tests/keycheck/apoyo.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/memoria.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

namespace fs = std::filesystem;

// The lines of a text, each with its end.
std::vector<std::string> Lineas(const std::string& datos) {
  std::vector<std::string> r;
  size_t pos = 0;
  while (pos < datos.size()) {
    size_t fin = datos.find('\n', pos);
    fin = fin == std::string::npos ? datos.size() : fin + 1;
    r.push_back(datos.substr(pos, fin - pos));
    pos = fin;
  }
  return r;
}

std::string SinFin(std::string linea) {
  if (!linea.empty() && linea.back() == '\n') linea.pop_back();
  if (!linea.empty() && linea.back() == '\r') linea.pop_back();
  return linea;
}

// The named fields (0-based) joined with "|"; the text after the last "|"
// is a field, a column past the end is empty. `lleno`: one of them has text.
std::string Clave(const std::string& contenido, const std::vector<int>& columnas, bool& lleno) {
  std::vector<std::string> campos;
  size_t pos = 0;
  for (;;) {
    size_t barra = contenido.find('|', pos);
    campos.push_back(contenido.substr(pos, barra == std::string::npos ? std::string::npos : barra - pos));
    if (barra == std::string::npos) break;
    pos = barra + 1;
  }
  std::string clave;
  lleno = false;
  for (size_t i = 0; i < columnas.size(); ++i) {
    if (i > 0) clave += '|';
    const size_t c = static_cast<size_t>(columnas[i]);
    if (c < campos.size()) {
      clave += campos[c];
      lleno = lleno || !campos[c].empty();
    }
  }
  return clave;
}

// Lines with keys that are prefixes of other keys (followed by bytes below
// and above "|"), empty fields, bytes above 127, CR LF and LF, blank lines,
// lines longer than the sort budget, and a few keys repeated many times.
std::string Datos(unsigned semilla, int lineas) {
  std::mt19937 r(semilla);
  auto uno = [&](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
  const std::vector<std::string> piezas = {"",      "A", "A0", "A00",  "A1", "A~",
                                           "A\xE9", "B", "0",  "\xFF", "A A"};
  auto campo = [&]() -> std::string {
    int k = uno(10);
    if (k < 4) return piezas[static_cast<size_t>(uno(static_cast<int>(piezas.size())))];
    if (k < 7) return std::to_string(uno(60));
    std::string s;
    for (int i = uno(6); i >= 0; --i) s += "ABab09 ~}\x7F\xE1"[uno(12)];
    return s;
  };
  std::string datos;
  for (int i = 0; i < lineas; ++i) {
    std::string linea;
    int k = uno(100);
    if (k < 3) {
      linea = "";  // blank
    } else if (k < 25) {
      linea = std::string(uno(2) ? "K|1" : "K|2") + "|" + std::to_string(i);  // hot keys
    } else {
      for (int f = uno(6); f >= 0; --f) linea += campo() + (f > 0 ? "|" : "");
      if (uno(100) == 0) linea += std::string(static_cast<size_t>(1000 + uno(3000)), 'x');
    }
    datos += linea + (uno(2) ? "\r\n" : "\n");
  }
  return datos;
}

struct ResultadoDqvexe {
  long long duplicados = 0;
  std::string salida;
  Registros base;
};

// dqvexe: columns in ascending order, each once; a line without key text is
// no record; the first line of a key is stored, later ones are duplicates.
ResultadoDqvexe ModeloDqvexe(const std::string& datos, std::vector<int> columnas) {
  std::sort(columnas.begin(), columnas.end());
  columnas.erase(std::unique(columnas.begin(), columnas.end()), columnas.end());
  ResultadoDqvexe r;
  std::map<std::string, std::string> primera;
  for (const std::string& linea : Lineas(datos)) {
    bool lleno;
    std::string clave = Clave(SinFin(linea), columnas, lleno);
    if (!lleno) continue;
    if (!primera.emplace(clave, linea).second) {
      r.salida += linea;
      ++r.duplicados;
    }
  }
  r.base.assign(primera.begin(), primera.end());
  return r;
}

struct ResultadoRov {
  int resultado = 0;
  std::string sinHijo;
  std::string sinPadre;
  Registros padre;
  Registros hijo;
  Registros hijo2;
};

// RovCheckData: blank lines are no records but are counted; stored lines
// end in a line end; reports follow the databases' key order.
ResultadoRov ModeloRov(const std::string& padres, const std::string& hijos, const std::vector<int>& colPadre,
                       const std::vector<int>& colHijo) {
  std::map<std::string, std::string> padre;
  std::map<std::string, std::string> hijo;
  std::map<std::string, std::string> hijo2;
  auto conFin = [](std::string l) { return l.back() == '\n' ? l : l + "\n"; };
  for (const std::string& linea : Lineas(padres)) {
    bool lleno;
    if (!SinFin(linea).empty()) padre.emplace(Clave(SinFin(linea), colPadre, lleno), conFin(linea));
  }
  int contador = 0;
  for (const std::string& linea : Lineas(hijos)) {
    const int n = contador++;
    if (SinFin(linea).empty()) continue;
    bool lleno;
    const std::string clave = Clave(SinFin(linea), colHijo, lleno);
    char numero[16];
    std::snprintf(numero, sizeof numero, "%08d", n);
    hijo.emplace(clave + "|" + numero, conFin(linea));
    hijo2.emplace(clave, conFin(linea));
  }
  ResultadoRov r;
  for (const auto& [clave, linea] : padre)
    if (hijo2.count(clave) == 0) r.sinHijo += linea;
  for (const auto& [clave, linea] : hijo)
    if (padre.count(clave.substr(0, clave.rfind('|'))) == 0) r.sinPadre += linea;
  r.resultado = (r.sinHijo.empty() ? 0 : 1) + (r.sinPadre.empty() ? 0 : 1);
  r.padre.assign(padre.begin(), padre.end());
  r.hijo.assign(hijo.begin(), hijo.end());
  r.hijo2.assign(hijo2.begin(), hijo2.end());
  return r;
}

// Budgets: the default (everything in memory here), a few runs, and
// hundreds of runs merged in more than one pass.
class Orden : public ::testing::TestWithParam<const char*> {
 protected:
  // Names in the directory besides the given ones: temporaries left behind.
  std::vector<std::string> Sobrantes(const std::set<std::string>& esperados) {
    std::vector<std::string> r;
    for (const std::string& n : Listado(dir.Ruta()))
      if (esperados.count(n) == 0) r.push_back(n);
    return r;
  }

  DirTemporal dir;
  Presupuesto presupuesto{GetParam()};
};

TEST_P(Orden, DqvexeComoElModelo) {
  const std::string entrada = dir / "entrada.txt";
  const std::string base = dir / "testdb.db";
  const std::string salida = dir / "testdb.out";
  for (unsigned semilla : {1u, 2u}) {
    const std::string datos = Datos(semilla, 3000);
    EscribeArchivo(entrada, datos);
    for (const auto& [lista, columnas] : std::vector<std::pair<std::string, std::vector<int>>>{
             {"0", {0}}, {"1,2", {1, 2}}, {"2,0,2", {0, 2}}}) {
      SCOPED_TRACE("semilla " + std::to_string(semilla) + " columnas " + lista);
      const ResultadoDqvexe m = ModeloDqvexe(datos, columnas);
      ASSERT_GT(m.duplicados, 300);
      Corrida c = EjecutaDqvexe({entrada, base, lista, salida}, dir.Ruta());
      EXPECT_EQ(c.salida, "Dup=" + std::to_string(m.duplicados));
      EXPECT_EQ(c.codigo, std::min<long long>(m.duplicados, 254));
      EXPECT_EQ(LeeArchivo(salida), m.salida);
      EXPECT_EQ(VuelcaBase(base), m.base);
      EXPECT_EQ(Sobrantes({"entrada.txt", "testdb.db", "testdb.out"}), std::vector<std::string>{});
    }
  }
}

TEST_P(Orden, RovCheckDataComoElModelo) {
  DirActual actual(dir.Ruta());
  const std::string padres = dir / "padres.txt";
  const std::string hijos = dir / "hijos.txt";
  const std::string msd = dir / "msd1.txt";
  const std::string dmsc = dir / "dmsc1.txt";
  for (unsigned semilla : {3u, 4u}) {
    // The parents are the children's lines in another order, some left out,
    // so that both reports have lines; the child file ends without an end.
    std::string datosHijos = Datos(semilla, 2500);
    datosHijos = SinFin(datosHijos);
    std::vector<std::string> lineas = Lineas(Datos(semilla + 100, 1000) + datosHijos);
    std::shuffle(lineas.begin(), lineas.end(), std::mt19937(semilla));
    std::string datosPadres;
    for (size_t i = 0; i < lineas.size(); i += 2) datosPadres += lineas[i];
    EscribeArchivo(padres, datosPadres);
    EscribeArchivo(hijos, datosHijos);
    for (const auto& [listaP, listaH, colP, colH] :
         std::vector<std::tuple<const char*, const char*, std::vector<int>, std::vector<int>>>{
             {"1", "1", {0}, {0}}, {"1,2,0", "12", {0, 1}, {0, 1}}, {"21", "3,1", {1, 0}, {2, 0}}}) {
      SCOPED_TRACE("semilla " + std::to_string(semilla) + " columnas " + listaP + " / " + listaH);
      const ResultadoRov m = ModeloRov(datosPadres, datosHijos, colP, colH);
      EXPECT_EQ(CargaRovCheckData()(padres.c_str(), hijos.c_str(), listaP, listaH, msd.c_str(), dmsc.c_str()),
                m.resultado);
      EXPECT_EQ(LeeArchivo(msd), m.sinHijo);
      EXPECT_EQ(LeeArchivo(dmsc), m.sinPadre);
      EXPECT_EQ(VuelcaBase(dir / "kmxpadre.db"), m.padre);
      EXPECT_EQ(VuelcaBase(dir / "kmxhijo.db"), m.hijo);
      EXPECT_EQ(VuelcaBase(dir / "kmxhijo2.db"), m.hijo2);
      EXPECT_EQ(Sobrantes({"padres.txt", "hijos.txt", "msd1.txt", "dmsc1.txt", "kmxpadre.db", "kmxhijo.db",
                           "kmxhijo2.db"}),
                std::vector<std::string>{});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Presupuestos, Orden, ::testing::Values(nullptr, "60000", "700"),
                         [](const auto& info) {
                           return std::string(info.param == nullptr  ? "Normal"
                                              : info.param[0] == '6' ? "PocasCorridas"
                                                                     : "MuchasCorridas");
                         });

// Lines larger than the buffers that carry records to the database.
TEST_P(Orden, LineasDeMasDeUnMegabyte) {
  const std::string grande(1500000, 'g');
  const std::string datos = "b|1|" + grande + "\na|2|x\nb|3|" + grande + "\nc|4|" + grande + "\na|5|y\n";
  const std::string entrada = dir / "entrada.txt";
  EscribeArchivo(entrada, datos);
  const ResultadoDqvexe m = ModeloDqvexe(datos, {0});
  Corrida c = EjecutaDqvexe({entrada, dir / "testdb.db", "0", dir / "testdb.out"}, dir.Ruta());
  EXPECT_EQ(c.salida, "Dup=2");
  EXPECT_EQ(LeeArchivo(dir / "testdb.out"), m.salida);
  EXPECT_EQ(VuelcaBase(dir / "testdb.db"), m.base);

  DirActual actual(dir.Ruta());
  const std::string padres = "c|p|" + grande + "\nb|p\n";
  EscribeArchivo(dir / "padres.txt", padres);
  const ResultadoRov r = ModeloRov(padres, datos, {0}, {0});
  EXPECT_EQ(CargaRovCheckData()((dir / "padres.txt").c_str(), entrada.c_str(), "1", "1",
                                (dir / "msd1.txt").c_str(), (dir / "dmsc1.txt").c_str()),
            r.resultado);
  EXPECT_EQ(LeeArchivo(dir / "dmsc1.txt"), r.sinPadre);
  EXPECT_EQ(VuelcaBase(dir / "kmxhijo.db"), r.hijo);
  EXPECT_EQ(VuelcaBase(dir / "kmxhijo2.db"), r.hijo2);
  EXPECT_EQ(VuelcaBase(dir / "kmxpadre.db"), r.padre);
}

// A call that fails after its temporary runs were written leaves none, nor
// a database.
TEST(OrdenFallido, RovCheckDataSinHijosNoDejaTemporales) {
  DirTemporal dir;
  DirActual actual(dir.Ruta());
  Presupuesto presupuesto("700");
  EscribeArchivo(dir / "padres.txt", Datos(5, 2000));
  EXPECT_EQ(CargaRovCheckData()((dir / "padres.txt").c_str(), (dir / "falta.txt").c_str(), "1", "1",
                                (dir / "msd1.txt").c_str(), (dir / "dmsc1.txt").c_str()),
            2);
  EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{"padres.txt"});
}

// dqvexe fails to write once its files pass a size limit: no output, no
// temporaries, no database, and the failure is not a count.
#ifndef _WIN32
TEST(OrdenFallido, DqvexeSinEspacioNoDejaNada) {
  DirTemporal dir;
  std::string datos;
  for (int i = 0; i < 20000; ++i)
    datos += std::to_string(i * 7919 % 20000) + "|" + std::string(40, 'r') + "\n";
  EscribeArchivo(dir / "entrada.txt", datos);
  std::string texto;
  int codigo =
      Ejecuta("cd '" + dir.Ruta() + "' && trap '' XFSZ && ulimit -f 256 && ZEV_KEYCHECK_MEMORIA=20000 '" +
                  std::string(ZEV_BIN_DIR) + "/dqvexe' entrada.txt testdb.db 0 testdb.out",
              &texto);
  EXPECT_EQ(codigo, 255) << texto;
  EXPECT_EQ(texto.find("Dup="), std::string::npos) << texto;
  EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{"entrada.txt"}) << texto;
}
#else
ZEV_SOLO_POSIX(OrdenFallido, DqvexeSinEspacioNoDejaNada, "a file size limit set by ulimit in a shell")
#endif

// Records larger than a run's read buffer and than what a batch has left,
// through a hundred runs merged in two levels: the sort holds its budget,
// its buffers and a record or two, however many runs there are (a run's
// read buffer does not grow to a record, a batch does not outgrow its room),
// and hands the records out in key order, those of one key in the order
// they came. Counted in a process of its own.
TEST(OrdenMemoria, RegistrosLargosDentroDelPresupuesto) {
  constexpr size_t kPresupuesto = size_t{256} << 10;
  constexpr size_t kDato = size_t{100} << 10;
  constexpr uint64_t kRegistros = 150;
  DirTemporal dir;
  EnProcesoPropio(120, [&] {
    const PicoMemoria memoria;
    {
      keycheck::Ordenador orden(dir.Ruta(), kPresupuesto);
      std::string dato(kDato, 'd');
      for (uint64_t i = 0; i < kRegistros; ++i) {
        dato[0] = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(orden.Agrega(std::to_string(i * 7919 % 13), dato, "\n", i));
      }
      ASSERT_TRUE(orden.Termina());
      keycheck::Registro r;
      std::string clave;
      uint64_t anterior = 0, vistos = 0;
      while (orden.Siguiente(r)) {
        ASSERT_TRUE(vistos == 0 || clave < r.clave || (clave == r.clave && anterior < r.numero));
        clave.assign(r.clave);
        anterior = r.numero;
        ASSERT_EQ(r.dato.size(), kDato + 1);
        ASSERT_EQ(r.dato[0], static_cast<char>('a' + r.numero % 26));
        ++vistos;
      }
      ASSERT_EQ(orden.Error(), 0);
      EXPECT_EQ(vistos, kRegistros);
    }
#ifndef _WIN32
    EXPECT_LT(memoria.Pico(), 2 * kPresupuesto + 4 * kDato) << "bytes";
#else
    // No bound told there: a working set also counts the pages of the
    // system's libraries touched on first use, and the case runs in the
    // test's own process (no fork). The order is checked all the same.
    static_cast<void>(memoria);
#endif
  });
}

}  // namespace
}  // namespace zev::test
