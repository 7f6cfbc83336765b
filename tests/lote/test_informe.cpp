// The JSON report of zev-lote, against its schema.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "lote/informe.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace zev::lote {
namespace {

using Json = nlohmann::ordered_json;
using test::DirTemporal;

// Empty when `informe` holds to lote/informe.schema.json, else what the
// validator says (Debian's python3-jsonschema, the 2020-12 draft).
std::string ErroresDeEsquema(const std::string& informe) {
  // Writes the report and a small Python validator into a fresh temporary directory, runs python3
  // on the schema from the source tree and on that report, and turns a zero status into "" and any
  // other status into "status N: " followed by what the script printed.
  DirTemporal dir;
  test::EscribeArchivo(dir / "informe.json", informe);
  // The script checks the schema against the 2020-12 metaschema before using it, so a broken
  // schema makes every call fail instead of passing reports; with FormatChecker the "format"
  // keywords are enforced, and the exit status is 1 exactly when the report has errors.
  const std::string programa =
      "import json, sys, jsonschema\n"
      "esquema = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "jsonschema.Draft202012Validator.check_schema(esquema)\n"
      "v = jsonschema.Draft202012Validator(esquema, format_checker=jsonschema.FormatChecker())\n"
      "errores = [e.message for e in v.iter_errors(json.load(open(sys.argv[2], encoding='utf-8')))]\n"
      "print('\\n'.join(errores))\n"
      "sys.exit(1 if errores else 0)\n";
  test::EscribeArchivo(dir / "valida.py", programa);
  std::string salida;
  // The command goes through a shell, so each path is put in single quotes to stay one argument
  // when it holds blanks.
  const int estado =
      test::Ejecuta("/usr/bin/python3 '" + dir / "valida.py" +
                        "' '" ZEV_SOURCE_DIR "/lote/informe.schema.json' '" + dir / "informe.json" + "'",
                    &salida);
  return estado == 0 ? std::string() : "status " + std::to_string(estado) + ": " + salida;
}

// Forty hex characters, the length of a SHA-1 digest written in hex; the schema refuses shorter or
// uppercase values such as "ABC".
const std::string kSha1(40, 'a');

// A run of four files: one consistent and packaged, one with errors in its
// listing, one inconsistent only through a duplicate listing, one the run
// never reached.
DatosInforme Corrida() {
  DatosInforme d;
  d.version = "1.26";
  d.ruc = "20600000005";
  d.fuente = "016";
  // The name is given in CP1252 form and must come back as UTF-8 in fuente.nombre.
  d.nombreFuente = "Operaciones de Comercio Exterior Ñ";  // CP1252
  d.periodo = "2024/11";
  d.directorio = "/datos/016";
  // inicio and fin are seconds since the epoch, nine seconds apart here.
  d.inicio = 1732900000;
  d.fin = 1732900009;
  // Exit status 1 is what the report gives back as codigo_salida and what turns the overall
  // veredicto into "inconsistente".
  d.salida = 1;
  // Each message is title, text, code key and data file; an empty data file becomes null in the
  // JSON, and the "\r" in the second text must pass through unchanged.
  d.mensajes = {{"Información", "Archivos Superaron los 1000 Registros con error", "mas_de_mil_errores",
                 "/datos/016/b.txt"},
                {"Archivos Inconsistentes", "Los archivos han sido evaluados y presentan inconsistencias\r.",
                 "inconsistente", ""}};
  // Four data files but only three evaluated entries, so d.txt must appear as "no_evaluado" with
  // null bytes and registros.
  d.archivos = {"/datos/016/a.txt", "/datos/016/b.txt", "/datos/016/c.txt", "/datos/016/d.txt"};
  InformeArchivo a;
  a.indice = 0;
  a.nombre = "a.txt";
  a.ruta = d.archivos[0];
  a.bytes = 1234;
  a.registros = 10;
  // b starts as a copy of a, keeping its bytes and registros, so only the fields that differ are
  // set.
  InformeArchivo b = a;
  b.indice = 1;
  b.nombre = "b.txt";
  b.ruta = d.archivos[1];
  b.cortado = true;
  // Each entry is line, field, text, message and code: field 0 comes out as null campo, an empty
  // message as null, kCampos as the key "campos", 5 as the number 5, and a missing code as null.
  b.detalle = {{2, 0, "Línea 2 (No cumple con la cantidad de campos)", "", InformeArchivo::Error::kCampos},
               {3, 4, "Línea 3 campo 4: Fecha inválida", "Fecha inválida", 5},
               {4, 2, "Línea 4", "Nro RUC no corresponde al informante"}};
  // Only the second entry's text is marked as cut; the others keep texto_cortado false.
  b.detalle[1].textoCortado = true;
  b.listado = "/prog/Errores Encontrados/error_b.txt";
  InformeArchivo c = a;
  c.indice = 2;
  c.nombre = "c.txt";
  c.ruta = d.archivos[2];
  d.evaluados = {a, b, c};
  // Packages are reported by file name only ("a.zip"); RepSum.zip belongs to no data file, so its
  // third field is empty.
  d.paquetes = {{"/datos/016/a.zip", kSha1, d.archivos[0]},
                {"/datos/016/RepSum.zip", std::string(40, 'b'), ""}};
  d.constancias = {"/prog/Resumen Archivos/Reportes_Correctos/a.txt.pdf"};
  // This duplicate listing names c.txt, which makes c inconsistent even though it has no detail
  // entries of its own.
  InformeListadoClave l;
  l.tipo = InformeListadoClave::Tipo::kDuplicados;
  l.ruta = "/prog/Errores Encontrados/duplic_c.err";
  l.lineas = 2;
  l.archivos = {d.archivos[2]};
  d.listadosClave = {l};
  return d;
}

TEST(Informe, CorridaCumpleElEsquema) {
  ZEV_EXIGE_SHELL();
  const DatosInforme d = Corrida();
  // TextoInforme gives the serialized text, which must end with a newline; ConstruyeInforme, used
  // below, gives the JSON object itself.
  const std::string texto = TextoInforme(d);
  EXPECT_EQ(ErroresDeEsquema(texto), "");
  ASSERT_EQ(texto.back(), '\n');
  const Json j = Json::parse(texto);

  EXPECT_EQ(j["veredicto"], "inconsistente");
  EXPECT_EQ(j["codigo_salida"], 1);
  EXPECT_EQ(j["fuente"]["nombre"], "Operaciones de Comercio Exterior \xC3\x91");
  // Each box with the key of its rule, or the error number as a number,
  // and the data file it came during.
  EXPECT_EQ(j["mensajes"][0]["codigo"], "mas_de_mil_errores");
  EXPECT_EQ(j["mensajes"][0]["archivo"], "/datos/016/b.txt");
  EXPECT_EQ(j["mensajes"][1]["texto"], "Los archivos han sido evaluados y presentan inconsistencias\r.");
  EXPECT_EQ(j["mensajes"][1]["codigo"], "inconsistente");
  EXPECT_EQ(j["mensajes"][1]["archivo"], nullptr);

  // The list follows d.archivos, not d.evaluados, so the file the run never reached still has its
  // entry.
  const Json& archivos = j["archivos"];
  ASSERT_EQ(archivos.size(), 4u);
  EXPECT_EQ(archivos[0]["veredicto"], "consistente");
  EXPECT_EQ(archivos[0]["paquete"]["nombre"], "a.zip");
  EXPECT_EQ(archivos[0]["paquete"]["sha1"], kSha1);
  EXPECT_EQ(archivos[0]["listado"], nullptr);
  EXPECT_EQ(archivos[0]["bytes"], 1234);

  EXPECT_EQ(archivos[1]["veredicto"], "inconsistente");
  // Three errors, matching the three detail entries given for b.
  EXPECT_EQ(archivos[1]["errores"], 3);
  EXPECT_TRUE(archivos[1]["cortado"]);
  EXPECT_EQ(archivos[1]["paquete"], nullptr);
  EXPECT_EQ(archivos[1]["listado"], "/prog/Errores Encontrados/error_b.txt");
  const Json& cantidad = archivos[1]["detalle"][0];
  EXPECT_EQ(cantidad["linea"], 2);
  EXPECT_EQ(cantidad["campo"], nullptr);
  EXPECT_EQ(cantidad["mensaje"], nullptr);
  EXPECT_EQ(cantidad["codigo"], "campos");
  EXPECT_EQ(cantidad["texto_cortado"], false);
  const Json& campo = archivos[1]["detalle"][1];
  EXPECT_EQ(campo["campo"], 4);
  EXPECT_EQ(campo["texto"], "L\xC3\xADnea 3 campo 4: Fecha inv\xC3\xA1lida");
  EXPECT_EQ(campo["texto_cortado"], true);
  EXPECT_EQ(campo["mensaje"], "Fecha inv\xC3\xA1lida");
  EXPECT_EQ(campo["codigo"], 5);
  EXPECT_EQ(archivos[1]["detalle"][2]["codigo"], nullptr);  // a validator's error

  // No listing of its own, but a duplicate listing made from it.
  EXPECT_EQ(archivos[2]["veredicto"], "inconsistente");
  EXPECT_EQ(archivos[2]["errores"], 0);

  EXPECT_EQ(archivos[3]["veredicto"], "no_evaluado");
  EXPECT_EQ(archivos[3]["bytes"], nullptr);
  EXPECT_EQ(archivos[3]["registros"], nullptr);
  EXPECT_FALSE(archivos[3]["cortado"]);

  ASSERT_EQ(j["paquetes"].size(), 2u);
  EXPECT_EQ(j["paquetes"][1]["nombre"], "RepSum.zip");
  EXPECT_EQ(j["constancias"][0], "/prog/Resumen Archivos/Reportes_Correctos/a.txt.pdf");
  const Json& clave = j["verificaciones_clave"][0];
  EXPECT_EQ(clave["tipo"], "duplicados");
  EXPECT_EQ(clave["lineas"], 2);
  // The files of a key listing are named by file name, so "/datos/016/c.txt" becomes "c.txt".
  EXPECT_EQ(clave["archivos"], Json::array({"c.txt"}));
}

// A refusal before anything was known: a wrong command line.
TEST(Informe, RechazoSinDatosCumpleElEsquema) {
  ZEV_EXIGE_SHELL();
  // Only the version and status are set; ruc, fuente, periodo and directorio come out as null, and
  // status 2 maps to "rechazado".
  DatosInforme d;
  d.version = "1.26";
  d.salida = 2;
  d.mensajes = {{"zev-lote", "falta la opción --ruc", "linea_de_ordenes", ""}};
  const std::string texto = TextoInforme(d);
  EXPECT_EQ(ErroresDeEsquema(texto), "");
  const Json j = Json::parse(texto);
  EXPECT_EQ(j["veredicto"], "rechazado");
  for (const char* clave : {"ruc", "fuente", "periodo", "directorio"}) EXPECT_EQ(j[clave], nullptr) << clave;
  EXPECT_EQ(j["mensajes"][0]["texto"], "falta la opci\xC3\xB3n --ruc");
  EXPECT_TRUE(j["archivos"].empty());
}

// A source code not offered: its name is unknown.
TEST(Informe, FuenteSinNombre) {
  ZEV_EXIGE_SHELL();
  DatosInforme d;
  d.version = "1.26";
  d.fuente = "099";
  d.salida = 2;
  // fuente keeps the code it was given, with a null name because "099" is not known; the object is
  // dumped without the final newline.
  const Json j = ConstruyeInforme(d);
  EXPECT_EQ(j["fuente"], (Json{{"codigo", "099"}, {"nombre", nullptr}}));
  EXPECT_EQ(ErroresDeEsquema(j.dump()), "");
}

// The schema itself refuses what the report must never hold.
TEST(Informe, ElEsquemaRechaza) {
  ZEV_EXIGE_SHELL();
  const Json bueno = ConstruyeInforme(Corrida());
  // Copies the valid report and replaces one value by JSON pointer, so each check differs from a
  // passing report in exactly one place.
  auto con = [&](const Json::json_pointer& donde, const Json& valor) {
    Json j = bueno;
    j[donde] = valor;
    return j.dump();
  };
  // 5 is outside the exit statuses the schema lists.
  EXPECT_NE(ErroresDeEsquema(con("/codigo_salida"_json_pointer, 5)), "");
  EXPECT_NE(ErroresDeEsquema(con("/veredicto"_json_pointer, "ok")), "");
  EXPECT_NE(ErroresDeEsquema(con("/periodo"_json_pointer, "202411")), "");
  EXPECT_NE(ErroresDeEsquema(con("/paquetes/0/sha1"_json_pointer, "ABC")), "");
  // An unknown key in a file entry must be refused, so file entries admit no extra properties.
  EXPECT_NE(ErroresDeEsquema(con("/archivos/0/otro"_json_pointer, 1)), "");
  Json sinClave = bueno;
  sinClave.erase("constancias");
  EXPECT_NE(ErroresDeEsquema(sinClave.dump()), "");
  // Codes: a key of the list, an error number as a number, a check's code
  // within 1-55; never left out.
  EXPECT_NE(ErroresDeEsquema(con("/mensajes/0/codigo"_json_pointer, "otra_clave")), "");
  // The string "61" is refused while the number 61 passes: an error number must be a JSON number,
  // not text.
  EXPECT_NE(ErroresDeEsquema(con("/mensajes/0/codigo"_json_pointer, "61")), "");
  EXPECT_EQ(ErroresDeEsquema(con("/mensajes/0/codigo"_json_pointer, 61)), "");
  EXPECT_NE(ErroresDeEsquema(con("/archivos/1/detalle/1/codigo"_json_pointer, 56)), "");
  EXPECT_NE(ErroresDeEsquema(con("/archivos/1/detalle/1/codigo"_json_pointer, "otra")), "");
  // These keys may hold null, yet leaving them out must still fail, because the schema requires
  // them.
  for (const char* quitado : {"/mensajes/0/codigo", "/mensajes/0/archivo", "/archivos/1/detalle/0/codigo"}) {
    Json j = bueno;
    const Json::json_pointer p(quitado);
    // parent_pointer selects the object that holds the key and back() gives the key's name, so
    // erase removes the key itself rather than setting it to null.
    j[p.parent_pointer()].erase(p.back());
    EXPECT_NE(ErroresDeEsquema(j.dump()), "") << quitado;
  }
}

// Paths, the RUC and the folder are native bytes: UTF-8 stays, anything
// else is read as CP1252, so that the report is always UTF-8.
TEST(Informe, TextosNativos) {
  ZEV_EXIGE_SHELL();
  // Valid UTF-8 is kept as it is; the lone byte 0xF1 is read as CP1252 and becomes C3 B1.
  EXPECT_EQ(TextoNativo("/datos/a\xC3\xB1o"), "/datos/a\xC3\xB1o");
  EXPECT_EQ(TextoNativo("/datos/a\xF1o"), "/datos/a\xC3\xB1o");
  DatosInforme d = Corrida();
  // A folder and an unevaluated path holding a lone 0xF1 byte; the report must still validate as
  // UTF-8.
  d.directorio = "/datos/\xF1";
  d.archivos[3] = "/datos/\xF1/d.txt";
  const std::string texto = TextoInforme(d);
  EXPECT_EQ(ErroresDeEsquema(texto), "");
  const Json j = Json::parse(texto);
  EXPECT_EQ(j["directorio"], "/datos/\xC3\xB1");
  EXPECT_EQ(j["archivos"][3]["ruta"], "/datos/\xC3\xB1/d.txt");
}

// SetUp saves TZ and TearDown restores it, or unsets it if it was absent, then calls tzset so the
// C library rereads the zone; each test changes the zone only through Zona.
class ConZona : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty optional means TZ was unset, which is a different state from an empty TZ.
    if (const char* tz = std::getenv("TZ")) antes_ = tz;
  }
  void TearDown() override {
    if (antes_)
      setenv("TZ", antes_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void Zona(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::optional<std::string> antes_;
};

#ifndef _WIN32
TEST_F(ConZona, InstanteIsoConSuDesfase) {
  // "<-05>5" in POSIX form means five hours west of UTC: 1732900000 is 17:06:40 UTC, which becomes
  // 12:06:40 with a -05:00 offset.
  Zona("<-05>5");
  EXPECT_EQ(InstanteIso(0), "1969-12-31T19:00:00-05:00");
  EXPECT_EQ(InstanteIso(1732900000), "2024-11-29T12:06:40-05:00");
  // A negative POSIX offset means east of UTC, so epoch 0 becomes 05:30 with the minutes carried
  // in "+05:30".
  Zona("<+0530>-5:30");
  EXPECT_EQ(InstanteIso(0), "1970-01-01T05:30:00+05:30");
  Zona("UTC0");
  EXPECT_EQ(InstanteIso(1732900000), "2024-11-29T17:06:40+00:00");
  const std::regex iso(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}[+-]\d{2}:\d{2})");
  // The current time can only be checked for the shape of its text, not its value.
  EXPECT_TRUE(std::regex_match(InstanteIso(std::time(nullptr)), iso));
}
#else
ZEV_SOLO_POSIX_F(ConZona, InstanteIsoConSuDesfase, "the local time zone set through the TZ variable")
#endif

}  // namespace
}  // namespace zev::lote
