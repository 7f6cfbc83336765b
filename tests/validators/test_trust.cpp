// Field validators of source "033", formats 1 to 5.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

using Caso = test::CasoCampo;

const std::string kRucMalo = "Nro RUC invalido. Valor : ";

// Builds n capital letters cycling A to Z, so Letras(30) is "ABC...Z" followed by "ABCD"; the
// cycle keeps the text within the letter range for any n, which lets length limits be probed with
// values that pass the character checks.
std::string Letras(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

// Builds n digits cycling 0 to 9, so Cifras(12) is "012345678901"; used to hit numeric length
// limits exactly.
std::string Cifras(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

// Fixture shared by all five formats; campos_, ctx_ and sesion_ come from the base PruebaValidador
// and are reassigned by each helper before a validator runs.
class TrustTest : public test::PruebaValidador {
 protected:
  // The session's user RUC is set to the same value as the first field of kTrustee.
  TrustTest() { sesion_.sRucUsuario = "20600000005"; }

  // The error line of field `campo` of `registro` with that field set to
  // `valor`, on line 12.
  std::string Campo(Validador3 valida, const std::vector<std::string>& registro, int16_t campo,
                    const std::string& valor) {
    // Each call starts from a fresh copy of the template record, so earlier probes never leak into
    // later ones.
    campos_ = registro;
    // The field number is 1-based; numbers below 1 or past the record size leave the record as it
    // is, and the validator then sees the template value or a missing field.
    if (campo >= 1 && static_cast<size_t>(campo) <= campos_.size()) campos_[campo - 1] = valor;
    // Snapshot taken after the probe value is written, so the check below tests only that the
    // validator itself leaves its input vector untouched.
    const std::vector<std::string> antes = campos_;
    std::string r = valida(ctx_, 12, campo, campos_);
    EXPECT_EQ(campos_, antes) << "the record is not changed";
    return r;
  }

  // Example: Linea(7, "País de Residencia no válido.") gives "ErrSMV|0|12|7|País de Residencia no
  // válido."; the middle 0 is fixed for every expectation in this file.
  static std::string Linea(int campo, const std::string& mensaje) {
    return "ErrSMV|0|12|" + std::to_string(campo) + "|" + mensaje;
  }

  // Runs each case through Campo against the same template; a case with an empty message expects
  // an empty return, any other expects the full error line for that field.
  void Verifica(Validador3 valida, const std::vector<std::string>& registro, const std::vector<Caso>& casos) {
    // The failure output names the field and value, since many cases share one EXPECT line.
    for (const Caso& c : casos)
      EXPECT_EQ(Campo(valida, registro, c.campo, c.valor), c.mensaje.empty() ? "" : Linea(c.campo, c.mensaje))
          << "field " << c.campo << " value '" << c.valor << "'";
  }

  // Every field of `registro` passes, and field numbers outside 1..n do nothing.
  void RegistroValido(Validador3 valida, const std::vector<std::string>& registro) {
    // Unlike Campo, no field is replaced and the record is not checked for changes; the whole
    // record is validated field by field as given.
    campos_ = registro;
    const int16_t n = static_cast<int16_t>(registro.size());
    for (int16_t k = -1; k <= n + 2; ++k) EXPECT_EQ(valida(ctx_, 1, k, campos_), "") << "field " << k;
  }
};

// ---- Format 1: trustee ------------------------------------------------------

const std::vector<std::string> kTrustee = {"20600000005", "NIT123",     "Juan Perez", "Av Lima 123", "jp@mail.com",
                                           "987654321",   "PE",         "1",          "31122020"};

// The nine fields of kTrustee must each validate cleanly on their own.
TEST_F(TrustTest, Format1ValidRecordPasses) { RegistroValido(Valida_TRUST1, kTrustee); }

// The expected messages imply the order blank, then length, then digits, then validity:
// "20600000005 " has 12 characters and fails on length, while " 2060000000" has 11 and fails on
// digits. A well-formed 11-digit value can still be rejected, and that message ends with the raw
// value through kRucMalo.
TEST_F(TrustTest, Format1Ruc) {
  Verifica(Valida_TRUST1, kTrustee,
           {{1, "20123456786", ""},
            {1, "10123456781", ""},
            {1, "15000000008", ""},
            {1, "", "Ingrese RUC."},
            {1, "   ", "Ingrese RUC."},
            {1, "2060000000", "RUC debe de tener 11 dígitos."},
            {1, "206000000055", "RUC debe de tener 11 dígitos."},
            {1, "20600000005 ", "RUC debe de tener 11 dígitos."},
            {1, "2060000000A", "RUC debe tener solo números."},
            {1, " 2060000000", "RUC debe tener solo números."},
            {1, "20600000006", kRucMalo + "20600000006"},
            {1, "30600000001", kRucMalo + "30600000001"}});
}

// The NIT in format 1 is optional: an empty value passes, but one made only of blanks is reported
// as containing a space. Length is checked before spaces and characters: Letras(29) + " -" is 31
// characters and gets the length message despite its space and hyphen. Ñ and ñ count as letters,
// while É does not.
TEST_F(TrustTest, Format1OptionalNitTestsBlanks) {
  Verifica(Valida_TRUST1, kTrustee,
           {{2, "", ""},
            {2, Letras(30), ""},
            {2, "ÑANDU9ñ", ""},
            {2, " ", "NIT no debe tener espacio en blanco."},
            {2, std::string(30, ' '), "NIT no debe tener espacio en blanco."},
            {2, "AB 12", "NIT no debe tener espacio en blanco."},
            {2, Letras(31), "NIT debe de tener hasta 30 dígitos."},
            {2, Letras(29) + " -", "NIT debe de tener hasta 30 dígitos."},
            {2, "AB-12", "NIT solo debe contener letras y/o números."},
            {2, "JOSÉ", "NIT solo debe contener letras y/o números."}});
}

// Name and address share one rule set. A single blank counts as missing, and ñ passes while é,
// tab, apostrophe and period fail. The checks run as length, then double blanks, then edge blanks:
// Letras(30) + " " is 31 characters and reports length, and "  Juan" reports double blanks before
// the leading-blank rule.
TEST_F(TrustTest, Format1FreeText) {
  Verifica(Valida_TRUST1, kTrustee,
           {{3, Letras(30), ""},
            {3, "A Ñ B", ""},
            {3, "Peña Gomez SAC", ""},
            {3, " ", "Ingrese Nombre."},
            {3, Letras(31), "Nombre debe de tener hasta 30 dígitos."},
            {3, Letras(30) + " ", "Nombre debe de tener hasta 30 dígitos."},
            {3, "José", "Nombre solo debe contener letras y/o números."},
            {3, "O'Brien", "Nombre solo debe contener letras y/o números."},
            {3, "Juan\tPerez", "Nombre solo debe contener letras y/o números."},
            {3, "Juan.", "Nombre solo debe contener letras y/o números."},
            {3, "Juan  Perez", "Nombre no puede tener 2 o más espacios en blanco juntos."},
            {3, "  Juan", "Nombre no puede tener 2 o más espacios en blanco juntos."},
            {3, " Juan", "Nombre no debe tener espacio en blanco al inicio y final."},
            {3, Letras(29) + " ", "Nombre no debe tener espacio en blanco al inicio y final."},
            {4, "Av Lima 123", ""},
            {4, "", "Ingrese Dirección."},
            {4, Letras(31), "Direccion debe de tener hasta 30 dígitos."},
            {4, "Av. Lima", "Direccion solo debe contener letras y/o números."},
            {4, "Av  Lima", "Direccion no puede tener 2 o más espacios en blanco juntos."},
            {4, "Av Lima ", "Direccion no debe tener espacio en blanco al inicio y final."}});
}

// The expectations show the order format, then length, then spaces. Letras(10) + "@" + Letras(9)
// is exactly 20 characters and passes, and adding one letter gives the length error. Adding ":"
// instead gives a format error, so format is checked first. "@ " keeps the format valid and
// reaches the length error before the space rule. Text is needed before the @, but nothing after
// it.
TEST_F(TrustTest, Format1Email) {
  const std::string formato = "No es un correo con formato válido.";
  Verifica(Valida_TRUST1, kTrustee,
           {{5, "a@b", ""},
            {5, "x@", ""},
            {5, "ab@@", ""},
            {5, Letras(10) + "@" + Letras(9), ""},
            {5, "  ", "Ingrese Correo Electrónico."},
            {5, "@", formato},
            {5, "@abc", formato},
            {5, "abc", formato},
            {5, "jp@maíl.com", formato},
            {5, "jp:x@mail", formato},
            {5, "(jp)@mail", formato},
            {5, "Á@b", formato},
            {5, Letras(10) + "@" + Letras(10), "Correo debe de tener hasta 20 dígitos."},
            {5, Letras(10) + "@" + Letras(9) + ":", formato},
            {5, Letras(10) + "@ " + Letras(9), "Correo debe de tener hasta 20 dígitos."},
            {5, "jp @mail", "Correo no debe tener espacio en blanco."},
            {5, " jp@mail", "Correo no debe tener espacio en blanco."}});
}

// Telephone checks digits before length: Cifras(20) + "-" is 21 characters but reports the digit
// rule. Country codes must be two characters and match the table exactly in upper case, so " P"
// fails as not valid rather than on length. Situation accepts only 1 to 3. Dates reject separators
// before length, and years 1949 and 2100 fall outside the accepted range.
TEST_F(TrustTest, Format1TelephoneCountrySituationDate) {
  Verifica(Valida_TRUST1, kTrustee,
           {{6, Cifras(20), ""},
            {6, "", "Ingrese Teléfono."},
            {6, "987-654", "Teléfono debe tener solo números."},
            {6, Cifras(20) + "-", "Teléfono debe tener solo números."},
            {6, " 987", "Teléfono debe tener solo números."},
            {6, Cifras(21), "Teléfono debe de tener hasta 20 dígitos."},
            {7, "YU", ""},
            {7, "NT", ""},
            {7, "AF", ""},
            {7, "", "Ingrese País de Residencia."},
            {7, "pe", "País de Residencia no válido."},
            {7, "Pe", "País de Residencia no válido."},
            {7, "RS", "País de Residencia no válido."},
            {7, " P", "País de Residencia no válido."},
            {7, "P1", "País de Residencia no válido."},
            {7, "PER", "País de Residencia debe de tener 2 caracteres."},
            {7, "P", "País de Residencia debe de tener 2 caracteres."},
            {8, "2", ""},
            {8, "3", ""},
            {8, " ", "Ingrese Situación."},
            {8, "12", "Situación debe de tener 1 dígito."},
            {8, "A", "Situación debe tener solo números."},
            {8, "4", "Tipo de Código no válido (1-2-3)."},
            {8, "0", "Tipo de Código no válido (1-2-3)."},
            {9, "31122099", ""},
            {9, "00001950", ""},
            {9, "31022021", ""},
            {9, "", "Ingrese fecha de situación."},
            {9, "31/12/2020", "Fecha situación del Trustee debe tener solo números."},
            {9, "3112202", "Fecha situación debe de tener 8 dígitos."},
            {9, "311220200", "Fecha situación debe de tener 8 dígitos."},
            {9, "32122020", "Fecha situación del Trustee debe contener el formato ddmmaaaa."},
            {9, "01132020", "Fecha situación del Trustee debe contener el formato ddmmaaaa."},
            {9, "31121949", "Fecha situación del Trustee debe contener el formato ddmmaaaa."},
            {9, "01012100", "Fecha situación del Trustee debe contener el formato ddmmaaaa."}});
}

// Every country code of the table is accepted, and nothing else of two capitals.
TEST_F(TrustTest, CountryTableHoldsItsOwn246Codes) {
  // Codes are separated by exactly one space, so each code starts at a multiple of 3; an extra or
  // missing blank would shift every later code.
  const std::string codigos =
      "AF AL DE AD AQ AI AO AG AN SA DZ AR AM AW AU AT AZ BS BH BD BB BE BZ BJ BM BY BO BA BW BR BN BG BF BI BT "
      "CV KH CM CA TD CL CN CY VA CO KM CG KP KR CI CR HR CU CW DK DM EC EG SV AE ER EO SI ES US EE ET RU PH FI "
      "FJ FR GA GC GM GE GH GI GD GR GL GP GU GT GY GF GZ GN GW GQ HT NL HN HK HU IN ID IG IQ IR IE BV CX IM NF "
      "PN IS KY CC CK FO HM FK MP MH GS SB SJ TC VI VG WF IL IT JM JP JE JO KZ KE KG KI KW LA LS LV LB LR LY LT "
      "UJ MO MK MG MY MW MV ML MT MA MQ MU MR YT MX FM UM MD MC MN MS MZ MM NA NR NP NI NE NG UN NO NC NZ OM PK "
      "PW PA PG PY PE PF PL PT PR QA CF CZ CD DO SK RE RW RO EH KN LC PM ST VC WS AS BL SM SX SH SN YU SC SL SG "
      "SY SO LK SZ ZA SD SS SE CH SR TH TW TZ TJ TP TG TK TO TT TN TM TR TV UA UG UY UZ VU VE VN YE DJ ZR ZM ZW "
      "NT";
  std::set<std::string> tabla;
  // Reads the two characters at offsets 0, 3, 6 and so on; the final "NT" ends the string without
  // a trailing blank, which the stride still reaches.
  for (size_t i = 0; i < codigos.size(); i += 3) tabla.insert(codigos.substr(i, 2));
  // A set would absorb a duplicated code, so this count guards the list itself; ASSERT stops the
  // test before the 676-pair sweep if the list is off.
  ASSERT_EQ(tabla.size(), 246u);
  // Tries all 26 x 26 upper-case pairs: each one must pass exactly when it is in the table and
  // fail otherwise.
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) {
      const std::string par{a, b};
      EXPECT_EQ(Campo(Valida_TRUST1, kTrustee, 7, par).empty(), tabla.count(par) == 1) << par;
    }
  }
  // Named spot checks of pairs outside the table, asserting the full error line and not just a
  // non-empty result.
  for (const char* fuera : {"RS", "ME", "TL", "PS", "AX", "GG"})
    EXPECT_EQ(Campo(Valida_TRUST1, kTrustee, 7, fuera), Linea(7, "País de Residencia no válido.")) << fuera;
}

// Calls the validator directly to show that the line number passed in, 1234567 here, is copied
// into the error line unchanged.
TEST_F(TrustTest, ErrorLineCarriesLineFieldAndRawValue) {
  campos_ = kTrustee;
  // Field 0 is field number 1; this value has 11 digits but is rejected, so the message ends with
  // the value exactly as given.
  campos_[0] = "20600000004";
  EXPECT_EQ(Valida_TRUST1(ctx_, 1234567, 1, campos_), "ErrSMV|0|1234567|1|Nro RUC invalido. Valor : 20600000004");
  campos_[6] = "pe";
  // Unlike the RUC message, the country message does not repeat the offending value.
  EXPECT_EQ(Valida_TRUST1(ctx_, 1, 7, campos_), "ErrSMV|0|1|7|País de Residencia no válido.");
}

// A record shorter than the field number reads the field as empty.
TEST_F(TrustTest, FieldPastTheRecordReadsEmpty) {
  // A one-field record: any field number past its end is read as an empty string instead of
  // failing.
  campos_ = {"20600000005"};
  // Field 2 is the optional NIT, so reading it as empty passes.
  EXPECT_EQ(Valida_TRUST1(ctx_, 3, 2, campos_), "");
  // Field 9 is required, so a missing date produces the blank-field message.
  EXPECT_EQ(Valida_TRUST1(ctx_, 3, 9, campos_), "ErrSMV|0|3|9|Ingrese fecha de situación.");
  campos_.clear();
  // With an empty record, even field 1 reads as empty and asks for the RUC.
  EXPECT_EQ(Valida_TRUST1(ctx_, 3, 1, campos_), "ErrSMV|0|3|1|Ingrese RUC.");
}

// ---- Format 2: trust --------------------------------------------------------

const std::vector<std::string> kTrust = {"NIT123",        "Fideicomiso Uno", "15062010", "PE", "US", "Inmuebles",
                                         "Sin condiciones", "Diez anios",      "Garantia", "1",  "31122020"};

// The eleven fields of kTrust must each validate cleanly, including out-of-range field numbers.
TEST_F(TrustTest, Format2ValidRecordPasses) { RegistroValido(Valida_TRUST2, kTrust); }

// All eleven format-2 fields are required; both an empty value and one made of blanks must produce
// the field's own request message.
TEST_F(TrustTest, Format2EveryBlankFieldAsksForIt) {
  const char* mensajes[] = {"Ingrese NIT.",         "Ingrese Nombre.",      "Ingrese fecha de creación.",
                            "Ingrese País de Residencia.", "Ingrese País de creación.", "Ingrese Patrimonio.",
                            "Ingrese Condiciones.", "Ingrese Duración.",    "Ingrese Finalidad.",
                            "Ingrese Estado del Trust.",   "Ingrese Fecha estado del Trust."};
  // mensajes is 0-based while field numbers are 1-based, hence the k - 1 index.
  for (int16_t k = 1; k <= 11; ++k) {
    EXPECT_EQ(Campo(Valida_TRUST2, kTrust, k, "  "), Linea(k, mensajes[k - 1])) << k;
    EXPECT_EQ(Campo(Valida_TRUST2, kTrust, k, ""), Linea(k, mensajes[k - 1])) << k;
  }
}

// In format 2 blanks are checked before length: Letras(30) + " " is 31 characters but reports the
// blank. Letras(31) with no blank or symbol is the only case that reaches the length message, and
// a hyphen reports the character rule with the "NIT Trust" wording.
TEST_F(TrustTest, Format2NitTestsLengthLast) {
  Verifica(Valida_TRUST2, kTrust,
           {{1, Letras(30), ""},
            {1, "ñAND1", ""},
            {1, "AB-12", "NIT Trust sólo debe contener letras y/o números."},
            {1, "AB 12", "NIT no debe tener espacio en blanco."},
            {1, " AB12", "NIT no debe tener espacio en blanco."},
            {1, Letras(31), "NIT debe de tener hasta 30 dígitos."},
            {1, Letras(30) + " ", "NIT no debe tener espacio en blanco."},
            {1, Letras(30) + "-", "NIT Trust sólo debe contener letras y/o números."}});
}

// Name, duration and purpose allow 30 characters, while assets and conditions allow 50. Each case
// checks the exact wording for its field, including the different spellings between fields 7's
// messages.
TEST_F(TrustTest, Format2FreeText) {
  Verifica(Valida_TRUST2, kTrust,
           {{2, "Ñandu ñu", ""},
            {2, "Éxito", "Nombre solo debe contener letras y/o números."},
            {2, "Fideicomiso  Uno", "Nombre no puede tener 2 o más espacios en blanco juntos."},
            {2, "Uno ", "Nombre no debe tener espacio en blanco al inicio y final."},
            {2, Letras(31), "Nombre debe de tener hasta 30 dígitos."},
            {6, Letras(50), ""},
            {6, Letras(51), "Patrimonio debe de tener hasta 50 dígitos."},
            {6, "Casa, auto", "Patrimonio solo debe contener letras y/o números."},
            {6, "Casa  auto", "Patrimonio no puede tener 2 o más espacios en blanco juntos."},
            {6, " Casa", "Patrimonio no debe tener espacio en blanco al inicio y final."},
            {7, Letras(50), ""},
            {7, Letras(51), "Condiciones debe de tener hasta 50 dígitos."},
            {7, "Sin-condiciones", "Condiciones solo debe contener letras y/o números."},
            {7, "Sin  condiciones", "Condiciones no puede tener 2 o más espacios en blanco juntos."},
            {7, "Sin condiciones ", "Condicion no debe tener espacio en blanco al inicio y final."},
            {8, Letras(30), ""},
            {8, Letras(31), "Duración debe tener hasta 30 dígitos."},
            {8, "Diez años.", "Duración solo debe contener letras y/o números."},
            {8, "Diez  anios", "Duración no puede tener 2 o más espacios en blanco juntos."},
            {8, " Diez", "Duración no debe tener espacio en blanco al inicio y final."},
            {9, Letras(30), ""},
            {9, Letras(31), "Finalidad debe tener hasta 30 dígitos."},
            {9, "Garantía", "Finalidad solo debe contener letras y/o números."},
            {9, "Pago  deudas", "Finalidad no puede tener 2 o más espacios en blanco juntos."},
            {9, "Pago ", "Finalidad no debe tener espacio en blanco al inicio y final."}});
}

// Creation date (field 3) and state date (field 11) follow the same digit, length and range steps
// as the format-1 date, with their own wording. Residence and creation countries check length
// before the table. Trust state accepts only 1 or 2, and its digit check comes before length, so "
// 1" reports non-digits while "12" reports length.
TEST_F(TrustTest, Format2DatesCountriesAndState) {
  Verifica(Valida_TRUST2, kTrust,
           {{3, "00001950", ""},
            {3, "15-06-2010", "Fecha creación del Trustee debe tener solo números."},
            {3, "1506201", "Fecha creación debe de tener 8 dígitos."},
            {3, "32062010", "Fecha creación del Trustee debe contener el formato ddmmaaaa."},
            {3, "15132010", "Fecha creación del Trustee debe contener el formato ddmmaaaa."},
            {3, "15062100", "Fecha creación del Trustee debe contener el formato ddmmaaaa."},
            {11, "31122099", ""},
            {11, "31/12/2099", "Fecha estado del Trust debe tener solo números."},
            {11, "3112209", "Fecha estado del Trust debe de tener 8 dígitos."},
            {11, "31121949", "Fecha estado del Trust debe contener el formato ddmmaaaa."},
            {4, "pe", "País de Residencia no válido."},
            {4, "PER", "País de Residencia debe de tener 2 caracteres."},
            {4, " P", "País de Residencia no válido."},
            {5, "YU", ""},
            {5, "us", "País de creación no válido."},
            {5, "USA", "País de creación debe de tener 2 caracteres."},
            {5, "RS", "País de creación no válido."},
            {10, "2", ""},
            {10, "3", "Estado: Tipo de Código no válido (1-2)."},
            {10, "0", "Estado: Tipo de Código no válido (1-2)."},
            {10, "12", "Estado del Trust debe tener hasta 1 dígito."},
            {10, "A", "Estado del Trust solo debe contener números."},
            {10, " 1", "Estado del Trust solo debe contener números."}});
}

// ---- Format 3: settlor ------------------------------------------------------

const std::vector<std::string> kSettlor = {"NIT123", "Maria Ñuñez", "CONST99", "10123456781", "CL"};

// Field 4, the settlor's RUC, is optional: the record must also pass with it empty.
TEST_F(TrustTest, Format3ValidRecordPasses) {
  RegistroValido(Valida_TRUST3, kSettlor);
  // A copy is needed because kSettlor is a const template shared with the other tests.
  std::vector<std::string> sinRuc = kSettlor;
  sinRuc[3] = "";
  RegistroValido(Valida_TRUST3, sinRuc);
}

// Fields 1 and 3 both ask for a NIT when blank. Length is checked before characters: Letras(29) +
// "-" (30 characters) reports the character rule, while Letras(31) + "-" reports length.
TEST_F(TrustTest, Format3Nits) {
  Verifica(Valida_TRUST3, kSettlor,
           {{1, "   ", "Ingrese NIT."},
            {3, "   ", "Ingrese NIT."},
            {1, Letras(30), ""},
            {1, Letras(31), "NIT debe de tener hasta 30 dígitos."},
            {1, Letras(29) + "-", "NIT Trust solo debe contener letras y/o números."},
            {1, Letras(31) + "-", "NIT debe de tener hasta 30 dígitos."},
            {1, "AB 12", "NIT no debe tener espacio en blanco."},
            {1, "AB12 ", "NIT no debe tener espacio en blanco."},
            {3, Letras(30), ""},
            {3, Letras(31), "NIT Constituyente debe de tener hasta 30 dígitos."},
            {3, "CÓNST", "NIT Constituyente solo debe contener letras y/o números."},
            {3, "CO NST", "NIT Constituyente no debe tener espacio en blanco."}});
}

// For the optional RUC, the expectations imply that length is counted with outer blanks removed
// while the digit rule sees the raw text. " 2060000000" trims to 10 digits and reports length. "
// 20600000005" trims to 11, passes length, then fails on its leading blank. An all-blank value is
// treated as absent and passes.
TEST_F(TrustTest, Format3NameRucCountry) {
  Verifica(Valida_TRUST3, kSettlor,
           {{2, "  ", "Ingrese Nombre."},
            {2, Letras(30), ""},
            {2, Letras(31), "Nombre debe de tener hasta 30 dígitos."},
            {2, "María", "Nombre solo debe contener letras y/o números."},
            {2, "Maria  Nuñez", "Nombre no puede tener 2 o más espacios en blanco juntos."},
            {2, "Maria ", "Nombre no debe tener espacio en blanco al inicio y final."},
            {4, "", ""},
            {4, "    ", ""},
            {4, "20600000005", ""},
            {4, "2060000000", "RUC Constituyente debe de tener 11 dígitos."},
            {4, "206000000055", "RUC Constituyente debe de tener 11 dígitos."},
            {4, " 20600000005", "RUC Constituyente solo debe contener números."},
            {4, "20600000005  ", "RUC Constituyente solo debe contener números."},
            {4, " 2060000000", "RUC Constituyente debe de tener 11 dígitos."},
            {4, "2060000000A", "RUC Constituyente solo debe contener números."},
            {4, "20600000007", kRucMalo + "20600000007"},
            {4, "30600000001", kRucMalo + "30600000001"},
            {5, "PE", ""},
            {5, " ", "Ingrese País de Residencia."},
            {5, "pe", "País de Residencia no válido."},
            {5, "PER", "País de Residencia debe de tener 2 caracteres."},
            {5, " P", "País de Residencia no válido."}});
}

// ---- Format 4: other trustee ------------------------------------------------

const std::vector<std::string> kOtroTrustee = {"NIT123", "Otro Trustee", "OTRO1", "20123456786", "AR", "3", "01012000"};

// The seven fields of kOtroTrustee must each validate cleanly.
TEST_F(TrustTest, Format4ValidRecordPasses) { RegistroValido(Valida_TRUST4, kOtroTrustee); }

// Every format-4 field is optional: a record of seven empty or seven blank-only fields passes for
// every field number.
TEST_F(TrustTest, Format4EmptyOrBlankFieldsPass) {
  RegistroValido(Valida_TRUST4, std::vector<std::string>(7, ""));
  RegistroValido(Valida_TRUST4, std::vector<std::string>(7, "   "));
}

// Here length comes before blanks for field 1 (Letras(30) + " " reports length). The RUC in field
// 4 is checked for digits before length, so "20123456786A" (12 characters) reports non-digits.
// Situation accepts 1 to 3 and checks length first, so " 1" reports length, unlike format 2's
// state.
TEST_F(TrustTest, Format4Fields) {
  Verifica(Valida_TRUST4, kOtroTrustee,
           {{1, Letras(30), ""},
            {1, Letras(31), "NIT debe de tener hasta 30 dígitos."},
            {1, Letras(30) + " ", "NIT debe de tener hasta 30 dígitos."},
            {1, "AB-12", "NIT Trust solo debe contener letras y/o números."},
            {1, "AB 12", "NIT Trust no debe tener espacio en blanco."},
            {1, " AB12", "NIT Trust no debe tener espacio en blanco."},
            {2, "Ñandu", ""},
            {2, Letras(31), "Nombre debe de tener hasta 30 dígitos."},
            {2, "Ándres", "Nombre solo debe contener letras y/o números."},
            {2, "Otro  Trustee", "Nombre no puede tener 2 o más espacios en blanco juntos."},
            {2, " Otro", "Nombre no debe tener espacio en blanco al inicio y final."},
            {3, Letras(31), "NIT otro Trustee debe de tener hasta 30 dígitos."},
            {3, "OTRO.1", "NIT otro Trustee solo debe contener letras y/o números."},
            {3, "OTRO 1", "NIT otro Trustee no debe tener espacio en blanco."},
            {4, "2012345678", "RUC otro Trustee debe de tener 11 dígitos."},
            {4, "2012345678A", "RUC otro Trustee solo debe contener números."},
            {4, "2012-345678", "RUC otro Trustee solo debe contener números."},
            {4, "201234567 6", "RUC otro Trustee solo debe contener números."},
            {4, "20123456786A", "RUC otro Trustee solo debe contener números."},
            {4, "30600000001", kRucMalo + "30600000001"},
            {4, "20123456785", kRucMalo + "20123456785"},
            {5, "PE", ""},
            {5, "pe", "País de Residencia no válido."},
            {5, "PER", "País de Residencia debe de tener 2 caracteres."},
            {5, "PE ", "País de Residencia debe de tener 2 caracteres."},
            {6, "1", ""},
            {6, "4", "Situación: Tipo de Código no válido (1-2-3)."},
            {6, "0", "Situación: Tipo de Código no válido (1-2-3)."},
            {6, "A", "Situación debe tener solo números."},
            {6, "12", "Situación debe de tener 1 dígito."},
            {6, " 1", "Situación debe de tener 1 dígito."},
            {7, "00001950", ""},
            {7, "01/01/2000", "Fecha situación del otro Trustee debe tener solo números."},
            {7, "0101200", "Fecha situación del otro Trustee debe de tener 8 dígitos."},
            {7, "32012000", "Fecha situación del otro Trustee debe contener el formato ddmmaaaa."},
            {7, "01132000", "Fecha situación del otro Trustee debe contener el formato ddmmaaaa."}});
}

// ---- Format 5: beneficiary ----------------------------------------------------

const std::vector<std::string> kBeneficiario = {"NIT123", "Pedro Ruiz", "BEN77", "", "PE", "Ninguna", "Principal"};

// Field 4, the RUC, is optional in format 5: the record must pass both without it and with a valid
// one.
TEST_F(TrustTest, Format5ValidRecordPasses) {
  RegistroValido(Valida_TRUST5, kBeneficiario);
  std::vector<std::string> conRuc = kBeneficiario;
  conRuc[3] = "20123456786";
  RegistroValido(Valida_TRUST5, conRuc);
}

// Index 4 holds an empty string because field 4 is optional and expects no message at all; the
// other six fields are required.
TEST_F(TrustTest, Format5BlankFields) {
  const char* mensajes[] = {"Ingrese NIT.", "Ingrese Nombre.", "Ingrese NIT Beneficiario.", "",
                            "Ingrese País de Residencia.", "Ingrese Condiciones.", "Ingrese Tipo."};
  for (int16_t k = 1; k <= 7; ++k) {
    // Field 4 expects an empty return instead of an error line, since blanks in an optional field
    // count as absent.
    const std::string esperado = k == 4 ? "" : Linea(k, mensajes[k - 1]);
    EXPECT_EQ(Campo(Valida_TRUST5, kBeneficiario, k, "   "), esperado) << k;
  }
}

// The beneficiary NIT in field 3 checks length first: Letras(30) + " " and Letras(30) + "-" both
// report length instead of the blank or character rule. The RUC in field 4 reports non-digits for
// outer blanks such as " 20123456786", and the type field accepts ñ ("Niño") but not í.
TEST_F(TrustTest, Format5Fields) {
  Verifica(Valida_TRUST5, kBeneficiario,
           {{1, Letras(31), "NIT debe de tener hasta 30 dígitos."},
            {1, "NIT-1", "NIT Trust solo debe contener letras y/o números."},
            {1, "NIT 1", "NIT Trust no debe tener espacio en blanco."},
            {3, Letras(30), ""},
            {3, Letras(30) + " ", "NIT Beneficiario debe de tener hasta 30 dígitos."},
            {3, Letras(30) + "-", "NIT Beneficiario debe de tener hasta 30 dígitos."},
            {3, "BEN 77", "NIT Beneficiario no debe tener espacio en blanco."},
            {3, "BEN-77", "NIT Beneficiario solo debe contener letras y/o números."},
            {1, Letras(30), ""},
            {2, Letras(30), ""},
            {2, Letras(31), "Nombre debe de tener hasta 30 dígitos."},
            {2, "Pedro Núñez", "Nombre solo debe contener letras y/o números."},
            {2, "Pedro  Ruiz", "Nombre no puede tener 2 o más espacios en blanco juntos."},
            {2, "Pedro ", "Nombre no debe tener espacio en blanco al inicio y final."},
            {4, "2012345678", "RUC debe de tener 11 dígitos."},
            {4, "2012345678A", "RUC solo debe contener números."},
            {4, " 20123456786", "RUC solo debe contener números."},
            {4, "20123456786 ", "RUC solo debe contener números."},
            {4, "20123456780", kRucMalo + "20123456780"},
            {4, "30600000001", kRucMalo + "30600000001"},
            {4, "10123456781", ""},
            {5, "pe", "País de Residencia no válido."},
            {5, "PER", "País de Residencia debe de tener 2 caracteres."},
            {6, Letras(50), ""},
            {6, Letras(51), "Condiciones debe de tener hasta 50 dígitos."},
            {6, "Sin (nada)", "Condiciones solo debe contener letras y/o números."},
            {6, "Sin  nada", "Condiciones no puede tener 2 o más espacios en blanco juntos."},
            {6, "Sin nada ", "Condición no debe tener espacio en blanco al inicio y final."},
            {7, Letras(30), ""},
            {7, "Niño", ""},
            {7, Letras(31), "Tipo debe tener hasta 30 dígitos."},
            {7, "Prímario", "Tipo solo debe contener letras y/o números."},
            {7, "Tipo  A", "Tipo no puede tener 2 o más espacios en blanco juntos."},
            {7, " Tipo", "Tipo no debe tener espacio en blanco al inicio y final."}});
}

// Only blanks count as missing: a tab is a character like any other.
TEST_F(TrustTest, TabIsNotABlank) {
  // A lone tab is not blank, so field 1 is not treated as missing and fails the character rule
  // instead. For the RUC in field 4, "\t" counts as one character and fails length, while
  // "\t2060000000" is 11 characters and fails on digits. For country, "\t" fails length.
  Verifica(Valida_TRUST3, kSettlor,
           {{1, "\t", "NIT Trust solo debe contener letras y/o números."},
            {4, "\t", "RUC Constituyente debe de tener 11 dígitos."},
            {4, "\t2060000000", "RUC Constituyente solo debe contener números."},
            {5, "\t", "País de Residencia debe de tener 2 caracteres."}});
  // The format-4 situation is optional, but a tab is content and fails the digit rule.
  Verifica(Valida_TRUST4, kOtroTrustee, {{6, "\t", "Situación debe tener solo números."}});
  // Blanks around a tab do not make the value empty, so the optional RUC is checked and fails on
  // digits.
  Verifica(Valida_TRUST5, kBeneficiario, {{4, " \t ", "RUC solo debe contener números."}});
}

}  // namespace
}  // namespace zev
