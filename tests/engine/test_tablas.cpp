/*
 * Tests the parameter-table lookups ValidaParametro, BuscaTipoParametro, CargaRelacionEstruct and
 * CargaRelacionModelos, each reading through a TablasParametro built on an Entorno. The fixture
 * builds each parameter set on disk: the table text is zipped, encrypted as "S<code>.dat" in the
 * program directory, and listed in the index archive Prmtrs.zip. The cases check several things:
 * the value each lookup returns, what it leaves in its output arguments, run-time error 9 on items
 * with too few fields, error 53 with a message box when a set cannot be read, and that Lecturas
 * grows once per set read. A further check is that only the shipped archives remain in the program
 * directory after every call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/parametros.h"
#include "engine/sesion.h"
#include "engine/tablas.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/vb.h"
#include "platform/zipfile.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::Listado;
using test::UiGuion;

// Text expected in every message box raised when a set cannot be unpacked.
const char* const kMsgUnzip = "¡Ha ocurrido un error al descomprimir. Reintente la operación!.";

// Table file each set code holds inside its archive. Sets 005 and 006 share a file name but are
// separate archives, and EachSetIsReadOnceAndTheTwoCataloguesStayApart relies on their contents
// staying apart.
const std::map<std::string, std::string> kTablaDe = {{"002", "RelacionModelos.txt"},
                                                     {"003", "RelacionEstruct.txt"},
                                                     {"005", "TipoParametro.txt"},
                                                     {"006", "TipoParametro.txt"}};

// A program directory holding parameter sets built on demand.
class TablasTest : public ::testing::Test {
 protected:
  // The UI pointer goes to the scripted UiGuion, so message boxes are recorded in ui_.cajas and
  // answered with whatever ui_.Espera queued.
  void SetUp() override {
    fs::create_directories(raiz_ / "prog");
    env_.dirPrograma = raiz_ / "prog";
    env_.ui = &ui_;
  }

  // Path of `nombre` inside the program directory, built by the Entorno itself.
  std::string Prog(const std::string& nombre) const { return env_.Ruta(nombre); }

  // Writes set `codigo` as "S<codigo>.dat" holding its table with
  // `contenido`, and lists it in the index.
  void Conjunto(const std::string& codigo, const std::string& contenido) {
    // kTablaDe.at throws for any code outside 002, 003, 005 and 006; ConjuntoCon accepts any table
    // name.
    ConjuntoCon(codigo, kTablaDe.at(codigo), contenido);
  }

  // Builds the set in its own scratch directory "arma_<codigo>", so rebuilding a code replaces its
  // archive. The ASSERTs return only from this helper, and the calling test goes on after
  // recording the failure.
  void ConjuntoCon(const std::string& codigo, const std::string& tabla, const std::string& contenido) {
    const std::string dir = raiz_ / ("arma_" + codigo);
    // Starts each build from an empty scratch directory, so nothing from an earlier build of the
    // same code is left beside the new table.
    fs::remove_all(dir);
    fs::create_directories(dir);
    EscribeArchivo(dir + "/" + tabla, contenido);
    ASSERT_TRUE(ZipCrea(dir + "/set.zip", {dir + "/" + tabla}, 3));
    ASSERT_EQ(aes_enc_file(dir + "/set.zip", Prog("S" + codigo + ".dat"), "E", kClave), 0);
    // Keyed by code, so rebuilding a code replaces its index entry rather than adding a second
    // one.
    indice_[codigo] = "S" + codigo + ".dat";
    EscribeIndice();
  }

  // Rewrites the whole index after every change. Lines follow the map's order, for example
  // "002|x|S002.dat\r\n" before "005|x|S005.dat\r\n".
  void EscribeIndice() {
    std::string lineas;
    for (const auto& [cod, arc] : indice_) lineas += cod + "|x|" + arc + "\r\n";
    const std::string dir = raiz_ / "arma_indice";
    fs::create_directories(dir);
    EscribeArchivo(dir + "/ParametrosZEV.txt", lineas);
    ASSERT_TRUE(ZipCrea(Prog("Prmtrs.zip"), {dir + "/ParametrosZEV.txt"}, 3));
  }

  // Only the shipped archives remain in the program directory.
  void SoloArchivosPermanentes() {
    // Built from the index, so an entry pointed at a missing archive (as in the test for error 53)
    // is expected to be present too. Any leftover such as tp.zip or an extracted table makes the
    // comparison fail.
    std::vector<std::string> esperados = {"Prmtrs.zip"};
    for (const auto& [cod, arc] : indice_) esperados.push_back(arc);
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(Listado(env_.dirPrograma), esperados);
  }

  DirTemporal raiz_;
  UiGuion ui_;
  Entorno env_;
  std::map<std::string, std::string> indice_;
};

// Runs a lookup; "E<n>" when it raised run-time error n.
std::string Resultado(const std::function<std::string()>& f, std::string* descripcion = nullptr) {
  // Turns a raised RuntimeError into the string "E<n>", so returned codes and raised errors can be
  // compared in one table of cases. Exceptions of any other type propagate.
  try {
    return f();
  } catch (const RuntimeError& e) {
    if (descripcion != nullptr) *descripcion = e.Description();
    return "E" + std::to_string(e.Number());
  }
}

// Each row is "table|value|description". It includes a duplicated value, a value with a leading
// blank, a quoted line containing a comma, and a comma that starts a second item on the same line.
const char* const kCatalogo =
    "001|A|uno\r\n"
    "001|B|dos, 005|K|resto de la descripción\r\n"
    "001|A|repetido\r\n"
    "002|x|equis\r\n"
    "004| b|con blanco\r\n"
    "\"026|Q,R|entre comillas\"\r\n"
    "027|1|uno\r\n"
    "003|Z|zeta\r\n";

// The matching is exact and case-sensitive: "a", "A " and "" fail for table 001 though "A" passes.
// Each listed table has its own not-found code, for example 41 for 001 and 34 for 002. Tables not
// in the list (003, 999, "01") accept any value.
TEST_F(TablasTest, ValidaParametroMatchesExactlyAndReturnsTheTableCode) {
  Conjunto("005", kCatalogo);
  TablasParametro tablas(env_);
  struct Caso {
    const char* tabla;
    const char* valor;
    int esperado;
  };
  // The quoted line is kept whole: "Q,R" passes and "Q" alone gives 46. The row " b" only matches
  // the value with its blank.
  const std::vector<Caso> casos = {
      {"001", "A", 0},      {"001", "B", 0},  {"001", "a", 41},  {"001", "A ", 41},
      {"001", "", 41},      {"002", "x", 0},  {"002", "X", 34},  {"004", "b", 42},
      {"004", " b", 0},     {"005", "K", 0},  // the text after a comma is an item of its own
      {"026", "Q,R", 0},    {"026", "Q", 46}, {"027", "01", 47}, {"027", "1", 0},
      {"028", "1", 48},     {"029", "1", 49}, {"030", "1", 50},  {"031", "1", 53},
      {"003", "absent", 0},  // a table outside the list lets every value pass
      {"999", "A", 0},      {"01", "A", 0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ValidaParametro(tablas, c.tabla, c.valor), c.esperado) << c.tabla << " / " << c.valor;
  // All 21 cases read set 005 once.
  EXPECT_EQ(tablas.Lecturas(), 1);
}

// The column is 1-based, and column 1 is the table code itself. The first row whose field matches
// is returned split on '|'.
TEST_F(TablasTest, BuscaTipoParametroReturnsTheFirstRowByColumn) {
  Conjunto("006",
           "001|A|uno|extra\r\n"
           "001|B|dos\r\n"
           "001|C|uno|segunda\r\n"
           "002|A|\r\n"
           "003|D|cuatro\r\n");
  TablasParametro tablas(env_);
  struct Caso {
    const char* tabla;
    const char* clave;
    int16_t columna;
    int esperado;
    std::vector<std::string> fila;  // after the call; starts as {"antes"}
  };
  const std::vector<std::string> antes = {"antes"};
  // When nothing matches, `fila` keeps its previous contents and the table's code is returned: 50
  // for 001, 34 for 002, 52 for 003. Table 004 has no rows at all and returns 0.
  const std::vector<Caso> casos = {
      {"001", "B", 2, 0, {"001", "B", "dos"}},
      {"001", "uno", 3, 0, {"001", "A", "uno", "extra"}},  // first of two rows
      {"001", "dos", 2, 50, antes},
      {"001", "001", 1, 0, {"001", "A", "uno", "extra"}},
      {"002", "", 3, 0, {"002", "A", ""}},
      {"002", "a", 2, 34, antes},
      {"003", "D ", 2, 52, antes},
      {"004", "A", 2, 0, antes},
  };
  for (const auto& c : casos) {
    std::vector<std::string> fila = antes;
    EXPECT_EQ(BuscaTipoParametro(tablas, c.tabla, c.clave, c.columna, fila), c.esperado)
        << c.tabla << " / " << c.clave << " / " << c.columna;
    EXPECT_EQ(fila, c.fila) << c.tabla << " / " << c.clave << " / " << c.columna;
  }
}

// Only the last field of each row is compared. Every row scanned is copied into `estructura`, so a
// miss leaves the last row of the table there.
TEST_F(TablasTest, CargaRelacionEstructMatchesTheLastField) {
  Conjunto("003",
           "1|VN0010ctd|ES1\r\n"
           "ES2\r\n"
           "2|CL0020nom|ES3|ES1\r\n"
           "3|DA0010fec|ES1\r\n"
           "4|PA0001cat|ESX\r\n");
  TablasParametro tablas(env_);
  struct Caso {
    const char* clave;
    int16_t encontradoAntes;
    int16_t encontrado;
    std::vector<std::string> estructura;
  };
  // The flag is set to 1 on a match and otherwise left as the caller had it.
  const std::vector<Caso> casos = {
      {"ES1", 0, 1, {"1", "VN0010ctd", "ES1"}},
      {"ES2", 0, 1, {"ES2"}},
      {"ES3", 0, 0, {"4", "PA0001cat", "ESX"}},  // only the last field counts
      {"es2", 0, 0, {"4", "PA0001cat", "ESX"}},
      {"nada", 1, 1, {"4", "PA0001cat", "ESX"}},  // the flag is never cleared
  };
  for (const auto& c : casos) {
    std::vector<std::string> estructura = {"antes"};
    int16_t encontrado = c.encontradoAntes;
    CargaRelacionEstruct(tablas, c.clave, estructura, encontrado);
    EXPECT_EQ(encontrado, c.encontrado) << c.clave;
    EXPECT_EQ(estructura, c.estructura) << c.clave;
  }
}

TEST_F(TablasTest, CargaRelacionEstructOnAnEmptyTableLeavesTheStructure) {
  // With no rows at all, nothing is assigned and "antes" survives.
  Conjunto("003", "");
  TablasParametro tablas(env_);
  std::vector<std::string> estructura = {"antes"};
  int16_t encontrado = 0;
  CargaRelacionEstruct(tablas, "ES1", estructura, encontrado);
  EXPECT_EQ(encontrado, 0);
  EXPECT_EQ(estructura, std::vector<std::string>{"antes"});
}

// With indicator "1", the source code aFuente[1] is matched against field 0 and the key against
// field 2. Any other indicator, including "" and " 1", matches the key against field 0.
TEST_F(TablasTest, CargaRelacionModelosByIndicator) {
  Conjunto("002",
           "016|a|20600000005016|ES1|Primera\r\n"
           "016|b|20600000005016|ES9|Segunda\r\n"
           "021|c|20123456786021|ES2|Otra\r\n"
           "20600000005016|d|x|ES5|Por campo 0\r\n");
  TablasParametro tablas(env_);
  struct Caso {
    const char* fuente;  // aFuente(1)
    const char* clave;
    const char* indicador;
    const char* resultado;
    const char* razon;  // sFuenteRazonSocial after the call; starts as "antes"
  };
  // On a match, field 3 is returned and field 4 becomes the company name. A miss returns "" and
  // leaves the name as it was. Case 3 fails because source 021 and key 20600000005016 never share
  // a row.
  const std::vector<Caso> casos = {
      {"016", "20600000005016", "1", "ES1", "Primera"},
      {"021", "20123456786021", "1", "ES2", "Otra"},
      {"021", "20600000005016", "1", "", "antes"},
      {"016", "20600000005016", "0", "ES5", "Por campo 0"},
      {"016", "20600000005016", "", "ES5", "Por campo 0"},
      {"016", "016", "0", "ES1", "Primera"},
      {"016", "016", " 1", "ES1", "Primera"},
      {"016", "ES1", "0", "", "antes"},
  };
  for (const auto& c : casos) {
    Sesion sesion;
    sesion.aFuente = {"Fuente", c.fuente, "1"};
    std::string razon = "antes";
    EXPECT_EQ(CargaRelacionModelos(tablas, sesion, c.clave, c.indicador, razon), c.resultado)
        << c.fuente << " / " << c.clave << " / " << c.indicador;
    EXPECT_EQ(razon, c.razon) << c.fuente << " / " << c.clave << " / " << c.indicador;
  }
}

// An item shorter than the scan reads stops the lookup with error 9 only when
// it comes before the first match.
TEST_F(TablasTest, ShortItemsRaiseOnlyBeforeTheFirstMatch) {
  struct Caso {
    const char* nombre;
    const char* conjunto;
    const char* contenido;
    std::function<std::string(TablasParametro&)> consulta;
    const char* esperado;
  };
  // Each factory returns a closure that captures its arguments by value, so the query can run
  // later against a freshly built TablasParametro.
  auto valida = [](const char* t, const char* v) {
    return [=](TablasParametro& tp) { return std::to_string(ValidaParametro(tp, t, v)); };
  };
  auto busca = [](const char* t, const char* k, int16_t col) {
    return [=](TablasParametro& tp) {
      std::vector<std::string> fila;
      const int r = BuscaTipoParametro(tp, t, k, col, fila);
      return std::to_string(r) + ":" + Join(fila, "|");
    };
  };
  auto estruct = [](const char* k) {
    return [=](TablasParametro& tp) {
      std::vector<std::string> e = {"antes"};
      int16_t hallado = 0;
      CargaRelacionEstruct(tp, k, e, hallado);
      return std::to_string(hallado) + ":" + Join(e, "|");
    };
  };
  auto modelos = [](const char* k, const char* ind) {
    return [=](TablasParametro& tp) {
      Sesion s;
      s.aFuente = {"F", "016"};
      std::string razon = "antes";
      std::string r = CargaRelacionModelos(tp, s, k, ind, razon);
      return r + ":" + razon;
    };
  };
  // The rules shown by these cases are: a blank item raises wherever it sits before a match, while
  // a short item of another table is skipped. For BuscaTipoParametro, column 0 raises as soon as a
  // row of the table is met. With indicator "1", CargaRelacionModelos needs field 2 on every item
  // it passes, and a matching item needs field 4.
  const std::vector<Caso> casos = {
      {"blank after match", "005", "001|A\r\n\r\n001|B\r\n", valida("001", "A"), "0"},
      {"blank before match", "005", "001|A\r\n\r\n001|B\r\n", valida("001", "B"), "E9"},
      {"blank without match", "005", "001|A\r\n\r\n", valida("003", "x"), "E9"},
      {"trailing comma", "005", "001|A,\r\n001|B\r\n", valida("001", "B"), "E9"},
      {"code without value before", "005", "001\r\n001|A\r\n", valida("001", "A"), "E9"},
      {"code without value, other table", "005", "001\r\n002|A\r\n", valida("002", "A"), "0"},
      {"code without value after", "005", "001|A\r\n001\r\n", valida("001", "A"), "0"},
      {"code without value, not found", "005", "001|A\r\n001\r\n", valida("001", "B"), "E9"},
      {"row without column before", "006", "001|A\r\n001|B|x\r\n", busca("001", "x", 3), "E9"},
      {"row without column after", "006", "001|B|x\r\n001|A\r\n", busca("001", "x", 3), "0:001|B|x"},
      {"row without column, other table", "006", "001|A\r\n002|B|x\r\n", busca("002", "x", 3), "0:002|B|x"},
      {"row without column, not found", "006", "002|B|x\r\n001|A\r\n", busca("001", "y", 3), "E9"},
      {"column 0", "006", "002|B|x\r\n001|A\r\n", busca("001", "A", 0), "E9"},
      {"column 0, no row of the table", "006", "002|B|x\r\n", busca("001", "A", 0), "50:"},
      {"structure blank before", "003", "ES0\r\n\r\nES1\r\n", estruct("ES1"), "E9"},
      {"structure blank after", "003", "ES1\r\n\r\nES2\r\n", estruct("ES1"), "1:ES1"},
      {"structure blank, not found", "003", "ES1\r\n\r\nES2\r\n", estruct("ES3"), "E9"},
      {"registration without field 2", "002", "999|a\r\n016|b|K|E|R\r\n", modelos("K", "1"), "E9"},
      {"registration without field 2 after", "002", "016|b|K|E|R\r\n999|a\r\n", modelos("K", "1"), "E:R"},
      {"other indicator ignores field 2", "002", "999|a\r\n016|b|K|E|R\r\n", modelos("016", "0"), "E:R"},
      {"match without field 4", "002", "K|a|b|E\r\nK|a|b|E|R\r\n", modelos("K", "0"), "E9"},
      {"match without field 3", "002", "016|a|K\r\n", modelos("K", "1"), "E9"},
      {"blank before key", "002", "\r\nK|a|b|E|R\r\n", modelos("K", "0"), "E9"},
      {"blank after key", "002", "K|a|b|E|R\r\n\r\n", modelos("K", "0"), "E:R"},
  };
  for (const auto& c : casos) {
    // Each case rebuilds its set and uses a new TablasParametro, so no case sees another's cached
    // table.
    Conjunto(c.conjunto, c.contenido);
    TablasParametro tablas(env_);
    EXPECT_EQ(Resultado([&] { return c.consulta(tablas); }), c.esperado) << c.nombre;
  }
}

// The lookups answer as a scan of the table item by item would, on tables of
// random short rows (blank lines and rows of every length among them).
TEST_F(TablasTest, LookupsAgreeWithAScanOfTheTable) {
  const std::vector<std::string> textos = {"001", "002", "A", "B", ""};
  // A fixed-seed linear congruential generator, so every run builds the same 30 tables.
  uint32_t semilla = 12345;
  auto azar = [&](uint32_t n) {
    semilla = semilla * 1103515245u + 12345u;
    return (semilla >> 16) % n;
  };
  auto partes = [](const std::string& item) {
    return item.empty() ? std::vector<std::string>{} : Split(item, "|");
  };
  for (int ronda = 0; ronda < 30; ++ronda) {
    std::vector<std::string> items;
    std::string contenido;
    const uint32_t n = 1 + azar(8);
    for (uint32_t i = 0; i < n; ++i) {
      // About one item in ten is blank. Field 0 is "001" or "002", and later fields are drawn from
      // all five texts, including "".
      const uint32_t campos = azar(10) == 0 ? 0 : 1 + azar(5);
      std::string item;
      for (uint32_t k = 0; k < campos; ++k) item += (k ? "|" : "") + textos[k == 0 ? azar(2) : azar(5)];
      if (campos == 1 && item.empty()) item = "001";
      items.push_back(item);
      contenido += item + "\r\n";
    }
    // The same text is loaded as sets 006, 002 and 003, so all three lookups scan the same items.
    Conjunto("006", contenido);
    Conjunto("002", contenido);
    Conjunto("003", contenido);
    TablasParametro tablas(env_);
    const std::string texto = "contenido:\n" + contenido;

    for (const char* tabla : {"001", "002", "003"})
      for (const auto& clave : textos)
        for (int16_t columna = 0; columna <= 5; ++columna) {
          std::string esperado;
          // Reference scan for BuscaTipoParametro. A blank item raises. Items of other tables are
          // skipped. For the table's own items, a column outside 1..field count raises, and
          // otherwise the first equal field wins.
          for (const auto& item : items) {
            const auto f = partes(item);
            if (f.empty()) {
              esperado = "E9";
              break;
            }
            if (f[0] != tabla) continue;
            if (columna < 1 || static_cast<size_t>(columna) > f.size()) {
              esperado = "E9";
              break;
            }
            if (f[columna - 1] == clave) {
              esperado = "0:" + item;
              break;
            }
          }
          if (esperado.empty())
            esperado = std::string(tabla) == "001" ? "50:x" : std::string(tabla) == "002" ? "34:x" : "52:x";
          EXPECT_EQ(Resultado([&] {
                      std::vector<std::string> fila = {"x"};
                      const int r = BuscaTipoParametro(tablas, tabla, clave, columna, fila);
                      return std::to_string(r) + ":" + Join(fila, "|");
                    }),
                    esperado)
              << texto << tabla << " / " << clave << " / " << columna;
        }

    for (const auto& fuente : textos)
      for (const auto& clave : textos)
        for (const char* indicador : {"1", "0"}) {
          std::string esperado = ":antes";
          // Reference scan for CargaRelacionModelos. A blank item raises, and under indicator "1"
          // so does any item with fewer than 3 fields. A match with fewer than 5 fields raises.
          for (const auto& item : items) {
            const auto f = partes(item);
            const bool uno = std::string(indicador) == "1";
            if (f.empty() || (uno && f.size() < 3)) {
              esperado = "E9";
              break;
            }
            if (uno ? (f[0] == fuente && f[2] == clave) : f[0] == clave) {
              esperado = f.size() < 5 ? "E9" : f[3] + ":" + f[4];
              break;
            }
          }
          Sesion s;
          s.aFuente = {"F", fuente};
          std::string razon = "antes";
          EXPECT_EQ(Resultado([&] {
                      std::string r = CargaRelacionModelos(tablas, s, clave, indicador, razon);
                      return r + ":" + razon;
                    }),
                    esperado)
              << texto << fuente << " / " << clave << " / " << indicador;
        }

    for (const auto& clave : textos) {
      std::vector<std::string> estructura = {"antes"};
      std::string esperado;
      // Reference scan for CargaRelacionEstruct: each item is assigned before it is tested, so a
      // miss leaves the last item.
      for (const auto& item : items) {
        estructura = partes(item);
        if (estructura.empty()) {
          esperado = "E9";
          break;
        }
        if (estructura.back() == clave) {
          esperado = "1:" + item;
          break;
        }
      }
      if (esperado.empty()) esperado = "0:" + Join(estructura, "|");
      std::vector<std::string> obtenida = {"antes"};
      int16_t hallado = 0;
      EXPECT_EQ(Resultado([&] {
                  CargaRelacionEstruct(tablas, clave, obtenida, hallado);
                  return std::to_string(hallado) + ":" + Join(obtenida, "|");
                }),
                esperado)
          << texto << clave;
      // The scan fails on the blank item after assigning it.
      if (esperado == "E9") {
        EXPECT_TRUE(obtenida.empty()) << texto << clave;
      }
    }
    // A new TablasParametro each round reads each of the three sets exactly once, however many
    // lookups follow.
    EXPECT_EQ(tablas.Lecturas(), 3);
  }
}

// The description names the table file and its set, gives the 1-based position of the offending
// item, and quotes that item. A blank item and a short item get different wording.
TEST_F(TablasTest, ShortItemErrorNamesTheTableAndQuotesTheItem) {
  struct Caso {
    const char* conjunto;
    const char* contenido;
    std::function<void(TablasParametro&)> consulta;
    const char* descripcion;
  };
  const std::vector<Caso> casos = {
      {"005", "001|A\r\n\r\n001|B\r\n", [](TablasParametro& t) { ValidaParametro(t, "001", "B"); },
       "El archivo de parámetros TipoParametro.txt (conjunto 005) tiene en el elemento 2 un registro en "
       "blanco: \"\""},
      {"006", "001|A\r\n001|B|x\r\n",
       [](TablasParametro& t) {
         std::vector<std::string> f;
         BuscaTipoParametro(t, "001", "x", 3, f);
       },
       "El archivo de parámetros TipoParametro.txt (conjunto 006) tiene en el elemento 1 un registro con "
       "menos campos de los requeridos: \"001|A\""},
      {"002", "K|a|b|E\r\n",
       [](TablasParametro& t) {
         Sesion s;
         std::string r;
         CargaRelacionModelos(t, s, "K", "0", r);
       },
       "El archivo de parámetros RelacionModelos.txt (conjunto 002) tiene en el elemento 1 un registro con "
       "menos campos de los requeridos: \"K|a|b|E\""},
  };
  for (const auto& c : casos) {
    Conjunto(c.conjunto, c.contenido);
    TablasParametro tablas(env_);
    std::string descripcion;
    EXPECT_EQ(Resultado(
                  [&] {
                    c.consulta(tablas);
                    return std::string("sin error");
                  },
                  &descripcion),
              "E9");
    EXPECT_EQ(descripcion, c.descripcion);
  }
}

// Set 005 serves ValidaParametro and set 006 serves BuscaTipoParametro. So "001"/"B" fails one and
// passes the other, and 800 lookups over 200 rounds cost one read per set.
TEST_F(TablasTest, EachSetIsReadOnceAndTheTwoCataloguesStayApart) {
  Conjunto("005", "001|A|del 005\r\n");
  Conjunto("006", "001|B|del 006\r\n");
  Conjunto("003", "1|VN0010ctd|ES1\r\n");
  Conjunto("002", "016|a|K|ES1|Razón\r\n");
  TablasParametro tablas(env_);
  Sesion sesion;
  sesion.aFuente = {"F", "016"};
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(ValidaParametro(tablas, "001", "A"), 0);
    ASSERT_EQ(ValidaParametro(tablas, "001", "B"), 41);
    std::vector<std::string> fila;
    ASSERT_EQ(BuscaTipoParametro(tablas, "001", "B", 2, fila), 0);
    ASSERT_EQ(BuscaTipoParametro(tablas, "001", "A", 2, fila), 50);
    std::vector<std::string> e;
    int16_t hallado = 0;
    CargaRelacionEstruct(tablas, "ES1", e, hallado);
    ASSERT_EQ(hallado, 1);
    std::string razon;
    ASSERT_EQ(CargaRelacionModelos(tablas, sesion, "K", "1", razon), "ES1");
    ASSERT_EQ(razon, "Razón");
    SoloArchivosPermanentes();
  }
  EXPECT_EQ(tablas.Lecturas(), 4);

  // A new run reads the sets again.
  Conjunto("005", "001|B|cambiado\r\n");
  // Vacia drops the cached sets, so the next ValidaParametro reads the changed set 005 and
  // Lecturas becomes 5.
  tablas.Vacia();
  EXPECT_EQ(ValidaParametro(tablas, "001", "B"), 0);
  EXPECT_EQ(ValidaParametro(tablas, "001", "A"), 41);
  EXPECT_EQ(tablas.Lecturas(), 5);
}

TEST_F(TablasTest, TemporaryFilesAreGoneAfterEveryCall) {
  Conjunto("005", "001|A\r\n");
  Conjunto("006", "001|A\r\n");
  Conjunto("003", "\r\nES1\r\n");
  Conjunto("002", "K|a|b|E|R\r\n");
  // Left by an earlier program run: replaced, then deleted.
  EscribeArchivo(Prog("tp.zip"), "viejo");
  // A stale table with the extracted name is in the directory, but lookups for "Z" still fail, so
  // the lookup did not take its rows.
  EscribeArchivo(Prog("TipoParametro.txt"), "001|Z\r\n");
  TablasParametro tablas(env_);
  EXPECT_EQ(ValidaParametro(tablas, "001", "Z"), 41);
  SoloArchivosPermanentes();
  std::vector<std::string> fila;
  EXPECT_EQ(BuscaTipoParametro(tablas, "001", "A", 2, fila), 0);
  SoloArchivosPermanentes();
  std::vector<std::string> e;
  int16_t hallado = 0;
  // The blank first item of set 003 raises error 9, yet the temporary files are still removed.
  EXPECT_EQ(Resultado([&] {
              CargaRelacionEstruct(tablas, "ES1", e, hallado);
              return std::string();
            }),
            "E9");
  SoloArchivosPermanentes();
  Sesion s;
  std::string razon;
  EXPECT_EQ(CargaRelacionModelos(tablas, s, "K", "0", razon), "E");
  SoloArchivosPermanentes();
}

TEST_F(TablasTest, AnUnreadableSetRaises53EveryTimeUntilItCanBeRead) {
  Conjunto("005", "001|A\r\n");
  // Here three sets cannot be read: 006 is absent from the index, 003's archive lacks
  // RelacionEstruct.txt, and 002's archive file does not exist. Set 005 stays readable.
  ConjuntoCon("003", "Otro.txt", "ES1\r\n");  // the archive lacks its table
  indice_["002"] = "NoEsta.dat";              // the archive is missing
  EscribeIndice();
  TablasParametro tablas(env_);
  for (int i = 0; i < 3; ++i) {
    // Code missing from the index: nothing to unzip.
    ui_.Espera(vbOK);
    std::vector<std::string> fila;
    EXPECT_EQ(Resultado([&] { return std::to_string(BuscaTipoParametro(tablas, "001", "A", 2, fila)); }),
              "E53");
    ui_.Espera(vbOK);
    Sesion s;
    std::string razon;
    EXPECT_EQ(Resultado([&] { return CargaRelacionModelos(tablas, s, "K", "0", razon); }), "E53");
    std::vector<std::string> e;
    int16_t hallado = 0;
    EXPECT_EQ(Resultado([&] {
                CargaRelacionEstruct(tablas, "ES1", e, hallado);
                return std::string();
              }),
              "E53");
    // Failures are not cached: every round raises 53 again, while readable set 005 stays cached
    // and is read only once.
    EXPECT_EQ(ValidaParametro(tablas, "001", "A"), 0);
  }
  EXPECT_EQ(ui_.cajas.size(), 6U);
  for (const auto& c : ui_.cajas) EXPECT_EQ(c.texto, kMsgUnzip);
  EXPECT_EQ(tablas.Lecturas(), 1);
  EXPECT_FALSE(fs::exists(Prog("tp.zip")));
  EXPECT_FALSE(fs::exists(Prog("RelacionEstruct.txt")));

  // Once the set can be read, the next lookup reads it.
  Conjunto("006", "001|A|uno\r\n");
  std::vector<std::string> fila;
  EXPECT_EQ(BuscaTipoParametro(tablas, "001", "A", 2, fila), 0);
  EXPECT_EQ(fila, (std::vector<std::string>{"001", "A", "uno"}));
  EXPECT_EQ(tablas.Lecturas(), 2);
}

TEST_F(TablasTest, MissingIndexArchiveRaises53) {
  // With no Prmtrs.zip at all, the lookup raises 53 and counts no read. Two answers are queued for
  // the boxes it may show.
  TablasParametro tablas(env_);
  ui_.Espera(vbOK);
  ui_.Espera(vbOK);
  EXPECT_EQ(Resultado([&] { return std::to_string(ValidaParametro(tablas, "001", "A")); }), "E53");
  EXPECT_EQ(tablas.Lecturas(), 0);
}

}  // namespace
}  // namespace zev
