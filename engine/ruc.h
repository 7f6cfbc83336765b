// RUC check: length, type prefix and modulo-11 check digit.
#pragma once
#include <string>
#include <string_view>

#include "engine/sesion.h"

namespace zev {

// The base cut to 17 characters and trimmed of blanks (written back into
// `base`), followed by its check digit; "" for an empty base.
std::string CalculaDigitoRUC(std::string& base);

// Strict check: 11 characters, prefix 10/15/17/20, right check digit.
bool ValidaRUC(std::string_view ruc);

// As ValidaRUC, but the prefix is tested only while the signed-in source
// (aFuente(1)) is "016".
bool ValidaRUCFuente(std::string_view ruc, const Sesion& sesion);

}  // namespace zev
