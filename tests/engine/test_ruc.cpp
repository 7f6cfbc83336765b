#include "engine/ruc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zev {
namespace {

Sesion SesionDeFuente(const std::string& codigo) {
  Sesion s;
  s.aFuente = {"Fuente de prueba", codigo, "1", "1", "0", "0", ""};
  return s;
}

// Check digits worked out by hand: weights 5,4,3,2,7,6,5,4,3,2 over the first
// ten characters, d = 11 - (sum mod 11), 11 -> 1, 10 -> 0.
struct CasoRuc {
  const char* ruc;
  bool estricto;  // ValidaRUC
  bool fuente;    // ValidaRUCFuente under a source other than "016"
};

TEST(RucValida, TablaDeCasos) {
  const std::vector<CasoRuc> casos = {
      {"20600000005", true, true},   // sum 28, remainder 6
      {"20123456786", true, true},   // sum 148, remainder 5
      {"10123456781", true, true},   // sum 143, remainder 0 -> digit 1
      {"20000000010", true, true},   // sum 12, remainder 1 -> digit 0
      {"20000000001", true, true},   // sum 10, remainder 10 -> digit 1
      {"20000000109", true, true},   // sum 13, remainder 2 -> digit 9
      {"15000000008", true, true},   // sum 25
      {"17000000001", true, true},   // sum 33, remainder 0
      {"16000000004", false, true},  // prefix 16 not admitted, digit right
      {"30000000007", false, true},  // sum 15, remainder 4
      // Wrong last character.
      {"20600000004", false, false},
      {"20600000006", false, false},
      {"20600000000", false, false},
      {"2060000000A", false, false},
      {"2060000000 ", false, false},
      {"10123456780", false, false},
      {"20000000011", false, false},
      // Non-digits in the body count as 0.
      {"20ABCDEFGH1", true, true},
      {"20-00000001", true, true},
      {"20 00000001", true, true},
      {"20ABCDEFGH2", false, false},
      // Lengths other than 11.
      {"2060000000", false, false},
      {"206000000050", false, false},
      {"206000000055", false, false},
      {"", false, false},
      {"2", false, false},
      // Blanks at the ends of the base shorten the rebuilt text.
      {" 0600000005", false, false},
      {"  600000005", false, false},
      {"           ", false, false},
  };
  const Sesion otra = SesionDeFuente("018");
  for (const auto& c : casos) {
    EXPECT_EQ(ValidaRUC(c.ruc), c.estricto) << "'" << c.ruc << "'";
    EXPECT_EQ(ValidaRUCFuente(c.ruc, otra), c.fuente) << "'" << c.ruc << "'";
  }
}

TEST(RucValida, BlancoEnPosicionDiezFallaConCualquierDigito) {
  const Sesion otra = SesionDeFuente("020");
  for (char d = '0'; d <= '9'; ++d) {
    const std::string ruc = std::string("200000000 ") + d;
    EXPECT_FALSE(ValidaRUC(ruc)) << ruc;
    EXPECT_FALSE(ValidaRUCFuente(ruc, otra)) << ruc;
    const std::string conBlancoInicial = std::string(" 000000000") + d;
    EXPECT_FALSE(ValidaRUCFuente(conBlancoInicial, otra)) << conBlancoInicial;
  }
}

TEST(RucValida, PrefijoSoloBajoLaFuente016) {
  struct Caso {
    const char* fuente;
    bool esperado;
  };
  const std::vector<Caso> casos = {
      {"016", false}, {"018", true}, {"006", true}, {"16", true}, {" 016", true}, {"", true},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ValidaRUCFuente("16000000004", SesionDeFuente(c.fuente)), c.esperado) << c.fuente;
    // Admitted prefixes pass under every source.
    EXPECT_TRUE(ValidaRUCFuente("20600000005", SesionDeFuente(c.fuente))) << c.fuente;
  }
  // A session without a source row tests no prefix.
  EXPECT_TRUE(ValidaRUCFuente("16000000004", Sesion{}));
  EXPECT_FALSE(ValidaRUCFuente("16000000005", Sesion{}));
}

TEST(RucValida, ArgumentoNoCambia) {
  const std::string ruc = "20600000005";
  std::string copia = ruc;
  EXPECT_TRUE(ValidaRUC(copia));
  EXPECT_TRUE(ValidaRUCFuente(copia, SesionDeFuente("016")));
  EXPECT_EQ(copia, ruc);
}

TEST(RucCalculaDigito, TablaDeCasos) {
  struct Caso {
    std::string base;
    const char* resultado;
    const char* baseDespues;
  };
  const std::vector<Caso> casos = {
      {"2060000000", "20600000005", "2060000000"},
      {"1012345678", "10123456781", "1012345678"},
      {"2000000001", "20000000010", "2000000001"},
      {"  2060000000  ", "20600000005", "2060000000"},
      {"", "", ""},
      {"     ", "", ""},
      {"5", "51", "5"},  // 5 x 2 = 10, remainder 10
      {"6", "60", "6"},  // 6 x 2 = 12, remainder 1
      {"A", "A1", "A"},  // sum 0, remainder 0
      // 17 characters take the whole weight table: sum 316, remainder 8.
      {"12345678901234567", "123456789012345673", "12345678901234567"},
      // Cut to 17 characters before trimming.
      {"1234567890123456789", "123456789012345673", "12345678901234567"},
      {" 1234567890123456789", "12345678901234563", "1234567890123456"},
      {"                 7", "", ""},
  };
  for (auto c : casos) {
    const std::string original = c.base;
    EXPECT_EQ(CalculaDigitoRUC(c.base), c.resultado) << "'" << original << "'";
    EXPECT_EQ(c.base, c.baseDespues) << "'" << original << "'";
  }
}

TEST(RucEntradaMala, TextosGrandesYBytesAltos) {
  const Sesion s = SesionDeFuente("016");
  std::string grande(1 << 20, '7');
  EXPECT_FALSE(ValidaRUC(grande));
  EXPECT_FALSE(ValidaRUCFuente(grande, s));
  std::string base = grande;
  const std::string r = CalculaDigitoRUC(base);
  EXPECT_EQ(base, std::string(17, '7'));
  // 7 x (sum of the weights, 74) = 518, remainder 1.
  EXPECT_EQ(r, std::string(17, '7') + "0");

  std::string altos;
  for (int b = 0x80; b <= 0xFF; ++b) altos.push_back(static_cast<char>(b));
  for (size_t i = 0; i + 11 <= altos.size(); ++i) {
    EXPECT_FALSE(ValidaRUC(altos.substr(i, 11)));
  }
  // High bytes in the body count as 0: 20 + ten of them = sum 10 -> digit 1.
  EXPECT_TRUE(ValidaRUCFuente("20\xA0\xFF\x80\xE9\xD1\x90\x81\xC7" "1", s));
  std::string b2 = altos;
  EXPECT_EQ(CalculaDigitoRUC(b2), altos.substr(0, 17) + "1");

  EXPECT_FALSE(ValidaRUC("20\t00000000"));
  EXPECT_TRUE(ValidaRUC("20\t00000001"));  // a TAB reads 0 and is not trimmed
  EXPECT_FALSE(ValidaRUC("2060000000\t"));
  std::string tab = "\t2060000000";
  EXPECT_EQ(CalculaDigitoRUC(tab), "\t20600000005");
}

// ---- fast path ------------------------------------------------------------------

// The check as the general steps read it: the first ten characters rebuilt
// by CalculaDigitoRUC must give back the whole text.
bool RucPorCalculo(const std::string& ruc, bool prefijo) {
  if (ruc.size() != 11) return false;
  const std::string p = ruc.substr(0, 2);
  if (prefijo && p != "10" && p != "15" && p != "20" && p != "17") return false;
  std::string base = ruc.substr(0, 10);
  return CalculaDigitoRUC(base) == ruc;
}

// Texts next to the ten-digit fast path: each base with every tricky byte at
// every position, blanks around, other lengths.
std::vector<std::string> RucsDificiles() {
  const std::string bytes = std::string(" 0/9:-.,+A\t") + "\x80\xB9\xFF\xD0\xA0" + std::string(1, '\0');
  std::vector<std::string> v;
  for (const char* base : {"20600000005", "10123456781", "20000000010", "16000000004", "17000000001",
                           "15000000008", "99999999999", "00000000000", "2060000000A"}) {
    const std::string b = base;
    v.push_back(b);
    v.push_back(" " + b);
    v.push_back(b + " ");
    v.push_back(b.substr(0, 10));
    v.push_back(" " + b.substr(0, 10));
    v.push_back(b.substr(0, 10) + " ");
    for (size_t i = 0; i < b.size(); ++i)
      for (char c : bytes) {
        std::string u = b;
        u[i] = c;
        v.push_back(u);
      }
  }
  v.push_back("");
  v.push_back(std::string(11, ' '));
  return v;
}

TEST(RucRapido, ComoElCalculoGeneral) {
  const Sesion estricta = SesionDeFuente("016");
  const Sesion otra = SesionDeFuente("003");
  for (const std::string& r : RucsDificiles()) {
    SCOPED_TRACE("[" + r + "]");
    EXPECT_EQ(ValidaRUC(r), RucPorCalculo(r, true));
    EXPECT_EQ(ValidaRUCFuente(r, estricta), RucPorCalculo(r, true));
    EXPECT_EQ(ValidaRUCFuente(r, otra), RucPorCalculo(r, false));
  }
}

// Eleven random digits, and every last digit after each base: the weighted
// sum read as one word agrees with the digit-by-digit sum.
TEST(RucRapido, CifrasAlAzarComoElCalculoGeneral) {
  std::mt19937 gen(11);
  const Sesion otra = SesionDeFuente("003");
  for (int i = 0; i < 3000; ++i) {
    std::string base(10, '0');
    for (char& c : base) c = static_cast<char>('0' + gen() % 10);
    int validos = 0;
    for (char d = '0'; d <= '9'; ++d) {
      const std::string r = base + d;
      const bool esperado = RucPorCalculo(r, false);
      ASSERT_EQ(ValidaRUCFuente(r, otra), esperado) << r;
      validos += esperado ? 1 : 0;
    }
    ASSERT_EQ(validos, 1) << base;
  }
}

}  // namespace
}  // namespace zev
