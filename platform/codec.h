// Windows-1252 <-> UTF-8. Inside the system every text is CP1252 bytes; text
// becomes Unicode only where it leaves for Qt or a UTF-8 file.
#pragma once
#include <string>
#include <string_view>

namespace zev {

// Every byte maps to one code point (the five bytes CP1252 leaves undefined
// map to the C1 controls of the same value), so this never fails.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Code points outside CP1252 and invalid UTF-8 sequences become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// True when the bytes are well-formed UTF-8.
bool EsUtf8Valido(std::string_view s);

// One code point <-> one byte. Returns false / -1 where there is no mapping.
char32_t Cp1252ToUnicode(unsigned char b);
int UnicodeToCp1252(char32_t cp);

}  // namespace zev
