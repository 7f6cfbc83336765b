// Field validator of source "025".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/reloj.h"
#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// A record that passes on every field with the fixture's clock, session RUC and catalog. Field 1
// equals the session RUC, and fields 4, 8, 9 and 13 hold codes loaded into the catalog. Fields 20
// to 23 are empty, which shows they are optional.
const std::vector<std::string> kRegistro = {
    "20600000005", "202003", "20123456786", "01",     "F001",   "0000123", "03/15/2020", "01",
    "1",           "DUA123", "Producto",    "Marca",  "118",    "100.00",  "18.00",      "118.00",
    "100.00",      "UND",    "obs",         "",       "",       "",        ""};

class RanTest : public test::PruebaValidador {
 protected:
  // The clock is fixed at 2020-03-20, so "03/20/2020" passes and "03/21/2020" is in the future.
  RanTest() : PruebaValidador(FechaHora{2020, 3, 20}) {
    // Field 1 has to equal this RUC to pass.
    sesion_.sRucUsuario = "20600000005";
    // Rows are table code, value and description. "99" is listed for table 003 after rows of other
    // tables, yet the Columns test expects it to be refused as a document type.
    catalogo_.Carga({{"003", "01", "Factura"},
                     {"003", "07", "Nota de credito"},
                     {"003", "08", "Nota de debito"},
                     {"003", "87", "Nota"},
                     {"003", "88", "Nota"},
                     {"015", "118", "Callao"},
                     {"015", "235", "Aerea"},
                     {"003", "99", "Fuera del bloque"},
                     {"017", "01", "Motivo"},
                     {"018", "01", "Importacion"},
                     {"018", "02", "Exportacion"},
                     {"021", "1", "CUODE"}});
  }

  // The error line of field nCampo of a valid record with that field set to
  // `valor` (and column 4, the document type, to `tipoDoc` when given).
  std::string Campo(int16_t nCampo, const std::string& valor, const char* tipoDoc = nullptr) {
    campos_ = kRegistro;
    // Column 4 is set before the field under test, so the note-type cases can change the sign rule
    // for the amounts in fields 14 and 17.
    if (tipoDoc != nullptr) campos_[3] = tipoDoc;
    // Field numbers past the 23 columns leave the record unchanged but still reach the validator,
    // as field 24 does in Columns.
    if (nCampo >= 1 && static_cast<size_t>(nCampo) <= campos_.size()) campos_[nCampo - 1] = valor;
    return Valida_RAN(ctx_, 1, 9, nCampo, campos_);
  }

  static std::string Linea(int campo, const std::string& mensaje) {
    // The leading "|" is added here, so the case messages are written without it.
    return test::LineaEsperada("ErrRan", 1, 9, campo, "|" + mensaje);
  }
};

using Caso = test::CasoCampo;

const std::string kNulo = "Dato no puede ser nulo.";
std::string Max(int n, const std::string& v) { return "Longitud de dato errado  (max " + std::to_string(n) + "). Valor : " + v; }

// Each case is checked through the two callbacks: a passing case must give "", and a failing one
// must give the line that linea builds for its field.
void Verifica(const std::vector<Caso>& casos, const std::function<std::string(const Caso&)>& valida,
              const std::function<std::string(int, const std::string&)>& linea) {
  for (const Caso& c : casos)
    EXPECT_EQ(valida(c), c.mensaje.empty() ? "" : linea(c.campo, c.mensaje))
        << "field " << c.campo << " value '" << c.valor << "'";
}

TEST_F(RanTest, ValidRecordPasses) {
  std::vector<std::string> r = kRegistro;
  // The same vector is reused for all 23 fields; a rewrite by one field must not break a later
  // one.
  for (int16_t campo = 1; campo <= 23; ++campo) EXPECT_EQ(Valida_RAN(ctx_, 1, 9, campo, r), "") << campo;
}

TEST_F(RanTest, Columns) {
  // Field 1 must match the session RUC even when it is well formed. Field 2 accepts any valid
  // period, not only the session's, and checks length before value. A leading blank fails fields 2
  // and 4 because no trimming is done there. Fields 5, 10 and 18 check length on untrimmed text.
  // Field 18 accepts up to four blanks, and field 22 accepts empty but not a blank. Field 15
  // accepts only plain digits.
  const std::vector<Caso> casos = {
      {1, "", "Nro RUC no puede ser vacio. Valor : "},
      {1, "   ", "Nro RUC no puede ser vacio. Valor :    "},
      {1, "20123456786", "Nro RUC no corresponde al beneficiario. Valor : 20123456786"},
      {1, "2060000000X", "Nro RUC no corresponde al beneficiario. Valor : 2060000000X"},
      {2, "199912", ""},
      {2, "  ", "Periodo no puede ser vacio o nulo. Valor :   "},
      {2, "20211", "Longitud de Periodo invalido. Valor : 20211"},
      {2, "202113", "Periodo invalido. Valor : 202113"},
      {2, " 20201", "Periodo invalido. Valor :  20201"},
      {3, "10123456781", ""},
      {3, "", "Nro RUC no puede ser vacio. Valor : "},
      {3, "20600000006", "Nro RUC invalido. Valor : 20600000006"},
      {4, "07", ""},
      {4, "02", "Tipo de Documento no valido. Valor : 02"},
      {4, " 01", "Tipo de Documento no valido. Valor :  01"},
      {4, "", "Tipo de Documento no valido. Valor : "},
      {4, "99", "Tipo de Documento no valido. Valor : 99"},  // a row after the table's block
      {5, "ABCD", ""},
      {5, "ABCDE", Max(4, "ABCDE")},
      {5, " ABCD", Max(4, " ABCD")},  // untrimmed length
      {5, "     ", Max(4, "     ")},  // length before blank
      {5, "  ", kNulo},
      {6, "1234567890", ""},
      {6, "12345678901", Max(4, "12345678901")},
      {6, "     ", kNulo},
      {8, "02", ""},
      {8, "03", "Tipo de operacion no valido. Valor : 03"},
      {9, "2", "Tipo de numero CUODE no valido. Valor : 2"},
      {10, "ABCDEFGHIJ", ""},
      {10, "ABCDEFGHIJK", Max(10, "ABCDEFGHIJK")},
      {10, "ABCDEFGHIJ ", Max(10, "ABCDEFGHIJ ")},
      {10, "", kNulo},
      {11, std::string(21, 'a'), Max(20, std::string(21, 'a'))},
      {12, " ", kNulo},
      {13, "235", ""},
      {13, "119", "codigo de Aduana no valido. Valor : 119"},
      {15, "-5", "Dato no es valor numerico. Valor : -5"},
      {15, "1.234", "Dato no es valor numerico. Valor : 1.234"},
      {15, "1,5", "Dato no es valor numerico. Valor : 1,5"},
      {15, "", "Dato no es valor numerico. Valor : "},
      {16, "123456789012.00", ""},
      {16, "1234567890123.00", "Longitud de dato errado  (max 15,2). Valor : 1234567890123.00"},
      {18, "", ""},
      {18, "ABCDE", Max(4, "ABCDE")},
      {18, "    ", ""},
      {18, "     ", Max(4, "     ")},
      {19, std::string(50, 'o'), ""},
      {19, std::string(51, 'o'), Max(50, std::string(51, 'o'))},
      {21, std::string(21, 'a'), Max(20, std::string(21, 'a'))},
      {22, "", ""},
      {22, "01", ""},
      {22, " ", "motivo de procedencia no valido. Valor :  "},
      {22, "02", "motivo de procedencia no valido. Valor : 02"},
      {23, "   ", ""},
      {23, std::string(31, 'a'), Max(30, std::string(31, 'a'))},
      {24, "x", ""},
  };
  // The static Linea converts directly to the std::function that Verifica takes.
  Verifica(casos, [&](const Caso& c) { return Campo(c.campo, c.valor); }, &RanTest::Linea);
}

TEST_F(RanTest, DeclarantWithInvalidRucGetsTheInvalidMessage) {
  // With a session RUC that fails the RUC check, a matching field 1 gets the invalid message
  // instead of passing.
  sesion_.sRucUsuario = "20600000006";
  EXPECT_EQ(Campo(1, "20600000006"), Linea(1, "Nro RUC invalido. Valor : 20600000006"));
}

TEST_F(RanTest, Dates) {
  // Field 7 is required but field 20 may be empty; a single blank still fails. "01/5/2020" gets
  // the (mes) message where "13/01/2020" gets (dia). A dash form is rewritten before the future
  // check, so the message shows slashes.
  const std::vector<Caso> casos = {
      {7, "", "No es una fecha valida. Valor : "},
      {7, "02/30/2020", "No es una fecha valida. Valor : 02/30/2020"},
      {7, "13/01/2020", "Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2020"},
      {7, "01/5/2020", "Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : 01/5/2020"},
      {7, "12/31/2099", "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
      // The future message shows the text as rewritten.
      {7, "12-31-2099", "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
      {7, "01/05/20", "Formato de fecha no es Valido. Valor : 01/05/20"},
      {7, "01/01/2000", ""},
      {7, "03/20/2020", ""},
      {7, "03/21/2020", "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 03/21/2020"},
      {20, "", ""},
      {20, " ", "No es una fecha valida. Valor :  "},
      {20, "12/31/2099", "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
      {20, "01/15/2020", ""},
      {20, "12-31-2020", "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2020"},
  };
  Verifica(casos, [&](const Caso& c) { return Campo(c.campo, c.valor); }, &RanTest::Linea);
}

TEST_F(RanTest, DateIsRewrittenMonthFirst) {
  // Field 20 is rewritten in place, at index 19 of campos_.
  EXPECT_EQ(Campo(20, "03-15-2020"), "");
  EXPECT_EQ(campos_[19], "03/15/2020");
}

TEST_F(RanTest, NoteAmountsMayNotBePositive) {
  struct CasoNota {
    const char* tipo;
    int16_t campo;
    std::string valor;
    std::string mensaje;
  };
  const std::string kPositivo = "Para nota de credito o debito este valor debe ser negativo. Valor : ";
  const std::string kNoValido = "Dato no es valor numerico valido. Valor : ";
  // Document types "07", "08", "87" and "88" allow zero or negative amounts in fields 14 and 17
  // and refuse positive ones. Type "01" refuses negatives as not numeric. The length limit counts
  // the minus sign: "-12345678901.00" (15 characters) passes, while "-123456789012.00" (16
  // characters) fails.
  const std::vector<CasoNota> casos = {
      {"07", 14, "-100.50", ""},
      {"07", 14, "0", ""},
      {"07", 17, "0.00", ""},
      {"07", 14, "100", kPositivo + "100"},
      {"08", 17, "0.01", kPositivo + "0.01"},
      {"87", 14, "5", kPositivo + "5"},
      {"88", 17, "5", kPositivo + "5"},
      {"07", 14, "1-0", kNoValido + "1-0"},
      {"07", 14, "-1.234", kNoValido + "-1.234"},
      {"07", 17, "", kNoValido},
      {"07", 14, "-12345678901.00", ""},
      {"07", 14, "-123456789012.00", "Longitud de dato errado  (max 15,2). Valor : -123456789012.00"},
      {"01", 14, "100.00", ""},
      {"01", 14, "-5", kNoValido + "-5"},
      {"01", 17, "-5", kNoValido + "-5"},
      {"7", 14, "-5", kNoValido + "-5"},  // only the exact note types
  };
  for (const CasoNota& c : casos) {
    EXPECT_EQ(Campo(c.campo, c.valor, c.tipo), c.mensaje.empty() ? "" : Linea(c.campo, c.mensaje))
        << "type '" << c.tipo << "' field " << c.campo << " value '" << c.valor << "'";
  }
}

TEST_F(RanTest, WithoutTheTableAnyCodePasses) {
  // This catalog has no rows for tables 003 and 015, and both the unknown type "ZZ" and an empty
  // customs code pass. The code checks apply only when their table has rows.
  Catalogo vacio;
  vacio.Carga({{"001", "1", "Otro"}});
  // Only the catalog is replaced; the session and tables come from the fixture.
  ContextoValidador ctx{sesion_, vacio, tablas_, {}};
  std::vector<std::string> r = kRegistro;
  r[3] = "ZZ";
  r[12] = "";
  EXPECT_EQ(Valida_RAN(ctx, 1, 9, 4, r), "");
  EXPECT_EQ(Valida_RAN(ctx, 1, 9, 13, r), "");
}

TEST_F(RanTest, OtherFilesAndFieldsPass) {
  std::vector<std::string> vacio(23, "");
  // No file other than 1 has rules: files 0, 2 and 25 pass an all-empty record on every field.
  for (int16_t archivo : {0, 2, 25})
    for (int16_t campo = 1; campo <= 24; ++campo) EXPECT_EQ(Valida_RAN(ctx_, archivo, 1, campo, vacio), "");
  std::vector<std::string> corto = {"20600000005"};
  // A missing field 5 reads as empty and gets the null message, while a missing field 20 passes as
  // optional.
  EXPECT_EQ(Valida_RAN(ctx_, 1, 1, 5, corto), "ErrRan|01|1|5|Dato no puede ser nulo.");
  EXPECT_EQ(Valida_RAN(ctx_, 1, 1, 20, corto), "");
}

}  // namespace
}  // namespace zev
