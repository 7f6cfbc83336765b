#pragma once
#include <string_view>

namespace zev {

// Wildcard match of a file name: "?" exactly one character, "*" any run,
// letter case ignored (CP1252 letters included). No recursion.
bool CoincideComodin(std::string_view nombre, std::string_view patron);

}  // namespace zev
