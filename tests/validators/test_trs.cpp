// Source "021": the call frame, the check units and the field rules of its
// eight tables.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// Table "003" has a second run after other tables ("12" is only there), so a
// scan past the first block would be seen.
const std::vector<std::vector<std::string>> kCatalogo = {
    {"001", "01", "DNI"},      {"003", "01", "Factura"},  {"003", "02", "Recibo"},  {"003", "03", "Boleta"},
    {"003", "07", "Nota de credito"}, {"003", "50", "DUA"}, {"015", "118", "Callao"}, {"015", "235", "Aerea"},
    {"016", "KGM", "Kilogramo"}, {"016", "TNE", "Tonelada"}, {"020", "1", "Otro"},   {"003", "12", "Ticket"},
};

// A field value and the message its field gets ("" when it passes).
struct Caso {
  // Table number, 1 to 8 in every case list; Registro returns an empty record for any other value,
  // so CompruebaCasos would throw on the at() call.
  int16_t archivo;
  // Field number, counted from 1 and passed unchanged to the validator; CompruebaCasos subtracts 1
  // to reach the vector index, so {1, 11, ...} writes campos[10].
  int16_t campo;
  std::string valor;
  // Expected text after the line prefix, starting with the "|" that separates the field number
  // from the message; an empty string means the validator must return "".
  std::string mensaje;
};

// Each TEST_F builds a fresh fixture, so a test that changes the session RUC or reloads the
// catalogue does not affect the next test. The constructor prepares a state in which every record
// from Registro passes, and CompruebaCasos changes one field of such a record at a time.
class ValidaTrs : public test::PruebaValidador {
 public:
  // The session RUC must equal field 1 of every Registro record, or the field 1 check reports "no
  // corresponde al transportista" even on the passing records.
  ValidaTrs() {
    sesion.sRucUsuario = "20600000005";
    // Later tests call Carga again and expect only the new rows to count:
    // CatalogoSinFilasDeLaTablaDejaPasarTodo passes "02" in field 8, which these rows reject.
    cat.Carga(kCatalogo);
  }

  // A record of table `archivo` on which every field passes (periods 201402).
  static std::vector<std::string> Registro(int archivo) {
    // Fields 2 and 3 hold the same period, so field 3 is not greater than field 2, and every
    // emission date below falls in February 2014 to match it. "otro" passes the RUC check but
    // differs from the session RUC, so a case that puts it in field 1 gets the "no corresponde"
    // message.
    const std::string ruc = "20600000005", per = "201402", otro = "20123456786";
    // Record lengths are 26, 17, 18, 17, 17, 11, 14 and 18 fields for tables 1 to 8.
    // TablaDesconocidaYCamposSinReglaPasanCualquierValor starts one past each of these lengths.
    switch (archivo) {
      case 1:
        // Table 1 field 18 is empty yet passes, because that numeric field is optional. Field 14,
        // "01/10/2014", is an optional date that is not held to the February period.
        return {ruc,     per,     per,     "12345",   otro,         "Transportes del Sur SAC",
                "12.5",  "01",    "F001",  "0000123", "02/15/2014", "1234",
                "123456", "01/10/2014", "118", "1234567890123", "1.5", "",
                "2",     "100",   "200.5", "KGM",     "3.25",       "AB",
                "1234567", "02/20/2014"};
      case 2:
        // Field 8 "03" is a voucher type present in kCatalogo. Fields 15 to 17 repeat the series,
        // number and date pattern with a seven-digit number.
        return {ruc, per, per, "12345", otro, "Razon", "12.5", "03", "F001", "0000123", "02/15/2014",
                "100.25", "1", "2", "B001", "0012345", "02/16/2014"};
      case 3:
        // Field 10 "0000123" has seven characters and passes. The limit for this field is 7 even
        // though its failure message says "max 4", as kValidosTablas34 shows with "1234567".
        return {ruc, per, per, "12345", otro, "Razon", "12.5", "07", "F001", "0000123", "02/15/2014",
                "10", "20.5", "KGM", "30", "AB", "12", "02/20/2014"};
      case 4:
        // Field 15 "0012345" is seven digits with leading zeros and passes the digits-only check.
        // Field 17 "99.99" is a decimal number.
        return {ruc, per, per, "12345", otro, "Razon", "12.5", "07", "F001", "0000123", "02/15/2014",
                "10", "20.5", "E001", "0012345", "02/16/2014", "99.99"};
      case 5:
        // The emission date sits in field 8 in this table, and field 9 holds the second RUC. The
        // last three fields are empty and pass because they are optional.
        return {ruc, per, per, "12345", "01", "F001", "0000123", "02/15/2014", otro, "Razon",
                "12.345", "0", "G001", "0000456", "", "", ""};
      case 6:
        // In this table the voucher type is field 8 ("50", present in kCatalogo) and the emission
        // date is field 11.
        return {ruc, per, per, "12345", "1234567", "ABC", "12345678901234", "50", "F001", "0000123",
                "02/15/2014"};
      case 7:
        // The date in field 9 is in January while the period is 201402, and the record still
        // passes. This table's date is therefore not compared with field 3.
        return {ruc, per, per, "V001", "1234567", "ABC", "XYZ", "12345678901234", "01/31/2014",
                "Lima", "Arequipa", "Cusco", "Tacna", "0.50"};
      case 8:
        // Fields 4 to 18 are fifteen numbers. "0" and ".5" pass, while Tabla8 cases show that
        // "12." and blanks fail; "1234567890.123" is exactly 14 characters.
        return {ruc, per, per, "0", "125", "3.75", "1", "2", "3", "4.5", "12345678901234",
                "1234567890.123", "6", "7", "8", "9", "10", ".5"};
      default:
        return {};
    }
  }

  // The line number is fixed at 3 to match Linea. The fields go by non-const reference because the
  // validator can rewrite a date field in place, as FechaQuePuedeSerNulaSeReescribe checks.
  std::string Valida(int16_t archivo, int16_t campo, std::vector<std::string>& campos) {
    // Argument order is context, table, line, field, fields; LineaDeErrorCompleta calls Valida_TRS
    // directly to vary the line number.
    return Valida_TRS(ctx, archivo, 3, campo, campos);
  }

  // The error line of line 3 with the message `mensaje`.
  static std::string Linea(int archivo, int campo, const std::string& mensaje) {
    // Builds the expected text; LineaDeErrorCompleta spells out the full form, e.g.
    // "ErrTrs|01|7|4|Dato no es valor numerico valido. Valor : 12A".
    return test::LineaEsperada("ErrTrs", archivo, 3, campo, mensaje);
  }

  // Gives the date of the day the test runs, so the future-date rule can be checked on its
  // boundary without a fixed calendar date.
  std::string Hoy() const { return FechaDesdeHoy(); }

  // Each case on the passing record of its table, the other fields unchanged.
  void CompruebaCasos(std::span<const Caso> casos) {
    for (const Caso& c : casos) {
      std::vector<std::string> campos = Registro(c.archivo);
      // at() throws if a case names field 0 or a field past the record's end, so a wrong case
      // fails instead of writing out of range.
      campos.at(c.campo - 1) = c.valor;
      // The stream names the table, field and value, so a failure points at the exact row of the
      // case list.
      EXPECT_EQ(Valida(c.archivo, c.campo, campos), c.mensaje.empty() ? "" : Linea(c.archivo, c.campo, c.mensaje))
          << "tabla " << c.archivo << " campo " << c.campo << " valor [" << c.valor << "]";
    }
  }

  // References to the base fixture's members, so tests write short names. Assigning through them,
  // as "cat = Catalogo()" does, replaces the base member itself.
  Sesion& sesion = sesion_;
  Catalogo& cat = catalogo_;
  ContextoValidador& ctx = ctx_;
};

// On every table's passing record, each field returns "". This includes field 0 and the two
// positions just past the last field, which have no rule.
TEST_F(ValidaTrs, RegistrosValidosPasanEnTodosLosCampos) {
  for (int archivo = 1; archivo <= 8; ++archivo) {
    std::vector<std::string> campos = Registro(archivo);
    ASSERT_FALSE(campos.empty()) << archivo;
    // The bounds run from 0 to size+1, e.g. 0 to 12 for table 6 with 11 fields, so the lower edge
    // and the positions past the record are covered too.
    for (int campo = 0; campo <= static_cast<int>(campos.size()) + 1; ++campo) {
      EXPECT_EQ(Valida(archivo, campo, campos), "") << "tabla " << archivo << " campo " << campo;
    }
  }
}

// Any value passes for a table outside 1 to 8, and for any field past a table's last field, even
// when every field is empty.
TEST_F(ValidaTrs, TablaDesconocidaYCamposSinReglaPasanCualquierValor) {
  // Thirty empty fields are more than the longest record (26), so no field number used here lies
  // past the vector.
  std::vector<std::string> basura(30, "");
  for (int16_t archivo : {0, 9, 10, -1}) {
    for (int16_t campo = 1; campo <= 30; ++campo) EXPECT_EQ(Valida(archivo, campo, basura), "");
  }
  // "primero" is one past the record length of each table, e.g. 27 for table 1 with 26 fields;
  // from there up to 30 no rule applies.
  for (auto [archivo, primero] : std::vector<std::pair<int16_t, int16_t>>{
           {1, 27}, {2, 18}, {3, 19}, {4, 18}, {5, 18}, {6, 12}, {7, 15}, {8, 19}}) {
    for (int16_t campo = primero; campo <= 30; ++campo) EXPECT_EQ(Valida(archivo, campo, basura), "") << archivo;
  }
}

// Pins the whole line: the table number padded to two digits ("01", "08"), the line number
// unpadded, the field number, then the message.
TEST_F(ValidaTrs, LineaDeErrorCompleta) {
  std::vector<std::string> campos = Registro(1);
  // Index 3 is field 4, whose table 1 rule uses the "valor numerico valido" wording.
  campos[3] = "12A";
  EXPECT_EQ(Valida_TRS(ctx, 1, 7, 4, campos), "ErrTrs|01|7|4|Dato no es valor numerico valido. Valor : 12A");
  // Field 4 still holds "12A", but validating field 1 reports only field 1, because each call
  // checks just the field it names.
  campos[0] = "";
  EXPECT_EQ(Valida_TRS(ctx, 1, 3, 1, campos), "ErrTrs|01|3|1|Nro RUC no puede ser vacio. Valor : ");
  campos = Registro(1);
  campos[5] = std::string(61, 'A');
  // The length message of this text field carries no "Valor" part, and it keeps the double space
  // before "(max 60)".
  EXPECT_EQ(Valida_TRS(ctx, 1, 2, 6, campos), "ErrTrs|01|2|6|Longitud de dato errado  (max 60).");
  campos = Registro(8);
  campos[17] = "";
  EXPECT_EQ(Valida_TRS(ctx, 8, 123456, 18, campos), "ErrTrs|08|123456|18|Dato no es valor numerico. Valor : ");
}

// Units as tables 1 and 2 use them.
const Caso kCasosTablas12[] = {
    // RUC-T
    {1, 1, "", "|Nro RUC no puede ser vacio. Valor : "},
    {1, 1, "   ", "|Nro RUC no puede ser vacio. Valor :    "},
    {1, 1, "20123456786", "|Nro RUC no corresponde al transportista. Valor : 20123456786"},
    {1, 1, "20600000005 ", "|Nro RUC no corresponde al transportista. Valor : 20600000005 "},
    {2, 1, "2060000000", "|Nro RUC no corresponde al transportista. Valor : 2060000000"},
    // PER
    {1, 2, "", "|Periodo no puede ser vacio o nulo. Valor : "},
    {1, 2, "  ", "|Periodo no puede ser vacio o nulo. Valor :   "},
    {1, 2, "20131", "|Longitud de Periodo invalido. Valor : 20131"},
    {1, 2, "2014021", "|Longitud de Periodo invalido. Valor : 2014021"},
    {1, 2, "201313", "|Periodo invalido. Valor : 201313"},
    {1, 2, "194912", "|Periodo invalido. Valor : 194912"},
    {1, 2, "2014A2", "|Periodo invalido. Valor : 2014A2"},
    {2, 2, "201400", "|Periodo invalido. Valor : 201400"},
    // PER3 (field 2 is 201402)
    {1, 3, "", "|Periodo no puede ser vacio o nulo. Valor : "},
    {1, 3, "20142", "|Longitud de Periodo invalido. Valor : 20142"},
    {1, 3, "201413", "|Periodo invalido. Valor : 201413"},
    {1, 3, "201403", "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201403"},
    {2, 3, "201501", "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201501"},
    // NUMI(14), table 1 with its own numeric wording
    {1, 4, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    {1, 4, "1.5", "|Dato no es valor numerico valido. Valor : 1.5"},
    {1, 4, "", "|Dato no es valor numerico valido. Valor : "},
    {1, 4, "-5", "|Dato no es valor numerico valido. Valor : -5"},
    {2, 4, "1.5", "|Dato no es valor numerico. Valor : 1.5"},
    {2, 4, "", "|Dato no es valor numerico. Valor : "},
    {2, 4, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    // RUC
    {1, 5, "", "|Nro RUC no puede ser vacio. Valor : "},
    {1, 5, "20123456780", "|Nro RUC invalido. Valor : 20123456780"},
    {1, 5, "2012345678", "|Nro RUC invalido. Valor : 2012345678"},
    {2, 5, "30123456786", "|Nro RUC invalido. Valor : 30123456786"},
    // TXT-NN-S(60)
    {1, 6, std::string(61, 'x'), "|Longitud de dato errado  (max 60)."},
    {1, 6, "   ", "|Dato no puede ser nulo."},
    {1, 6, "", "|Dato no puede ser nulo."},
    {2, 6, std::string(61, ' '), "|Longitud de dato errado  (max 60)."},
    // NUMD(6)
    {1, 7, "1234.56", "|Longitud de dato errado  (max 6). Valor : 1234.56"},
    {1, 7, "12.", "|Dato no es valor numerico. Valor : 12."},
    {1, 7, "1.2.3", "|Dato no es valor numerico. Valor : 1.2.3"},
    {1, 7, "1,5", "|Dato no es valor numerico. Valor : 1,5"},
    {1, 7, "", "|Dato no es valor numerico. Valor : "},
    {2, 7, "-1.5", "|Dato no es valor numerico. Valor : -1.5"},
    // CAT-DOC: "02" is in the catalogue but not a voucher type; "08" is a
    // voucher type missing from the catalogue; "12" lies in a second block.
    {1, 8, "02", "|Tipo de comprobante no valido. Valor : 02"},
    {1, 8, "08", "|Tipo de comprobante no valido. Valor : 08"},
    {1, 8, "12", "|Tipo de comprobante no valido. Valor : 12"},
    {1, 8, "", "|Tipo de comprobante no valido. Valor : "},
    {1, 8, "01 ", "|Tipo de comprobante no valido. Valor : 01 "},
    {2, 8, "1", "|Tipo de comprobante no valido. Valor : 1"},
    // TXT-NN(4), TXT-NN(7)
    {1, 9, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {1, 9, "  ", "|Dato no puede ser nulo."},
    {1, 10, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {1, 10, "", "|Dato no puede ser nulo."},
    {2, 9, "", "|Dato no puede ser nulo."},
    {2, 10, "        ", "|Longitud de dato errado  (max 7). Valor :         "},
    // DATE-E (field 3 is 201402)
    {1, 11, "", "|No es una fecha valida. Valor : "},
    {1, 11, "02/30/2014", "|No es una fecha valida. Valor : 02/30/2014"},
    {1, 11, "abc", "|No es una fecha valida. Valor : abc"},
    {1, 11, "13/02/2014", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/02/2014"},
    {1, 11, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {1, 11, "2/15/2014", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 2/15/2014"},
    {1, 11, "02/15/14", "|Formato de fecha no es Valido,usar MM/DD/YYYY. Valor : 02/15/14"},
    // A padded ten-character date whose month or day place is no number
    {1, 11, "2/15/2014 ", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 2/15/2014 "},
    {1, 11, "02/5/2014 ", "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : 02/5/2014 "},
    {1, 11, "03/15/2014", "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 03/15/2014-201402"},
    {1, 11, "02/15/2013", "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 02/15/2013-201402"},
    {2, 11, "03/15/2014", "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 03/15/2014-201402"},
    {2, 11, "", "|No es una fecha valida. Valor : "},
    // NUMI-OPT(4), NUMI-OPT with limit 6 named "max 4", NUMI-OPT(13)
    {1, 12, "abc", "|Dato no es valor numerico. Valor : abc"},
    {1, 12, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {1, 12, "1.5", "|Dato no es valor numerico. Valor : 1.5"},
    {1, 13, "1234567", "|Longitud de dato errado  (max 4). Valor : 1234567"},
    {1, 13, "12A", "|Dato no es valor numerico. Valor : 12A"},
    {1, 16, "12345678901234", "|Longitud de dato errado  (max 13). Valor : 12345678901234"},
    {1, 16, "1,0", "|Dato no es valor numerico. Valor : 1,0"},
    // DATE-OPT: only the empty text passes
    {1, 14, "  ", "|No es una fecha valida. Valor :   "},
    {1, 14, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {1, 14, "13/01/2010", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2010"},
    {1, 26, "x", "|No es una fecha valida. Valor : x"},
    // CAT-OPT("015")
    {1, 15, "XYZ", "|Codigo de Aduana no valido. Valor : XYZ"},
    {1, 15, " ", "|Codigo de Aduana no valido. Valor :  "},
    {1, 15, "01", "|Codigo de Aduana no valido. Valor : 01"},
    // NUMD-OPT(14)
    {1, 17, "abc", "|Dato no es valor numerico. Valor : abc"},
    {1, 18, "123456789012.45", "|Longitud de dato errado  (max 14). Valor : 123456789012.45"},
    {1, 19, "1,5", "|Dato no es valor numerico. Valor : 1,5"},
    // NUMD(14)
    {1, 20, "", "|Dato no es valor numerico. Valor : "},
    {1, 21, "-5", "|Dato no es valor numerico. Valor : -5"},
    {1, 23, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    // CAT-NN("016")
    {1, 22, "XYZ", "|Unidad de medida no valido. Valor : XYZ"},
    {1, 22, "", "|Dato no puede ser nulo."},
    {1, 22, "   ", "|Dato no puede ser nulo."},
    {1, 22, "kgm", "|Unidad de medida no valido. Valor : kgm"},
    // TXT(4)
    {1, 24, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    // DIG-OPT(7)
    {1, 25, "12A", "|Dato contiene caracteres no validos. Valor : 12A"},
    {1, 25, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {1, 25, "1.5", "|Dato contiene caracteres no validos. Valor : 1.5"},
    // Table 2 fields 12 to 17
    {2, 12, "100,25", "|Dato no es valor numerico. Valor : 100,25"},
    {2, 12, "", "|Dato no es valor numerico. Valor : "},
    {2, 13, "abc", "|Dato no es valor numerico. Valor : abc"},
    {2, 14, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    {2, 15, "     ", "|Longitud de dato errado  (max 4). Valor :      "},
    {2, 15, "  ", "|Dato no puede ser nulo."},
    {2, 16, "", "|Dato contiene caracteres no validos. Valor : "},
    {2, 16, "  ", "|Dato contiene caracteres no validos. Valor :   "},
    {2, 16, "00123456", "|Longitud de dato errado  (max 7). Valor : 00123456"},
    {2, 16, "12A", "|Dato contiene caracteres no validos. Valor : 12A"},
    {2, 17, "", "|No es una fecha valida. Valor : "},
    {2, 17, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {2, 17, "02/01/14", "|Formato de fecha no es Valido,usar MM/DD/YYYY. Valor : 02/01/14"},
    {2, 17, "2/1/2014", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 2/1/2014"},
    {2, 17, "02/1/2014", "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : 02/1/2014"},
    {2, 17, "5/7/2010  ", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 5/7/2010  "},
};

// Shows the rules these cases pin. Field 1 must equal the session RUC exactly, so a trailing space
// fails. A period must be six characters and a valid month. Field 3 may not exceed field 2. A
// voucher type must be both a voucher code and in the first "003" block, so "02", "08" and the
// second-block "12" all fail. Date messages depend on which part of the text fails.
TEST_F(ValidaTrs, CasosTablas1y2) { CompruebaCasos(kCasosTablas12); }

// Values that pass where a neighbouring value fails.
const Caso kValidosTablas12[] = {
    {1, 3, "201401", ""},
    {1, 4, "12345678901234", ""},
    {1, 6, std::string(60, 'x'), ""},
    {1, 7, "123.45", ""},
    {1, 7, "123456", ""},
    {1, 8, "50", ""},
    {1, 8, "03", ""},
    {1, 9, "1234", ""},
    {1, 10, "1234567", ""},
    {1, 11, "02/28/2014", ""},
    {1, 11, "02/01/2014", ""},
    {1, 12, "", ""},
    {1, 12, "   ", ""},
    {1, 13, "12345", ""},
    {1, 13, "", ""},
    {1, 14, "", ""},
    {1, 15, "", ""},
    {1, 15, "235", ""},
    {1, 16, "", ""},
    {1, 17, "  ", ""},
    {1, 22, "TNE", ""},
    {1, 24, "", ""},
    {1, 24, "    ", ""},
    {1, 25, "", ""},
    {1, 25, "   ", ""},
    {1, 26, "", ""},
    {2, 12, "100.25", ""},
    {2, 16, "0012345", ""},
    {2, 17, "01/01/1990", ""},
};

// The limits include the dot. "123.45" is six characters and passes NUMD(6), while "1234.56",
// seven characters, fails. Blank text passes the optional numeric fields 12 and 17, but the
// optional date field 14 accepts only "".
TEST_F(ValidaTrs, ValoresLimiteQuePasanTablas1y2) { CompruebaCasos(kValidosTablas12); }

// Tables 3 and 4: the limit-7 field named "max 4", DATE-NULO, DIG-NN and the
// step-5 date message of table 4 field 16.
const Caso kCasosTablas34[] = {
    {3, 1, "20123456786", "|Nro RUC no corresponde al transportista. Valor : 20123456786"},
    {3, 1, "  ", "|Nro RUC no puede ser vacio. Valor :   "},
    {3, 2, "20131", "|Longitud de Periodo invalido. Valor : 20131"},
    {3, 3, "201403", "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201403"},
    {3, 4, "", "|Dato no es valor numerico. Valor : "},
    {3, 4, "1.5", "|Dato no es valor numerico. Valor : 1.5"},
    {3, 5, "", "|Nro RUC no puede ser vacio. Valor : "},
    {3, 5, "20123456780", "|Nro RUC invalido. Valor : 20123456780"},
    {3, 6, std::string(61, 'x'), "|Longitud de dato errado  (max 60)."},
    {3, 6, "", "|Dato no puede ser nulo."},
    {3, 7, "1234.56", "|Longitud de dato errado  (max 6). Valor : 1234.56"},
    {3, 7, "", "|Dato no es valor numerico. Valor : "},
    {3, 8, "02", "|Tipo de comprobante no valido. Valor : 02"},
    {3, 8, "08", "|Tipo de comprobante no valido. Valor : 08"},
    {3, 9, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {3, 9, " ", "|Dato no puede ser nulo."},
    {3, 10, "12345678", "|Longitud de dato errado  (max 4). Valor : 12345678"},
    {3, 10, "   ", "|Dato no puede ser nulo."},
    {3, 11, "", "|No es una fecha valida. Valor : "},
    {3, 11, "08/02/2014", "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 08/02/2014-201402"},
    {3, 11, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {3, 12, "", "|Dato no es valor numerico. Valor : "},
    {3, 13, "1,5", "|Dato no es valor numerico. Valor : 1,5"},
    {3, 14, "", "|Dato no puede ser nulo."},
    {3, 14, "  ", "|Dato no puede ser nulo."},
    {3, 14, "XYZ", "|Unidad de medida no valido. Valor : XYZ"},
    {3, 15, "abc", "|Dato no es valor numerico. Valor : abc"},
    {3, 15, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    {3, 16, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {3, 17, "12A", "|Dato contiene caracteres no validos. Valor : 12A"},
    {3, 17, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {3, 18, "ABC", "|No es una fecha valida (Puede ser nulo). Valor : ABC"},
    {3, 18, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {3, 18, "13/01/2014", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2014"},
    {3, 18, "02/01/14", "|Formato de fecha no es Valido,usar MM/DD/YYYY. Valor : 02/01/14"},
    {3, 18, "2/1/2014", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 2/1/2014"},
    {3, 18, " 2/1/2014 ", "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor :  2/1/2014 "},

    {4, 1, "", "|Nro RUC no puede ser vacio. Valor : "},
    {4, 3, "201412", "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201412"},
    {4, 4, "", "|Dato no es valor numerico. Valor : "},
    {4, 5, "1", "|Nro RUC invalido. Valor : 1"},
    {4, 6, "  ", "|Dato no puede ser nulo."},
    {4, 7, "", "|Dato no es valor numerico. Valor : "},
    {4, 8, "33", "|Tipo de comprobante no valido. Valor : 33"},
    {4, 9, "", "|Dato no puede ser nulo."},
    {4, 10, "12345678", "|Longitud de dato errado  (max 4). Valor : 12345678"},
    {4, 11, "03/15/2014", "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 03/15/2014-201402"},
    {4, 12, "", "|Dato no es valor numerico. Valor : "},
    {4, 13, "", "|Dato no es valor numerico. Valor : "},
    {4, 14, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {4, 14, "   ", "|Dato no puede ser nulo."},
    {4, 15, "", "|Dato no puede ser nulo"},
    {4, 15, "  ", "|Dato no puede ser nulo"},
    {4, 15, "12A", "|Dato contiene caracteres no validos. Valor : 12A"},
    {4, 15, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {4, 16, "", "|No es una fecha valida. Valor : "},
    {4, 16, "07/05/10", "|Formato de fecha no es Valido. Valor : 07/05/10"},
    {4, 16, "7/5/2010  ", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 7/5/2010  "},
    {4, 16, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {4, 16, "13/01/2010", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2010"},
    {4, 17, "", "|Dato no es valor numerico. Valor : "},
    {4, 17, "1.2.3", "|Dato no es valor numerico. Valor : 1.2.3"},
};

// Table 3 field 18 fails with "(Puede ser nulo)" and accepts blanks. Table 4 field 15 gives "Dato
// no puede ser nulo" without a final period. Table 4 field 16 reports a short year as "Formato de
// fecha no es Valido." without the ",usar MM/DD/YYYY" part.
TEST_F(ValidaTrs, CasosTablas3y4) { CompruebaCasos(kCasosTablas34); }

// Boundary values for tables 3 and 4. Field 10 takes up to seven characters in both tables, and
// blank text passes the optional fields 17 and 18 of table 3.
const Caso kValidosTablas34[] = {
    {3, 7, "123.45", ""},   {3, 10, "12345", ""},  {3, 10, "1234567", ""}, {3, 14, "TNE", ""},
    {3, 16, "", ""},        {3, 17, "", ""},       {3, 17, "   ", ""},     {3, 18, "", ""},
    {3, 18, "   ", ""},     {3, 18, "02/01/2014", ""},
    {4, 10, "1234567", ""}, {4, 15, "0012345", ""}, {4, 16, "07/05/2010", ""}, {4, 8, "01", ""},
};

TEST_F(ValidaTrs, ValoresLimiteQuePasanTablas3y4) { CompruebaCasos(kValidosTablas34); }

// A nullable date written with dashes passes and is stored back with slashes. A dotted future date
// is reported in its slash form, so the rewrite happens before the future check builds its
// message.
TEST_F(ValidaTrs, FechaQuePuedeSerNulaSeReescribe) {
  std::vector<std::string> campos = Registro(3);
  campos[17] = "02-20-2014";
  EXPECT_EQ(Valida(3, 18, campos), "");
  EXPECT_EQ(campos[17], "02/20/2014");
  campos = Registro(4);
  campos[15] = "12.31.2099";
  EXPECT_EQ(Valida(4, 16, campos), Linea(4, 16, "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"));
}

// Tables 5 and 6: the emission date moves to field 8 in table 5 and still
// reads field 3.
const Caso kCasosTablas56[] = {
    {5, 1, "20123456786", "|Nro RUC no corresponde al transportista. Valor : 20123456786"},
    {5, 2, "", "|Periodo no puede ser vacio o nulo. Valor : "},
    {5, 3, "201403", "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201403"},
    {5, 4, "12.5", "|Dato no es valor numerico. Valor : 12.5"},
    {5, 4, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    {5, 5, "02", "|Tipo de comprobante no valido. Valor : 02"},
    {5, 5, "", "|Tipo de comprobante no valido. Valor : "},
    {5, 6, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {5, 6, "", "|Dato no puede ser nulo."},
    {5, 7, "12345678", "|Longitud de dato errado  (max 4). Valor : 12345678"},
    {5, 7, "  ", "|Dato no puede ser nulo."},
    {5, 8, "", "|No es una fecha valida. Valor : "},
    {5, 8, "03/15/2014", "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 03/15/2014-201402"},
    {5, 8, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {5, 9, "", "|Nro RUC no puede ser vacio. Valor : "},
    {5, 9, "20123456780", "|Nro RUC invalido. Valor : 20123456780"},
    {5, 10, "", "|Dato no puede ser nulo."},
    {5, 10, std::string(61, 'x'), "|Longitud de dato errado  (max 60)."},
    {5, 11, "-5", "|Dato no es valor numerico. Valor : -5"},
    {5, 11, "1,5", "|Dato no es valor numerico. Valor : 1,5"},
    {5, 12, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    {5, 12, "", "|Dato no es valor numerico. Valor : "},
    {5, 13, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {5, 13, "    ", "|Dato no puede ser nulo."},
    {5, 14, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {5, 14, "", "|Dato no puede ser nulo."},
    {5, 15, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {5, 16, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {5, 17, "abc", "|No es una fecha valida (Puede ser nulo). Valor : abc"},
    {5, 17, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {5, 17, "02/15/14", "|Formato de fecha no es Valido,usar MM/DD/YYYY. Valor : 02/15/14"},

    {6, 1, "", "|Nro RUC no puede ser vacio. Valor : "},
    {6, 2, "201313", "|Periodo invalido. Valor : 201313"},
    {6, 3, "201403", "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201403"},
    {6, 4, "1.5", "|Dato no es valor numerico. Valor : 1.5"},
    {6, 4, "+5", "|Dato no es valor numerico. Valor : +5"},
    {6, 4, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    {6, 5, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {6, 5, "", "|Dato no puede ser nulo."},
    {6, 6, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {6, 6, "  ", "|Dato no puede ser nulo."},
    {6, 7, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    {6, 7, " ", "|Dato no puede ser nulo."},
    {6, 8, "02", "|Tipo de comprobante no valido. Valor : 02"},
    {6, 8, "16", "|Tipo de comprobante no valido. Valor : 16"},
    {6, 9, "12345", "|Longitud de dato errado  (max 4). Valor : 12345"},
    {6, 9, "  ", "|Dato no puede ser nulo."},
    {6, 10, "12345678", "|Longitud de dato errado  (max 7). Valor : 12345678"},
    {6, 10, "", "|Dato no puede ser nulo."},
    {6, 11, "", "|No es una fecha valida. Valor : "},
    {6, 11, "01/15/2014", "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 01/15/2014-201402"},
};

// In table 5, field 4 accepts only digits, so "12.5" fails. In table 6, field 4 rejects a sign, so
// "+5" fails. The emission dates in table 5 field 8 and table 6 field 11 are held to the period
// like the other tables' field 11.
TEST_F(ValidaTrs, CasosTablas5y6) { CompruebaCasos(kCasosTablas56); }

// Table 5 field 9 takes the session RUC as well, and fields 15 to 17 accept empty text.
const Caso kValidosTablas56[] = {
    {5, 5, "01", ""},        {5, 7, "1234567", ""},  {5, 9, "20600000005", ""}, {5, 10, std::string(60, 'x'), ""},
    {5, 11, "12.345", ""},   {5, 15, "1234", ""},    {5, 15, "", ""},          {5, 16, "1234567", ""},
    {5, 16, "", ""},         {5, 17, "  ", ""},      {5, 17, "02/01/2014", ""},
    {6, 5, "1234567", ""},   {6, 8, "50", ""},       {6, 9, "1234", ""},       {6, 10, "1234567", ""},
    {6, 11, "02/28/2014", ""},
};

TEST_F(ValidaTrs, ValoresLimiteQuePasanTablas5y6) { CompruebaCasos(kValidosTablas56); }

// Sets both period fields to 201007 so that dates in July 2010 match the period. 07/05/2010 is the
// earliest emission date that passes, 07/04/2010 gets the cut-off message, and an August date gets
// the period message with "-201007" appended.
TEST_F(ValidaTrs, EmisionDeLasTablas5y6) {
  for (auto [archivo, campo] : std::vector<std::pair<int16_t, int16_t>>{{5, 8}, {6, 11}}) {
    std::vector<std::string> campos = Registro(archivo);
    campos[1] = "201007";
    campos[2] = "201007";
    campos[campo - 1] = "07/05/2010";
    EXPECT_EQ(Valida(archivo, campo, campos), "");
    campos[campo - 1] = "07/04/2010";
    EXPECT_EQ(Valida(archivo, campo, campos),
              Linea(archivo, campo, "|Emision debe ser mayor al 05 de Julio 2010 . Valor : 07/04/2010"));
    campos[campo - 1] = "08/15/2010";
    EXPECT_EQ(Valida(archivo, campo, campos),
              Linea(archivo, campo, "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 08/15/2010-201007"));
  }
}

// Table 7: text lengths reported without the value; table 8: fifteen numbers.
const Caso kCasosTablas78[] = {
    {7, 1, "20123456786", "|Nro RUC no corresponde al transportista. Valor : 20123456786"},
    {7, 2, "2014", "|Longitud de Periodo invalido. Valor : 2014"},
    {7, 3, "201403", "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201403"},
    {7, 4, "12345", "|Longitud de dato errado  (max 4)."},
    {7, 4, "", "|Dato no puede ser nulo."},
    {7, 5, "12345678", "|Longitud de dato errado  (max 7)."},
    {7, 5, "  ", "|Dato no puede ser nulo."},
    {7, 6, "12345678", "|Longitud de dato errado  (max 7)."},
    {7, 7, "12345678", "|Longitud de dato errado  (max 7)."},
    {7, 7, "", "|Dato no puede ser nulo."},
    {7, 8, "123456789012345", "|Longitud de dato errado  (max 14)."},
    {7, 8, " ", "|Dato no puede ser nulo."},
    {7, 9, "", "|No es una fecha valida. Valor : "},
    {7, 9, "12/31/2099", "|Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
    {7, 9, "01/31/14", "|Formato de fecha no es Valido,usar MM/DD/YYYY. Valor : 01/31/14"},
    {7, 9, "1/31/2014", "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 1/31/2014"},
    {7, 10, std::string(41, 'x'), "|Longitud de dato errado  (max 40)."},
    {7, 10, "", "|Dato no puede ser nulo."},
    {7, 11, std::string(41, 'x'), "|Longitud de dato errado  (max 40)."},
    {7, 11, "   ", "|Dato no puede ser nulo."},
    {7, 12, std::string(41, 'x'), "|Longitud de dato errado  (max 40)."},
    {7, 12, " ", "|Dato no puede ser nulo."},
    {7, 13, std::string(41, 'x'), "|Longitud de dato errado  (max 40)."},
    {7, 13, "", "|Dato no puede ser nulo."},
    {7, 13, std::string(40, ' ') + "x", "|Longitud de dato errado  (max 40)."},
    {7, 14, "1,5", "|Dato no es valor numerico. Valor : 1,5"},
    {7, 14, "", "|Dato no es valor numerico. Valor : "},
    {7, 14, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},

    {8, 1, "", "|Nro RUC no puede ser vacio. Valor : "},
    {8, 2, "210101", "|Periodo invalido. Valor : 210101"},
    {8, 3, "201403", "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201403"},
    {8, 4, "-3", "|Dato no es valor numerico. Valor : -3"},
    {8, 5, "12,50", "|Dato no es valor numerico. Valor : 12,50"},
    {8, 6, "123456789012345", "|Longitud de dato errado  (max 14). Valor : 123456789012345"},
    {8, 7, "  ", "|Dato no es valor numerico. Valor :   "},
    {8, 10, "12.", "|Dato no es valor numerico. Valor : 12."},
    {8, 14, "abc", "|Dato no es valor numerico. Valor : abc"},
    {8, 18, "", "|Dato no es valor numerico. Valor : "},
};

// Table 7 text fields report length without the value. Field 13 fails on 40 spaces plus "x" (41
// characters), so blanks count toward the limit. In table 8, blank text is not a number.
TEST_F(ValidaTrs, CasosTablas7y8) { CompruebaCasos(kCasosTablas78); }

const Caso kValidosTablas78[] = {
    {7, 4, "1234", ""},
    {7, 8, "12345678901234", ""},
    {7, 10, std::string(40, 'x'), ""},
    {7, 14, "0.50", ""},
    {8, 4, "0", ""},
    {8, 18, "12345678901.25", ""},
};

// "12345678901.25" is exactly 14 characters, the largest length table 8 field 18 accepts.
TEST_F(ValidaTrs, ValoresLimiteQuePasanTablas7y8) { CompruebaCasos(kValidosTablas78); }

// Emptying one of table 8's fifteen numeric fields makes only that field fail, and a 15-digit
// value fails the 14-character limit in each of them.
TEST_F(ValidaTrs, Tabla8CadaNumeroSeCompruebaSolo) {
  for (int16_t campo = 4; campo <= 18; ++campo) {
    std::vector<std::string> campos = Registro(8);
    campos[campo - 1] = "";
    EXPECT_EQ(Valida(8, campo, campos), Linea(8, campo, "|Dato no es valor numerico. Valor : ")) << campo;
    // Every other numeric field is validated with the emptied field still present, so no field's
    // check reads a neighbour.
    for (int16_t otro = 4; otro <= 18; ++otro) {
      if (otro != campo) {
        EXPECT_EQ(Valida(8, otro, campos), "") << campo << " " << otro;
      }
    }
    campos[campo - 1] = "123456789012345";
    EXPECT_EQ(Valida(8, campo, campos),
              Linea(8, campo, "|Longitud de dato errado  (max 14). Valor : 123456789012345"));
  }
}

// Field 1 equals the session RUC, so the match check passes, yet the call still reports
// "invalido". Field 1 is therefore also put through the RUC validity check.
TEST_F(ValidaTrs, RucDelDeclaranteInvalidoSeInforma) {
  sesion.sRucUsuario = "20600000006";  // wrong check digit
  std::vector<std::string> campos = Registro(1);
  campos[0] = "20600000006";
  EXPECT_EQ(Valida(1, 1, campos), Linea(1, 1, "|Nro RUC invalido. Valor : 20600000006"));
}

// Tables 1 and 2 share the 05 July 2010 cut-off on field 11. 07/04/2010 is in period 201007, so
// only the cut-off can make it fail.
TEST_F(ValidaTrs, EmisionDesdeElCincoDeJulio2010) {
  for (int archivo : {1, 2}) {
    std::vector<std::string> campos = Registro(archivo);
    campos[1] = "201007";
    campos[2] = "201007";
    campos[10] = "07/05/2010";
    EXPECT_EQ(Valida(archivo, 11, campos), "");
    campos[10] = "07/04/2010";
    EXPECT_EQ(Valida(archivo, 11, campos),
              Linea(archivo, 11, "|Emision debe ser mayor al 05 de Julio 2010 . Valor : 07/04/2010"));
    campos[10] = "08/02/2010";
    EXPECT_EQ(Valida(archivo, 11, campos),
              Linea(archivo, 11, "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 08/02/2010-201007"));
  }
}

// Field 3 is compared with field 2 as text. "201401" is greater than "201312", so it fails.
// "201401" is less than "2014ZZ" because '0' sorts before 'Z' once "2014" matches, so it passes
// even though field 2 is not a period.
TEST_F(ValidaTrs, PeriodoTributarioSeComparaComoTextoConElCampo2) {
  std::vector<std::string> campos = Registro(1);
  campos[1] = "201312";
  campos[2] = "201401";
  EXPECT_EQ(Valida(1, 3, campos),
            Linea(1, 3, "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201401"));
  campos[1] = "";  // an empty field 2 is smaller than any period
  EXPECT_EQ(Valida(1, 3, campos),
            Linea(1, 3, "|El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 201401"));
  campos[1] = "2014ZZ";
  EXPECT_EQ(Valida(1, 3, campos), "");
}

// Today's date passes, so the future rule rejects only dates after today.
TEST_F(ValidaTrs, FechaHoyPasaYFechaAceptadaSeReescribe) {
  std::vector<std::string> campos = Registro(2);
  campos[16] = Hoy();
  EXPECT_EQ(Valida(2, 17, campos), "");

  // Another written form of a 10-character date is left as mm/dd/yyyy.
  campos = Registro(1);
  // A date with dashes passes and is left in the record as "02/15/2014".
  campos[10] = "02-15-2014";
  EXPECT_EQ(Valida(1, 11, campos), "");
  EXPECT_EQ(campos[10], "02/15/2014");
  // A dotted date is rewritten even when it then fails, and the message shows the rewritten text
  // "03/15/2014-201402".
  campos[10] = "03.15.2014";
  EXPECT_EQ(Valida(1, 11, campos),
            Linea(1, 11, "|Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 03/15/2014-201402"));
  EXPECT_EQ(campos[10], "03/15/2014");
  // The optional date field 14 is rewritten in the same way.
  campos[13] = "01-10-2014";
  EXPECT_EQ(Valida(1, 14, campos), "");
  EXPECT_EQ(campos[13], "01/10/2014");

  // A text that fails before the number of the date is taken stays as it was.
  campos[25] = "13/01/2010";
  // "13/01/2010" fails on its month, and the record keeps the text exactly as it was given.
  EXPECT_EQ(Valida(1, 26, campos),
            Linea(1, 26, "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/01/2010"));
  EXPECT_EQ(campos[25], "13/01/2010");
}

// When the catalogue has no rows for tables "003", "015" or "016", fields 8, 15 and 22 accept any
// value. This includes "" in field 22, which with rows present gets "Dato no puede ser nulo.".
TEST_F(ValidaTrs, CatalogoSinFilasDeLaTablaDejaPasarTodo) {
  cat.Carga({{"001", "01", "X"}, {"020", "1", "Y"}});
  std::vector<std::string> campos = Registro(1);
  for (const char* v : {"", "02", "ZZ"}) {
    campos[7] = v;
    EXPECT_EQ(Valida(1, 8, campos), "") << v;
    campos[14] = v;
    EXPECT_EQ(Valida(1, 15, campos), "") << v;
    campos[21] = v;
    EXPECT_EQ(Valida(1, 22, campos), "") << v;
  }
  // An empty Catalogo acts the same way: "99" passes as a voucher type, and an empty unit passes.
  cat = Catalogo();
  campos[7] = "99";
  EXPECT_EQ(Valida(1, 8, campos), "");
  campos[21] = "";
  EXPECT_EQ(Valida(1, 22, campos), "");
}

// Only the first "016" block counts. KGM in the leading block passes, while LTR, placed after an
// "003" row, is rejected.
TEST_F(ValidaTrs, CatalogoSoloLeeElPrimerBloqueDeLaTabla) {
  // Block "016" at the very start and at the very end of the catalogue.
  cat.Carga({{"016", "KGM", "A"}, {"003", "01", "B"}, {"016", "LTR", "C"}});
  std::vector<std::string> campos = Registro(1);
  campos[21] = "KGM";
  EXPECT_EQ(Valida(1, 22, campos), "");
  campos[21] = "LTR";
  EXPECT_EQ(Valida(1, 22, campos), Linea(1, 22, "|Unidad de medida no valido. Valor : LTR"));
  // When the only "016" block sits at the end of the catalogue, it is the first block and LTR
  // passes.
  cat.Carga({{"001", "01", "A"}, {"016", "LTR", "C"}});
  EXPECT_EQ(Valida(1, 22, campos), "");
}

// A value found among the table's codes passes even if it is blank. "" passes field 22 because the
// "016" rows hold "", while " " is not among them and gets the null message. " " passes field 15
// through its "015" row.
TEST_F(ValidaTrs, ValorBlancoQueEstaEnElCatalogoPasa) {
  cat.Carga({{"016", "", "sin unidad"}, {"015", " ", "blanco"}});
  std::vector<std::string> campos = Registro(1);
  campos[21] = "";
  EXPECT_EQ(Valida(1, 22, campos), "");
  campos[21] = " ";
  EXPECT_EQ(Valida(1, 22, campos), Linea(1, 22, "|Dato no puede ser nulo."));
  campos[14] = " ";
  EXPECT_EQ(Valida(1, 15, campos), "");
}

// A record shorter than the field asked for is read as if that field were empty, so the
// empty-value message is returned instead of an out-of-range read.
TEST_F(ValidaTrs, RegistroCortoNoLeeFueraDeLimites) {
  std::vector<std::string> campos = {"20600000005"};
  EXPECT_EQ(Valida(1, 5, campos), Linea(1, 5, "|Nro RUC no puede ser vacio. Valor : "));
  EXPECT_EQ(Valida(1, 11, campos), Linea(1, 11, "|No es una fecha valida. Valor : "));
  campos = {"20600000005", "201402"};
  EXPECT_EQ(Valida(1, 3, campos), Linea(1, 3, "|Periodo no puede ser vacio o nulo. Valor : "));
  // Fields 4 to 10 are empty, yet field 11 passes: it reads only itself and the period in field 3.
  campos = {"20600000005", "201402", "201402", "", "", "", "", "", "", "", "02/15/2014"};
  EXPECT_EQ(Valida(1, 11, campos), "");
  std::vector<std::string> vacio;
  // An empty record gives table 8 field 18 the empty-number message.
  EXPECT_EQ(Valida(8, 18, vacio), Linea(8, 18, "|Dato no es valor numerico. Valor : "));
}

}  // namespace
}  // namespace zev
