// A user locale store with the date settings a test chooses.
#pragma once
#include <string>

#include "platform/locale.h"

namespace zev::test {

// A store holding `separador` and `formatoCorto`, whatever the environment
// says.
AlmacenLocale LocaleFijo(const std::string& separador, const std::string& formatoCorto);

}  // namespace zev::test
