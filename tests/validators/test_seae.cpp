// Valida_SEAE (source "026"): every field's checks in order, the exact error
// lines, the block scan of the catalogue and the date unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// The RUC the session is signed in with. Field 1 passes only when its value equals this RUC and
// this RUC also passes the check digit test.
constexpr const char* kRuc = "20600000005";
// A second RUC that passes the check on its own but differs from the session's, so field 1 rejects
// it with R3 while field 10 accepts it.
constexpr const char* kOtroRuc = "20123456786";

// The messages, as the error lines carry them.
const std::string R1 = "|Nro RUC no puede ser vacio. Valor : ";
// Each message starts with the separator, so the expected line is the prefix followed by the
// message. Messages that end in "Valor : " are followed by the field's raw value, spaces included,
// or by nothing when the value is empty.
const std::string R2 = "|Nro RUC invalido. Valor : ";
const std::string R3 = "|Nro RUC no corresponde al emisor. Valor : ";
const std::string P1 = "|Periodo no puede ser vacio o nulo. Valor : ";
const std::string P2 = "|Longitud de Periodo invalido. Valor : ";
const std::string P3 = "|Periodo invalido. Valor : ";
const std::string F1 = "|No es una fecha valida. Valor : ";
const std::string F2 = "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : ";
const std::string F3 = "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : ";
const std::string Y1 = "|Año invalido, no puede ser menor de 2010. Valor : ";
const std::string F4 = "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : ";
const std::string F5 = "|Formato de fecha no es Valido. Valor : ";
const std::string L3V = "|Longitud de dato errado  (max 3). Valor : ";
const std::string L7V = "|Longitud de dato errado  (max 7). Valor : ";
const std::string L9V = "|Longitud de dato errado  (max 9). Valor : ";
const std::string L10V = "|Longitud de dato errado  (max 10). Valor : ";
const std::string L20V = "|Longitud de dato errado  (max 20). Valor : ";
const std::string LV = "|Longitud de dato errado. Valor : ";
// The length messages without a value stop at the final point, and all the length messages keep
// two spaces before "(max".
const std::string L4 = "|Longitud de dato errado  (max 4).";
const std::string L8 = "|Longitud de dato errado  (max 8).";
const std::string L25 = "|Longitud de dato errado  (max 25).";
// N1 serves fields 4 and 5 of file 1 and N2 the same fields of file 2; the two differ by a single
// word.
const std::string N1 = "|Dato no puede ser nulo.";
const std::string N2 = "|Dato no debe ser nulo.";
const std::string V1 = "|Valor no puede ser nulo.";
const std::string D1 = "|Dato no es valor numerico. Valor : ";
const std::string C1 = "|Dato contiene caracteres no validos.";
const std::string S1 = "|Dato debe contener solo numeros.";
const std::string T1 = "|Tipo de moneda no valido. Valor : ";
const std::string T2 = "|Valor no valido (usar 1 SI o 2 NO). Valor : ";
// Q1 belongs to field 9, Q2 to field 12 and Q3 to fields 13 to 15, each used only when C8 is
// exactly "1".
const std::string Q1 = "|Si C8=1 , el dato no puede ser nulo.";
const std::string Q2 = "|Dato no puede ser vacio si C8=1";
const std::string Q3 = "|Dato no puede ser nulo si C8=1";

// One table-driven case: the record kind, the field number, the C8 value for file 1 records, and
// the value put into the field.
struct Caso {
  int archivo;
  int campo;
  // Only file 1 records read it; Campo builds a file 2 record without it.
  std::string c8;
  std::string valor;
  std::string mensaje;  // "" = passes; else the message part of the line
};

// Fixture for Valida_SEAE. The session RUC, period and catalogue set in the constructor are the
// reference values the cases below expect the validator to compare against.
class SeaeTest : public test::PruebaValidador {
 protected:
  // Today's date moved by `dias`, as "MM<sep>DD<sep>YYYY".
  std::string FechaDesdeHoy(int dias, char sep = '/') const {
    std::string s = PruebaValidador::FechaDesdeHoy(dias);
    // Positions 2 and 5 hold the two separators of the base helper's date, so only those
    // characters change and the month, day and year digits stay as they were.
    s[2] = s[5] = sep;
    return s;
  }

  SeaeTest() {
    sesion_.sRucUsuario = kRuc;
    // A period field passes only when it equals this value and is itself a well-formed period.
    sesion_.sPeriodo = "202403";
    sesion_.aFuente = {"Operaciones con Entidades Educativas", "026", "1", "2", "0", "0", "0"};
    // Table "019" stands together; its "EUR" row comes after another table's
    // rows and is never looked at.
    cat_.Carga({{"001", "A", "uno"},
                {"019", "PEN", "Soles"},
                {"019", "USD", "Dolares"},
                {"020", "1", "Si"},
                {"020", "2", "No"},
                {"003", "Z", "zeta"},
                {"019", "EUR", "Euros"}});
  }

  // A record of file 1 that passes every field, with field 8 ("C8") given.
  static std::vector<std::string> Registro1(const std::string& c8 = "2") {
    // C8 sits at index 7, an optional code at index 8, a second RUC at index 9 and a second date
    // at index 11. Each value is within its field's limits; for example, "1234567" is exactly
    // field 5's maximum of seven digits.
    return {kRuc, "202403", "01/15/2020", "ABC", "1234567", "100.25", "PEN", c8,
            "AB12", kOtroRuc, "X1", "02/01/2021", "abc", "abcd", "texto"};
  }
  static std::vector<std::string> Registro2() {
    // Seven fields; the last two are amounts, and "0" is the smallest amount that passes.
    return {kRuc, "202403", "01/15/2020", "123456789", "1", "10.50", "0"};
  }

  std::string Valida(int16_t archivo, int32_t linea, int16_t campo, std::vector<std::string>& registro) {
    // The record is passed by non-const reference because the validator may rewrite a date field
    // in place.
    return Valida_SEAE(ctx_, archivo, linea, campo, registro);
  }

  // Field `campo` of a passing record set to `valor`.
  std::string Campo(int16_t archivo, int16_t campo, const std::string& valor, const std::string& c8 = "2") {
    std::vector<std::string> r = archivo == 2 ? Registro2() : Registro1(c8);
    if (campo >= 1 && static_cast<size_t>(campo) <= r.size()) r[static_cast<size_t>(campo - 1)] = valor;
    return Valida(archivo, 7, campo, r);
  }

  static std::string Linea(int archivo, int campo, const std::string& mensaje) {
    return test::LineaEsperada("ErrSea", archivo, 7, campo, mensaje);
  }

  void Prueba(const std::vector<Caso>& casos) {
    for (const Caso& c : casos) {
      // An empty message means the field must pass, which the validator signals by returning "".
      const std::string esperado = c.mensaje.empty() ? "" : Linea(c.archivo, c.campo, c.mensaje);
      EXPECT_EQ(Campo(static_cast<int16_t>(c.archivo), static_cast<int16_t>(c.campo), c.valor, c.c8), esperado)
          << "file " << c.archivo << " field " << c.campo << " C8 '" << c.c8 << "' value '" << c.valor << "'";
    }
  }

  // A reference to the base fixture's catalogue, so assigning a new Catalogo through it replaces
  // the catalogue the validator reads.
  Catalogo& cat_ = catalogo_;
};

TEST_F(SeaeTest, PassingRecordsPassEveryField) {
  // Both C8 values are tried because fields 9 and 12 to 15 change their rules when C8 is "1".
  for (const std::string c8 : {"1", "2"}) {
    std::vector<std::string> r = Registro1(c8);
    for (int16_t k = 1; k <= 15; ++k) EXPECT_EQ(Valida(1, 1, k, r), "") << "file 1 field " << k;
  }
  std::vector<std::string> r2 = Registro2();
  for (int16_t k = 1; k <= 7; ++k) EXPECT_EQ(Valida(2, 1, k, r2), "") << "file 2 field " << k;
}

TEST_F(SeaeTest, InformantRucAndPeriod) {
  std::vector<Caso> casos;
  for (int a : {1, 2}) {
    // Field 1 rejects anything that is not exactly the session RUC, so a short number or a leading
    // space gets R3 rather than R2; only an empty or all-blank value gets R1. For the period, an
    // exact match passes, other six-character values get P3, other lengths get P2 (" 20243 " has
    // seven characters), and empty or blank values get P1.
    casos.insert(casos.end(), {
        {a, 1, "2", kRuc, ""},
        {a, 1, "2", kOtroRuc, R3 + kOtroRuc},
        {a, 1, "2", "12345", R3 + "12345"},
        {a, 1, "2", " 20600000005", R3 + " 20600000005"},
        {a, 1, "2", "   ", R1 + "   "},
        {a, 1, "2", "", R1},
        {a, 2, "2", "202403", ""},
        {a, 2, "2", "202402", P3 + "202402"},
        {a, 2, "2", "2024 3", P3 + "2024 3"},
        {a, 2, "2", "20243", P2 + "20243"},
        {a, 2, "2", "2024031", P2 + "2024031"},
        {a, 2, "2", " 20243 ", P2 + " 20243 "},
        {a, 2, "2", "", P1},
        {a, 2, "2", "      ", P1 + "      "},
    });
  }
  Prueba(casos);
}

TEST_F(SeaeTest, SignedInRucThatFailsTheCheckGetsR2) {
  // With a session RUC that fails the check, the identical value gets R2, so the check digit test
  // applies only after the value matches the session. A valid but different RUC still gets R3.
  sesion_.sRucUsuario = "20600000006";  // wrong check digit
  EXPECT_EQ(Campo(1, 1, "20600000006"), Linea(1, 1, R2 + "20600000006"));
  EXPECT_EQ(Campo(1, 1, kRuc), Linea(1, 1, R3 + kRuc));
}

TEST_F(SeaeTest, PeriodEqualToTheSessionButMalformedGetsP3) {
  // The value equals the session period, but 13 is no month, so equality alone does not make it
  // pass.
  sesion_.sPeriodo = "202413";
  EXPECT_EQ(Campo(2, 2, "202413"), Linea(2, 2, P3 + "202413"));
}

TEST_F(SeaeTest, DateFields) {
  // These are built at run time so that the future-date cases follow the clock.
  const std::string hoy = FechaDesdeHoy(0), manana = FechaDesdeHoy(1);
  std::vector<Caso> casos;
  // Fields 3 and 12 of file 1 and field 3 of file 2 share one date routine, so every case runs
  // against all three.
  for (auto [a, k] : {std::pair{1, 3}, std::pair{1, 12}, std::pair{2, 3}}) {
    // Unreadable values and impossible days such as "02/30/2020" get F1, years before 2010 get Y1
    // (a two-digit year like "20" counts as too early), dates after today get F4, and a recognised
    // date that is not exactly ten characters gets F5.
    casos.insert(casos.end(), {
        {a, k, "2", hoy, ""},
        {a, k, "2", manana, F4 + manana},
        {a, k, "2", "12/31/2009", Y1 + "12/31/2009"},
        {a, k, "2", "01/01/2010", ""},
        {a, k, "2", "13/01/2020", F2 + "13/01/2020"},  // read day first
        {a, k, "2", "02/30/2020", F1 + "02/30/2020"},
        {a, k, "2", "01/32/2020", F1 + "01/32/2020"},
        {a, k, "2", "13/13/2020", F1 + "13/13/2020"},
        {a, k, "2", "fecha", F1 + "fecha"},
        {a, k, "2", "", F1},
        {a, k, "2", "01/05/20", Y1 + "01/05/20"},
        // A month or day place that is no number fails its own step (the
        // year, read from the shifted place, is not blamed).
        {a, k, "2", "1/15/2020", F2 + "1/15/2020"},
        {a, k, "2", "12/5/2020", F3 + "12/5/2020"},
        {a, k, "2", "1/5/2020", F2 + "1/5/2020"},
        {a, k, "2", "1/15/2009", F2 + "1/15/2009"},
        // Recognised, but not ten characters.
        {a, k, "2", "01/15/2020  ", F5 + "01/15/2020  "},
    });
  }
  Prueba(casos);
}

TEST_F(SeaeTest, DateIsRewrittenInTheRecordAndQuotedRewritten) {
  std::vector<std::string> r = Registro1();
  // A hyphen-separated date is accepted and written back with slashes into the caller's record.
  r[2] = "01-15-2020";
  EXPECT_EQ(Valida(1, 7, 3, r), "");
  EXPECT_EQ(r[2], "01/15/2020");

  // A future date written with hyphens is rewritten before the error line is built, so the message
  // quotes the slash form.
  const std::string manana = FechaDesdeHoy(1, '-');
  r[11] = manana;
  std::string barras = manana;
  barras[2] = barras[5] = '/';
  EXPECT_EQ(Valida(1, 7, 12, r), Linea(1, 12, F4 + barras));
  EXPECT_EQ(r[11], barras);
}

TEST_F(SeaeTest, LengthRequiredDigitsAndAmounts) {
  // Field 4 of file 1 takes up to three characters of any kind and checks length before emptiness,
  // so four spaces get L3V while three get N1. Field 5 takes up to seven digits. Fields 4 and 5 of
  // file 2 are digits only, reporting S1 and N2.
  std::vector<Caso> casos = {
      {1, 4, "2", "ABC", ""},
      {1, 4, "2", "a-*", ""},
      {1, 4, "2", "ABCD", L3V + "ABCD"},
      {1, 4, "2", "   ", N1},
      {1, 4, "2", "    ", L3V + "    "},  // length before required
      {1, 4, "2", "", N1},
      {1, 5, "2", "1234567", ""},
      {1, 5, "2", "12345678", L7V + "12345678"},
      {1, 5, "2", "12a", C1},
      {1, 5, "2", "12 3", C1},
      {1, 5, "2", "  ", N1},
      {1, 5, "2", "", N1},
      {2, 4, "2", "123456789", ""},
      {2, 4, "2", "1234567890", L9V + "1234567890"},
      {2, 4, "2", "12a", S1},
      {2, 4, "2", "  ", N2},
      {2, 5, "2", "", N2},
      {2, 5, "2", "1.5", S1},
  };
  // Amounts in both files allow at most 15 characters, digits with an optional point and one or
  // two decimals. A sign, a comma, a trailing point, three decimals, or an empty or blank value
  // gets D1, and the empty value is reported without quoting it.
  for (auto [a, k] : {std::pair{1, 6}, std::pair{2, 6}, std::pair{2, 7}}) {
    casos.insert(casos.end(), {
        {a, k, "2", "100.25", ""},
        {a, k, "2", "0", ""},
        {a, k, "2", "123456789012.45", ""},  // 15 characters
        {a, k, "2", "1234567890123.45", LV + "1234567890123.45"},
        {a, k, "2", "100.255", D1 + "100.255"},
        {a, k, "2", "1,000.00", D1 + "1,000.00"},
        {a, k, "2", "-5", D1 + "-5"},
        {a, k, "2", "5.", D1 + "5."},
        {a, k, "2", "", D1},
        {a, k, "2", "   ", D1 + "   "},
    });
  }
  Prueba(casos);
}

TEST_F(SeaeTest, CatalogueFields) {
  // Currency codes come from table "019" and C8 from table "020". Matching is exact, so a
  // different case or a trailing space fails, and an empty value gets V1 instead of the table's
  // own message.
  Prueba((std::vector<Caso>{
      {1, 7, "2", "PEN", ""},
      {1, 7, "2", "USD", ""},
      {1, 7, "2", "EUR", T1 + "EUR"},  // listed after another table's rows
      {1, 7, "2", "pen", T1 + "pen"},
      {1, 7, "2", "PEN ", T1 + "PEN "},
      {1, 7, "2", "Z", T1 + "Z"},  // a value of another table
      {1, 7, "2", "", V1},
      {1, 7, "2", " ", T1 + " "},
      {1, 8, "1", "1", ""},
      {1, 8, "2", "2", ""},
      {1, 8, "2", "3", T2 + "3"},
      {1, 8, "2", "01", T2 + "01"},
      {1, 8, "2", "", V1},
  }));
}

TEST_F(SeaeTest, TableWithoutRowsLetsEveryValuePass) {
  // Neither table "019" nor "020" has rows now, so fields 7 and 8 accept anything, even an empty
  // value.
  cat_.Carga({{"001", "A", "uno"}, {"003", "Z", "zeta"}});
  EXPECT_EQ(Campo(1, 7, "XYZ"), "");
  EXPECT_EQ(Campo(1, 8, ""), "");
  // An empty catalogue behaves the same as one that lacks the two tables.
  cat_ = Catalogo();  // catalogue never loaded
  EXPECT_EQ(Campo(1, 7, ""), "");
  EXPECT_EQ(Campo(1, 8, "9"), "");
}

TEST_F(SeaeTest, TableRunAtTheEndOfTheCatalogue) {
  // Here the "020" rows are the last rows of the catalogue, and the lookup still finds "2" and
  // rejects "3".
  cat_.Carga({{"001", "A", "uno"}, {"020", "1", "Si"}, {"020", "2", "No"}});
  EXPECT_EQ(Campo(1, 8, "2"), "");
  EXPECT_EQ(Campo(1, 8, "3"), Linea(1, 8, T2 + "3"));
  EXPECT_EQ(Campo(1, 8, ""), Linea(1, 8, V1));
}

TEST_F(SeaeTest, FieldsThatDependOnC8) {
  // When C8 is exactly "1", fields 9 and 12 to 15 may not be empty or blank. Otherwise fields 9
  // and 13 to 15 may be empty, while field 12 still needs a valid date.
  Prueba((std::vector<Caso>{
      {1, 9, "1", "", Q1},
      {1, 9, "1", "  ", Q1},
      {1, 9, "2", "", ""},
      {1, 9, "2", "  ", C1},
      {1, 9, "1 ", "", ""},  // C8 must be exactly "1"
      {1, 12, "1", "", Q2},
      {1, 12, "1", "   ", Q2},
      {1, 12, "2", "", F1},
      {1, 12, "2", "   ", F1 + "   "},
      {1, 13, "1", "", Q3},
      {1, 13, "2", "", ""},
      {1, 14, "1", "", Q3},
      {1, 14, "2", "", ""},
      {1, 15, "1", " ", Q3},
      {1, 15, "2", "", ""},
  }));
}

TEST_F(SeaeTest, CodesAndTexts) {
  const std::string a20(20, 'A'), a21(21, 'A');
  // Field 9 takes up to 20 letters and digits, accepting accented vowels but not Ñ, hyphens or
  // spaces. Field 10 may be empty and otherwise must pass the RUC check (kRuc is accepted too).
  // Field 11 takes up to 10 letters and digits. Fields 13 to 15 check only length, whatever C8 is.
  Prueba((std::vector<Caso>{
      {1, 9, "1", "AB12", ""},
      {1, 9, "1", "áÜz9", ""},
      {1, 9, "1", "AB 12", C1},
      {1, 9, "1", "AB-12", C1},
      {1, 9, "1", "ÑU1", C1},
      {1, 9, "1", a20, ""},
      {1, 9, "1", a21, L20V + a21},
      {1, 9, "1", "A-" + a20, L20V + "A-" + a20},  // length before characters
      {1, 10, "2", "", ""},
      {1, 10, "2", kOtroRuc, ""},
      {1, 10, "2", kRuc, ""},
      {1, 10, "2", "20", R2 + "20"},
      {1, 10, "2", " ", R2 + " "},
      {1, 10, "2", "20600000006", R2 + "20600000006"},
      {1, 11, "2", "", ""},
      {1, 11, "2", "ABCDE12345", ""},
      {1, 11, "2", "ABCDE123456", L10V + "ABCDE123456"},
      {1, 11, "2", "A_B", C1},
      {1, 13, "1", "12345678", ""},
      {1, 13, "1", "123456789", L8},
      {1, 13, "2", "123456789", L8},
      {1, 13, "2", "a b-c", ""},
      {1, 14, "1", "abcd", ""},
      {1, 14, "2", "abcde", L4},
      {1, 15, "1", std::string(25, 'x'), ""},
      {1, 15, "1", std::string(26, 'x'), L25},
  }));
}

TEST_F(SeaeTest, LineCarriesFileLineAndFieldNumbers) {
  std::vector<std::string> r = Registro2();
  r[4] = "x";
  // The file number is printed as two digits and the line number as given, and the message follows
  // the field number with a single separator.
  EXPECT_EQ(Valida(2, 123456, 5, r), "ErrSea|02|123456|5|Dato debe contener solo numeros.");
  std::vector<std::string> r1 = Registro1();
  r1[14] = std::string(26, 'x');
  // Length messages that carry no value end the line at their final point.
  EXPECT_EQ(Valida(1, 1, 15, r1), "ErrSea|01|1|15|Longitud de dato errado  (max 25).");
}

TEST_F(SeaeTest, UnknownFilesAndFieldsPassAnything) {
  struct Desconocido {
    int16_t archivo, campo;
  };
  // File numbers other than 1 and 2, and field numbers outside 1 to 15 (1 to 7 for file 2), return
  // "" whatever the record holds.
  for (const Desconocido d : {Desconocido{3, 1}, Desconocido{0, 1}, Desconocido{-1, 1}, Desconocido{1, 16},
                              Desconocido{1, 0}, Desconocido{1, -3}, Desconocido{2, 8}, Desconocido{2, 0}}) {
    std::vector<std::string> r(20, "");
    EXPECT_EQ(Valida(d.archivo, 1, d.campo, r), "") << d.archivo << "/" << d.campo;
  }
}

TEST_F(SeaeTest, ShortRecordReadsMissingFieldsAsEmpty) {
  // A three-field record: fields past its end are read as empty, and the vector is never enlarged
  // to reach them.
  std::vector<std::string> r = {kRuc, "202403", "01/15/2020"};
  EXPECT_EQ(Valida(1, 7, 4, r), Linea(1, 4, N1));
  EXPECT_EQ(Valida(1, 7, 9, r), "");  // no field 8: C8 is not "1"
  EXPECT_EQ(Valida(1, 7, 12, r), Linea(1, 12, F1));
  EXPECT_EQ(Valida(1, 7, 7, r), Linea(1, 7, V1));
  EXPECT_EQ(r.size(), 3u);
  std::vector<std::string> vacio;
  // An empty record yields R1 for field 1, the same as an empty value.
  EXPECT_EQ(Valida(2, 7, 1, vacio), Linea(2, 1, R1));
}

}  // namespace
}  // namespace zev
