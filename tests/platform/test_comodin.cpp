/*
 * Tests CoincideComodin, which matches a name against a wildcard pattern. In the pattern, '?'
 * takes exactly one byte and '*' takes any run of bytes, empty included, and the whole name must
 * be consumed. Letters compare without regard to case, CP1252 accented letters included. A pattern
 * with many stars must still finish on a long name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comodin.h"

namespace zev {
namespace {

TEST(Comodin, Tabla) {
  const std::string h40 = "0123456789abcdef0123456789abcdef01234567";
  // The 40 '?' fix where the RUC starts, so 39 or 41 leading characters fail. The "*" before
  // ".zip" admits anything after the RUC, including nothing.
  const std::string paquete = std::string(40, '?') + "20600000005*.zip";
  struct Caso {
    std::string nombre, patron;
    bool coincide;
  };
  const std::vector<Caso> casos = {
      // Packages of one RUC: 40 arbitrary characters, the RUC, anything, ".zip".
      {h40 + "20600000005001202101.zip", paquete, true},
      {h40 + "20600000005Rep.zip", paquete, true},
      {h40 + "20600000005.zip", paquete, true},
      {h40 + "20600000005001202101.ZIP", paquete, true},
      {h40.substr(1) + "20600000005001202101.zip", paquete, false},  // 39 before the RUC
      {h40 + "x20600000005001202101.zip", paquete, false},           // 41 before the RUC
      {h40 + "20123456786001202101.zip", paquete, false},            // another RUC
      {h40 + "20600000005001202101.zip.bak", paquete, false},
      {h40 + ".zip", paquete, false},
      {"IQ_" + h40 + "_IQ.txt.zip", std::string(44, '?') + "*.zip", true},
      // Plain cases.
      {"", "", true},
      {"", "*", true},
      {"", "**", true},
      {"", "?", false},
      {"a", "", false},
      {"abc", "*", true},
      {"abc", "???", true},
      {"abc", "??", false},
      {"abc", "????", false},
      {"a.txt", "*.txt", true},
      {".txt", "*.txt", true},
      {"txt", "*.txt", false},
      {"a.txt.bak", "*.txt", false},
      {"a.txt", "*.TXT", true},
      {"aXbYc", "a*b*c", true},
      {"abcb", "a*b*c", false},
      {"aab", "*ab", true},
      {"abab", "*ab", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ppx", false},
      {"aaa", "*a*a*a", true},
      {"aa", "*a*a*a", false},
      {"a*b", "a*b", true},  // a literal '*' in the name is just a character
      {"axb", "a?b", true},
      {"ab", "a?b", false},
      // Letter case, CP1252 letters included.
      {"ÑANDÚ.TXT", "ñandú*", true},
      {"ñandú.txt", "ÑANDÚ.TXT", true},
      {"Ñ", "ñ", true},
      {"n", "ñ", false},
      {"ÀÉÎÕÜ", "àéîõü", true},
      {"é", "?", true},  // one CP1252 byte is one character
      {"Ab", "a?", true},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CoincideComodin(c.nombre, c.patron), c.coincide) << "\"" << c.nombre << "\" ~ \"" << c.patron << "\"";
  }
}

// Eight stars over 20000 'a' would take a huge number of steps if every split were retried for
// each star. The test can only finish if failed matches are not revisited that way.
TEST(Comodin, PatronPatologicoTerminaPronto) {
  const std::string nombre(20000, 'a');
  // No 'b' ends the name, so the match fails; adding one 'b' makes the same pattern match.
  EXPECT_FALSE(CoincideComodin(nombre, "*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(CoincideComodin(nombre + "b", "*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace zev
