#include "platform/comodin.h"

#include "platform/vb.h"

namespace zev {

// Greedy match: on a mismatch after a "*", the "*" takes one more character
// and matching resumes just after it. Only the latest "*" needs a restart
// point, because an earlier one can never be forced to take more.
bool CoincideComodin(std::string_view nombre, std::string_view patron) {
  size_t n = 0, p = 0;
  size_t estrella = std::string_view::npos;  // position of the last '*' seen
  size_t reanuda = 0;                        // name position that '*' reaches
  while (n < nombre.size()) {
    if (p < patron.size() && patron[p] == '*') {
      estrella = p++;
      reanuda = n;
    } else if (p < patron.size() &&
               (patron[p] == '?' || MayusculaCp1252(patron[p]) == MayusculaCp1252(nombre[n]))) {
      ++p;
      ++n;
    } else if (estrella != std::string_view::npos) {
      p = estrella + 1;
      n = ++reanuda;
    } else {
      return false;
    }
  }
  while (p < patron.size() && patron[p] == '*') ++p;
  return p == patron.size();
}

}  // namespace zev
