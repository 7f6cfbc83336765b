// Source "032": its field checks are not written yet, so every field passes.
#include "validators/validador.h"

namespace zev {

std::string Valida_SMV1(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_SMV2(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_SMV3(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_SMV4(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_SMV5(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }
std::string Valida_SMV6(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&) { return {}; }

}  // namespace zev
