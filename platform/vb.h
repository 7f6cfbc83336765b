// Run-time helpers with the behaviour the system relies on, on CP1252
// strings. Positions count from 1; nothing here reads past a string.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

// Blanks only (0x20), never tabs.
std::string Trim(std::string_view s);
// Trim without a copy: the view without leading and trailing blanks.
inline std::string_view TrimVista(std::string_view s) {
  const size_t ini = s.find_first_not_of(' ');
  if (ini == std::string_view::npos) return {};
  return s.substr(ini, s.find_last_not_of(' ') - ini + 1);
}

// Mid(s, start) / Mid(s, start, length): start from 1; a start past the end
// gives ""; a length past the end is cut. start < 1 or length < 0 raise 5.
std::string Mid(std::string_view s, long start);
std::string Mid(std::string_view s, long start, long length);
// length < 0 raises 5; a length past the end gives the whole string.
std::string Left(std::string_view s, long length);
std::string Right(std::string_view s, long length);

// Position (from 1) of the first occurrence of `find` in `s` at or after
// `start`, 0 when absent. An empty `find` gives `start` (when start <= len+1).
// start < 1 raises 5.
long InStr(std::string_view s, std::string_view find);
long InStr(long start, std::string_view s, std::string_view find);
// Position of the last occurrence, 0 when absent.
long InStrRev(std::string_view s, std::string_view find);

// Split on a separator; an empty string gives one empty element.
std::vector<std::string> Split(std::string_view s, std::string_view sep = "|");
// The same into `partes`, reusing its elements' buffers (the record loop).
void SplitEn(std::string_view s, std::string_view sep, std::vector<std::string>& partes);
// The same on one separator byte, keeping in `partes` only the first
// `maximo` pieces; gives the number of pieces of `s`, those past `maximo`
// counted, never stored.
size_t SplitHasta(std::string_view s, char sep, size_t maximo, std::vector<std::string>& partes);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

// Letter case of CP1252 (accented letters included).
char MayusculaCp1252(char c);
char MinusculaCp1252(char c);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
// Case-insensitive equality / comparison (-1, 0, 1), as the main window's
// text comparisons are.
bool TextoIgual(std::string_view a, std::string_view b);
int TextoCompara(std::string_view a, std::string_view b);

// Prefix scan: leading blanks/tabs skipped, sign, digits (blanks inside are
// skipped), ".", exponent "E"/"D"; "&H" hex and "&O" octal. Never fails: no
// number reads 0; overflow saturates.
double Val(std::string_view s);

// True when the text is a whole number as the VB runtime reads one: blanks
// around, an optional sign, digits with at most one ".", an optional
// exponent, or "&H"/"&O" forms. "" and "." are not numeric.
bool IsNumeric(std::string_view s);

// Conversion to a 16-bit integer with banker's rounding. A text that is not
// numeric raises 13; a value out of range raises 6.
int16_t CInt(double v);
int16_t CInt(std::string_view s);
// Conversion of a numeric text to a double (error 13 when not numeric).
double CDbl(std::string_view s);

// Decimal text of a number without a leading blank (Str$ without the sign
// place / CStr): 15 significant digits, no exponent for ordinary magnitudes,
// "." as the decimal point whatever the C locale says.
std::string CStr(double v);
std::string CStr(long v);

// Format(value, pattern) for the patterns the system uses: "####0.00"
// (rounds half away from zero on the decimal value), "##" (0 prints nothing),
// "0000", "00", "0". Other patterns made of '#', '0', '.' and ',' (thousands)
// follow the same rules.
std::string Format(double v, std::string_view pattern);

// Zero-padded decimal of a non-negative integer to `width` digits.
std::string Cero(long v, int width);

}  // namespace zev
