// Source "022": file 1 (12 fields) and file 2 (4 fields); lengths, required
// texts, one 8-character identity document, one e-mail address and dates.
// The length, required and date units are those of source "023".
#include <span>
#include <string>
#include <string_view>

#include "validators/comun.h"
#include "validators/group1/reglas_campo.h"
#include "validators/validador.h"

namespace zev {

namespace {

using reglas::Campo;
using reglas::Exacto;
using reglas::FechaMDY;
using reglas::kCorreo;
using reglas::kL100;
using reglas::kL50;
using reglas::kNulo;
using reglas::Maximo;
using reglas::Mensaje;
using reglas::Requerido;
using reglas::Texto;

constexpr std::string_view kEtiqueta = "ErrNtr";

constexpr Mensaje kM100b{"|Longitud de dato errado (max 100) ."};
constexpr Mensaje kM150{"|Longitud de dato errado (max 150) ."};
constexpr Mensaje kM30{"|Longitud de dato errado (max 30) ."};
constexpr Mensaje kM20{"|Longitud de dato errado (max 20) ."};
constexpr Mensaje kM15{"|Longitud de dato errado (max 15) ."};
constexpr Mensaje kM10{"|Longitud de dato errado (max 10) ."};
constexpr Mensaje kDni{"|Longitud de dato errado (DNI 8) ."};

constexpr int16_t kCampoCorreo = 8;  // of file 1

constexpr Campo kArchivo1[] = {
    Texto(100, kL100),                      // 1
    Texto(50, kL50),                        // 2
    Texto(100, kL100),                      // 3
    {{Exacto(8, kDni), Requerido(kNulo)}},  // 4 identity document
    FechaMDY(),                             // 5
    Texto(150, kM150),                      // 6
    Texto(10, kM10),                        // 7
    {{Maximo(30, kM30)}},                   // 8 e-mail, optional: see CorreoInvalido
    Texto(150, kM150),                      // 9
    Texto(20, kM20),                        // 10
    FechaMDY(),                             // 11
    Texto(20, kM20),                        // 12
};

constexpr Campo kArchivo2[] = {
    Texto(100, kM100b),  // 1
    Texto(100, kM100b),  // 2
    Texto(15, kM15),     // 3
    FechaMDY(),          // 4
};

// Not empty (blanks count as text here) and no "@" from the second
// character on.
bool CorreoInvalido(const std::string& valor) {
  return !valor.empty() && valor.find('@', 1) == std::string::npos;
}

}  // namespace

std::string Valida_NTR(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                       std::vector<std::string>& aCampos) {
  std::span<const Campo> tabla;
  if (nArchivo == 1) {
    tabla = kArchivo1;
  } else if (nArchivo == 2) {
    tabla = kArchivo2;
  } else {
    return {};
  }
  const Llamada ll{kEtiqueta, nArchivo, nLinea, nCampo};
  std::string linea = reglas::ValidaPorTabla(ctx, tabla, ll, aCampos);
  if (!linea.empty() || nArchivo != 1 || nCampo != kCampoCorreo) return linea;

  const std::string& valor = ValorCampo(aCampos, nCampo);
  if (CorreoInvalido(valor)) return reglas::LineaError(ll, kCorreo, valor);
  return {};
}

}  // namespace zev
