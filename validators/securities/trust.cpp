// Source "033": its field checks are not written yet, so every field passes.
#include "validators/validador.h"

namespace zev {

std::string Valida_TRUST1(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_TRUST2(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_TRUST3(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_TRUST4(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_TRUST5(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }

}  // namespace zev
