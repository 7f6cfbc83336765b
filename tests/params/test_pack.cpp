// The packed parameter sets in the build's program directory: readable by
// independent tools, readable by the program, and complete enough for every
// source to be signed in to with the sample RUCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/parametros.h"
#include "engine/ruc.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;
using test::Ejecuta;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;

// Source tables are read from the params folder of the source tree, while the packed archives are
// read from the build's binary directory, kBin.
const std::string kFuente = std::string(ZEV_SOURCE_DIR) + "/params";
const std::string kBin = ZEV_BIN_DIR;
// Every source is checked with each of these RUCs, both for sign-in and for the structure of every
// file of its set.
const std::vector<std::string> kRucs = {"20600000005", "20123456786", "10123456781"};

// Splits at every '|' with no trimming or quoting: "a||b" gives three fields, the middle one
// empty, and an empty line gives one empty field, so callers check the size before indexing.
std::vector<std::string> Campos(const std::string& linea) {
  std::vector<std::string> c;
  size_t i = 0;
  for (;;) {
    const size_t p = linea.find('|', i);
    // A length of npos takes the rest of the line as the last field.
    c.push_back(linea.substr(i, p == std::string::npos ? std::string::npos : p - i));
    if (p == std::string::npos) return c;
    i = p + 1;
  }
}

// Lines of a source table (UTF-8, LF).
std::vector<std::string> Lineas(const std::string& tabla) {
  // A '\n' ends each line, and a trailing one adds no empty line: "a\nb" and "a\nb\n" both give
  // {"a","b"}; a '\r' would stay inside the line.
  const std::string t = LeeArchivo(kFuente + "/" + tabla);
  std::vector<std::string> v;
  size_t i = 0;
  while (i < t.size()) {
    size_t p = t.find('\n', i);
    if (p == std::string::npos) p = t.size();
    v.push_back(t.substr(i, p - i));
    i = p + 1;
  }
  return v;
}

// What the packed copy of a source table must hold.
std::string FormaCp1252(const std::string& tabla) {
  // Each line is re-encoded to CP1252 and ended with CRLF, the last one included, and the packed
  // copies are compared byte for byte with this form.
  std::string s;
  for (const auto& l : Lineas(tabla)) s += Utf8ToCp1252(l) + "\r\n";
  return s;
}

// One index line: the set's code, the table it packs and its archive's file name in the bin
// directory.
struct Set {
  std::string codigo, tabla, archivo;
};

std::vector<Set> Conjuntos() {
  std::vector<Set> v;
  for (const auto& l : Lineas("ParametrosZEV.txt")) {
    const auto c = Campos(l);
    // Lines with fewer than three fields are skipped, and any extra fields are ignored.
    if (c.size() >= 3) v.push_back({c[0], c[1], c[2]});
  }
  return v;
}

// The hex text form that openssl's -K and -iv options take.
std::string Hex(const std::string& bytes) {
  return BytesAHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Deciphers with the openssl command line: the file is IV + ciphertext.
std::string Descifra(const std::string& enc, const DirTemporal& tmp) {
  const std::string datos = LeeArchivo(enc);
  EXPECT_GT(datos.size(), 16u);
  // A file of 16 bytes or less has no ciphertext; the empty path returned makes the following
  // unzip fail, while EXPECT lets the other sets still run.
  if (datos.size() <= 16) return {};
  // The first 16 bytes are the CBC IV, so only the rest is written out for openssl to decipher.
  EscribeArchivo(tmp / "cuerpo.bin", datos.substr(16));
  const std::string salida = tmp / "descifrado.zip";
  const std::string cmd = "openssl enc -d -aes-256-cbc -K " + Hex(kClave) + " -iv " + Hex(datos.substr(0, 16)) +
                          " -in '" + (tmp / "cuerpo.bin") + "' -out '" + salida + "'";
  EXPECT_EQ(Ejecuta(cmd), 0) << cmd;
  return salida;
}

// Unzips with the unzip command; the archive must hold exactly `entrada`.
std::string Unzip(const std::string& zip, const std::string& entrada, const DirTemporal& tmp) {
  std::string lista;
  // -Z1 lists one entry name per line, so an archive holding any member besides `entrada` fails
  // this check.
  EXPECT_EQ(Ejecuta("unzip -Z1 '" + zip + "'", &lista), 0);
  EXPECT_EQ(lista, entrada + "\n");
  // Each entry is extracted into its own folder, so several unzips in one scratch directory do not
  // collide.
  const std::string dir = tmp / ("u_" + entrada);
  fs::create_directories(dir);
  EXPECT_EQ(Ejecuta("unzip -o -q '" + zip + "' -d '" + dir + "'"), 0);
  return LeeArchivo(dir + "/" + entrada);
}

TEST(PackArchives, SetsDecipherAndUnzipWithIndependentTools) {
  ZEV_EXIGE_SHELL();
  const auto sets = Conjuntos();
  // The index must list exactly six sets.
  ASSERT_EQ(sets.size(), 6u);
  for (const auto& s : sets) {
    SCOPED_TRACE(s.codigo);
    DirTemporal tmp;
    const std::string zip = Descifra(kBin + "/" + s.archivo, tmp);
    EXPECT_EQ(Unzip(zip, s.tabla, tmp), FormaCp1252(s.tabla));
  }
}

TEST(PackArchives, IndexAndTariffArchivesUnzip) {
  ZEV_EXIGE_SHELL();
  DirTemporal tmp;
  // The index and tariff archives are checked as plain zips, with no deciphering step.
  EXPECT_EQ(Unzip(kBin + "/Prmtrs.zip", "ParametrosZEV.txt", tmp), FormaCp1252("ParametrosZEV.txt"));
  EXPECT_EQ(Unzip(kBin + "/NANDINA.zip", "NANDINA.txt", tmp), FormaCp1252("NANDINA.txt"));
}

TEST(PackArchives, ProgramReadsEverySetFromACopyOfTheBinDir) {
  DirTemporal prog;
  // Only the archives the program reads are copied, so the tables it unpacks can be checked in an
  // otherwise fresh folder.
  for (const auto& n : Listado(kBin))
    if (n == "Prmtrs.zip" || n == "NANDINA.zip" || n.ends_with(".dat"))
      fs::copy_file(kBin + "/" + n, prog / n);
  test::UiGuion ui;
  Entorno env{prog.Ruta(), &ui, nullptr};
  for (const auto& s : Conjuntos()) {
    SCOPED_TRACE(s.codigo);
    DesempacaParametro(env, s.codigo);
    EXPECT_EQ(LeeArchivo(prog / s.tabla), FormaCp1252(s.tabla));
    // The table and tp.zip are removed after each set, so every set is unpacked from the same
    // folder state.
    EliminaArchivo(prog / s.tabla);
    EliminaArchivo(prog / "tp.zip");
  }
  std::string sNandina;
  CargaNandina(env, sNandina);
  std::string esperado;
  // The expected string is every tariff code followed by '-': codes "0101100000" and "0102210000"
  // give "0101100000-0102210000-".
  for (const auto& l : Lineas("NANDINA.txt")) esperado += l + "-";
  EXPECT_EQ(sNandina, esperado);
  // No message box may be raised by any of the loads.
  EXPECT_TRUE(ui.cajas.empty());
  EXPECT_FALSE(fs::exists(prog / "ParametrosZEV.txt"));
  EXPECT_FALSE(fs::exists(prog / "NANDINA.txt"));
}

TEST(PackArchives, PackerFailsCleanlyOnBadInput) {
  ZEV_EXIGE_SHELL();
  // The packer tool is found beside the bin directory, in tools.
  const std::string packer = std::string(ZEV_BIN_DIR) + "/../tools/packparams";
  struct Caso {
    const char* nombre;
    std::string indice, tabla;
  };
  // Each input is bad in one way: an index naming a missing table, a line with two fields, an
  // archive name with a folder, a code listed twice, and characters that CP1252 cannot hold.
  const std::vector<Caso> casos = {
      {"tabla_falta", "001|Falta.txt|P1.dat\n", ""},
      {"pocos_campos", "001|Fuentes.txt\n", "a|b\n"},
      {"nombre_con_carpeta", "001|Fuentes.txt|../P1.dat\n", "a|b\n"},
      {"codigo_repetido", "001|Fuentes.txt|P1.dat\n001|Fuentes.txt|P2.dat\n", "a|b\n"},
      {"fuera_de_cp1252", "001|Fuentes.txt|P1.dat\n", "Fuente \xE2\x82\xAC \xE4\xB8\x80|b\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirTemporal src, bin;
    EscribeArchivo(src / "ParametrosZEV.txt", c.indice);
    if (!c.tabla.empty()) EscribeArchivo(src / "Fuentes.txt", c.tabla);
    EscribeArchivo(src / "NANDINA.txt", "0101100000\n");
    std::string salida;
    // Leak reports are turned off for this run, and stderr is merged into the captured output,
    // where the "packparams: " prefix is searched for.
    EXPECT_NE(Ejecuta("ASAN_OPTIONS=detect_leaks=0 '" + packer + "' '" + src.Ruta() + "' '" + bin.Ruta() + "' 2>&1",
                      &salida),
              0);
    EXPECT_NE(salida.find("packparams: "), std::string::npos) << salida;
    // A failed run must leave no index archive in the output folder.
    EXPECT_FALSE(fs::exists(bin / "Prmtrs.zip"));
  }
}

// ---- shape of the sample tables -------------------------------------------

class PackTablas : public ::testing::Test {
 protected:
  static std::vector<std::vector<std::string>> Filas(const std::string& tabla) {
    std::vector<std::vector<std::string>> v;
    for (const auto& l : Lineas(tabla)) v.push_back(Campos(l));
    return v;
  }
};

TEST_F(PackTablas, NoTableHoldsACommaOrABlankLine) {
  for (const char* t : {"ParametrosZEV.txt", "Fuentes.txt", "RelacionModelos.txt", "RelacionEstruct.txt",
                        "DuplicadoIR.txt", "TipoParametro.txt", "NANDINA.txt"}) {
    SCOPED_TRACE(t);
    const auto lineas = Lineas(t);
    EXPECT_FALSE(lineas.empty());
    for (const auto& l : lineas) {
      EXPECT_EQ(l.find(','), std::string::npos) << l;
      EXPECT_EQ(l.find('"'), std::string::npos) << l;
      EXPECT_FALSE(l.empty());
    }
  }
}

TEST_F(PackTablas, SampleRucsAreValid) {
  for (const auto& r : kRucs) EXPECT_TRUE(ValidaRUC(r)) << r;
}

TEST_F(PackTablas, EverySourceIsListed) {
  std::set<std::string> codigos;
  for (const auto& f : Filas("Fuentes.txt")) {
    // The checked layout of Fuentes.txt: seven fields, a nonempty first field, a unique code in
    // field 1, "1" in field 2, a file count of 1 to 9 in field 3, and 0/1 flags in fields 4 and 5;
    // stoi throws on a count that is not numeric.
    ASSERT_EQ(f.size(), 7u) << f[0];
    EXPECT_FALSE(f[0].empty());
    EXPECT_EQ(f[2], "1") << f[1];
    const int n = std::stoi(f[3]);
    EXPECT_TRUE(n >= 1 && n <= 9) << f[1];
    EXPECT_TRUE(f[4] == "0" || f[4] == "1") << f[1];
    EXPECT_TRUE(f[5] == "0" || f[5] == "1") << f[1];
    EXPECT_TRUE(codigos.insert(f[1]).second) << f[1];
  }
  std::set<std::string> esperados = {"006", "016", "018"};
  // Adds the codes "020" through "033" to 006, 016 and 018.
  for (int c = 20; c <= 33; ++c) esperados.insert("0" + std::to_string(c));
  EXPECT_EQ(codigos, esperados);
}

// Sources 016, 018 and 032 use the signing RUC itself, the six mapped codes use a fixed RUC of
// their own, and every other code falls back to 99999999994.
std::string RucConcepto(const std::string& codigo, const std::string& ruc) {
  static const std::map<std::string, std::string> tabla = {
      {"021", "99999999999"}, {"025", "99999999998"}, {"028", "99999999997"}, {"029", "99999999996"},
      {"030", "99999999995"}, {"031", "99999999993"}};
  if (codigo == "016" || codigo == "018" || codigo == "032") return ruc;
  const auto it = tabla.find(codigo);
  return it == tabla.end() ? "99999999994" : it->second;
}

// The key the evaluation builds for file `n` of a set, in the order it tries
// them.
std::vector<std::string> Claves(const std::string& codigo, const std::string& ruc, int n) {
  // The file number as three digits: n=7 gives "007" and n=12 gives "012".
  char nn[4] = {char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10), 0};
  const std::string concepto = RucConcepto(codigo, ruc);
  // For 031 the key is "00" plus one digit, so n=3 gives concept+"003"; this matches nn only while
  // n stays below 10.
  if (codigo == "031") return {concepto + "00" + char('0' + n)};
  if (codigo == "021" || codigo == "025" || codigo == "028" || codigo == "029" || codigo == "030")
    return {concepto + nn};
  // For the fallback concept the RUC's own key is tried first and the shared key second: source
  // 006 with 20600000005, file 1, tries "20600000005001" and then "99999999994001".
  if (concepto == "99999999994") return {ruc + nn, concepto + nn};
  return {ruc + nn};
}

TEST_F(PackTablas, EverySampleRucSignsInAndEveryFileHasAStructure) {
  const auto modelos = Filas("RelacionModelos.txt");
  for (const auto& m : modelos) ASSERT_GE(m.size(), 5u) << m[0];
  std::map<std::string, size_t> estructuras;  // key -> column count
  for (const auto& e : Filas("RelacionEstruct.txt")) {
    ASSERT_GE(e.size(), 3u);
    // A structure row is its column count, its column specs and finally its name:
    // "2|VN00001x|CL00002x|E1" has two columns.
    const size_t columnas = e.size() - 2;
    EXPECT_EQ(e[0], std::to_string(columnas)) << e.back();
    for (size_t k = 1; k + 1 < e.size(); ++k) {
      const std::string& f = e[k];
      ASSERT_GE(f.size(), 8u) << f;
      static const std::set<std::string> tipos = {"VN", "CN", "CL", "DA", "DE", "VA", "HO", "IN", "PA"};
      EXPECT_TRUE(tipos.count(f.substr(0, 2))) << f;
      EXPECT_EQ(f.substr(2, 5).find_first_not_of("0123456789"), std::string::npos) << f;
    }
    // Structure names must be unique, and each one maps to its column count.
    EXPECT_TRUE(estructuras.emplace(e.back(), columnas).second) << e.back();
  }

  for (const auto& f : Filas("Fuentes.txt")) {
    const std::string& codigo = f[1];
    const int archivos = std::stoi(f[3]);
    for (const auto& ruc : kRucs) {
      SCOPED_TRACE(codigo + " " + ruc);
      const std::string concepto = RucConcepto(codigo, ruc);
      // Sign-in: a line of the source whose key begins with the concept RUC.
      EXPECT_TRUE(std::any_of(modelos.begin(), modelos.end(), [&](const auto& m) {
        // Sign-in compares only the first 11 characters of the key with the concept RUC.
        return m[0] == codigo && m[2].substr(0, 11) == concepto;
      }));
      // Evaluation: every file of the set is registered and has a structure.
      for (int n = 1; n <= archivos; ++n) {
        std::string estructura;
        // Keys are tried in order, and the first one that matches a row of the same source gives
        // the structure.
        for (const auto& clave : Claves(codigo, ruc, n)) {
          const auto it = std::find_if(modelos.begin(), modelos.end(),
                                       [&](const auto& m) { return m[0] == codigo && m[2] == clave; });
          if (it != modelos.end()) {
            estructura = (*it)[3];
            EXPECT_FALSE((*it)[4].empty());
            break;
          }
        }
        EXPECT_FALSE(estructura.empty()) << "file " << n;
        EXPECT_TRUE(estructuras.count(estructura)) << "file " << n << " key " << estructura;
      }
    }
  }
}

TEST_F(PackTablas, CatalogueRowsOfOneTableStandTogether) {
  std::vector<std::string> orden;
  size_t filas = 0;
  for (const auto& f : Filas("TipoParametro.txt")) {
    ASSERT_GE(f.size(), 3u);
    ++filas;
    // A table code that returns after another code has started counts as split, and this count
    // check fails when that code starts its second block.
    if (orden.empty() || orden.back() != f[0]) {
      EXPECT_EQ(std::count(orden.begin(), orden.end(), f[0]), 0) << "table " << f[0] << " split";
      orden.push_back(f[0]);
    }
  }
  EXPECT_LT(filas, 3000u);
  for (int t = 1; t <= 31; ++t) {
    // Codes 001 to 031 must each appear as exactly one block.
    const std::string codigo = std::string(t < 10 ? "00" : "0") + std::to_string(t);
    EXPECT_EQ(std::count(orden.begin(), orden.end(), codigo), 1) << codigo;
  }
}

// A "PA" column names its catalogue table in positions 4-6: the table must
// have rows, or no value of the column could be checked.
TEST_F(PackTablas, EveryCatalogueColumnNamesATableWithRows) {
  std::set<std::string> tablas;
  for (const auto& f : Filas("TipoParametro.txt")) tablas.insert(f[0]);
  size_t columnas = 0;
  for (const auto& e : Filas("RelacionEstruct.txt"))
    for (size_t k = 1; k + 1 < e.size(); ++k)
      if (e[k].size() >= 8 && e[k].substr(0, 2) == "PA") {
        ++columnas;
        // substr(3,3) takes positions 4-6 of the spec, so "PA00120x" names table "012".
        EXPECT_TRUE(tablas.count(e[k].substr(3, 3))) << e.back() << " " << e[k];
      }
  // At least one catalogue column must exist, or the check above would prove nothing.
  EXPECT_GT(columnas, 0u);
}

TEST_F(PackTablas, TariffCodesHaveTenDigits) {
  const auto lineas = Lineas("NANDINA.txt");
  // There must be at least 24 codes, and each must be exactly ten ASCII digits.
  EXPECT_GE(lineas.size(), 24u);
  for (const auto& l : lineas) {
    EXPECT_EQ(l.size(), 10u) << l;
    EXPECT_EQ(l.find_first_not_of("0123456789"), std::string::npos) << l;
  }
}

}  // namespace
}  // namespace zev
