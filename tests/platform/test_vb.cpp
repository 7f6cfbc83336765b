/*
 * Unit tests that pin the text, letter-case, number-parsing and formatting helpers of
 * platform/vb.h to exact results, mostly through tables of cases run in a loop. Failures are
 * checked through ErrorDe, which runs a call and returns the number of the RuntimeError it throws,
 * so a test can expect error 5, 6 or 13 without try blocks of its own. The only shared state is
 * the constant kMega, a one-mebibyte digit string used to probe the size limits of Val, IsNumeric
 * and CInt. Each TEST is independent of the others, and no order among them is needed.
 */
#include "platform/vb.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace zev {
namespace {

// Number of the run-time error raised by f, 0 when none.
int ErrorDe(const std::function<void()>& f) {
  // Only RuntimeError is turned into its number here; any other exception leaves ErrorDe, and
  // gtest reports it as a failure of the test.
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

// 1 << 20 = 1,048,576 nines: as a number it is far past DBL_MAX, so Val saturates it, IsNumeric
// rejects it and CInt raises 6.
const std::string kMega(1 << 20, '9');

// ------------------------------------------------------------------ texts

TEST(VbTrim, BlanksOnly) {
  struct Caso {
    std::string in, trim;
  };
  // Only spaces are trimmed: tabs and byte 0xA0 stay, whether they are at the edges or inside.
  const std::vector<Caso> casos = {
      {"  a b  ", "a b"}, {"", ""}, {"    ", ""}, {"\ta\t", "\ta\t"}, {" \xA0x\xA0 ", "\xA0x\xA0"},
  };
  for (const auto& c : casos) EXPECT_EQ(Trim(c.in), c.trim) << c.in;
}

// Mid counts from 1; a start past the end gives "" rather than an error, but a start below 1 or a
// negative length raises 5, even on an empty string. With LONG_MAX for both start and length,
// start + length must not overflow.
TEST(VbMid, EdgeCases) {
  EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Mid("abcdef", 2), "bcdef");
  EXPECT_EQ(Mid("abc", 3, 10), "c");
  EXPECT_EQ(Mid("abc", 4), "");
  EXPECT_EQ(Mid("abc", 4, 1), "");
  EXPECT_EQ(Mid("abc", LONG_MAX, LONG_MAX), "");
  EXPECT_EQ(Mid("abc", 1, 0), "");
  EXPECT_EQ(Mid("", 1), "");
  EXPECT_EQ(ErrorDe([] { Mid("abc", 0); }), 5);
  EXPECT_EQ(ErrorDe([] { Mid("abc", -3, 1); }), 5);
  EXPECT_EQ(ErrorDe([] { Mid("abc", 1, -1); }), 5);
  EXPECT_EQ(ErrorDe([] { Mid("", 0, 0); }), 5);
}

// Counts larger than the text are clamped to its length; only a negative count raises 5.
TEST(VbLeftRight, EdgeCases) {
  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Left("abc", 0), "");
  EXPECT_EQ(Left("abc", LONG_MAX), "abc");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 0), "");
  EXPECT_EQ(Right("abc", 9), "abc");
  EXPECT_EQ(ErrorDe([] { Left("abc", -1); }), 5);
  EXPECT_EQ(ErrorDe([] { Right("abc", -1); }), 5);
}

TEST(VbInStr, Positions) {
  struct Caso {
    long start;
    std::string s, find;
    long esperado;
  };
  // An empty search text is found at the start position while that position is at most length + 1
  // ({4,"abc",""} gives 4, {5,...} gives 0), except in an empty text, where it gives 0. Bytes are
  // compared as they are, with no case folding.
  const std::vector<Caso> casos = {
      {1, "abcabc", "bc", 2},  {3, "abcabc", "bc", 5}, {6, "abcabc", "bc", 0}, {1, "abc", "x", 0},
      {1, "abc", "abcd", 0},   {1, "abc", "", 1},      {3, "abc", "", 3},      {4, "abc", "", 4},
      {5, "abc", "", 0},       {1, "", "", 0},         {1, "", "a", 0},        {LONG_MAX, "abc", "a", 0},
      {1, "a|b|c", "|", 2},    {1, "\xE9\xE8", "\xE8", 2},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(InStr(c.start, c.s, c.find), c.esperado) << c.start << " '" << c.s << "' '" << c.find << "'";
  }
  // The two-argument form starts searching at position 1.
  EXPECT_EQ(InStr("abcabc", "c"), 3);
  EXPECT_EQ(ErrorDe([] { InStr(0, "abc", "a"); }), 5);
  EXPECT_EQ(ErrorDe([] { InStr(-1, "abc", "a"); }), 5);
}

// InStrRev searches from the end; an empty search text gives the text's length, and gives 0 for an
// empty text.
TEST(VbInStrRev, Positions) {
  EXPECT_EQ(InStrRev("abcabc", "bc"), 5);
  EXPECT_EQ(InStrRev("abcabc", "a"), 4);
  EXPECT_EQ(InStrRev("abc", "x"), 0);
  EXPECT_EQ(InStrRev("abc", ""), 3);
  EXPECT_EQ(InStrRev("", ""), 0);
  EXPECT_EQ(InStrRev("ab", "abc"), 0);
}

TEST(VbSplit, PiecesAndJoin) {
  struct Caso {
    std::string s, sep;
    std::vector<std::string> partes;
  };
  // An empty text still yields one empty piece, and a trailing separator adds an empty piece. A
  // separator of several characters is matched as a whole, so "a::b:c" splits only at "::". An
  // empty separator does not split at all.
  const std::vector<Caso> casos = {
      {"a|b||c", "|", {"a", "b", "", "c"}},
      {"", "|", {""}},
      {"|", "|", {"", ""}},
      {"a", "|", {"a"}},
      {"a|", "|", {"a", ""}},
      {"a::b:c", "::", {"a", "b:c"}},
      {"a|b", "", {"a|b"}},
      {"\t|\xFF", "|", {"\t", "\xFF"}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Split(c.s, c.sep), c.partes) << c.s;
    // Join is checked only for a non-empty separator, because Split with "" returns the text whole
    // and the round trip would not hold.
    if (!c.sep.empty()) {
      EXPECT_EQ(Join(c.partes, c.sep), c.s);
    }
  }
  // Without a separator argument, Split splits at "|".
  EXPECT_EQ(Split("x|y"), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(Join({}, "|"), "");
}

// The first pieces kept, the rest counted; the elements of an earlier split
// are reused, the ones past the pieces kept go.
TEST(VbSplit, HastaGuardaLasPrimerasYCuentaTodas) {
  struct Caso {
    std::string s;
    size_t maximo;
    std::vector<std::string> partes;
    size_t total;
  };
  // The count is of all pieces, however many are kept: "" counts as 1 piece, and "|||" counts as 4
  // pieces while only its first is kept.
  const std::vector<Caso> casos = {
      {"a|b||c", 2, {"a", "b"}, 4},
      {"a|b||c", 4, {"a", "b", "", "c"}, 4},
      {"a|b||c", 9, {"a", "b", "", "c"}, 4},
      {"a|b||c", 0, {}, 4},
      {"", 0, {}, 1},
      {"", 3, {""}, 1},
      {"|||", 1, {""}, 4},
      {"a|", 1, {"a"}, 2},
  };
  for (const auto& c : casos) {
    // The vector starts with five old strings, so each case also checks that it ends with exactly
    // min(maximo, total) elements and none of the old ones beyond them.
    std::vector<std::string> partes{"viejo", "otro", "mas", "aun", "sobra"};
    EXPECT_EQ(SplitHasta(c.s, '|', c.maximo, partes), c.total) << c.s << " " << c.maximo;
    EXPECT_EQ(partes, c.partes) << c.s << " " << c.maximo;
  }
}

// ------------------------------------------------------------- letter case

TEST(VbCase, Cp1252Letters) {
  // Both directions cover every accented letter pair of CP1252's upper half. The expected text
  // must match byte for byte.
  EXPECT_EQ(UCase("abcxyz áéíóúüñç àâãäåæèêëìîïðòôõöøùûýþ"), "ABCXYZ ÁÉÍÓÚÜÑÇ ÀÂÃÄÅÆÈÊËÌÎÏÐÒÔÕÖØÙÛÝÞ");
  EXPECT_EQ(LCase("ABCXYZ ÁÉÍÓÚÜÑÇ ÀÂÃÄÅÆÈÊËÌÎÏÐÒÔÕÖØÙÛÝÞ"), "abcxyz áéíóúüñç àâãäåæèêëìîïðòôõöøùûýþ");
  // The four letter pairs whose upper-case forms lie below 0xC0 also map both ways.
  EXPECT_EQ(UCase("šœžÿ"), "ŠŒŽŸ");
  EXPECT_EQ(LCase("ŠŒŽŸ"), "šœžÿ");
  // Not letter pairs: division and multiplication signs, sharp s, micro sign, euro, digits.
  EXPECT_EQ(UCase("÷×ßµ€09|"), "÷×ßµ€09|");
  EXPECT_EQ(LCase("÷×ßµ€09|"), "÷×ßµ€09|");
  EXPECT_EQ(MayusculaCp1252('\xF1'), '\xD1');
  EXPECT_EQ(MinusculaCp1252('\x9F'), '\xFF');
}

TEST(VbCase, FoldIsConsistentOverAllBytes) {
  int cambian = 0;
  // All 256 byte values are checked: upper-casing is undone by lower-casing, a byte that changes
  // when upper-cased is already lower case, and the two forms of every byte compare equal under
  // TextoIgual.
  for (int i = 0; i < 256; ++i) {
    char c = static_cast<char>(i);
    char may = MayusculaCp1252(c), min = MinusculaCp1252(c);
    if (may != c) {
      ++cambian;
      EXPECT_EQ(MinusculaCp1252(may), c) << i;
      EXPECT_EQ(min, c) << i;  // a lower-case letter has no lower form of its own
    }
    if (min != c) {
      EXPECT_EQ(MayusculaCp1252(min), c) << i;
    }
    EXPECT_TRUE(TextoIgual(std::string(1, may), std::string(1, min))) << i;
  }
  // 60 bytes change when upper-cased: 26 ASCII letters, 30 accented letters and the four pairs
  // checked above.
  EXPECT_EQ(cambian, 26 + 30 + 4);
}

TEST(VbTextoCompara, CaseInsensitive) {
  struct Caso {
    std::string a, b;
    int cmp;
  };
  // TextoCompara returns -1, 0 or 1, ignoring case. A proper prefix sorts first, and bytes above
  // 0x7F sort after ASCII ("z" before "é").
  const std::vector<Caso> casos = {
      {"Año", "AÑO", 0}, {"abc", "ABD", -1}, {"b", "A", 1},  {"a", "ab", -1}, {"ab", "a", 1},
      {"", "", 0},       {"", "a", -1},      {"z", "é", -1}, {"É", "é", 0},   {"\t", "\t", 0},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(TextoCompara(c.a, c.b), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(TextoIgual(c.a, c.b), c.cmp == 0) << c.a << " " << c.b;
  }
}

// ------------------------------------------------------------------ numbers

TEST(VbVal, PrefixScan) {
  struct Caso {
    std::string s;
    double v;
  };
  // Val reads the longest numeric prefix and ignores the rest ("07/05/2010" gives 7). Spaces, tabs
  // and newlines are skipped even between digits (" 1 2 3" gives 123), but 0xA0 is not skipped. D
  // works as an exponent letter, and an incomplete exponent is dropped ("1e+" gives 1). &H and &O
  // values up to 0xFFFF wrap to 16-bit signed (&H8000 gives -32768), and those up to 0xFFFFFFFF
  // wrap to 32-bit. Overflow saturates at ±DBL_MAX, and underflow gives 0.
  const std::vector<Caso> casos = {
      {"", 0},
      {"abc", 0},
      {"12abc", 12},
      {"1e3", 1000},
      {"1E-2", 0.01},
      {"1D2", 100},
      {"1e", 1},
      {"1e+", 1},
      {"-.5", -0.5},
      {"+7", 7},
      {"--5", 0},
      {"-", 0},
      {".", 0},
      {" 1 2 3", 123},
      {"\t-5", -5},
      {"\n 4\t2", 42},
      {"1 . 5", 1.5},
      {"1,5", 1},
      {"1.2.3", 1.2},
      {"0.1", 0.1},
      {"000123", 123},
      {"0.000123", 0.000123},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"07/05/2010", 7},
      {"\xA0" "5", 0},
      {"5\xA0" "5", 5},
      {"\xE9", 0},
      {"&HFF", 255},
      {"&hff", 255},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H0FFFF", -1},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0},
      {"&H100000000", 4294967296.0},
      {"&HFFxyz", 255},
      {"&O17", 15},
      {"&O177777", -1},
      {"&O8", 0},
      {"&H", 0},
      {"&", 0},
      {"&Z1", 0},
      {"1e400", DBL_MAX},
      {"-1e400", -DBL_MAX},
      {"1e-400", 0},
      {"1e999999999999", DBL_MAX},
  };
  for (const auto& c : casos) {
    double v = Val(c.s);
    EXPECT_EQ(v, c.v) << "'" << c.s << "'";
    // EXPECT_EQ treats -0.0 as equal to 0, so the sign bit is checked separately.
    EXPECT_FALSE(std::signbit(v) && v == 0) << "negative zero for '" << c.s << "'";
  }
}

// Megabyte inputs must stay finite and keep their value: leading zeros and spaces do not count
// toward any limit, and a 1 MiB run of F after &H saturates like a decimal number.
TEST(VbVal, HugeInputsStayFinite) {
  EXPECT_EQ(Val(kMega), DBL_MAX);
  EXPECT_EQ(Val("-" + kMega), -DBL_MAX);
  EXPECT_EQ(Val(std::string(1 << 20, '0') + "5"), 5);
  EXPECT_EQ(Val(std::string(1 << 20, ' ') + "5"), 5);
  EXPECT_EQ(Val("0." + std::string(1 << 20, '0') + "1"), 0);
  EXPECT_EQ(Val("1" + std::string(1 << 20, '0')), DBL_MAX);
  EXPECT_EQ(Val("&H" + std::string(1 << 20, 'F')), DBL_MAX);
  // Digits past the kept ones still round correctly.
  EXPECT_EQ(Val("1." + std::string(2000, '0') + "1"), 1.0);
  // Rounding must account for every digit, not only the ones kept: a mebibyte of 3s must give
  // exactly the double nearest 1/3.
  EXPECT_EQ(Val("0." + std::string(1 << 20, '3')), 1.0 / 3.0);
  std::string bytes;
  // The bytes cycle through 0x80 to 0xFF, none of which is a digit or skipped space, so Val reads
  // nothing.
  for (int i = 0; i < 1 << 20; ++i) bytes.push_back(static_cast<char>(0x80 + i % 128));
  EXPECT_EQ(Val(bytes), 0);
  EXPECT_FALSE(IsNumeric(bytes));
}

TEST(VbIsNumeric, WholeText) {
  const std::vector<std::string> si = {"5",     " 5 ",    "-5",   "+5",        "1.",        ".5",
                                       "1e3",   "1E-3",   "1d3",  "1.5e+10",   "0",         "00012",
                                       "&HFF",  "&hff",   "&O17", "&HFFFFFFFF", "&O37777777777",
                                       "1e308", "  -0.0 "};
  // The whole text must be numeric. Surrounding spaces are allowed, but tabs and inner spaces are
  // not. Hex beyond 32 bits (&H100000000) is rejected, and so is a value that overflows a double
  // (1e400).
  const std::vector<std::string> no = {"",     " ",      ".",    "+",     "-",         "1e",         "e3",
                                       "1 2",  "- 5",    "1,000", "&H",    "&H1G",      "&O8",        "&H100000000",
                                       "\t5",  "5\t",    "12abc", "1.2.3", "\xA0" "5", "1e400",      "&",
                                       "--5",  "1e+",    "5-",    "$5",    "(5)",       "1/5/2020",   kMega};
  for (const auto& s : si) EXPECT_TRUE(IsNumeric(s)) << "'" << s << "'";
  for (const auto& s : no) EXPECT_FALSE(IsNumeric(s)) << "'" << s.substr(0, 20) << "'";
  // A mebibyte of zeros is numeric while kMega is not, so the limit lies in the value, not in the
  // length.
  EXPECT_TRUE(IsNumeric(std::string(1 << 20, '0')));
}

TEST(VbCInt, BankersRoundingAndRange) {
  struct Caso {
    double v;
    int esperado;
  };
  // Halves round to the even neighbour, so -32768.5 gives -32768, which is in range, while 32767.5
  // rounds to 32768 and overflows.
  const std::vector<Caso> casos = {{2.5, 2},       {3.5, 4},       {-2.5, -2},      {-3.5, -4}, {0.5, 0},
                                   {1.5, 2},       {2.4999, 2},    {2.5001, 3},     {-0.4, 0},  {32767, 32767},
                                   {-32768, -32768}, {32767.4, 32767}, {-32768.5, -32768}};
  for (const auto& c : casos) EXPECT_EQ(CInt(c.v), c.esperado) << c.v;
  // Anything whose rounded value is outside -32768..32767, and also NaN and infinity, raises 6.
  for (double v : {32767.5, 32768.0, -32768.6, -32769.0, 1e300, double(NAN), double(INFINITY)}) {
    EXPECT_EQ(ErrorDe([v] { CInt(v); }), 6) << v;
  }
}

TEST(VbCInt, FromText) {
  struct Caso {
    std::string s;
    int esperado;  // value, or -(error number) below
    int error;
  };
  // Text that IsNumeric rejects raises 13, even where Val would read it ("\t1", "12abc"). Numeric
  // text out of range raises 6. "1e400" raises 6, not 13, although IsNumeric rejects it.
  const std::vector<Caso> casos = {
      {" 12 ", 12, 0},  {"2.5", 2, 0},     {"-3.5", -4, 0},  {"&HFFFF", -1, 0}, {"1e2", 100, 0},
      {"", 0, 13},      {"   ", 0, 13},    {"abc", 0, 13},   {"1/", 0, 13},     {"\t1", 0, 13},
      {"12abc", 0, 13}, {"40000", 0, 6},   {"1e10", 0, 6},   {"1e400", 0, 6},   {"\xE9", 0, 13},
  };
  for (const auto& c : casos) {
    // CInt returns a 16-bit value, hence int16_t.
    int16_t v = 0;
    int err = ErrorDe([&] { v = CInt(c.s); });
    EXPECT_EQ(err, c.error) << "'" << c.s << "'";
    if (c.error == 0) {
      EXPECT_EQ(v, c.esperado) << "'" << c.s << "'";
    }
  }
  EXPECT_EQ(ErrorDe([] { CInt(kMega); }), 6);
}

// CDbl follows the same text rules as CInt, returns +0 for "-0", raises 13 for trailing junk and
// raises 6 for overflow.
TEST(VbCDbl, FromText) {
  EXPECT_EQ(CDbl(" -1.5 "), -1.5);
  EXPECT_EQ(CDbl("1e3"), 1000);
  EXPECT_EQ(CDbl(".5"), 0.5);
  EXPECT_EQ(CDbl("&H10"), 16);
  EXPECT_FALSE(std::signbit(CDbl("-0")));
  EXPECT_EQ(ErrorDe([] { CDbl("x"); }), 13);
  EXPECT_EQ(ErrorDe([] { CDbl("1.5x"); }), 13);
  EXPECT_EQ(ErrorDe([] { CDbl("1e400"); }), 6);
}

TEST(VbCStr, Doubles) {
  struct Caso {
    double v;
    std::string s;
  };
  // CStr keeps 15 significant digits (1/3 gives "0.333333333333333"). Integers of up to 15 digits
  // print plainly, and from 1E+15 upward the exponent form is used. Magnitudes below 0.0001 also
  // use the exponent form, with a sign and at least two exponent digits ("1E-05").
  // 9999999999999999 rounds to 16 digits, so it prints as 1E+16.
  const std::vector<Caso> casos = {
      {0, "0"},
      {-0.0, "0"},
      {-5, "-5"},
      {12.5, "12.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-1234.5678, "-1234.5678"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E+15"},
      {9999999999999999.0, "1E+16"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {1e300, "1E+300"},
      {-2.5e-300, "-2.5E-300"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1.5e-7, "1.5E-07"},
      {0.000123456, "0.000123456"},
      {2147483647.0, "2147483647"},
      {DBL_MAX, "1.79769313486232E+308"},
  };
  for (const auto& c : casos) EXPECT_EQ(CStr(c.v), c.s) << c.s;
  // The long overload prints every digit, and LONG_MIN must not overflow.
  EXPECT_EQ(CStr(-42L), "-42");
  EXPECT_EQ(CStr(0L), "0");
  EXPECT_EQ(CStr(LONG_MIN), std::to_string(LONG_MIN));
}

TEST(VbCStr, RoundTripsThroughVal) {
  // With 15 digits kept, the parsed text lies within a relative 1e-14 of the value, and Val and
  // CDbl agree on it.
  for (double v : {0.1, 0.7, 1234.56, -98765.4321, 1e-10, 123456789012345.0, 3.14159265358979}) {
    EXPECT_EQ(Val(CStr(v)), CDbl(CStr(v))) << v;
    EXPECT_NEAR(Val(CStr(v)), v, std::fabs(v) * 1e-14) << v;
  }
}

TEST(VbFormat, Patterns) {
  struct Caso {
    double v;
    std::string patron, esperado;
  };
  // Rounding is half away from zero on the decimal value as written, not on its binary
  // approximation: 2.675 gives 2.68 and 1.005 gives 1.01. A result that rounds to zero loses its
  // sign (-0.004 gives "0.00"), while -0.005 keeps it. "#" prints nothing for a zero digit, "0"
  // pads, a trailing comma divides by 1000 (1234567 gives "1,235"), and other characters are
  // copied between the digits. The minus sign comes before a leading "$".
  const std::vector<Caso> casos = {
      // Amount sums.
      {2.675, "####0.00", "2.68"},
      {1.005, "####0.00", "1.01"},
      {-0.005, "####0.00", "-0.01"},
      {0, "####0.00", "0.00"},
      {0.5, "####0.00", "0.50"},
      {-12.3, "####0.00", "-12.30"},
      {0.004, "####0.00", "0.00"},
      {-0.004, "####0.00", "0.00"},
      {99.995, "####0.00", "100.00"},
      {1234567.891, "####0.00", "1234567.89"},
      {0.1 + 0.2, "####0.00", "0.30"},
      {1e15, "####0.00", "1000000000000000.00"},
      {1e-300, "####0.00", "0.00"},
      // Percentages.
      {0, "##", ""},
      {0.4, "##", ""},
      {-0.4, "##", ""},
      {0.5, "##", "1"},
      {2.5, "##", "3"},
      {33.4, "##", "33"},
      {66.6, "##", "67"},
      {100, "##", "100"},
      {-5, "##", "-5"},
      // Fixed width.
      {7, "0000", "0007"},
      {7.5, "0000", "0008"},
      {12345, "0000", "12345"},
      {-7, "0000", "-0007"},
      {5, "00", "05"},
      {0, "0", "0"},
      {0.4, "0", "0"},
      {9.5, "0", "10"},
      {1e20, "0", "100000000000000000000"},
      // Thousands and the rest.
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {0, "#,##0.00", "0.00"},
      {12, "#,##0.00", "12.00"},
      {999.999, "#,##0.00", "1,000.00"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {1000000, "#,##0", "1,000,000"},
      {1234567, "#,##0,", "1,235"},
      {1.5, "0.0#", "1.5"},
      {1.25, "0.0#", "1.25"},
      {1, "0.0#", "1.0"},
      {0.5, "#.##", ".5"},
      {5, "#.##", "5."},
      {0, "#.##", "."},
      {1.5, ".00", "1.50"},
      {0.5, ".00", ".50"},
      {1234.5, "$#,##0.00", "$1,234.50"},
      {-1234.5, "$#,##0.00", "-$1,234.50"},
      {123456, "00-00-00", "12-34-56"},
  };
  for (const auto& c : casos) EXPECT_EQ(Format(c.v, c.patron), c.esperado) << c.v << " " << c.patron;
}

// Cero pads with zeros after the sign up to the width given; a number with more digits than that
// width is printed whole, and LONG_MIN must not overflow.
TEST(VbCero, Padding) {
  EXPECT_EQ(Cero(5, 3), "005");
  EXPECT_EQ(Cero(1234, 2), "1234");
  EXPECT_EQ(Cero(0, 4), "0000");
  EXPECT_EQ(Cero(7, 0), "7");
  EXPECT_EQ(Cero(-5, 3), "-005");
  EXPECT_EQ(Cero(LONG_MIN, 1), std::to_string(LONG_MIN));
}

}  // namespace
}  // namespace zev
