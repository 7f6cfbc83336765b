// The name gate and the lines of the result list, case by case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/campos.h"
#include "platform/errors.h"
#include "platform/vb.h"
#include "run/evaluacion.h"
#include "run/reportes.h"
#include "run/validadores.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/reloj_fijo.h"

namespace zev {
namespace {

// One case of the name gate: the source, the file name and the period, with the status the gate is
// expected to leave.
struct CasoNombre {
  const char* fuente;
  const char* nombre;
  const char* periodo;  // boxes of source 018
  int16_t esperado;     // 7 = left as it was
};

// Every case passes the set count "5" and a fixed today. For source 016, "202501" comes after
// December 2024 and gives 2, and file 009 is beyond a set of 5 and gives 1. For 020 only the file
// number is checked. For 018 the file number, the period against "200904" and the ".01" suffix
// combine into statuses 0 to 5, and some pairs of faults leave 7.
TEST(ValidaNombre, StatusesOfTheNameGate) {
  // A fixed date keeps the later-month cases stable: "202412" counts as this month and "202501" as
  // later.
  const FechaHora hoy{2024, 12, 15};
  const CasoNombre casos[] = {
      {"016", "20600000005001202411.01.txt", "", 7},
      {"016", "20600000005005202412.01.txt", "", 7},  // this month
      {"016", "20600000005001202501.01.txt", "", 2},  // a later year
      {"016", "20600000005001202413.01.txt", "", 2},  // month 13
      {"016", "20600000005001202400.01.txt", "", 2},  // "00" is no month for 016
      {"016", "20600000005009202411.01.txt", "", 1},  // file 9 of a set of 5
      {"020", "20600000005001202400.01.txt", "", 7},
      {"020", "206000000050022024S1.01.txt", "", 7},
      {"020", "20600000005002202613.01.txt", "", 7},  // an invalid month passes
      {"020", "20600000005009202411.01.txt", "", 1},
      {"018", "20600000005001200904.01.txt", "200904", 0},
      {"018", "20600000005001200904.02.txt", "200904", 4},
      {"018", "20600000005009200904.02.txt", "200904", 7},  // file and suffix wrong: passes
      {"018", "20600000005009200904.01.txt", "200904", 1},
      {"018", "20600000005001200905.01.txt", "200904", 2},
      {"018", "20600000005009200905.01.txt", "200904", 3},
      {"018", "20600000005009200905.02.txt", "200904", 5},
      {"018", "20600000005001200905.02.txt", "200904", 7},  // period and suffix wrong: passes
  };
  for (const auto& c : casos) {
    // Each case starts at 7, so a gate that writes nothing shows up as the expected 7.
    int16_t estado = 7;
    Valida_nombre(c.nombre, c.fuente, estado, "5", c.periodo, hoy);
    EXPECT_EQ(estado, c.esperado) << c.fuente << " " << c.nombre;
  }
}

// A letter in the file-number digits raises run-time error 13 instead of setting a status.
TEST(ValidaNombre, NonNumericFileNumberRaises13) {
  int16_t estado = 0;
  const auto valida = [&] {
    Valida_nombre("20600000005A01202411.01.txt", "016", estado, "5", "", FechaHora{2024, 12, 15});
  };
  // ErrorDe runs the lambda and hands back the error it raised.
  EXPECT_EQ(test::ErrorDe(valida).Number(), 13);
}

// Collects the report lines that one result-list entry produces; an empty vector means the entry
// writes nothing.
std::vector<std::string> Lineas(const char* fuente, const std::string& entrada) {
  std::vector<std::string> v;
  LineasEntradaError(fuente, entrada, v);
  return v;
}

// Blank padding of n spaces, used to spell out the column widths in the expected lines.
std::string B(size_t n) { return std::string(n, ' '); }

// Generic entries are "line-field-code". The padding after "Línea N-->" and after the field label
// shrinks or grows with the digits of the line and of the field.
TEST(LineasError, GenericEntriesByLineLength) {
  const std::string m3 = DescripcionError(3);
  // Code 3's message must fit in one 65-character column, so its cases expect it whole.
  ASSERT_LE(m3.size(), 65u);
  // A message longer than 65 characters, whatever code carries it.
  int largo = 0;
  // Looks for any code from 1 to 55 whose message exceeds 65 characters, skipping 9 and 16 because
  // those print a field range ("Campos 2 al 6", "Campos 2 al 4").
  for (int k = 1; k <= 55 && largo == 0; ++k)
    if (DescripcionError(k).size() > 65 && k != 9 && k != 16) largo = k;
  ASSERT_NE(largo, 0);
  const std::string ml = DescripcionError(largo);
  const std::string kl = std::to_string(largo);
  const std::string m9 = DescripcionError(9), m16 = DescripcionError(16);

  struct Caso {
    const char* fuente;
    std::string entrada;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {"016", "5-12-3", {"Línea 5-->" + B(31) + "Campo12" + B(16) + m3}},
      {"016", "5-0-3", {}},
      {"016", "15-0-3", {"Línea 15-->" + B(29) + "Campo 0" + B(17) + m3}},
      {"016", "5-2-3", {"Línea 5-->" + B(31) + "Campo 2" + B(17) + m3}},
      {"018", "7-2-" + kl, {"Línea 7-->" + B(34) + "Campo 2" + B(17) + ml.substr(0, 65)}},
      {"018",
       "17-2-" + kl,
       {"Línea 17-->" + B(29) + "Campo 2" + B(15) + ml.substr(0, 65),
        " ." + B(54) + B(7) + B(10) + ml.substr(65, 83)}},
      {"016", "3-2-9", {"Línea 3-->" + B(29) + "Campos 2 al 6" + B(8) + m9.substr(0, 65)}},
      {"016", "3-2-16", {"Línea 3-->" + B(31) + "Campos 2 al 4" + B(8) + m16.substr(0, 65)}},
      {"016", "13-2-16", {"Línea 13-->" + B(31) + "Campos 2 al 4" + B(9) + m16.substr(0, 65)}},
      {"016", "13-12-3", {"Línea 13-->" + B(29) + "Campo12" + B(16) + m3}},
      {"016", "123-0-3", {}},
      {"016", "123-12-3", {"Línea 123-->" + B(27) + "Campo12" + B(15) + m3}},
      {"016", "123-2-3", {"Línea 123-->" + B(27) + "Campo 2" + B(17) + m3}},
      {"016", "123-2-16", {"Línea 123-->" + B(31) + "Campos2 al 4" + B(9) + m16.substr(0, 65)}},
      {"016", "123-2-" + kl, {"Línea 123-->" + B(29) + "Campo 2" + B(17) + ml.substr(0, 53)}},
      {"021", "ErrTrs|01|7|3|Placa inválida. Valor : X1", {"Línea 7-->" + B(34) + "3" + B(17) + "Placa inválida. Valor : X1"}},
      {"033", " errsmv|0|2|1|Ingrese NIT. ", {"Línea 2-->" + B(34) + "1" + B(17) + "Ingrese NIT."}},
      {"021", "ErrXyz|01|7|3|Otro", {}},
      {"031", "ErrBF|03|2|4|Mensaje", {"Línea 2-->" + B(31) + "Campo 4" + B(17) + "Mensaje"}},
      {"031", "2-4-3", {"Línea 2-->" + B(31) + "Campo 4" + B(17) + m3}},
  };
  // The whole vector is compared, so an extra or missing line fails the case.
  for (const auto& c : casos) EXPECT_EQ(Lineas(c.fuente, c.entrada), c.lineas) << c.fuente << " " << c.entrada;
}

// What an entry tells of its field for the report: a generic entry's code
// where it names one of the table; a validator's entry carries none.
TEST(LineasError, DetailCarriesTheGenericCode) {
  struct Caso {
    const char* fuente;
    const char* entrada;
    int32_t campo;
    int16_t codigo;
  };
  // Codes 3, 43 and 55 carry into the detail with their message. Code 56, code 0, "03" with its
  // leading zero, and validator entries leave the code at 0.
  const Caso casos[] = {
      {"016", "5-12-3", 12, 3},
      {"016", "123-2-43", 2, 43},
      {"031", "2-4-55", 4, 55},
      {"016", "5-2-56", 2, 0},
      {"016", "5-2-0", 2, 0},
      {"016", "5-2-03", 2, 0},
      {"021", "ErrTrs|01|7|3|Placa inválida", 3, 0},
      {"031", "ErrBF|03|2|4|Longitud Incorrecta", 4, 0},
  };
  for (const auto& c : casos) {
    std::vector<std::string> v;
    DetalleEntrada d;
    // Preset to 99, so a detail code of 0 proves the call wrote it.
    d.codigo = 99;
    LineasEntradaError(c.fuente, c.entrada, v, &d);
    EXPECT_EQ(d.campo, c.campo) << c.entrada;
    EXPECT_EQ(d.codigo, c.codigo) << c.entrada;
    if (c.codigo != 0) {
      EXPECT_EQ(d.mensaje, DescripcionError(c.codigo)) << c.entrada;
    }
  }
}

TEST(LineasError, IncompleteEntryRaises9) {
  // Entries with fewer than three dash-separated parts raise error 9.
  for (const char* e : {"12", "12-3"}) {
    try {
      Lineas("016", e);
      // Reached only when no error was raised.
      ADD_FAILURE() << e;
    } catch (const RuntimeError& ex) {
      EXPECT_EQ(ex.Number(), 9);
    }
  }
}

TEST(LineasError, AmountLineAndBlanks) {
  // Two decimals after "campo_" and the number: 1234.5 becomes "1234.50" and 0.005 becomes "0.01".
  EXPECT_EQ(LineaMonto(7, 1234.5), "campo_7" + B(11) + "1234.50");
  EXPECT_EQ(LineaMonto(12, 0.005), "campo_12" + B(11) + "0.01");
  // Gives one blank for each character of its argument: 7 for "Campo12", none for "".
  EXPECT_EQ(RellenaBlancos("Campo12"), B(7));
  EXPECT_EQ(RellenaBlancos(""), "");
}

// The summary lines of the source-031 block of the constancia of inconsistent
// information, for a given result list.
std::vector<std::string> Resumen031(const std::vector<std::string>& listnombre) {
  // Writes the constancia into a temporary folder with a fixed clock, then keeps only the lines
  // between the dashed header line and the next line of 94 underscores.
  test::DirTemporal dir;
  Sesion sesion;
  sesion.aFuente = {"Insumos Químicos Fiscalizados", "031", "1", "8", "0", "0", "0"};
  EstadoEvaluacion e;
  e.aArchivos[0] = "IQ1C_20600000005.txt";
  e.Listnombre = listnombre;
  test::RelojFijo reloj{FechaHora{2024, 12, 15, 9, 5, 7, 0}};
  const std::string ruta = dir / "t.txt";
  EscribeConstanciaInconsistente(ruta, DatosConstancia{sesion, e, reloj, "2024", "11"});
  // The constancia is split on CRLF, so these lines carry no line ends.
  const auto lineas = Split(test::LeeArchivo(ruta), "\r\n");
  const std::string inicio = std::string(29, '-') + B(6) + std::string(18, '-') + B(8);
  std::vector<std::string> v;
  bool dentro = false;
  for (const auto& l : lineas) {
    // The break comes before the push and the flag is set after it, so neither the header nor the
    // closing rule is collected.
    if (l == std::string(94, '_') && dentro) break;
    if (dentro) v.push_back(l);
    if (l == inicio) dentro = true;
  }
  return v;
}

TEST(ConstanciaInconsistente, Summary031CountsTheLinesOfEachFile) {
  const std::string iq1 = "IQ1C_20600000005.txt", iq2 = "IQ2D_20600000005.txt";
  const std::string algunos = B(38) + "(Algunos errores)";
  const std::string duplicados = "20600000005" + B(3) + B(34) + "Presenta duplicados \r";
  const std::string error = "Línea 2-->" + B(31) + "Campo 4" + B(17) + "Mensaje";
  struct Caso {
    std::vector<std::string> listnombre;
    std::vector<std::string> resumen;
  };
  // The blank separators and the 7-blank line are not counted as errors of the file above them.
  const Caso casos[] = {
      {{iq1 + algunos, error, error, "  ", iq2 + algunos, error, "  "},
       {B(14) + iq1 + B(12) + "2", B(14) + iq2 + B(12) + "1"}},
      // Field-count line and its 7 blanks: the blanks do not count.
      {{iq1 + B(38) + "(No cumple con la cantidad de campos).", B(7)}, {B(14) + iq1 + B(12) + "0"}},
      // A list that begins with another item writes that item's group with
      // no name before the first file's group.
      {{duplicados, iq2 + algunos, error, "  "}, {B(14) + B(12) + "1", B(14) + iq2 + B(12) + "1"}},
      {{duplicados}, {B(14) + B(12) + "1"}},
      // "iq" in lower case opens a group too; the name keeps 20 characters.
      {{"iq3c_20600000005.txt.extra", error}, {B(14) + "iq3c_20600000005.txt" + B(12) + "1"}},
  };
  // The first list item identifies the failing case.
  for (const auto& c : casos) EXPECT_EQ(Resumen031(c.listnombre), c.resumen) << c.listnombre.front();
}

TEST(Validadores, BuscaRegistroFirstMatchWithinTheCount) {
  // Records match by prefix and case, and only the first count rows are searched; a count of 30
  // beyond the four rows still finds "F003", while counts of 2 and 0 find nothing.
  const std::vector<std::string> t = {"F001|a", "F002|b", "F001|c", "F003"};
  EXPECT_EQ(BuscaRegistro(t, 4, "F001"), "F001|a");
  EXPECT_EQ(BuscaRegistro(t, 4, "F003"), "F003");
  EXPECT_EQ(BuscaRegistro(t, 2, "F003"), "");
  EXPECT_EQ(BuscaRegistro(t, 0, "F001"), "");
  EXPECT_EQ(BuscaRegistro(t, 4, "f001"), "");
  EXPECT_EQ(BuscaRegistro(t, 30, "F003"), "F003");
}

TEST(Validadores, DefaultTableCoversEverySource) {
  const auto& t = ValidadoresPorDefecto();
  // Every listed source has a validator in the default table, while 016 has none. The table also
  // holds one bf validator, six smv entries and five trust entries.
  for (const char* f : {"006", "020", "021", "022", "023", "024", "025", "026", "027", "028", "029", "030"})
    EXPECT_NE(t.Busca(f), nullptr) << f;
  EXPECT_EQ(t.Busca("016"), nullptr);
  EXPECT_NE(t.bf, nullptr);
  EXPECT_EQ(t.smv.size(), 6u);
  EXPECT_EQ(t.trust.size(), 5u);
}

}  // namespace
}  // namespace zev
