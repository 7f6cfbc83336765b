// What the validator of source(s) 027 keeps across the calls of one run.
#pragma once

namespace zev {

struct EstadoOsng {};

}  // namespace zev
