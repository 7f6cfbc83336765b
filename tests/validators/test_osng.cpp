// Field validator of source "027": the call frame, the check units and the
// column rules of its six files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// Put in the session by the fixture; the declarant columns accept only this text.
const std::string kRuc = "20600000005";  // the declarant

const std::string kNulo = "|Dato no puede ser nulo.";
const std::string kNoNumero = "|Dato no es valor numerico valido. Valor : ";
// kRucVacio ends in a blank and kRucVacio2 does not; which one a column gives is part of its rule
// (see kinds D and E).
const std::string kRucVacio = "|Nro RUC no puede ser vacio. ";
const std::string kRucVacio2 = "|Nro RUC no puede ser vacio.";
const std::string kRucAjeno = "|Nro RUC no corresponde a RAVARODUDE. Valor : ";
const std::string kRucInvalido = "|Nro RUC invalido. Valor : ";
const std::string kNoValido = "|Dato no valido. Valor : ";
const std::string kNoFecha = "|No es una fecha valida. Valor : ";
const std::string kMes = "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : ";
const std::string kDia = "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : ";
// Unlike the other date messages, the future one quotes no value.
const std::string kFutura = "|No se permiten fechas futuras.";
const std::string kFormatoFecha = "|Formato de fecha no es Valido. Valor : ";

using Caso = test::CasoCampo;

// What a column of a file runs, as the tests see it: D declarant RUC, E the
// same with the empty message without trailing blank, G another party's RUC,
// L/V/O required text / with value / optional text of at most n, N whole
// number of n digits, d DEC(6,1), M DEC(10,2), F date, C catalogue code of
// table n.
struct Columna {
  // One of the letters listed above; Sondeo fails the test on any other.
  char tipo;
  // Length, digit count or catalogue table; left 0 for the kinds that take no parameter (D, E, G,
  // d, M, F).
  int n = 0;
};

// Long quotes no value; LongV is followed by the rejected text.
std::string Long(int n) { return "|Longitud de dato errado  (max " + std::to_string(n) + ")."; }
std::string LongV(int n) { return "|Longitud de dato errado  (max " + std::to_string(n) + "). Valor : "; }

class OsngTest : public test::PruebaValidador {
 protected:
  OsngTest();

  // The error line of field nCampo of file nArchivo, line 12, of a record of
  // 40 fields "x" with that field set to `valor`.
  std::string Campo(int16_t nArchivo, int16_t nCampo, const std::string& valor);
  static std::string Linea(int16_t nArchivo, int16_t nCampo, const std::string& mensaje);
  void Verifica(int16_t nArchivo, const std::vector<Caso>& casos);
  // Every column probed with the cases of its kind; fields past the last
  // column and field 0 pass.
  void VerificaArchivo(int16_t nArchivo, const std::vector<Columna>& columnas);
  // A record of the first probe value of each column passes whole.
  void RegistroValido(int16_t nArchivo, const std::vector<Columna>& columnas);
};

// 03/20/2020 is "today" of the date checks.
OsngTest::OsngTest() : PruebaValidador(FechaHora{2020, 3, 20}) {
  sesion_.sRucUsuario = kRuc;
  // Rows of table, code, text. Tables "022" and "024" also list "X", yet the probes in Sondeo
  // expect "X" refused, so a code must be both listed and one of the two the column admits.
  catalogo_.Carga({{"015", "01", "x"},
                   {"022", "N", "No"},
                   {"022", "S", "Si"},
                   {"022", "X", "Otro"},
                   {"023", "N", "No"},
                   {"023", "S", "Si"},
                   {"024", "I", "I"},
                   {"024", "P", "P"},
                   {"024", "X", "X"},
                   {"025", "A", "x"}});
}

std::string OsngTest::Campo(int16_t nArchivo, int16_t nCampo, const std::string& valor) {
  // The record is rebuilt with 40 "x" fields on each call, so earlier rewrites and values do not
  // leak between cases.
  campos_.assign(40, "x");
  if (nCampo >= 1 && static_cast<size_t>(nCampo) <= campos_.size()) campos_[nCampo - 1] = valor;
  return Valida_OSNG(ctx_, nArchivo, 12, nCampo, campos_);
}

std::string OsngTest::Linea(int16_t nArchivo, int16_t nCampo, const std::string& mensaje) {
  // An empty message stands for a pass, so it maps to the "" the validator returns.
  if (mensaje.empty()) return "";
  return test::LineaEsperada("ErrOsn", nArchivo, 12, nCampo, mensaje);
}

void OsngTest::Verifica(int16_t nArchivo, const std::vector<Caso>& casos) {
  for (const Caso& c : casos) {
    EXPECT_EQ(Campo(nArchivo, c.campo, c.valor), Linea(nArchivo, c.campo, c.mensaje))
        << "file " << nArchivo << " field " << c.campo << " value '" << c.valor << "'";
  }
}

// Cases that tell every unit from the others, with its parameters.
std::vector<Caso> Sondeo(int16_t campo, const Columna& col) {
  const int n = col.n;
  // n + 1 letters, the shortest text over the length limit of L, V and O.
  const std::string largo(static_cast<size_t>(n + 1), 'a');
  switch (col.tipo) {
    case 'D':
      // Only kRuc passes. "-" and a well-formed RUC of someone else both get kRucAjeno, and ""
      // gets the message with the trailing blank.
      return {{campo, kRuc, ""},
              {campo, "", kRucVacio},
              {campo, "-", kRucAjeno + "-"},
              {campo, "20123456786", kRucAjeno + "20123456786"}};
    case 'E':  // declarant RUC, empty message without the trailing blank
      return {{campo, kRuc, ""}, {campo, "", kRucVacio2}, {campo, "-", kRucAjeno + "-"}};
    case 'G':
      // A lone "-" passes as another party's RUC, and so does a RUC beginning with 1.
      // "20600000006" is refused by the RUC check.
      return {{campo, "-", ""},
              {campo, "10123456781", ""},
              {campo, "", kRucVacio2},
              {campo, "20600000006", kRucInvalido + "20600000006"}};
    case 'L':
      // Length before blank: n + 1 blanks get the length message, while two blanks within the
      // limit get kNulo.
      return {{campo, std::string(static_cast<size_t>(n), 'a'), ""},
              {campo, "  ", kNulo},
              {campo, largo, Long(n)},
              {campo, std::string(static_cast<size_t>(n + 1), ' '), Long(n)}};
    case 'V':
      // Same order as L, but the length message quotes the text.
      return {{campo, std::string(static_cast<size_t>(n), 'a'), ""},
              {campo, " ", kNulo},
              {campo, largo, LongV(n) + largo}};
    case 'O':
      // Optional: empty and blank pass, only the length is enforced.
      return {{campo, "", ""},
              {campo, "  ", ""},
              {campo, std::string(static_cast<size_t>(n), 'a'), ""},
              {campo, largo, Long(n)}};
    case 'N': {
      const std::string nueve(static_cast<size_t>(n), '9');
      // The minus sign is not counted: "-" plus n nines passes and n + 1 digits fail, with or
      // without the sign, quoting the value.
      return {{campo, nueve, ""},
              {campo, "-" + nueve, ""},
              {campo, nueve + "9", LongV(n) + nueve + "9"},
              {campo, "-" + nueve + "9", LongV(n) + "-" + nueve + "9"},
              {campo, "", kNulo},
              {campo, "1.5", kNoNumero + "1.5"}};
    }
    case 'd':  // DEC(6,1)
      // At most five digits before the point and one after: "123456" has six integer digits and
      // "1.25" two decimals, both length errors; a comma is not a number.
      return {{campo, "12345.6", ""},
              {campo, "-12345.6", ""},
              {campo, "123456", "|Longitud de dato errado  (max 6,1). Valor : 123456"},
              {campo, "1.25", "|Longitud de dato errado  (max 6,1). Valor : 1.25"},
              {campo, "", kNulo},
              {campo, "1,5", kNoNumero + "1,5"}};
    case 'M':  // DEC(10,2)
      // At most eight digits before the point and two after: "123456789" and "1.234" are length
      // errors.
      return {{campo, "12345678.12", ""},
              {campo, "-12345678.12", ""},
              {campo, "123456789", "|Longitud de dato errado  (max 10,2). Valor : 123456789"},
              {campo, "1.234", "|Longitud de dato errado  (max 10,2). Valor : 1.234"},
              {campo, "", kNulo},
              {campo, "1,5", kNoNumero + "1,5"}};
    case 'F':
      return {{campo, "01/15/2010", ""},
              {campo, "", kNulo},
              {campo, "hoy", kNoFecha + "hoy"},
              {campo, "13/01/2010", kMes + "13/01/2010"},
              {campo, "03/21/2020", kFutura}};
    case 'C':  // catalogue codes: table "022"/"023" admit N and S, "024" I and P
    {
      const bool ip = col.n == 24;
      return {{campo, ip ? "P" : "S", ""},
              {campo, ip ? "I" : "N", ""},
              {campo, "X", kNoValido + "X"},
              {campo, ip ? "N" : "I", kNoValido + (ip ? "N" : "I")},
              {campo, ip ? "p" : "s", kNoValido + (ip ? "p" : "s")},
              {campo, "", kNulo}};
    }
    default:
      // Returns no cases, so the column goes unchecked apart from this failure.
      ADD_FAILURE() << "unknown column kind " << col.tipo;
      return {};
  }
}

void OsngTest::VerificaArchivo(int16_t nArchivo, const std::vector<Columna>& columnas) {
  // Column i of the list is field i + 1 of the file.
  for (size_t i = 0; i < columnas.size(); ++i)
    Verifica(nArchivo, Sondeo(static_cast<int16_t>(i + 1), columnas[i]));
  // Past the last column, and field 0, nothing is checked.
  const auto tras = static_cast<int16_t>(columnas.size() + 1);
  EXPECT_EQ(Campo(nArchivo, tras, ""), "") << "file " << nArchivo;
  EXPECT_EQ(Campo(nArchivo, tras + 1, ""), "") << "file " << nArchivo;
  EXPECT_EQ(Campo(nArchivo, 0, ""), "") << "file " << nArchivo;
}

void OsngTest::RegistroValido(int16_t nArchivo, const std::vector<Columna>& columnas) {
  std::vector<std::string> r;
  // The field number passed is irrelevant here; the first case of every kind is a passing one, and
  // only its value is taken.
  for (const Columna& c : columnas) r.push_back(Sondeo(1, c).front().valor);
  for (size_t i = 0; i < columnas.size(); ++i)
    EXPECT_EQ(Valida_OSNG(ctx_, nArchivo, 3, static_cast<int16_t>(i + 1), r), "") << "field " << i + 1;
}

// Fifteen columns: the declarant RUC first, a whole number of 12 digits at 9, two DEC(6,1) at 10
// and 11, a date at 12 and another party's RUC at 13.
const std::vector<Columna> kColumnas1 = {
    {'D'},     {'L', 5}, {'L', 5}, {'L', 3}, {'L', 7}, {'L', 7},   {'L', 15}, {'L', 20},
    {'N', 12}, {'d'},    {'d'},    {'F'},    {'G'},    {'L', 200}, {'L', 20},
};
// Same layout as file 1 except kind E in the first column.
const std::vector<Columna> kColumnas2 = {
    {'E'},     {'L', 5}, {'L', 5}, {'L', 3}, {'L', 7}, {'L', 7},   {'L', 15}, {'L', 20},
    {'N', 12}, {'d'},    {'d'},    {'F'},    {'G'},    {'L', 200}, {'L', 20},
};
const std::vector<Columna> kColumnas3 = {
    {'D'},    {'G'},     {'L', 200}, {'L', 5},  {'L', 5}, {'L', 3}, {'L', 7},
    {'L', 7}, {'L', 15}, {'L', 20},  {'N', 12}, {'F'},    {'L', 5}, {'L', 20},
};
// Twenty-six columns, with the catalogue codes of tables "022" and "023" at 25 and 26.
const std::vector<Columna> kColumnas4 = {
    {'D'},     {'G'}, {'O', 200}, {'L', 100}, {'G'},     {'L', 200}, {'M'},     {'F'},      {'M'},
    {'F'},     {'M'}, {'F'},      {'M'},      {'M'},     {'F'},      {'L', 50}, {'L', 100}, {'L', 100},
    {'L', 15}, {'G'}, {'L', 200}, {'N', 11},  {'V', 50}, {'V', 20},  {'C', 22}, {'C', 23},
};
// Thirty-four columns, with table "024" at 6 and tables "022" and "023" at 28 and 29.
const std::vector<Columna> kColumnas5 = {
    {'D'},      {'G'},     {'L', 200}, {'L', 15},  {'L', 200}, {'C', 24}, {'G'},      {'L', 200}, {'G'},
    {'L', 200}, {'V', 14}, {'M'},      {'F'},      {'M'},      {'F'},     {'M'},      {'F'},      {'M'},
    {'M'},      {'F'},     {'L', 50},  {'L', 100}, {'L', 100}, {'L', 50}, {'L', 16},  {'L', 50},  {'V', 20},
    {'C', 22},  {'C', 23}, {'d'},      {'d'},      {'L', 100}, {'G'},     {'L', 200},
};
// Seventeen columns, with tables "022" and "023" at 16 and 17.
const std::vector<Columna> kColumnas6 = {
    {'D'},    {'L', 15}, {'G'}, {'L', 200}, {'G'},     {'L', 200}, {'G'},     {'L', 200}, {'M'},
    {'L', 8}, {'L', 8},  {'F'}, {'L', 50},  {'V', 50}, {'V', 20},  {'C', 22}, {'C', 23},
};

TEST_F(OsngTest, UnknownFileNumbersPassEverything) {
  // File numbers with no rules return "" whatever the field holds.
  for (int16_t archivo : {0, 7, -1, 100})
    for (int16_t campo : {1, 2, 9, 12}) EXPECT_EQ(Campo(archivo, campo, ""), "") << archivo << " " << campo;
}

TEST_F(OsngTest, ErrorLineLayout) {
  std::vector<std::string> r(15, "x");
  r[2] = "123456789";
  // The file is padded to two digits, while the line and field are printed as is.
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 12, 3, r), "ErrOsn|01|12|3|Longitud de dato errado  (max 5).");
  EXPECT_EQ(Valida_OSNG(ctx_, 2, 123456, 3, r), "ErrOsn|02|123456|3|Longitud de dato errado  (max 5).");
}

TEST_F(OsngTest, FieldPastTheEndOfTheRecordReadsEmpty) {
  // A record with one field: a field past its end reads as empty and gets that column's empty
  // message. Field 13 is kind G and gets kRucVacio2; field 1 of an empty vector gets kRucVacio.
  // The vector is not grown.
  std::vector<std::string> r = {kRuc};
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 1, 2, r), "ErrOsn|01|1|2" + kNulo);
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 1, 13, r), "ErrOsn|01|1|13" + kRucVacio2);
  std::vector<std::string> vacio;
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 1, 1, vacio), "ErrOsn|01|1|1" + kRucVacio);
  EXPECT_TRUE(vacio.empty());
}

TEST_F(OsngTest, RucUnits) {
  // Field 1 treats blanks as empty, but a leading blank before kRuc makes it someone else's. Field
  // 13 accepts "-" only exactly: " - " and "--" are refused by the RUC check, as are a RUC
  // beginning with 3 and one of ten digits.
  Verifica(1, {
                  {1, kRuc, ""},
                  {1, "", kRucVacio},
                  {1, "   ", kRucVacio},
                  {1, " " + kRuc, kRucAjeno + " " + kRuc},
                  {1, "20600000006", kRucAjeno + "20600000006"},
                  {13, "-", ""},
                  {13, "20123456786", ""},
                  {13, " ", kRucVacio2},
                  {13, " - ", kRucInvalido + " - "},
                  {13, "--", kRucInvalido + "--"},
                  {13, "30123456786", kRucInvalido + "30123456786"},
                  {13, "2012345678", kRucInvalido + "2012345678"},
              });
}

// Even when the value equals the session RUC, a RUC the check refuses gets kRucInvalido instead of
// passing.
TEST_F(OsngTest, DeclarantRucThatFailsTheCheckIsStillInvalid) {
  sesion_.sRucUsuario = "20600000006";  // never accepted at sign-in
  Verifica(1, {{1, "20600000006", kRucInvalido + "20600000006"}});
}

TEST_F(OsngTest, TextUnitsTestTheLengthBeforeTheBlank) {
  // Blanks count toward the length and are not trimmed: six blanks exceed 5, and " a " fits field
  // 4's limit of 3.
  Verifica(1, {
                  {2, "abcde", ""},
                  {2, "abcdef", Long(5)},
                  {2, "      ", Long(5)},
                  {2, "   ", kNulo},
                  {2, "", kNulo},
                  {4, "abcd", Long(3)},
                  {4, " a ", ""},
                  {14, std::string(200, ' '), kNulo},
                  {14, std::string(201, ' '), Long(200)},
              });
}

TEST_F(OsngTest, WholeNumberUnit) {
  // A minus sign is allowed once and only in front. The length is tested first: "1234567890123a"
  // gets the length message, not the numeric one. Blank-only text is null, and a point, comma or
  // letter is not a number.
  Verifica(1, {
                  {9, "123456789012", ""},
                  {9, "-123456789012", ""},
                  {9, "0", ""},
                  {9, "1234567890123", LongV(12) + "1234567890123"},
                  {9, "-1234567890123", LongV(12) + "-1234567890123"},
                  {9, "-12-3", kNoNumero + "-12-3"},
                  {9, "-" + std::string(20, '-'), kNoNumero + "-" + std::string(20, '-')},
                  {9, "12-3", kNoNumero + "12-3"},
                  {9, "", kNulo},
                  {9, "   ", kNulo},
                  {9, "12.5", kNoNumero + "12.5"},
                  {9, "1,5", kNoNumero + "1,5"},
                  {9, "abc", kNoNumero + "abc"},
                  {9, "1234567890123a", LongV(12) + "1234567890123a"},
              });
}

TEST_F(OsngTest, DecimalUnitSixOne) {
  // The length message of DEC(6,1), quoting the value.
  const std::string m = "|Longitud de dato errado  (max 6,1). Valor : ";
  // Six integer digits fail with or without a sign. A bare trailing point, a second point, an
  // inner or doubled minus, and a comma are not numbers.
  Verifica(1, {
                  {10, "12345.6", ""},
                  {10, "-12345.6", ""},
                  {10, "12345", ""},
                  {10, "-12345", ""},
                  {10, "-123456", m + "-123456"},
                  {10, "0.5", ""},
                  {10, "123456", m + "123456"},
                  {10, "-1234567", m + "-1234567"},
                  {10, "123456.1", m + "123456.1"},
                  {10, "1.25", m + "1.25"},
                  {10, "1.", kNoNumero + "1."},
                  {10, "1.2.3", kNoNumero + "1.2.3"},
                  {10, "", kNulo},
                  {10, "  ", kNulo},
                  {10, "1-2", kNoNumero + "1-2"},
                  {10, "--1", kNoNumero + "--1"},
                  {10, "1,5", kNoNumero + "1,5"},
                  {11, "1a", kNoNumero + "1a"},
              });
}

TEST_F(OsngTest, DateUnit) {
  campos_.assign(15, "x");
  // Today is 03/20/2020: it passes and the next day is future. A first place of 13 or 31, or a
  // year first, gets the month message. A one-digit month also gets kMes here. Dashes are
  // accepted.
  Verifica(1, {
                  {12, "01/15/2010", ""},
                  {12, "03/20/2020", ""},  // today
                  {12, "03/21/2020", kFutura},
                  {12, "12/31/2099", kFutura},
                  {12, "", kNulo},
                  {12, "   ", kNulo},
                  {12, "abc", kNoFecha + "abc"},
                  {12, "02/30/2010", kNoFecha + "02/30/2010"},
                  {12, "13/01/2010", kMes + "13/01/2010"},
                  {12, "31/12/2010", kMes + "31/12/2010"},
                  {12, "2010/01/15", kMes + "2010/01/15"},
                  {12, " 0132/01/15", kDia + " 0132/01/15"},  // characters 4-5 read 32
                  {12, "1/15/2010", kMes + "1/15/2010"},
                  {12, "01-15-2010", ""},
              });
}

TEST_F(OsngTest, DateIsRewrittenInPlaceButReportedAsReceived) {
  std::vector<std::string> r(15, "x");
  r[11] = "01-15-2010";
  // The dashes are replaced by slashes in the caller's record.
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 4, 12, r), "");
  EXPECT_EQ(r[11], "01/15/2010");
  r[11] = "04-15-2020";
  // The record is rewritten before the future test fails, so it keeps the slash form.
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 4, 12, r), "ErrOsn|01|4|12" + kFutura);
  EXPECT_EQ(r[11], "04/15/2020");
  r[11] = "1.5.2010";  // a date, but not of ten characters
  // Not ten characters long: the format message quotes the text and the record is left unchanged.
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 4, 12, r), "ErrOsn|01|4|12" + kFormatoFecha + "1.5.2010");
  EXPECT_EQ(r[11], "1.5.2010");
}

TEST_F(OsngTest, TodayComesFromTheClock) {
  std::vector<std::string> r(15, "x");
  r[11] = "03/21/2020";
  // The date passes or fails depending on reloj_, which Fijar resets between calls; each call
  // reads it afresh.
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 4, 12, r), "ErrOsn|01|4|12" + kFutura);
  reloj_.Fijar(FechaHora{2020, 3, 21});
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 4, 12, r), "");
  reloj_.Fijar(FechaHora{2021, 1, 1});
  r[11] = "12/31/2020";
  EXPECT_EQ(Valida_OSNG(ctx_, 1, 4, 12, r), "");
}

TEST_F(OsngTest, File1) {
  VerificaArchivo(1, kColumnas1);
  RegistroValido(1, kColumnas1);
}

TEST_F(OsngTest, File2DiffersOnlyInTheEmptyRucMessage) {
  VerificaArchivo(2, kColumnas2);
  RegistroValido(2, kColumnas2);
  // Field 1 of file 1 gives kRucVacio with its trailing blank, while field 1 of file 2 gives
  // kRucVacio2. Field 13 (kind G) gives kRucVacio2 in both files.
  EXPECT_EQ(Campo(1, 1, ""), Linea(1, 1, kRucVacio));
  EXPECT_EQ(Campo(2, 1, ""), Linea(2, 1, kRucVacio2));
  EXPECT_EQ(Campo(2, 13, ""), Linea(2, 13, kRucVacio2));
}

TEST_F(OsngTest, File3) {
  VerificaArchivo(3, kColumnas3);
  RegistroValido(3, kColumnas3);
  // Each empty-RUC message spelling, plus the length limit of field 6 (kind L, 3).
  Verifica(3, {{1, "", kRucVacio}, {2, "", kRucVacio2}, {6, "abcd", Long(3)}});
}

TEST_F(OsngTest, File4) {
  VerificaArchivo(4, kColumnas4);
  RegistroValido(4, kColumnas4);
  const std::string t51(51, 'a');
  // Blanks count toward field 3's length even though empty is accepted there. Field 16 (L) quotes
  // no value, field 23 (V) does.
  Verifica(4, {
                  {3, std::string(201, ' '), Long(200)},
                  {16, t51, Long(50)},
                  {23, t51, LongV(50) + t51},
                  {2, " - ", kRucInvalido + " - "},
                  {20, "", kRucVacio2},
              });
}

TEST_F(OsngTest, WholeNumberOfElevenDigits) {
  // Twelve blanks exceed eleven characters, so they get the length message before any null test.
  Verifica(4, {
                  {22, "12345678901", ""},
                  {22, "-12345678901", ""},
                  {22, "123456789012", LongV(11) + "123456789012"},
                  {22, "-123456789012", LongV(11) + "-123456789012"},
                  {22, "-1-", kNoNumero + "-1-"},
                  {22, "-123456789012345-", kNoNumero + "-123456789012345-"},
                  {22, "1.0", kNoNumero + "1.0"},
                  {22, "", kNulo},
                  {22, std::string(12, ' '), LongV(11) + std::string(12, ' ')},
              });
}

TEST_F(OsngTest, DecimalUnitTenTwo) {
  const std::string m = "|Longitud de dato errado  (max 10,2). Valor : ";
  // A leading blank makes nine characters before the point and fails the length test. Two points
  // are not a number, with any digits after them.
  Verifica(4, {
                  {7, "12345678.12", ""},
                  {7, "-12345678.12", ""},
                  {7, "12345678", ""},
                  {7, "-12345678", ""},
                  {7, "123456789", m + "123456789"},
                  {7, "-123456789", m + "-123456789"},
                  {7, "123456789.1", m + "123456789.1"},
                  {7, "123.456", m + "123.456"},
                  {7, " 12345678", m + " 12345678"},
                  {7, "1,5", kNoNumero + "1,5"},
                  {7, "1.2.3", kNoNumero + "1.2.3"},
                  {7, "1.2.345", kNoNumero + "1.2.345"},
                  {7, "", kNulo},
              });
}

// The catalogue columns with other catalogues than the fixture's.
TEST_F(OsngTest, CatalogueCodes) {
  struct CasoCatalogo {
    // The rows loaded for the case; the fixture's catalogue is replaced.
    std::vector<std::vector<std::string>> filas;
    std::string valor;
    std::string mensaje;
  };
  // Field 25 of file 4 reads table "022". Table "022 " with a trailing blank is a different table,
  // so its single row leaves "022" unlisted and "S" passes.
  const std::vector<CasoCatalogo> casos = {
      // No row of table "022": every text passes.
      {{{"023", "N", "x"}}, "S", ""},
      {{{"023", "N", "x"}}, "Q", ""},
      {{{"023", "N", "x"}}, "", ""},
      {{}, "Q", ""},
      // Only other codes: "N" and "S" fail too.
      {{{"022", "A", "x"}, {"022", "B", "x"}}, "S", kNoValido + "S"},
      {{{"022", "A", "x"}, {"022", "B", "x"}}, "A", kNoValido + "A"},
      {{{"022", "A", "x"}}, " ", kNulo},
      // Only "N" listed.
      {{{"022", "N", "x"}}, "N", ""},
      {{{"022", "N", "x"}}, "S", kNoValido + "S"},
      // Only the first block of rows of the table is scanned.
      {{{"022", "N", "x"}, {"023", "S", "x"}, {"022", "S", "x"}}, "S", kNoValido + "S"},
      {{{"021", "S", "x"}, {"022", "N", "x"}, {"023", "S", "x"}, {"022", "S", "x"}}, "N", ""},
      // Rows keep their exact text.
      {{{"022", "S ", "x"}}, "S", kNoValido + "S"},
      {{{"022 ", "S", "x"}}, "S", ""},
  };
  for (const CasoCatalogo& c : casos) {
    // Emptied first so the rows of earlier cases do not accumulate.
    catalogo_ = Catalogo();
    catalogo_.Carga(c.filas);
    EXPECT_EQ(Campo(4, 25, c.valor), Linea(4, 25, c.mensaje)) << "value '" << c.valor << "'";
  }
}

// Each catalogue column reads its own table: "022" lists only N, "023" only
// S, "024" only I.
TEST_F(OsngTest, CatalogueColumnsReadTheirOwnTable) {
  catalogo_ = Catalogo();
  catalogo_.Carga({{"022", "N", "x"}, {"023", "S", "x"}, {"024", "I", "x"}});
  struct ColumnaCatalogo {
    int16_t archivo, campo;
    std::string listado, ausente;
  };
  // listado is the code loaded for the column's table, and ausente the other code of the same
  // pair, which is then missing.
  const std::vector<ColumnaCatalogo> columnas = {
      {4, 25, "N", "S"}, {4, 26, "S", "N"}, {5, 6, "I", "P"},  {5, 28, "N", "S"},
      {5, 29, "S", "N"}, {6, 16, "N", "S"}, {6, 17, "S", "N"},
  };
  for (const ColumnaCatalogo& c : columnas)
    Verifica(c.archivo, {{c.campo, c.listado, ""}, {c.campo, c.ausente, kNoValido + c.ausente}});
}

TEST_F(OsngTest, CatalogueNotLoadedPassesEverything) {
  catalogo_ = Catalogo();
  // With no rows loaded even "" passes: no null message is given.
  Verifica(4, {{25, "Q", ""}, {26, "", ""}});
}

TEST_F(OsngTest, File5) {
  VerificaArchivo(5, kColumnas5);
  RegistroValido(5, kColumnas5);
  Verifica(5, {
                  {30, "12345.6", ""},
                  {31, "1.25", "|Longitud de dato errado  (max 6,1). Valor : 1.25"},
                  {12, "-123456789", "|Longitud de dato errado  (max 10,2). Valor : -123456789"},
                  {6, "i", kNoValido + "i"},
                  {33, " - ", kRucInvalido + " - "},
                  {13, "   ", kNulo},
              });
}

TEST_F(OsngTest, File5TypeCodeNeedsTable024) {
  catalogo_ = Catalogo();
  catalogo_.Carga({{"022", "N", "x"}, {"024", "X", "x"}, {"024", "P", "x"}});
  // With "024" listing X and P, "X" is still refused and "I" is missing. Field 29 passes "Q"
  // because table "023" has no rows.
  Verifica(
      5, {{6, "P", ""}, {6, "I", kNoValido + "I"}, {6, "X", kNoValido + "X"}, {28, "N", ""}, {29, "Q", ""}});
  catalogo_ = Catalogo();
  catalogo_.Carga({{"022", "N", "x"}});
  // No "024" rows at all: field 6 accepts both empty text and "X".
  Verifica(5, {{6, "", ""}, {6, "X", ""}});
}

TEST_F(OsngTest, File6) {
  VerificaArchivo(6, kColumnas6);
  RegistroValido(6, kColumnas6);
  const std::string t51(51, 'a');
  Verifica(6, {
                  {10, "123456789", Long(8)},
                  {11, "abc-.xyz", ""},
                  {13, t51, Long(50)},
                  {14, t51, LongV(50) + t51},
                  {2, std::string(15, ' '), kNulo},
                  {16, "n", kNoValido + "n"},
              });
}

}  // namespace
}  // namespace zev
