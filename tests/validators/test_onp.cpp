// Source "020": the field checks of its four files.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// Catalogue rows (table, value). Table "001" has a second run after other
// tables, and tables "012" and "013" are split, to tell the block scan from
// the full scan.
const std::vector<std::vector<std::string>> kCatalogo = {
    {"001", "01", "DNI"},     {"001", "04", "CE"},       {"001", "06", "RUC"},     {"001", "07", "PAS"},
    {"001", "11", "PN"},      {"001", "99", "OTRO"},     {"002", "150101", "LIMA"}, {"005", "604", "PERU"},
    {"006", "01", "AV"},      {"006", "02", "JR"},       {"007", "01", "URB"},     {"008", "1", "TIT"},
    {"009", "2", "ONP"},      {"010", "1", "ACT"},       {"011", "1", "EFE"},      {"012", "01", "RENUNCIA"},
    {"013", "1", "PRACT"},    {"014", "0101", "SUELDO"}, {"001", "AA", "TARDE"},   {"012", "02", "DESPIDO"},
    {"013", "2", "APREND"},
};

// The fixture checks single fields of four record layouts against a catalogue of (table, value,
// text) rows. Each test starts from a record that fully passes, changes only the fields under
// test, and compares the whole error line.
class ValidaOnp : public test::PruebaValidador {
 public:
  // The full catalogue is loaded for each test. Tests that need another catalogue reload it
  // through cat or replace it outright.
  ValidaOnp() { cat.Carga(kCatalogo); }

  // A record of file `archivo` on which every field passes, with the closing
  // empty part after the last "|".
  static std::vector<std::string> Registro(int archivo) {
    // Records end with an empty closing part. File 1 has 20 fields plus that part, file 2 has 8,
    // file 3 has 7 and file 4 has 5.
    switch (archivo) {
      case 1:
        // Its codes are rows of kCatalogo: "01" in table "001", "604" in "005" and "150101" in
        // "002". The dates are day-first.
        return {"01", "12345678", "PEREZ", "DIAZ", "JUAN", "25/12/2010", "1", "604", "", "", "0",
                "1",  "01",       "",      "",     "",     "01",         "",  "",    "150101", ""};
      case 2: return {"01", "12345678", "1", "2", "25/12/2010", "X", "1", "1", ""};
      case 3: return {"01", "12345678", "1", "01/01/2000", "31/12/2010", "01", "1", ""};
      case 4: return {"01", "12345678", "0101", "1500.00", "12.5", ""};
      default: return {};
    }
  }

  std::string Valida(int16_t archivo, int16_t campo, std::vector<std::string>& campos) {
    // The line number is fixed at 7, which is why each expected line reads "|7|" after the file.
    return Valida_ONP(ctx, archivo, 7, campo, campos);
  }

  // These are references to the inherited members, so assigning through cat replaces the catalogue
  // that Valida_ONP consults, as TablaAusenteOCatalogoSinCargar relies on.
  Catalogo& cat = catalogo_;
  ContextoValidador& ctx = ctx_;
};

TEST_F(ValidaOnp, RegistrosValidosPasanEnTodosLosCampos) {
  for (int archivo = 1; archivo <= 4; ++archivo) {
    std::vector<std::string> campos = Registro(archivo);
    const std::vector<std::string> antes = campos;
    // The bound leaves out the closing empty part, so only real fields are checked.
    for (size_t c = 1; c < campos.size(); ++c)
      EXPECT_EQ(Valida(archivo, static_cast<int16_t>(c), campos), "") << "archivo " << archivo << " campo " << c;
    // ONP checks never rewrite the record, unlike the NTR date rewrite.
    EXPECT_EQ(campos, antes) << "archivo " << archivo;
  }
}

TEST_F(ValidaOnp, ArchivosYCamposSinReglaAceptanCualquierValor) {
  // Each file number is paired with field numbers that carry no rule. Files 0, 5 and -1 have no
  // rules at all.
  const std::pair<int16_t, std::vector<int16_t>> casos[] = {
      {1, {3, 4, 9, 10, 14, 15, 16, 18, 19, 21, 22}},
      {2, {6, 9}},
      {3, {8}},
      {4, {6}},
      {0, {1, 2, 3, 4, 5, 6}},
      {5, {1, 2, 3, 4, 5, 6}},
      {-1, {1, 2}},
  };
  for (const auto& [archivo, campos] : casos) {
    for (int16_t campo : campos) {
      std::vector<std::string> registro(25, "???");
      EXPECT_EQ(Valida(archivo, campo, registro), "") << "archivo " << archivo << " campo " << campo;
    }
  }
}

struct Caso {
  int16_t archivo;
  int16_t campo;
  // Each change replaces one field of the file's valid record, named by its number from 1.
  std::vector<std::pair<int, std::string>> cambios;  // (field from 1, value) over the valid record
  std::string esperado;
};

// Each case starts from a fresh valid record, so changes made by one case never reach the next.
void PruebaCasos(ValidaOnp& f, const std::vector<Caso>& casos) {
  for (const Caso& c : casos) {
    std::vector<std::string> campos = ValidaOnp::Registro(c.archivo);
    // at() throws if a case names a field past the record, instead of writing out of bounds.
    for (const auto& [campo, valor] : c.cambios) campos.at(static_cast<size_t>(campo - 1)) = valor;
    // The failure note shows the value of the field under test after the changes.
    EXPECT_EQ(f.Valida(c.archivo, c.campo, campos), c.esperado)
        << "archivo " << c.archivo << " campo " << c.campo << " valor '" << campos.at(c.campo - 1) << "'";
  }
}

TEST_F(ValidaOnp, TipoYNumeroDeDocumento) {
  // Field 1 is looked up untrimmed, only in the first block of table "001" rows, so " 01" and the
  // later "AA" are not found. Field 2 needs 8 characters for "01", 12 for "04" and "07", 11 for
  // "06" and up to 15 for "11". Type "99" takes any content up to 15 characters and gets its own
  // message past that. The "07" message has a double space. A type with no rule, such as " 01",
  // puts no limit on the length.
  const std::vector<Caso> casos = {
      {1, 1, {{1, "04"}}, ""},
      {1, 1, {{1, "02"}}, "ErrOnp|01|7|1|No se encontro el tipo de documento. Valor: 02"},
      {1, 1, {{1, " 01"}}, "ErrOnp|01|7|1|No se encontro el tipo de documento. Valor:  01"},
      {1, 1, {{1, ""}}, "ErrOnp|01|7|1|No se encontro el tipo de documento. Valor: "},
      // Stands only in the run of table "001" after other tables.
      {1, 1, {{1, "AA"}}, "ErrOnp|01|7|1|No se encontro el tipo de documento. Valor: AA"},
      {2, 1, {{1, "XX"}}, "ErrOnp|02|7|1|No se encontro el tipo de documento. Valor: XX"},
      {3, 1, {{1, "XX"}}, "ErrOnp|03|7|1|No se encontro el tipo de documento. Valor: XX"},
      {4, 1, {{1, "XX"}}, "ErrOnp|04|7|1|No se encontro el tipo de documento. Valor: XX"},

      {1, 2, {{1, "01"}, {2, "12345678"}}, ""},
      {1, 2, {{1, "01"}, {2, "1234567"}},
       "ErrOnp|01|7|2|Longitud no corresponde con el tipo de documento. Valor: 1234567"},
      {1, 2, {{1, "01"}, {2, "123456789"}},
       "ErrOnp|01|7|2|Longitud no corresponde con el tipo de documento. Valor: 123456789"},
      {1, 2, {{1, "04"}, {2, "123456789012"}}, ""},
      {1, 2, {{1, "04"}, {2, "12345678901"}},
       "ErrOnp|01|7|2|Longitud no corresponde con el tipo de documento. Valor: 12345678901"},
      {1, 2, {{1, "06"}, {2, "20600000005"}}, ""},
      {1, 2, {{1, "06"}, {2, "2060000000"}},
       "ErrOnp|01|7|2|Longitud no corresponde con el tipo de documento. Valor: 2060000000"},
      {1, 2, {{1, "07"}, {2, "123456789012"}}, ""},
      {1, 2, {{1, "07"}, {2, "12345678901"}},
       "ErrOnp|01|7|2|Longitud  no corresponde con el tipo de documento. Valor: 12345678901"},
      {1, 2, {{1, "11"}, {2, "123456789012345"}}, ""},
      // The type test comes after the length test and its message stands.
      {1, 2, {{1, "11"}, {2, "1234567890123456"}},
       "ErrOnp|01|7|2|Longitud no corresponde con el tipo de documento. Valor: 1234567890123456"},
      {1, 2, {{1, "01"}, {2, "1234567890123456"}},
       "ErrOnp|01|7|2|Longitud no corresponde con el tipo de documento. Valor: 1234567890123456"},
      {1, 2, {{1, "99"}, {2, "1234567890123456"}},
       "ErrOnp|01|7|2|Longitud de dato mayor a 15 caracteres. Valor: 1234567890123456"},
      {1, 2, {{1, "99"}, {2, "123456789012345"}}, ""},
      {1, 2, {{1, "99"}, {2, "abc"}}, ""},
      // The type is compared untrimmed: ' 01' has no length rule.
      {1, 2, {{1, " 01"}, {2, "123"}}, ""},
      {1, 2, {{1, "01"}, {2, " 1234567"}}, ""},
      {2, 2, {{1, "01"}, {2, "1"}}, "ErrOnp|02|7|2|Longitud no corresponde con el tipo de documento. Valor: 1"},
      {3, 2, {{1, "07"}, {2, "1"}}, "ErrOnp|03|7|2|Longitud  no corresponde con el tipo de documento. Valor: 1"},
      {4, 2, {{1, "99"}, {2, "1234567890123456"}},
       "ErrOnp|04|7|2|Longitud de dato mayor a 15 caracteres. Valor: 1234567890123456"},
  };
  PruebaCasos(*this, casos);
}

TEST_F(ValidaOnp, Archivo1Persona) {
  // Field 5 fails when blank after trimming. Fields 7, 11 and 12 are trimmed and must be 1–2, 0–1
  // and 1–2, and their messages show the trimmed value. Field 8 is looked up untrimmed and shown
  // as given. Fields 13, 17 and 20 may be blank, and otherwise must be found without trimming,
  // while their messages show the value trimmed.
  const std::vector<Caso> casos = {
      {1, 5, {{5, "A"}}, ""},
      {1, 5, {{5, ""}}, "ErrOnp|01|7|5|El campo Nombre no debe estar vacio"},
      {1, 5, {{5, "   "}}, "ErrOnp|01|7|5|El campo Nombre no debe estar vacio"},

      {1, 7, {{7, "2"}}, ""},
      {1, 7, {{7, " 2 "}}, ""},
      {1, 7, {{7, "3"}}, "ErrOnp|01|7|7|El parametro de Sexo es incorrecto 1 M - 2 F . Valor: 3"},
      {1, 7, {{7, " M "}}, "ErrOnp|01|7|7|El parametro de Sexo es incorrecto 1 M - 2 F . Valor: M"},
      {1, 7, {{7, ""}}, "ErrOnp|01|7|7|El parametro de Sexo es incorrecto 1 M - 2 F . Valor: "},
      {1, 7, {{7, "12"}}, "ErrOnp|01|7|7|El parametro de Sexo es incorrecto 1 M - 2 F . Valor: 12"},
      {1, 7, {{7, "0"}}, "ErrOnp|01|7|7|El parametro de Sexo es incorrecto 1 M - 2 F . Valor: 0"},

      {1, 8, {{8, "604"}}, ""},
      {1, 8, {{8, " 604"}}, "ErrOnp|01|7|8|Codigo de Nacionalidad no valido. Valor:  604"},
      {1, 8, {{8, ""}}, "ErrOnp|01|7|8|Codigo de Nacionalidad no valido. Valor: "},
      {1, 8, {{8, "01"}}, "ErrOnp|01|7|8|Codigo de Nacionalidad no valido. Valor: 01"},

      {1, 11, {{11, "1"}}, ""},
      {1, 11, {{11, " 0"}}, ""},
      {1, 11, {{11, "2 "}}, "ErrOnp|01|7|11|El parametro de Essalud Vida es incorrecto. 0 - 1, valor 2"},
      {1, 11, {{11, ""}}, "ErrOnp|01|7|11|El parametro de Essalud Vida es incorrecto. 0 - 1, valor "},
      {1, 12, {{12, "2"}}, ""},
      {1, 12, {{12, "0"}}, "ErrOnp|01|7|12|El parametro de Domiciliado es incorrecto 1 - 2, valor 0"},

      {1, 13, {{13, "02"}}, ""},
      {1, 13, {{13, ""}}, ""},
      {1, 13, {{13, "   "}}, ""},
      {1, 13, {{13, " 99 "}}, "ErrOnp|01|7|13|Codigo de via no valido, el campo puede ser vacio, valor : 99"},
      // Looked up untrimmed, shown trimmed.
      {1, 13, {{13, " 01"}}, "ErrOnp|01|7|13|Codigo de via no valido, el campo puede ser vacio, valor : 01"},
      {1, 17, {{17, ""}}, ""},
      {1, 17, {{17, "02"}}, "ErrOnp|01|7|17|Codigo de zona no valido, el campo puede ser vacio, valor : 02"},
      {1, 20, {{20, " "}}, ""},
      {1, 20, {{20, "150102"}},
       "ErrOnp|01|7|20|Codigo de ubigeo no valido, el campo puede ser vacio, valor : 150102"},
  };
  PruebaCasos(*this, casos);
}

TEST_F(ValidaOnp, FechasDiaPrimero) {
  // Dates are ten characters, day first, with years from 1851 to 2100. A value that is not a date,
  // such as "1/2/2010", "" or "31/02/2010", gets "La fecha no es valida". A month-first date, an
  // out-of-range year or a year-first date gets the format message. In files 2 and 3 the
  // invalid-date message carries no value, and field 5 of file 3 may be blank.
  const std::vector<Caso> casos = {
      {1, 6, {{6, "31/12/2100"}}, ""},
      {1, 6, {{6, "01/01/1851"}}, ""},
      {1, 6, {{6, "01/02/2010"}}, ""},
      {1, 6, {{6, "1/2/2010"}}, "ErrOnp|01|7|6|La fecha no es valida. Valor: 1/2/2010"},
      {1, 6, {{6, ""}}, "ErrOnp|01|7|6|La fecha no es valida. Valor: "},
      {1, 6, {{6, "31/02/2010"}}, "ErrOnp|01|7|6|La fecha no es valida. Valor: 31/02/2010"},
      {1, 6, {{6, "13/13/2020"}}, "ErrOnp|01|7|6|La fecha no es valida. Valor: 13/13/2020"},
      {1, 6, {{6, "00/12/2010"}}, "ErrOnp|01|7|6|La fecha no es valida. Valor: 00/12/2010"},
      {1, 6, {{6, "25/12/20100"}}, "ErrOnp|01|7|6|La fecha no es valida. Valor: 25/12/20100"},
      {1, 6, {{6, "12/25/2010"}}, "ErrOnp|01|7|6|Formato de fecha debe ser DD/MM/AAAA. Valor: 12/25/2010"},
      {1, 6, {{6, "01/01/1850"}}, "ErrOnp|01|7|6|Formato de fecha debe ser DD/MM/AAAA. Valor: 01/01/1850"},
      {1, 6, {{6, "01/01/2101"}}, "ErrOnp|01|7|6|Formato de fecha debe ser DD/MM/AAAA. Valor: 01/01/2101"},
      // A recognised date whose pieces are no numbers gets the format message.
      {1, 6, {{6, "2010/12/31"}}, "ErrOnp|01|7|6|Formato de fecha debe ser DD/MM/AAAA. Valor: 2010/12/31"},

      {2, 5, {{5, "25/12/2010"}}, ""},
      {2, 5, {{5, ""}}, "ErrOnp|02|7|5|La fecha no es valida "},
      {2, 5, {{5, "1/2/2010"}}, "ErrOnp|02|7|5|La fecha no es valida "},
      {2, 5, {{5, "12/25/2010"}}, "ErrOnp|02|7|5|Formato de fecha debe ser DD/MM/AAAA. Valor: 12/25/2010"},

      {3, 4, {{4, ""}}, "ErrOnp|03|7|4|La fecha no es valida "},
      {3, 4, {{4, "01/01/1850"}}, "ErrOnp|03|7|4|Formato de fecha debe ser DD/MM/AAAA. Valor: 01/01/1850"},
      {3, 5, {{5, ""}}, ""},
      {3, 5, {{5, "   "}}, ""},
      {3, 5, {{5, "1/2/2010"}}, "ErrOnp|03|7|5|La fecha no es valida "},
      {3, 5, {{5, "12/25/2010"}}, "ErrOnp|03|7|5|Formato de fecha debe ser DD/MM/AAAA. Valor: 12/25/2010"},
  };
  PruebaCasos(*this, casos);
}

TEST_F(ValidaOnp, Archivo2Pension) {
  // A code with blanks round it fails, even " 1" where the valid record holds "1", and the message
  // shows the code trimmed.
  const std::vector<Caso> casos = {
      {2, 3, {{3, "9 "}}, "ErrOnp|02|7|3|Codigo de tipo de pensionista invalido, valor : 9"},
      {2, 3, {{3, ""}}, "ErrOnp|02|7|3|Codigo de tipo de pensionista invalido, valor : "},
      {2, 3, {{3, " 1"}}, "ErrOnp|02|7|3|Codigo de tipo de pensionista invalido, valor : 1"},
      {2, 4, {{4, "1"}}, "ErrOnp|02|7|4|Codigo de regimen pensionario invalido, valor : 1"},
      {2, 7, {{7, "2"}}, "ErrOnp|02|7|7|Codigo de situacion pensionaria invalida, valor : 2"},
      {2, 8, {{8, "2"}}, "ErrOnp|02|7|8|Codigo de tipo de pago invalido, valor : 2"},
  };
  PruebaCasos(*this, casos);
}

TEST_F(ValidaOnp, Archivo3Periodos) {
  // Field 3 must be exactly "1", "2" or "5", untrimmed, and the message shows the value as given.
  // Field 6 is checked only when field 3 is exactly "1" or "2". It may be blank, and otherwise
  // must be a row of table "012" in either of its two runs, so " 01" still fails. Field 7 may be
  // blank and otherwise must be found, and "01" is not.
  const std::vector<Caso> casos = {
      {3, 3, {{3, "2"}}, ""},
      {3, 3, {{3, "5"}}, ""},
      {3, 3, {{3, "3"}}, "ErrOnp|03|7|3|El valor de categoria es incorrecto (1,2,5). Valor : 3"},
      {3, 3, {{3, " 1"}}, "ErrOnp|03|7|3|El valor de categoria es incorrecto (1,2,5). Valor :  1"},
      {3, 3, {{3, ""}}, "ErrOnp|03|7|3|El valor de categoria es incorrecto (1,2,5). Valor : "},

      // A code of the second run of table "012" is found too.
      {3, 6, {{3, "2"}, {6, "02"}}, ""},
      {3, 6, {{3, "1"}, {6, ""}}, ""},
      {3, 6, {{3, "1"}, {6, "99"}}, "ErrOnp|03|7|6|Motivo de fin de periodo incorrecto. Valor : 99"},
      {3, 6, {{3, "2"}, {6, " 01"}}, "ErrOnp|03|7|6|Motivo de fin de periodo incorrecto. Valor :  01"},
      {3, 6, {{3, "5"}, {6, "99"}}, ""},
      {3, 6, {{3, " 1"}, {6, "99"}}, ""},

      {3, 7, {{7, "2"}}, ""},
      {3, 7, {{7, " "}}, ""},
      {3, 7, {{7, "01"}}, "ErrOnp|03|7|7|No se encontro el tipo de modalidad formativa. Valor: 01"},
  };
  PruebaCasos(*this, casos);
}

TEST_F(ValidaOnp, Archivo4Importes) {
  // An amount is numeric with at most 7 integer digits and at most 2 decimals. "1500." passes with
  // none, and a value without a point is all integer part. When both parts are too long, the
  // integer message is given. Field 4 is checked only when field 3 is not blank, and field 5 only
  // when field 4 is not blank. An empty amount counts as not numeric.
  const std::vector<Caso> casos = {
      {4, 3, {{3, "9999"}}, "ErrOnp|04|7|3|No se encontro el codigo de concepto remunerativo. Valor: 9999"},
      {4, 3, {{3, ""}}, "ErrOnp|04|7|3|No se encontro el codigo de concepto remunerativo. Valor: "},

      {4, 4, {{4, "123.45"}}, ""},
      {4, 4, {{4, "1234567.12"}}, ""},
      {4, 4, {{4, "1500."}}, ""},
      {4, 4, {{4, "12345678.5"}},
       "ErrOnp|04|7|4|La parte entera del dato debe ser menor a 8 caracteres. Valor: 12345678.5"},
      {4, 4, {{4, "1.234"}}, "ErrOnp|04|7|4|La parte decimal del dato debe tener solo 2 caracteres. Valor: 1.234"},
      // Both parts too long: the integer part is told.
      {4, 4, {{4, "12345678.123"}},
       "ErrOnp|04|7|4|La parte entera del dato debe ser menor a 8 caracteres. Valor: 12345678.123"},
      {4, 4, {{4, "abc"}}, "ErrOnp|04|7|4|El valor no es numerico. Valor: abc"},
      {4, 4, {{4, "12a.00"}}, "ErrOnp|04|7|4|El valor no es numerico. Valor: 12a.00"},
      {4, 4, {{4, ""}}, "ErrOnp|04|7|4|El valor no es numerico. Valor: "},
      // Without a point the whole value is the integer part.
      {4, 4, {{4, "1500"}}, ""},
      {4, 4, {{4, "1234567"}}, ""},
      {4, 4, {{4, "12345678"}},
       "ErrOnp|04|7|4|La parte entera del dato debe ser menor a 8 caracteres. Valor: 12345678"},
      // Checked only when the field before is not blank.
      {4, 4, {{3, ""}, {4, "abc"}}, ""},
      {4, 4, {{3, "  "}, {4, "1.234"}}, ""},

      {4, 5, {{5, "0.5"}}, ""},
      {4, 5, {{5, "x"}}, "ErrOnp|04|7|5|El valor no es numerico. Valor: x"},
      {4, 5, {{5, "12345678.1"}},
       "ErrOnp|04|7|5|La parte entera del dato debe ser menor a 8 caracteres. Valor: 12345678.1"},
      {4, 5, {{5, "1.234"}}, "ErrOnp|04|7|5|La parte decimal del dato debe tener solo 2 caracteres. Valor: 1.234"},
      {4, 5, {{4, ""}, {5, "x"}}, ""},
  };
  PruebaCasos(*this, casos);
}

TEST_F(ValidaOnp, ErrorLineaLlevaArchivoYLinea) {
  std::vector<std::string> campos = Registro(2);
  campos[0] = "XX";
  // A large line number is written as is, while the file is padded to "02".
  EXPECT_EQ(Valida_ONP(ctx, 2, 1234567, 1, campos),
            "ErrOnp|02|1234567|1|No se encontro el tipo de documento. Valor: XX");
}

// Scans over catalogues built for the case.
TEST_F(ValidaOnp, TablaAusenteOCatalogoSinCargar) {
  // No row of "001", "005", "006", "014": every value passes the block scans;
  // the full scan of "013" fails unless the value is blank.
  cat.Carga({{"013", "1", "PRACT"}});
  // Only table "013" is loaded, so the lookups of fields 1, 8 and 13 find no rows and "ZZ" passes
  // each. Field 6 of file 3 fails "01" because table "012" has no rows now, while a blank field 6
  // still passes.
  std::vector<std::string> r1 = Registro(1);
  r1[0] = "ZZ";
  r1[7] = "ZZ";
  r1[12] = "ZZ";
  EXPECT_EQ(Valida(1, 1, r1), "");
  EXPECT_EQ(Valida(1, 8, r1), "");
  EXPECT_EQ(Valida(1, 13, r1), "");
  std::vector<std::string> r3 = Registro(3);
  r3[5] = "01";
  EXPECT_EQ(Valida(3, 6, r3), "ErrOnp|03|7|6|Motivo de fin de periodo incorrecto. Valor : 01");
  r3[5] = "  ";
  EXPECT_EQ(Valida(3, 6, r3), "");

  // With an empty catalogue, field 6 "01" passes where it failed above, and so do field 7 "ZZ" and
  // field 1.
  cat = Catalogo();
  r3[5] = "01";
  r3[6] = "ZZ";
  EXPECT_EQ(Valida(3, 6, r3), "");
  EXPECT_EQ(Valida(3, 7, r3), "");
  EXPECT_EQ(Valida(1, 1, r1), "");
}

TEST_F(ValidaOnp, BloqueEnblancoNecesitaFilasDeLaTabla) {
  // Blank matches a row of table "006"; a table with no rows passes anything.
  cat.Carga({{"001", "01", "DNI"}, {"006", "01", "AV"}});
  // Index 12 is field 13 and index 16 is field 17.
  std::vector<std::string> r = Registro(1);
  r[12] = " ";
  EXPECT_EQ(Valida(1, 13, r), "");
  r[12] = "02";
  EXPECT_EQ(Valida(1, 13, r), "ErrOnp|01|7|13|Codigo de via no valido, el campo puede ser vacio, valor : 02");
  r[16] = "ZZ";
  EXPECT_EQ(Valida(1, 17, r), "");
}

TEST_F(ValidaOnp, RegistroCortoNoLeeFueraDelRegistro) {
  // Fields past a short record read as "". Field 5 of file 4 and field 6 of file 3 pass because
  // the fields they depend on are empty. Field 2 of file 1, with type "01", fails on length with
  // an empty value, and the empty name draws its message.
  std::vector<std::string> corto = {"01"};
  EXPECT_EQ(Valida(4, 5, corto), "");
  EXPECT_EQ(Valida(3, 6, corto), "");
  EXPECT_EQ(Valida(1, 2, corto), "ErrOnp|01|7|2|Longitud no corresponde con el tipo de documento. Valor: ");
  EXPECT_EQ(Valida(1, 5, corto), "ErrOnp|01|7|5|El campo Nombre no debe estar vacio");
  std::vector<std::string> vacio;
  // In an empty record field 1 reads as "", which is not a document type in table "001".
  EXPECT_EQ(Valida(1, 1, vacio), "ErrOnp|01|7|1|No se encontro el tipo de documento. Valor: ");
}

}  // namespace
}  // namespace zev
