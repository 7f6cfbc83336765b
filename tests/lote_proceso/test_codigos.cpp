// The codes of the real zev-lote's report: the boxes of a run that ends on
// an error or at a gate, each with its code and the data file it came
// during; and each listing error's code, against the listing the constancia
// of inconsistent information prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>

#include "engine/campos.h"
#include "platform/codec.h"
#include "platform/vb.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const char* const kVeredictos[] = {"consistente", "inconsistente", "rechazado", "detenido"};

enum class Disco { kNormal, kSoloLectura, kLleno };

struct Caso {
  std::string nombre;
  std::string ejemplo;            // examples/ folder copied into the data folder
  std::vector<std::string> args;  // before --informe and the folder
  void (*prepara)(const std::string& datos) = nullptr;
  Disco disco = Disco::kNormal;  // the data folder's file system
  int estado = 0;
  std::vector<nlohmann::json> codigos;  // of each box, in order
  std::vector<std::string> archivos;    // the data file each came during ("" none)
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

const std::string k018_2 = "20600000005002200904.01.txt";
const std::string k016_1 = "20600000005001202411.01.txt";
const std::string k016_4 = "20600000005004202411.01.txt";
const std::string k016_9 = "20600000005009202411.01.txt";

// A blank first line in the second file of "018".
void LineaEnBlanco(const std::string& d) {
  EscribeArchivo(d + "/" + k018_2, "\r\n" + LeeArchivo(d + "/" + k018_2));
}
// File 005 of five named 009.
void NumeroErrado(const std::string& d) { fs::rename(d + "/20600000005005202411.01.txt", d + "/" + k016_9); }
// Ten files of the period.
void DiezArchivos(const std::string& d) {
  for (const char* n : {"006", "007", "008", "009", "010"})
    fs::copy_file(d + "/" + k016_1, d + "/20600000005" + n + "202411.01.txt");
}
// File 004 with 1001 records of one field.
void MilUnErrores(const std::string& d) {
  std::string s;
  for (int i = 0; i < 1001; ++i) s += "x\r\n";
  EscribeArchivo(d + "/" + k016_4, s);
}

std::vector<std::string> Con016(std::vector<std::string> v) {
  v.insert(v.begin(), {"--ruc", "20600000005", "--fuente", "016", "--periodo", "2024/11"});
  return v;
}

std::vector<Caso> Tabla() {
  const std::vector<std::string> de018{"--ruc", "20600000005", "--fuente", "018"};
  return {
      {"LineaEnBlanco", "018", de018, LineaEnBlanco, Disco::kNormal, 3, {9}, {k018_2}},
      {"NombreErrado", "016", Con016({}), NumeroErrado, Disco::kNormal, 2, {"nombre_archivo"}, {k016_9}},
      {"MasDeNueve", "016", Con016({}), DiezArchivos, Disco::kNormal, 2, {"mas_de_nueve"}, {""}},
      {"MasDeMilErrores",
       "016",
       Con016({}),
       MilUnErrores,
       Disco::kNormal,
       1,
       {"mas_de_mil_errores", "inconsistente"},
       {k016_4, ""}},
      // The first write in the data folder is the summary of the first file.
      {"CarpetaDeSoloLectura", "016", Con016({}), nullptr, Disco::kSoloLectura, 3, {75}, {k016_1}},
      {"DiscoLleno", "016", Con016({}), nullptr, Disco::kLleno, 3, {61}, {k016_1}},
  };
}

class CodigosDeCajas : public ::testing::TestWithParam<Caso> {
 protected:
  DirTemporal prog, raiz, trabajo;
};

TEST_P(CodigosDeCajas, ConSuArchivo) {
  const Caso& c = GetParam();
  PreparaPrograma(prog.Ruta());
  const std::string datos = raiz / "datos";
  CopiaEjemplo(c.ejemplo, datos);
  if (c.prepara != nullptr) c.prepara(datos);
  std::optional<Montaje> m;
  if (c.disco == Disco::kSoloLectura) m.emplace(Montaje::SoloLectura(datos));
  if (c.disco == Disco::kLleno) m.emplace(Montaje::Pequeno(datos, Ocupado(datos) + 64 * 1024));
  if (m) {
    ZEV_EXIGE_MONTAJE(*m);
  }
  if (c.disco == Disco::kLleno) {
    ASSERT_TRUE(m->Llena(datos + "/.relleno"));
  }

  const std::string informe = trabajo / "informe.json";
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--informe", informe, datos});
  Proceso lote(prog / kLote, args, trabajo.Ruta());
  EXPECT_EQ(lote.Espera(), c.estado) << lote.Errores();

  const nlohmann::json j = InformeCon(informe, kVeredictos[c.estado], c.estado);
  // Standard error shows the boxes as it did: the codes are the report's.
  EXPECT_EQ(Mensajes(j), LineasDe(lote.Errores()));
  EXPECT_EQ(Codigos(j), c.codigos);
  EXPECT_EQ(ArchivosDeMensajes(j), c.archivos);
  for (const auto& mensaje : j["mensajes"]) {
    if (mensaje["archivo"].is_string()) {
      EXPECT_EQ(fs::path(mensaje["archivo"].get<std::string>()).parent_path(), fs::path(datos));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lote, CodigosDeCajas, ::testing::ValuesIn(Tabla()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return i.param.nombre; });

// One listing error: its file, line, field and text as the constancia of
// inconsistent information prints it (blanks run together).
struct Error {
  std::string archivo;
  int linea = 0, campo = 0;
  std::string texto;
  bool operator==(const Error&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Error& e) {
  return os << e.archivo << " " << e.linea << " " << e.campo << " " << e.texto;
}

std::string Junta(const std::string& s) { return Trim(std::regex_replace(s, std::regex(" +"), " ")); }

// The listing in the constancia of inconsistent information: its field
// errors, and the files listed for a wrong field count.
void LeeConstancia(const std::string& pdf, std::vector<Error>& errores, std::vector<std::string>& campos) {
  std::string texto;
  ASSERT_EQ(Ejecuta("pdftotext -layout '" + pdf + "' -", &texto), 0) << texto;
  static const std::regex archivo(R"(^(\S+\.txt)\s+\((.*)\)\.?\s*$)");
  static const std::regex error("^L\xC3\xADnea ([0-9]+)-->\\s+(?:Campo ?)?([0-9]+)\\s+(.*)$");
  std::string actual;
  for (const std::string& l : LineasDe(texto)) {
    std::smatch m;
    if (std::regex_match(l, m, archivo)) {
      actual = m[1];
      if (m[2] == "No cumple con la cantidad de campos") campos.push_back(actual);
    } else if (std::regex_match(l, m, error)) {
      errores.push_back({actual, std::stoi(m[1]), std::stoi(m[2]), Junta(m[3])});
    }
  }
}

struct Listado {
  std::string ejemplo, fuente;
  // The structure and record checks' codes of the example, in listing
  // order; none where its source's validator reports the errors.
  std::vector<int> codigos;
};

void PrintTo(const Listado& l, std::ostream* os) { *os << l.ejemplo; }

class CodigosDelListado : public ::testing::TestWithParam<Listado> {
 protected:
  DirTemporal prog, datos, trabajo;
};

TEST_P(CodigosDelListado, ComoLaConstancia) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: the constancia is read with pdftotext";
#endif
  const Listado& c = GetParam();
  PreparaPrograma(prog.Ruta());
  CopiaEjemplo(c.ejemplo, datos.Ruta());
  const std::string informe = trabajo / "informe.json";
  Proceso lote(prog / kLote,
               {"--ruc", "20600000005", "--fuente", c.fuente, "--periodo", "2024/11", "--informe", informe,
                datos.Ruta()},
               trabajo.Ruta());
  ASSERT_EQ(lote.Espera(), 1) << lote.Errores();
  const nlohmann::json j = InformeCon(informe, "inconsistente", 1);

  std::vector<Error> listados, informados;
  std::vector<std::string> conCampos, informadosConCampos;
  ASSERT_NO_FATAL_FAILURE(LeeConstancia(
      prog / "Resumen Archivos/Reportes_Errados/Tablas_Levantadas_error.pdf", listados, conCampos));
  std::vector<int> codigos;
  for (const auto& a : j["archivos"])
    for (const auto& e : a["detalle"]) {
      SCOPED_TRACE(e.dump());
      if (e["codigo"] == "campos") {
        EXPECT_EQ(e["campo"], nullptr);
        EXPECT_EQ(e["mensaje"], nullptr);
        if (informadosConCampos.empty() || informadosConCampos.back() != a["nombre"])
          informadosConCampos.push_back(a["nombre"]);
        continue;
      }
      // The code's own text is what the listing prints (its first 65
      // characters); a validator's error has no code, and prints its text.
      std::string texto = Utf8ToCp1252(e["mensaje"].get<std::string>());
      if (e["codigo"].is_number()) {
        codigos.push_back(e["codigo"]);
        EXPECT_EQ(texto, DescripcionError(e["codigo"].get<int>()));
      } else {
        EXPECT_EQ(e["codigo"], nullptr);
      }
      informados.push_back({a["nombre"], e["linea"], e["campo"], Junta(Cp1252ToUtf8(Left(texto, 65)))});
    }
  EXPECT_EQ(informados, listados);
  EXPECT_EQ(informadosConCampos, conCampos);
  EXPECT_EQ(codigos, c.codigos);
}

INSTANTIATE_TEST_SUITE_P(Lote, CodigosDelListado,
                         ::testing::Values(
                             // File 002 a Distintivo Hasta below its Desde (13); file 003 an empty
                             // client name (1), a total with a decimal point (3, 17); file 004 a
                             // tariff code outside the NANDINA list (24); file 005 the currency
                             // US (43). File 001's missing field lists it by its field count.
                             Listado{"016-errores", "016", {13, 1, 3, 17, 24, 43}},
                             Listado{"006-errores", "006", {}}),
                         [](const ::testing::TestParamInfo<Listado>& i) { return "f" + i.param.fuente; });

}  // namespace
}  // namespace zev::test
