// What the validator of source "031" keeps across the calls of one run.
#pragma once
#include <string>
#include <vector>

namespace zev {

// The related record split on "|". Every field of a line is called with the
// same related record, so it is split once per record, not once per field.
struct EstadoBF {
  // Fields of `sRelacionado` (field n at index n - 1).
  const std::vector<std::string>& Relacionado(const std::string& sRelacionado);

 private:
  std::string texto_;                 // the record split last
  std::vector<std::string> campos_;   // its fields
  bool partido_ = false;
};

}  // namespace zev
