// The example sets of examples/ against the sample parameter tables: every
// record goes through the field loop of an evaluation (structure checks, the
// "018" record rules, the document-number rule and, for "016", the record
// rules), and the findings must be exactly the ones each folder is meant to
// hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/campos.h"
#include "engine/reglas.h"
#include "engine/ruc.h"
#include "engine/sesion.h"
#include "engine/tablas.h"
#include "platform/codec.h"
#include "platform/entorno.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

// kFuente roots both the parameter tables and the example folders, and kRuc is used as the user's
// and the concept's RUC and as the first 11 characters of every expected file name.
const std::string kFuente = ZEV_SOURCE_DIR;
const std::string kRuc = "20600000005";

// Lines of a plain parameter table, in CP1252.
std::vector<std::string> LineasTabla(const std::string& tabla) {
  std::vector<std::string> v;
  // Tables are read from params/ in the source tree, not from the program directory built below.
  LectorLineas lector(kFuente + "/params/" + tabla);
  std::string l;
  while (lector.Leer(l)) v.push_back(Utf8ToCp1252(l));
  return v;
}

// A finding: line, field (0 = the field count is wrong) and code.
using Hallazgo = std::tuple<long, int, int>;

// Evaluador gathers, for one concept code, the session, the parameter tables, the NANDINA index
// and the structure maps, so that Evalua can check any data file of that concept.
struct Evaluador {
  std::string concepto;
  Sesion sesion;
  test::UiGuion ui;
  test::DirTemporal prog;
  Entorno env;
  std::unique_ptr<TablasParametro> tablas;
  IndiceNandina nandina;
  std::map<std::string, std::vector<std::string>> estructuras;  // key -> fields
  // Estructura matches m[0] against the concept and m[2] against the first 14 characters of the
  // file name, and reads the structure key from m[3].
  std::vector<std::vector<std::string>> modelos;

  explicit Evaluador(const std::string& codigo) : concepto(codigo) {
    // If several Fuentes rows carry the code in their second field, the last one wins; if none
    // does, aFuente keeps its default.
    for (const auto& l : LineasTabla("Fuentes.txt"))
      if (Split(l)[1] == codigo) sesion.aFuente = Split(l);
    sesion.sRucUsuario = kRuc;
    sesion.sRucConcepto = kRuc;
    // Each NANDINA line is followed by '-', so lines "A" and "B" give "A-B-", which is then loaded
    // into the index.
    for (const auto& l : LineasTabla("NANDINA.txt")) sesion.sNandina += l + "-";
    nandina.Carga(sesion.sNandina);
    for (const auto& l : LineasTabla("RelacionEstruct.txt")) {
      auto e = Split(l);
      // Rows are keyed by their last field, so a later row with the same key replaces an earlier
      // one.
      estructuras[e.back()] = e;
    }
    for (const auto& l : LineasTabla("RelacionModelos.txt")) modelos.push_back(Split(l));
    // Only Prmtrs.zip and the .dat files are copied, and only if the binary directory exists; the
    // tables are built from this temporary copy.
    if (ExisteDirectorio(ZEV_BIN_DIR))
      for (const auto& n : test::Listado(ZEV_BIN_DIR))
        if (n == "Prmtrs.zip" || n.ends_with(".dat"))
          fs::copy_file(std::string(ZEV_BIN_DIR) + "/" + n, prog / n);
    // env has to be set before tablas is built, because TablasParametro is constructed from it.
    env = Entorno{prog.Ruta(), &ui, nullptr};
    tablas = std::make_unique<TablasParametro>(env);
  }

  // Tests that need the packed sets skip when Prm005.dat has not been built.
  static bool SetsEmpaquetados() { return ExisteArchivo(std::string(ZEV_BIN_DIR) + "/Prm005.dat"); }

  const std::vector<std::string>* Estructura(const std::string& nombre) const {
    for (const auto& m : modelos)
      if (m.size() >= 4 && m[0] == concepto && m[2] == nombre.substr(0, 14)) {
        const auto it = estructuras.find(m[3]);
        return it == estructuras.end() ? nullptr : &it->second;
      }
    return nullptr;
  }

  // The findings of one data file.
  std::vector<Hallazgo> Evalua(const std::string& ruta) {
    const std::string nombre = fs::path(ruta).filename().string();
    const auto* estructura = Estructura(nombre);
    EXPECT_NE(estructura, nullptr) << nombre << " is not registered";
    if (estructura == nullptr) return {};
    std::vector<FormatoCampo> formatos;
    // A structure row holds the field count, then the formats, then the key; so a row of 5
    // elements gives 3 formats, and its element 0 must be "3".
    for (size_t k = 1; k + 1 < estructura->size(); ++k) formatos.push_back(FormatoCampo::Analiza((*estructura)[k]));
    EXPECT_EQ((*estructura)[0], std::to_string(formatos.size()));
    // After the 11-character RUC, characters 11 to 13 of the name give the file number, so
    // "20600000005002…" gives 2.
    const int16_t nArchivo = static_cast<int16_t>(std::stoi(nombre.substr(11, 3)));

    std::vector<Hallazgo> v;
    ContextoCampo ctx{sesion, tablas.get()};
    LectorLineas lector(ruta);
    std::string linea;
    long nLinea = 0;
    while (lector.Leer(linea)) {
      ++nLinea;
      // An empty line has no fields, so it is reported as a wrong count.
      const auto campos = linea.empty() ? std::vector<std::string>{} : Split(linea);
      if (campos.size() != formatos.size()) {
        // A line with the wrong field count gets the single finding (line, 0, 0), and none of its
        // fields is checked.
        v.emplace_back(nLinea, 0, 0);
        continue;
      }
      for (size_t i = 0; i < campos.size(); ++i) {
        const std::string& f = campos[i];
        // The first-field flag is set only for the call on field 1 and cleared right after it.
        ctx.iPrimerCampo = i == 0 ? 1 : 0;
        int16_t cod = ValidaCampo(ctx, formatos[i], Trim(f));
        ctx.iPrimerCampo = 0;
        // These "018" checks run only on a field that passed, and they compare the untrimmed text:
        // field 3 equal to field 1 gives 39, and field 7 written exactly "0.00" gives 6.
        if (cod == 0 && concepto == "018" && i == 2 && f == campos[0]) cod = 39;
        if (cod == 0 && concepto == "018" && i == 6 && f == "0.00") cod = 6;
        if (cod == 0 && ctx.iTipoDoc06 == 1 && formatos[i].nombre.find("num_doc") != std::string::npos) {
          // The flag is cleared before the check, so it applies to one num_doc field only; a
          // failed RUC check gives 20.
          ctx.iTipoDoc06 = 0;
          cod = ValidaRUCFuente(Trim(f), sesion) ? 0 : 20;
        }
        if (cod != 0) v.emplace_back(nLinea, static_cast<int>(i) + 1, cod);
        if (concepto == "016" && cod != 1) {
          const int16_t r = ValidaReglas(sesion, nandina, nArchivo, static_cast<int16_t>(i + 1), campos);
          if (r != 0) v.emplace_back(nLinea, static_cast<int>(i) + 1, r);
        }
      }
    }
    return v;
  }
};

struct Esperado {
  int archivo;
  std::vector<Hallazgo> hallazgos;
};

// Name, line ends and registration of every file of a folder; the findings
// per file number.
void RevisaCarpeta(const std::string& carpeta, const std::string& concepto, const std::string& periodo,
                   const std::map<int, std::vector<Hallazgo>>& esperado) {
  SCOPED_TRACE(carpeta);
  Evaluador ev(concepto);
  const std::string dir = kFuente + "/examples/" + carpeta;
  const auto nombres = test::Listado(dir);
  // The folder must hold exactly as many files as the source's fourth field says.
  const int archivos = std::stoi(ev.sesion.Fuente(3));
  ASSERT_EQ(nombres.size(), static_cast<size_t>(archivos));
  for (int n = 1; n <= archivos; ++n) {
    // The name is built from the RUC, the number written through Cero, the period and ".01.txt",
    // and the listing order must match it.
    const std::string nombre = kRuc + Cero(n, 3) + periodo + ".01.txt";
    SCOPED_TRACE(nombre);
    ASSERT_EQ(nombres[static_cast<size_t>(n) - 1], nombre);
    const std::string bytes = test::LeeArchivo(dir + "/" + nombre);
    ASSERT_GE(bytes.size(), 2u);
    // The file must end in CRLF, and every LF in it must follow a CR.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1))
      EXPECT_TRUE(p > 0 && bytes[p - 1] == '\r') << "bare LF at byte " << p;
    const auto it = esperado.find(n);
    // A file number missing from the map must give no findings.
    EXPECT_EQ(ev.Evalua(dir + "/" + nombre), it == esperado.end() ? std::vector<Hallazgo>{} : it->second);
  }
  // The whole folder must be evaluated without any message box being raised through the scripted
  // UI.
  EXPECT_TRUE(ev.ui.cajas.empty());
}

TEST(EjemplosDatos, Set016IsConsistent) {
  if (!Evaluador::SetsEmpaquetados()) GTEST_SKIP() << "the packed parameter sets are not built";
  RevisaCarpeta("016", "016", "202411", {});
}

TEST(EjemplosDatos, Set018IsConsistent) {
  if (!Evaluador::SetsEmpaquetados()) GTEST_SKIP() << "the packed parameter sets are not built";
  RevisaCarpeta("018", "018", "200904", {});
}

TEST(EjemplosDatos, Set016ErroresHoldsExactlyItsErrors) {
  if (!Evaluador::SetsEmpaquetados()) GTEST_SKIP() << "the packed parameter sets are not built";
  RevisaCarpeta("016-errores", "016", "202411",
                {
                    {1, {{2, 0, 0}, {3, 7, 5}, {8, 11, 20}, {8, 11, 20}}},  // count, date, RUC (check + rule)
                    {2, {{5, 8, 13}}},                                      // hasta before desde
                    {3, {{2, 8, 1}, {4, 9, 3}, {4, 9, 17}}},                // empty name; total with a point
                    {4, {{3, 9, 24}}},                                      // tariff not in the list
                    {5, {{1, 8, 43}}},                                      // currency code
                });
}

// The "018" structures use every field type and the special column names.
TEST(EjemplosDatos, Structures018CoverEveryType) {
  // This test reads only the plain tables, so it does not skip when the packed sets are missing.
  Evaluador ev("018");
  std::set<std::string> tipos, nombres;
  for (const char* clave : {"ES018001", "ES018002"}) {
    const auto& e = ev.estructuras.at(clave);
    for (size_t k = 1; k + 1 < e.size(); ++k) {
      const FormatoCampo f = FormatoCampo::Analiza(e[k]);
      EXPECT_TRUE(f.valida) << e[k];
      // Types are compared by the first two characters of tipoNulo.
      tipos.insert(f.tipoNulo.substr(0, 2));
      nombres.insert(f.nombre);
    }
  }
  EXPECT_EQ(tipos, (std::set<std::string>{"VN", "CN", "CL", "DA", "DE", "VA", "HO", "IN", "PA"}));
  for (const char* n : {"ctd_bienes", "mto_mp", "tip_doc", "num_doc"}) EXPECT_TRUE(nombres.count(n)) << n;
}

}  // namespace
}  // namespace zev
