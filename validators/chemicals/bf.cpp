// Source "031": its field checks are not written yet, so every field passes.
#include "validators/validador.h"

namespace zev {

std::string Valida_BF_Campo(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&, std::string&,
                            int16_t&, int16_t&) {
  return {};
}

}  // namespace zev
