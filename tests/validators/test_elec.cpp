// Field validator of source "006".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reloj.h"
#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// Informant number set in the session and used as field 1 of the good record. The tests treat
// "20600000006" as an invalid number.
constexpr const char* kRuc = "20600000005";

using Caso = test::CasoCampo;

class ElecTest : public test::PruebaValidador {
 protected:
  // The clock stands at the last second of 2020-12-31, so "12/31/2020" is not a future date and
  // "01/01/2021" is.
  ElecTest() : PruebaValidador(FechaHora{2020, 12, 31, 23, 59, 59, 0}) {}

  void SetUp() override {
    sesion_.sRucUsuario = kRuc;
    // Field 8 is written month first ("032020") and must match this year-first session period.
    sesion_.sPeriodo = "202003";
    // Table "001" in one run, then "002", then a stray later row of "001".
    catalogo_.Carga({{"000", "X", "otra"},
                     {"001", "01", "DNI"},
                     {"001", "04", "CE"},
                     {"001", "06", "RUC"},
                     {"001", "07", "PAS"},
                     {"001", "11", "PN"},
                     {"001", "99", "OTRO"},
                     {"002", "150101", "LIMA"},
                     {"002", "150102", "ANCON"},
                     {"001", "AA", "TARDIO"}});
  }

  // A record that passes every field.
  static std::vector<std::string> Registro() {
    // Every field passes as given. Field 3 equals the clock's day, field 8 is the session period
    // month first, and field 14 is unsigned while field 15 is signed. Field 17 "01" is in table
    // "001" and needs the eight-character number in field 18. Field 24 is in table "002", and the
    // optional text fields 5, 12 and 19 to 23 are left empty.
    std::vector<std::string> r = {kRuc, "txt2", "12/31/2020", "txt4", "", "txt6", "txt7", "032020", "txt9", "t10",
                                  "t11", "", "t13", "1500.50", "-20.5", "t16", "01", "12345678", "", "", "",
                                  "", "", "150101", "t25", "t26", "t27", "t28"};
    return r;
  }

  // The error line for `valor` at field nCampo of a good record.
  std::string Valida(int16_t nCampo, const std::string& valor, int16_t nArchivo = 1, int32_t nLinea = 7) {
    // Each call starts from a fresh record; campos_ keeps the result so date rewrites can be
    // inspected.
    campos_ = Registro();
    // Out-of-range field numbers (0, 29, -3) validate the untouched good record.
    if (nCampo >= 1 && nCampo <= 28) campos_[nCampo - 1] = valor;
    return Valida_ELEC(ctx_, nArchivo, nLinea, nCampo, campos_);
  }

  // Field 18 with the document type `tipo` in field 17.
  std::string ValidaDocumento(const std::string& tipo, const std::string& numero) {
    // Field 18's length rule depends on the type in field 17, so both are set before field 18 is
    // validated.
    campos_ = Registro();
    campos_[16] = tipo;
    campos_[17] = numero;
    return Valida_ELEC(ctx_, 1, 7, 18, campos_);
  }

  // Each value at its field of a good record, against its expected message.
  template <size_t N>
  void Comprueba(const Caso (&casos)[N]) {
    for (const Caso& c : casos) {
      EXPECT_EQ(Valida(c.campo, c.valor), c.mensaje.empty() ? "" : Linea(c.campo, c.mensaje))
          << "field " << c.campo << " value '" << c.valor << "'";
    }
  }

  // Unlike the COA fixture, no "|" is added here: each message in this fixture already starts with
  // it.
  static std::string Linea(int campo, const std::string& mensaje, int linea = 7) {
    return test::LineaEsperada("ErrEle", 1, linea, campo, mensaje);
  }
};

const char* const kNulo = "|Dato no puede ser nulo.";
// Appended with the value. With an empty value the bare constant is the whole message, as for
// fields 14 and 15 given "".
const char* const kNoNumerico = "|Dato no es valor numerico valido. Valor : ";
const char* const kMax15 = "|Longitud de dato errado  (max 15). Valor : ";

TEST_F(ElecTest, GoodRecordPassesEveryField) {
  std::vector<std::string> r = Registro();
  for (int16_t c = 1; c <= 28; ++c) EXPECT_EQ(Valida_ELEC(ctx_, 1, 1, c, r), "") << "field " << c;
}

TEST_F(ElecTest, UnknownFileOrFieldPassesAnything) {
  // File numbers 2, 0 and -1 are not checked at all, even with an empty required field or 300
  // characters.
  EXPECT_EQ(Valida(1, "", 2), "");
  EXPECT_EQ(Valida(2, std::string(300, 'x'), 0), "");
  EXPECT_EQ(Valida(1, "", -1), "");
  EXPECT_EQ(Valida(0, ""), "");
  EXPECT_EQ(Valida(29, ""), "");
  EXPECT_EQ(Valida(-3, ""), "");
}

TEST_F(ElecTest, ErrorLineCarriesLineAndFieldNumbers) {
  // The line number is printed in full, and the file number appears as "01".
  EXPECT_EQ(Valida(2, "", 1, 123456), "ErrEle|01|123456|2|Dato no puede ser nulo.");
}

// Text fields: the length limit comes first and quotes no value; then the
// required test on the trimmed value.
struct CasoTexto {
  // Field number, length limit, and whether an empty or all-blank value fails with kNulo.
  int16_t campo;
  size_t maximo;
  bool requerido;
};

TEST_F(ElecTest, TextFieldsLengthThenRequired) {
  // Fields 2 to 28 that hold free text, with their limits of 10, 20, 50, 100 or 255 characters.
  const CasoTexto casos[] = {{2, 20, true},   {4, 20, true},   {5, 20, false},  {6, 20, true},   {7, 20, true},
                             {9, 10, true},   {10, 20, true},  {11, 20, true},  {12, 20, false}, {13, 20, true},
                             {16, 10, true},  {19, 50, false}, {20, 50, false}, {21, 50, false}, {22, 50, false},
                             {23, 100, false}, {25, 255, true}, {26, 50, true},  {27, 50, true},  {28, 50, true}};
  for (const CasoTexto& c : casos) {
    SCOPED_TRACE("field " + std::to_string(c.campo));
    // The length message ends at ")." and quotes no value.
    const std::string largo = "|Longitud de dato errado  (max " + std::to_string(c.maximo) + ").";
    EXPECT_EQ(Valida(c.campo, std::string(c.maximo, 'a')), "");
    EXPECT_EQ(Valida(c.campo, std::string(c.maximo + 1, 'a')), Linea(c.campo, largo));
    // Blanks count toward the length before the required test runs.
    EXPECT_EQ(Valida(c.campo, std::string(c.maximo + 1, ' ')), Linea(c.campo, largo));
    EXPECT_EQ(Valida(c.campo, "   "), c.requerido ? Linea(c.campo, kNulo) : "");
    EXPECT_EQ(Valida(c.campo, ""), c.requerido ? Linea(c.campo, kNulo) : "");
    // Surrounding blanks do not make a short value fail.
    EXPECT_EQ(Valida(c.campo, " x "), "");
  }
}

// Only spaces are trimmed for the required test, so a lone tab counts as data.
TEST_F(ElecTest, TabIsNotABlank) { EXPECT_EQ(Valida(2, "\t"), ""); }

TEST_F(ElecTest, InformantRuc) {
  // Field 1 must equal the session number exactly: a leading blank or a different number gives "no
  // corresponde". An empty or all-blank value gives the "vacio" message, which quotes the
  // untrimmed text.
  const Caso casos[] = {
      {1, kRuc, ""},
      {1, "20123456786", "|Nro RUC no corresponde al informante. Valor : 20123456786"},
      {1, "12345", "|Nro RUC no corresponde al informante. Valor : 12345"},
      {1, " 20600000005", "|Nro RUC no corresponde al informante. Valor :  20600000005"},
      {1, "   ", "|Nro RUC no puede ser vacio. Valor :    "},
      {1, "", "|Nro RUC no puede ser vacio. Valor : "},
  };
  Comprueba(casos);
}

TEST_F(ElecTest, InformantRucThatFailsTheCheckIsInvalid) {
  // With the session number itself one the check refuses, a matching field 1 is reported invalid.
  // The good kRuc now just fails to match, and "12345" above shows a mismatch is reported rather
  // than an invalid number.
  sesion_.sRucUsuario = "20600000006";
  EXPECT_EQ(Valida(1, "20600000006"), Linea(1, "|Nro RUC invalido. Valor : 20600000006"));
  EXPECT_EQ(Valida(1, kRuc), Linea(1, "|Nro RUC no corresponde al informante. Valor : 20600000005"));
}

TEST_F(ElecTest, PeriodMonthFirst) {
  // Field 8 needs exactly six untrimmed characters, so " 032020" fails on length. A wrong order,
  // month 13, another month or a letter all share the combined message, while empty or all-blank
  // text gets the "vacio" message.
  const Caso casos[] = {
      {8, "032020", ""},
      {8, "202003", "|Periodo invalido o es diferente al periodo a validar. Valor : 202003"},
      {8, "132020", "|Periodo invalido o es diferente al periodo a validar. Valor : 132020"},
      {8, "042020", "|Periodo invalido o es diferente al periodo a validar. Valor : 042020"},
      {8, "03202a", "|Periodo invalido o es diferente al periodo a validar. Valor : 03202a"},
      {8, "03202", "|Longitud de Periodo invalido. Valor : 03202"},
      {8, "0320200", "|Longitud de Periodo invalido. Valor : 0320200"},
      {8, " 032020", "|Longitud de Periodo invalido. Valor :  032020"},
      {8, "", "|Periodo no puede ser vacio o nulo. Valor : "},
      {8, "      ", "|Periodo no puede ser vacio o nulo. Valor :       "},
  };
  Comprueba(casos);
}

TEST_F(ElecTest, PeriodOfAShortSessionPeriodFails) {
  // A four-character session period makes even the correct "032020" fail, so the comparison needs
  // the full six-character session value.
  sesion_.sPeriodo = "2020";
  EXPECT_EQ(Valida(8, "032020"),
            Linea(8, "|Periodo invalido o es diferente al periodo a validar. Valor : 032020"));
}

TEST_F(ElecTest, Amounts) {
  // Field 14 takes digits with an optional point and one or two decimals: "5." and "1.234" fail,
  // as do commas and signs. It allows at most 15 characters. Field 15 also allows a leading "-"
  // after blanks, and even a lone "-" passes. The sign counts toward the 15, so "-123456789012345"
  // fails on length.
  const Caso casos[] = {
      {14, "1500.50", ""},
      {14, "123456789012345", ""},
      {14, "1234567890123456", std::string(kMax15) + "1234567890123456"},
      {14, "-1", std::string(kNoNumerico) + "-1"},
      {14, "1,500.50", std::string(kNoNumerico) + "1,500.50"},
      {14, "1.234", std::string(kNoNumerico) + "1.234"},
      {14, "5.", std::string(kNoNumerico) + "5."},
      {14, "abc", std::string(kNoNumerico) + "abc"},
      {14, "", kNoNumerico},
      {14, "   ", std::string(kNoNumerico) + "   "},
      {15, "-1500.50", ""},
      {15, "  -1", ""},
      {15, "-", ""},
      {15, "1500.5", ""},
      {15, "1-", std::string(kNoNumerico) + "1-"},
      {15, "-1.234", std::string(kNoNumerico) + "-1.234"},
      {15, "", kNoNumerico},
      {15, "-123456789012345", std::string(kMax15) + "-123456789012345"},
  };
  Comprueba(casos);
}

TEST_F(ElecTest, CatalogueBlocks) {
  // Field 17 is looked up in table "001" and field 24 in table "002", matching the untrimmed text
  // exactly ("01 " fails). "AA" is loaded for "001" only after the rows of "002", and it is not
  // found, so only the first run of a table's rows is searched. Values from other tables are not
  // accepted.
  const Caso casos[] = {
      {17, "01", ""},
      {17, "99", ""},
      {17, "02", "|No se encontro el tipo de documento. Valor: 02"},
      {17, "1", "|No se encontro el tipo de documento. Valor: 1"},
      {17, "01 ", "|No se encontro el tipo de documento. Valor: 01 "},
      {17, "", "|No se encontro el tipo de documento. Valor: "},
      // A row of the table after another table's rows is never looked at.
      {17, "AA", "|No se encontro el tipo de documento. Valor: AA"},
      // A value of another table is no document type.
      {17, "150101", "|No se encontro el tipo de documento. Valor: 150101"},
      {24, "150101", ""},
      {24, "150102", ""},
      {24, "150103", "|No se encontro el codigo de ubigeo. Valor: 150103"},
      {24, "01", "|No se encontro el codigo de ubigeo. Valor: 01"},
      {24, "", "|No se encontro el codigo de ubigeo. Valor: "},
  };
  Comprueba(casos);
}

TEST_F(ElecTest, CatalogueWithoutTheTableLetsAnyValuePass) {
  // This catalogue has no rows for "001" or "002", and then for either table any value passes,
  // even an empty one.
  catalogo_.Carga({{"003", "01", "x"}, {"004", "150101", "y"}});
  EXPECT_EQ(Valida(17, "zz"), "");
  EXPECT_EQ(Valida(24, ""), "");
  // An empty catalogue also lets every value through.
  catalogo_ = Catalogo();
  EXPECT_EQ(Valida(17, "zz"), "");
  EXPECT_EQ(Valida(24, "zz"), "");
}

TEST_F(ElecTest, CatalogueTableAtTheEnd) {
  // The last run in the catalogue is searched to its end: "150101" is found and "150102" is
  // absent.
  catalogo_.Carga({{"001", "01", "x"}, {"002", "150101", "y"}});
  EXPECT_EQ(Valida(24, "150101"), "");
  EXPECT_EQ(Valida(24, "150102"), Linea(24, "|No se encontro el codigo de ubigeo. Valor: 150102"));
}

struct CasoDocumento {
  std::string tipo;
  // Length of a number made of '7' digits. mensaje is the prefix that the number is appended to.
  size_t largo;
  std::string mensaje;  // without the value
};

TEST_F(ElecTest, DocumentNumberLengthByType) {
  // k3 differs from k2 only by a double space and is used for type "07" alone.
  const std::string k1 = "|Longitud de dato mayor a 15 caracteres. Valor: ";
  const std::string k2 = "|Longitud no corresponde con el tipo de documento. Valor: ";
  const std::string k3 = "|Longitud  no corresponde con el tipo de documento. Valor: ";
  // Type "01" needs exactly 8 characters, even rejecting an empty number, and "06" exactly 11.
  // Types "04" and "07" allow up to 12, and "11" up to 15, each accepting an empty number. "99",
  // an empty type and any other text allow up to 15 and give k1 beyond that. "1" and "01 " are not
  // matched to "01", so 8 and 7 characters pass.
  const CasoDocumento casos[] = {
      {"01", 8, ""},  {"01", 7, k2},  {"01", 9, k2},  {"01", 0, k2},  {"01", 16, k2},
      {"04", 12, ""}, {"04", 13, k2}, {"04", 0, ""},  {"04", 16, k2},
      {"06", 11, ""}, {"06", 10, k2}, {"06", 12, k2}, {"06", 16, k2},
      {"07", 12, ""}, {"07", 13, k3}, {"07", 0, ""},  {"07", 16, k3},
      {"11", 15, ""}, {"11", 16, k2}, {"11", 0, ""},
      {"99", 15, ""}, {"99", 16, k1}, {"99", 0, ""},
      {"", 15, ""},   {"", 16, k1},   {"1", 8, ""},   {"01 ", 7, ""},
  };
  for (const CasoDocumento& c : casos) {
    const std::string numero(c.largo, '7');
    EXPECT_EQ(ValidaDocumento(c.tipo, numero), c.mensaje.empty() ? "" : Linea(18, c.mensaje + numero))
        << "type '" << c.tipo << "' length " << c.largo;
  }
}

TEST_F(ElecTest, DocumentNumberBlanksCount) {
  // Blanks count as characters: eight spaces meet the length of type "01", while " 1234567 " is
  // nine characters and fails.
  EXPECT_EQ(ValidaDocumento("01", "        "), "");
  EXPECT_EQ(ValidaDocumento("01", " 1234567 "),
            Linea(18, "|Longitud no corresponde con el tipo de documento. Valor:  1234567 "));
}

TEST_F(ElecTest, DocumentNumberOfARecordCutBeforeIt) {
  std::vector<std::string> corto(16, "x");
  // A record cut before field 17 lets field 18 pass, and the record is not grown to reach it.
  EXPECT_EQ(Valida_ELEC(ctx_, 1, 7, 18, corto), "");
  EXPECT_EQ(corto.size(), 16u);
}

TEST_F(ElecTest, FieldPastTheRecordReadsEmpty) {
  std::vector<std::string> corto = {kRuc, "a", "b"};
  // Fields past the end read as empty: required field 25 gets kNulo, field 8 the "vacio" message,
  // and the record keeps its three columns.
  EXPECT_EQ(Valida_ELEC(ctx_, 1, 7, 25, corto), Linea(25, kNulo));
  EXPECT_EQ(Valida_ELEC(ctx_, 1, 7, 3, corto), Linea(3, "|No es una fecha valida. Valor : b"));
  EXPECT_EQ(Valida_ELEC(ctx_, 1, 7, 8, corto), Linea(8, "|Periodo no puede ser vacio o nulo. Valor : "));
  EXPECT_EQ(corto.size(), 3u);
}

TEST_F(ElecTest, Date) {
  const Caso casos[] = {
      {3, "12/31/2020", ""},
      {3, "01/15/2020", ""},
      {3, "02/29/2020", ""},
      {3, "01/01/2021", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 01/01/2021"},
      {3, "01/01/2999", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 01/01/2999"},
      {3, "13/01/2020", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2020"},
      {3, "31/12/2020", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 31/12/2020"},
      {3, "02/30/2020", "|No es una fecha valida. Valor : 02/30/2020"},
      {3, "13/13/2020", "|No es una fecha valida. Valor : 13/13/2020"},
      {3, "abc", "|No es una fecha valida. Valor : abc"},
      {3, "", "|No es una fecha valida. Valor : "},
      {3, "01/05/20", "|Formato de fecha no es Valido. Valor : 01/05/20"},
      // One-digit month or day: the pieces read as numbers, so the value
      // ends at the format test instead of stopping the run.
      {3, "1/15/2020", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 1/15/2020"},
      {3, "12/5/2020", "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : 12/5/2020"},
  };
  Comprueba(casos);
}

TEST_F(ElecTest, DateAgainstTheClock) {
  // Moves the clock to midnight of a leap day: that same day still passes and the next day is
  // future.
  reloj_.Fijar(FechaHora{2020, 2, 29, 0, 0, 0, 0});
  EXPECT_EQ(Valida(3, "02/29/2020"), "");
  EXPECT_EQ(Valida(3, "03/01/2020"), Linea(3, "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 03/01/2020"));
}

TEST_F(ElecTest, DateInAnotherFormIsRewrittenInTheRecord) {
  // A date separated by "-" or "." passes and is written back into field 3 with "/".
  EXPECT_EQ(Valida(3, "01-15-2020"), "");
  EXPECT_EQ(campos_[2], "01/15/2020");
  // The future-date message quotes the rewritten value.
  EXPECT_EQ(Valida(3, "01.15.2999"), Linea(3, "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 01/15/2999"));
  EXPECT_EQ(campos_[2], "01/15/2999");
  // A refused date is left alone.
  EXPECT_EQ(Valida(3, "13/01/2020"), Linea(3, "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2020"));
  // A date that fails its format test stays in the record exactly as entered.
  EXPECT_EQ(campos_[2], "13/01/2020");
}

TEST_F(ElecTest, OnlyTheDateFieldChangesTheRecord) {
  std::vector<std::string> r = Registro();
  r[2] = "01-15-2020";
  const std::vector<std::string> antes = r;
  // The return values are ignored; only the record's contents after all 28 calls are checked.
  for (int16_t c = 1; c <= 28; ++c) Valida_ELEC(ctx_, 1, 1, c, r);
  for (size_t i = 0; i < r.size(); ++i) {
    if (i != 2) {
      // Every field except the date field (index 2) must come through unchanged.
      EXPECT_EQ(r[i], antes[i]) << i;
    }
  }
  EXPECT_EQ(r[2], "01/15/2020");
}

}  // namespace
}  // namespace zev
