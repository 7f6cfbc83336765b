/*
 * Checks Catalogo's lookups against plain row scans, first on fixed records and then on 300 random
 * catalogues. The fixed records cover a later block of a code, exact comparison of values and a
 * record with no value.
 */
#include "engine/catalogo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zev {
namespace {

// The lookups as row scans, for comparison.
bool PrimerBloqueEscaneado(const Catalogo& c, const std::string& t, const std::string& v) {
  bool enTabla = false;
  // Written as k + 1 < Filas() so that a catalogue with no rows runs no loop instead of wrapping.
  // Only rows 1 to Filas() - 2 are read.
  for (size_t k = 1; k + 1 < c.Filas(); ++k) {
    if (c(k, 0) == t) {
      if (c(k, 1) == v) return true;
      enTabla = true;
    } else if (enTabla) {
      // The first row of another code ends the first block. With 001/1, 001/2, 002/1, 001/3, value
      // 3 is past 002, so the answer is false.
      return false;
    }
  }
  return false;
}

bool TablaEscaneada(const Catalogo& c, const std::string& t, const std::string& v) {
  for (size_t k = 1; k + 1 < c.Filas(); ++k)
    if (c(k, 0) == t && c(k, 1) == v) return true;
  return false;
}

TEST(Catalogo, BloquesYTablaComoLosRecorridos) {
  const Catalogo vacio;
  EXPECT_FALSE(vacio.TieneTabla("001"));
  EXPECT_FALSE(vacio.EnTabla("001", "1"));

  Catalogo c;
  c.Carga({{"001", "1", "uno"}, {"001", "2"}, {"002", "1"}, {"001", "3"}, {"003", " 4"}, {"003"}});
  EXPECT_TRUE(c.EnPrimerBloque("001", "2"));
  EXPECT_FALSE(c.EnPrimerBloque("001", "3"));  // a later block of the same code
  EXPECT_TRUE(c.EnTabla("001", "3"));
  EXPECT_FALSE(c.EnTabla("001", "4"));
  EXPECT_FALSE(c.EnTabla("003", "4"));  // exact comparison
  EXPECT_TRUE(c.EnTabla("003", ""));    // a record without a value
  EXPECT_FALSE(c.TieneTabla("004"));

  // Random catalogues of few codes and values, against the scans.
  std::mt19937 azar(7);
  const std::vector<std::string> codigos = {"001", "002", "01", ""};
  const std::vector<std::string> valores = {"1", "2", "01", " 1", ""};
  for (int ronda = 0; ronda < 300; ++ronda) {
    // Zero to 11 records per round, so empty catalogues are tried too.
    std::vector<std::vector<std::string>> registros(azar() % 12);
    // Near-equal strings such as "01", " 1" and "" make the lookups compare exactly.
    for (auto& r : registros) r = {codigos[azar() % codigos.size()], valores[azar() % valores.size()]};
    c.Carga(registros);
    for (const auto& t : codigos)
      for (const auto& v : valores) {
        EXPECT_EQ(c.EnPrimerBloque(t, v), PrimerBloqueEscaneado(c, t, v)) << ronda << " " << t << " " << v;
        EXPECT_EQ(c.EnTabla(t, v), TablaEscaneada(c, t, v)) << ronda << " " << t << " " << v;
      }
  }
}

}  // namespace
}  // namespace zev
