/*
 * Tests for the record rules: ValidaReglas judges one field of one record of a numbered file
 * against a session's source and a NANDINA list index, returning 0 when the field passes or a
 * rule's code, and raising error 9 when the record is too short for the rule. A table of cases
 * starts from a passing record per file and changes chosen fields before judging one. Two
 * randomized tests check that a ReglasRegistro built once per record answers each field exactly as
 * a separate ValidaReglas call does. Further tests cover the source-dependent RUC rule, short
 * records, the NANDINA substring index and the special-code and point-or-comma predicates.
 */
#include "engine/reglas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/vb.h"

namespace zev {
namespace {

// Only the second entry of the source array varies with the argument; the RUC test below shows
// that "016" refuses a prefix that "018" accepts.
Sesion SesionDeFuente(const std::string& codigo) {
  Sesion s;
  s.aFuente = {"Operaciones de Comercio Exterior", codigo, "1", "5", "1", "0", "0"};
  return s;
}

// The list in the shape CargaNandina builds: ten-character codes, each followed by a hyphen, so a
// probe can match across the hyphen between two codes.
const std::string kNandina = "0101100000-0101210000-0102291000-0201100000-";

// A record of file `archivo` that passes every rule; cases change fields of it.
std::vector<std::string> Registro(int archivo) {
  // Files 2 and 4 share one record, and every number other than 1 to 4 falls to the nine-field
  // record, so the cases for files 6 and 7 judge that shape under their own number.
  switch (archivo) {
    case 1:
      return {"20600000005", "01", "001", "0001234", "118-2024-10-000123", "118-2024-40-000456", "11/05/2024",
              "11/06/2024", "11/07/2024", "1001", "20123456786", "1500.00"};
    case 2:
    case 4:
      return {"20600000005", "01", "001", "0001234", "118-2024-10-000123", "118-2024-40-000456", "DS-000100",
              "DS-000200", "0101100000", "Caballos", "2.00", "5000.00"};
    case 3:
      return {"20600000005", "01", "001", "0000456", "11/12/2024", "1", "20123456786", "Cliente", "250000", "NS"};
    default:
      return {"20600000005", "01", "001", "0000456", "001", "02", "11/20/2024", "OT", "250000.00"};
  }
}

// One row of the table: the file and field judged, the changes applied to that file's passing
// record first, and the code ValidaReglas must return.
struct CasoRegla {
  const char* nombre;
  int archivo;
  int campo;
  // Keys count from 1; the loop below writes key k at index k-1 with at(), which throws for a key
  // past the record's length.
  std::map<int, std::string> cambios;  // field (from 1) -> value
  int esperado;
};

// An expected 0 means the field passes; other numbers are rule codes, so several cases check that
// a change to one field moves the verdict of another (type against series and number, dates
// against zeros).
TEST(ReglasValida, TablaDeCasos) {
  const std::vector<CasoRegla> casos = {
      // Field 1, every file: the strict RUC rule.
      {"ruc ok", 1, 1, {}, 0},
      {"ruc check digit", 3, 1, {{1, "20600000004"}}, 20},
      {"ruc prefix 16 refused under 016", 5, 1, {{1, "16000000004"}}, 20},
      {"ruc with blanks", 2, 1, {{1, " 20600000005"}}, 20},
      {"ruc outside the set's files", 7, 1, {{1, "2060000000"}}, 20},

      // Field 2: comprobante type against series and number.
      {"type empty", 1, 2, {{2, "  "}}, 1},
      {"type 01 whatever follows", 1, 2, {{3, ""}, {4, "x"}}, 0},
      {"type 02", 3, 2, {{2, "02"}, {3, ""}}, 0},
      {"type A5 not digits", 1, 2, {{2, "A5"}}, 0},
      {"type 05 with numbers", 1, 2, {{2, "05"}}, 21},
      {"type 05 series not digits", 1, 2, {{2, "05"}, {3, "F01"}}, 0},
      {"type 00 zeros", 1, 2, {{2, "00"}, {3, "0"}, {4, "0"}}, 0},
      {"type 00 empty series", 1, 2, {{2, "00"}, {3, ""}, {4, "0"}}, 21},
      {"type 00 blank number", 4, 2, {{2, "00"}, {3, "0"}, {4, " "}}, 21},
      {"type 00 number not zero", 1, 2, {{2, "00"}, {3, "0"}, {4, "5"}}, 21},
      {"type 1 is not 01", 1, 2, {{2, "1"}}, 21},

      // Fields 3 and 4, files 3-5: series and number present and not zero.
      {"series empty", 3, 3, {{3, ""}}, 1},
      {"series zero", 4, 3, {{3, "000"}}, 22},
      {"series letters", 5, 3, {{3, "F001"}}, 0},
      {"series zero file 1", 1, 3, {{3, "000"}}, 0},
      {"number zero", 5, 4, {{4, "0000000"}}, 23},
      {"number blank", 3, 4, {{4, "   "}}, 1},
      {"number ok", 4, 4, {}, 0},
      {"number zero file 2", 2, 4, {{4, "0"}}, 0},

      // Field 5.
      {"payment 001", 5, 5, {}, 0},
      {"payment 099", 5, 5, {{5, "099"}}, 0},
      {"payment two characters", 5, 5, {{5, "01"}}, 18},
      {"payment 008", 5, 5, {{5, "008"}}, 18},
      {"payment blank before", 5, 5, {{5, " 001"}}, 18},
      {"decsimp no digit", 1, 5, {{5, "DS-ABC"}}, 25},
      {"decsimp empty", 2, 5, {{5, ""}}, 0},
      {"decsimp digits", 4, 5, {}, 0},
      {"decsimp no digit file 3", 3, 5, {{5, "ABC"}}, 0},
      {"decsimp no digit file 2", 2, 5, {{5, "DS-"}}, 25},
      {"decsimp no digit file 4", 4, 5, {{5, " X "}}, 25},

      // Field 6, files 1 and 2: comprobante or a declaration must be there.
      {"nothing at all", 1, 6, {{2, "00"}, {3, "0"}, {4, "0"}, {5, "0"}, {6, ""}}, 9},
      {"series empty and no declarations", 2, 6, {{3, ""}, {5, "ABC"}, {6, "000"}}, 9},
      {"decsimp a number", 1, 6, {{2, "00"}, {3, "0"}, {4, "0"}, {5, "12"}, {6, "0"}}, 0},
      {"decsimp mixed", 1, 6, {{2, "00"}, {3, "0"}, {4, "0"}, {5, "0"}, {6, "X-1"}}, 0},
      {"comprobante complete", 1, 6, {{5, ""}, {6, ""}}, 0},
      {"decsal no digit", 1, 6, {{6, "ABC"}}, 26},
      {"decsal digits", 2, 6, {{6, "12"}}, 0},
      {"decsal mixed", 2, 6, {{6, "118-2024"}}, 0},
      {"file 4 not listed", 4, 6, {{6, "ABC"}}, 0},
      {"operation digits", 3, 6, {{6, "12"}}, 0},
      {"operation empty", 3, 6, {{6, ""}}, 0},
      {"operation not digits", 3, 6, {{6, "1a"}}, 3},
      {"bank 02", 5, 6, {}, 0},
      {"bank 60", 5, 6, {{6, "60"}}, 0},
      {"bank 2", 5, 6, {{6, "2"}}, 19},
      {"bank 61", 5, 6, {{6, "61"}}, 19},

      // Field 7.
      {"date with zeros 00 0 0", 1, 7, {{2, "00"}, {3, "0"}, {4, "0"}}, 10},
      {"date with zeros 01 0 123", 1, 7, {{3, "0"}, {4, "123"}}, 16},
      {"date with 01 001 123", 1, 7, {{3, "001"}, {4, "123"}}, 0},
      {"date 1901 with zeros", 1, 7, {{2, "00"}, {3, "0"}, {4, "0"}, {7, "01/01/1901"}}, 0},
      {"empty series not counted", 1, 7, {{3, ""}}, 0},
      {"date 1901 with blanks", 1, 7, {{2, "00"}, {3, "0"}, {4, "0"}, {7, " 01/01/1901"}}, 10},
      {"client ruc bad", 3, 7, {{7, "20123456787"}}, 20},
      {"dist desde no digit", 2, 7, {{7, "DS-"}}, 30},
      {"dist desde mixed", 4, 7, {}, 0},
      {"dist desde no digit file 4", 4, 7, {{7, "DS-"}}, 30},

      // Field 8.
      {"decsimp zero date", 1, 8, {{5, "0"}}, 11},
      {"decsimp zero date 1901", 1, 8, {{5, "0"}, {8, "01/01/1901"}}, 0},
      {"decsimp empty", 1, 8, {{5, ""}}, 0},
      {"hasta after desde", 2, 8, {{7, "00009"}, {8, "00010"}}, 0},
      {"hasta sorts before desde", 2, 8, {{7, "9"}, {8, "10"}}, 13},
      {"hasta equal desde", 4, 8, {{7, "DS-1"}, {8, "DS-1"}}, 0},
      {"hasta no digit", 4, 8, {{8, "DS-"}}, 31},
      {"desde no digit", 2, 8, {{7, "ZZZ"}, {8, "1"}}, 0},
      {"currency NS", 5, 8, {{8, "NS"}}, 0},
      {"currency with blanks", 5, 8, {{8, " DA "}}, 0},
      {"currency lower case", 5, 8, {{8, "ns"}}, 43},
      {"currency unknown", 5, 8, {{8, "US"}}, 43},

      // Field 9.
      {"decsal zero date", 1, 9, {{6, "000"}}, 12},
      {"decsal zero date 1901", 1, 9, {{6, "000"}, {9, "01/01/1901"}}, 0},
      {"total plain", 3, 9, {{9, "1500"}}, 0},
      {"total with point", 3, 9, {{9, "1500.00"}}, 17},
      {"total with comma", 3, 9, {{9, "1,500"}}, 17},
      {"tariff in list", 2, 9, {}, 0},
      {"tariff 7 characters in list", 4, 9, {{9, "0101100"}}, 24},
      {"tariff across a dash", 2, 9, {{9, "0000-010"}}, 0},
      {"tariff not in list", 4, 9, {{9, "9999999999"}}, 24},
      {"tariff with a blank after", 2, 9, {{9, "0101100000 "}}, 24},

      // Fields 10 and 11.
      {"user code digits", 1, 10, {}, 0},
      {"user code empty", 1, 10, {{10, ""}}, 0},
      {"user code letters", 1, 10, {{10, "U1"}}, 32},
      {"currency OT", 3, 10, {{10, "OT"}}, 0},
      {"currency XX", 3, 10, {{10, "XX"}}, 43},
      {"supplier ruc", 1, 11, {}, 0},
      {"supplier ruc empty", 1, 11, {{11, ""}}, 20},
      {"field 11 of file 2", 2, 11, {{11, "x"}}, 0},

      // Fields and files without a rule.
      {"field 12", 1, 12, {{12, "x"}}, 0},
      {"field 0", 1, 0, {}, 0},
      {"file 6 field 5", 6, 5, {{5, "ABC"}}, 0},
  };
  // Source "016" selects the strict RUC rule, under which the case with prefix 16 is refused.
  const Sesion sesion = SesionDeFuente("016");
  const IndiceNandina nandina(kNandina);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = Registro(c.archivo);
    // Changes only overwrite existing fields; none of the cases lengthens or shortens a record.
    for (const auto& [k, v] : c.cambios) r.at(static_cast<size_t>(k) - 1) = v;
    EXPECT_EQ(ValidaReglas(sesion, nandina, static_cast<int16_t>(c.archivo), static_cast<int16_t>(c.campo), r),
              c.esperado);
  }
}

// One object judging every field of a record (the terms worked out in one
// pass) answers as a fresh call per field, on records of tricky fields.
TEST(ReglasValida, UnObjetoPorRegistroComoUnaLlamadaPorCampo) {
  // Values at the edges of the rules: blanks, zeros of several lengths, type codes, signs,
  // hyphenated declaration numbers, the 1901 date, currency codes with blanks, a comma, and a
  // single byte above ASCII.
  const std::vector<std::string> valores = {"",  " ",   "  0", "0 ",  "0",   "00",   "000000000", "01", "02",
                                            "05", "A5", "-1", "-",   "1-2", "1.5", " 12", "DS-",  "DS-000100",
                                            "118-2024-10-000123", "01/01/1901", "NS", " DA ", "1,500", "\xD1"};
  const IndiceNandina nandina(kNandina);
  // A fixed seed draws the same records every run, so a failing record prints the same each time.
  std::mt19937 gen(7);
  for (const char* fuente : {"016", "002"}) {
    const Sesion sesion = SesionDeFuente(fuente);
    // Files 0 and 6 have no record of their own and take file 1's record (next line), still judged
    // under their own number.
    for (int archivo = 0; archivo <= 6; ++archivo) {
      for (int vuelta = 0; vuelta < 300; ++vuelta) {
        auto r = Registro(archivo < 1 || archivo > 5 ? 1 : archivo);
        // Each field has about one chance in three of being replaced by a tricky value.
        for (auto& campo : r)
          if (gen() % 3 == 0) campo = valores[gen() % valores.size()];
        // Every 50th round cuts the record to between 0 and one fewer than its fields, so both
        // paths must raise error 9 on the same fields.
        if (vuelta % 50 == 0) r.resize(gen() % r.size());  // short records raise 9 alike
        // The object works out its terms once here, before any field is asked, and is then queried
        // for every field.
        const ReglasRegistro reglas(sesion, nandina, static_cast<int16_t>(archivo), r);
        // Fields 0 and 12 to 13 have no rule, so they check that both paths agree on reading
        // nothing.
        for (int16_t campo = 0; campo <= 13; ++campo) {
          // A raised error becomes its negated number, e.g. 9 becomes -9, so a throw on one path
          // and a rule code on the other can never compare equal.
          auto resultado = [&](auto&& llamada) -> int {
            try {
              return llamada();
            } catch (const RuntimeError& e) {
              return -e.Number();
            }
          };
          const int juntas = resultado([&] { return reglas.Valida(campo); });
          const int sueltas =
              resultado([&] { return ValidaReglas(sesion, nandina, static_cast<int16_t>(archivo), campo, r); });
          ASSERT_EQ(juntas, sueltas) << fuente << " archivo " << archivo << " campo " << campo << " registro "
                                     << Join(r, "|");
        }
      }
    }
  }
}

// Records whose fields 2 to 10 hold texts of 0 to 20 bytes of digits, zeros
// or blanks with a tricky byte at some position: the whole record judged at
// once (terms read word-wise) answers as each field judged alone (terms read
// by ClasificaTexto).
TEST(ReglasValida, TerminosPorPalabraComoPorCampo) {
  // The byte table is built in two pieces plus a separate NUL because a string literal would end
  // at that byte.
  const std::string bytes = std::string(" 0/9:-.,+A") + "\x80\xB9\xFF\xD0\x2F\x3A" + std::string(1, '\0');
  const IndiceNandina nandina(kNandina);
  std::mt19937 gen(2024);
  // A text of 0 to 20 bytes of one repeated character ('0', '5' or a blank); three times in four a
  // non-empty one gets one position replaced by a byte from the table.
  auto texto = [&]() {
    const size_t n = gen() % 21;
    std::string t(n, "05 "[gen() % 3]);
    if (n > 0 && gen() % 4 != 0) t[gen() % n] = bytes[gen() % bytes.size()];
    return t;
  };
  for (const char* fuente : {"016", "002"}) {
    const Sesion sesion = SesionDeFuente(fuente);
    for (int archivo = 1; archivo <= 6; ++archivo) {
      for (int vuelta = 0; vuelta < 2000; ++vuelta) {
        auto r = Registro(archivo > 5 ? 1 : archivo);
        // Only fields 2 to 10 change, so the RUC in field 1 stays valid, and records keep their
        // full length, so no error 9 is expected and no try is needed.
        for (size_t k = 1; k < r.size() && k < 10; ++k)
          if (gen() % 2 == 0) r[k] = texto();
        const ReglasRegistro reglas(sesion, nandina, static_cast<int16_t>(archivo), r);
        // Fields 1 to 11 cover every field that has a rule in the table above.
        for (int16_t campo = 1; campo <= 11; ++campo) {
          ASSERT_EQ(reglas.Valida(campo), ValidaReglas(sesion, nandina, static_cast<int16_t>(archivo), campo, r))
              << fuente << " archivo " << archivo << " campo " << campo << " registro " << Join(r, "|");
        }
      }
    }
  }
}

TEST(ReglasValida, TheRucRuleFollowsTheSignedInSource) {
  const IndiceNandina nandina(kNandina);
  auto r = Registro(1);
  r[0] = "16000000004";  // right check digit, prefix outside the list
  // Under "016" the prefix is refused even with the right check digit; under "018" the same record
  // passes.
  EXPECT_EQ(ValidaReglas(SesionDeFuente("016"), nandina, 1, 1, r), 20);
  EXPECT_EQ(ValidaReglas(SesionDeFuente("018"), nandina, 1, 1, r), 0);
}

// The error is raised, not returned, so a record too short for a rule is never read as a pass or a
// rule code.
TEST(ReglasValida, ARecordTooShortForTheRuleIsError9) {
  const Sesion sesion = SesionDeFuente("016");
  const IndiceNandina nandina(kNandina);
  const auto numero = [&](int16_t archivo, int16_t campo, const std::vector<std::string>& r) {
    try {
      ValidaReglas(sesion, nandina, archivo, campo, r);
    } catch (const RuntimeError& e) {
      return e.Number();
    }
    return 0;
  };
  // The type rule reads series and number even for type 01.
  EXPECT_EQ(numero(1, 2, {"20600000005", "01", "001"}), 9);
  // Type 05 also needs series and number, and the record stops after the series.
  EXPECT_EQ(numero(1, 2, {"20600000005", "05", "001"}), 9);
  // The field-6 rule of file 1 reads fields past the fifth, which this record lacks.
  EXPECT_EQ(numero(1, 6, {"20600000005", "01", "001", "1", "2"}), 9);
  // A full record of file 2 reaches every field that its field-9 rule reads.
  EXPECT_EQ(numero(2, 9, Registro(2)), 0);
  // An empty record raises 9 even for field 1.
  EXPECT_EQ(numero(1, 1, {}), 9);
  // A field without a rule reads nothing.
  EXPECT_EQ(numero(1, 12, {"20600000005"}), 0);
  // File 6 has no rule for field 9, so a one-field record passes.
  EXPECT_EQ(numero(6, 9, {"20600000005"}), 0);
}

// ---- predicates -----------------------------------------------------------------

TEST(ReglasNandina, SubstringOfTheListCaseIgnored) {
  struct Caso {
    const char* lista;
    const char* valor;
    bool esperado;
  };
  // Length is counted after trimming (at least 8 characters are needed), but the search uses the
  // value as given, so a leading blank makes a ten-character code fail; case is ignored, also for
  // the CP1252 letters.
  const std::vector<Caso> casos = {
      {"0101100000-0101210000-", "0101100000", true},
      {"0101100000-0101210000-", "0101210000", true},
      {"0101100000-0101210000-", "0101100", false},     // 7 characters
      {"0101100000-0101210000-", "  0101100", false},   // 7 once trimmed
      {"0101100000-0101210000-", "00000-01", true},     // across a "-"
      {"0101100000-0101210000-", "0000-0101210000-", true},
      {"0101100000-0101210000-", "10000-", false},      // in the list, but short
      {"0101100000-0101210000-", "0101210000-X", false},  // runs past the end
      {"0101100000-0101210000-", " 0101100000", false},  // the blank is searched too
      {"0101100000-0101210000-", "0101100001", false},
      {"0101100000-0101210000-", "0101100000-0101210000-0", false},  // longer than the list
      {"ABCDEFGH12-", "abcdefgh", true},
      {"abcdefgh12-", "ABCDEFGH12", true},
      {"A\xD1OABCDEF-", "a\xF1oabcde", true},  // CP1252 Ñ / ñ
      {"", "01011000", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.lista) + " / " + c.valor);
    // The index is built from the list text alone; EnNandina then asks it about one value.
    const IndiceNandina indice(c.lista);
    EXPECT_EQ(EnNandina(indice, c.valor), c.esperado);
  }
}

// A long list of repetitive codes: every probe agrees with a plain search of
// the upper-cased text, also for values whose windows occur very often.
TEST(ReglasNandina, IndexAgreesWithAPlainSearch) {
  // A fixed seed keeps the list and the probes the same each run.
  std::mt19937 gen(20241105);
  std::string lista;
  std::vector<std::string> codigos;
  for (int i = 0; i < 12000; ++i) {
    // Two codes of every three end in six zeros, so the same eight-character windows recur
    // thousands of times across the list.
    std::string c = Cero(static_cast<long>(gen() % 9700 + 100), 4) + (i % 3 ? "000000" : Cero(gen() % 1000000, 6));
    codigos.push_back(c);
    lista += c + "-";
  }
  IndiceNandina indice;
  indice.Carga(lista);
  // Hand-picked probes: runs of zeros, zeros across a hyphen, values that never occur, and the
  // list's first and last eight characters.
  std::vector<std::string> valores = {"00000000", "000000-0", "0000-000", "00000-01", "-0101000", "99999999",
                                      "0000000000", lista.substr(lista.size() - 8), lista.substr(0, 8)};
  for (int i = 0; i < 1500; ++i) {
    const std::string& c = codigos[gen() % codigos.size()];
    // Four kinds of probe in turn: a whole code, the tail of one code joined by a hyphen to the
    // head of another, a random ten-digit value, and an eight-character slice of a code.
    switch (i % 4) {
      case 0: valores.push_back(c); break;
      case 1: valores.push_back(c.substr(2) + "-" + codigos[gen() % codigos.size()].substr(0, 3)); break;
      case 2: valores.push_back(Cero(gen() % 10000000000ULL, 10)); break;
      default: valores.push_back(c.substr(gen() % 3, 8)); break;
    }
  }
  for (const auto& v : valores) {
    SCOPED_TRACE(v);
    // A case-sensitive find is a fair reference here because the list holds only digits and
    // hyphens.
    EXPECT_EQ(indice.Contiene(v), lista.find(v) != std::string::npos);
  }
  // Reloading replaces the list.
  indice.Carga("ABCDEFGHIJ-");
  EXPECT_FALSE(indice.Contiene(codigos[0]));
  // A lower-case probe matches the upper-case list, since case is ignored.
  EXPECT_TRUE(indice.Contiene("cdefghij-"));
}

TEST(ReglasPredicados, CodigoEspecialYPuntoOComa) {
  struct Caso {
    const char* valor;
    bool especial, puntoOComa;
  };
  // Surrounding blanks are allowed around NS, DA and OT, but a tab, lower case or an extra letter
  // is not; a point or comma anywhere counts, even inside "N.S".
  const std::vector<Caso> casos = {
      {"NS", true, false},   {"DA", true, false},    {"OT", true, false},  {"  OT  ", true, false},
      {"ns", false, false},  {"NS\t", false, false}, {"NSX", false, false}, {"", false, false},
      {"N.S", false, true},  {"1500.00", false, true}, {"1,500", false, true}, {"1500", false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    EXPECT_EQ(EsCodigoEspecial(c.valor), c.especial);
    EXPECT_EQ(TienePuntoOComa(c.valor), c.puntoOComa);
  }
}

}  // namespace
}  // namespace zev
