/*
 * Tests the CP1252 codec: single bytes to Unicode code points and back, then whole strings between
 * CP1252 and UTF-8. The first test depends on the compiler encoding the sources' literals as
 * CP1252 bytes. The last test shows that UTF-8 input that is malformed, or has no CP1252 byte,
 * becomes '?' in the output.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"

namespace zev {
namespace {

// Literals in the sources are UTF-8 and must reach the program as CP1252.
TEST(CodecJuegoCaracteres, LiteralesSonCp1252) {
  // A UTF-8 execution charset would make "ó" two bytes and "Línea" six, so each check here fails
  // unless each literal character is one byte.
  EXPECT_EQ(std::string("ó"), std::string("\xF3"));
  EXPECT_EQ(std::string("€"), std::string("\x80"));
  EXPECT_EQ(std::string("Línea").size(), 5u);
  EXPECT_EQ(std::string("ñÑáÁ").size(), 4u);
}

TEST(CodecTabla, PuntosDeCodigo) {
  struct Caso {
    unsigned char byte;
    char32_t cp;
  };
  // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no remapped character, so they map to the code
  // point of equal value and back again.
  const Caso casos[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
      {0x82, 0x201A}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x93, 0x201C}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0},
      {0xD1, 0x00D1}, {0xF3, 0x00F3}, {0xFF, 0x00FF},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.cp);
    EXPECT_EQ(UnicodeToCp1252(c.cp), c.byte);
  }
}

// Composing the two directions gives back each of the 256 bytes, so the whole byte range also
// survives a trip through UTF-8.
TEST(CodecTabla, CadaByteIdaYVuelta) {
  std::string todos;
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(b))), b) << b;
    todos.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(todos)), todos);
}

TEST(CodecTabla, SinCorrespondencia) {
  // 0x80 and 0x9F have no byte of their own, because the bytes 0x80 and 0x9F map to 0x20AC and
  // 0x0178.
  for (char32_t cp : {char32_t{0x80}, char32_t{0x9F}, char32_t{0x100}, char32_t{0x4E2D}, char32_t{0x1F600},
                      char32_t{0x110000}})
    EXPECT_EQ(UnicodeToCp1252(cp), -1) << static_cast<unsigned long>(cp);
}

TEST(CodecUtf8, DesdeCp1252) {
  struct Caso {
    std::string cp1252, utf8;
  };
  // Bytes below 0x80 pass through unchanged, and so does an embedded NUL, which the length-3
  // constructor keeps in the string.
  const Caso casos[] = {
      {"", ""},
      {"abc|123", "abc|123"},
      {"\xF3", "\xC3\xB3"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x81", "\xC2\x81"},
      {"\x9D" "x", "\xC2\x9D" "x"},
      {"Raz\xF3n \x93" "a\x94", "Raz\xC3\xB3n \xE2\x80\x9C" "a\xE2\x80\x9D"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(CodecUtf8, InvalidoOSinCorrespondenciaDaInterrogacion) {
  struct Caso {
    const char* nombre;
    std::string utf8, cp1252;
  };
  // An overlong or surrogate sequence gives one '?' per byte, a sequence cut short gives a single
  // '?', and a well-formed character with no CP1252 byte also gives a single '?'.
  const Caso casos[] = {
      {"continuacion suelta", "a\x80" "b", "a?b"},
      {"sobrelarga de 2", "\xC0\x80", "??"},
      {"sobrelarga de 3", "\xE0\x80\x80", "???"},
      {"cortada al final", "a\xE2\x82", "a?"},
      {"cortada por ASCII", "\xE2\x82" "b", "?b"},
      {"sustituto", "\xED\xA0\x80", "???"},
      {"fuera de rango", "\xF4\x90\x80\x80", "????"},
      {"byte FF", "\xFF", "?"},
      {"CJK", "\xE4\xB8\xAD", "?"},
      {"emoji", "x\xF0\x9F\x98\x80y", "x?y"},
      {"C1 sin tabla", "\xC2\x80", "?"},
  };
  for (const auto& c : casos) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.nombre;
}

}  // namespace
}  // namespace zev
