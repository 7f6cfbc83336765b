// What the validator of source "027" keeps across the calls of one run:
// nothing, since every field is judged on its own text, the declarant's RUC,
// the catalogue and today's date.
#pragma once

namespace zev {

struct EstadoOsng {};

}  // namespace zev
