// Field validator of source "024".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fecha.h"
#include "platform/reloj.h"
#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// Each call to Valida rebuilds the whole nine-field record from fixed defaults, so a value set by
// one case never leaks into the next. Field 8 starts as "1.00" and field 9 as "01/01/2020".
class ProTest : public test::PruebaValidador {
 protected:
  // The error line for `valor` at field nCampo of a 9-field record; the
  // record stays in campos_.
  std::string Valida(int16_t nCampo, const std::string& valor, int16_t nArchivo = 1) {
    campos_ = {"A", "B", "C", "D", "E", "F", "G", "1.00", "01/01/2020"};
    // A field number outside 1..9 leaves the defaults untouched but is still passed on, which is
    // how the last test checks that such fields have no rule.
    if (nCampo >= 1 && nCampo <= 9) campos_[nCampo - 1] = valor;
    // The record number 42 passed here must match the one Error builds into the expected line.
    return Valida_PRO(ctx_, nArchivo, 42, nCampo, campos_);
  }

  static std::string Error(int campo, const std::string& mensaje) {
    return test::LineaEsperada("ErrPro", 1, 42, campo, mensaje);
  }
};

const std::string kN1 = "|Dato no puede ser nulo.";

TEST_F(ProTest, TextosConLargoMaximoYRequeridos) {
  // Each pair is a field number and its maximum length, for the seven text fields.
  const int casos[][2] = {{1, 15}, {2, 40}, {3, 15}, {4, 100}, {5, 15}, {6, 100}, {7, 15}};
  for (const auto& c : casos) {
    const int campo = c[0], n = c[1];
    SCOPED_TRACE("campo " + std::to_string(campo));
    const std::string largo = "|Longitud de dato errado  (max " + std::to_string(n) + ").";
    const auto k = static_cast<int16_t>(campo);
    EXPECT_EQ(Valida(k, std::string(n, 'x')), "");
    // Blanks around a non-blank value are accepted, so the value is not rejected for its padding.
    EXPECT_EQ(Valida(k, " a "), "");
    // The limit is checked on the untrimmed text: n + 1 characters fail whatever they are.
    EXPECT_EQ(Valida(k, std::string(n + 1, 'x')), Error(campo, largo));
    EXPECT_EQ(Valida(k, std::string(n + 1, ' ')), Error(campo, largo));  // length first
    // Blanks that fit within the limit count as empty and give the null message, not the length
    // message.
    EXPECT_EQ(Valida(k, std::string(n, ' ')), Error(campo, kN1));
    EXPECT_EQ(Valida(k, ""), Error(campo, kN1));
  }
}

// Commas pass only as grouping before a dot ("1,234.56"), a sign only in front ("-5" but not
// "5-"), and the limit is 15 characters. Sixteen blanks get the length message, as in the text
// fields. Note that this null message has no final period, unlike kN1.
TEST_F(ProTest, Importe) {
  const std::string d1 = "|Dato no es valor numerico valido. Valor : ";
  struct Caso {
    std::string valor;
    std::string mensaje;  // "" passes
  };
  const Caso casos[] = {
      {"1,234.56", ""},
      {"-5", ""},
      {"0.5", ""},
      {"123456789012345", ""},
      {"1.234", d1 + "1.234"},
      {"1.234,5", d1 + "1.234,5"},
      {"5-", d1 + "5-"},
      {"12a", d1 + "12a"},
      {"", "|Dato no puede ser nulo"},
      {"  ", "|Dato no puede ser nulo"},
      {"1234567890123456", "|Longitud de dato errado  (max 15). Valor : 1234567890123456"},
      {std::string(16, ' '), "|Longitud de dato errado  (max 15). Valor : " + std::string(16, ' ')},
  };
  for (const Caso& c : casos) {
    // An empty expected message means the call must return ""; the value is printed in brackets so
    // blanks show in a failure.
    EXPECT_EQ(Valida(8, c.valor), c.mensaje.empty() ? "" : Error(8, c.mensaje)) << "[" << c.valor << "]";
  }
}

TEST_F(ProTest, Fecha) {
  // Today's date is taken from the fixture's clock rather than written in, so the "today passes"
  // and "future fails" cases hold on any run.
  const FechaHora t = reloj_.Ahora();
  Fecha f{t.anio, t.mes, t.dia};
  const std::string hoy = FormateaFecha(f, "mm/dd/yyyy");
  f = {f.anio + 1, 1, 1};  // a date surely later than today
  const std::string futura = FormateaFecha(f, "mm/dd/yyyy");
  // The dotted form of the future date is expected to be rewritten with slashes, both in the
  // message and in field 9.
  const std::string futuraPuntos = FormateaFecha(f, "mm.dd.yyyy");

  const std::string f1 = "|No es una fecha valida. Valor : ";
  struct Caso {
    std::string valor;
    std::string mensaje;
    std::string queda;  // field 9 after the call
  };
  // Dates that fail parsing or format leave field 9 as given, while accepted dash or dot forms are
  // rewritten to "mm/dd/yyyy". "1/15/2020" and "13/01/2020" both get the (dia) message.
  const Caso casos[] = {
      {hoy, "", hoy},
      {"12-31-2019", "", "12/31/2019"},
      {futura, "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : " + futura, futura},
      {futuraPuntos, "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : " + futura, futura},
      {"02/30/2020", f1 + "02/30/2020", "02/30/2020"},
      {"", f1, ""},
      {"01/05/20", "|Formato de fecha no es Valido. Valor : 01/05/20", "01/05/20"},
      {"1/15/2020", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 1/15/2020", "1/15/2020"},
      {"13/01/2020", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2020", "13/01/2020"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Valida(9, c.valor), c.mensaje.empty() ? "" : Error(9, c.mensaje)) << "[" << c.valor << "]";
    // The validator writes through the record it is given, so campos_ shows the stored form after
    // each call.
    EXPECT_EQ(campos_[8], c.queda);
  }
}

TEST_F(ProTest, ArchivosYCamposSinReglas) {
  // Only file 1 has rules here; file 2 and file 0 pass even an empty or non-numeric value.
  EXPECT_EQ(Valida(1, "", 2), "");
  EXPECT_EQ(Valida(8, "abc", 0), "");
  EXPECT_EQ(Valida(0, ""), "");
  EXPECT_EQ(Valida(10, ""), "");
  std::vector<std::string> corto{"A"};
  // A one-field record asked for field 8 gives the null message, so a missing field reads as
  // empty. The output shows the file number padded to two digits.
  EXPECT_EQ(Valida_PRO(ctx_, 1, 1, 8, corto), "ErrPro|01|1|8|Dato no puede ser nulo");
}

}  // namespace
}  // namespace zev
