// Field validator of source "022".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

class NtrTest : public test::PruebaValidador {
 protected:
  // The error line for the value placed at field nCampo of a record of
  // `ancho` fields (the other fields hold "x").
  std::string Valida(int16_t nArchivo, int16_t nCampo, const std::string& valor, size_t ancho = 12,
                     int32_t nLinea = 3) {
    // Every call rebuilds the whole record from "x", so a date rewritten by an earlier call never
    // carries into the next case, and campos_ can still be inspected after the call.
    campos_.assign(ancho, "x");
    // Field numbers count from 1. A number of 0, a negative one or one past `ancho` places the
    // value nowhere, and the validator then sees only "x" fields.
    if (nCampo >= 1 && static_cast<size_t>(nCampo) <= ancho) campos_[nCampo - 1] = valor;
    // campos_ itself is handed over, so a rewrite made by Valida_NTR stays visible to the test
    // afterwards.
    return Valida_NTR(ctx_, nArchivo, nLinea, nCampo, campos_);
  }

  // The expected text has the form "ErrNtr|01|1234567|12|Dato no puede ser nulo.", with the file
  // padded to two digits, so each message starts with the "|" that follows the field number.
  static std::string Linea(int archivo, int campo, const std::string& mensaje, int linea = 3) {
    return test::LineaEsperada("ErrNtr", archivo, linea, campo, mensaje);
  }

  // FechaDesdeHoy gives the date a number of days from today, so Hoy must pass and Manana must
  // draw the future-date message.
  std::string Hoy() const { return FechaDesdeHoy(0); }
  std::string Manana() const { return FechaDesdeHoy(1); }
};

const char* const kNulo = "|Dato no puede ser nulo.";
const char* const kDni = "|Longitud de dato errado (DNI 8) .";
const char* const kCorreo = "|No es un correo con formato valido.";

// Every text field: its limit, counted in characters with blanks, is tested
// before the required test.
TEST_F(NtrTest, TextFieldsCheckTheirLengthThenThatTheyAreNotBlank) {
  // The message text varies per field, for example in the spacing before "(max": the first three
  // fields of file 1 use two spaces, so every case states its own message.
  struct Caso {
    int16_t archivo;
    int16_t campo;
    size_t maximo;
    const char* mensaje;
  };
  const Caso casos[] = {
      {1, 1, 100, "|Longitud de dato errado  (max 100)."},
      {1, 2, 50, "|Longitud de dato errado  (max 50)."},
      {1, 3, 100, "|Longitud de dato errado  (max 100)."},
      {1, 6, 150, "|Longitud de dato errado (max 150) ."},
      {1, 7, 10, "|Longitud de dato errado (max 10) ."},
      {1, 9, 150, "|Longitud de dato errado (max 150) ."},
      {1, 10, 20, "|Longitud de dato errado (max 20) ."},
      {1, 12, 20, "|Longitud de dato errado (max 20) ."},
      {2, 1, 100, "|Longitud de dato errado (max 100) ."},
      {2, 2, 100, "|Longitud de dato errado (max 100) ."},
      {2, 3, 15, "|Longitud de dato errado (max 15) ."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "file " << c.archivo << " field " << c.campo);
    // Records of file 1 have 12 fields and records of file 2 have 4, enough to hold the highest
    // field tested in each.
    const size_t ancho = c.archivo == 1 ? 12 : 4;
    EXPECT_EQ(Valida(c.archivo, c.campo, std::string(c.maximo, 'a'), ancho), "");
    // Leading and trailing blanks count toward the limit: for a limit of 10 this is " a", 7 'b'
    // and " ", 10 characters in all, which passes because it is not all blank.
    EXPECT_EQ(Valida(c.archivo, c.campo, " a" + std::string(c.maximo - 3, 'b') + " ", ancho), "");
    EXPECT_EQ(Valida(c.archivo, c.campo, std::string(c.maximo + 1, 'a'), ancho),
              Linea(c.archivo, c.campo, c.mensaje));
    // A value that is all blank but over the limit gets the length message and not the null one,
    // which shows the length test runs first.
    EXPECT_EQ(Valida(c.archivo, c.campo, std::string(c.maximo + 1, ' '), ancho),
              Linea(c.archivo, c.campo, c.mensaje));
    // A value of blanks within the limit counts as no value.
    EXPECT_EQ(Valida(c.archivo, c.campo, std::string(c.maximo, ' '), ancho), Linea(c.archivo, c.campo, kNulo));
    EXPECT_EQ(Valida(c.archivo, c.campo, "", ancho), Linea(c.archivo, c.campo, kNulo));
  }
}

TEST_F(NtrTest, IdentityDocumentNeedsExactlyEightCharactersNotAllBlank) {
  // A value is exactly eight characters of any kind, not all blank. An empty value or seven blanks
  // fails on length before the blank test, so it gets the DNI message, while eight blanks get the
  // null message.
  struct Caso {
    const char* valor;
    const char* mensaje;  // "" = passes
  };
  const Caso casos[] = {
      {"12345678", ""}, {"AB-4 x.z", ""},    {" 1234567", ""},      {"        ", kNulo},
      {"1234567", kDni}, {"123456789", kDni}, {"", kDni},            {"       ", kDni},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    // An empty C string in mensaje means the value must pass, so the expected line is "".
    const std::string esperado = *c.mensaje ? Linea(1, 4, c.mensaje) : "";
    EXPECT_EQ(Valida(1, 4, c.valor), esperado);
  }
}

TEST_F(NtrTest, EmailIsOptionalButNeedsAnAtSignAfterTheFirstCharacter) {
  struct Caso {
    std::string valor;
    std::string mensaje;  // "" = passes
  };
  const std::string m30 = "|Longitud de dato errado (max 30) .";
  // An empty value passes, but three blanks are not taken as empty. "@@" passes because it has an
  // "@" after the first character, while "@abc" fails because its only "@" is first. Past 30
  // characters, even all blank, the length message wins.
  const Caso casos[] = {
      {"", ""},
      {"a@b", ""},
      {"@@", ""},
      {"nombre.apellido@dominio.com.pe", ""},  // 30 characters
      {"@abc", kCorreo},
      {"abc", kCorreo},
      {"   ", kCorreo},
      {"nombre.apellido@dominio.com.pe1", m30},
      {std::string(31, ' '), m30},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("'" + c.valor + "'");
    const std::string esperado = c.mensaje.empty() ? "" : Linea(1, 8, c.mensaje);
    EXPECT_EQ(Valida(1, 8, c.valor), esperado);
  }
}

TEST_F(NtrTest, DateFieldsOfBothFiles) {
  const std::string f1 = "|No es una fecha valida. Valor : ";
  const std::string f2 = "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : ";
  const std::string f3 = "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : ";
  const std::string f4 = "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : ";
  const std::string f5 = "|Formato de fecha no es Valido. Valor : ";
  struct Caso {
    std::string valor;
    std::string mensaje;  // "" = passes
  };
  // The same cases run for every date field. A leap day passes, and the message quotes the value
  // as given; an empty value leaves only the message prefix.
  const Caso casos[] = {
      {Hoy(), ""},
      {"02/29/2020", ""},
      {"01/01/1990", ""},
      {Manana(), f4 + Manana()},
      {"01/01/2999", f4 + "01/01/2999"},
      {"02/30/2020", f1 + "02/30/2020"},
      {"13/13/2020", f1 + "13/13/2020"},
      {"", f1},
      {"abc", f1 + "abc"},
      {"2020-01-05x", f1 + "2020-01-05x"},
      // Read day first when the month-first reading names no date.
      {"13/05/2020", f2 + "13/05/2020"},
      {"2020/01/05", f2 + "2020/01/05"},
      // A month or day place that is no number fails its step.
      {"  1999/01/05", f2 + "  1999/01/05"},
      {"12/5/2020 ", f3 + "12/5/2020 "},
      // Recognised, but not ten characters.
      {"01/05/20", f5 + "01/05/20"},
      {"1/5/2020", f2 + "1/5/2020"},
      {"12/31/99", f5 + "12/31/99"},
  };
  const struct {
    int16_t archivo, campo;
    size_t ancho;
  } fechas[] = {{1, 5, 12}, {1, 11, 12}, {2, 4, 4}};
  for (const auto& d : fechas) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(testing::Message() << "file " << d.archivo << " field " << d.campo << " '" << c.valor << "'");
      const std::string esperado = c.mensaje.empty() ? "" : Linea(d.archivo, d.campo, c.mensaje);
      EXPECT_EQ(Valida(d.archivo, d.campo, c.valor, d.ancho), esperado);
    }
  }
}

// A ten-character date recognised in another form is written back into the
// record as mm/dd/yyyy, and the future-date message quotes it so.
TEST_F(NtrTest, DateIsRewrittenInTheRecord) {
  // A dash-separated date passes and is stored back into field 5 (index 4) with slashes.
  EXPECT_EQ(Valida(1, 5, "01-05-2020"), "");
  EXPECT_EQ(campos_[4], "01/05/2020");
  // " 1/05/2020" is ten characters with a leading blank and is stored as "01/05/2020".
  EXPECT_EQ(Valida(1, 11, " 1/05/2020"), "");
  EXPECT_EQ(campos_[10], "01/05/2020");
  // The future-date message quotes the rewritten form, not the dashes that were read.
  EXPECT_EQ(Valida(2, 4, "12-31-2999", 4),
            Linea(2, 4, "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2999"));
  EXPECT_EQ(campos_[3], "12/31/2999");
  // F1 quotes the text as read and leaves it alone.
  EXPECT_EQ(Valida(1, 5, "02-30-2020"), Linea(1, 5, "|No es una fecha valida. Valor : 02-30-2020"));
  EXPECT_EQ(campos_[4], "02-30-2020");
}

TEST_F(NtrTest, FieldsAndFilesWithoutRulesPassAnything) {
  // 200 blanks would break any length, null or date rule, so a "" result shows no rule ran.
  const std::string malo(200, ' ');
  struct Caso {
    int16_t archivo;
    int16_t campo;
  };
  // Field 13 of file 1 and fields 5 and 12 of file 2 lie past their rules. Files 0, -1, 3 and 22
  // have none at all.
  const Caso casos[] = {{1, 13}, {1, 0}, {1, -1}, {2, 5}, {2, 12}, {3, 1}, {3, 4}, {0, 1}, {-1, 1}, {22, 1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "file " << c.archivo << " field " << c.campo);
    std::vector<std::string> campos(14, malo);
    EXPECT_EQ(Valida_NTR(ctx_, c.archivo, 3, c.campo, campos), "");
    // An unchanged record shows that nothing was rewritten.
    EXPECT_EQ(campos, std::vector<std::string>(14, malo));
  }
}

TEST_F(NtrTest, ErrorLineCarriesFileLineAndFieldNumbers) {
  // The file is padded to two digits, but the line number is written as is.
  EXPECT_EQ(Valida(1, 12, "", 12, 1234567), "ErrNtr|01|1234567|12|Dato no puede ser nulo.");
  EXPECT_EQ(Valida(2, 3, std::string(16, '9'), 4, 1), "ErrNtr|02|1|3|Longitud de dato errado (max 15) .");
  // Only the named field is read: a bad neighbour does not matter.
  std::vector<std::string> campos(12, "");
  // Field 1 holds a text of 5 characters, within its 100 limit. The empty neighbours, such as
  // field 4, which would fail the DNI rule, are never consulted.
  campos[0] = "texto";
  EXPECT_EQ(Valida_NTR(ctx_, 1, 9, 1, campos), "");
}

// A field the record does not have reads as the empty text.
TEST_F(NtrTest, MissingFieldReadsEmpty) {
  std::vector<std::string> campos{"a", "b"};
  // Field 4 is missing, so it reads as "" and fails the exact-length DNI rule. The second
  // argument, 2, is the line number that the expected line carries.
  EXPECT_EQ(Valida_NTR(ctx_, 1, 2, 4, campos), Linea(1, 4, kDni, 2));
  EXPECT_EQ(Valida_NTR(ctx_, 1, 2, 11, campos), Linea(1, 11, "|No es una fecha valida. Valor : ", 2));
  // The optional e-mail field passes when missing, and the record is not padded out to the field
  // asked for.
  EXPECT_EQ(Valida_NTR(ctx_, 1, 2, 8, campos), "");
  EXPECT_EQ(campos, (std::vector<std::string>{"a", "b"}));
  std::vector<std::string> vacio;
  // An empty record makes field 1 of file 2 read as "", which draws the null message.
  EXPECT_EQ(Valida_NTR(ctx_, 2, 1, 1, vacio), Linea(2, 1, kNulo, 1));
}

}  // namespace
}  // namespace zev
