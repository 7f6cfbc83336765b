// What the validator of source(s) 032 and 033 keeps across the calls of one run.
#pragma once

namespace zev {

struct EstadoValores {};

}  // namespace zev
