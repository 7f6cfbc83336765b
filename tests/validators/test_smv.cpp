// Field validators of source "032" (files 001 to 006).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

using Caso = test::CasoCampo;

// Fixture for the six SMV field validators. Each is called as valida(ctx_, line, field, record)
// and returns "" when the field passes, or a single error line otherwise.
class SmvTest : public test::PruebaValidador {
 protected:
  // The error line of field `nCampo` of `registro` with that field set to
  // `valor`, on line 15.
  std::string Campo(Validador3 valida, std::vector<std::string> registro, int16_t nCampo, const std::string& valor) {
    // The record arrives by value, so every case starts from the caller's passing record. A field
    // number outside the record changes nothing.
    if (nCampo >= 1 && static_cast<size_t>(nCampo) <= registro.size()) registro[nCampo - 1] = valor;
    // A copy taken after the field is set lets the test check that these validators rewrite no
    // column, dates included.
    const std::vector<std::string> antes = registro;
    std::string linea = valida(ctx_, 15, nCampo, registro);
    EXPECT_EQ(registro, antes) << "the record must stay as it was";
    return linea;
  }

  static std::string Linea(int campo, const std::string& mensaje) {
    // The file place is always "0" and the line is fixed at 15. An empty message stands for a
    // passing field and maps to "".
    return mensaje.empty() ? std::string() : "ErrSMV|0|15|" + std::to_string(campo) + "|" + mensaje;
  }

  void Prueba(Validador3 valida, const std::vector<std::string>& registro, const std::vector<Caso>& casos) {
    // Each case starts from the same passing record, so only the one field under test differs.
    for (const Caso& c : casos)
      EXPECT_EQ(Campo(valida, registro, c.campo, c.valor), Linea(c.campo, c.mensaje))
          << "field " << c.campo << " value [" << c.valor << "]";
  }

  // Every field of `registro` passes, and field numbers 0 and one past the
  // columns pass too.
  void RegistroValido(Validador3 valida, std::vector<std::string> registro) {
    const int16_t n = static_cast<int16_t>(registro.size());
    // Every column from 1 to the record's width must pass on the unchanged record.
    for (int16_t campo = 1; campo <= n; ++campo) EXPECT_EQ(valida(ctx_, 15, campo, registro), "") << campo;
    std::vector<std::string> largo = registro;
    // A non-numeric extra column is appended so that field numbers 0, n+1 and -1 are tried on a
    // record that really has something there. They must still pass, showing that a validator
    // ignores field numbers beyond its own columns.
    largo.push_back("basura no numérica");
    EXPECT_EQ(valida(ctx_, 15, 0, largo), "");
    EXPECT_EQ(valida(ctx_, 15, n + 1, largo), "");
    EXPECT_EQ(valida(ctx_, 15, -1, largo), "");
  }
};

// k21 is one digit past the 20-digit limits on integers and quantities, while k20 sits exactly on
// them.
const std::string k21 = "123456789012345678901";  // 21 digits
const std::string k20 = "12345678901234567890";   // 20 digits

// ---- File 001 ---------------------------------------------------------------

const std::vector<std::string> kRegistro1 = {"01",     "12345678", "20230115", "1",    "V",  "10000000006",
                                             "ABC123", "100.50",   "10.2500",  "1000", "000"};

// This record puts an eight-digit RUT in column 2, an eight-digit date in column 3 and a country
// code in the last column.
TEST_F(SmvTest, File001ValidRecordAndOutsideFieldsPass) { RegistroValido(Valida_SMV1, kRegistro1); }

TEST_F(SmvTest, File001ErrorLineForm) {
  std::vector<std::string> r = kRegistro1;
  // Five decimals exceed column 8's limit of four.
  r[7] = "1.12345";
  EXPECT_EQ(Valida_SMV1(ctx_, 15, 8, r), "ErrSMV|0|15|8|Monto Negociado debe de tener máximo 4 decimales.");
  // The line number is printed in full, nine digits here, without padding.
  EXPECT_EQ(Valida_SMV1(ctx_, 123456789, 8, r),
            "ErrSMV|0|123456789|8|Monto Negociado debe de tener máximo 4 decimales.");
}

TEST_F(SmvTest, File001Columns) {
  // Each column checks presence, then length, then content. "2023-01-01" has ten characters and
  // fails on length, while "2023-1-1" has eight and fails on digits. Dates are only checked for
  // eight digits, so "20231399" passes. Column 5 accepts lower case. An 11-digit RUC that fails
  // its check gets "incorrecto". Column 7 allows Ñ and ñ but not accented vowels or punctuation.
  Prueba(Valida_SMV1, kRegistro1,
         {
             {1, "02", ""},
             {1, "", "Ingrese Tipo de Segmento."},
             {1, "1", "Tipo de Segmento debe de tener 2 dígitos."},
             {1, "001", "Tipo de Segmento debe de tener 2 dígitos."},
             {1, "03", "Tipo de Segmento debe de ser 01 o 02."},
             {1, " 1", "Tipo de Segmento debe de ser 01 o 02."},
             {2, "00000000", ""},
             {2, "", "Ingrese Código RUT."},
             {2, "1234567", "Código RUT debe de tener 8 dígitos."},
             {2, "123456789", "Código RUT debe de tener 8 dígitos."},
             {2, "1234567A", "Código RUT debe tener solo números."},
             {3, "20231399", ""},
             {3, "99999999", ""},
             {3, "", "Ingrese Fecha de operación."},
             {3, "2023-01-01", "Fecha de operación debe de tener 8 dígitos."},
             {3, "2023-1-1", "Fecha de operación debe tener solo números."},
             {3, "2023010A", "Fecha de operación debe tener solo números."},
             {4, "12345678", ""},
             {4, "", "Ingrese Número de operación."},
             {4, "123456789", "Número de operación no debe de tener más de 8 dígitos."},
             {4, "12345678X", "Número de operación no debe de tener más de 8 dígitos."},
             {4, "1234 678", "Número de operación debe tener solo números."},
             {5, "C", ""},
             {5, "v", ""},
             {5, "c", ""},
             {5, "", "Ingrese Tipo de Operación."},
             {5, "VC", "Tipo de Operación debe de tener 1 caracter."},
             {5, "X", "Tipo de Operación debe de ser 'V' o 'C'."},
             {6, "00000000001", ""},
             {6, "90000000000", ""},
             {6, "20600000005", ""},
             {6, "", "Ingrese RUC de la SAB."},
             {6, "1000000000", "RUC de la SAB debe de tener 11 dígitos."},
             {6, "100000000066", "RUC de la SAB debe de tener 11 dígitos."},
             {6, "1000000000A", "RUC de la SAB debe tener solo números."},
             {6, "1000 000006", "RUC de la SAB debe tener solo números."},
             {6, "10000000005", "RUC de la SAB incorrecto."},
             {6, "20600000006", "RUC de la SAB incorrecto."},
             {7, "ÑANDU1", ""},
             {7, "ñ1", ""},
             {7, "abcXYZ09", ""},
             {7, "12345678901234567890", ""},
             {7, "", "Ingrese nemónico del valor."},
             {7, "123456789012345678901", "Nemónico del valor debe de tener como máximo 20 caracteres."},
             {7, "ABC-1", "Nemónico del valor solo debe contener letras y/o números."},
             {7, "ABC 1", "Nemónico del valor solo debe contener letras y/o números."},
             {7, "ACCIÓN", "Nemónico del valor solo debe contener letras y/o números."},
             {7, "á", "Nemónico del valor solo debe contener letras y/o números."},
             {7, "A_B", "Nemónico del valor solo debe contener letras y/o números."},
             {10, "0", ""},
             {10, k20, ""},
             {10, "", "Ingrese Cantidad."},
             {10, k21, "Cantidad debe de tener como máximo 20 dígitos."},
             {10, "1.5", "Cantidad debe tener solo números."},
             {11, "000", ""},
             {11, "185", ""},
             {11, "200", ""},
             {11, "999", ""},
             {11, "", "Ingrese País de Residencia."},
             {11, "99", "País de Residencia debe de tener 3 caracteres."},
             {11, "0001", "País de Residencia debe de tener 3 caracteres."},
             {11, "548", "País de Residencia no válido."},
             {11, " 01", "País de Residencia no válido."},
             {11, "PER", "País de Residencia no válido."},
         });
}

// Every code of the country table passes, and no other three characters do.
TEST_F(SmvTest, CountryTable) {
  // Mirrors the country table as ranges: 0 to 185, 200, 300 to 303, 400 to 406, 500 to 596 except
  // 548 and 557, and 999.
  auto enTabla = [](int c) {
    return c <= 185 || c == 200 || (c >= 300 && c <= 303) || (c >= 400 && c <= 406) ||
           (c >= 500 && c <= 596 && c != 548 && c != 557) || c == 999;
  };
  // Counts the codes the lambda accepts, for comparison with the table's size at the end.
  int cuenta = 0;
  for (int c = 0; c <= 999; ++c) {
    char codigo[4];
    // The hundreds, tens and units digits are written with leading zeros; for example, c = 57
    // gives "057".
    codigo[0] = static_cast<char>('0' + c / 100);
    codigo[1] = static_cast<char>('0' + c / 10 % 10);
    codigo[2] = static_cast<char>('0' + c % 10);
    codigo[3] = 0;
    // Each code goes into column 11 of an otherwise passing record, so any error line comes from
    // the country check alone.
    const std::string linea = Campo(Valida_SMV1, kRegistro1, 11, codigo);
    if (enTabla(c)) {
      ++cuenta;
      EXPECT_EQ(linea, "") << codigo;
    } else {
      EXPECT_EQ(linea, Linea(11, "País de Residencia no válido.")) << codigo;
    }
  }
  // 186 codes up to 185, plus one for 200, four in the 300s, seven in the 400s, 95 in the 500s and
  // one for 999, make 294.
  EXPECT_EQ(cuenta, 294);
  // Codes just outside each range, the two gaps in the 500s, and codes with a letter or space must
  // all fail with the same message.
  for (const char* v : {"186", "199", "201", "304", "407", "499", "548", "557", "597", "998", "0a1", "1 2"})
    EXPECT_EQ(Campo(Valida_SMV1, kRegistro1, 11, v), Linea(11, "País de Residencia no válido.")) << v;
}

// The decimal rule under (25, 20, 4): column 8 writes the number and integer
// messages without a final point, column 9 of file 001 with one.
TEST_F(SmvTest, File001Amounts) {
  // Length above 25 is checked first, so 26 letters fail on length rather than on being numeric.
  // Characters other than digits and points get "numérico." with a point, while a lone point or
  // several points get it without one. A trailing point is reported before the integer count (k21
  // + "."), and the decimal count before a missing integer (".12345").
  Prueba(Valida_SMV1, kRegistro1,
         {
             {8, "0", ""},
             {8, "123", ""},
             {8, "1234567890.1234", ""},
             {8, k20 + ".1234", ""},
             {8, k20, ""},
             {8, "000123.5", ""},
             {8, "", "Ingrese Monto Negociado."},
             {8, "123.", "Monto Negociado debe tener al menos un decimal."},
             {8, ".5", "Monto Negociado debe tener al menos un entero"},
             {8, ".12345", "Monto Negociado debe de tener máximo 4 decimales."},
             {8, "1.12345", "Monto Negociado debe de tener máximo 4 decimales."},
             {8, k21, "Monto Negociado no debe de tener más de 20 enteros"},
             {8, k21 + ".5", "Monto Negociado no debe de tener más de 20 enteros"},
             {8, k21 + ".123", "Monto Negociado no debe de tener más de 20 enteros"},
             {8, k21 + ".", "Monto Negociado debe tener al menos un decimal."},
             {8, k21 + ".1234", "Monto Negociado debe de tener como máximo 25 dígitos."},
             {8, k20 + ".12345", "Monto Negociado debe de tener como máximo 25 dígitos."},
             {8, "abcdefghijklmnopqrstuvwxyz", "Monto Negociado debe de tener como máximo 25 dígitos."},
             {8, "-5", "Monto Negociado debe ser numérico."},
             {8, "1,5", "Monto Negociado debe ser numérico."},
             {8, " 5", "Monto Negociado debe ser numérico."},
             {8, "1e5", "Monto Negociado debe ser numérico."},
             {8, "1.2.3", "Monto Negociado debe ser numérico"},
             {8, ".", "Monto Negociado debe ser numérico"},
             {8, "..", "Monto Negociado debe ser numérico"},
             {9, "10.2500", ""},
             {9, "", "Ingrese Precio."},
             {9, "1.", "Precio debe tener al menos un decimal."},
             {9, ".5", "Precio debe tener al menos un entero."},
             {9, ".12345", "Precio debe de tener máximo 4 decimales."},
             {9, "1.2.3", "Precio debe ser numérico."},
             {9, "1,5", "Precio debe ser numérico."},
             {9, k21, "Precio no debe de tener más de 20 enteros."},
             {9, k21 + ".", "Precio debe tener al menos un decimal."},
             {9, std::string(26, '1'), "Precio debe de tener como máximo 25 dígitos."},
         });
}

// ---- File 002 ---------------------------------------------------------------

const std::vector<std::string> kRegistro2 = {"12345678", "20230115", "12345678", "A1", "C",  "20600000005",
                                             "NEMO1",    "1",        "2.5",      "0",  "999"};

// File 002 drops the segment column, so the RUT, date and operation number each move up one
// column.
TEST_F(SmvTest, File002ValidRecordAndOutsideFieldsPass) { RegistroValido(Valida_SMV2, kRegistro2); }

TEST_F(SmvTest, File002Columns) {
  // Column 3 only caps its digits at 8, so "5" passes. Column 4 must be exactly two characters
  // from a fixed list. Column 8 follows file 001's amount rule, messages and order.
  std::vector<Caso> casos = {
      {1, "", "Ingrese Código RUT."},
      {1, "1234567", "Código RUT debe de tener 8 dígitos."},
      {1, "1234567A", "Código RUT debe tener solo números."},
      {2, "20231300", ""},
      {2, "", "Ingrese Fecha de operación."},
      {2, "2023-1-1", "Fecha de operación debe tener solo números."},
      {2, "2023011", "Fecha de operación debe de tener 8 dígitos."},
      {3, "5", ""},
      {3, "00000000", ""},
      {3, "", "Ingrese Número de operación."},
      {3, "123456789", "Número de operación no debe de tener más de 8 dígitos."},
      {3, "1.5", "Número de operación debe tener solo números."},
      {4, "", "Ingrese Tipo de Negociación."},
      {4, "1", "Tipo de Negociación debe de tener 2 caracteres."},
      {4, "A1 ", "Tipo de Negociación debe de tener 2 caracteres."},
      {4, "33", "Tipo de Negociación No Válida."},
      {4, "B1", "Tipo de Negociación No Válida."},
      {4, "A3", "Tipo de Negociación No Válida."},
      {4, "b1", "Tipo de Negociación No Válida."},
      {5, "v", ""},
      {5, "", "Ingrese Tipo de Operación."},
      {5, "CC", "Tipo de Operación debe de tener 1 caracter."},
      {5, "x", "Tipo de Operación debe de ser 'V' o 'C'."},
      {6, "00000000001", ""},
      {6, "90000000000", ""},
      {6, "99999999995", ""},
      {6, "", "Ingrese RUC de la SAB."},
      {6, "2060000000", "RUC de la SAB debe de tener 11 dígitos."},
      {6, "2060000 005", "RUC de la SAB debe tener solo números."},
      {6, "20600000001", "RUC de la SAB incorrecto."},
      {7, "ñandú", "Nemónico del valor solo debe contener letras y/o números."},
      {7, "Ññ9", ""},
      {7, "", "Ingrese nemónico del valor."},
      {7, std::string(21, 'A'), "Nemónico del valor debe de tener como máximo 20 caracteres."},
      {8, k20 + ".1234", ""},
      {8, ".5", "Monto Negociado debe tener al menos un entero"},
      {8, ".12345", "Monto Negociado debe de tener máximo 4 decimales."},
      {8, "5.", "Monto Negociado debe tener al menos un decimal."},
      {8, "1..2", "Monto Negociado debe ser numérico"},
      {8, k21 + ".123", "Monto Negociado no debe de tener más de 20 enteros"},
      {8, std::string(26, '-'), "Monto Negociado debe de tener como máximo 25 dígitos."},
      {10, "0", ""},
      {10, "", "Ingrese Cantidad."},
      {10, "1.0", "Cantidad debe tener solo números."},
      {10, k21, "Cantidad debe de tener como máximo 20 dígitos."},
      {11, "596", ""},
      {11, "", "Ingrese País de Residencia."},
      {11, "557", "País de Residencia no válido."},
      {11, "186", "País de Residencia no válido."},
      {11, "60", "País de Residencia debe de tener 3 caracteres."},
  };
  // The accepted negotiation codes; letter codes pass in either case, while "B1" and "A3" fail.
  for (const char* v : {"31", "32", "61", "62", "A1", "A2", "G1", "G2", "a1", "a2", "g1", "g2"}) casos.push_back({4, v, ""});
  // The record is shared, so each case changes only its own column of kRegistro2.
  Prueba(Valida_SMV2, kRegistro2, casos);
}

// Column 9 of files 002 and 003 ends its number and integer messages
// without a point.
TEST_F(SmvTest, File002Price) {
  // The order matches column 8: 26 digits fail on length, "-1" on characters, "." and "1.2.3" on
  // being numeric, k21 on its integers, and ".12345" on decimals before its missing integer.
  Prueba(Valida_SMV2, kRegistro2,
         {
             {9, k20 + ".1234", ""},
             {9, "", "Ingrese Precio."},
             {9, std::string(26, '9'), "Precio debe de tener como máximo 25 dígitos."},
             {9, "-1", "Precio debe ser numérico."},
             {9, "1,5", "Precio debe ser numérico."},
             {9, "1.2.3", "Precio debe ser numérico"},
             {9, ".", "Precio debe ser numérico"},
             {9, k21, "Precio no debe de tener más de 20 enteros"},
             {9, ".5", "Precio debe tener al menos un entero"},
             {9, "7.", "Precio debe tener al menos un decimal."},
             {9, ".12345", "Precio debe de tener máximo 4 decimales."},
         });
}

// ---- File 003 ---------------------------------------------------------------

const std::vector<std::string> kRegistro3 = {"AB12", "1",  "20230115", "1",  "V",  "",   "20123456786", "ABC", "10",
                                             "1.5",  "15", "S",        "a",  "21", "01", "", "185"};

TEST_F(SmvTest, File003ValidRecordAndOutsideFieldsPass) {
  RegistroValido(Valida_SMV3, kRegistro3);
  // Columns 6 and 16 may be empty; this second pass fills both, so the record must pass with them
  // given too.
  std::vector<std::string> lleno = kRegistro3;
  lleno[5] = "2";
  lleno[15] = "PEP01234567890123456";
  RegistroValido(Valida_SMV3, lleno);
}

TEST_F(SmvTest, File003Columns) {
  // Column 1 allows up to eight letters (Ñ included) and digits, checking length first. Column 6
  // may be empty, but a single space is judged by value while two spaces fail on length. Column 12
  // accepts "S" and "n" but not "1". Column 16 counts only all-space values as blank, so " \t "
  // and " x " pass, and length is checked before blankness.
  std::vector<Caso> casos = {
      {1, "Ññ123456", ""},
      {1, "", "Ingrese Código del Comitente."},
      {1, "123456789", "Código del Comitente debe de tener máximo 8 caracteres."},
      {1, "ABC-12345", "Código del Comitente debe de tener máximo 8 caracteres."},
      {1, "AB-1", "Código del Comitente solo debe contener letras y/o números."},
      {1, "   ", "Código del Comitente solo debe contener letras y/o números."},
      {2, "2", ""},
      {2, "", "Ingrese Tipo de Código Comitente."},
      {2, "12", "Tipo de Código Comitente debe de tener 1 dígito."},
      {2, "3", "Tipo de Código Comitente no válido."},
      {3, "20239999", ""},
      {3, "", "Ingrese Fecha de operación."},
      {3, "2023-1-1", "Fecha de operación debe tener solo números."},
      {4, "", "Ingrese Número de operación."},
      {4, "123456789", "Número de operación no debe de tener más de 8 dígitos."},
      {4, "12A", "Número de operación debe tener solo números."},
      {5, "c", ""},
      {5, "", "Ingrese Tipo de Operación."},
      {5, "Vv", "Tipo de Operación debe de tener 1 caracter."},
      {5, "B", "Tipo de Operación debe de ser 'V' o 'C'."},
      {6, "", ""},
      {6, "1", ""},
      {6, " ", "Tipo de Mercado no válido."},
      {6, "  ", "Tipo de Mercado debe de tener 1 dígito."},
      {6, "3", "Tipo de Mercado no válido."},
      {7, "", "Ingrese RUC de la SAB."},
      {7, "201234567861", "RUC de la SAB debe de tener 11 dígitos."},
      {7, "2012345678 ", "RUC de la SAB debe tener solo números."},
      {7, "20123456787", "RUC de la SAB incorrecto."},
      {7, "99999999995", ""},
      {8, std::string(20, 'x'), ""},
      {8, "", "Ingrese nemónico del valor."},
      {8, std::string(21, 'x'), "Nemónico del valor no puede tener más de 20 caracteres."},
      {8, "x.y", "Nemónico del valor solo debe contener letras y/o números."},
      {9, "0", ""},
      {9, "", "Ingrese Cantidad."},
      {9, k21, "Cantidad debe de tener como máximo 20 dígitos."},
      {9, "-1", "Cantidad debe tener solo números."},
      {12, "n", ""},
      {12, "", "Ingrese Indicador de Valor Inscrito."},
      {12, "SS", "Indicador de Valor Inscrito debe de tener 1 dígito."},
      {12, "X", "Indicador de Valor Inscrito no válido."},
      {12, "1", "Indicador de Valor Inscrito no válido."},
      {13, "", "Ingrese Tipo de Valor."},
      {13, "AB", "Tipo de Valor debe de tener 1 caracter."},
      {13, "J", "Tipo de Valor no válido."},
      {13, "j", "Tipo de Valor no válido."},
      {13, "7", "Tipo de Valor no válido."},
      {13, "8", "Tipo de Valor no válido."},
      {13, "ñ", "Tipo de Valor no válido."},
      {13, " ", "Tipo de Valor no válido."},
      {14, "92", ""},
      {14, "", "Ingrese Modalidad de Operación."},
      {14, "2", "Modalidad de Operación debe de tener 2 dígitos."},
      {14, "23", "Modalidad de Operación no válida."},
      {15, "07", ""},
      {15, "", "Ingrese Tipo de Moneda de la Negociación."},
      {15, "1", "Tipo de Moneda de la Negociación debe de tener 2 dígitos."},
      {15, "03", "Tipo de Moneda de la Negociación no válida."},
      {16, "", ""},
      {16, " x ", ""},
      {16, "-", ""},
      {16, " \t ", ""},
      {16, "   ", "Código ISIN no puede estar en blanco."},
      {16, std::string(20, ' '), "Código ISIN no puede estar en blanco."},
      {16, std::string(21, ' '), "Código ISIN no debe de tener más de 20 caracteres."},
      {16, std::string(21, 'A'), "Código ISIN no debe de tener más de 20 caracteres."},
      {17, "000", ""},
      {17, "", "Ingrese País de Residencia."},
      {17, "12", "País de Residencia debe de tener 3 caracteres."},
      {17, "548", "País de Residencia no válido."},
  };
  // Tipo de Valor accepts the digits 0 to 6 and 9 and every letter except J; 7, 8, J, j and ñ
  // fail.
  for (const char* v : {"0", "1", "2", "3", "4", "5", "6", "9", "A", "B", "C", "D", "E", "F", "G", "H", "I",
                        "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"}) {
    casos.push_back({13, v, ""});
    // Each letter is also added in lower case by shifting from 'A' to 'a'. Digits sort below 'A'
    // and are skipped.
    if (v[0] >= 'A') casos.push_back({13, std::string(1, static_cast<char>(v[0] - 'A' + 'a')), ""});
  }
  // The modality codes column 14 accepts; a single digit fails on length and "23" on value.
  for (const char* v : {"21", "22", "81", "82", "91"}) casos.push_back({14, v, ""});
  // The currency codes column 15 accepts; "03" is the rejected neighbour.
  for (const char* v : {"01", "02", "05", "06"}) casos.push_back({15, v, ""});
  Prueba(Valida_SMV3, kRegistro3, casos);
}

// Field 10 is the price and field 11 the amount; both without the final
// point on the number and integer messages.
TEST_F(SmvTest, File003Amounts) {
  // Field 10 uses the price messages and field 11 the amount messages, both under (25, 20, 4).
  // "1.2." fails as non-numeric because of its second point, not because of the trailing one.
  Prueba(Valida_SMV3, kRegistro3,
         {
             {10, k20 + ".1234", ""},
             {10, "", "Ingrese Precio."},
             {10, "1.", "Precio debe tener al menos un decimal."},
             {10, ".1", "Precio debe tener al menos un entero"},
             {10, "1.12345", "Precio debe de tener máximo 4 decimales."},
             {10, "1.2.", "Precio debe ser numérico"},
             {10, "1,2", "Precio debe ser numérico."},
             {10, k21, "Precio no debe de tener más de 20 enteros"},
             {10, k21 + ".1", "Precio no debe de tener más de 20 enteros"},
             {10, k21 + ".", "Precio debe tener al menos un decimal."},
             {10, std::string(26, '0'), "Precio debe de tener como máximo 25 dígitos."},
             {11, "0.0001", ""},
             {11, "", "Ingrese Monto Negociado."},
             {11, ".", "Monto Negociado debe ser numérico"},
             {11, "-1", "Monto Negociado debe ser numérico."},
             {11, ".1", "Monto Negociado debe tener al menos un entero"},
             {11, "1.", "Monto Negociado debe tener al menos un decimal."},
             {11, "1.12345", "Monto Negociado debe de tener máximo 4 decimales."},
             {11, k21, "Monto Negociado no debe de tener más de 20 enteros"},
             {11, std::string(26, '0'), "Monto Negociado debe de tener como máximo 25 dígitos."},
         });
}

// ---- File 004 ---------------------------------------------------------------

const std::vector<std::string> kRegistro4 = {"12345678", "1",          "",   "Juan", "Pérez", "López",
                                             "Razón S.A.", "01",       "ABC-123", "000"};

TEST_F(SmvTest, File004ValidRecordAndOutsideFieldsPass) {
  RegistroValido(Valida_SMV4, kRegistro4);
  // The type-1 record has a RUT in column 1 and an empty column 3; this copy swaps that for type
  // 2, with an empty column 1 and an 11-digit RUC in column 3.
  std::vector<std::string> sab = kRegistro4;
  sab[0] = "";
  sab[1] = "2";
  sab[2] = "20600000005";
  RegistroValido(Valida_SMV4, sab);
}

// Columns 1 and 3 under each value of column 2.
TEST_F(SmvTest, File004TypeRule) {
  struct CasoTipo {
    std::string tipo;
    int16_t campo;
    std::string valor;
    std::string mensaje;
  };
  // Under "1", column 1 is a required RUT and column 3 must be empty; under "2" it is the reverse.
  // Even a single space counts as not empty.
  const std::vector<CasoTipo> casos = {
      {"1", 1, "00000000", ""},
      {"1", 1, "", "Ingrese Código RUT."},
      {"1", 1, "1234567", "Código RUT debe de tener 8 dígitos."},
      {"1", 1, "1234567A", "Código RUT debe tener solo números."},
      {"1", 3, "", ""},
      {"1", 3, " ", "RUC de la Sociedad Agente de Bolsa debe de estar en blanco."},
      {"1", 3, "20600000005", "RUC de la Sociedad Agente de Bolsa debe de estar en blanco."},
      {"2", 1, "", ""},
      {"2", 1, " ", "Código RUT debe de estar en blanco."},
      {"2", 1, "12345678", "Código RUT debe de estar en blanco."},
      {"2", 3, "00000000001", ""},
      {"2", 3, "", "Ingrese RUC de la Sociedad Agente de Bolsa."},
      {"2", 3, "2060000000", "RUC de la Sociedad Agente de Bolsa debe de tener 11 dígitos."},
      {"2", 3, "2060000000A", "RUC de la Sociedad Agente de Bolsa debe tener solo números."},
      {"2", 3, "20600000004", "RUC de la Sociedad Agente de Bolsa incorrecto."},
  };
  for (const CasoTipo& c : casos) {
    std::vector<std::string> r = kRegistro4;
    // Column 2 is set before the tested column, because the rule for columns 1 and 3 is read from
    // it.
    r[1] = c.tipo;
    EXPECT_EQ(Campo(Valida_SMV4, r, c.campo, c.valor), Linea(c.campo, c.mensaje))
        << "type " << c.tipo << " field " << c.campo << " value [" << c.valor << "]";
  }
  // Any other column 2: columns 1 and 3 are not tested, column 2 is.
  for (const std::string tipo : {"", "3", " ", "1 ", "12", "a"}) {
    std::vector<std::string> r = kRegistro4;
    r[1] = tipo;
    for (const std::string valor : {"", " ", "x", "20600000006"}) {
      // Column 2 stays invalid here, yet checking column 1 or 3 reports nothing about it.
      EXPECT_EQ(Campo(Valida_SMV4, r, 1, valor), "") << "type [" << tipo << "] [" << valor << "]";
      EXPECT_EQ(Campo(Valida_SMV4, r, 3, valor), "") << "type [" << tipo << "] [" << valor << "]";
    }
  }
  // A record cut short of column 2 leaves columns 1 and 3 untested.
  std::vector<std::string> corto = {"x"};
  // Without a column 2 there is no type to read, so columns 1 and 3 pass.
  EXPECT_EQ(Valida_SMV4(ctx_, 15, 1, corto), "");
  EXPECT_EQ(Valida_SMV4(ctx_, 15, 3, corto), "");
}

TEST_F(SmvTest, File004Columns) {
  // 38 letters plus "é," make 40 single-byte characters, exactly the limit of the name columns;
  // appending "x" goes one past it.
  const std::string k40 = std::string(38, 'a') + "é,";
  // Name columns 4 to 7 accept blanks and any characters, checking only presence and length, and
  // their messages vary between "debe de tener" and "debe tener". Column 8 needs two digits from a
  // list, and column 9 up to 20 characters of any kind.
  Prueba(Valida_SMV4, kRegistro4,
         {
             {2, "2", ""},
             {2, "", "Ingrese Tipo de Código."},
             {2, "11", "Tipo de Código debe de tener un carácter."},
             {2, "3", "Tipo de Código no válido (1-2)."},
             {2, " ", "Tipo de Código no válido (1-2)."},
             {4, k40, ""},
             {4, "   ", ""},
             {4, "", "Ingrese Nombre del Comitente."},
             {4, k40 + "x", "Nombre del Comitente no debe de tener más de 40 caracteres."},
             {5, k40, ""},
             {5, "", "Ingrese Apellido Paterno del Comitente."},
             {5, k40 + "x", "Apellido Paterno del Comitente no debe tener más de 40 caracteres."},
             {6, k40, ""},
             {6, "", "Ingrese Apellido Materno del Comitente."},
             {6, k40 + "x", "Apellido Materno del Comitente no debe tener más de 40 caracteres."},
             {7, k40, ""},
             {7, "", "Ingrese Razón Social del Comitente."},
             {7, k40 + "x", "Razón Social del Comitente no debe de tener más de 40 caracteres."},
             {8, "91", ""},
             {8, "", "Ingrese Tipo de Documento."},
             {8, "1", "Tipo de Documento debe de tener 2 dígitos."},
             {8, "04", "Tipo de Documento no válido."},
             {9, std::string(20, '#'), ""},
             {9, "", "Ingrese Número de Documento."},
             {9, std::string(21, '1'), "Número de Documento no debe de tener más de 20 caracteres."},
             {10, "999", ""},
             {10, "", "Ingrese País de Residencia."},
             {10, "1", "País de Residencia debe de tener 3 caracteres."},
             {10, "548", "País de Residencia no válido."},
         });
  // The document types column 8 accepts; "04" fails.
  for (const char* v : {"01", "02", "03", "15", "16", "20", "21", "91"})
    EXPECT_EQ(Campo(Valida_SMV4, kRegistro4, 8, v), "") << v;
}

// ---- File 005 ---------------------------------------------------------------

const std::vector<std::string> kRegistro5 = {"20600000005", "F1",       "01",     "12345678", "0000000001",
                                             "Nombre",      "20230115", "100.25", "0",        "0"};

// Column 5 is a ten-digit correlative, and column 8 an amount with up to two decimals.
TEST_F(SmvTest, File005ValidRecordAndOutsideFieldsPass) { RegistroValido(Valida_SMV5, kRegistro5); }

TEST_F(SmvTest, File005Columns) {
  // Column 2 treats only all-space values as blank, so "\t" and " 12 " pass, and five spaces fail
  // on length first. Column 3 "1 " has two characters and fails on value. Column 5 needs exactly
  // 10 digits. Column 8 uses (23, 20, 2): k20 + ".123" is 24 characters and fails on length, and
  // ".255" fails on decimals before its missing integer.
  Prueba(Valida_SMV5, kRegistro5,
         {
             {1, "10000000006", ""},
             {1, "", "Ingrese RUC de la Sociedad Administradora del Fondo."},
             {1, "1000000000", "RUC de la Sociedad Administradora del Fondo debe tener 11 dígitos."},
             {1, "1000000000A", "RUC de la Sociedad Administradora del Fondo debe ser solo números."},
             {1, "10000000005", "RUC de la Sociedad Administradora del Fondo incorrecto."},
             {2, "A-9", ""},
             {2, " 12 ", ""},
             {2, "ñ", ""},
             {2, "\t", ""},
             {2, "", "Ingrese Código de Fondo."},
             {2, "    ", "Código de Fondo no puede estar en blanco."},
             {2, " ", "Código de Fondo no puede estar en blanco."},
             {2, "ABCDE", "Código de Fondo no debe de tener más de 4 caracteres."},
             {2, "     ", "Código de Fondo no debe de tener más de 4 caracteres."},
             {3, "91", ""},
             {3, "", "Ingrese Tipo de Documento."},
             {3, "04", "Tipo de Documento no válido."},
             {3, "1 ", "Tipo de Documento no válido."},
             {3, "1", "Tipo de Documento debe de tener 2 dígitos."},
             {4, "   ", ""},
             {4, std::string(20, 'z'), ""},
             {4, "", "Ingrese Número de Documento."},
             {4, std::string(21, 'z'), "Número de Documento no debe de tener más de 20 caracteres."},
             {5, "", "Ingrese N° correlativo del partícipe."},
             {5, "000000001", "N° correlativo del partícipe debe de tener 10 dígitos."},
             {5, "00000000001", "N° correlativo del partícipe debe de tener 10 dígitos."},
             {5, "000000000A", "N° correlativo del partícipe debe de tener solo números."},
             {6, std::string(150, 'n'), ""},
             {6, "", "Ingrese Nombre o Razón Social."},
             {6, std::string(151, 'n'), "Nombre o Razón Social no debe de tener más de 150 caracteres."},
             {7, "00000000", ""},
             {7, "", "Ingrese Fecha de operación."},
             {7, "1/1/2023", "Fecha de operación debe tener solo números."},
             {7, "202301150", "Fecha de operación debe de tener 8 dígitos."},
             {8, k20 + ".12", ""},
             {8, "100", ""},
             {8, "", "Ingrese Nro de Cuotas."},
             {8, k20 + ".123", "Nro de Cuotas debe de tener como máximo 23 dígitos."},
             {8, "1,5", "Nro de Cuotas debe ser numérico."},
             {8, "1.5.", "Nro de Cuotas debe ser numérico"},
             {8, k21, "Nro de Cuotas no debe de tener más de 20 enteros"},
             {8, k21 + ".1", "Nro de Cuotas no debe de tener más de 20 enteros"},
             {8, ".25", "Nro de Cuotas debe tener al menos un entero"},
             {8, "100.", "Nro de Cuotas debe tener al menos un decimal."},
             {8, "100.255", "Nro de Cuotas debe de tener máximo 2 decimales."},
             {8, ".255", "Nro de Cuotas debe de tener máximo 2 decimales."},
             {9, "1234567890", ""},
             {9, "", "Ingrese Nro de Cuotas Suscritas."},
             {9, "12345678901", "Nro Cuotas Suscritas de tener como máximo 10 dígitos."},
             {9, "1.0", "Nro Cuotas Suscritas debe tener solo números."},
             {10, "1234567890", ""},
             {10, "", "Ingrese Cant. de Cuotas Rescatadas."},
             {10, "12345678901", "Nro Cuotas Rescatadas de tener como máximo 10 dígitos."},
             {10, "1.0", "Nro Cuotas Rescatadas debe tener solo números."},
         });
}

// ---- File 006 ---------------------------------------------------------------

const std::vector<std::string> kRegistro6 = {"20600000005", "F1", "20230115", "10.5", "3", "1.123456"};

// Column 4 is the closing count with two decimals, and column 6 the quota value with six.
TEST_F(SmvTest, File006ValidRecordAndOutsideFieldsPass) { RegistroValido(Valida_SMV6, kRegistro6); }

TEST_F(SmvTest, File006Columns) {
  // Column 3 is only checked for eight digits, so "20230013" passes. Column 5 caps digits at 10
  // and rejects points and signs.
  Prueba(Valida_SMV6, kRegistro6,
         {
             {1, "00000000001", ""},
             {1, "90000000000", ""},
             {1, "", "Ingrese RUC de la Sociedad Administradora del Fondo."},
             {1, "206000000055", "RUC de la Sociedad Administradora del Fondo debe tener 11 dígitos."},
             {1, "2060000000.", "RUC de la Sociedad Administradora del Fondo debe ser solo números."},
             {1, "20600000000", "RUC de la Sociedad Administradora del Fondo incorrecto."},
             {2, " a", ""},
             {2, "Á-b", ""},
             {2, "", "Ingrese Código de Fondo."},
             {2, "    ", "Código de Fondo no puede estar en blanco."},
             {2, "     ", "Código de Fondo no debe de tener más de 4 caracteres."},
             {3, "20230013", ""},
             {3, "", "Ingrese Fecha de información."},
             {3, "1/1/2023", "Fecha de información debe tener solo números."},
             {3, "2023011", "Fecha de información debe de tener 8 dígitos."},
             {5, "1234567890", ""},
             {5, "", "Ingrese N° de partícipes."},
             {5, "12345678901", "N° de partícipes debe de tener máximo 10 dígitos."},
             {5, "1.5", "N° de partícipes debe de ser numérico."},
             {5, "-1", "N° de partícipes debe de ser numérico."},
         });
}

TEST_F(SmvTest, File006Amounts) {
  const std::string k10 = "1234567890", k11 = "12345678901";
  // Column 4 uses (13, 10, 2): k10 + ".123" is 14 characters and fails on length, and k11 + "."
  // fails on the missing decimal before its 11 integers are counted. Column 6 uses (27, 20, 6):
  // k20 + ".123456" is exactly 27 characters.
  Prueba(Valida_SMV6, kRegistro6,
         {
             {4, k10 + ".12", ""},
             {4, k10, ""},
             {4, "", "Ingrese Nro de Cuotas al cierre."},
             {4, k10 + ".123", "Nro de Cuotas al cierre debe de tener como máximo 13 dígitos."},
             {4, "a", "Nro de Cuotas al cierre debe ser numérico."},
             {4, "1..", "Nro de Cuotas al cierre debe ser numérico"},
             {4, k11, "Nro de Cuotas al cierre no debe de tener más de 10 enteros"},
             {4, k11 + ".1", "Nro de Cuotas al cierre no debe de tener más de 10 enteros"},
             {4, ".5", "Nro de Cuotas al cierre debe tener al menos un entero"},
             {4, ".123", "Nro de Cuotas al cierre debe de tener máximo 2 decimales."},
             {4, k11 + ".", "Nro de Cuotas al cierre debe tener al menos un decimal."},
             {6, k20 + ".123456", ""},
             {6, "", "Ingrese Valor Cuota."},
             {6, k20 + ".1234567", "Valor Cuota debe de tener como máximo 27 dígitos."},
             {6, "1,5", "Valor Cuota debe ser numérico."},
             {6, "1.2.3", "Valor Cuota debe ser numérico"},
             {6, k21, "Valor Cuota no debe de tener más de 20 enteros"},
             {6, ".5", "Valor Cuota debe tener al menos un entero"},
             {6, "5.", "Valor Cuota debe tener al menos un decimal."},
             {6, "1.1234567", "Valor Cuota debe de tener máximo 6 decimales."},
         });
}

// Two messages of the fund files are 66 characters long.
TEST_F(SmvTest, LongFundMessagesStayWhole) {
  std::vector<std::string> r = kRegistro6;
  // A one-digit RUC fails on length with the longer of the two fund messages.
  r[0] = "1";
  const std::string linea = Valida_SMV6(ctx_, 15, 1, r);
  ASSERT_EQ(linea, "ErrSMV|0|15|1|RUC de la Sociedad Administradora del Fondo debe tener 11 dígitos.");
  // With í as one byte, "RUC de la Sociedad Administradora del Fondo " is 44 bytes and "debe tener
  // 11 dígitos." is 22, giving 66. The column's "debe ser solo números." message also totals 66.
  EXPECT_EQ(linea.size() - std::string("ErrSMV|0|15|1|").size(), 66u);
  EXPECT_EQ(std::string("N°").size(), 2u);  // the degree sign is one CP1252 byte
  // This confirms the literals are single-byte, which both the 66-byte count and the 40-character
  // k40 depend on.
  EXPECT_EQ(static_cast<unsigned char>(std::string("N°")[1]), 0xB0);
}

}  // namespace
}  // namespace zev
