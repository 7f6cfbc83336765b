// What the validator of source "031" keeps across the calls of one run.
#pragma once
#include <cstddef>
#include <deque>
#include <string>

namespace zev {

// The related record split on "|". Every field of a line is called with the
// same related record, so it is split once per record, not once per field,
// and only up to the last field read: a record of many fields costs no more
// than the fields read of it.
struct EstadoBF {
  // Field n (from 1) of `sRelacionado`; "" past its end. The field stays
  // where it is while the record does.
  const std::string& Relacionado(const std::string& sRelacionado, long n);

 private:
  std::string texto_;               // the record split last
  std::deque<std::string> campos_;  // its first fields, as far as split
  size_t partidos_ = 0;             // fields of texto_ in campos_
  size_t siguiente_ = 0;            // where the field after them starts in texto_
  bool entero_ = false;             // every field of texto_ is in campos_
  bool partido_ = false;
};

}  // namespace zev
