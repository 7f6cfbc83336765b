// VB-style run-time helpers on CP1252 strings. No locale, no iostreams, no
// allocation on the scanning paths.
#include "platform/vb.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/errors.h"

namespace zev {

namespace {

constexpr bool EsDigito(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------- letter case

struct TablasCaso {
  // Indexed by byte: mayus gives each byte's upper-case form and minus its lower-case form. A byte
  // without a case pair maps to itself.
  std::array<unsigned char, 256> mayus{};
  std::array<unsigned char, 256> minus{};
};

// Evaluated at compile time. Both tables start as the identity, so digits, signs and unpaired
// bytes stay themselves, and par then overwrites one direction in each table. The upper loop ends
// at 0xFE, so 0xFF gets its pair from the explicit entry rather than from 0xFF - 32.
constexpr TablasCaso ConstruyeTablas() {
  TablasCaso t{};
  for (int i = 0; i < 256; ++i) {
    t.mayus[i] = static_cast<unsigned char>(i);
    t.minus[i] = static_cast<unsigned char>(i);
  }
  auto par = [&t](int minuscula, int mayuscula) {
    t.mayus[minuscula] = static_cast<unsigned char>(mayuscula);
    t.minus[mayuscula] = static_cast<unsigned char>(minuscula);
  };
  for (int c = 'a'; c <= 'z'; ++c) par(c, c - 32);
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) par(c, c - 32);  // 0xF7 / 0xD7 are the division / multiplication signs
  }
  par(0x9A, 0x8A);  // s caron
  par(0x9C, 0x8C);  // oe
  par(0x9E, 0x8E);  // z caron
  par(0xFF, 0x9F);  // y diaeresis
  return t;
}

constexpr TablasCaso kCaso = ConstruyeTablas();

// Both sides of a case-insensitive comparison go through the lower-case table, so bytes that
// differ only in case compare equal.
inline unsigned char Pliega(char c) { return kCaso.minus[static_cast<unsigned char>(c)]; }

// ---------------------------------------------------------------- numbers

// Blanks skipped inside a number by Val.
constexpr bool EsBlancoVal(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Significant digits of a decimal number and its power of ten: the value is
// digits x 10^exp. Digits past the buffer only matter for being non-zero (a
// sticky digit keeps the rounding right).
class Digitos {
 public:
  // Leading zeros are never stored, so "007" keeps "7". Once kMax digits are held, each further
  // integer digit only raises the exponent. The exponent is capped at kTope so it cannot overflow,
  // and a non-zero digit sets the sticky flag.
  void AgregaEntera(char c) {
    if (n_ == 0 && c == '0') return;
    if (n_ < kMax) {
      buf_[n_++] = c;
    } else {
      if (c != '0') pegajoso_ = true;
      if (exp_ < kTope) ++exp_;
    }
  }
  // Zeros before the first significant fraction digit only lower the exponent. For "0.05", the '0'
  // sets exp_ to -1, and '5' is stored with exp_ -2, giving 5 x 10^-2. Fraction digits past kMax
  // lie below the kept ones, so they leave the exponent alone.
  void AgregaFraccion(char c) {
    if (n_ == 0 && c == '0') {
      if (exp_ > -kTope) --exp_;
      return;
    }
    if (n_ < kMax) {
      buf_[n_++] = c;
      --exp_;
    } else if (c != '0') {
      pegajoso_ = true;
    }
  }
  // With no significant digit kept, the value is zero whatever the exponent.
  bool Cero() const { return n_ == 0; }

  // digits x 10^(exp + extra); `desborde` tells a value past the double range.
  double Valor(long long extra, bool& desborde) const {
    desborde = false;
    if (n_ == 0) return 0.0;
    long long e = exp_ + extra;
    // Example: digits "123" with e = -1 is 12.3, and magnitud is 3 - 1 = 2. Past +400 or -400 the
    // value is surely outside the double range, so it is decided without parsing, which also keeps
    // e short enough for the text buffer.
    long long magnitud = static_cast<long long>(n_) + e;  // 10^(magnitud-1) <= value < 10^magnitud
    if (magnitud > 400) {
      desborde = true;
      return std::numeric_limits<double>::max();
    }
    if (magnitud < -400) return 0.0;
    char texto[kMax + 32];
    std::memcpy(texto, buf_, n_);
    std::size_t len = n_;
    // The appended '1', one place below the kept digits, stands for the dropped non-zero digits.
    // from_chars then rounds as it would with the full text: a tie in the kept digits becomes just
    // above the tie.
    if (pegajoso_) {
      texto[len++] = '1';
      --e;
    }
    texto[len++] = 'e';
    auto r = std::to_chars(texto + len, texto + sizeof texto, e);
    double v = 0.0;
    auto res = std::from_chars(texto, r.ptr, v, std::chars_format::scientific);
    // from_chars fails for a value too large or too small for a double. The sign of magnitud tells
    // overflow, which saturates, from underflow, which gives zero.
    if (res.ec != std::errc() || !std::isfinite(v)) {
      if (magnitud > 0) {
        desborde = true;
        return std::numeric_limits<double>::max();
      }
      return 0.0;
    }
    return v;
  }

 private:
  static constexpr std::size_t kMax = 780;
  static constexpr long long kTope = 1000000000LL;
  char buf_[kMax];
  std::size_t n_ = 0;
  long long exp_ = 0;
  bool pegajoso_ = false;
};

// Returns -1 for a character that is not a hex digit; callers stop or reject there.
constexpr int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Value of a "&H"/"&O" number: up to 16 bits wraps as a 16-bit integer, up
// to 32 bits as a 32-bit one, beyond that the unsigned value (saturated).
double ValorBase(unsigned long long v, bool desborde) {
  if (desborde) return std::numeric_limits<double>::max();
  // Examples: &HFFFF is 65535, read as int16 -1; &H10000 stays 65536; &HFFFFFFFF reads as int32
  // -1; &H100000000 stays 4294967296.
  if (v <= 0xFFFFull) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
  if (v <= 0xFFFFFFFFull) return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
  return static_cast<double>(v);
}

// Accumulates one digit in base `base`; sets `desborde` past 2^64.
inline void AcumulaBase(unsigned long long& v, bool& desborde, int base, int d) {
  if (desborde) return;
  // Checked before multiplying, so v * base + d never wraps. Once desborde is set, later digits
  // are ignored.
  if (v > (std::numeric_limits<unsigned long long>::max() - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) {
    desborde = true;
    return;
  }
  v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
}

// Separate outcomes let CDbl raise 6 for overflow and 13 for a text that is not a number.
enum class Lectura { Ok, NoNumero, Desborde };

// Strict reading of a whole text as a number (IsNumeric / CDbl / CInt):
// blanks around, optional sign, digits with at most one ".", optional
// exponent "E"/"D" with digits; or "&H"/"&O" forms of at most 32 bits.
Lectura LeeNumero(std::string_view s, double& out) {
  // Only spaces are trimmed here; a tab makes the text not a number, unlike in Val.
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  if (i == n) return Lectura::NoNumero;

  // The base form needs at least one digit after the letter and allows nothing else. More than 32
  // bits is an overflow, so ValorBase's beyond-32-bit case is never reached from here.
  if (s[i] == '&') {
    ++i;
    if (i == n) return Lectura::NoNumero;
    int base = 0;
    if (s[i] == 'H' || s[i] == 'h') base = 16;
    else if (s[i] == 'O' || s[i] == 'o') base = 8;
    else return Lectura::NoNumero;
    ++i;
    if (i == n) return Lectura::NoNumero;
    unsigned long long v = 0;
    bool desborde = false;
    for (; i < n; ++i) {
      int d = base == 16 ? ValorHex(s[i]) : (s[i] >= '0' && s[i] <= '7' ? s[i] - '0' : -1);
      if (d < 0) return Lectura::NoNumero;
      AcumulaBase(v, desborde, base, d);
    }
    if (desborde || v > 0xFFFFFFFFull) return Lectura::Desborde;
    out = ValorBase(v, false);
    return Lectura::Ok;
  }

  bool negativo = false;
  if (s[i] == '+' || s[i] == '-') {
    negativo = s[i] == '-';
    ++i;
  }
  Digitos dig;
  // "." or "+" alone has no digit and is rejected; ".5" and "5." are accepted.
  bool hayDigito = false;
  for (; i < n && EsDigito(s[i]); ++i) {
    hayDigito = true;
    dig.AgregaEntera(s[i]);
  }
  if (i < n && s[i] == '.') {
    ++i;
    for (; i < n && EsDigito(s[i]); ++i) {
      hayDigito = true;
      dig.AgregaFraccion(s[i]);
    }
  }
  if (!hayDigito) return Lectura::NoNumero;
  long long e = 0;
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      eneg = s[i] == '-';
      ++i;
    }
    // An exponent letter needs at least one digit, so "1E" and "1E+" are not numbers.
    if (i == n || !EsDigito(s[i])) return Lectura::NoNumero;
    for (; i < n && EsDigito(s[i]); ++i) {
      // Once e reaches 10^8 it stops growing, so a huge exponent stays bounded and Valor sees a
      // magnitude past 400.
      if (e < 100000000) e = e * 10 + (s[i] - '0');
    }
    if (eneg) e = -e;
  }
  // Any leftover character, such as a second point, a letter or an inner blank, rejects the whole
  // text.
  if (i != n) return Lectura::NoNumero;
  // A zero mantissa is zero whatever the exponent: "0E999999" is 0, not an overflow, and "-0"
  // gives +0.
  if (dig.Cero()) {
    out = 0.0;
    return Lectura::Ok;
  }
  bool desborde = false;
  double v = dig.Valor(e, desborde);
  if (desborde) return Lectura::Desborde;
  out = negativo ? -v : v;
  return Lectura::Ok;
}

// Round to nearest, ties to even.
double RedondeoBanquero(double v) {
  // Examples: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 (floor -3, remainder 0.5, -3 is odd, so
  // -3 + 1).
  double piso = std::floor(v);
  double resto = v - piso;
  if (resto > 0.5) return piso + 1.0;
  if (resto < 0.5) return piso;
  return std::fmod(piso, 2.0) == 0.0 ? piso : piso + 1.0;
}

// Shortest decimal digits of |v| (no leading zeros) and the position of the
// decimal point: |v| = 0.d1d2...dn x 10^punto. Zero gives no digits.
struct Decimal {
  char dig[32];
  int n = 0;
  int punto = 0;
};

// Scientific to_chars without a precision gives the shortest digits that read back to v. For
// 0.125, "1.25e-01" gives digits "125" and punto 0; for 100, "1e+02" gives "1" and punto 3.
Decimal DescomponeCorto(double v) {
  Decimal d;
  v = std::fabs(v);
  if (v == 0.0 || !std::isfinite(v)) return d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  while (p < r.ptr && *p != 'e') {
    if (EsDigito(*p)) d.dig[d.n++] = *p;
    ++p;
  }
  int e = 0;
  if (p < r.ptr) {
    ++p;
    // from_chars does not accept a leading '+', so it is skipped.
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, e);
  }
  while (d.n > 0 && d.dig[d.n - 1] == '0') --d.n;
  d.punto = e + 1;
  return d;
}

}  // namespace

// ------------------------------------------------------------------- texts

std::string Trim(std::string_view s) {
  // Only spaces are removed; tabs and other blanks stay.
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  return std::string(s.substr(i, n - i));
}

// start is 1-based: below 1 raises 5, and past the end gives "".
std::string Mid(std::string_view s, long start) {
  if (start < 1) Raise(5);
  if (static_cast<unsigned long>(start) > s.size()) return {};
  return std::string(s.substr(static_cast<std::size_t>(start - 1)));
}

std::string Mid(std::string_view s, long start, long length) {
  if (start < 1 || length < 0) Raise(5);
  if (static_cast<unsigned long>(start) > s.size()) return {};
  // substr clamps the length, so Mid("abc", 2, 10) is "bc".
  return std::string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

std::string Left(std::string_view s, long length) {
  if (length < 0) Raise(5);
  // A length past the end gives the whole text.
  return std::string(s.substr(0, static_cast<std::size_t>(length)));
}

std::string Right(std::string_view s, long length) {
  if (length < 0) Raise(5);
  std::size_t l = static_cast<std::size_t>(length);
  if (l >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - l));
}

long InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

// An empty s gives 0 even for an empty find. An empty find otherwise gives start, if start is at
// most size + 1: InStr(3, "abc", "") is 3.
long InStr(long start, std::string_view s, std::string_view find) {
  if (start < 1) Raise(5);
  if (s.empty()) return 0;
  if (static_cast<unsigned long>(start) > s.size() + 1) return 0;
  if (find.empty()) return start;
  std::size_t p = s.find(find, static_cast<std::size_t>(start - 1));
  return p == std::string_view::npos ? 0 : static_cast<long>(p + 1);
}

long InStrRev(std::string_view s, std::string_view find) {
  if (s.empty()) return 0;
  // An empty find gives the length, the position of the last character.
  if (find.empty()) return static_cast<long>(s.size());
  std::size_t p = s.rfind(find);
  return p == std::string_view::npos ? 0 : static_cast<long>(p + 1);
}

namespace {

// Piece n of a split into `partes`, reusing the element's buffer.
inline void PonParte(std::vector<std::string>& partes, size_t n, std::string_view pieza) {
  // Assigning into an existing element reuses its buffer, so repeated splits into one vector avoid
  // reallocating the pieces. The caller resizes afterwards to drop stale pieces.
  if (n < partes.size())
    partes[n].assign(pieza);
  else
    partes.emplace_back(pieza);
}

}  // namespace

// Stores at most `maximo` pieces but returns the total piece count. For "a,b,c,d" with maximo 2 it
// stores "a" and "b", then counts one more comma and returns 2 + 1 + 1 = 4. An empty s is one
// empty piece.
size_t SplitHasta(std::string_view s, char sep, size_t maximo, std::vector<std::string>& partes) {
  // memchr, no compare calls; past `maximo` the separators are only counted.
  size_t n = 0;
  size_t total;
  const char* p = s.data();
  const char* fin = p + s.size();
  for (;;) {
    if (n == maximo) {
      total = n + 1 + static_cast<size_t>(std::count(p, fin, sep));
      break;
    }
    const void* q = std::memchr(p, sep, static_cast<size_t>(fin - p));
    if (q == nullptr) {
      PonParte(partes, n++, std::string_view(p, static_cast<size_t>(fin - p)));
      total = n;
      break;
    }
    const char* c = static_cast<const char*>(q);
    PonParte(partes, n++, std::string_view(p, static_cast<size_t>(c - p)));
    p = c + 1;
  }
  partes.resize(n);
  return total;
}

// An empty separator gives s as one piece. Otherwise matches are taken left to right without
// overlap, so "a::b::" split on "::" gives "a", "b", "".
void SplitEn(std::string_view s, std::string_view sep, std::vector<std::string>& partes) {
  if (sep.size() == 1) {
    SplitHasta(s, sep[0], SIZE_MAX, partes);
    return;
  }
  size_t n = 0;
  if (sep.empty()) {
    PonParte(partes, n++, s);
  } else {
    std::size_t desde = 0;
    for (;;) {
      std::size_t p = s.find(sep, desde);
      if (p == std::string_view::npos) {
        PonParte(partes, n++, s.substr(desde));
        break;
      }
      PonParte(partes, n++, s.substr(desde, p - desde));
      desde = p + sep.size();
    }
  }
  partes.resize(n);
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> partes;
  SplitEn(s, sep, partes);
  return partes;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::size_t total = 0;
  for (const auto& p : parts) total += p.size() + sep.size();
  std::string r;
  r.reserve(total);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) r.append(sep);
    r.append(parts[k]);
  }
  return r;
}

char MayusculaCp1252(char c) { return static_cast<char>(kCaso.mayus[static_cast<unsigned char>(c)]); }

char MinusculaCp1252(char c) { return static_cast<char>(kCaso.minus[static_cast<unsigned char>(c)]); }

std::string UCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = MayusculaCp1252(c);
  return r;
}

std::string LCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = MinusculaCp1252(c);
  return r;
}

bool TextoIgual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Pliega(a[i]) != Pliega(b[i])) return false;
  }
  return true;
}

// Compares the lower-case bytes as unsigned values; when one text is a prefix of the other, the
// shorter sorts first: "ab" before "ABC".
int TextoCompara(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = Pliega(a[i]), y = Pliega(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// ------------------------------------------------------------------ numbers

// Fast path of Val for the common plain forms: at most 15 digits with at
// most one "." among them, nothing else. Exact: both the digits and the power
// of ten are exact doubles, and one division rounds correctly.
bool ValSimple(std::string_view s, double& out) {
  // Sixteen characters fit 15 digits and a point. Fifteen digits stay below 2^53, so v is exact:
  // "12.50" is 1250 / 100 = 12.5, "5." is 5, and ".5" is 0.5.
  if (s.empty() || s.size() > 16) return false;
  unsigned long long v = 0;
  int cifras = 0, decimales = -1;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + static_cast<unsigned>(c - '0');
      ++cifras;
      if (decimales >= 0) ++decimales;
    } else if (c == '.' && decimales < 0) {
      decimales = 0;
    } else {
      return false;
    }
  }
  if (cifras == 0 || cifras > 15) return false;
  static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  out = decimales > 0 ? static_cast<double>(v) / kPotencias[decimales] : static_cast<double>(v);
  return true;
}

// Reads the leading number and stops at the first character that cannot continue it; nothing
// raises. Spaces, tabs and LF are skipped anywhere inside, so "1 2 3" is 123.
double Val(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto salta = [&] {
    while (i < n && EsBlancoVal(s[i])) ++i;
  };
  salta();
  if (i == n) return 0.0;
  if (double simple; ValSimple(s.substr(i), simple)) return simple;

  // Digits run until the first non-digit; "&H" alone is 0, and a value past 64 bits saturates to
  // the double maximum.
  if (s[i] == '&') {
    ++i;
    salta();
    if (i == n) return 0.0;
    int base = 0;
    if (s[i] == 'H' || s[i] == 'h') base = 16;
    else if (s[i] == 'O' || s[i] == 'o') base = 8;
    else return 0.0;
    ++i;
    unsigned long long v = 0;
    bool desborde = false;
    for (;;) {
      salta();
      if (i == n) break;
      int d = base == 16 ? ValorHex(s[i]) : (s[i] >= '0' && s[i] <= '7' ? s[i] - '0' : -1);
      if (d < 0) break;
      AcumulaBase(v, desborde, base, d);
      ++i;
    }
    return ValorBase(v, desborde);
  }

  bool negativo = false;
  if (s[i] == '+' || s[i] == '-') {
    negativo = s[i] == '-';
    ++i;
  }
  Digitos dig;
  bool punto = false;
  for (;;) {
    salta();
    if (i == n) break;
    char c = s[i];
    if (EsDigito(c)) {
      if (punto) dig.AgregaFraccion(c);
      else dig.AgregaEntera(c);
      ++i;
    } else if (c == '.' && !punto) {
      punto = true;
      ++i;
    } else {
      break;
    }
  }
  long long e = 0;
  // Unlike LeeNumero, an exponent letter without digits counts as E0, so "1E" and "1Ex" are 1.
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    salta();
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      eneg = s[i] == '-';
      ++i;
    }
    for (;;) {
      salta();
      if (i == n || !EsDigito(s[i])) break;
      if (e < 100000000) e = e * 10 + (s[i] - '0');
      ++i;
    }
    if (eneg) e = -e;
  }
  // Overflow is not an error here; Valor's saturated maximum is returned.
  bool desborde = false;
  double v = dig.Valor(e, desborde);
  // Returns +0 for any zero, so "-0" never gives -0.
  if (v == 0.0) return 0.0;
  return negativo ? -v : v;
}

bool IsNumeric(std::string_view s) {
  double v;
  return LeeNumero(s, v) == Lectura::Ok;
}

double CDbl(std::string_view s) {
  double v = 0.0;
  switch (LeeNumero(s, v)) {
    // Turns -0 into +0.
    case Lectura::Ok: return v == 0.0 ? 0.0 : v;
    case Lectura::Desborde: Raise(6);
    case Lectura::NoNumero: break;
  }
  Raise(13);
}

int16_t CInt(double v) {
  if (!std::isfinite(v)) Raise(6);
  // Rounding comes before the range check: 32767.5 rounds to 32768 and raises 6, while -32768.5
  // rounds to -32768 and is accepted.
  double r = RedondeoBanquero(v);
  if (r < -32768.0 || r > 32767.0) Raise(6);
  return static_cast<int16_t>(r);
}

int16_t CInt(std::string_view s) { return CInt(CDbl(s)); }

std::string CStr(long v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string CStr(double v) {
  if (std::isnan(v)) return "-1.#IND";
  if (std::isinf(v)) return v < 0 ? "-1.#INF" : "1.#INF";
  if (v == 0.0) return "0";
  // 15 significant digits, as "%.15G" gives them.
  char buf[64];
  // Precision 14 in scientific form is 15 significant digits. For 1234.5 the digits strip to
  // "12345" with e 3, giving "1234.5".
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  char dig[16];
  int n = 0;
  const char* p = buf;
  while (p < r.ptr && *p != 'e') {
    if (EsDigito(*p)) dig[n++] = *p;
    ++p;
  }
  int e = 0;
  if (p < r.ptr) {
    ++p;
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, e);
  }
  while (n > 1 && dig[n - 1] == '0') --n;

  std::string s;
  s.reserve(24);
  if (v < 0) s.push_back('-');
  // Exponent form applies below 1e-4 or from 1e15, with at least two exponent digits: 1e-5 gives
  // "1E-05". Otherwise 0.0001 gives "0." + "00" + "1".
  if (e < -4 || e >= 15) {
    s.push_back(dig[0]);
    if (n > 1) {
      s.push_back('.');
      s.append(dig + 1, dig + n);
    }
    s.push_back('E');
    s.push_back(e < 0 ? '-' : '+');
    int ae = e < 0 ? -e : e;
    if (ae < 10) s.push_back('0');
    char eb[8];
    auto er = std::to_chars(eb, eb + sizeof eb, ae);
    s.append(eb, er.ptr);
  } else if (e < 0) {
    s.append("0.");
    s.append(static_cast<std::size_t>(-e - 1), '0');
    s.append(dig, dig + n);
  } else {
    int enteros = e + 1;
    // Integer places beyond the digits are zeros: 1e14 has digits "1" and 15 places.
    for (int k = 0; k < enteros; ++k) s.push_back(k < n ? dig[k] : '0');
    if (n > enteros) {
      s.push_back('.');
      s.append(dig + enteros, dig + n);
    }
  }
  return s;
}

std::string Format(double v, std::string_view pattern) {
  if (!std::isfinite(v)) return CStr(v);

  // Integer and fraction sections of the pattern.
  std::size_t posPunto = pattern.find('.');
  std::string_view entero = pattern.substr(0, posPunto);
  std::string_view fraccion =
      posPunto == std::string_view::npos ? std::string_view() : pattern.substr(posPunto + 1);
  auto esMarca = [](char c) { return c == '#' || c == '0'; };

  int marcasEnteras = 0, minimoEntero = 0;
  int primeraMarca = -1, ultimaMarca = -1;
  for (std::size_t k = 0; k < entero.size(); ++k) {
    if (esMarca(entero[k])) {
      if (primeraMarca < 0) primeraMarca = static_cast<int>(k);
      ultimaMarca = static_cast<int>(k);
      ++marcasEnteras;
    }
  }
  // Counts every placeholder from the first '0' rightward, so "#,##0" gives 1 and "0##" gives 3;
  // the integer part is padded with zeros to this count.
  bool hayCero = false;
  for (std::size_t k = 0; k < entero.size(); ++k) {
    if (esMarca(entero[k])) {
      if (entero[k] == '0') hayCero = true;
      if (hayCero) ++minimoEntero;
    }
  }
  // Commas between placeholders group by thousands; commas right after the
  // last placeholder divide by 1000 each.
  bool agrupa = false;
  int escalas = 0;
  for (int k = 0; k < static_cast<int>(entero.size()); ++k) {
    if (entero[k] != ',') continue;
    // Only a comma strictly between the first and last integer placeholders turns on grouping.
    if (k > primeraMarca && k < ultimaMarca) agrupa = true;
  }
  // Each comma right after the last placeholder scales by 1000; this is applied exactly, by moving
  // the decimal point three places per comma.
  if (ultimaMarca >= 0) {
    for (std::size_t k = static_cast<std::size_t>(ultimaMarca) + 1; k < entero.size() && entero[k] == ','; ++k) {
      ++escalas;
    }
  }
  // ultimoCeroFrac is the index of the last '0' among the fraction placeholders; for "0.0#",
  // decimales is 2 and ultimoCeroFrac is 0.
  int decimales = 0, ultimoCeroFrac = -1;
  for (char c : fraccion) {
    if (esMarca(c)) {
      if (c == '0') ultimoCeroFrac = decimales;
      ++decimales;
    }
  }

  // Round half away from zero on the shortest decimal digits.
  Decimal d = DescomponeCorto(v);
  d.punto -= 3 * escalas;
  std::string cifras(d.dig, d.dig + d.n);
  int punto = d.punto;
  // guarda is the number of digits kept. For 2.675 with "0.00", the digits "2675" with punto 1
  // give guarda 3; the dropped '5' rounds up to 2.68. For 0.006, guarda is 0, the '6' rounds up,
  // and a '1' is inserted with punto -1, giving 0.01.
  long long guarda = static_cast<long long>(punto) + decimales;
  if (cifras.empty() || guarda < 0) {
    cifras.clear();
  } else if (guarda < static_cast<long long>(cifras.size())) {
    bool sube = cifras[static_cast<std::size_t>(guarda)] >= '5';
    cifras.resize(static_cast<std::size_t>(guarda));
    if (sube) {
      std::size_t k = cifras.size();
      while (k > 0 && cifras[k - 1] == '9') {
        cifras[k - 1] = '0';
        --k;
      }
      // All nines carry out: 9.96 with "0.0" gives "99", which becomes "00", then "100" with punto
      // 2, that is 10.0.
      if (k == 0) {
        cifras.insert(cifras.begin(), '1');
        ++punto;
      } else {
        ++cifras[k - 1];
      }
    }
  }
  bool todoCero = true;
  for (char c : cifras) {
    if (c != '0') todoCero = false;
  }
  // A value that rounds to zero keeps no digits, so no minus sign is written: -0.001 with "0.00"
  // gives "0.00".
  if (todoCero) cifras.clear();
  // Positions outside the kept digits read as '0'; digits "12" with punto 4 give 1200.
  auto cifraEn = [&](long long pos) -> char {  // digit at position pos of 0.d0d1d2...
    if (pos < 0 || pos >= static_cast<long long>(cifras.size())) return '0';
    return cifras[static_cast<std::size_t>(pos)];
  };

  // Integer digits without leading zeros, then padded to the minimum.
  std::string ent;
  if (!cifras.empty() && punto > 0) {
    for (int k = 0; k < punto; ++k) ent.push_back(cifraEn(k));
  }
  // A zero integer part is "" and is then padded: 0.5 with "#.00" gives ".50", and with "0.00"
  // gives "0.50".
  if (static_cast<int>(ent.size()) < minimoEntero) ent.insert(0, static_cast<std::size_t>(minimoEntero) - ent.size(), '0');

  std::string r;
  if (v < 0 && !cifras.empty()) r.push_back('-');

  // Integer section: placeholders take digits from the right; the leftmost
  // one takes all the digits left over.
  std::string inv;
  {
    long long restantes = static_cast<long long>(ent.size());
    int emitidas = 0;
    auto empuja = [&](char c) {
      if (agrupa && emitidas > 0 && emitidas % 3 == 0) inv.push_back(',');
      inv.push_back(c);
      ++emitidas;
    };
    // The integer section is built right to left into inv. Literal characters keep their place,
    // pattern commas are dropped, and empuja inserts a comma every three digits. The leftmost
    // placeholder takes all remaining digits: 1234567 with "#,##0" gives "1,234,567".
    for (int k = static_cast<int>(entero.size()) - 1; k >= 0; --k) {
      char c = entero[k];
      if (esMarca(c)) {
        if (k == primeraMarca) {
          while (restantes > 0) empuja(ent[static_cast<std::size_t>(--restantes)]);
        } else if (restantes > 0) {
          empuja(ent[static_cast<std::size_t>(--restantes)]);
        }
      } else if (c != ',') {
        inv.push_back(c);
      }
    }
    // With no integer placeholder, the integer digits land after the section's literal text: 12.5
    // with "$.00" gives "$12.50".
    if (marcasEnteras == 0) inv.insert(0, std::string(ent.rbegin(), ent.rend()));
  }
  r.append(inv.rbegin(), inv.rend());

  if (posPunto != std::string_view::npos) {
    // Fraction digits; trailing zeros under '#' past the last '0' drop.
    int visibles = decimales;
    // Trailing zero digits under '#' past the last '0' are dropped, but the point stays: 2 with
    // "0.##" gives "2.".
    while (visibles > 0 && visibles - 1 > ultimoCeroFrac && cifraEn(static_cast<long long>(punto) + visibles - 1) == '0') {
      --visibles;
    }
    r.push_back('.');
    int usadas = 0;
    for (char c : fraccion) {
      if (esMarca(c)) {
        if (usadas < visibles) r.push_back(cifraEn(static_cast<long long>(punto) + usadas));
        ++usadas;
      } else if (c != ',') {
        r.push_back(c);
      }
    }
  }
  return r;
}

std::string Cero(long v, int width) {
  char buf[32];
  // The magnitude is taken in unsigned arithmetic, so the most negative long is handled. The width
  // counts digits only: Cero(-5, 3) is "-005", and a wider value is never cut.
  unsigned long a = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  auto res = std::to_chars(buf, buf + sizeof buf, a);
  std::size_t len = static_cast<std::size_t>(res.ptr - buf);
  std::string r;
  if (v < 0) r.push_back('-');
  if (width > 0 && len < static_cast<std::size_t>(width)) r.append(static_cast<std::size_t>(width) - len, '0');
  r.append(buf, len);
  return r;
}

}  // namespace zev
