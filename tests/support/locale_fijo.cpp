/*
 * Sets the date separator and short date format of the user's default locale in a fresh store; a
 * refused write fails the test.
 */
#include "tests/support/locale_fijo.h"

#include <gtest/gtest.h>

namespace zev::test {

AlmacenLocale LocaleFijo(const std::string& separador, const std::string& formatoCorto) {
  AlmacenLocale l;
  const int32_t lcid = l.GetUserDefaultLCID();
  EXPECT_TRUE(l.SetLocaleInfo(lcid, LOCALE_SDATE, separador));
  EXPECT_TRUE(l.SetLocaleInfo(lcid, LOCALE_SSHORTDATE, formatoCorto));
  return l;
}

}  // namespace zev::test
