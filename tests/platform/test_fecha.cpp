/*
 * Tests the calendar rules, date parsing and date formatting. The calendar rules are leap years,
 * month lengths and the valid range of years 100 to 9999. ReconoceFecha turns text into an
 * optional Fecha, and EsFecha reports whether that succeeds. The parser tries month first and year
 * first, and reads day first only when month first yields no valid date. FormateaFecha fills
 * numeric fields into a pattern. The round-trip test ties the formatter and the parser together,
 * so a change to either must keep both tables in step.
 */
#include "platform/fecha.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zev {
namespace {

TEST(FechaCalendario, LeapYearsAndMonthLengths) {
  // A century is a leap year only when divisible by 400, so 2000 and 1600 are but 1900 and 2100
  // are not. Year 4 is accepted too.
  for (int a : {2000, 2020, 2400, 1600, 4}) EXPECT_TRUE(EsBisiesto(a)) << a;
  for (int a : {1900, 2100, 2021, 1800, 2019}) EXPECT_FALSE(EsBisiesto(a)) << a;
  struct Caso {
    int anio, mes, dias;
  };
  const std::vector<Caso> casos = {{2020, 2, 29}, {2021, 2, 28}, {2100, 2, 28}, {2000, 2, 29}, {2021, 1, 31},
                                   {2021, 4, 30}, {2021, 12, 31}, {2021, 0, 0},  {2021, 13, 0}, {2021, -1, 0}};
  // Months outside 1 to 12 give 0 days instead of failing.
  for (const auto& c : casos) EXPECT_EQ(DiasDelMes(c.anio, c.mes), c.dias) << c.anio << "-" << c.mes;
}

TEST(FechaCalendario, ValidRange) {
  struct Caso {
    Fecha f;
    bool valida;
  };
  // A date is valid when its year lies in 100 to 9999 and its day exists in that month. So
  // 2020-04-31 and 2100-02-29 are rejected.
  const std::vector<Caso> casos = {{{100, 1, 1}, true},    {{99, 12, 31}, false},  {{9999, 12, 31}, true},
                                   {{10000, 1, 1}, false}, {{2020, 1, 0}, false},  {{2020, 0, 1}, false},
                                   {{2020, 4, 31}, false}, {{2020, 2, 29}, true},  {{2100, 2, 29}, false}};
  for (const auto& c : casos) EXPECT_EQ(FechaValida(c.f), c.valida) << c.f.anio << "-" << c.f.mes << "-" << c.f.dia;
}

TEST(FechaReconoce, Table) {
  struct Caso {
    std::string texto;
    std::optional<Fecha> fecha;
  };
  const std::optional<Fecha> no;
  // Two-digit years 00 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999. For example,
  // "1/5/29" gives 2029 and "1/5/30" gives 1930. Fields hold one or two digits, years two or four,
  // and both separators must match. Only spaces at the ends are trimmed; tabs and other bytes
  // there reject the text. Day first never takes a two-digit year, which is why "25/12/20" fails.
  const std::vector<Caso> casos = {
      // Month first.
      {"12/25/2020", Fecha{2020, 12, 25}},
      {"1/5/2020", Fecha{2020, 1, 5}},
      {"01/05/20", Fecha{2020, 1, 5}},
      {"1/5/29", Fecha{2029, 1, 5}},
      {"1/5/30", Fecha{1930, 1, 5}},
      {"1/5/99", Fecha{1999, 1, 5}},
      {"1/5/00", Fecha{2000, 1, 5}},
      {"5/13/2020", Fecha{2020, 5, 13}},
      {"12-25-2020", Fecha{2020, 12, 25}},
      {"12.25.2020", Fecha{2020, 12, 25}},
      {"  12/25/2020  ", Fecha{2020, 12, 25}},
      {"01/01/0100", Fecha{100, 1, 1}},
      {"12/31/9999", Fecha{9999, 12, 31}},
      // Year first.
      {"2020/12/25", Fecha{2020, 12, 25}},
      {"2020-1-5", Fecha{2020, 1, 5}},
      {"2020.02.29", Fecha{2020, 2, 29}},
      // Day first only when month first names no date.
      {"25/12/2020", Fecha{2020, 12, 25}},
      {"29/02/2020", Fecha{2020, 2, 29}},
      {"05/04/2020", Fecha{2020, 5, 4}},
      {"25-12-2020", Fecha{2020, 12, 25}},
      {"31/04/2020", no},
      {"29/02/2021", no},
      {"25/12/20", no},
      {"13/5/2020", no},
      {"13/13/2020", no},
      // Calendar.
      {"02/30/2020", no},
      {"02/29/2020", Fecha{2020, 2, 29}},
      {"02/29/2000", Fecha{2000, 2, 29}},
      {"02/29/2100", no},
      {"02/29/1900", no},
      {"04/31/2020", no},
      {"0/5/2020", no},
      {"5/0/2020", no},
      {"00/00/0000", no},
      {"12/31/0099", no},
      {"0099/01/01", no},
      {"2020/13/01", no},
      {"2020/02/30", no},
      // Shape.
      {"", no},
      {"   ", no},
      {"12/25", no},
      {"12/25/202", no},
      {"12/25/20201", no},
      {"123/1/2020", no},
      {"1/123/2020", no},
      {"2020/123/1", no},
      {"12/25-2020", no},
      {"12//2020", no},
      {"/12/2020", no},
      {"12/25/2020/", no},
      {"12/25/2020 10:00", no},
      {"-1/5/2020", no},
      {"+1/5/2020", no},
      {"1 2/25/2020", no},
      {"\t12/25/2020", no},
      {"12/25/2020\t", no},
      {"12/25/2020\xA0", no},
      {"12\xAD" "25\xAD" "2020", no},
      {"Dec 25 2020", no},
      {"25 de diciembre de 2020", no},
      {"12252020", no},
      {"12,25,2020", no},
      {"1e3", no},
  };
  for (const auto& c : casos) {
    // EsFecha must say yes exactly when ReconoceFecha returns a value.
    EXPECT_EQ(ReconoceFecha(c.texto), c.fecha) << "'" << c.texto << "'";
    EXPECT_EQ(EsFecha(c.texto), c.fecha.has_value()) << "'" << c.texto << "'";
  }
}

TEST(FechaReconoce, EveryDayRoundTrips) {
  // Every day 1 to 31 of every month is tried. Impossible days such as 02/30 must be rejected, and
  // real ones must read back in both month-first and year-first form.
  for (int anio : {1930, 1999, 2000, 2020, 2029, 2100}) {
    for (int mes = 1; mes <= 12; ++mes) {
      for (int dia = 1; dia <= 31; ++dia) {
        Fecha f{anio, mes, dia};
        std::string mdy = FormateaFecha(f, "mm/dd/yyyy");
        std::string dmy = FormateaFecha(f, "dd/mm/yyyy");
        if (!FechaValida(f)) {
          EXPECT_FALSE(EsFecha(mdy)) << mdy;
          continue;
        }
        EXPECT_EQ(ReconoceFecha(mdy), f) << mdy;
        EXPECT_EQ(ReconoceFecha(FormateaFecha(f, "yyyy-mm-dd")), f);
        // Day first is read as such only when month first names no date.
        Fecha leida = dia > 12 ? f : Fecha{anio, dia, mes};
        EXPECT_EQ(ReconoceFecha(dmy), leida) << dmy;
      }
    }
  }
}

TEST(FechaReconoce, BadInput) {
  // Megabyte-long inputs must all be rejected: a run of digits, repeated "1/", and padding
  // followed by trailing junk. Spaces of any length around a valid date are still accepted.
  EXPECT_FALSE(EsFecha(std::string(1 << 20, '1')));
  std::string repetido;
  while (repetido.size() < (1u << 20)) repetido += "1/";
  EXPECT_FALSE(EsFecha(repetido));
  EXPECT_FALSE(EsFecha(std::string(1 << 20, ' ') + "1/5/2020x"));
  EXPECT_EQ(ReconoceFecha(std::string(1 << 20, ' ') + "1/5/2020" + std::string(1 << 20, ' ')), (Fecha{2020, 1, 5}));
  std::string bytes;
  for (int i = 0; i < 1 << 20; ++i) bytes.push_back(static_cast<char>(0x80 + i % 128));
  EXPECT_FALSE(EsFecha(bytes));
  // Each high byte put in any position of a valid date, whether over a digit or a separator, must
  // make it invalid.
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string s = "12/25/2020";
    for (std::size_t k = 0; k < s.size(); ++k) {
      std::string t = s;
      t[k] = static_cast<char>(b);
      EXPECT_FALSE(EsFecha(t)) << b << " at " << k;
    }
  }
  // A NUL after the date counts as content, not as the end of the text.
  EXPECT_FALSE(EsFecha(std::string("12/25/2020\0", 11)));
}

TEST(FechaFormatea, Patterns) {
  struct Caso {
    Fecha f;
    std::string patron, esperado;
  };
  // The tokens dd, mm and yyyy match in any letter case, and yyyy is zero-padded to four digits,
  // as in 0100. Single letters and yyy stay literal, and "ddd" fills dd and keeps the last d. All
  // other bytes are copied as they are.
  const std::vector<Caso> casos = {
      {{2021, 3, 1}, "mm/dd/yyyy", "03/01/2021"},
      {{2021, 3, 1}, "DDMMYYYY", "01032021"},
      {{2021, 3, 1}, "dd/MM/YyYy", "01/03/2021"},
      {{2021, 3, 1}, "yyyy-mm-dd", "2021-03-01"},
      {{2021, 12, 25}, "DD/MM/YYYY", "25/12/2021"},
      {{100, 1, 1}, "yyyy", "0100"},
      {{2021, 3, 1}, "d/m/y", "d/m/y"},
      {{2021, 3, 1}, "ddd", "01d"},
      {{2021, 3, 1}, "yyy", "yyy"},
      {{2021, 3, 1}, "", ""},
      {{2021, 3, 1}, "Fecha: dd\xB7mm", "Fecha: 01\xB7" "03"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormateaFecha(c.f, c.patron), c.esperado) << c.patron;
}

}  // namespace
}  // namespace zev
