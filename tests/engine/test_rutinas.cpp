/*
 * Checks five text routines by calling each on tables of inputs and comparing the result with
 * hand-worked answers. For routines that take their text or separator by reference, each case also
 * checks what the argument holds afterwards. Each test builds its own cases, so no state carries
 * between tests and they can run in any order. Besides the tables, each routine gets very large
 * texts, high bytes and TABs, which it must reject without changing the text it was given.
 */
#include "engine/rutinas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zev {
namespace {

// ---------------------------------------------------------------- FechaJuliana

struct CasoFecha {
  // Passed by reference: FechaJuliana may rewrite it into the format's form, and fechaDespues
  // holds the text expected after the call.
  std::string fecha;
  std::string formato;
  // Also changed by the call: an empty separator comes back as "/", per the table.
  std::string separador;
  // Year times 1000 plus the day of the year, so 02/29/2020 is 31 + 29 = 60 and gives 2020060; 0
  // means the text was rejected.
  int32_t numero;
  std::string fechaDespues;
  std::string separadorDespues;
};

// The table expects every year divisible by 4 to count as leap, so 1900 and 2100 also reach day
// 366. A format the routine does not take, or a separator that does not match the format, gives 0.
TEST(RutinasFechaJuliana, TablaDeCasos) {
  const std::vector<CasoFecha> casos = {
      {"02/29/2020", "mm/dd/yyyy", "", 2020060, "02/29/2020", "/"},
      {"03/01/2021", "mm/dd/yyyy", "", 2021060, "03/01/2021", "/"},
      {"12/31/2020", "mm/dd/yyyy", "", 2020366, "12/31/2020", "/"},
      {"12/31/2021", "mm/dd/yyyy", "", 2021365, "12/31/2021", "/"},
      {"01/01/2021", "mm/dd/yyyy", "", 2021001, "01/01/2021", "/"},
      {"03/01/2000", "mm/dd/yyyy", "", 2000061, "03/01/2000", "/"},
      // Every year divisible by 4 takes the leap table.
      {"03/01/2100", "mm/dd/yyyy", "", 2100061, "03/01/2100", "/"},
      {"03/01/1900", "mm/dd/yyyy", "", 1900061, "03/01/1900", "/"},
      {"12/31/2100", "mm/dd/yyyy", "", 2100366, "12/31/2100", "/"},
      // Not a date, or not 10 characters: 0 and the text is left alone.
      {"2/3/2020", "mm/dd/yyyy", "", 0, "2/3/2020", "/"},
      {"02/30/2020", "mm/dd/yyyy", "", 0, "02/30/2020", "/"},
      {"13/13/2020", "mm/dd/yyyy", "", 0, "13/13/2020", "/"},
      {"02/29/2021", "mm/dd/yyyy", "", 0, "02/29/2021", "/"},
      {"02/29/2100", "mm/dd/yyyy", "", 0, "02/29/2100", "/"},
      {"", "mm/dd/yyyy", "", 0, "", "/"},
      {"03/01/20211", "mm/dd/yyyy", "", 0, "03/01/20211", "/"},
      {"aa/bb/cccc", "mm/dd/yyyy", "", 0, "aa/bb/cccc", "/"},
      // Recognised in another form: written back in the format's form.
      {"25/12/2020", "mm/dd/yyyy", "", 2020360, "12/25/2020", "/"},
      {"03-01-2021", "mm/dd/yyyy", "", 2021060, "03/01/2021", "/"},
      {"2021/03/01", "mm/dd/yyyy", "", 2021060, "03/01/2021", "/"},
      // Day-first format: still read month first, written day first.
      {"03/01/2021", "dd/mm/yyyy", "", 2021060, "01/03/2021", "/"},
      {"25/12/2020", "dd/mm/yyyy", "", 2020360, "25/12/2020", "/"},
      {"01/02/2021", "dd/mm/yyyy", "", 2021002, "02/01/2021", "/"},
      // Any other format: 0, but the text is rewritten all the same.
      {"03/01/2021", "yyyy-mm-dd", "", 0, "2021-03-01", "/"},
      {"03/01/2021", "dd-mm-yyyy", "", 0, "01-03-2021", "/"},
      {"03/01/2021", "mm/dd/yyyy", "-", 0, "03/01/2021", "-"},
      // A separator of the caller's own goes with a matching format.
      {"03/01/2021", "mm-dd-yyyy", "-", 2021060, "03-01-2021", "-"},
      {"03/01/2021", "dd.mm.yyyy", ".", 2021060, "01.03.2021", "."},
      {"03/01/2021", "mm/dd/yyyy", "/", 2021060, "03/01/2021", "/"},
  };
  // Taken by value because the call rewrites fecha and separador, and the table itself stays
  // const.
  for (auto c : casos) {
    // Kept before the call so the failure message shows the input even when the call has rewritten
    // c.fecha.
    const std::string original = c.fecha;
    EXPECT_EQ(FechaJuliana(c.fecha, c.formato, c.separador), c.numero)
        << "'" << original << "' " << c.formato << " '" << c.separador << "'";
    EXPECT_EQ(c.fecha, c.fechaDespues) << "'" << original << "' " << c.formato;
    EXPECT_EQ(c.separador, c.separadorDespues) << "'" << original << "' " << c.formato;
  }
}

// Two digits with a leading zero for n from 0 to 99, e.g. 7 gives "07", so every built date is
// exactly 10 characters long.
std::string DosCifras(int n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// Every day of four years, common and leap: the day of the year counts up
// from 1 and the numbers grow day by day.
TEST(RutinasFechaJuliana, CadaDiaDeCuatroAnios) {
  // February holds 28 here and gets one more day below when the year is divisible by 4, so 2019 to
  // 2022 gives 365, 365, 366 and 365 days.
  const int largoMes[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Starts at 0 so the first day, 2019001, passes. The check must also hold across a year change,
  // from 2019365 to 2020001.
  int32_t previo = 0;
  for (int anio = 2019; anio <= 2022; ++anio) {
    int diaDelAnio = 0;
    for (int mes = 1; mes <= 12; ++mes) {
      const int dias = largoMes[mes - 1] + ((mes == 2 && anio % 4 == 0) ? 1 : 0);
      for (int dia = 1; dia <= dias; ++dia) {
        ++diaDelAnio;
        std::string fecha = DosCifras(mes) + "/" + DosCifras(dia) + "/" + std::to_string(anio);
        // Each day starts with an empty separator, the same case as the first rows of the table.
        std::string sep;
        const int32_t n = FechaJuliana(fecha, "mm/dd/yyyy", sep);
        // For example 03/01/2020 is 31 + 29 + 1 = day 61, so it gives 2020061.
        ASSERT_EQ(n, anio * 1000 + diaDelAnio) << fecha;
        ASSERT_GT(n, previo) << fecha;
        previo = n;
      }
    }
  }
}

TEST(RutinasFechaJuliana, EntradaMala) {
  std::string sep;
  std::string grande(1 << 20, '1');
  EXPECT_EQ(FechaJuliana(grande, "mm/dd/yyyy", sep), 0);
  // The size check shows a rejected text is not cut or rewritten.
  EXPECT_EQ(grande.size(), size_t{1} << 20);

  // Twelve blocks of ten consecutive high bytes, the first starting at 0x80 and the last covering
  // 0xEE to 0xF7. Each block has the right length of 10, so only its content can cause the
  // rejection.
  for (int b = 0x80; b + 10 <= 0x100; b += 10) {
    std::string altos;
    for (int i = 0; i < 10; ++i) altos.push_back(static_cast<char>(b + i));
    const std::string antes = altos;
    EXPECT_EQ(FechaJuliana(altos, "mm/dd/yyyy", sep), 0);
    EXPECT_EQ(altos, antes);
  }
  // A TAB in place of the second slash: the length is right, yet the text is rejected and left as
  // it was.
  std::string tab = "03/01\t2021";
  EXPECT_EQ(FechaJuliana(tab, "mm/dd/yyyy", sep), 0);
  EXPECT_EQ(tab, "03/01\t2021");
}

// ----------------------------------------------------------- ConviertePeriodo

TEST(RutinasConviertePeriodo, TablaDeCasos) {
  struct Caso {
    const char* periodo;
    const char* desde;
    const char* hacia;
    const char* resultado;
  };
  // Only the exact codes "YYYYMM" and "MMYYYY" are taken, and any other code gives "". The swap
  // works by position alone: YYYYMM to MMYYYY joins characters 4 and 5 with characters 0 to 3. So
  // "2020031" gives "03" + "2020" and drops the seventh character, and "20200" gives "0" + "2020".
  const std::vector<Caso> casos = {
      {"202003", "YYYYMM", "MMYYYY", "032020"},
      {"202003", "YYYYMM", "YYYYMM", "202003"},
      {"032020", "MMYYYY", "YYYYMM", "202003"},
      {"032020", "MMYYYY", "MMYYYY", "032020"},
      {"202003", "YYYYMM", "yyyymm", ""},
      {"202003", "yyyymm", "MMYYYY", ""},
      {"202003", "", "", ""},
      {"202003", "MMYYYY", "YYYYMM ", ""},
      // Positions only, no check of the text.
      {"2020031", "YYYYMM", "MMYYYY", "032020"},
      {"2020", "YYYYMM", "MMYYYY", "2020"},
      {"20200", "YYYYMM", "MMYYYY", "02020"},
      {"03", "MMYYYY", "YYYYMM", "03"},
      {"", "YYYYMM", "MMYYYY", ""},
      {"ab cd", "MMYYYY", "YYYYMM", " cdab"},
  };
  for (const auto& c : casos) {
    // The fourth case shows that converting to the same format gives the text back unchanged.
    EXPECT_EQ(ConviertePeriodo(c.periodo, c.desde, c.hacia), c.resultado)
        << "'" << c.periodo << "' " << c.desde << " -> " << c.hacia;
  }
}

// -------------------------------------------------------------- ValidaPeriodo

TEST(RutinasValidaPeriodo, TablaDeCasos) {
  struct Caso {
    std::string periodo;
    const char* formato;
    bool valido;
  };
  // From the table: six digits, a month from 01 to 12 and a year from 1950 to 2100 inclusive, with
  // the format code matched exactly. Upper case is required and no trailing blank is allowed.
  const std::vector<Caso> casos = {
      {"195001", "YYYYMM", true},   {"210012", "YYYYMM", true},   {"202003", "YYYYMM", true},
      {"194912", "YYYYMM", false},  {"210101", "YYYYMM", false},  {"202000", "YYYYMM", false},
      {"202013", "YYYYMM", false},  {"2020 1", "YYYYMM", false},  {"20201", "YYYYMM", false},
      {"2020011", "YYYYMM", false}, {"", "YYYYMM", false},        {"2020-1", "YYYYMM", false},
      {"+20201", "YYYYMM", false},  {"2020.1", "YYYYMM", false},  {" 202001", "YYYYMM", false},
      {"122020", "MMYYYY", true},   {"122020", "YYYYMM", false},  {"011950", "MMYYYY", true},
      {"122100", "MMYYYY", true},   {"121949", "MMYYYY", false},  {"132020", "MMYYYY", false},
      {"002020", "MMYYYY", false},  {"202003", "MMYYYY", false},  {"202003", "yyyymm", false},
      {"032020", "mmyyyy", false},  {"202003", "", false},        {"202003", "YYYYMM ", false},
      {std::string("20\xB2" "003"), "YYYYMM", false},  // superscript two is no digit
  };
  // Each case runs with the third argument false and then true, and expects the same answer both
  // times, so that flag changes none of these outcomes.
  for (const auto& c : casos) {
    EXPECT_EQ(ValidaPeriodo(c.periodo, c.formato, false), c.valido) << "'" << c.periodo << "' " << c.formato;
    EXPECT_EQ(ValidaPeriodo(c.periodo, c.formato, true), c.valido) << "'" << c.periodo << "' " << c.formato;
  }
}

// --------------------------------------------------------------- ValidaNumero

struct CasoNumero {
  std::string texto;
  // Allows '.' as the decimal point.
  bool punto;
  // Allows ',' as the separator before the decimal point.
  bool coma;
  // Limit on the digits after the '.'. The table treats 0 and any negative value as no limit.
  int16_t maxDecimales;
  // Allows a '-' as the first character.
  bool menos;
  bool valido;
};

// From the table: commas must come before the point, a separator can't be next to another or end
// the text, and blank or empty text fails. '+' and exponents also fail.
TEST(RutinasValidaNumero, PuntoYComaSinLimite) {
  const std::vector<CasoNumero> casos = {
      {"1,234.56", true, true, 0, false, true},
      {"1234", true, true, 0, false, true},
      {".5", true, true, 0, false, true},
      {"0", true, true, 0, false, true},
      {"1.234,56", true, true, 0, false, false},  // comma after the point
      {"1,2,3", true, true, 0, false, false},
      {"1..2", true, true, 0, false, false},
      {"1.2.3", true, true, 0, false, false},
      {"1,.5", true, true, 0, false, false},
      {"1.,5", true, true, 0, false, false},
      {"5.", true, true, 0, false, false},
      {"5,", true, true, 0, false, false},
      {".", true, true, 0, false, false},
      {",", true, true, 0, false, false},
      {"", true, true, 0, false, false},
      {"   ", true, true, 0, false, false},
      {"12a", true, true, 0, false, false},
      {"1 2", true, true, 0, false, false},
      {"+5", true, true, 0, false, false},
      {"1e5", true, true, 0, false, false},
      {"-5", true, true, 0, false, false},  // minus not allowed
      {"5-", true, true, 0, false, false},
      {"1.23456789", true, true, 0, false, true},
      {"1.23456789", true, true, -1, false, true},  // a negative maximum sets no limit
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ValidaNumero(c.texto, c.punto, c.coma, c.maxDecimales, c.menos), c.valido) << "'" << c.texto << "'";
  }
}

// The decimal count is the digits after the '.', so "1.234" has 3, which is more than 2, and
// fails. With only commas allowed, "1,5" passes because the comma is not read as a decimal point.
TEST(RutinasValidaNumero, OpcionesYDecimales) {
  const std::vector<CasoNumero> casos = {
      // Maximum of decimals.
      {"1.23", true, false, 2, false, true},
      {"1.234", true, false, 2, false, false},
      {"1.2", true, false, 2, false, true},
      {"1234", true, false, 2, false, true},
      {"1,234.56", true, true, 2, false, true},
      {"1,234.567", true, true, 2, false, false},
      {".123", true, false, 3, false, true},
      {".123", true, false, 2, false, false},
      // Point or comma not allowed.
      {"1.5", false, true, 0, false, false},
      {"1.5", false, false, 2, false, false},
      {"1,5", true, false, 0, false, false},
      {"1,5", false, true, 0, false, true},
      {"1,5", false, false, 0, false, false},
      {"15", false, false, 0, false, true},
      // Minus.
      {"-5", false, false, 0, true, true},
      {"-5.25", true, false, 2, true, true},
      {"-1,234.5", true, true, 0, true, true},
      {"-", false, false, 0, true, true},  // no digit is required
      {"--5", false, false, 0, true, true},
      {"-5-3", false, false, 0, true, true},  // the first '-' is the first character
      {"5-", false, false, 0, true, false},
      {"5-3", false, false, 0, true, false},
      {"5-3a", false, false, 0, true, false},
      {"-", false, false, 0, false, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ValidaNumero(c.texto, c.punto, c.coma, c.maxDecimales, c.menos), c.valido)
        << "'" << c.texto << "' punto=" << c.punto << " coma=" << c.coma << " max=" << c.maxDecimales
        << " menos=" << c.menos;
  }
}

// Positions are searched in the text as given, lengths taken from the
// trimmed text, so surrounding blanks shift what steps 1 and 3 see.
TEST(RutinasValidaNumero, BlancosAlrededor) {
  // A worked pair of cases: in "1.234 " the '.' is at position 2 and the trimmed length is 5, so 3
  // decimals are counted against a limit of 2 and the text fails.
  const std::vector<CasoNumero> casos = {
      {" 5", true, true, 0, false, true},
      {"5 ", true, true, 0, false, true},
      {" -5", false, false, 0, true, false},  // the first '-' is character 2
      {"-5 ", false, false, 0, true, true},
      {" 2.5", true, false, 0, false, false},  // '.' at 3 = trimmed length 3
      {"2.5 ", true, false, 0, false, true},
      {"5. ", true, false, 0, false, false},
      {"  5.", true, false, 0, false, true},  // '.' at 4, trimmed length 2
      {" 1.234", true, false, 2, false, true},  // 5 - 3 = 2 decimals counted
      {"1.234 ", true, false, 2, false, false},
      {"\t5", true, true, 0, false, false},  // a TAB is not trimmed
      {"5\t", true, true, 0, false, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ValidaNumero(c.texto, c.punto, c.coma, c.maxDecimales, c.menos), c.valido) << "'" << c.texto << "'";
  }
}

TEST(RutinasValidaNumero, EntradaMala) {
  // A text of 1 MiB of nines passes, so the length of the text is never a reason to reject it.
  const std::string digitos(1 << 20, '9');
  EXPECT_TRUE(ValidaNumero(digitos, true, true, 2, true));
  std::string conPunto = digitos;
  // A point at index 10 leaves 1048565 digits after it: too many for a limit of 2, but fine with
  // 0, which sets no limit.
  conPunto[10] = '.';
  EXPECT_FALSE(ValidaNumero(conPunto, true, true, 2, true));
  EXPECT_TRUE(ValidaNumero(conPunto, true, true, 0, true));
  std::string malo = digitos;
  // Only the last character is bad, so a rejection shows the whole text is scanned.
  malo.back() = 'x';
  EXPECT_FALSE(ValidaNumero(malo, true, true, 0, true));

  // Every byte from 0x80 to 0xFF fails when placed between digits.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string t = std::string("12") + static_cast<char>(b) + "3";
    EXPECT_FALSE(ValidaNumero(t, true, true, 0, true)) << b;
  }
}

// ----------------------------------------------------------- ValidaCaracteres

bool UnaClase(std::string_view t, int clase) {
  // Exactly one of the seven flags is set, in the order upper, lower, digits, signs, currency,
  // cedilla, blank, so each class is tested on its own.
  return ValidaCaracteres(t, clase == 0, clase == 1, clase == 2, clase == 3, clase == 4, clase == 5, clase == 6);
}

TEST(RutinasValidaCaracteres, TamanoDeCadaClase) {
  // Members of each class among all 256 single bytes. The 4, 1 and 1 are exactly the currency,
  // cedilla and blank bytes in the table below, and the 32 signs are the 30 plain sign entries
  // there plus '$' and 0xC7.
  const int esperado[7] = {32, 32, 10, 32, 4, 1, 1};
  for (int clase = 0; clase < 7; ++clase) {
    int cuenta = 0;
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      // A string_view of length 1 lets byte 0 be tested as a character of the text rather than as
      // a terminator.
      if (UnaClase(std::string_view(&c, 1), clase)) ++cuenta;
    }
    EXPECT_EQ(cuenta, esperado[clase]) << "clase " << clase;
  }
}

TEST(RutinasValidaCaracteres, MiembrosPorCodigo) {
  struct Caso {
    unsigned char byte;
    // For example '$' is 8 | 16, in both signs and currency, and 0xC7 is 8 | 32, in both signs and
    // cedilla.
    unsigned clases;  // bit i = class i (upper, lower, digits, signs, currency, cedilla, blank)
  };
  const std::vector<Caso> casos = {
      {'A', 1},  {'Z', 1},  {0xC1, 1}, {0xC9, 1}, {0xCD, 1},  {0xD3, 1},  {0xDA, 1},  {0xDC, 1},
      {'a', 2},  {'z', 2},  {0xE1, 2}, {0xE9, 2}, {0xED, 2},  {0xF3, 2},  {0xFA, 2},  {0xFC, 2},
      {'0', 4},  {'9', 4},  {'!', 8},  {0xA1, 8}, {'*', 8},   {'{', 8},   {'}', 8},   {'[', 8},
      {']', 8},  {'(', 8},  {')', 8},  {0xBF, 8}, {'?', 8},   {'@', 8},   {'#', 8},   {'|', 8},
      {'=', 8},  {'_', 8},  {'-', 8},  {'+', 8},  {'/', 8},   {'\\', 8},  {'%', 8},   {'&', 8},
      {',', 8},  {';', 8},  {':', 8},  {'.', 8},  {0xAC, 8},  {'~', 8},   {'>', 8},   {'<', 8},
      {'$', 8 | 16},        {0xC7, 8 | 32},       {0x80, 16}, {0xA5, 16}, {0xA3, 16}, {' ', 64},
      // In no class.
      {0xD1, 0}, {0xF1, 0}, {0xE7, 0}, {'\t', 0}, {0x00, 0},  {0xA0, 0},  {0xC0, 0},  {0xE0, 0},
      {'"', 0},  {'\'', 0}, {'^', 0},  {'`', 0},  {0xA4, 0},  {0xA2, 0},  {0x7F, 0},  {0xFF, 0},
  };
  // Each byte is tested against all seven classes, so an entry with mask 0 must fail every class
  // on its own.
  for (const auto& c : casos) {
    const char ch = static_cast<char>(c.byte);
    for (int clase = 0; clase < 7; ++clase) {
      EXPECT_EQ(UnaClase(std::string_view(&ch, 1), clase), ((c.clases >> clase) & 1u) != 0)
          << "byte " << int(c.byte) << " clase " << clase;
    }
  }
}

TEST(RutinasValidaCaracteres, TextosYBanderas) {
  // Empty text passes even with no flag set, so a flag only matters when there is a character to
  // check.
  EXPECT_TRUE(ValidaCaracteres("", false, false, false, false, false, false, false));
  EXPECT_TRUE(ValidaCaracteres("", true, true, true, true, true, true, true));
  EXPECT_FALSE(ValidaCaracteres("A", false, false, false, false, false, false, false));
  EXPECT_FALSE(ValidaCaracteres("ÑANDU", true, false, false, false, false, false, false));
  EXPECT_FALSE(ValidaCaracteres("ÑANDU", true, true, true, true, true, true, true));
  // Accented capitals and the blank pass with just the upper and blank flags.
  EXPECT_TRUE(ValidaCaracteres("ÁRBOL ÚNICO", true, false, false, false, false, false, true));
  EXPECT_TRUE(ValidaCaracteres("ABC 12", true, false, true, false, false, false, true));
  EXPECT_FALSE(ValidaCaracteres("ABC 12", false, false, true, false, false, false, true));
  EXPECT_FALSE(ValidaCaracteres("ABC 12", true, false, false, false, false, false, true));
  EXPECT_FALSE(ValidaCaracteres("ABC 12", true, false, true, false, false, false, false));
  EXPECT_FALSE(ValidaCaracteres("abc", true, false, false, false, false, false, false));
  EXPECT_FALSE(ValidaCaracteres("ABC", false, true, false, false, false, false, false));
  EXPECT_TRUE(ValidaCaracteres("C:\\RUTA\\A-B_C.TXT", true, false, false, true, false, false, false));
  // The same text fails when the currency flag is off, so its first character is in no class other
  // than currency.
  EXPECT_TRUE(ValidaCaracteres("€ 1.500,00", false, false, true, true, true, false, true));
  EXPECT_FALSE(ValidaCaracteres("€ 1.500,00", false, false, true, true, false, false, true));
  // The whole text is walked, not only its start.
  EXPECT_FALSE(ValidaCaracteres("ABCDEFGH1", true, false, false, false, false, false, false));
  // The length of 4 keeps the embedded NUL in the text, and since NUL is in no class the text
  // fails.
  EXPECT_FALSE(ValidaCaracteres(std::string_view("AB\0C", 4), true, false, false, false, false, false, false));
}

TEST(RutinasValidaCaracteres, TabFallaConCualquierBandera) {
  // m runs over all 128 settings of the seven flags. The TAB must fail under every one, both alone
  // and between letters.
  for (unsigned m = 0; m < 128; ++m) {
    const auto f = [m](int i) { return ((m >> i) & 1u) != 0; };
    EXPECT_FALSE(ValidaCaracteres("\t", f(0), f(1), f(2), f(3), f(4), f(5), f(6))) << m;
    EXPECT_FALSE(ValidaCaracteres("A\tB", f(0), f(1), f(2), f(3), f(4), f(5), f(6))) << m;
  }
}

TEST(RutinasValidaCaracteres, TextoGrande) {
  std::string grande(1 << 20, 'A');
  EXPECT_TRUE(ValidaCaracteres(grande, true, false, false, false, false, false, false));
  // 0xD1 is in no class, so the text fails even with every flag set. Only the last byte is
  // changed, which shows the scan reaches the end of 1 MiB.
  grande[grande.size() - 1] = static_cast<char>(0xD1);
  EXPECT_FALSE(ValidaCaracteres(grande, true, true, true, true, true, true, true));
}

}  // namespace
}  // namespace zev
