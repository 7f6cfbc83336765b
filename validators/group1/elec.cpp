// Source "006": its field checks are not written yet, so every field passes.
#include "validators/validador.h"

namespace zev {

std::string Valida_ELEC(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&) { return {}; }

}  // namespace zev
