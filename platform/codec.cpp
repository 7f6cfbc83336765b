/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes 0x80-0x9F go through a 32-entry table, and
 * every other byte is its own code point. One strict UTF-8 decoder serves both the reverse
 * conversion and the validity check.
 */
#include "platform/codec.h"

#include <array>

namespace zev {
namespace {

// Code points of the bytes 0x80-0x9F; the rest of the table is the identity.
constexpr std::array<char32_t, 32> kAlto = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

void AgregaUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For example, U+00E9 gives 0xC3 0xA9: 0xC0|(0xE9>>6) is 0xC3, and 0x80|(0xE9&0x3F) is 0xA9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Every code point of the table lies below U+10000.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kAlto[b - 0x80];
  return b;
}

int UnicodeToCp1252(char32_t cp) {
  // The range 0x80-0x9F is left to the table. A C1 control kept in it, such as U+0081, still maps
  // back to its own byte.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (size_t i = 0; i < kAlto.size(); ++i)
    if (kAlto[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 8);
  for (char c : cp1252) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out.push_back(c);
    else
      AgregaUtf8(out, Cp1252ToUnicode(b));
  }
  return out;
}

namespace {

// Decodes the code point at s[i] and advances i. Rejects overlong forms,
// surrogates and code points past U+10FFFF; a broken sequence consumes its
// longest valid prefix and returns false.
bool DecodificaUtf8(std::string_view s, size_t& i, char32_t& cp) {
  const size_t n = s.size();
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    cp = b;
    ++i;
    return true;
  }
  size_t largo;
  unsigned char min2 = 0x80, max2 = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    largo = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    largo = 3;
    cp = b & 0x0F;
    // After 0xE0 the second byte must be at least 0xA0, which rules out overlong forms. After 0xED
    // it may be at most 0x9F, which excludes the surrogates U+D800-U+DFFF.
    if (b == 0xE0) min2 = 0xA0;
    if (b == 0xED) max2 = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    largo = 4;
    cp = b & 0x07;
    // After 0xF0 the second byte starts at 0x90 (anything lower is overlong). After 0xF4 it stops
    // at 0x8F (anything higher is past U+10FFFF).
    if (b == 0xF0) min2 = 0x90;
    if (b == 0xF4) max2 = 0x8F;
  } else {
    // Bytes 0x80-0xC1 and 0xF5-0xFF start no sequence, so only that one byte is consumed.
    ++i;
    return false;
  }
  size_t k = 1;
  for (; k < largo; ++k) {
    if (i + k >= n) break;
    auto c = static_cast<unsigned char>(s[i + k]);
    unsigned char lo = k == 1 ? min2 : 0x80, hi = k == 1 ? max2 : 0xBF;
    if (c < lo || c > hi) break;
    cp = (cp << 6) | (c & 0x3F);
  }
  // For example, E2 82 41 consumes E2 82 and returns false, so 41 is decoded next as 'A'.
  i += k;
  return k == largo;
}

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    // Each broken sequence becomes a single '?'.
    if (!DecodificaUtf8(utf8, i, cp)) {
      out.push_back('?');
      continue;
    }
    int byte = UnicodeToCp1252(cp);
    out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return out;
}

bool EsUtf8Valido(std::string_view s) {
  size_t i = 0;
  char32_t cp = 0;
  while (i < s.size())
    if (!DecodificaUtf8(s, i, cp)) return false;
  return true;
}

}  // namespace zev
