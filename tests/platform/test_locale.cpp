/*
 * Tests AlmacenLocale, which keeps two date settings per LCID: the date separator and the short
 * date format. They are read with GetLocaleInfo and written with SetLocaleInfo. A default store
 * takes its seed from the first non-empty of LC_ALL, LC_TIME and LANG. The EntornoLocale fixture
 * saves those three variables before each test and puts them back after it, so cases can change
 * them freely. Further tests cover the user's store, a fixed store, and a failing store reached
 * through the base class.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "platform/so/escritorio.h"
#include "tests/support/locale_fijo.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

// Sets LC_ALL, LC_TIME and LANG for one test and puts the old values back.
class EntornoLocale : public ::testing::Test {
 protected:
  // These names are indexed in step with antes_.
  static constexpr const char* kVariables[3] = {"LC_ALL", "LC_TIME", "LANG"};

  // An unset variable leaves its slot empty, so TearDown unsets it instead of setting it to an
  // empty string.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* v = std::getenv(kVariables[i]);
      if (v != nullptr) antes_[i] = v;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) Pon(kVariables[i], antes_[i]);
  }
  // Unset and set-but-empty are kept apart because the cases test both. The 1 passed to setenv
  // overwrites any current value.
  static void Pon(const char* variable, const std::optional<std::string>& valor) {
    if (valor) {
      setenv(variable, valor->c_str(), 1);
    } else {
      unsetenv(variable);
    }
  }

 private:
  std::optional<std::string> antes_[3];
};

std::string Lee(const AlmacenLocale& l, int item) {
  std::string v = "sin leer";
  // If the read fails, EXPECT_TRUE reports it and "sin leer" comes back, so the following
  // comparison fails visibly as well.
  EXPECT_TRUE(l.GetLocaleInfo(l.GetUserDefaultLCID(), item, v));
  return v;
}

TEST_F(EntornoLocale, SemillaDelEntorno) {
  using V = std::optional<std::string>;
  struct Caso {
    V lcAll, lcTime, lang;
    std::string separador, formato;
  };
  // C, POSIX, C.UTF-8, empty and unset all give MM/dd/yyyy. en_US and es_US give M/d/yyyy, German
  // locales use dots, and the other languages, even a bare "es", give dd/MM/yyyy. An empty LC_ALL
  // is skipped, so LC_TIME decides, while "C" in LC_ALL outranks LC_TIME.
  const std::vector<Caso> casos = {
      {{}, {}, {}, "/", "MM/dd/yyyy"},
      {"", "", "", "/", "MM/dd/yyyy"},
      {{}, {}, "C", "/", "MM/dd/yyyy"},
      {{}, {}, "POSIX", "/", "MM/dd/yyyy"},
      {{}, {}, "C.UTF-8", "/", "MM/dd/yyyy"},
      {{}, {}, "en_US.UTF-8", "/", "M/d/yyyy"},
      {{}, {}, "es_US.UTF-8", "/", "M/d/yyyy"},
      {{}, {}, "es_PE.UTF-8", "/", "dd/MM/yyyy"},
      {{}, {}, "es_ES@euro", "/", "dd/MM/yyyy"},
      {{}, {}, "pt_BR", "/", "dd/MM/yyyy"},
      {{}, {}, "fr_FR.ISO-8859-1", "/", "dd/MM/yyyy"},
      {{}, {}, "en_GB.UTF-8", "/", "dd/MM/yyyy"},
      {{}, {}, "de_DE.UTF-8", ".", "dd.MM.yyyy"},
      {{}, {}, "de_AT@euro", ".", "dd.MM.yyyy"},
      {{}, {}, "es", "/", "dd/MM/yyyy"},
      // The first non-empty of LC_ALL, LC_TIME, LANG rules.
      {{}, "de_DE.UTF-8", "en_US.UTF-8", ".", "dd.MM.yyyy"},
      {"", "en_US.UTF-8", "es_PE.UTF-8", "/", "M/d/yyyy"},
      {"es_PE.UTF-8", "en_US.UTF-8", "de_DE", "/", "dd/MM/yyyy"},
      {"C", "de_DE.UTF-8", {}, "/", "MM/dd/yyyy"},
  };
  for (const Caso& c : casos) {
    Pon("LC_ALL", c.lcAll);
    Pon("LC_TIME", c.lcTime);
    Pon("LANG", c.lang);
    // A fresh store is built for each case after its variables are set.
    const AlmacenLocale l;
    SCOPED_TRACE(c.lcAll.value_or("-") + " " + c.lcTime.value_or("-") + " " + c.lang.value_or("-"));
    EXPECT_EQ(Lee(l, LOCALE_SDATE), c.separador);
    EXPECT_EQ(Lee(l, LOCALE_SSHORTDATE), c.formato);
  }
}

// Where the system keeps no date items for its user (POSIX), the user's
// store is the program's own, seeded as the default one.
TEST_F(EntornoLocale, DelUsuarioSinAjustesDelSistemaEsElAlmacenPropio) {
  // The test is skipped when the system keeps these items for its user.
  if (so::HayLocaleDelUsuario()) GTEST_SKIP() << "the system keeps them";
  Pon("LC_ALL", "de_DE.UTF-8");
  // The user's store shares the default LCID and the environment seed. Still, a write to it does
  // not show in the separately built store otro, and a foreign LCID is refused.
  AlmacenLocale u{AlmacenLocale::DelUsuario{}};
  const AlmacenLocale otro;
  EXPECT_EQ(u.GetUserDefaultLCID(), otro.GetUserDefaultLCID());
  EXPECT_EQ(Lee(u, LOCALE_SDATE), ".");
  EXPECT_EQ(Lee(u, LOCALE_SSHORTDATE), "dd.MM.yyyy");
  EXPECT_TRUE(u.SetLocaleInfo(u.GetUserDefaultLCID(), LOCALE_SSHORTDATE, "MM/dd/yyyy"));
  EXPECT_EQ(Lee(u, LOCALE_SSHORTDATE), "MM/dd/yyyy");
  EXPECT_EQ(Lee(otro, LOCALE_SSHORTDATE), "dd.MM.yyyy");
  EXPECT_FALSE(u.SetLocaleInfo(u.GetUserDefaultLCID() + 1, LOCALE_SDATE, "/"));
}

// The separator and the format are stored apart. Setting the format again does not bring back the
// separator, which stays "/".
TEST(AlmacenLocale, LeeYEscribeSusDosAjustes) {
  AlmacenLocale l = test::LocaleFijo("-", "dd-MM-yyyy");
  const int32_t lcid = l.GetUserDefaultLCID();
  EXPECT_EQ(Lee(l, LOCALE_SDATE), "-");
  EXPECT_EQ(Lee(l, LOCALE_SSHORTDATE), "dd-MM-yyyy");

  EXPECT_TRUE(l.SetLocaleInfo(lcid, LOCALE_SDATE, "/"));
  EXPECT_TRUE(l.SetLocaleInfo(lcid, LOCALE_SSHORTDATE, "MM/dd/yyyy"));
  EXPECT_EQ(Lee(l, LOCALE_SDATE), "/");
  EXPECT_EQ(Lee(l, LOCALE_SSHORTDATE), "MM/dd/yyyy");

  // Restoring the format leaves the separator as it was forced.
  EXPECT_TRUE(l.SetLocaleInfo(lcid, LOCALE_SSHORTDATE, "dd-MM-yyyy"));
  EXPECT_EQ(Lee(l, LOCALE_SDATE), "/");
  EXPECT_EQ(Lee(l, LOCALE_SSHORTDATE), "dd-MM-yyyy");
}

TEST(AlmacenLocale, FallosDejanTodoComoEstaba) {
  // Called as the program calls the store, through the base class: a store
  // that fails stands in for it.
  test::LocaleQueFalla falla(test::LocaleFijo("/", "dd/MM/yyyy"));
  // Calls go through an AlmacenLocale reference, so the failing store's behaviour applies as it
  // would in the program.
  AlmacenLocale& l = falla;
  const int32_t lcid = l.GetUserDefaultLCID();
  struct Caso {
    int32_t lcid;
    int item;
  };
  const std::vector<Caso> ajenos = {
      {lcid + 1, LOCALE_SDATE}, {0, LOCALE_SSHORTDATE}, {lcid, 30}, {lcid, 0}, {lcid, -1}};
  for (const Caso& c : ajenos) {
    SCOPED_TRACE(std::to_string(c.lcid) + " " + std::to_string(c.item));
    std::string v = "intacto";
    EXPECT_FALSE(l.GetLocaleInfo(c.lcid, c.item, v));
    EXPECT_EQ(v, "intacto");
    EXPECT_FALSE(l.SetLocaleInfo(c.lcid, c.item, "x"));
  }

  // Reads now fail without touching v, while writes still succeed. The "." written here is the
  // value checked at the end.
  falla.fallarLecturas = true;
  std::string v = "intacto";
  EXPECT_FALSE(l.GetLocaleInfo(lcid, LOCALE_SDATE, v));
  EXPECT_FALSE(l.GetLocaleInfo(lcid, LOCALE_SSHORTDATE, v));
  EXPECT_EQ(v, "intacto");
  EXPECT_TRUE(l.SetLocaleInfo(lcid, LOCALE_SDATE, "."));  // writes still work
  falla.fallarLecturas = false;

  // Failed writes keep both earlier values: "." from before and the format the store was built
  // with.
  falla.fallarEscrituras = true;
  EXPECT_FALSE(l.SetLocaleInfo(lcid, LOCALE_SDATE, "/"));
  EXPECT_FALSE(l.SetLocaleInfo(lcid, LOCALE_SSHORTDATE, "MM/dd/yyyy"));
  EXPECT_EQ(Lee(l, LOCALE_SDATE), ".");
  EXPECT_EQ(Lee(l, LOCALE_SSHORTDATE), "dd/MM/yyyy");
}

}  // namespace
}  // namespace zev
