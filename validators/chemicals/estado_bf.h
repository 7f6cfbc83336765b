// What the validator of source(s) 031 keeps across the calls of one run.
#pragma once

namespace zev {

struct EstadoBF {};

}  // namespace zev
