// Field validator of source "023" and the check units it shares with "024"
// and "028".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reloj.h"
#include "tests/support/reloj_fijo.h"
#include "tests/validators/contexto_prueba.h"
#include "validators/group1/reglas_campo.h"
#include "validators/validador.h"

namespace zev {
namespace {

namespace osce = reglas;

constexpr const char* kRucUsuario = "20600000005";
constexpr const char* kOtroRuc = "20123456786";

// Fixture built on test::PruebaValidador and using its sesion_, campos_ and ctx_. The constructor
// puts kRucUsuario in the session, so the field-1 checks compare against it unless a test changes
// sesion_ first.
class OsceTest : public test::PruebaValidador {
 protected:
  OsceTest() { sesion_.sRucUsuario = kRucUsuario; }

  // The error line for `valor` at field nCampo of a full record of its file.
  std::string Valida(int16_t nArchivo, int16_t nCampo, const std::string& valor, int32_t nLinea = 7) {
    // File 2 records get 31 fields and other file numbers 21, each "x", so every field but nCampo
    // holds filler. The record is rebuilt on each call, so a date rewritten by the previous call
    // does not carry over.
    campos_.assign(nArchivo == 2 ? 31 : 21, "x");
    // A field number of 0, a negative one, or one past the record leaves the record as filler. It
    // is still passed to the validator, which is how ArchivosYCamposSinReglas probes fields
    // without rules.
    if (nCampo >= 1 && static_cast<size_t>(nCampo) <= campos_.size()) campos_[nCampo - 1] = valor;
    // campos_ itself is handed over, and FechaReescritaEnElRegistro relies on this: a date the
    // validator rewrites stays visible in campos_ after the call.
    return Valida_OSCE(ctx_, nArchivo, nLinea, nCampo, campos_);
  }

  // Expected line under tag "ErrOsc". LineaDeErrorConNumeroDeLineaGrande pins its layout: file
  // padded to two digits, then the line number as is, the field and the message, e.g.
  // "ErrOsc|02|1234567|21|Longitud de dato errado  (max 2).".
  static std::string Error(int archivo, int campo, const std::string& mensaje, int linea = 7) {
    return test::LineaEsperada("ErrOsc", archivo, linea, campo, mensaje);
  }
};

// Messages ending in "Valor : " are followed by the rejected text in the expected line; the others
// stand alone. The two length messages differ: kL15V has two blanks before "(max 15)" and kL4V
// gives no maximum.
const std::string kL15V = "|Longitud de dato errado  (max 15). Valor : ";
const std::string kL4V = "|Longitud de dato errado. Valor : ";
// Two spellings of the null message. Which one a field uses is part of its rule: see the nulo
// column of Importes.
const std::string kN1 = "|Dato no puede ser nulo.";
const std::string kN2 = "|El dato no puede ser nulo";
const std::string kR1 = "|Nro RUC no puede ser vacio. Valor : ";
const std::string kR2 = "|Nro RUC invalido. Valor : ";
const std::string kR3 = "|Nro RUC no corresponde a OSCE. Valor : ";
const std::string kD1 = "|Dato no es valor numerico valido. Valor : ";
const std::string kD2 = "|Dato no es valor numerico. Valor : ";
const std::string kF1 = "|No es una fecha valida. Valor : ";
const std::string kF2 = "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : ";
const std::string kF3 = "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : ";
const std::string kF4 = "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : ";
const std::string kF5 = "|Formato de fecha no es Valido. Valor : ";
const std::string kE1 = "|No es un correo con formato valido.";

// Length message of the required texts, with no value quoted and two blanks before "(max"; e.g.
// Max(5) is "|Longitud de dato errado  (max 5).".
std::string Max(int n) { return "|Longitud de dato errado  (max " + std::to_string(n) + ")."; }

// Required texts: n characters pass, n + 1 give the length message, blanks
// give N1.
struct Texto {
  int archivo;
  int campo;
  // The longest text the field accepts; maximo + 1 characters is the first length that fails.
  int maximo;
};

TEST_F(OsceTest, TextosConLargoMaximoYRequeridos) {
  // Pairs of file and field with the maximum of each. For {1, 9, 5}, "AAAAA" passes, "AAAAAA" and
  // six blanks give Max(5), and five blanks or "" give N1.
  const Texto casos[] = {
      {1, 2, 100}, {1, 4, 10},  {1, 5, 100},  {1, 6, 30},  {1, 7, 30},  {1, 8, 30},  {1, 9, 5},   {1, 10, 10},
      {1, 11, 10}, {1, 12, 70}, {1, 13, 100}, {1, 14, 10}, {1, 19, 20}, {2, 4, 100}, {2, 5, 50},  {2, 7, 100},
      {2, 8, 20},  {2, 9, 5},   {2, 11, 1},   {2, 12, 15}, {2, 13, 40}, {2, 14, 50}, {2, 20, 40}, {2, 21, 2},
      {2, 22, 10}, {2, 23, 15}, {2, 24, 10},  {2, 25, 15}, {2, 26, 2},  {2, 27, 30}, {2, 28, 30}, {2, 29, 30},
  };
  for (const Texto& c : casos) {
    SCOPED_TRACE("archivo " + std::to_string(c.archivo) + " campo " + std::to_string(c.campo));
    const auto a = static_cast<int16_t>(c.archivo);
    const auto k = static_cast<int16_t>(c.campo);
    EXPECT_EQ(Valida(a, k, std::string(c.maximo, 'A')), "");
    EXPECT_EQ(Valida(a, k, std::string(c.maximo + 1, 'A')), Error(c.archivo, c.campo, Max(c.maximo)));
    // The length test comes first and counts blanks.
    EXPECT_EQ(Valida(a, k, std::string(c.maximo + 1, ' ')), Error(c.archivo, c.campo, Max(c.maximo)));
    // Blanks within the limit count as empty, so they get the null message and not a length one.
    EXPECT_EQ(Valida(a, k, std::string(c.maximo, ' ')), Error(c.archivo, c.campo, kN1));
    EXPECT_EQ(Valida(a, k, ""), Error(c.archivo, c.campo, kN1));
  }
}

// Amounts: up to 15 characters and 2 decimals, no comma, no sign.
TEST_F(OsceTest, Importes) {
  struct Importe {
    int archivo, campo;
    std::string nulo;
  };
  // The null message differs by field: field 18 of file 2 gives N1, the other amount fields N2.
  const Importe importes[] = {{1, 15, kN2}, {1, 16, kN2}, {2, 15, kN2}, {2, 16, kN2},
                              {2, 18, kN1}, {2, 30, kN2}, {2, 31, kN2}};
  struct Caso {
    std::string valor;
    std::string mensaje;  // "" passes
  };
  for (const Importe& i : importes) {
    SCOPED_TRACE("archivo " + std::to_string(i.archivo) + " campo " + std::to_string(i.campo));
    // "123456789012.45" is fifteen characters with two decimals and passes. Sixteen digits get the
    // length message with the value. Three decimals, a sign, a comma or a bare trailing point get
    // D1, and empty or blank text gets the field's null message.
    const Caso casos[] = {
        {"1234.56", ""},         {"0", ""},
        {"123456789012.45", ""}, {"1234.567", kD1 + "1234.567"},
        {"-5", kD1 + "-5"},      {"1,234.56", kD1 + "1,234.56"},
        {"5.", kD1 + "5."},      {"", i.nulo},
        {"   ", i.nulo},         {"1234567890123456", kL15V + "1234567890123456"},
    };
    for (const Caso& c : casos) {
      // An empty message in a case means the field passes and the validator returns "".
      const std::string esperado = c.mensaje.empty() ? "" : Error(i.archivo, i.campo, c.mensaje);
      EXPECT_EQ(Valida(static_cast<int16_t>(i.archivo), static_cast<int16_t>(i.campo), c.valor), esperado)
          << c.valor;
    }
  }
}

TEST_F(OsceTest, RucDelInformante) {
  struct Caso {
    std::string valor;
    std::string mensaje;
  };
  // Field 1 takes only the signed-in RUC. Any other non-blank text gets R3, whether or not it is a
  // well-formed RUC and even if it differs only by a trailing blank. Blank-only text gets R1
  // quoting the blanks, and "" gets R1 with nothing after it.
  const Caso casos[] = {
      {kRucUsuario, ""},
      {kOtroRuc, kR3 + kOtroRuc},            // well-formed, someone else's
      {"20600000006", kR3 + "20600000006"},  // malformed: R3, not R2
      {"ABC", kR3 + "ABC"},
      {std::string(kRucUsuario) + " ", kR3 + kRucUsuario + " "},
      {std::string(11, ' '), kR1 + std::string(11, ' ')},
      {"", kR1},
  };
  // The same cases for field 1 of files 1 and 2.
  for (int archivo : {1, 2}) {
    for (const Caso& c : casos) {
      EXPECT_EQ(Valida(static_cast<int16_t>(archivo), 1, c.valor),
                c.mensaje.empty() ? "" : Error(archivo, 1, c.mensaje))
          << archivo << " [" << c.valor << "]";
    }
  }
}

TEST_F(OsceTest, RucDelInformanteMalFormadoIgualAlUsuario) {
  // Only a signed-in RUC that the RUC check refuses gets R2.
  sesion_.sRucUsuario = "20600000006";
  // The value equals the session RUC here, yet it is not accepted: the RUC check refuses it, so
  // the message is R2.
  EXPECT_EQ(Valida(1, 1, "20600000006"), Error(1, 1, kR2 + "20600000006"));
  // kRucUsuario no longer matches the session, so the same field gives R3.
  EXPECT_EQ(Valida(2, 1, kRucUsuario), Error(2, 1, kR3 + kRucUsuario));
}

TEST_F(OsceTest, RucDeCualquierContribuyente) {
  struct Caso {
    std::string valor;
    std::string mensaje;
  };
  // These fields take any RUC the check passes, not only the signed-in one. "20123456787" differs
  // from kOtroRuc only in its last digit and gets R2, as do ten digits. Blanks get R1 with the
  // blanks quoted.
  const Caso casos[] = {
      {kRucUsuario, ""},
      {kOtroRuc, ""},
      {"10123456781", ""},
      {"20123456787", kR2 + "20123456787"},
      {"30123456786", kR2 + "30123456786"},
      {"2012345678", kR2 + "2012345678"},
      {"  ", kR1 + "  "},
      {"", kR1},
  };
  // Pairs of {file, field} that hold another taxpayer's RUC.
  const int campos[][2] = {{1, 3}, {2, 2}, {2, 6}};
  for (const auto& ac : campos) {
    for (const Caso& c : casos) {
      EXPECT_EQ(Valida(static_cast<int16_t>(ac[0]), static_cast<int16_t>(ac[1]), c.valor),
                c.mensaje.empty() ? "" : Error(ac[0], ac[1], c.mensaje))
          << ac[0] << "/" << ac[1] << " [" << c.valor << "]";
    }
  }
}

// Fields 3 and 19 of file 2: exactly four digits.
TEST_F(OsceTest, CuatroCifras) {
  struct Caso {
    std::string valor;
    std::string mensaje;
  };
  // Length is tested before digits: "" gets kL4V with nothing quoted, and four blanks pass the
  // length and then fail as not numeric with D2. A sign or a point also fails D2.
  const Caso casos[] = {
      {"2020", ""},
      {"0000", ""},
      {"20201", kL4V + "20201"},
      {"202", kL4V + "202"},
      {"", kL4V},
      {"20A0", kD2 + "20A0"},
      {"20.5", kD2 + "20.5"},
      {"-202", kD2 + "-202"},
      {"    ", kD2 + "    "},
  };
  for (int campo : {3, 19}) {
    for (const Caso& c : casos) {
      EXPECT_EQ(Valida(2, static_cast<int16_t>(campo), c.valor),
                c.mensaje.empty() ? "" : Error(2, campo, c.mensaje))
          << campo << " [" << c.valor << "]";
    }
  }
}

TEST_F(OsceTest, CorreoOpcional) {
  struct Caso {
    std::string valor;
    std::string mensaje;
  };
  // Field 20 of file 1 is optional: empty or blank passes. Otherwise the text needs an "@" that is
  // not first: "a@b" passes, thirty letters without "@" fail, and 29 letters plus "@" (30
  // characters) pass. 31 characters get a length message spaced "(max 30) ." with no value quoted.
  const Caso casos[] = {
      {"", ""},
      {"     ", ""},
      {"a@b", ""},
      {"nombre@dominio.com.pe", ""},
      {"@abc", kE1},
      {"abc", kE1},
      {"@", kE1},
      {std::string(30, 'a'), kE1},
      {std::string(29, 'a') + "@", ""},
      {std::string(31, 'a'), "|Longitud de dato errado (max 30) ."},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Valida(1, 20, c.valor), c.mensaje.empty() ? "" : Error(1, 20, c.mensaje))
        << "[" << c.valor << "]";
  }
}

TEST_F(OsceTest, NumeroEnteroSinRequerido) {
  // Field 21 of file 1 takes up to fifteen digits. Unlike the amounts, empty text gets D1 rather
  // than a null message.
  EXPECT_EQ(Valida(1, 21, "123456789012345"), "");
  EXPECT_EQ(Valida(1, 21, "1234567890123456"), Error(1, 21, kL15V + "1234567890123456"));
  EXPECT_EQ(Valida(1, 21, ""), Error(1, 21, kD1));
  EXPECT_EQ(Valida(1, 21, "12.5"), Error(1, 21, kD1 + "12.5"));
  EXPECT_EQ(Valida(1, 21, "-3"), Error(1, 21, kD1 + "-3"));
}

TEST_F(OsceTest, Fechas) {
  // FechaDesdeHoy gives dates relative to the fixture's today in MM/DD/YYYY form, so the future
  // case is the first day that fails.
  const std::string hoy = FechaDesdeHoy(0);
  const std::string manana = FechaDesdeHoy(1);
  struct Caso {
    std::string valor;
    std::string mensaje;
  };
  // A leap day in a leap year passes, while "02/30/2020" gets F1. F5 is for text recognised as a
  // date but not ten characters long. F2 and F3 name the day and month place after the first two
  // characters are read.
  const Caso casos[] = {
      {hoy, ""},
      {"02/29/2020", ""},
      {manana, kF4 + manana},
      {"02/30/2020", kF1 + "02/30/2020"},
      {"", kF1},
      {"abc", kF1 + "abc"},
      {"01/05/20", kF5 + "01/05/20"},      // recognised, but not ten characters
      {"13/01/2020", kF2 + "13/01/2020"},  // read day first, month place above 12
      // A one-digit month or day reads as a number all the same: no run-time error.
      {"1/15/2020", kF2 + "1/15/2020"},
      {"12/5/2020", kF3 + "12/5/2020"},
  };
  // The date columns: fields 17 and 18 of file 1, 10 and 17 of file 2.
  const int campos[][2] = {{1, 17}, {1, 18}, {2, 10}, {2, 17}};
  for (const auto& ac : campos) {
    for (const Caso& c : casos) {
      EXPECT_EQ(Valida(static_cast<int16_t>(ac[0]), static_cast<int16_t>(ac[1]), c.valor),
                c.mensaje.empty() ? "" : Error(ac[0], ac[1], c.mensaje))
          << ac[0] << "/" << ac[1] << " [" << c.valor << "]";
    }
  }
}

TEST_F(OsceTest, FechaReescritaEnElRegistro) {
  // Field 17 accepts dashes as separators and the validator stores the slash form back into the
  // record.
  EXPECT_EQ(Valida(1, 17, "12-31-2019"), "");
  EXPECT_EQ(campos_[16], "12/31/2019");
  // A later field of the record sees the rewritten text; the message of a
  // date in the future quotes it too.
  std::string manana = FechaDesdeHoy(1);
  std::string conGuiones = manana;
  // Puts dashes at places 2 and 5 of tomorrow's MM/DD/YYYY text, giving MM-DD-YYYY.
  conGuiones[2] = conGuiones[5] = '-';
  EXPECT_EQ(Valida(2, 10, conGuiones), Error(2, 10, kF4 + manana));
  EXPECT_EQ(campos_[9], manana);
  // F1 quotes the text as read.
  EXPECT_EQ(Valida(2, 17, "31-02-2019"), Error(2, 17, kF1 + "31-02-2019"));
}

TEST_F(OsceTest, ArchivosYCamposSinReglas) {
  // File 3 has no rules here even though the record has 21 fields. File numbers 0 and -1, field 22
  // of file 1, field 32 of file 2, and fields 0 and -5 also pass with "".
  EXPECT_EQ(Valida(3, 1, "cualquier cosa"), "");
  EXPECT_EQ(Valida(0, 1, ""), "");
  EXPECT_EQ(Valida(-1, 2, ""), "");
  EXPECT_EQ(Valida(1, 22, ""), "");
  EXPECT_EQ(Valida(2, 32, ""), "");
  EXPECT_EQ(Valida(1, 0, ""), "");
  EXPECT_EQ(Valida(2, -5, ""), "");
}

TEST_F(OsceTest, LineaDeErrorConNumeroDeLineaGrande) {
  // "ABC" exceeds the maximum of 2 of field 21 of file 2. A seven-digit line number is printed
  // whole.
  EXPECT_EQ(Valida(2, 21, "ABC", 1234567), "ErrOsc|02|1234567|21|Longitud de dato errado  (max 2).");
}

TEST_F(OsceTest, CampoAusenteDelRegistroSeLeeVacio) {
  // A record holding only field 1: fields 2 and 17 are read as empty, giving N1 and F1, and the
  // vector is not grown to reach them.
  std::vector<std::string> corto{kRucUsuario};
  EXPECT_EQ(Valida_OSCE(ctx_, 1, 1, 2, corto), Error(1, 2, kN1, 1));
  EXPECT_EQ(Valida_OSCE(ctx_, 1, 1, 17, corto), Error(1, 17, kF1, 1));
  EXPECT_EQ(corto.size(), 1u);
}

// The date unit with a fixed clock.
TEST(OsceFecha, HoyYManana) {
  struct Caso {
    FechaHora hoy;
    std::string valor;
    // Compared by address with the Mensaje objects of reglas (aliased osce); nullptr means the
    // date passes.
    const osce::Mensaje* mensaje;
    std::string queda;  // the text after the unit
  };
  // Each case sets today on a fixed clock. A date equal to today passes, and one day later fails
  // across month and year ends. Dots are rewritten to slashes. A year first, or a one-digit month
  // and day, gets kFechaDia. "04/31/2024" gets kNoEsFecha. Failing texts are left as they came.
  const Caso casos[] = {
      {{2024, 2, 29}, "02/29/2024", nullptr, "02/29/2024"},
      {{2024, 2, 29}, "03/01/2024", &osce::kFechaFutura, "03/01/2024"},
      {{2024, 2, 28}, "02/29/2024", &osce::kFechaFutura, "02/29/2024"},
      {{2024, 12, 31}, "01/01/2025", &osce::kFechaFutura, "01/01/2025"},
      {{2025, 1, 1}, "12/31/2024", nullptr, "12/31/2024"},
      {{2025, 1, 1}, "12.31.2024", nullptr, "12/31/2024"},
      {{2025, 1, 1}, "25/12/2024", &osce::kFechaDia, "25/12/2024"},
      {{2025, 1, 1}, "2024/12/31", &osce::kFechaDia, "2024/12/31"},
      {{2025, 1, 1}, "1/1/2024", &osce::kFechaDia, "1/1/2024"},
      {{2025, 1, 1}, "01/01/24", &osce::kFechaFormato, "01/01/24"},
      {{2025, 1, 1}, "04/31/2024", &osce::kNoEsFecha, "04/31/2024"},
  };
  for (const Caso& c : casos) {
    // A new clock per case, so PruebaFecha reads that case's today and not the system date.
    const test::RelojFijo reloj(c.hoy);
    std::string valor = c.valor;
    // PruebaFecha takes valor by non-const reference; queda is what it leaves there.
    EXPECT_EQ(osce::PruebaFecha(valor, reloj), c.mensaje) << c.valor;
    EXPECT_EQ(valor, c.queda);
  }
}

}  // namespace
}  // namespace zev

namespace zev {
namespace {

// Every source whose dates may not be later than today takes today from the
// run's clock: a day after the fixed (past) day is in the future, which the
// system clock would not say.
TEST(RelojDeLaEjecucion, FechaPosteriorAlDiaFijoEsFutura) {
  struct Caso {
    const char* fuente;
    // Validador4 is the shared signature of the field validators listed below, each called as
    // (context, file, line, field, record).
    Validador4 valida;
    const char* etiqueta;
    int16_t archivo;
    int16_t campo;
  };
  const Caso casos[] = {
      {"006", Valida_ELEC, "ErrEle", 1, 3}, {"021", Valida_TRS, "ErrTrs", 2, 17},
      {"022", Valida_NTR, "ErrNtr", 1, 5},  {"023", Valida_OSCE, "ErrOsc", 1, 17},
      {"024", Valida_PRO, "ErrPro", 1, 9},  {"025", Valida_RAN, "ErrRan", 1, 7},
      {"026", Valida_SEAE, "ErrSea", 1, 3}, {"030", Valida_COA, "ErrCOA", 1, 4},
  };
  // One fixed day for every source: the same date passes and the following day is in the future.
  test::ContextoPrueba base(FechaHora{2015, 3, 10, 12, 0, 0, 0});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fuente);
    // Forty "x" fields cover the highest field number listed, so every validator reads a full
    // record.
    std::vector<std::string> campos(40, "x");
    campos[c.campo - 1] = "03/10/2015";
    EXPECT_EQ(c.valida(base.ctx_, c.archivo, 1, c.campo, campos), "");
    campos[c.campo - 1] = "03/11/2015";
    EXPECT_EQ(c.valida(base.ctx_, c.archivo, 1, c.campo, campos),
              std::string(c.etiqueta) + "|0" + std::to_string(c.archivo) + "|1|" + std::to_string(c.campo) +
                  "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 03/11/2015");
  }
}

}  // namespace
}  // namespace zev
