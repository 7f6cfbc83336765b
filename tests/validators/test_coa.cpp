// Field validator of source "030".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reloj.h"
#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// A twelve-column record that passes every field under this fixture's session and clock. Column 4
// lies before the 2020-03-20 clock, column 3 equals the session period, and column 5 "01" is the
// voucher type that column 6's serie rules read, so "F001" must be exactly four characters long.
const std::vector<std::string> kRegistro = {"123",   "20600000005", "202003", "03/15/2020", "01",     "F001",
                                            "Texto", "100.00",      "18.00",  "001",        "1",      "ABC123"};

// Fixture whose clock stands at 2020-03-20, so "03/20/2020" passes column 4 and "03/21/2020" is
// already a future date.
class CoaTest : public test::PruebaValidador {
 protected:
  CoaTest() : PruebaValidador(FechaHora{2020, 3, 20}) {
    // Column 3 is compared with this period: "202004" is a well-formed period and still fails with
    // the "no pertenece" message.
    sesion_.sPeriodo = "202003";
  }

  // The error line of field nCampo of a valid record with that field set to
  // `valor` (and column 5 to `tipo` when given).
  std::string Campo(int16_t nCampo, const std::string& valor, const char* tipo = nullptr, int16_t nArchivo = 1) {
    // The record is rebuilt from kRegistro on each call, so a value or a rewritten date from the
    // previous case never leaks into the next. campos_ keeps the result so a test can read the
    // record back after the call.
    campos_ = kRegistro;
    // Column 6 is checked against the type held in column 5, so serie cases set both columns in
    // the same call.
    if (tipo != nullptr) campos_[4] = tipo;
    // Field numbers outside 1..12, such as 13, leave the record untouched, so the call only shows
    // whether the validator ignores that field.
    if (nCampo >= 1 && static_cast<size_t>(nCampo) <= campos_.size()) campos_[nCampo - 1] = valor;
    // The line number is fixed at 7, matching the 7 that Linea writes into the expected error
    // line.
    return Valida_COA(ctx_, nArchivo, 7, nCampo, campos_);
  }

  // The "|" is prefixed here, so the case tables and kNulo hold the bare message text.
  static std::string Linea(int campo, const std::string& mensaje) {
    return test::LineaEsperada("ErrCOA", 1, 7, campo, "|" + mensaje);
  }
};

using Caso = test::CasoCampo;

const std::string kNulo = "Dato no puede ser nulo.";

TEST_F(CoaTest, ValidRecordPasses) {
  std::vector<std::string> r = kRegistro;
  // Each of the twelve columns of the good record must return an empty string. The vector is a
  // copy because the validator may write back into the record it is given.
  for (int16_t campo = 1; campo <= 12; ++campo) EXPECT_EQ(Valida_COA(ctx_, 1, 7, campo, r), "") << campo;
}

TEST_F(CoaTest, Columns) {
  // Leading and trailing blanks are trimmed for the nulo test but still count toward lengths: "
  // 123 " passes, while " 1234567890" is 11 characters and fails the limit of 10. Columns 2 and 5
  // compare the untrimmed text, so a leading blank makes them invalid. Columns 10 and 11 measure
  // the trimmed text: " 002" passes, "  2" fails, and both messages quote the untrimmed value.
  // Column 8 "15,2" allows 15 characters ("123456789012.00") and at most two decimals.
  const std::vector<Caso> casos = {
      {1, " 123 ", ""},
      {1, "1234567890", ""},
      {1, " 1234567890", "Longitud de dato errado  (max 10). Valor :  1234567890"},
      {1, "12345678901", "Longitud de dato errado  (max 10). Valor : 12345678901"},
      {1, "   ", kNulo},
      {1, "", kNulo},
      {1, "12a", "Dato con caracteres inválidos. Valor : 12a"},
      {1, "1 2", "Dato con caracteres inválidos. Valor : 1 2"},
      {2, "10123456781", ""},
      {2, "", "Nro RUC no puede ser vacio. Valor : "},
      {2, "  ", "Nro RUC no puede ser vacio. Valor :   "},
      {2, "20600000006", "Nro RUC invalido. Valor : 20600000006"},
      {2, " 20600000005", "Nro RUC invalido. Valor :  20600000005"},
      {3, "", "Periodo no puede ser vacio o nulo. Valor : "},
      {3, "20203", "Longitud de Periodo invalido. Valor : 20203"},
      {3, " 202003", "Longitud de Periodo invalido. Valor :  202003"},
      {3, "202013", "Periodo invalido. Valor : 202013"},
      {3, "2020 3", "Periodo invalido. Valor : 2020 3"},
      {3, "202004", "Periodo no pertenece al periodo a validar. Valor : 202004"},
      {5, "28", ""},
      {5, "1", "Tipo de comprobante no válido. Valor : 1"},
      {5, " 01", "Tipo de comprobante no válido. Valor :  01"},
      {5, "99", "Tipo de comprobante no válido. Valor : 99"},
      {5, "", "Tipo de comprobante no válido. Valor : "},
      {7, std::string(20, 'a'), ""},
      {7, std::string(21, 'a'), "Longitud de dato errado  (max 20). Valor : " + std::string(21, 'a')},
      {7, "  ", kNulo},
      {7, " " + std::string(20, 'a'), "Longitud de dato errado  (max 20). Valor :  " + std::string(20, 'a')},
      {8, "123456789012.00", ""},
      {8, "1234567890123.00", "Longitud de dato errado  (max 15,2). Valor : 1234567890123.00"},
      {8, "1.234", "Dato no es valor numerico valido. Valor : 1.234"},
      {9, "", "Dato no es valor numerico valido. Valor : "},
      {9, "-1", "Dato no es valor numerico valido. Valor : -1"},
      {9, "1,0", "Dato no es valor numerico valido. Valor : 1,0"},
      {10, " 002", ""},
      {10, "999", ""},
      {10, "", "Dato no puede ser vacío."},
      {10, "2", "Longitud de dato errado. Valor : 2"},
      {10, "  2", "Longitud de dato errado. Valor :   2"},
      {10, "0001", "Longitud de dato errado. Valor : 0001"},
      {10, "0a1", "Dato debe contener solo números. Valor : 0a1"},
      {10, "005", "Valor de dato no permitido : 005"},
      {11, "0", ""},
      {11, " 1", ""},
      {11, " ", "Dato no puede ser vacío."},
      {11, "01", "Longitud de dato errado. Valor : 01"},
      {11, "a", "Dato debe contener solo números. Valor : a"},
      {11, "2", "Valor de dato no permitido : 2"},
      {12, "ABCDEF", ""},
      {12, "ABCDEFG", "Longitud de dato errado  (max 6). Valor : ABCDEFG"},
      {12, "", kNulo},
      {12, "      ", kNulo},
      {12, " ABCDEF", "Longitud de dato errado  (max 6). Valor :  ABCDEF"},
      {13, "x", ""},
  };
  for (const Caso& c : casos) {
    // An empty mensaje means the field must pass with "". Otherwise the whole error line is built
    // for that field.
    EXPECT_EQ(Campo(c.campo, c.valor), c.mensaje.empty() ? "" : Linea(c.campo, c.mensaje))
        << "field " << c.campo << " value '" << c.valor << "'";
  }
}

TEST_F(CoaTest, Dates) {
  // Empty, blank and impossible dates such as "02/30/2020" give "No es una fecha valida".
  // "13/01/2020" and a one-digit first piece give the day-format message, while a one-digit second
  // piece gives the month-format message. A two-digit year gets its own message. "02/29/2020"
  // shows leap years are accepted, and "03/21/2020" is one day past the clock.
  const std::vector<Caso> casos = {
      {4, "", "No es una fecha valida. Valor : "},
      {4, "  ", "No es una fecha valida. Valor :   "},
      {4, "02/30/2020", "No es una fecha valida. Valor : 02/30/2020"},
      {4, "abc", "No es una fecha valida. Valor : abc"},
      {4, "13/01/2020", "Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2020"},
      {4, "2020/01/05", "Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 2020/01/05"},
      {4, "1/15/2020", "Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 1/15/2020"},
      {4, "01/5/2020", "Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : 01/5/2020"},
      {4, "12/31/2099", "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
      // The future message shows the text before it is rewritten.
      {4, "12-31-2099", "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12-31-2099"},
      {4, "01/05/20", "Formato de fecha no es Valido. Valor : 01/05/20"},
      {4, "02/29/2020", ""},
      {4, "03/20/2020", ""},
      {4, "03/21/2020", "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 03/21/2020"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Campo(c.campo, c.valor), c.mensaje.empty() ? "" : Linea(c.campo, c.mensaje))
        << "value '" << c.valor << "'";
  }
}

TEST_F(CoaTest, DateIsRewrittenMonthFirst) {
  // A date written with "-" passes and is stored back into the record with "/".
  EXPECT_EQ(Campo(4, "03-15-2020"), "");
  EXPECT_EQ(campos_[3], "03/15/2020");
  // The future message quotes the text as entered, yet the record already holds the rewritten
  // "12/31/2099", so the rewrite happens before the future test refuses the date.
  EXPECT_EQ(Campo(4, "12.31.2099"), Linea(4, "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12.31.2099"));
  EXPECT_EQ(campos_[3], "12/31/2099");
}

TEST_F(CoaTest, SerieByComprobanteType) {
  struct CasoSerie {
    const char* tipo;
    std::string serie;
    std::string mensaje;
  };
  // This message comes back whenever column 5 is not exactly a listed type (including " 01" and
  // ""), whatever the serie holds.
  const std::string kTipo = "Tipo de comprobante no válido, no se puede validar la serie.";
  // For types "01", "07" and "41" the serie needs exactly 4 characters, and for "05" exactly 1.
  // Types "23" and "25" allow up to 4 characters, and "12" and "28" up to 20. An empty or
  // all-blank serie gives kNulo once the type is valid, and lengths count the blanks.
  const std::vector<CasoSerie> casos = {
      {"1", "F001", kTipo},
      {" 01", "F001", kTipo},
      {"", "", kTipo},
      {"01", "", kNulo},
      {"01", "    ", kNulo},
      {"01", "F001", ""},
      {"01", "F01", "La longitud debe ser 4 caracteres. Valor : F01"},
      {"01", "F0001", "La longitud debe ser 4 caracteres. Valor : F0001"},
      {"41", "E001", ""},
      {"07", "F01", "La longitud debe ser 4 caracteres. Valor : F01"},
      {"05", "A", ""},
      {"05", "AB", "La longitud debe ser 1 caracter. Valor : AB"},
      {"05", "A ", "La longitud debe ser 1 caracter. Valor : A "},
      {"05", " ", kNulo},
      {"01", " F01", ""},  // lengths count the untrimmed text
      {"23", " ABC", ""},
      {"23", " ABCD", "Longitud de dato errado  (max 4). Valor :  ABCD"},
      {"23", "ABC", ""},
      {"23", "ABCD", ""},
      {"25", "ABCDE", "Longitud de dato errado  (max 4). Valor : ABCDE"},
      {"23", "ABCDE", "Longitud de dato errado  (max 4). Valor : ABCDE"},
      {"12", std::string(20, 'S'), ""},
      {"12", "S", ""},
      {"28", std::string(21, 'S'), "Longitud de dato errado  (max 20). Valor : " + std::string(21, 'S')},
      {"00", "1", ""},
  };
  for (const CasoSerie& c : casos) {
    // c.tipo goes into column 5 before column 6 is validated.
    EXPECT_EQ(Campo(6, c.serie, c.tipo), c.mensaje.empty() ? "" : Linea(6, c.mensaje))
        << "type '" << c.tipo << "' serie '" << c.serie << "'";
  }
}

TEST_F(CoaTest, EveryKnownTypeIsAccepted) {
  // All 32 listed codes must pass column 5 on their own, each in its exact two-character form.
  for (const char* t : {"01", "02", "03", "04", "05", "06", "09", "12", "13", "14", "16", "18", "20", "21", "23", "25",
                        "27", "31", "33", "34", "35", "40", "41", "91", "07", "08", "97", "98", "11", "37", "00", "28"})
    EXPECT_EQ(Campo(5, t), "") << t;
}

TEST_F(CoaTest, OtherFilesAndFieldsPass) {
  std::vector<std::string> vacio(12, "");
  // Files 0, 2 and 30 accept every field, even with all twelve columns empty, and field 13 is
  // ignored in each of them.
  for (int16_t archivo : {0, 2, 30})
    for (int16_t campo = 1; campo <= 13; ++campo) EXPECT_EQ(Valida_COA(ctx_, archivo, 1, campo, vacio), "");
  // A record holding only column 1: fields past its end read as empty text instead of failing the
  // call.
  std::vector<std::string> corto = {"1"};
  // Column 5 reads as empty here, so field 6 gets the unknown-type message. The literal shows the
  // layout Linea builds: file as "01", then the line, the field and the message.
  EXPECT_EQ(Valida_COA(ctx_, 1, 1, 6, corto), "ErrCOA|01|1|6|Tipo de comprobante no válido, no se puede validar la serie.");
  EXPECT_EQ(Valida_COA(ctx_, 1, 1, 12, corto), "ErrCOA|01|1|12|Dato no puede ser nulo.");
}

}  // namespace
}  // namespace zev
