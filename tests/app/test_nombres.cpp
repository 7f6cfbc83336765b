/*
 * Checks the keyed name collection. Nuevo appends an item under the next generated key. A lookup
 * by key creates a missing item once and returns that same object afterwards. The IDs of the
 * collection and of its items keep their first assigned value. Keys are "nn" plus the running
 * count, padded to four digits. An append past 32767 items raises error 6 and leaves the
 * collection unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/nombres.h"
#include "platform/errors.h"

namespace zev {
namespace {

// Gathers the keys in collection order, so a whole sequence can be compared at once.
std::vector<std::string> Claves(const cNombres& col) {
  std::vector<std::string> r;
  for (const auto& n : col.Nombres()) r.push_back(n->ID());
  return r;
}

TEST(cNombresTest, NuevoNumbersKeysInInsertionOrder) {
  cNombres col;
  col.Nuevo("/a/x.txt");
  col.Nuevo("/a/y.txt");
  col.Nuevo("/b/");
  EXPECT_EQ(Claves(col), (std::vector<std::string>{"nn0001", "nn0002", "nn0003"}));
  std::vector<std::string> nombres;
  for (const auto& n : col.Nombres()) nombres.push_back(n->Nombre);
  EXPECT_EQ(nombres, (std::vector<std::string>{"/a/x.txt", "/a/y.txt", "/b/"}));
  EXPECT_EQ(col.Nombres("nn0002").Nombre, "/a/y.txt");
  EXPECT_EQ(col.Nombres().size(), 3u);
}

TEST(cNombresTest, MissingKeyCreatesTheItemOnce) {
  cNombres col;
  // A missing key is not an error: the lookup inserts an empty item under that key and returns a
  // reference to it.
  cNombre& a = col.Nombres("clave");
  EXPECT_EQ(a.ID(), "clave");
  EXPECT_EQ(a.Nombre, "");
  EXPECT_EQ(col.Nombres().size(), 1u);
  a.Nombre = "uno";
  EXPECT_EQ(&col.Nombres("clave"), &a);
  EXPECT_EQ(col.Nombres("clave").Nombre, "uno");
  EXPECT_EQ(col.Nombres().size(), 1u);
}

TEST(cNombresTest, IdIsWriteOnce) {
  cNombre n;
  EXPECT_EQ(n.ID(), "");
  n.ID("primero");
  n.ID("segundo");
  EXPECT_EQ(n.ID(), "primero");
  cNombres col;
  col.ID("");  // an empty first value still counts as set
  col.ID("otro");
  EXPECT_EQ(col.ID(), "");
  // An item's key cannot be changed afterwards either.
  col.Nombres("k").ID("cambiado");
  EXPECT_EQ(col.Nombres("k").ID(), "k");
}

TEST(cNombresTest, KeysWidenPastFourDigitsAndOverflowPast32767) {
  cNombres col;
  // Fills the collection to its limit, where the padding stops widening at four digits: the
  // 10000th item is nn10000 and the last is nn32767.
  for (int i = 0; i < 32767; ++i) col.Nuevo("n");
  const auto& items = col.Nombres();
  ASSERT_EQ(items.size(), 32767u);
  EXPECT_EQ(items[8].get()->ID(), "nn0009");
  EXPECT_EQ(items[9998]->ID(), "nn9999");
  EXPECT_EQ(items[9999]->ID(), "nn10000");
  EXPECT_EQ(items.back()->ID(), "nn32767");
  try {
    col.Nuevo("uno mas");
    FAIL() << "no overflow";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 6);
  }
  // The failed append left neither a new item nor a changed last item.
  EXPECT_EQ(col.Nombres().size(), 32767u);
  EXPECT_EQ(col.Nombres().back()->Nombre, "n");
}

}  // namespace
}  // namespace zev
