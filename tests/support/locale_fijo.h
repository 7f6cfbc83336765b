// User locale stores for tests: one with the date settings a test chooses,
// one whose reads or writes fail.
#pragma once
#include <cstdint>
#include <string>

#include "platform/locale.h"

namespace zev::test {

// A store holding `separador` and `formatoCorto`, whatever the environment
// says.
AlmacenLocale LocaleFijo(const std::string& separador, const std::string& formatoCorto);

// A store whose reads (GetLocaleInfo) or writes (SetLocaleInfo) fail, value
// untouched, while the test says so; otherwise the store it was made from.
class LocaleQueFalla : public AlmacenLocale {
 public:
  explicit LocaleQueFalla(const AlmacenLocale& base) : AlmacenLocale(base) {}

  bool GetLocaleInfo(int32_t lcid, int item, std::string& valor) const override {
    return !fallarLecturas && AlmacenLocale::GetLocaleInfo(lcid, item, valor);
  }
  bool SetLocaleInfo(int32_t lcid, int item, const std::string& valor) override {
    return !fallarEscrituras && AlmacenLocale::SetLocaleInfo(lcid, item, valor);
  }

  bool fallarLecturas = false;
  bool fallarEscrituras = false;
};

}  // namespace zev::test
