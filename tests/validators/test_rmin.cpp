// Field validator of source "028".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

struct Caso {
  std::string valor;
  std::string mensaje;  // "" passes
};

// The session's RUC and period are the values that fields 1 and 2 must equal.
class RminTest : public test::PruebaValidador {
 protected:
  RminTest() {
    sesion_.sRucUsuario = "20123456786";
    sesion_.sPeriodo = "202403";
  }

  std::string Valida(int16_t nCampo, const std::string& valor, int16_t nArchivo = 1) {
    // Defaults that pass on every field, so each case isolates the field it sets.
    campos_ = {"20123456786", "202403", "ABC", "ABC D", "ABC", "ABC D", "1", "10", "10.50"};
    if (nCampo >= 1 && nCampo <= 9) campos_[nCampo - 1] = valor;
    return Valida_RMIN(ctx_, nArchivo, 5, nCampo, campos_);
  }

  // Every case on each of the fields, and the record left as it was.
  void Comprueba(std::initializer_list<int> campos, std::initializer_list<Caso> casos) {
    for (const int campo : campos) {
      for (const Caso& c : casos) {
        const std::string esperado =
            c.mensaje.empty() ? "" : test::LineaEsperada("ErrRMI", 1, 5, campo, c.mensaje);
        EXPECT_EQ(Valida(static_cast<int16_t>(campo), c.valor), esperado) << campo << " [" << c.valor << "]";
        EXPECT_EQ(campos_[campo - 1], c.valor);
      }
    }
  }
};

// These messages keep their leading "|" because they go straight to LineaEsperada.
const std::string kL1 = "|Longitud de dato errado. Valor : ";
const std::string kC1 = "|Cadena con caracteres inválidos : ";
const std::string kD1 = "|Dato numérico incorrecto :";

TEST_F(RminTest, RucDelDeclarante) {
  const std::string r2 = "|Número de Ruc indicado diferente al declarante: ";
  // A trailing blank is not trimmed and counts as a different RUC. Blank-only and empty input both
  // give the null message, with its trailing blank.
  Comprueba({1}, {
                     {"20123456786", ""},
                     {"20123456786 ", r2 + "20123456786 "},
                     {"20600000005", r2 + "20600000005"},  // well-formed, someone else's
                     {"123", r2 + "123"},
                     {"   ", "|El número de Ruc no puede ser nulo. "},
                     {"", "|El número de Ruc no puede ser nulo. "},
                 });
  // R3 only for a signed-in RUC that the RUC check refuses.
  sesion_.sRucUsuario = "20123456787";
  Comprueba({1}, {{"20123456787", "|Nro RUC inválido : 20123456787"}});
}

TEST_F(RminTest, Periodo) {
  const std::string p1 = "|Periodo inválido : ";
  // Field 2 must equal the session period exactly. Length is checked before the value, and the
  // blank-only null message shows the blanks.
  Comprueba({2}, {
                     {"202403", ""},
                     {"202402", p1 + "202402"},
                     {"202413", p1 + "202413"},
                     {"032024", p1 + "032024"},
                     {"2024 3", p1 + "2024 3"},
                     {"20240", kL1 + "20240"},
                     {"2024031", kL1 + "2024031"},
                     {"   ", "|Dato no puede ser nulo.   "},
                     {"", "|Dato no puede ser nulo."},
                 });
  // A period under validation outside the years 1950-2100 never matches.
  sesion_.sPeriodo = "194912";
  Comprueba({2}, {{"194912", p1 + "194912"}});
}

TEST_F(RminTest, CadenasDeLetrasYCifras) {
  // Fields 3 and 5 take letters, digits and the accented vowels shown, up to 20 untrimmed
  // characters. Blanks around the text pass, but an inner blank, Ñ, a hyphen or a tab do not.
  // Blank-only or empty input gets the length message, not a null one.
  Comprueba({3, 5}, {
                        {"ABC123", ""},
                        {" ABC ", ""},
                        {"abcÁÉÍÓÚÜáéíóúü09", ""},
                        {std::string(20, 'Z'), ""},
                        {std::string(21, 'Z'), kL1 + std::string(21, 'Z')},
                        {std::string(21, ' '), kL1 + std::string(21, ' ')},
                        {"  ", kL1 + "  "},
                        {"", kL1},
                        {"ABC 123", kC1 + "ABC 123"},
                        {"PEÑA", kC1 + "PEÑA"},
                        {"A-B", kC1 + "A-B"},
                        {"A\tB", kC1 + "A\tB"},
                    });
}

TEST_F(RminTest, CadenasConBlancos) {
  // Fields 4 and 6 follow the same character rule but allow inner blanks, up to 45 characters. Ñ
  // and Ç are still refused.
  Comprueba({4, 6}, {
                        {"JUAN PEREZ 2", ""},
                        {"  JOSÉ  ", ""},
                        {std::string(45, 'Z'), ""},
                        {std::string(46, 'Z'), kL1 + std::string(46, 'Z')},
                        {"", kL1},
                        {"PEREZ-GARCIA", kC1 + "PEREZ-GARCIA"},
                        {"MUÑOZ", kC1 + "MUÑOZ"},
                        {"Ç", kC1 + "Ç"},
                    });
}

TEST_F(RminTest, CodigoDeUnoACinco) {
  const std::string v1 = "|Valor de Campo no permitido : ";
  // Field 7 is one digit from 1 to 5. Length is checked first, so "10" gets the length message.
  // Any non-digit, blank included, gets the numeric message.
  Comprueba({7}, {
                     {"1", ""},
                     {"3", ""},
                     {"5", ""},
                     {"0", v1 + "0"},
                     {"6", v1 + "6"},
                     {"9", v1 + "9"},
                     {"a", kD1 + "a"},
                     {"-", kD1 + "-"},
                     {" ", kD1 + " "},
                     {"", kD1},
                     {"10", kL1 + "10"},
                 });
}

TEST_F(RminTest, NumeroEntero) {
  // Field 8 takes only digits, up to 15, with no sign, point or grouping comma.
  Comprueba({8}, {
                     {"0", ""},
                     {std::string(15, '9'), ""},
                     {std::string(16, '9'), kL1 + std::string(16, '9')},
                     {"12.5", kD1 + "12.5"},
                     {"-5", kD1 + "-5"},
                     {"1,000", kD1 + "1,000"},
                     {"", kD1},
                 });
}

TEST_F(RminTest, Importe) {
  // Field 9 allows up to two decimals and a leading point, but not a trailing point, a comma or a
  // sign. The limit is 15 characters: "123456789012.45" passes, while one more digit fails on
  // length.
  Comprueba({9}, {
                     {"1500.50", ""},
                     {"1500", ""},
                     {".5", ""},
                     {"123456789012.45", ""},
                     {"1500.505", kD1 + "1500.505"},
                     {"1,500.50", kD1 + "1,500.50"},
                     {"-5", kD1 + "-5"},
                     {"5.", kD1 + "5."},
                     {"", kD1},
                     {"1234567890123.45", kL1 + "1234567890123.45"},
                 });
}

TEST_F(RminTest, ArchivosYCamposSinReglas) {
  EXPECT_EQ(Valida(1, "", 2), "");
  EXPECT_EQ(Valida(3, "!!", 0), "");
  EXPECT_EQ(Valida(10, ""), "");
  EXPECT_EQ(Valida(0, ""), "");
  std::vector<std::string> corto;
  // An empty record reads field 7 as empty and gives the numeric message, while field 10 has no
  // rule at all.
  EXPECT_EQ(Valida_RMIN(ctx_, 1, 9, 7, corto), "ErrRMI|01|9|7|Dato numérico incorrecto :");
  EXPECT_EQ(Valida_RMIN(ctx_, 1, 9, 10, corto), "");
}

}  // namespace
}  // namespace zev
