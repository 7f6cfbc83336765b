// Field validator of source "031" (controlled chemical goods, files 1 to 8).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/vb.h"
#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// A table-"001" row of set "006": the code in column 2 and the given
// columns (from 1); the others read "x". 17 columns.
std::string Fila001(const std::string& codigo, const std::map<int, std::string>& columnas) {
  // Columns 3 to 17 follow the code, each taken from the map or "x". Fila001("046", {{5, "1"}})
  // gives "001|046|x|x|1|" followed by twelve "x" fields, 17 fields in all.
  std::string r = "001|" + codigo;
  for (int k = 3; k <= 17; ++k) {
    const auto it = columnas.find(k);
    r += "|" + (it == columnas.end() ? std::string("x") : it->second);
  }
  return r;
}

// Catalogue of set "006" (BuscaTipoParametro).
std::string Catalogo006() {
  const std::vector<std::string> filas = {
      // Code 010: column 9 = 20, column 11 (aqueous solution) = 10, in the zone.
      Fila001("010", {{5, "1"}, {9, "20"}, {11, "10"}}),
      Fila001("046", {{5, "1"}}),
      Fila001("047", {{5, "1"}}),
      Fila001("001", {{5, "1"}}),
      // Domestic use allowed up to 5.
      Fila001("009", {{5, "1"}, {13, "XXSI"}, {15, "5"}}),
      Fila001("014", {{5, "1"}, {13, "XXNO"}, {15, "5"}}),
      Fila001("022", {{5, "1"}, {13, "SI"}, {15, "5"}}),
      // Artisanal use up to 65 % and 1.391.
      Fila001("005", {{5, "1"}, {14, "65"}, {15, "1.391"}, {17, "..SI"}}),
      Fila001("006", {{5, "1"}, {14, "65"}, {15, "1.391"}, {17, "..NO"}}),
      // Outside the special-regime zone.
      Fila001("030", {{5, "0"}}),
      Fila001("031", {{5, ""}}),
      "002|1|Lima|123456",
      "002|2|Cusco|654321",
      "003|1|Partida|2804100000",
  };
  std::string s;
  // Rows end in CRLF.
  for (const auto& f : filas) s += f + "\r\n";
  return s;
}


class BFTest : public test::PruebaValidador {
 protected:
  void SetUp() override {
    // The window's catalogue (set "005").
    catalogo_.Carga({{"028", "UND", "Unidad"}, {"028", "KG", "Kilogramo"}, {"029", "KG", "Kilogramo"},
                     {"001", "010", "Bien"}, {"029", "CJ", "Caja"}});
    // The set is written before the index, and both before any validation;
    // CatalogueLookupLeavesTheRowInAParametro shows the tables read the set only once per run.
    EscribeConjunto("006", Catalogo006());
    EscribeIndiceParametros("006|x|S006.dat\r\n");
  }

  // The error line of field nCampo of `registro`.
  std::string V(int16_t nArchivo, int32_t nLinea, int16_t nCampo, std::vector<std::string> registro,
                const std::string& relacionado = "") {
    rel_ = relacionado;
    campos_ = std::move(registro);
    // rel_ and campos_ are members, so they outlive the call. orden_ and componente_ are counters
    // the call updates and keeps across calls, and the file-2 tests read them back.
    return Valida_BF_Campo(ctx_, nArchivo, nLinea, nCampo, campos_, rel_, orden_, componente_);
  }

  // Field nCampo of `registro` set to `valor`.
  std::string C(int16_t nArchivo, int32_t nLinea, int16_t nCampo, std::vector<std::string> registro,
                const std::string& valor, const std::string& relacionado = "") {
    // Field numbers count from 1; at() throws for a field past the record instead of growing it.
    registro.at(static_cast<size_t>(nCampo) - 1) = valor;
    return V(nArchivo, nLinea, nCampo, std::move(registro), relacionado);
  }

  static std::string L(int archivo, int linea, int campo, const std::string& mensaje) {
    // Every expected line carries the "ErrBF" label.
    return test::LineaEsperada("ErrBF", archivo, linea, campo, mensaje);
  }

  std::string rel_;
  // Both counters start at 1, as at the first record of a file.
  int16_t orden_ = 1, componente_ = 1;
};

struct Caso {
  std::vector<std::string> registro;
  int16_t campo;
  std::string valor;
  std::string mensaje;  // after the line's position; "" when the field passes
};

// ---------------------------------------------------------------- frame

TEST_F(BFTest, ErrorLineCarriesFileLineAndFieldNumbers) {
  EXPECT_EQ(V(1, 5, 1, {"X005", "1"}), "ErrBF|01|5|1|Número de orden incorrecto, debe seguir el formato F###:X005");
  EXPECT_EQ(V(3, 5, 1, {"X12", "2"}), "ErrBF|03|5|1|Número de orden incorrecto, debe seguir el formato N###:X12");
  EXPECT_EQ(V(8, 12, 1, {"13"}),
            "ErrBF|08|12|1|Número de orden incorrecto, debe ser ascendente y no duplicado: 13");
}

TEST_F(BFTest, UnknownFilesAndFieldsPass) {
  const std::vector<std::string> malo(20, "??\t");
  for (int16_t archivo : {0, 9, -1, 100})
    for (int16_t campo = 1; campo <= 20; ++campo) EXPECT_EQ(V(archivo, 1, campo, malo), "") << archivo;
  // Files 1 to 8 each have fields left unchecked; these loops list them per file.
  for (int16_t campo : {6, 7, 11, 20}) EXPECT_EQ(V(1, 1, campo, malo), "");
  for (int16_t campo : {2, 6, 9}) EXPECT_EQ(V(2, 1, campo, malo), "");
  for (int16_t campo : {3, 4, 10}) EXPECT_EQ(V(3, 1, campo, malo), "");
  for (int16_t campo : {10, 11}) EXPECT_EQ(V(4, 1, campo, malo), "");
  for (int16_t campo : {3, 13}) EXPECT_EQ(V(5, 1, campo, malo), "");
  for (int16_t campo : {2, 6}) EXPECT_EQ(V(6, 1, campo, malo), "");
  for (int16_t campo : {2, 4, 5, 6, 7, 9}) EXPECT_EQ(V(7, 1, campo, malo), "");
  for (int16_t campo : {2, 10, 17}) EXPECT_EQ(V(8, 1, campo, malo), "");
  // Field 0 belongs to no record and yields no error either.
  EXPECT_EQ(V(1, 1, 0, malo), "");
}

TEST_F(BFTest, ShortRecordReadsMissingFieldsAsEmpty) {
  // Fields read past the end of the record count as empty, never a crash.
  EXPECT_EQ(V(1, 1, 9, {"F001", "1"}), "");
  // Fields 3 to 8 sum to 1 (only field 3 is present) while the missing field 9 reads empty, so the
  // total check fails and quotes nothing after the colon.
  EXPECT_EQ(V(4, 1, 9, {"F001", "F002", "1"}),
            L(4, 1, 9, "|El Contenido neto total ingresado no corresponde a la sumatoria de los ítems:"));
  // On route "3" with field 16 absent, field 14 is required.
  EXPECT_EQ(V(8, 1, 14, {"1", "3"}),
            L(8, 1, 14,
              "|N° de Constancia de Inscripción del Vehículo o Certificado de Habilitación Vehicular (MTC) es "
              "obligatorio cuando no se ingresa N° de Autorización RAVARODUDE"));
  // For a type-1 product the missing field 7 reads empty, and only fuel may leave it empty.
  EXPECT_EQ(V(5, 1, 7, {"F001"}, "F001|1|010|1"),
            L(5, 1, 7, "|Solo para el tipo de bien Combustible se puede ingresar un espacio vacío"));
}

// ---------------------------------------------------------------- file 1

// Type-1 input with code 010 (column 9 = 20, column 11 = 10).
const std::vector<std::string> kInsumo = {"F001", "1", "010", "1", "", "Acido", "x", "KG", "40", "60"};
// Type 2 (fuel) with code 001, in gallons, with no concentrations.
const std::vector<std::string> kCombustible = {"F001", "2", "001", "", "", "Diesel", "x", "GAL", "", ""};
// Type 4 with no code, grade 5, no concentrations.
const std::vector<std::string> kMezcla = {"F001", "4", "", "", "5", "Mezcla", "x", "KG", "", ""};
// Type 3 with values that file 1 accepts whatever they hold, because type 3 has no rules there.
const std::vector<std::string> kMaquina = {"F001", "3", "zz", "9", "99", "Torno", "x", "zz", "500", "900"};

// Overwrites fields of a copy, counting from 1; at() throws for a field past the record.
std::vector<std::string> Con(std::vector<std::string> r, const std::map<int, std::string>& campos) {
  for (const auto& [k, v] : campos) r.at(static_cast<size_t>(k) - 1) = v;
  return r;
}

// Expected message tails: each begins with "|", and the test appends the value wherever the
// validator quotes it.
const std::string kOrdenLinea = "|Número de orden incorrecto, debe ser ascendente y no duplicado: ";
const std::string kSinSigno = "|Debe ser Numérico sin signo: ";
const std::string kLongitud = "|Longitud Incorrecta";
const std::string kFmtF = "|Número de orden incorrecto, debe seguir el formato F###:";
const std::string kAsc1 = "|Número de orden incorrecto, debe ser ascendente y no duplicado:";
const std::string kCodigo04 =
    "|El código del bien fiscalizado ingresado no es correcto.Verifique tabla de Parámetros 04";
const std::string kNoValoresDisolvente =
    "|No se permiten valores en este campo porque que se trata de un Disolvente o Mezcla.";
const std::string kMezclaVacio =
    "|Si el producto es 'Mezcla' o 'Disolvente' o 'Combustible' o insumo de minería el campo debe estar vacío.";
const std::string kInsumo12 = "|Si el tipo de producto es Insumo solo deberá tener códigos '1' o '2'";
const std::string kGradoComb =
    "|Declaró bienes del tipo Combustible ó insumo de minería, no debería ingresar un valor en este campo";
const std::string kGradoCian =
    "|Para Disolventes, Mezclas, Combustibles o insumo de minería, no debería ingresar un valor en este campo";
const std::string kGrado = "|El código del tipo de grado no es correcto. Verifique Tabla de Parámetros 05";
const std::string kUnidad =
    "|El código de unidad de medida es incorrecta,verifique el tipo de producto.Tabla de parámetros 11";
const std::string kCianuro =
    "|Para Disolventes, Mezclas, Combustibles o Insumos de minería (CIANURO DE SODIO, CIANURO DE POTASIO Y "
    "MERCURIO) el campo debe estar vacío.";
const std::string kMin100 = "|La concentración que ingreso debe ser menor o igual que 100% : ";
const std::string kMinAcuosa = "|La concentración min. debe ser mayor a la concentración en solución acuosa:";
const std::string kMinCol9 =
    "|La concentración mín. debe ser mayor a la concentración de la Tabla Parámetros 04.(Col N°9):";
const std::string kMinMax = "|La concentración min. debe ser menor o igual a la concentración max. : ";
const std::string kMax100 = "|La concentración max. debe ser menor o igual que 100% :";
const std::string kMaxMin = "|La concentración max. debe ser mayor o igual a la concentración min. :";

// The line is 3, so after the F the number must read 3. Leading zeros, a trailing blank and a
// blank after the F pass. "F4" and a bare "F" fail as not ascending, not as a format error. A
// leading blank, lowercase, letters, a sign or a decimal fail the format.
TEST_F(BFTest, File1OrderNumber) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"F3", ""},           {"F03", ""},          {"F003 ", ""},          {"F 3", ""},
      {"F4", kAsc1 + "F4"}, {"F", kAsc1 + "F"},   {" F3", kFmtF + " F3"}, {"f3", kFmtF + "f3"},
      {"F3A", kFmtF + "F3A"}, {"F-3", kFmtF + "F-3"}, {"F3.0", kFmtF + "F3.0"}, {"", kFmtF},
  };
  for (const auto& [valor, mensaje] : casos)
    EXPECT_EQ(C(1, 3, 1, kInsumo, valor), mensaje.empty() ? "" : L(1, 3, 1, mensaje)) << valor;
}

// Field 2 of file 1: type 3 is refused under both options tried (0 and 23). Types 4 and 5 need the
// component file under options 0 and 3 but pass under 2 and 23. Values are trimmed, but "03" and
// "04" match no rule and pass.
TEST_F(BFTest, File1ProductTypeNeedsTheComponentFile) {
  const std::string kMaq = "|Tipo de producto es maquinarias, no se encuentra vigente";
  const std::string kIq2d =
      "|Tipo de producto es disolvente o mezcla, debe enviarlo en el archivo IQ2D_###########.txt";
  struct C2 {
    int16_t opcion;
    std::string valor, mensaje;
  };
  const std::vector<C2> casos = {
      {0, "1", ""},      {0, "2", ""},      {0, "3", kMaq},    {23, " 3 ", kMaq}, {0, "03", ""},
      {0, "4", kIq2d},   {0, "5", kIq2d},   {3, "4", kIq2d},   {2, "4", ""},      {23, "5", ""},
      {0, " 5", kIq2d},  {0, "04", ""},     {0, "x", ""},
  };
  for (const auto& c : casos) {
    // iOpcionBF is session state that the validator reads, so each case sets it before validating.
    sesion_.iOpcionBF = c.opcion;
    EXPECT_EQ(C(1, 1, 2, kInsumo, c.valor), c.mensaje.empty() ? "" : L(1, 1, 2, c.mensaje))
        << c.valor << " " << c.opcion;
  }
}

TEST_F(BFTest, File1Fields3To8ByProductType) {
  // Values are trimmed (" 010 ", " 2 ", " KG " pass), but case counts ("kg" fails). For field 3,
  // "01" is still judged as type 1, while "abc", "" and "3" leave the field unchecked. Field 4
  // accepts exactly "1" or "2" ("01" fails). Codes 046, 047 and 048 must leave field 4 empty, and
  // 048 is refused even though the catalogue lacks it. A mixture's grade must be a single whole
  // digit ("0" to "9"): "10", "9.5" and blanks fail. Inputs and mixtures use KG, fuel uses GAL.
  const std::vector<Caso> casos = {
      // Field 3: a code of table "001" for types 1 and 2; empty for 4 and 5.
      {kInsumo, 3, "010", ""},
      {kInsumo, 3, " 010 ", ""},
      {kInsumo, 3, "999", kCodigo04},
      {kInsumo, 3, "", kCodigo04},
      {Con(kInsumo, {{2, "01"}}), 3, "999", kCodigo04},
      {kCombustible, 3, "001", ""},
      {kCombustible, 3, "10", kCodigo04},
      {kMezcla, 3, "", ""},
      {kMezcla, 3, "010", kNoValoresDisolvente},
      {Con(kMezcla, {{2, "5"}}), 3, "x", kNoValoresDisolvente},
      {kMaquina, 3, "999", ""},
      {Con(kInsumo, {{2, "abc"}}), 3, "999", ""},
      {Con(kInsumo, {{2, ""}}), 3, "999", ""},
      // Field 4: inputs "1" or "2"; empty for the cyanides and mercury and
      // for types 2, 4, 5.
      {kInsumo, 4, "1", ""},
      {kInsumo, 4, " 2 ", ""},
      {kInsumo, 4, "3", kInsumo12},
      {kInsumo, 4, "", kInsumo12},
      {kInsumo, 4, "01", kInsumo12},
      {Con(kInsumo, {{3, "046"}}), 4, "", ""},
      {Con(kInsumo, {{3, "048"}}), 4, "1", kMezclaVacio},
      {Con(kInsumo, {{3, " 047 "}}), 4, "x", kMezclaVacio},
      {kCombustible, 4, "1", kMezclaVacio},
      {kCombustible, 4, "  ", ""},
      {kMezcla, 4, "2", kMezclaVacio},
      {kMaquina, 4, "9", ""},
      // Field 5: the grade.
      {kCombustible, 5, "1", kGradoComb},
      {kCombustible, 5, "", ""},
      {kInsumo, 5, "77", ""},
      {Con(kInsumo, {{3, "047"}}), 5, "1", kGradoCian},
      {Con(kInsumo, {{3, "047"}}), 5, "", ""},
      {kMezcla, 5, "9", ""},
      {kMezcla, 5, "0", ""},
      {kMezcla, 5, "10", kGrado},
      {kMezcla, 5, "9.5", kGrado},
      {kMezcla, 5, "", kGrado},
      {kMezcla, 5, "  ", kGrado},
      {Con(kMezcla, {{2, "5"}}), 5, "12", kGrado},
      {kMaquina, 5, "99", ""},
      // Field 8: unit of measure.
      {kInsumo, 8, "KG", ""},
      {kInsumo, 8, " KG ", ""},
      {kInsumo, 8, "kg", kUnidad},
      {kInsumo, 8, "GAL", kUnidad},
      {kMezcla, 8, "KG", ""},
      {Con(kMezcla, {{2, "5"}}), 8, "GAL", kUnidad},
      {kCombustible, 8, "GAL", ""},
      {kCombustible, 8, "KG", kUnidad},
      {kCombustible, 8, "gal", kUnidad},
      {kMaquina, 8, "zz", ""},
  };
  // The failure note prints the type so that a failing row can be told apart from similar ones.
  for (const auto& c : casos)
    EXPECT_EQ(C(1, 1, c.campo, c.registro, c.valor), c.mensaje.empty() ? "" : L(1, 1, c.campo, c.mensaje))
        << "campo " << c.campo << " tipo " << c.registro[1] << " valor '" << c.valor << "'";
}

TEST_F(BFTest, File1Concentrations) {
  // With input code 1, the minimum must exceed column 11 of the code's row (10 for 010), so "10"
  // and " 5" fail and "10.5" passes. With code 2 it must exceed column 9 (20), so "20" fails and
  // "21" passes. Both are capped at 100 and must not exceed field 10 (60, or 30 after Con). Fuel,
  // type 5 and the cyanides 046/047/048 need both fields empty. Input code 3 and unknown code 999
  // leave field 9 unchecked, but field 10 is still held against field 9.
  const std::vector<Caso> casos = {
      // Types 2, 4, 5: both empty.
      {kCombustible, 9, "1", kCianuro},
      {kCombustible, 10, "1", kCianuro},
      {kMezcla, 9, "", ""},
      {kMezcla, 10, " ", ""},
      {Con(kMezcla, {{2, "5"}}), 10, "0", kCianuro},
      // Type 1, code 010, input code 1: above column 11 (10).
      {kInsumo, 9, "40", ""},
      {kInsumo, 9, "10.5", ""},
      {kInsumo, 9, "150", kMin100 + "150"},
      {kInsumo, 9, "10", kMinAcuosa + "10"},
      {kInsumo, 9, " 5", kMinAcuosa + " 5"},
      {Con(kInsumo, {{10, "30"}}), 9, "40", kMinMax + "40"},
      // Input code 2: above column 9 (20).
      {Con(kInsumo, {{4, "2"}}), 9, "20", kMinCol9 + "20"},
      {Con(kInsumo, {{4, "02"}}), 9, "15", kMinCol9 + "15"},
      {Con(kInsumo, {{4, "2"}}), 9, "21", ""},
      {Con(kInsumo, {{4, "2"}}), 9, "101", kMin100 + "101"},
      // Input code neither 1 nor 2: no limits.
      {Con(kInsumo, {{4, "3"}}), 9, "150", ""},
      // A code the catalogue does not hold: field 9 unchecked.
      {Con(kInsumo, {{3, "999"}}), 9, "150", ""},
      // Cyanides and mercury: the field must be empty, over any other error.
      {Con(kInsumo, {{3, "047"}}), 9, "150", kCianuro},
      {Con(kInsumo, {{3, "046"}}), 9, "50", kCianuro},
      {Con(kInsumo, {{3, "046"}, {4, ""}}), 9, "", ""},
      // An empty field 9 is not replaced by the cyanide rule: the limits of
      // input code 1 still judge it (0 is not above column 11).
      {Con(kInsumo, {{3, "046"}}), 9, "", kMinAcuosa},
      // Field 10.
      {kInsumo, 10, "60", ""},
      {kInsumo, 10, "40", ""},
      {kInsumo, 10, "100", ""},
      {kInsumo, 10, "100.5", kMax100 + "100.5"},
      {kInsumo, 10, "30", kMaxMin + "30"},
      {kInsumo, 10, "", kMaxMin},
      {Con(kInsumo, {{3, "999"}}), 10, "30", kMaxMin + "30"},
      {Con(kInsumo, {{3, "046"}, {9, ""}}), 10, "50", kCianuro},
      {Con(kInsumo, {{3, "048"}}), 10, "150", kCianuro},
      {kMaquina, 9, "500", ""},
      {kMaquina, 10, "900", ""},
  };
  // The note prints fields 3 and 4 because they decide which limits apply.
  for (const auto& c : casos)
    EXPECT_EQ(C(1, 1, c.campo, c.registro, c.valor), c.mensaje.empty() ? "" : L(1, 1, c.campo, c.mensaje))
        << "campo " << c.campo << " valor '" << c.valor << "' f3 " << c.registro[2] << " f4 " << c.registro[3];
}

TEST_F(BFTest, File1BothConcentrationsReportTheirOwnField) {
  // A minimum of 40 above a maximum of 30 is reported once from each side, each time on the field
  // being validated.
  const auto r = Con(kInsumo, {{9, "40"}, {10, "30"}});
  EXPECT_EQ(V(1, 1, 9, r), L(1, 1, 9, kMinMax + "40"));
  EXPECT_EQ(V(1, 1, 10, r), L(1, 1, 10, kMaxMin + "30"));
}

// Validating field 3 leaves the found catalogue row in ctx_.aParametro, where index i holds column
// i + 1. The code 010 sits at index 1, and column 11, which Fila001 set to "10", sits at index 10.
TEST_F(BFTest, CatalogueLookupLeavesTheRowInAParametro) {
  EXPECT_EQ(V(1, 1, 3, kInsumo), "");
  ASSERT_GE(ctx_.aParametro.size(), 11u);
  EXPECT_EQ(ctx_.aParametro[1], "010");
  EXPECT_EQ(ctx_.aParametro[10], "10");
  // Each set is read once for the run.
  for (int i = 0; i < 5; ++i) V(1, 1, 9, kInsumo);
  // Five more validations still leave one read: the set is read once and kept.
  EXPECT_EQ(tablas_.Lecturas(), 1);
}

// ---------------------------------------------------------------- file 2

const std::string kNoInsumos = "|El nro. de orden ingresado no se encuentra en la estructura de insumos: ";
// Field 1 of file 2 fails with this message for products of types 1 and 2.
const std::string kNoDisolvente = "|El nro. de orden no es un tipo de bien declarado como disolvente o Mezclas: ";
const std::string kAsc2 = "|Número de orden incorrecto, debe ser ascendente :";
const std::string kSinSigno2 = "|Debe ser Numérico sin signo:";
const std::string kCorrelativo =
    "|Número de orden de componentes del insumo debe ser ascendente y correlativo:";

// File 1 as the run stores it.
const std::vector<std::string> kArchivo1 = {
    "F001|4||||Mezcla A|x|KG|||",  "F002|5||||Mezcla B|x|KG|||", "F003|1|010|1||Acido|x|KG|40|60|",
    "F004|2|001|||Diesel|x|GAL|||", "F005|3||||Torno|x|x|||",    "F006|04||||Mezcla C|x|KG|||",
};

// Validates file-2 records against kArchivo1. There F001 and F002 are types 4 and 5, F003 type 1,
// F004 type 2, F005 type 3, and F006 has the text "04".
class BFArchivo2 : public BFTest {
 protected:
  // The error lines of a file-2 record, its fields validated in order as the
  // run does (the counters kept across records).
  std::vector<std::string> Registro(int32_t nLinea, std::vector<std::string> r) {
    campos_ = std::move(r);
    // The related file-1 record is looked up by the order number in field 1, and the validator
    // reads the product's type from it.
    rel_ = BuscaRegistro(kArchivo1, static_cast<int16_t>(kArchivo1.size()), campos_[0]);
    if (nLinea == 1) orden_ = CInt(Val(Mid(Trim(campos_[0]), 2)));
    std::vector<std::string> errores;
    // Fields are validated in order, as in a run, so field 1 updates the counters before field 2
    // is judged.
    for (size_t k = 0; k < campos_.size(); ++k) {
      std::string e =
          Valida_BF_Campo(ctx_, 2, nLinea, static_cast<int16_t>(k + 1), campos_, rel_, orden_, componente_);
      if (!e.empty()) errores.push_back(e);
    }
    return errores;
  }
  // Records given as (product, component), the rest valid.
  std::vector<std::vector<std::string>> Lista(const std::vector<std::pair<std::string, std::string>>& pares) {
    std::vector<std::vector<std::string>> todos;
    int32_t linea = 0;
    // Fields 3 to 5 hold a known code and the concentrations 10 and 20, so only the order and
    // component rules can fail.
    for (const auto& [p, c] : pares) todos.push_back(Registro(++linea, {p, c, "010", "10", "20"}));
    return todos;
  }
  using Errores = std::vector<std::string>;
};

// After F001 1, 2 and F002 1, 2, 3, the order counter holds the last product (2) and the component
// counter holds the next number expected (4).
TEST_F(BFArchivo2, ComponentsOfEachProductRunFromOne) {
  const auto r = Lista({{"F001", "1"}, {"F001", "2"}, {"F002", "1"}, {"F002", "2"}, {"F002", "3"}});
  for (const auto& e : r) EXPECT_EQ(e, Errores{});
  EXPECT_EQ(orden_, 2);
  EXPECT_EQ(componente_, 4);
}

// A skipped component is reported and not counted. After 1, "3" fails, so 2 is still expected and
// "2" passes. "02" then reads as 2 while 3 is expected, and fails, quoted as written.
TEST_F(BFArchivo2, SkippedComponentIsReportedOnField2AndNotCounted) {
  const auto r = Lista({{"F001", "1"}, {"F001", "3"}, {"F001", "2"}, {"F001", "02"}});
  EXPECT_EQ(r[0], Errores{});
  EXPECT_EQ(r[1], Errores{L(2, 2, 2, kCorrelativo + "3")});
  EXPECT_EQ(r[2], Errores{});
  EXPECT_EQ(r[3], Errores{L(2, 4, 2, kCorrelativo + "02")});
}

// Going back from F002 to F001 fails on field 1 and restarts the count for F001 without judging
// field 2. F001 1 and 2 then pass, and a second 2 fails as repeated.
TEST_F(BFArchivo2, SmallerOrderNumberRestartsTheCounters) {
  const auto r = Lista({{"F002", "1"}, {"F001", "1"}, {"F001", "1"}, {"F001", "2"}, {"F001", "2"}});
  EXPECT_EQ(r[0], Errores{});
  EXPECT_EQ(r[1], Errores{L(2, 2, 1, kAsc2 + "F001")});  // field 2 not judged
  EXPECT_EQ(r[2], Errores{});
  EXPECT_EQ(r[3], Errores{});
  EXPECT_EQ(r[4], Errores{L(2, 5, 2, kCorrelativo + "2")});
}

// The first record takes its order number as the counter, but its components must still start at
// 1.
TEST_F(BFArchivo2, FirstRecordMayNameAnyProductButStartsAtComponentOne) {
  EXPECT_EQ(Lista({{"F002", "2"}})[0], Errores{L(2, 1, 2, kCorrelativo + "2")});
}

// Both counters are reset before each case. "F01" passes the format but finds no file-1 record,
// since that record is written F001. Types 1 and 2 are refused, while type 3 and the text "04" get
// no rule. The component must be an unsigned whole number: "1.0" and "-1" fail, " 1 " and "01"
// pass.
TEST_F(BFArchivo2, Field1ProductRules) {
  struct C1 {
    std::string producto, componente;
    Errores errores;
  };
  const std::vector<C1> casos = {
      {"X001", "1", {L(2, 1, 1, kFmtF + "X001")}},
      {" F001", "1", {L(2, 1, 1, kFmtF + " F001")}},
      {"F0A1", "1", {L(2, 1, 1, kFmtF + "F0A1")}},
      {"", "1", {L(2, 1, 1, kFmtF)}},
      {"F01", "1", {L(2, 1, 1, kNoInsumos + "F01")}},  // other leading zeros
      {"F009", "1", {L(2, 1, 1, kNoInsumos + "F009")}},
      {"F003", "1", {L(2, 1, 1, kNoDisolvente + "F003")}},
      {"F004", "1", {L(2, 1, 1, kNoDisolvente + "F004")}},
      {"F005", "7", {}},  // type 3: no rule, counters untouched
      {"F006", "7", {}},  // type "04" is not the text "4"
      {"F001", "1.0", {L(2, 1, 2, kSinSigno2 + "1.0")}},
      {"F001", "-1", {L(2, 1, 2, kSinSigno2 + "-1")}},
      {"F001", " 1 ", {}},
      {"F001", "01", {}},
  };
  for (const auto& c : casos) {
    orden_ = 1;
    componente_ = 1;
    EXPECT_EQ(Registro(1, {c.producto, c.componente, "010", "10", "20"}), c.errores) << c.producto;
  }
}

// A type-3 product between two F001 records leaves the counters alone, so F001 2 still follows
// F001 1.
TEST_F(BFArchivo2, ProductOfTypeThreeLeavesTheCounters) {
  const auto r = Lista({{"F001", "1"}, {"F005", "9"}, {"F001", "2"}});
  for (const auto& e : r) EXPECT_EQ(e, Errores{});
}

// F99999 is beyond the int16_t range, and the expected 32767 is that type's largest value.
// Counting components goes on from there without a crash: 1, then 2.
TEST_F(BFArchivo2, OrderNumberBeyondTheCounterRangeIsNoCrash) {
  const std::vector<std::string> archivo1 = {"F99999|4|", "F1e9|4|"};
  orden_ = 5;
  componente_ = 1;
  campos_ = {"F99999", "1", "010", "1", "2"};
  rel_ = archivo1[0];
  EXPECT_EQ(Valida_BF_Campo(ctx_, 2, 2, 1, campos_, rel_, orden_, componente_), "");
  EXPECT_EQ(orden_, 32767);
  EXPECT_EQ(componente_, 2);
  campos_[1] = "2";
  EXPECT_EQ(Valida_BF_Campo(ctx_, 2, 3, 1, campos_, rel_, orden_, componente_), "");
  EXPECT_EQ(componente_, 3);
}

TEST_F(BFArchivo2, Fields3To5) {
  // Field 3 needs a catalogue code even with no related record. Field 4 is judged only for
  // mixtures: types 4 and 5, and "04" read as a number. It must be below 100 and not above field 5
  // (20). Field 5 must be below 100 and not below field 4 (10), whatever the product.
  const std::string kCod = "|El código del bien fiscalizado ingresado no es correcto.Verifique tabla Parámetros 04";
  const std::string k100 = "|La concentración que ingreso debe ser menor que 100% :";
  const std::string kMinMax2 = "|La concentración min. debería ser menor o igual a la concentración max.:";
  const std::vector<std::string> base = {"F001", "1", "010", "10", "20"};
  const std::string mezcla = kArchivo1[0], combustible = kArchivo1[3], maquina = kArchivo1[4];
  struct C3 {
    int16_t campo;
    std::string valor, relacionado, mensaje;
  };
  const std::vector<C3> casos = {
      {3, "010", mezcla, ""},
      {3, " 001 ", mezcla, ""},
      {3, "011", mezcla, kCod},
      {3, "", "", kCod},
      {4, "99.9", mezcla, kMinMax2 + "99.9"},
      {4, "20", mezcla, ""},
      {4, "100", mezcla, k100 + "100"},
      {4, "100", "F002|5|", k100 + "100"},
      {4, "100", "F006|04|", k100 + "100"},  // compared as a number
      {4, "100", combustible, ""},
      {4, "100", maquina, ""},
      {4, "100", "", ""},
      {4, "30", mezcla, kMinMax2 + "30"},
      {5, "99.9", mezcla, ""},
      {5, "100", mezcla, k100 + "100"},
      {5, "-1", mezcla, k100 + "-1"},
      {5, "5", mezcla, kMaxMin + "5"},
      {5, "5", "", kMaxMin + "5"},  // no product-type condition
      {5, "10", mezcla, ""},
  };
  // Each case replaces one field of base and passes its own related record.
  for (const auto& c : casos)
    EXPECT_EQ(C(2, 1, c.campo, base, c.valor, c.relacionado), c.mensaje.empty() ? "" : L(2, 1, c.campo, c.mensaje))
        << c.campo << " '" << c.valor << "' " << c.relacionado;
}

// ---------------------------------------------------------------- file 3

TEST_F(BFTest, File3OrderNumberAndCode) {
  const std::string kFmtN = "|Número de orden incorrecto, debe seguir el formato N###:";
  const std::string kCod2 = "|Se debe ingresar el código con valor '2', no fiscalizado";
  struct C3 {
    int32_t linea;
    int16_t campo;
    std::string valor, mensaje;
  };
  const std::vector<C3> casos = {
      {1, 1, "N001", ""},          {1, 1, "N001 ", ""},         {1, 1, "N0001", ""},
      {1, 1, "N 1", ""},           {13, 1, "N13", ""},          {1, 1, "", kFmtN},
      {1, 1, "N", kAsc1 + "N"},    {1, 1, "n001", kFmtN + "n001"}, {1, 1, " N001", kFmtN + " N001"},
      {1, 1, "N1.5", kFmtN + "N1.5"}, {1, 1, "F001", kFmtN + "F001"}, {13, 1, "N12", kAsc1 + "N12"},
      {1, 2, "2", ""},             {1, 2, " 2 ", ""},           {1, 2, "02", ""},
      {1, 2, "2.0", ""},           {1, 2, "3", kCod2},          {1, 2, "", kCod2},
      {1, 2, "A", kCod2},          {1, 2, "2A", kCod2},
  };
  for (const auto& c : casos)
    EXPECT_EQ(C(3, c.linea, c.campo, {"N001", "2", "Agua"}, c.valor),
              c.mensaje.empty() ? "" : L(3, c.linea, c.campo, c.mensaje))
        << c.campo << " '" << c.valor << "'";
}

// ---------------------------------------------------------------- file 4

TEST_F(BFTest, File4MixtureOrderNumber) {
  // File 4, field 1, as the cases show. An N number draws the IQ3C message under options 0 and 2;
  // under 3 and 23 it needs its related record. An F number with no record is missing from IQ1C.
  // With a record, types 4 and 5 pass only under options 2 and 23, and under 23 types 1 and 2 are
  // refused. Type 3 and the text "04" pass. A blank inside ("F 12") is accepted.
  const std::string kFmtFN = "|Número de orden incorrecto, debe seguir el formato F### o N###:";
  const std::string kEnviaIq3c = "|Archivo que debe ser enviado: IQ3C_###########. ";
  const std::string kNoIq3c = "|El nro. de orden no se encuentra en el archivo IQ3C_###########.txt:";
  const std::string kNoIq1c = "|El nro. de orden no se encuentra en el archivo IQ1C_###########.txt:";
  const std::string kNoDis = "|El nro. de orden no corresponde a un tipo de bien Disolvente o Mezcla: ";
  const std::string kEnviaIq2d = "|Archivo que debe ser enviado: IQ2D_###########.";
  struct C4 {
    int16_t opcion;
    std::string valor, relacionado, mensaje;
  };
  const std::vector<C4> casos = {
      {0, "", "", kFmtFN},
      {0, "f012", "", kFmtFN + "f012"},
      {0, " F012", "", kFmtFN + " F012"},
      {0, "F1X", "", kFmtFN + "F1X"},
      {2, "N007", "N007|2|", kEnviaIq3c},
      {0, "N007", "", kEnviaIq3c},
      {3, "N007", "", kNoIq3c + "N007"},
      {23, "N007", "N007|2|", ""},
      {3, "N007", "N007|9|", ""},
      {0, "F 12", "F12|3|", ""},
      {0, "F027", "", kNoIq1c + "F027"},
      {0, "F027", "F027|3|", ""},
      {3, "F027", "F027|3|", ""},
      {2, "F027", "F027|5|", ""},
      {23, "F027", "F027|4|", ""},
      {0, "F027", "F027|5|", kEnviaIq2d},
      {3, "F027", "F027|4|", kEnviaIq2d},
      {23, "F027", "F027|1|", kNoDis + "F027"},
      {23, "F027", "F027|2|", kNoDis + "F027"},
      {0, "F027", "F027|04|", ""},
  };
  for (const auto& c : casos) {
    sesion_.iOpcionBF = c.opcion;
    // Only field 1 changes; the related record comes from the case.
    EXPECT_EQ(C(4, 1, 1, {"F001", "F002", "1", "", "", "", "", "", "1"}, c.valor, c.relacionado),
              c.mensaje.empty() ? "" : L(4, 1, 1, c.mensaje))
        << c.opcion << " '" << c.valor << "' " << c.relacionado;
  }
}

TEST_F(BFTest, File4ComponentOrderNumber) {
  // Field 2 must be an F### with a file-1 record and may not equal the mixture's own number. The
  // mixture is trimmed before the comparison, so " F010 " matches F010, but it is compared as
  // text, so "F10" does not.
  const std::string kNoComp =
      "|El nro. de orden de los componentes que conforman las mezclas no se encuentran en IQ1C_###########.txt:";
  const std::string kMismo =
      "|El nro.de orden de un componente no puede ser el mismo que el del coef.Insumo-producto:";
  struct C4 {
    std::string mezcla, valor, relacionado, mensaje;
  };
  const std::vector<C4> casos = {
      {"F001", "F002", "F002|1|", ""},
      {"F001", "", "", kFmtF},
      {"F001", "N004", "N004|2|", kFmtF + "N004"},
      {"F001", "F0X", "", kFmtF + "F0X"},
      {"F001", "F009", "", kNoComp + "F009"},
      {"F010", "F010", "F010|1|", kMismo + "F010"},
      {" F010 ", "F010", "F010|1|", kMismo + "F010"},
      {"F10", "F010", "F010|1|", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(C(4, 1, 2, {c.mezcla, "", "1", "", "", "", "", "", "1"}, c.valor, c.relacionado),
              c.mensaje.empty() ? "" : L(4, 1, 2, c.mensaje))
        << c.mezcla << " " << c.valor;
}

TEST_F(BFTest, File4QuantitiesAndTotal) {
  const std::string kNeg = "|La cantidad de la mezcla debe ser mayor o igual a 0:";
  const std::string kTotal = "|El Contenido neto total ingresado no corresponde a la sumatoria de los ítems:";
  const std::vector<std::string> base = {"F001", "F002", "1", "2", "3", "4", "5", "6", "21"};
  // Fields 3 to 8 refuse only negative numbers; empty, non-numeric and "1,5" pass.
  for (int16_t k = 3; k <= 8; ++k) {
    EXPECT_EQ(C(4, 1, k, base, ""), "");
    EXPECT_EQ(C(4, 1, k, base, "abc"), "");
    EXPECT_EQ(C(4, 1, k, base, "1,5"), "");
    EXPECT_EQ(C(4, 1, k, base, "0"), "");
    EXPECT_EQ(C(4, 1, k, base, "-0.5"), L(4, 1, k, kNeg + "-0.5"));
  }
  // Field 9 must equal the sum of fields 3 to 8: 1+2+3+4+5+6 = 21. " 21 " and "21.0" pass, 22
  // fails.
  EXPECT_EQ(V(4, 1, 9, base), "");
  EXPECT_EQ(C(4, 1, 9, base, " 21 "), "");
  EXPECT_EQ(C(4, 1, 9, base, "21.0"), "");
  EXPECT_EQ(C(4, 1, 9, base, "22"), L(4, 1, 9, kTotal + "22"));
  // For 0.1 + 0.2 the total "0.3" is accepted, while "0.30000000000000004", the printed double
  // sum, is refused.
  EXPECT_EQ(V(4, 1, 9, {"F001", "F002", "0.1", "0.2", "", "", "", "", "0.3"}), "");
  EXPECT_EQ(V(4, 1, 9, {"F001", "F002", "0.1", "0.2", "", "", "", "", "0.30000000000000004"}),
            L(4, 1, 9, kTotal + "0.30000000000000004"));
  // An empty quantity counts as 0, so 0 + 2 matches a total of 2.
  EXPECT_EQ(V(4, 1, 9, {"F001", "F002", "", "2", "", "", "", "", "2"}), "");
  // A negative quantity is reported on its field and through the total.
  EXPECT_EQ(V(4, 1, 9, {"F001", "F002", "-1", "2", "", "", "", "", "2"}), L(4, 1, 9, kTotal + "2"));
  // Two quantities of 1e308 cannot sum to 1; the huge sum draws the mismatch message and no crash.
  EXPECT_EQ(V(4, 1, 9, {"F001", "F002", "1e308", "1e308", "", "", "", "", "1"}), L(4, 1, 9, kTotal + "1"));
}

// ---------------------------------------------------------------- file 5

// Presentation of product F001; the related record's fields 2, 3, 4 and 10
// are read.
const std::vector<std::string> kPresentacion = {"F001", "1",  "Caja", "UND", "CJ", "2",
                                                "3.5",  "3",  "KG",   "",    "N",  "N"};
// F001 as an input: type 1, code 010, input code 1, concentrations 40 and 60.
const std::string kRelInsumo = "F001|1|010|1||Acido|x|KG|40|60";
const std::string kRelComb = "F001|2|001|||Diesel|x|GAL||";
const std::string kRelMezcla = "F001|4||||Mezcla|x|KG||";

TEST_F(BFTest, File5OrderNumbers) {
  const std::string kNoIns = "|El nro. de orden de insumos no se encuentra en la estructura de insumos: ";
  struct C5 {
    int32_t linea;
    int16_t campo;
    std::string valor, relacionado, mensaje;
  };
  const std::vector<C5> casos = {
      {1, 1, "F001", kRelInsumo, ""},
      {1, 1, "", "", kFmtF},
      {1, 1, "f012", "", kFmtF + "f012"},
      {1, 1, "F12A", "", kFmtF + "F12A"},
      {1, 1, "F012", "", kNoIns + "F012"},
      {3, 2, "3", "", ""},
      {3, 2, "03", "", ""},
      {3, 2, " 3 ", "", ""},
      {3, 2, "4", "", kOrdenLinea + "4"},
      {3, 2, "", "", kOrdenLinea},
      {3, 2, "X", "", kOrdenLinea + "X"},
      {3, 2, "3X", "", kOrdenLinea + "3X"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(C(5, c.linea, c.campo, kPresentacion, c.valor, c.relacionado),
              c.mensaje.empty() ? "" : L(5, c.linea, c.campo, c.mensaje))
        << c.campo << " '" << c.valor << "'";
}

TEST_F(BFTest, File5UnitsWeightsAndHeading) {
  // The fuel record comb has GAL units, a factor of 1, no gross weight and net 1. Field 4 is
  // looked up in table 028 of the window catalogue (UND, KG), so CJ fails. Field 5 is looked up in
  // table 029 (KG, CJ), so UND fails. Neither is checked for type 3 or with no related record.
  const std::string kGal4 = "|Para el tipo de bien Combustible se debe ingresar como unidad de medida: GAL";
  const std::string kGal5 = "|Para el tipo de bien Combustible se debe ingresar como unidad de medida GAL";
  const std::string k07 = "|Código de unidad comercial no corresponde en la tabla Parámetros 07";
  const std::string k08 = "|Código de unidad fisica no corresponde en la tabla Parámetros 08";
  const std::string kUno = "|Para el tipo de bien Combustible se debe ingresar 1 como valor por defecto";
  const std::string kBrutoVacio = "|Solo para el tipo de bien Combustible se puede ingresar un espacio vacío";
  const std::string kBrutoMenor = "|El Peso bruto de la presentación es menor a la cantidad neta";
  const std::string kBrutoComb = "|No debe ingresar valores para el tipo de producto Combustible";
  const std::string kIgual = "|Código de la unid. comerc. coincide con el código de la unid. fis. entonces el valor "
                             "debe ser 1.00";
  const std::string kKg =
      "|La unidad de medida no es correcta, al ser de tipo insumo,disolvente o mezcla debe ingresar KG";
  const std::string kGal9 = "|La unidad de medida no es correcta, al ser de tipo combustible debe ingresar GAL";
  const std::string kPartida = "|La partida arancelaria no existe y no es vigente.Verificar Parámetros 15";
  const auto p = kPresentacion;
  // Fuel requires exactly GAL in fields 4 and 5, after trimming, and 1 in field 6, read as a
  // number so "1.00" passes.
  const auto comb = Con(p, {{4, "GAL"}, {5, "GAL"}, {6, "1.00"}, {7, ""}, {8, "1"}, {9, "GAL"}});
  const std::string otro = "F001|3|||";
  struct C5 {
    std::vector<std::string> registro;
    int16_t campo;
    std::string valor, relacionado, mensaje;
  };
  // Gross weight (field 7) must be empty for fuel and present for other types. With field 9 KG it
  // must not be below the net 3, so "2.9" fails, but with unit L "2.9" passes. When fields 4 and 5
  // are both KG or both GAL, field 8 must be 1; LT in both, or differing units, allows 2. Field 9
  // is KG for inputs and mixtures and GAL for fuel. Field 10 is blank or a 10-digit heading
  // present in table 003, here 2804100000.
  const std::vector<C5> casos = {
      {comb, 4, "GAL", kRelComb, ""},
      {comb, 4, "gal", kRelComb, kGal4},
      {comb, 5, " GAL ", kRelComb, ""},
      {comb, 5, "gal", kRelComb, kGal5},
      {p, 4, "UND", kRelInsumo, ""},
      {p, 4, "KG", kRelMezcla, ""},
      {p, 4, "CJ", kRelInsumo, k07},
      {p, 4, "CJ", "F001|5|", k07},
      {p, 4, "CJ", otro, ""},
      {p, 4, "CJ", "", ""},
      {p, 5, "CJ", kRelInsumo, ""},
      {p, 5, "UND", kRelInsumo, k08},
      {p, 5, "UND", "", ""},
      {comb, 6, "1", kRelComb, ""},
      {comb, 6, "1.00", kRelComb, ""},
      {comb, 6, "2", kRelComb, kUno},
      {comb, 6, "", kRelComb, kUno},
      {p, 6, "", kRelInsumo, ""},
      {comb, 7, "", kRelComb, ""},
      {comb, 7, "5", kRelComb, kBrutoComb},
      {p, 7, "", kRelInsumo, kBrutoVacio},
      {p, 7, "  ", kRelMezcla, kBrutoVacio},
      {p, 7, "3", kRelInsumo, ""},
      {p, 7, "2.9", kRelInsumo, kBrutoMenor},
      {Con(p, {{9, "L"}}), 7, "2.9", kRelInsumo, ""},
      {p, 7, "", otro, ""},
      {p, 7, "", "", ""},
      // Field 8 needs no related record.
      {Con(p, {{4, "KG"}, {5, "KG"}}), 8, "1", "", ""},
      {Con(p, {{4, "KG"}, {5, "KG"}}), 8, "1.00", "", ""},
      {Con(p, {{4, "KG"}, {5, "KG"}}), 8, "2", "", kIgual},
      {Con(p, {{4, "GAL"}, {5, " GAL"}}), 8, "2", "", kIgual},
      {Con(p, {{4, "LT"}, {5, "LT"}}), 8, "2", "", ""},
      {Con(p, {{4, "KG"}, {5, "GAL"}}), 8, "2", "", ""},
      {p, 9, "KG", kRelInsumo, ""},
      {p, 9, "kg", kRelMezcla, kKg},
      {p, 9, "GAL", kRelInsumo, kKg},
      {comb, 9, "GAL", kRelComb, ""},
      {comb, 9, "KG", kRelComb, kGal9},
      {p, 9, "xx", otro, ""},
      {p, 9, "xx", "", ""},
      {p, 10, "", "", ""},
      {p, 10, "          ", "", ""},
      {p, 10, "2804100000", "", ""},
      {p, 10, " 2804100000 ", "", ""},
      {p, 10, "280410000", "", kLongitud},
      {p, 10, "28041000000", "", kLongitud},
      {p, 10, "2804100001", "", kPartida},
  };
  // The note prints the related record because it decides most of these rules.
  for (const auto& c : casos)
    EXPECT_EQ(C(5, 1, c.campo, c.registro, c.valor, c.relacionado),
              c.mensaje.empty() ? "" : L(5, 1, c.campo, c.mensaje))
        << c.campo << " '" << c.valor << "' " << c.relacionado;
}

TEST_F(BFTest, File5DomesticUse) {
  // Field 11 accepts exactly S or N after trimming. With S, mixture type 4 needs net below 4 (3.99
  // passes, 4 fails), and type 5 allows up to 50. Type 1 passes with code 001 even at 1000. With
  // 009 (column 13 "XXSI") it is allowed up to column 15, 5. With 014 ("XXNO"), 022 ("SI") or 010
  // it is refused. Fuel gets its own message. Type 3 or no related record is refused, but an order
  // not starting with F passes.
  const std::string kSN = "|Solo se admiten valores S(SI) o N(NO).";
  const std::string kNo = "|El producto no cumple para ser considerado como uso doméstico.";
  const std::string k4 = "|El producto no cumple para ser considerado como uso doméstico, la cantidad neta debe ser "
                         "menor a 4kg ";
  const std::string kComb = "|Para el Tipo de Producto 'Combustible' el valor por defecto es 'N'.";
  struct C5 {
    std::string valor, neto, relacionado, mensaje;
    std::string orden = "F001";
  };
  const std::vector<C5> casos = {
      {"N", "3", "", ""},
      {" N ", "3", kRelMezcla, ""},
      {"s", "3", kRelMezcla, kSN},
      {"SI", "3", kRelMezcla, kSN},
      {"", "3", kRelMezcla, kSN},
      {"S", "3.99", kRelMezcla, ""},
      {"S", "4", kRelMezcla, k4},
      {"S", "50", "F001|5|", ""},
      {"S", "50.01", "F001|5|", kNo},
      {"S", "1", kRelComb, kComb},
      {"S", "1000", "F001|1|001|", ""},
      {"S", "5", "F001|1|009|", ""},
      {"S", "5.1", "F001|1|009|", kNo},
      // The catalogue codes count only for type "1"; type "4" keeps its 4 kg rule.
      {"S", "3", "F001|4|009|", ""},
      {"S", "5", "F001|4|009|", k4},
      {"S", "1", "F001|1|014|", kNo},  // column 13 reads "NO"
      {"S", "1", "F001|1|022|", kNo},  // column 13 too short
      {"S", "1", "F001|1|010|", kNo},
      {"S", "1", "F001|3|", kNo},
      {"S", "1", "", kNo},
      {"S", "1", "", "", "X001"},  // not an "F" order number: passes
      {"S", "1", kRelMezcla, "", " F001"},
  };
  // Fields 1 and 8 come from the case: the order number and the net quantity.
  for (const auto& c : casos)
    EXPECT_EQ(C(5, 1, 11, Con(kPresentacion, {{1, c.orden}, {8, c.neto}}), c.valor, c.relacionado),
              c.mensaje.empty() ? "" : L(5, 1, 11, c.mensaje))
        << "'" << c.valor << "' " << c.neto << " " << c.relacionado;
}

TEST_F(BFTest, File5ArtisanalUse) {
  // Field 12: S needs a type-1 record with input code 1 and a code whose column 17 reads "..SI"
  // (005). The concentration in field 10 must be at most column 14 (65) and the net at most column
  // 15 (1.391): 1.391 passes, 1.392 and 65.1 fail. Input code 2, code 006 ("..NO"), 010 or a
  // mixture are refused. No related record or a non-F order passes. Lowercase "n" fails.
  const std::string kSN = "|Solo se admiten valores S(SI) o N(NO).";
  const std::string kNo = "|El producto no debe ser considerado como uso artesanal.";
  const std::string k65 = "|El producto no cumple requisitos para considerarse de uso artesanal. Concentracion debe "
                          "ser menor igual a 65% y la unidad de control menor igual a 1.391";
  // Field 10 of the related record is the concentration.
  auto rel = [](const std::string& codigo, const std::string& insumo, const std::string& conc) {
    return "F001|1|" + codigo + "|" + insumo + "||Acido|x|KG|10|" + conc;
  };
  struct C5 {
    std::string valor, neto, relacionado, mensaje;
    std::string orden = "F001";
  };
  const std::vector<C5> casos = {
      {"N", "9", rel("005", "1", "99"), ""},
      {"x", "1", rel("005", "1", "65"), kSN},
      {"n", "1", rel("005", "1", "65"), kSN},
      {"S", "1.391", rel("005", "1", "65"), ""},
      {"S", "1.392", rel("005", "1", "65"), k65},
      {"S", "1", rel("005", "1", "65.1"), k65},
      {"S", "1", rel("005", "2", "60"), kNo},
      {"S", "1", rel("006", "1", "60"), kNo},
      {"S", "1", rel("010", "1", "60"), kNo},
      {"S", "1", "F001|4||||Mezcla|x|KG||", kNo},
      {"S", "1", "", ""},                     // no related record: passes
      {"S", "1", rel("010", "1", "60"), "", "N001"},  // not an "F" order number
  };
  for (const auto& c : casos)
    EXPECT_EQ(C(5, 1, 12, Con(kPresentacion, {{1, c.orden}, {8, c.neto}}), c.valor, c.relacionado),
              c.mensaje.empty() ? "" : L(5, 1, 12, c.mensaje))
        << "'" << c.valor << "' " << c.neto << " " << c.relacionado;
}

// ---------------------------------------------------------------- file 6

TEST_F(BFTest, File6Stocks) {
  const std::string kZonaEst =
      "|Los establecimientos ingresados no se encuentran en la zona geográfica bajo régimen especial";
  const std::string kNoIns = "|El nro. de orden de insumos no se encuentra en la estructura de insumos: ";
  const std::string kNoZona = "|El nro. de orden de insumos no está considerada bajo zona de régimen especial";
  const std::string kCero = "|Las cantidades de las existencias deberá ser mayor a cero";
  const std::string kMayor =
      "|La cantidad ingresada debe ser menor o igual a la cant. ingresada en la estructura de insumos";
  // Field 11 of the file-1 record is the declared quantity.
  auto rel = [](const std::string& tipo, const std::string& codigo, const std::string& cantidad) {
    return "F012|" + tipo + "|" + codigo + "|1||Acido|x|KG|40|60|" + cantidad;
  };
  // Field 4 is an F### whose type-1 code lies in the zone: column 5 of its row must read 1 or be
  // empty, so 030 (0) and unknown 999 are refused. Types 2, 3, 5 and "x" pass, and "01" with " 010
  // " counts as type 1 in the zone.
  const std::vector<std::string> base = {"12", "x", "123456", "F012", "5"};
  struct C6 {
    int32_t linea;
    int16_t campo;
    std::string valor, relacionado, mensaje;
    std::vector<std::string> registro = {};
  };
  // Field 5 must be above zero. With a related record it may not exceed that record's field 11 (9,
  // trimmed), so 9.01 fails. A field 4 that is not F### skips the check.
  const std::vector<C6> casos = {
      {12, 1, " 12 ", "", ""},
      {7, 1, "007", "", ""},
      {11, 1, "12", "", kOrdenLinea + "12"},
      {1, 1, "1.0", "", kSinSigno + "1.0"},
      {1, 1, "+1", "", kSinSigno + "+1"},
      {1, 1, "", "", kOrdenLinea},
      {1, 2, "?", "", ""},
      {1, 3, "123456", "", ""},
      {1, 3, " 654321 ", "", ""},
      {1, 3, "12345", "", kLongitud},
      {1, 3, "", "", kLongitud},
      {1, 3, "12345A", "", kSinSigno + "12345A"},
      {1, 3, "111111", "", kZonaEst},
      {1, 4, "F012", rel("1", "010", "9"), ""},
      {1, 4, "F012", rel("01", " 010 ", "9"), ""},
      {1, 4, "F012", rel("2", "001", "9"), ""},
      {1, 4, "F012", rel("1", "030", "9"), kNoZona},
      {1, 4, "F012", rel("1", "031", "9"), ""},  // empty flag: in the zone
      {1, 4, "F012", rel("1", "999", "9"), kNoZona},
      {1, 4, "F012", rel("3", "999", "9"), ""},
      {1, 4, "F012", rel("5", "030", "9"), ""},
      {1, 4, "F012", rel("x", "030", "9"), ""},
      {1, 4, "F012", "", kNoIns + "F012"},
      {1, 4, "F", "", kNoIns + "F"},
      {1, 4, "f012", "", kFmtF + "f012"},
      {1, 4, " F012", "", kFmtF + " F012"},
      {1, 5, "5", rel("1", "010", "9"), ""},
      {1, 5, "9", rel("1", "010", " 9 "), ""},
      {1, 5, "10", rel("1", "010", "9"), kMayor},
      {1, 5, "9.01", rel("1", "010", "9"), kMayor},
      {1, 5, "1000", "", ""},
      {1, 5, "0", "", kCero},
      {1, 5, "-3", rel("1", "010", "9"), kCero},
      {1, 5, "abc", "", kCero},
      {1, 5, "", "", kCero},
      {1, 5, "0", "", "", {"1", "x", "123456", "X012", "0"}},
      {1, 5, "-3", "", "", {"1", "x", "123456", "F01A", "0"}},
  };
  // base is used unless the case gives a record of its own.
  for (const auto& c : casos)
    EXPECT_EQ(C(6, c.linea, c.campo, c.registro.empty() ? base : c.registro, c.valor, c.relacionado),
              c.mensaje.empty() ? "" : L(6, c.linea, c.campo, c.mensaje))
        << c.campo << " '" << c.valor << "' " << c.relacionado;
}

// ---------------------------------------------------------------- file 7

TEST_F(BFTest, File7Drivers) {
  // Field 3 must be exactly 8 digits after trimming when the document type reads 1 ("01" and " 1 "
  // count too). Other types leave it unchecked. Field 8 accepts S or N exactly; S is refused with
  // the conviction message, and lowercase fails.
  const std::string kDoc = "|El Número de documento debe tener longitud de 8 digitos numéricos";
  const std::string kSN = "|Solo se permite el ingreso de los valores S (SI) y N(No)";
  const std::string kCondena =
      "|No se permiten el ingreso de conductores que tienen condena por tráfico ilícito de drogas, comercio "
      "clandestino, minería ilegal u otros delitos conexos.";
  const std::vector<std::string> base = {"5", "1", "12345678", "Juan", "Perez", "x", "y", "N"};
  struct C7 {
    int16_t campo;
    std::string valor, mensaje;
    std::string tipoDoc = "1";
  };
  const std::vector<C7> casos = {
      {1, "5", ""},
      {1, "05", ""},
      {1, "6", kOrdenLinea + "6"},
      {1, "5a", kSinSigno + "5a"},
      {3, "12345678", ""},
      {3, " 12345678 ", ""},
      {3, "1234567", kDoc},
      {3, "1234567A", kDoc},
      {3, "123456789", kDoc},
      {3, "", kDoc},
      {3, "1234567", kDoc, "01"},
      {3, "1234567", kDoc, " 1 "},
      {3, "1234567", "", "2"},
      {3, "ABC", "", "4"},
      {3, "ABC", "", ""},
      {3, "ABC", "", "X"},
      {8, "N", ""},
      {8, " N ", ""},
      {8, "S", kCondena},
      {8, "n", kSN},
      {8, "s", kSN},
      {8, "X", kSN},
      {8, "", kSN},
  };
  // Field 2, the document type, comes from the case.
  for (const auto& c : casos)
    EXPECT_EQ(C(7, 5, c.campo, Con(base, {{2, c.tipoDoc}}), c.valor), c.mensaje.empty() ? "" : L(7, 5, c.campo, c.mensaje))
        << c.campo << " '" << c.valor << "' " << c.tipoDoc;
}

// ---------------------------------------------------------------- file 8

// Road vehicle with every field given.
const std::vector<std::string> kVehiculo = {"1",    "7",    "Camion", "Volvo", "FH",   "ABC-123", "1998", "Rojo",
                                            "AB-123_4.5", "x", "1000", "500", "1500", "MTC1", "MAT1", "RAV1"};

TEST_F(BFTest, File8RoadRouteRequiresTheVehicleData) {
  // Route "7", after trimming, makes these nine fields required, and blanks count as empty. "07",
  // "7.0", "3", "" and "X" do not.
  const std::string kCarr = " es obligatorio para la vía de transporte:Carretera";
  const std::vector<std::pair<int16_t, std::string>> obligatorios = {
      {3, "|La clase del vehículo" + kCarr},  {4, "|La marca del vehículo" + kCarr},
      {5, "|El modelo del vehículo" + kCarr}, {7, "|El año de fabricacion" + kCarr},
      {8, "|El color" + kCarr},               {9, "|El nro.de serie" + kCarr},
      {11, "|El peso neto" + kCarr},          {12, "|La carga útil es obligatoria para la vía de transporte:Carretera"},
      {13, "|El peso bruto" + kCarr},
  };
  for (const auto& [campo, mensaje] : obligatorios) {
    EXPECT_EQ(V(8, 1, campo, kVehiculo), "") << campo;
    // Trimmed, " 7 " reads as "7".
    for (const std::string via : {"7", " 7 "}) {
      EXPECT_EQ(C(8, 1, campo, Con(kVehiculo, {{2, via}}), ""), L(8, 1, campo, mensaje)) << campo;
      EXPECT_EQ(C(8, 1, campo, Con(kVehiculo, {{2, via}}), "   "), L(8, 1, campo, mensaje)) << campo;
    }
    for (const std::string via : {"07", "7.0", "3", "", "X"})
      EXPECT_EQ(C(8, 1, campo, Con(kVehiculo, {{2, via}}), ""), "") << campo << " " << via;
  }
}

TEST_F(BFTest, File8FieldRules) {
  // On route 7 the year needs 4 digits, and fields 11 and 13 must be above zero (field 12 may be
  // 0). The serial is checked on routes 3 and 7, and "3x" reads as 3, but not on 0, 8 or X.
  // Letters, digits, "-", "_", ".", blanks, ñ and Ñ pass; "#", tab, Á and ú fail. The plate is
  // checked on routes 1 and 7 but not on 9. Field 14 is required unless field 16 is given, field
  // 15 when field 14 is given, and field 16 when field 4 reads 2 after trimming.
  const std::string kCar = "|Caracter no Válido o TAB";
  const std::string kCero = "|Debe ser mayor a cero";
  const std::string kMtc =
      "|N° de Constancia de Inscripción del Vehículo o Certificado de Habilitación Vehicular (MTC) es obligatorio "
      "cuando no se ingresa N° de Autorización RAVARODUDE";
  const std::string kMatpel =
      "|N° de Permiso de Operación Especial para el transporte de materiales y/o residuos peligrosos (MATPEL)es "
      "obligatorio";
  const std::string kRav = "|N° de Autorización RAVARODUDE es obligatorio";
  struct C8 {
    std::string via;
    int16_t campo;
    std::string valor, mensaje;
    std::map<int, std::string> otros = {};
  };
  const std::vector<C8> casos = {
      {"7", 1, "1", ""},
      {"7", 1, "2", kOrdenLinea + "2"},
      {"7", 1, "-1", kSinSigno + "-1"},
      {"7", 7, "1998", ""},
      {"7", 7, " 1998 ", ""},
      {"7", 7, "98", kLongitud},
      {"7", 7, "19980", kLongitud},
      {"3", 7, "98", ""},
      {"7", 11, "0.5", ""},
      {"7", 11, "0", kCero},
      {"7", 11, "-5", kCero},
      {"7", 11, "0.00", kCero},
      {"7", 11, "abc", kCero},
      {"7", 13, "0", kCero},
      {"7", 13, "2", ""},
      {"7", 12, "0", ""},
      {"1", 11, "0", ""},
      // Serial number: the name set.
      {"7", 9, "AB-123_4.5", ""},
      {"7", 9, "Ñandú 1", kCar},
      {"7", 9, "ñ Ñ abc", ""},
      {"7", 9, "AB#123", kCar},
      {"7", 9, "ÁB123", kCar},
      {"7", 9, "AB\t123", kCar},
      {"3", 9, "AB#123", kCar},
      {"3", 9, "", ""},
      {"3", 9, "  ", ""},
      {"0", 9, "AB#123", ""},
      {"8", 9, "AB#123", ""},
      {"X", 9, "AB#123", ""},
      {"3x", 9, "AB#123", kCar},  // the route reads as the number it begins with
      // Field 6.
      {"1", 6, "ABC-123", ""},
      {"7", 6, "ABC/123", kCar},
      {"1", 6, "ABC/123", kCar},
      {"9", 6, "ABC/123", ""},
      {"3", 6, "", ""},
      // Permits.
      {"3", 14, "", kMtc, {{16, ""}}},
      {"7", 14, "  ", kMtc, {{16, " "}}},
      {"3", 14, "", "", {{16, "RAV1"}}},
      {"3", 14, "MTC", "", {{16, ""}}},
      {"3", 15, "", kMatpel, {{14, "MTC1"}}},
      {"3", 15, "", "", {{14, ""}}},
      {"3", 15, "M", "", {{14, "MTC1"}}},
      {"3", 16, "", kRav, {{4, "2"}}},
      {"3", 16, "", kRav, {{4, " 2 "}}},
      {"3", 16, "", "", {{4, "02"}}},
      {"3", 16, "", "", {{4, "ABC"}}},
      {"3", 16, "R", "", {{4, "2"}}},
  };
  for (const auto& c : casos) {
    auto r = Con(kVehiculo, c.otros);
    // Field 2 is the route.
    r[1] = c.via;
    EXPECT_EQ(C(8, 1, c.campo, r, c.valor), c.mensaje.empty() ? "" : L(8, 1, c.campo, c.mensaje))
        << c.campo << " '" << c.valor << "' via " << c.via;
  }
}

TEST_F(BFTest, ValidRecordsOfEveryFilePass) {
  // With option 23, every field of a valid record of each file passes, with a related record given
  // where the file reads one.
  sesion_.iOpcionBF = 23;
  auto todos = [&](int16_t archivo, int32_t linea, const std::vector<std::string>& r, const std::string& rel) {
    std::vector<std::string> errores;
    for (size_t k = 0; k < r.size(); ++k) {
      const std::string e = V(archivo, linea, static_cast<int16_t>(k + 1), r, rel);
      if (!e.empty()) errores.push_back(e);
    }
    return errores;
  };
  using E = std::vector<std::string>;
  EXPECT_EQ(todos(1, 1, kInsumo, ""), E{});
  EXPECT_EQ(todos(1, 1, kCombustible, ""), E{});
  EXPECT_EQ(todos(1, 1, kMezcla, ""), E{});
  EXPECT_EQ(todos(3, 2, {"N002", "2", "Agua"}, ""), E{});
  EXPECT_EQ(todos(4, 1, {"F001", "F003", "1", "2", "3", "", "", "", "6"}, "F003|3|010"), E{});
  EXPECT_EQ(todos(5, 1, kPresentacion, kRelInsumo), E{});
  EXPECT_EQ(todos(6, 1, {"1", "x", "123456", "F012", "5"}, "F012|1|010|1||A|x|KG|40|60|9"), E{});
  EXPECT_EQ(todos(7, 1, {"1", "1", "12345678", "a", "b", "c", "d", "N"}, ""), E{});
  EXPECT_EQ(todos(8, 1, kVehiculo, ""), E{});
}

}  // namespace
}  // namespace zev
