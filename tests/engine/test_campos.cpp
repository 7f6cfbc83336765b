/*
 * Tests the field checks that run on each column of a data file. FormatoCampo::Analiza cuts an
 * entry such as "DE00151ctd_bienes" into type code, null flag, length, sign flag and column name.
 * ValidaCampo returns a numeric error code for a value under the concept of the signed-in source.
 * CamposTest holds a Sesion and a ContextoCampo bound to it, and Concepto changes the session's
 * source and resets the context's cached concept before each case. Later groups check word-wide
 * fast paths against byte-by-byte references, the error and format texts, hostile inputs, and
 * catalogue checks read from an encrypted parameter set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/campos.h"
#include "engine/ruc.h"
#include "engine/sesion.h"
#include "engine/tablas.h"
#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/vb.h"
#include "platform/zipfile.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::UiGuion;

// The signed-in user's RUC. It passes the check digit (the first RUC case expects 0), and concept
// "018" requires it in the first column.
const char* const kRucUsuario = "20600000005";

// One field check: the concept to sign in under, the format entry, the value and the expected
// error code.
struct Caso {
  const char* concepto;
  const char* entrada;
  std::string valor;
  int esperado;
};

// A session signed in under a concept, and a field context on it.
class CamposTest : public ::testing::Test {
 protected:
  CamposTest() {
    sesion_.sRucUsuario = kRucUsuario;
    Concepto("003");
  }

  void Concepto(const std::string& c) {
    // Only the second element, the concept, varies between tests; the other source fields stay
    // fixed.
    sesion_.aFuente = {"Fuente de prueba", c, "1", "1", "0", "0", "0"};
    // Without this reset, a second call to Concepto would leave the earlier concept in effect for
    // the checks that follow.
    ctx_.concepto_ = -2;  // the context reads the concept once
  }

  // Cuts the entry again on every call, so each check starts from a freshly analysed format.
  int16_t Campo(const std::string& entrada, const std::string& valor) {
    return ValidaCampo(ctx_, FormatoCampo::Analiza(entrada), valor);
  }

  // Each case under its concept, on a fresh cut of its entry.
  void Corre(const std::vector<Caso>& casos) {
    // The concept is set per case, so one list can mix concepts and each row is judged under its
    // own.
    for (const auto& c : casos) {
      Concepto(c.concepto);
      EXPECT_EQ(Campo(c.entrada, c.valor), c.esperado)
          << "concepto " << c.concepto << ", entrada " << c.entrada << ", valor [" << c.valor << "]";
    }
  }

  Sesion sesion_;
  // Declared after sesion_ because it is built from a reference to it, and members initialise in
  // declaration order.
  ContextoCampo ctx_{sesion_};
};



// ------------------------------------------------------------ format entries

TEST(CamposFormato, AnalizaCortaPorPosicion) {
  // Analiza cuts by position. For "DE00151ctd_bienes", characters 0-2 give "DE0" with null flag 0,
  // characters 3-5 give length "015" (15), character 6 gives sign flag 1, and the rest is the
  // name.
  const FormatoCampo f = FormatoCampo::Analiza("DE00151ctd_bienes");
  EXPECT_TRUE(f.valida);
  EXPECT_EQ(f.entrada, "DE00151ctd_bienes");
  EXPECT_EQ(f.tipoNulo, "DE0");
  EXPECT_EQ(f.longitudTexto, "015");
  EXPECT_EQ(f.signoTexto, "1");
  EXPECT_EQ(f.nombre, "ctd_bienes");
  EXPECT_EQ(f.nulo, 0);
  EXPECT_EQ(f.longitud, 15);
  EXPECT_EQ(f.signo, 1);

  // Seven characters are enough. Here "PA1" sets null flag 1, the length is 1 and the name stays
  // empty.
  const FormatoCampo sinNombre = FormatoCampo::Analiza("PA10012");
  EXPECT_TRUE(sinNombre.valida);
  EXPECT_EQ(sinNombre.nulo, 1);
  EXPECT_EQ(sinNombre.longitudTexto, "001");
  EXPECT_EQ(sinNombre.nombre, "");
}

TEST_F(CamposTest, EntradaSinCifrasEsError13QueNombraLaEntrada) {
  // Each entry has a non-digit in a number position or is shorter than seven characters. All of
  // them cut as invalid rather than failing inside Analiza.
  for (const char* entrada : {"VNX0051cantidad", "VN00X51cantidad", "VN0 051cantidad", "VN005Xcantidad",
                              "VN005 cantidad", "VN0051", "VN005", "VN", ""}) {
    const FormatoCampo f = FormatoCampo::Analiza(entrada);
    EXPECT_FALSE(f.valida) << entrada;
    // The conversions run for every call, the empty value included.
    for (const char* valor : {"", "12"}) {
      try {
        // An invalid format throws RuntimeError 13, whose description names RelacionEstruct.txt
        // and quotes the entry. This happens even for an empty value, which might otherwise end
        // early at the null check.
        ValidaCampo(ctx_, f, valor);
        ADD_FAILURE() << "sin error: " << entrada;
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 13);
        EXPECT_NE(e.Description().find("RelacionEstruct.txt"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find(std::string("\"") + entrada + "\""), std::string::npos) << e.Description();
      }
    }
  }
}

TEST_F(CamposTest, FormaDeSeisArgumentosConvierteEnCadaLlamada) {
  struct Malo {
    const char* tipoNulo;
    const char* longitud;
    const char* signo;
  };
  // One bad part each: a non-digit or missing null flag, a non-digit or empty length, an empty or
  // non-digit sign.
  for (const Malo& m : {Malo{"VNx", "005", "1"}, Malo{"VN", "005", "1"}, Malo{"VN0", "0a5", "1"},
                        Malo{"VN0", "", "1"}, Malo{"VN0", "005", ""}, Malo{"VN0", "005", "+"}}) {
    for (const char* valor : {"", "12"}) {
      try {
        ValidaCampo(ctx_, m.tipoNulo, m.longitud, valor, m.signo, "cantidad");
        ADD_FAILURE() << "sin error: " << m.tipoNulo << m.longitud << m.signo;
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 13);
        // The description joins the four parts back into one entry, so the message looks the same
        // as for a cut entry.
        EXPECT_NE(e.Description().find(std::string(m.tipoNulo) + m.longitud + m.signo + "cantidad"),
                  std::string::npos)
            << e.Description();
      }
    }
  }
  // The same answers as the pre-cut entry.
  for (const char* valor : {"", "12", "123456", "1.5", "-3"}) {
    // Given well-formed parts, the six-argument form answers exactly as the cut entry
    // "VN00051cantidad" does.
    EXPECT_EQ(ValidaCampo(ctx_, "VN0", "005", valor, "1", "cantidad"), Campo("VN00051cantidad", valor)) << valor;
  }
  // This form also takes an unpadded length "5". Under concept "003" it limits the integer part:
  // "12345" fits, while "123456" gives 2.
  EXPECT_EQ(ValidaCampo(ctx_, "DE1", "5", "12345.67", "0", "monto"), 0);
  EXPECT_EQ(ValidaCampo(ctx_, "DE1", "5", "123456.78", "0", "monto"), 2);
}

TEST_F(CamposTest, ValorVacioSegunIndicadorDeNulo) {
  // The empty-value rule is the same for every type code, unknown ones such as "ZZ" included.
  for (const char* tipo : {"VN", "CN", "CL", "DA", "DE", "VA", "HO", "IN", "PA", "PE", "ZZ"}) {
    // Null flag 0 refuses an empty value with code 1, and any other digit, such as 1 or 9, lets it
    // pass.
    EXPECT_EQ(Campo(std::string(tipo) + "00051col", ""), 1) << tipo;
    EXPECT_EQ(Campo(std::string(tipo) + "10051col", ""), 0) << tipo;
    EXPECT_EQ(Campo(std::string(tipo) + "90051col", ""), 0) << tipo;
  }
}

TEST_F(CamposTest, TipoDesconocidoPasa) {
  // An unknown type code passes any value. "PE" passes here as well, since this fixture has no
  // catalogue.
  EXPECT_EQ(Campo("ZZ00051col", "cualquier\tcosa"), 0);
  EXPECT_EQ(Campo("PE00051col", "%%%"), 0);
  EXPECT_EQ(Campo("vn00051col", "abc"), 0);  // type codes compare exactly
}

// ------------------------------------------------------------------ numbers

TEST_F(CamposTest, NumeroVariable) {
  // Digits only, at most the given length (code 2 beyond it). A point, a comma or a non-digit
  // gives 3. A leading "-" is taken under "002" but not under "003", and a lone "-" is 3
  // everywhere. A length of 0 refuses any non-empty value.
  Corre((std::vector<Caso>{
      {"003", "VN00050n", "12345", 0},
      {"003", "VN00050n", "123456", 2},
      {"003", "VN00050n", "12a", 3},
      {"003", "VN00050n", "1.5", 3},
      {"003", "VN00050n", "1,000", 3},
      {"003", "VN00050n", "-12", 3},
      {"002", "VN00050n", "-12", 0},
      {"002", "VN00050n", "-", 3},
      {"003", "VN00051n", "0", 0},  // the sign flag is not applied
      {"003", "VN00000n", "1", 2},
  }));
}

TEST_F(CamposTest, Entero) {
  // IN has no length limit. With sign flag 1, a value that is not above zero gives 6. A value that
  // reads as a number but is not plain digits, such as "+5", "1,000", "1e5", "1D-3" or "1.", gives
  // 8, while one that does not read as a number, such as "1,,000", "&H10", "$5" or "(5)", gives 3.
  Corre((std::vector<Caso>{
      {"003", "IN00011n", "12", 0},
      {"003", "IN00011n", "0", 6},
      {"003", "IN00011n", "000", 6},
      {"003", "IN00011n", "1.5", 8},
      {"003", "IN00011n", "abc", 3},
      {"003", "IN00010n", "0", 0},
      {"003", "IN00010n", "123456789012345678901234567890", 0},  // no length check
      {"003", "IN00011n", "-5", 6},
      {"003", "IN00010n", "-5", 8},
      {"002", "IN00010n", "-5", 0},
      {"003", "IN00010n", "+5", 8},
      {"003", "IN00010n", "1,000", 8},
      {"003", "IN00010n", "12,345,678", 8},
      {"003", "IN00010n", "1,,000", 3},
      {"003", "IN00010n", ",100", 3},
      {"003", "IN00010n", "100,", 3},
      {"003", "IN00010n", "1.000,5", 3},
      {"003", "IN00010n", "1e5", 8},
      {"003", "IN00010n", "1D-3", 8},
      {"003", "IN00010n", "1e", 3},
      {"003", "IN00010n", "1.", 8},
      {"003", "IN00010n", ".", 3},
      {"003", "IN00010n", "-", 3},
      {"003", "IN00010n", "&H10", 3},
      {"003", "IN00010n", "$5", 3},
      {"003", "IN00010n", "(5)", 3},
      {"003", "IN00010n", "5-", 3},
      {"003", "IN00011n", "0.0001", 8},  // greater than zero, yet no integer
  }));
}

TEST_F(CamposTest, NumeroFijoRuc) {
  // Checks run in order: length 11 (code 2), then digits only (3), then the RUC check digit (20).
  // Under "016" a "16" prefix also fails. Under "002" a value starting with '0' skips the RUC
  // check, while under "003" the same value fails it.
  Corre((std::vector<Caso>{
      {"003", "CN00110ruc", "20600000005", 0},
      {"003", "CN00110ruc", "20600000006", 20},
      {"003", "CN00110ruc", "2060000000a", 3},
      {"003", "CN00110ruc", "2060000000", 2},
      {"003", "CN00110ruc", "206000000050", 2},
      {"003", "CN00110ruc", "16123456789", 0},   // the prefix counts only under "016"
      {"016", "CN00110ruc", "16123456789", 20},
      {"016", "CN00110ruc", "20123456786", 0},
      {"002", "CN00110ruc", "01234567890", 0},   // a leading "0" is no RUC there
      {"010", "CN00110ruc", "00000000000", 0},
      {"002", "CN00110ruc", "20600000006", 20},
      {"003", "CN00110ruc", "01234567890", 20},
      {"002", "CN00110ruc", "-1234567890", 3},   // eleven characters: no "-" allowed
  }));
}

TEST_F(CamposTest, NumeroFijoRucDelUsuarioEnPrimeraColumna) {
  // Under "018", with the check on the first column, a RUC that passes its check digit but is not
  // the user's gives 38. A bad check digit still gives 20, so the digit test comes first. Neither
  // the other columns nor other concepts compare against the user.
  Concepto("018");
  ctx_.iPrimerCampo = 1;
  EXPECT_EQ(Campo("CN00110ruc", "20123456786"), 38);
  EXPECT_EQ(Campo("CN00110ruc", kRucUsuario), 0);
  EXPECT_EQ(Campo("CN00110ruc", "20600000006"), 20);
  ctx_.iPrimerCampo = 0;
  EXPECT_EQ(Campo("CN00110ruc", "20123456786"), 0);
  Concepto("003");
  ctx_.iPrimerCampo = 1;
  EXPECT_EQ(Campo("CN00110ruc", "20123456786"), 0);
}

TEST_F(CamposTest, NumeroFijoTipoDeDocumento) {
  struct C {
    const char* entrada;
    const char* valor;
    int esperado;
    int16_t doc06;
  };
  // For "tip_doc" and "doc", codes 01 to 09 pass except 05, and anything else two digits long
  // gives 41. Names such as "tipo" and "tipDoc" take no code check. A three-wide "006" passes but
  // does not set the flag.
  const std::vector<C> casos = {
      {"CN00020tip_doc", "01", 0, 0}, {"CN00020tip_doc", "02", 0, 0}, {"CN00020tip_doc", "03", 0, 0},
      {"CN00020tip_doc", "04", 0, 0}, {"CN00020tip_doc", "05", 41, 0}, {"CN00020tip_doc", "06", 0, 1},
      {"CN00020tip_doc", "07", 0, 0}, {"CN00020tip_doc", "08", 0, 0}, {"CN00020tip_doc", "09", 0, 0},
      {"CN00020tip_doc", "00", 41, 0}, {"CN00020tip_doc", "10", 41, 0}, {"CN00020tip_doc", "1a", 3, 0},
      {"CN00020tip_doc", "6", 2, 0},   {"CN00020doc", "05", 41, 0},     {"CN00020tipo", "05", 0, 0},
      {"CN00020tipo", "06", 0, 0},     {"CN00020tipDoc", "05", 0, 0},   {"CN00030tip_doc", "006", 0, 0},
  };
  for (const auto& c : casos) {
    ctx_.iTipoDoc06 = 7;  // every check starts by clearing it
    EXPECT_EQ(Campo(c.entrada, c.valor), c.esperado) << c.entrada << " " << c.valor;
    // The flag ends at 1 only for "06" and at 0 otherwise, never left at the 7 set above.
    EXPECT_EQ(ctx_.iTipoDoc06, c.doc06) << c.entrada << " " << c.valor;
  }
}

TEST_F(CamposTest, Decimal) {
  // Codes seen here: 2 integer part too long, 3 not numeric or a sign where none is allowed, 6 not
  // above zero, 35 wrong count of decimals or missing point, 40 no integer part, 17 no integer
  // part under "016", 44 too many integer or decimal digits for "ctd_bienes", 45 too many decimals
  // for "mto_mp", 52, 55 and 51 too many decimals for the "031" columns, 54 more than one point
  // under "031". For example, "12.5" under "003" has one decimal instead of two and gives 35.
  Corre((std::vector<Caso>{
      // General concept: two decimals, length on the integer part.
      {"003", "DE00050m", "12345.67", 0},
      {"003", "DE00050m", "123456.78", 2},
      {"003", "DE00050m", "12.5", 35},
      {"003", "DE00050m", "12.500", 35},
      {"003", "DE00050m", "12.", 35},
      {"003", "DE00050m", ".5", 40},
      {"003", "DE00050m", "12", 0},
      {"003", "DE00050m", "1234567", 0},  // no point: no length check
      {"003", "DE00051m", "0.00", 6},
      {"003", "DE00051m", "0.01", 0},
      {"003", "DE00051m", "0", 6},
      {"003", "DE00051m", "7", 0},
      {"003", "DE00052m", "1.00", 6},  // any other flag fails
      {"003", "DE00052m", "1", 0},     // ... but only where a point is
      {"003", "DE00050m", "12a", 3},
      {"003", "DE00050m", "1a.00", 3},
      {"003", "DE00050m", "1.0a", 6},
      {"003", "DE00050m", "-5.00", 3},
      {"003", "DE00050m", "1.2.3", 35},
      {"003", "DE00050m", "1.23.4", 0},
      // Concepts where a "-" passes.
      {"002", "DE00050m", "-5.00", 0},
      {"002", "DE00051m", "-5.00", 6},
      {"002", "DE00051m", "-0.50", 6},
      {"002", "DE00050mto_mp", "-5.00", 6},
      {"002", "DE00050mto_mp", "-0.50", 6},
      {"002", "DE00050m", "-.50", 40},
      {"002", "DE00050m", "-.5", 40},
      {"002", "DE00050m", "-", 3},
      {"002", "DE00050m", "-5", 0},
      {"002", "DE00051m", "-5", 6},
      {"003", "DE00050m", "-5", 3},
      // "mto_mp": up to four decimals under any concept.
      {"003", "DE00150mto_mp", "1.1234", 0},
      {"003", "DE00150mto_mp", "1.12345", 45},
      {"003", "DE00151mto_mp", "12.", 0},  // an empty decimal part reads 0
      {"003", "DE00151mto_mp", "0.", 6},
      // Concept "018": a point is required.
      {"018", "DE00050m", "12", 35},
      {"018", "DE00050m", "12.50", 0},
      {"018", "DE00050m", ".5", 40},
      // Concept "016".
      {"016", "DE00151ctd_bienes", "12", 0},
      {"016", "DE00151ctd_bienes", "0", 6},
      {"016", "DE00151ctd_bienes", "12345678901", 0},
      {"016", "DE00151ctd_bienes", "123456789012", 44},
      {"016", "DE00150ctd_bienes", "123456789012", 0},
      {"016", "DE00151ctd_bienes", "12a", 3},
      {"016", "DE00151ctd_bienes", "-1", 3},
      {"016", "DE00151ctd_bienes", ".5", 17},
      {"016", "DE00151ctd_bienes", "1.5", 0},
      {"016", "DE00151ctd_bienes", "1.1234", 0},
      {"016", "DE00151ctd_bienes", "1.12345", 44},
      {"016", "DE00151ctd_bienes", "123456789012.5", 44},
      {"016", "DE00151ctd_bienes", "1a3456789012.5", 44},
      {"016", "DE00151ctd_bienes", "0.0", 6},
      {"016", "DE00151ctd_bienes", "0.001", 0},
      {"016", "DE00150mto_mp", "12345678901234.5", 45},
      {"016", "DE00150mto_mp", "1234567890123.5", 0},
      {"016", "DE00150mto_mp", "1a.5", 3},
      {"016", "DE00150otro", "1.5", 35},
      {"016", "DE00150otro", "1.50", 0},
      // Concept "031": decimals by column; more than one point is 54.
      {"031", "DE00150m", "1.2.3", 54},
      {"031", "DE00000m", "11.2.3", 54},  // whatever came before
      {"031", "DE00150m", "1.12", 0},
      {"031", "DE00150m", "1.1", 0},
      {"031", "DE00150m", "1.123", 52},
      {"031", "DE00150val_cantneta", "1.123456", 0},
      {"031", "DE00150val_cantneta", "1.1234567", 55},
      {"031", "DE00150val_pesobruto", "1.1234567", 55},
      {"031", "DE00150val_cantfisica", "1.1234567", 55},
      {"031", "DE00150val_cont_neto", "1.12345678", 0},
      {"031", "DE00150val_cont_neto", "1.123456789", 51},
      {"031", "DE00150val_sv_merma", "1.123456789", 51},
      {"031", "DE00150val_cont_total", "1.123456789", 51},
      {"031", "DE00150mto_mp", "1.12345", 45},
      {"031", "DE00150m", "12", 0},
  }));
}

// ------------------------------------------------------------------ texts

TEST_F(CamposTest, CharFijoSoloPruebaElPrimerCaracter) {
  // The length must match exactly: 2 characters for a 3-wide column gives 2, as do 4. Only the
  // first character is checked against the set (code 4), so a tab or '%' later on passes.
  Corre((std::vector<Caso>{
      {"003", "CL00030c", "ABC", 0},
      {"003", "CL00030c", "a\tb", 0},
      {"003", "CL00030c", "a%!", 0},
      {"003", "CL00030c", "\tab", 4},
      {"003", "CL00030c", "%ab", 4},
      {"003", "CL00030c", "ab", 2},
      {"003", "CL00030c", "abcd", 2},
      {"003", "CL00010c", "\xD1", 0},  // Ñ
  }));
}

TEST_F(CamposTest, Varchar) {
  // A value longer than the length gives 2, and a character outside the text set gives 4. Under
  // "016", the column "des_prod" uses the wide set, which takes '%', the quote and the capital
  // "\xD6" but still refuses a tab and the lower-case "\xF6". Under "003" and for other columns,
  // the narrow set applies.
  Corre((std::vector<Caso>{
      {"003", "VA00100d", "Peña Ltda.", 0},
      {"003", "VA00100d", "Peña Ltda.x", 2},
      {"003", "VA00100d", "a%b", 4},
      {"003", "VA00100d", "a\tb", 4},
      {"003", "VA00100des_prod", "a%b", 4},
      {"016", "VA00100des_prod", "a%b", 0},
      {"016", "VA00100des_prod", "TM\x99 \"x\"", 0},
      {"016", "VA00100des_prod", "\xD6", 0},  // Ö
      {"016", "VA00100des_prod", "\xF6", 4},  // ö
      {"016", "VA00100des_prod", "a\tb", 4},
      {"016", "VA00100des_prod", "12345678901", 2},
      {"016", "VA00100otro", "a%b", 4},
  }));
}

// ------------------------------------------------------------ dates, times

TEST_F(CamposTest, FechaMesPrimero) {
  for (const char* concepto : {"003", "016", "002"}) {
    // mm/dd/yyyy, exactly two, two and four digits with '/' separators. The year must fall between
    // 1878 and 2499, and the day must exist in its month, so 29 February passes in 2008 but not in
    // 2009. Every failure gives 5, under each of the three concepts.
    Corre((std::vector<Caso>{
        {concepto, "DA00000f", "02/29/2008", 0},
        {concepto, "DA00000f", "02/29/2009", 5},
        {concepto, "DA00000f", "02/30/2008", 5},
        {concepto, "DA00000f", "04/31/2008", 5},
        {concepto, "DA00000f", "12/31/2008", 0},
        {concepto, "DA00000f", "13/01/2008", 5},
        {concepto, "DA00000f", "00/10/2008", 5},
        {concepto, "DA00000f", "10/00/2008", 5},
        {concepto, "DA00000f", "01/01/1877", 5},
        {concepto, "DA00000f", "01/01/1878", 0},
        {concepto, "DA00000f", "12/31/2499", 0},
        {concepto, "DA00000f", "01/01/2500", 5},
        {concepto, "DA00000f", "1/1/2008", 5},
        {concepto, "DA00000f", "01-01-2008", 5},
        {concepto, "DA00000f", "01/01/08", 5},
        {concepto, "DA00000f", "0a/01/2008", 5},
        {concepto, "DA00000f", "-1/01/2008", 5},
        {concepto, "DA00000f", "01/1-/2008", 5},
        {concepto, "DA00000f", "01/01/2008x", 5},
    }));
  }
}

TEST_F(CamposTest, FechaDiaPrimeroEnRango) {
  // Under "018" the order is dd/mm/yyyy. A malformed or impossible date gives 37, and a real date
  // outside 16/08/2007 to 16/02/2008 inclusive gives 36.
  Corre((std::vector<Caso>{
      {"018", "DA00000f", "15/08/2007", 36},
      {"018", "DA00000f", "16/08/2007", 0},
      {"018", "DA00000f", "31/08/2007", 0},
      {"018", "DA00000f", "01/09/2007", 0},
      {"018", "DA00000f", "31/12/2007", 0},
      {"018", "DA00000f", "31/01/2008", 0},
      {"018", "DA00000f", "16/02/2008", 0},
      {"018", "DA00000f", "17/02/2008", 36},
      {"018", "DA00000f", "29/02/2008", 36},
      {"018", "DA00000f", "01/03/2008", 36},
      {"018", "DA00000f", "01/01/2007", 36},
      {"018", "DA00000f", "31/04/2007", 37},
      {"018", "DA00000f", "30/02/2008", 37},
      {"018", "DA00000f", "01/13/2007", 37},
      {"018", "DA00000f", "08/16/2007", 37},
      {"018", "DA00000f", "1/9/2007", 37},
      {"018", "DA00000f", "01-09-2007", 37},
  }));
}

TEST_F(CamposTest, Hora) {
  // hh:mm:ss with exactly two digits per part, hours 00-23 and minutes and seconds 00-59. Anything
  // else gives 7.
  Corre((std::vector<Caso>{
      {"003", "HO00000h", "23:59:59", 0},
      {"003", "HO00000h", "00:00:00", 0},
      {"003", "HO00000h", "24:00:00", 7},
      {"003", "HO00000h", "9:30:00", 7},
      {"003", "HO00000h", "12:60:00", 7},
      {"003", "HO00000h", "12:00:60", 7},
      {"003", "HO00000h", "12-00-00", 7},
      {"003", "HO00000h", "1a:00:00", 7},
      {"003", "HO00000h", "12:00:000", 7},
      {"003", "HO00000h", "12:00", 7},
  }));
}

TEST(CamposFecha, UltimoDiaMes) {
  // Reads mm/dd/yyyy and returns the last day of that month, so February 2008 ends on the 29th. A
  // value that cannot be read returns a default Fecha.
  EXPECT_EQ(UltimoDiaMes("02/15/2008"), (Fecha{2008, 2, 29}));
  EXPECT_EQ(UltimoDiaMes("02/15/2009"), (Fecha{2009, 2, 28}));
  EXPECT_EQ(UltimoDiaMes("04/10/2021"), (Fecha{2021, 4, 30}));
  EXPECT_EQ(UltimoDiaMes("12/01/9999"), (Fecha{9999, 12, 31}));
  EXPECT_EQ(UltimoDiaMes("abc"), Fecha{});
  EXPECT_EQ(UltimoDiaMes(""), Fecha{});
}

// ------------------------------------------------------------ character tests

TEST(CamposCaracteres, SoloDigitos) {
  struct C {
    const char* concepto;
    const char* valor;
    int esperado;
  };
  // 0 accepts, 1 refuses, and 40 marks a lone "-" under a concept that allows a minus. The concept
  // string must match exactly: " 002" and "02" are not "002". "+" is never taken.
  for (const C& c : {C{"002", "-12", 0}, C{"002", "-", 40}, C{"002", "12-3a", 0}, C{"002", "-1234567890", 1},
                     C{"002", "-123456789", 0}, C{"002", "12a", 1}, C{"002", "", 0}, C{"002", "123", 0},
                     C{"013", "-", 40}, C{"001", "-5", 0}, C{"003", "-12", 1}, C{"016", "-12", 1},
                     C{"012", "-12", 1}, C{" 002", "-12", 1}, C{"02", "-12", 1}, C{"002", "+12", 1}}) {
    EXPECT_EQ(SoloDigitos(c.concepto, c.valor), c.esperado) << c.concepto << " [" << c.valor << "]";
  }
}

TEST(CamposCaracteres, TipoContenido) {
  struct C {
    const char* valor;
    int esperado;
  };
  // 2 means digits only, 1 means no digits, and 0 means a mix. Empty and all-blank values count as
  // 2, as do trailing blanks after digits. A leading or inner blank beside digits makes it a mix.
  for (const C& c : {C{"123", 2}, C{"ABC", 1}, C{"A1", 0}, C{"", 2}, C{"   ", 2}, C{" 12", 0}, C{"12 ", 2},
                     C{"1 2", 0}, C{"-", 1}, C{"\t", 1}}) {
    EXPECT_EQ(TipoContenido(c.valor), c.esperado) << "[" << c.valor << "]";
  }
}

TEST(CamposCaracteres, ConjuntoDeNombres) {
  EXPECT_EQ(CaracteresNombreValidos("Peña"), 0);
  EXPECT_EQ(CaracteresNombreValidos("PEÑA_2-x.y z"), 0);
  EXPECT_EQ(CaracteresNombreValidos("José"), 1);
  EXPECT_EQ(CaracteresNombreValidos("a\tb"), 1);
  EXPECT_EQ(CaracteresNombreValidos(""), 0);
  EXPECT_EQ(CaracteresNombreValidos(" "), 0);
  // The exact name set: blank, digits, ASCII letters, ñ and Ñ, '-', '_' and '.'. The loop shows
  // that every other byte value is refused.
  const std::string nombre = " 0123456789abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ-_.";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(CaracteresNombreValidos(std::string_view(&c, 1)), nombre.find(c) == std::string::npos ? 1 : 0)
        << "byte " << b;
  }
}

TEST(CamposCaracteres, ConjuntosDeTexto) {
  // Each byte is judged by its lower-case form against the text set; the
  // wide set adds a few characters and the capital Ö as it stands.
  const std::string texto = "0123456789abcdefghijklmnopqrstuvwxyzñáéíóúüåõ\xD1 \xA0.,;:'-/()_&+*#<=>@°´º";
  const std::string extras = "\"%!\x94\x99`";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // Upper and lower case are judged alike, so the expected answer for each byte comes from its
    // lower-case form.
    const char m = MinusculaCp1252(c);
    const bool enTexto = texto.find(m) != std::string::npos;
    // 0xD6 is added as it stands, because its lower-case form is not in the wide set.
    const bool enAmplio = enTexto || extras.find(m) != std::string::npos || b == 0xD6;
    EXPECT_EQ(CaracteresValidos(std::string_view(&c, 1)), enTexto ? 0 : 1) << "byte " << b;
    EXPECT_EQ(CaracteresValidosAmplio(std::string_view(&c, 1)), enAmplio ? 0 : 1) << "byte " << b;
  }
  EXPECT_EQ(CaracteresValidos("ÁÉÍÓÚÜÑ ÅÕ áéíóúüñ"), 0);
  for (const char* refusado : {"\t", "\"", "%", "!", "?", "¿", "¡", "$", "[", "]", "{", "}", "\\", "~", "`", "à",
                               "è", "ö", "Ö", "”", "™"}) {
    EXPECT_EQ(CaracteresValidos(refusado), 1) << refusado;
  }
  for (const char* amplio : {"\"", "%", "!", "”", "™", "`", "Ö"}) EXPECT_EQ(CaracteresValidosAmplio(amplio), 0) << amplio;
  for (const char* refusado : {"\t", "ö", "?", "$", "à"}) EXPECT_EQ(CaracteresValidosAmplio(refusado), 1) << refusado;
  EXPECT_EQ(CaracteresValidos(""), 0);
  EXPECT_EQ(CaracteresValidos("abc\t"), 1);
  // The embedded NUL is seen and refused, so the check covers the whole length and does not stop
  // at a terminator.
  EXPECT_EQ(CaracteresValidos(std::string("ab\0c", 4)), 1);
}

// ------------------------------------------------------------------ texts

// ------------------------------------------------------------ fast paths

// Bytes that sit next to the digits and blanks in the word-wide tests.
const std::string kBytesDificiles = std::string(" 0/9:-.,+A") + "\x80\xB9\xFF\xD0\x2F\x3A" + std::string(1, '\0');

// Texts of 0 to 20 bytes of digits, zeros or blanks, and each with every
// tricky byte at every position.
std::vector<std::string> TextosDificiles() {
  // For each length from 0 to 20 and each of three fills, the plain text is added, then one copy
  // for each tricky byte at each position. This puts every tricky byte at every offset, including
  // the tail past the last full word.
  std::vector<std::string> v;
  for (size_t n = 0; n <= 20; ++n) {
    for (char base : {'0', '5', ' '}) {
      std::string t(n, base);
      v.push_back(t);
      for (size_t i = 0; i < n; ++i)
        for (char c : kBytesDificiles) {
          std::string u = t;
          u[i] = c;
          v.push_back(u);
        }
    }
  }
  return v;
}

TEST(CamposRapidos, ClasificaTextoComoByteAByte) {
  for (const std::string& t : TextosDificiles()) {
    // Byte-by-byte reference flags. For the empty text, the three "all" flags are true and "some
    // digit" is false, and ClasificaTexto must agree.
    bool blancos = true, cifras = true, ceros = true, alguna = false;
    for (char c : t) {
      blancos = blancos && c == ' ';
      cifras = cifras && c >= '0' && c <= '9';
      ceros = ceros && c == '0';
      alguna = alguna || (c >= '0' && c <= '9');
    }
    // ClasificaTexto answers with a bit mask, one bit per property, each tested on its own below.
    const uint8_t k = ClasificaTexto(t);
    SCOPED_TRACE("[" + t + "] " + std::to_string(t.size()));
    EXPECT_EQ((k & kTodoBlancos) != 0, blancos);
    EXPECT_EQ((k & kTodoCifras) != 0, cifras);
    EXPECT_EQ((k & kTodoCeros) != 0, ceros);
    EXPECT_EQ((k & kAlgunaCifra) != 0, alguna);
  }
}

TEST(CamposRapidos, ConjuntosDeTextoComoByteAByte) {
  // Taken by value because the text is changed in place below.
  for (std::string t : TextosDificiles()) {
    for (char& c : t)
      if (c == '0') c = 'a';  // letters too, so that the set is not always refused
    // A text is refused (1) when any of its single bytes is refused, which is the result the fast
    // path must reproduce.
    int16_t esperado = 0, esperadoAmplio = 0;
    for (char c : t) {
      if (CaracteresValidos(std::string(1, c)) != 0) esperado = 1;
      if (CaracteresValidosAmplio(std::string(1, c)) != 0) esperadoAmplio = 1;
    }
    SCOPED_TRACE("[" + t + "]");
    EXPECT_EQ(CaracteresValidos(t), esperado);
    EXPECT_EQ(CaracteresValidosAmplio(t), esperadoAmplio);
  }
}

// The ten-character date read as one word against the shape read position
// by position.
TEST_F(CamposTest, FechaDeDiezCaracteresComoPosicionAPosicion) {
  // Position-by-position model of the date check. The trimmed value must be ten long, and the raw
  // value must have '/' at 2 and 5 and digits at the other eight places. " 11/05/2024" trims to
  // ten but has '1' at position 2 and fails, while "11/05/2024 " passes. The year is two pairs, so
  // "02/29/2008" gives 20*100+8 = 2008.
  auto referencia = [](const std::string& v, bool diaPrimero) -> int16_t {
    const std::string r = Trim(v);
    const int16_t malo = diaPrimero ? 37 : 5;
    if (r.size() != 10 || v.size() < 10 || v[2] != '/' || v[5] != '/') return malo;
    for (size_t p : {0, 1, 3, 4, 6, 7, 8, 9})
      if (v[p] < '0' || v[p] > '9') return malo;
    auto dos = [&](size_t p) { return (v[p] - '0') * 10 + (v[p + 1] - '0'); };
    const int anio = dos(6) * 100 + dos(8);
    if (!diaPrimero) {
      if (anio < 1878 || anio > 2499) return 5;
      return FechaValida(Fecha{anio, dos(0), dos(3)}) ? 0 : 5;
    }
    const Fecha f{anio, dos(3), dos(0)};
    if (!FechaValida(f)) return 37;
    // The accepted "018" range is 16/08/2007 through 16/02/2008.
    const bool enRango = (f.anio == 2007 && ((f.mes == 8 && f.dia >= 16) || f.mes >= 9)) ||
                         (f.anio == 2008 && (f.mes == 1 || (f.mes == 2 && f.dia <= 16)));
    return enRango ? 0 : 36;
  };
  std::vector<std::string> valores;
  for (const char* base : {"11/05/2024", "02/29/2008", "02/29/2009", "12/31/2499", "01/01/1878", "16/08/2007",
                           "29/02/2008", "31/04/2007", "00/00/0000", "99/99/9999"}) {
    valores.push_back(base);
    valores.push_back(std::string(" ") + base);
    valores.push_back(std::string(base) + " ");
    // The nine-character cut tests a value just short of the fixed length.
    valores.push_back(std::string(base).substr(0, 9));
    for (size_t i = 0; i < 10; ++i)
      for (char c : kBytesDificiles) {
        std::string u = base;
        u[i] = c;
        valores.push_back(u);
      }
  }
  // Under "018" the reference reads day first, and under the other two concepts month first.
  for (const char* concepto : {"016", "003", "018"}) {
    Concepto(concepto);
    for (const std::string& v : valores) {
      SCOPED_TRACE(std::string(concepto) + " [" + v + "]");
      EXPECT_EQ(ValidaFechaCampo(ctx_, v), referencia(v, std::string(concepto) == "018"));
    }
  }
}

// An entry cut by Analiza, the same entry filled in by hand (decoded on every
// check) and the six-argument form answer alike.
TEST_F(CamposTest, EntradaDecodificadaComoEntradaAMano) {
  const std::vector<const char*> entradas = {
      "CN00110num_ruc", "CN00020tip_doc", "CN00020tipo",    "VN00020tip_comp", "VN10200num_serie",
      "VA10200des_prod", "VA00050glosa",  "CL00030moneda",  "DA00100fec_comp", "DE00151ctd_bienes",
      "DE00151mto_mp",   "DE00150mto_total", "DE00052val_cantneta", "DE00082val_cont_neto", "DE00052otro",
      "HO00080hora",     "IN00001cantidad",  "IN00000cantidad", "ZZ00050raro"};
  const std::vector<std::string> valores = {
      "",          "0",          "00",        "01",          "06",         "05",          "-1",
      "-",         "+5",         "12",        "0012",        "1.5",        ".5",          "1.",
      "1,500",     "1500.00",    "0.00",      "0.01",        "-0.50",      "1.2.3",       "12345678901",
      "20600000005", "20123456786", "16000000004", "01234567890", "123456789012345.1234",
      "1.12345678", "1.1234567", "1.123456789", " 12",        "12 ",        "ABC",         "Ñandú",
      "a\tb",      "11/05/2024", "02/30/2024", "23:59:59",   "24:00:00",   "1e5",         "1E+5",
      std::string(25, '9'),      std::string(12, '0') + ".5"};
  for (const char* concepto : {"016", "018", "031", "002", "003"}) {
    Concepto(concepto);
    for (const char* entrada : entradas) {
      const FormatoCampo analizada = FormatoCampo::Analiza(entrada);
      // Copies the cut fields but leaves decodificada false, so the check has to decode the entry
      // itself each time.
      FormatoCampo aMano;
      aMano.entrada = analizada.entrada;
      aMano.tipoNulo = analizada.tipoNulo;
      aMano.longitudTexto = analizada.longitudTexto;
      aMano.signoTexto = analizada.signoTexto;
      aMano.nombre = analizada.nombre;
      aMano.nulo = analizada.nulo;
      aMano.longitud = analizada.longitud;
      aMano.signo = analizada.signo;
      aMano.valida = analizada.valida;
      ASSERT_FALSE(aMano.decodificada);
      for (const std::string& v : valores) {
        SCOPED_TRACE(std::string(concepto) + " " + entrada + " [" + v + "]");
        // Both first-column states, since under "018" the RUC rule depends on this flag.
        for (int16_t primero : {0, 1}) {
          ctx_.iPrimerCampo = primero;
          // Resets the sentinel before each form, so the flag each form leaves behind can be
          // compared as well as the code.
          ctx_.iTipoDoc06 = 7;
          const int16_t r = ValidaCampo(ctx_, analizada, v);
          const int16_t doc = ctx_.iTipoDoc06;
          ctx_.iTipoDoc06 = 7;
          EXPECT_EQ(ValidaCampo(ctx_, aMano, v), r);
          EXPECT_EQ(ctx_.iTipoDoc06, doc);
          ctx_.iTipoDoc06 = 7;
          EXPECT_EQ(ValidaCampo(ctx_, analizada.tipoNulo, analizada.longitudTexto, v, analizada.signoTexto,
                                analizada.nombre),
                    r);
          EXPECT_EQ(ctx_.iTipoDoc06, doc);
        }
      }
    }
  }
  // Put back so no later check in this fixture runs with the first-column rule on.
  ctx_.iPrimerCampo = 0;
}

// The fixed-numeric check with its fast path for values of digits only,
// against its general steps: trimmed length, ValidaEntero and the RUC check
// of the signed-in source.
TEST_F(CamposTest, NumeroFijoRapidoComoLosPasosGenerales) {
  std::vector<std::string> valores;
  for (const char* base : {"20600000005", "10123456781", "16000000004", "00000000000", "20600000004", "06", "1"}) {
    const std::string b = base;
    valores.push_back(b);
    valores.push_back(" " + b);
    valores.push_back(b + " ");
    // Each tricky byte at each position of each base, so the fast path meets non-digits in every
    // place.
    for (size_t i = 0; i < b.size(); ++i)
      for (char c : kBytesDificiles) {
        std::string u = b;
        u[i] = c;
        valores.push_back(u);
      }
  }
  valores.push_back("");
  for (const char* concepto : {"016", "003", "002", "018"}) {
    Concepto(concepto);
    const std::string c = concepto;
    for (int longitud : {11, 2, 1}) {
      for (const std::string& v : valores) {
        SCOPED_TRACE(c + " " + std::to_string(longitud) + " [" + v + "]");
        int16_t esperado = 0;
        // Reference order: trimmed length first (2), then ValidaEntero (3), then for eleven-wide
        // columns the RUC check (20). The empty value stops at the length test, so v[0] is never
        // read on it.
        if (static_cast<int>(Trim(v).size()) != longitud) {
          esperado = 2;
        } else if (ValidaEntero(ctx_, v, 0) != 0) {
          esperado = 3;
        } else if (longitud == 11 && !((c == "002" && v[0] == '0') || ValidaRUCFuente(v, sesion_))) {
          esperado = 20;
        }
        EXPECT_EQ(ValidaNumeroFijo(ctx_, v, longitud, "num_ruc"), esperado);
      }
    }
  }
}

// The decimal check with its fast path for plain "digits.digits" values,
// against the general reading, under the concepts and columns that change
// the rules.
TEST_F(CamposTest, DecimalRapidoComoElGeneral) {
  std::vector<std::string> valores = {"", "0", "1", ".", "..", "1.", ".5", "0.", "0.0", "00.00", "0.01", "1..2",
                                      "1.2.3", "-1.00", "+1.00", " 1.00", "1.00 ", "1,000.00", "1e5", "1.5e2",
                                      "12345678901234.5", "123456789012.5", "1.123456789", "1.12345678"};
  // Generated values with integer parts of 1, 4, 7, 10, 13 and 16 digits and 0 to 9 decimals, in
  // '0' and '7', cross every length and decimal limit tested above.
  for (int entera = 1; entera <= 16; entera += 3)
    for (int decimales = 0; decimales <= 9; ++decimales)
      for (char cifra : {'0', '7'}) valores.push_back(std::string(entera, cifra) + "." + std::string(decimales, cifra));
  for (const char* base : {"1500.00", "0.50", "10.0001"}) {
    const std::string b = base;
    for (size_t i = 0; i < b.size(); ++i)
      for (char c : kBytesDificiles) {
        std::string u = b;
        u[i] = c;
        valores.push_back(u);
        // The extra trailing '5' pushes each altered value one digit further, past the decimal
        // limits.
        valores.push_back(u + "5");
      }
  }
  for (const char* concepto : {"016", "003", "002", "018", "031"}) {
    Concepto(concepto);
    for (const char* nombre : {"mto_total", "ctd_bienes", "mto_mp", "val_cantneta", "val_cont_neto"}) {
      for (int signo : {0, 1, 2}) {
        for (int longitud : {15, 5, 0}) {
          for (const std::string& v : valores) {
            SCOPED_TRACE(std::string(concepto) + " " + nombre + " " + std::to_string(signo) + " " +
                         std::to_string(longitud) + " [" + v + "]");
            // ASSERT stops at the first mismatch. The loop covers five concepts, five columns,
            // three signs and three lengths, so one difference would otherwise flood the output.
            ASSERT_EQ(ValidaDecimal(ctx_, v, longitud, signo, nombre),
                      detalle::ValidaDecimalGeneral(ctx_, v, longitud, signo, nombre));
          }
        }
      }
    }
  }
}

// The RUC column follows the signed-in source from one check to the next:
// the prefix is tested under "016" only.
TEST_F(CamposTest, RucSegunLaFuenteDeCadaLlamada) {
  // Two rounds show that switching concept is followed each time and that nothing carries over
  // from the earlier check.
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    Concepto("018");
    // Under "018" the "16" prefix is no fault, while under "016" the same value gives 20.
    EXPECT_EQ(Campo("CN00110num_ruc", "16000000004"), 0);
    Concepto("016");
    EXPECT_EQ(Campo("CN00110num_ruc", "16000000004"), 20);
    EXPECT_EQ(Campo("CN00110num_ruc", "20600000005"), 0);
    EXPECT_EQ(Campo("CN00110num_ruc", "20600000004"), 20);
  }
}

TEST(CamposDescripcion, TextosDeError) {
  const std::vector<std::string> textos = {
      "Campo Nulo",
      "Longitud Incorrecta",
      "Debe ser Numérico sin signo",
      "Caracter no Válido o TAB",
      "Fecha inválida debe ser(mm/dd/yyyy)",
      "Debe ser Mayor a Cero",
      "Hora Incorrecta",
      "No es Entero",
      "Debe ser diferente 0 al menos el comprobante o declaraciones",
      "Fecha debería ser 01/01/1901 por ser 0 tipo,serie y comprobante",
      "Fecha debería ser 01/01/1901 por ser 0 la Dec.Simp.",
      "Fecha debería ser 01/01/1901 por ser 0 la Dec.Salida",
      "Debe ser mayor al Nro Distintivo Desde",
      "Código de producto incorrecto",
      "Código de empaque incorrecto",
      "El tipo, serie y comprobante deben ser distintos de 0",
      "Monto total no debe tener comas ni puntos",
      "El código del medio de pago no es válido",
      "El código del banco no es válido",
      "El Ruc no es válido",
      "El tipo de comprobante es inválido",
      "Falta la serie del comprobante de pago",
      "Falta el número del comprobante de pago",
      "Código de producto inválido",
      "Declaración simplificada debe tener parte numérica",
      "Declaración de salida debe tener parte numérica",
      "Serie debe ser numérica",
      "Tipo de Comprobante debe ser numérico",
      "Comprobante debe ser numérico",
      "Distintivo Desde debe tener parte numérica",
      "Distintivo Hasta debe tener parte numérica",
      "Código de usuario debe ser numérico",
      "El monto debe contener la parte decimal",
      "El código de ubigeo es inválido",
      "El monto debe tener el formato #####.## ",
      "El rango de fecha es incorrecto ",
      "Fecha inválida debe ser(dd/mm/yyyy)",
      "El RUC no corresponde al RUC ingresado en el ZEV",
      "El RUC de la entidad perceptora debe ser distinto al del donante",
      "Falta la parte entera",
      "Código del tipo de documento inválido",
      "Código de condición del local inválido",
      "El código de moneda es inválido",
      "La cantidad de bienes es inválida",
      "El monto ingresado es inválido",
      "El código del tipo de producto no es correcto.Ver Parámetros 10",
      "El código de unidad de medida no es correcto.Ver Parámetros 06",
      "El código de unidad de medida comercial no es correcto.Ver Parámetros 07",
      "El código de unidad de medida fisica no es correcto.Ver Parámetros 08",
      "El código del tipo de documento no es correcto.Ver Parámetros 09",
      "El valor debe tener el formato ########.########",
      "El valor debe tener el formato ########.##",
      "El código de vía de transporte no es correcto.Ver Parámetros 15",
      "El valor decimal ingresado es inválido",
      "El valor debe tener el formato ##########.######",
  };
  // The texts sit in code order, so text k is the message for error code k, from 1 to 55.
  ASSERT_EQ(textos.size(), 55u);
  for (int k = 1; k <= 55; ++k) {
    // The string form and the integer form must return the same text.
    EXPECT_EQ(DescripcionError(std::to_string(k)), textos[k - 1]) << k;
    EXPECT_EQ(DescripcionError(k), textos[k - 1]) << k;
  }
  // CP1252 bytes at run time.
  EXPECT_EQ(DescripcionError(3), "Debe ser Num\xE9rico sin signo");
  // 27 bytes: 12 for "Debe ser Num", one byte for the accented letter and 14 for "rico sin signo",
  // so the accent is a single CP1252 byte, not UTF-8.
  EXPECT_EQ(DescripcionError(3).size(), 27u);

  // The string form matches only exact decimal text, so "03", padded values and out-of-range codes
  // give an empty text.
  for (const char* otro : {"56", "03", "", "0", " 3", "3 ", "-1", "100", "1a"}) {
    EXPECT_EQ(DescripcionError(otro), "") << "[" << otro << "]";
  }
  for (int otro : {0, -1, 56, 32767}) EXPECT_EQ(DescripcionError(otro), "") << otro;
}

TEST(CamposDescripcion, DescripcionFormato) {
  struct C {
    const char* concepto;
    const char* entrada;
    std::string esperado;
  };
  // The label is padded to 27 characters, then '|', five blanks and the length. A decimal shows
  // its decimal count after a comma: under "032" it is the sign digit ("DE00125" gives 12,5),
  // under other concepts 2, and for "ctd_bienes" exactly 4. Catalogue types show the label only,
  // and unknown or too-short entries give an empty text.
  const std::vector<C> casos = {
      {"003", "CN00110ruc", "Numérico Fijo              |     11"},
      {"003", "VN00050n", "Numérico variable          |     5"},
      {"003", "CL00030c", "Char Fijo                  |     3"},
      {"003", "DA00100f", "Fecha(mm/dd/yyyy)          |     10"},
      {"003", "VA02000d", "Varchar                    |     200"},
      {"003", "HO00080h", "Hora                       |     8"},
      {"003", "IN00000i", "Entero                     |     0"},
      {"032", "DE00122monto", "Decimal                    |     12,2"},
      {"032", "DE00125monto", "Decimal                    |     12,5"},
      {"003", "DE00125monto", "Decimal                    |     12,2"},
      {"003", "DE00151ctd_bienes", "Decimal                    |     15,4"},
      {"032", "DE00151ctd_bienes", "Decimal                    |     15,4"},
      {"003", "DE00151ctd_bienesX", "Decimal                    |     15,2"},
      {"003", "PA00010tip", "Parámetro                  |"},
      {"003", "PAxyz", "Parámetro                  |"},
      {"003", "PE00010tip", "Parámetro Especial         |"},
      {"003", "XX00010x", ""},
      {"003", "", ""},
      {"003", "V", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(DescripcionFormato(c.concepto, c.entrada), c.esperado) << c.concepto << " " << c.entrada;
  }
  for (const char* tipo : {"VN", "CN", "CL", "DA", "DE", "VA", "HO", "IN", "PA", "PE"}) {
    const std::string d = DescripcionFormato("003", std::string(tipo) + "00010x");
    // Every known type gives at least 28 characters, with '|' at index 27.
    EXPECT_EQ(d.substr(0, 28).size(), 28u);
    EXPECT_EQ(d[27], '|') << tipo;
  }
  // A malformed entry throws RuntimeError 13 naming the entry, as ValidaCampo does.
  for (const char* mala : {"VN0ab0x", "DE0", "CN0 110x"}) {
    try {
      DescripcionFormato("003", mala);
      ADD_FAILURE() << mala;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 13);
      EXPECT_NE(e.Description().find(mala), std::string::npos);
    }
  }
}

// ------------------------------------------------------------------ bad input

TEST_F(CamposTest, EntradaHostilDaUnCodigo) {
  std::string bytesAltos;
  for (int b = 0x80; b <= 0xFF; ++b) bytesAltos.push_back(static_cast<char>(b));
  // Values of 1 MiB test that length alone cannot break a check. The other values hold the high
  // bytes, tabs, a NUL and lone separators.
  const std::vector<std::string> valores = {
      std::string(1 << 20, '7'), std::string(1 << 20, 'a'), std::string(1 << 20, '.'),
      std::string(1 << 20, '9') + ".00", bytesAltos, "\t", "12\t", std::string("\0", 1),
      "/", "::", "..", "-", ",",
  };
  struct Tipo {
    const char* entrada;
    std::vector<int> codigos;
  };
  // The codes each entry may return: any other code, or a crash, fails the test.
  const std::vector<Tipo> tipos = {
      {"VN09990n", {0, 2, 3}},
      {"CN09990n", {0, 2, 3, 20, 38, 41}},
      {"CN00110ruc", {0, 2, 3, 20, 38, 41}},
      {"CN00020tip_doc", {0, 2, 3, 41}},
      {"CL00010c", {0, 2, 4}},
      {"DA00000f", {0, 5, 36, 37}},
      {"DE09991m", {0, 2, 3, 6, 17, 35, 40, 44, 45, 51, 52, 54, 55}},
      {"DE00000mto_mp", {0, 2, 3, 6, 17, 35, 40, 44, 45, 51, 52, 54, 55}},
      {"VA09990d", {0, 2, 4}},
      {"VA09990des_prod", {0, 2, 4}},
      {"HO00000h", {0, 7}},
      {"IN00001i", {0, 3, 6, 8}},
  };
  // Every concept that changes the rules, since a concept can send a value down a different path.
  for (const char* concepto : {"003", "002", "016", "018", "031"}) {
    Concepto(concepto);
    for (const auto& t : tipos) {
      for (const auto& v : valores) {
        const int codigo = Campo(t.entrada, v);
        EXPECT_NE(std::find(t.codigos.begin(), t.codigos.end(), codigo), t.codigos.end())
            << concepto << " " << t.entrada << " [" << v.substr(0, 20) << "] -> " << codigo;
      }
    }
  }
  Concepto("003");
  // A length of 999 refuses the 1 MiB run of digits with 2, while IN has no length limit and
  // passes it.
  EXPECT_EQ(Campo("VN09990n", std::string(1 << 20, '7')), 2);
  EXPECT_EQ(Campo("IN00001i", std::string(1 << 20, '7')), 0);
  EXPECT_EQ(Campo("DE09991m", std::string(1 << 20, '9') + ".00"), 2);
  // A varchar holding any high byte is refused for its characters (4), and a tab in an integer
  // column reads as not numeric (3).
  EXPECT_EQ(Campo("VA09990d", bytesAltos), 4);
  EXPECT_EQ(Campo("VA09990d", "\t"), 4);
  EXPECT_EQ(Campo("IN00000i", "\t"), 3);
  EXPECT_EQ(TipoContenido(bytesAltos), 1);
  EXPECT_EQ(CaracteresNombreValidos(bytesAltos), 1);
}

// ------------------------------------------------------------ catalogue values

// A program directory whose set "005" holds a small catalogue.
class CamposParametroTest : public CamposTest {
 protected:
  // Builds the program directory: a catalogue file of "table|code|text" rows is zipped and then
  // encrypted into S005.dat. A ParametrosZEV.txt that maps set "005" to that file is zipped into
  // Prmtrs.zip. TablasParametro is created only after both exist.
  void SetUp() override {
    const std::string prog = raiz_ / "prog";
    fs::create_directories(prog);
    env_.dirPrograma = prog;
    env_.ui = &ui_;
    const std::string arma = raiz_ / "arma";
    fs::create_directories(arma);
    EscribeArchivo(arma + "/TipoParametro.txt",
                   "001|01|DNI\r\n001|06|Pasaporte\r\n002|150101|Lima\r\n027|KGM|Kilogramo\r\n");
    ASSERT_TRUE(ZipCrea(arma + "/set.zip", {arma + "/TipoParametro.txt"}, 3));
    ASSERT_EQ(aes_enc_file(arma + "/set.zip", env_.Ruta("S005.dat"), "E", kClave), 0);
    EscribeArchivo(arma + "/ParametrosZEV.txt", "005|x|S005.dat\r\n");
    ASSERT_TRUE(ZipCrea(env_.Ruta("Prmtrs.zip"), {arma + "/ParametrosZEV.txt"}, 3));
    tablas_ = std::make_unique<TablasParametro>(env_);
    // The context borrows the tables, and tablas_ owns them for the rest of the test.
    ctx_.tablas = tablas_.get();
  }

  DirTemporal raiz_;
  UiGuion ui_;
  Entorno env_;
  std::unique_ptr<TablasParametro> tablas_;
};

TEST_F(CamposParametroTest, ValorDeCatalogo) {
  // The table comes from the length digits ("PA0002" reads table 002). Codes match exactly, so "6"
  // and "kgm" fail. A missing code gives each table's own error: 41, 34 and 47 here. The null flag
  // still governs empty values.
  Corre((std::vector<Caso>{
      {"003", "PA00010tip_doc", "06", 0},
      {"003", "PA00010tip_doc", "05", 41},
      {"003", "PA00010tip_doc", "6", 41},
      {"003", "PA00020ubigeo", "150101", 0},
      {"003", "PA00020ubigeo", "999999", 34},
      {"003", "PA00270unidad", "KGM", 0},
      {"003", "PA00270unidad", "kgm", 47},
      {"003", "PA00030otro", "lo que sea", 0},  // a table without error code lets it pass
      {"003", "PA00010tip_doc", "", 1},
      {"003", "PA10010tip_doc", "", 0},
  }));
  // No message box was shown: opening and decrypting the set raised no error.
  EXPECT_TRUE(ui_.cajas.empty());
}

// With no catalogue attached, a catalogue value throws. The empty value returns 1 from the null
// check before any catalogue is needed.
TEST_F(CamposTest, ParametroSinCatalogoEsUnErrorClaro) {
  EXPECT_THROW(Campo("PA00010tip_doc", "06"), RuntimeError);
  EXPECT_EQ(Campo("PA00010tip_doc", ""), 1);
}

}  // namespace
}  // namespace zev
