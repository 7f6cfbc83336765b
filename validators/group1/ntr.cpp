// Source "022": file 1 (12 fields) and file 2 (4 fields); lengths, required
// texts, one 8-character identity document, one e-mail address and dates.
// The length, required and date units are those of source "023".
#include <span>
#include <string>
#include <string_view>

#include "validators/group1/comun_osce.h"
#include "validators/validador.h"

namespace zev {

namespace {

using osce::Campo;
using osce::Exacto;
using osce::Maximo;
using osce::Mensaje;
using osce::Requerido;
using osce::UnaFecha;

constexpr std::string_view kEtiqueta = "ErrNtr";

constexpr Mensaje kM100{"|Longitud de dato errado  (max 100)."};
constexpr Mensaje kM100b{"|Longitud de dato errado (max 100) ."};
constexpr Mensaje kM150{"|Longitud de dato errado (max 150) ."};
constexpr Mensaje kM50{"|Longitud de dato errado  (max 50)."};
constexpr Mensaje kM30{"|Longitud de dato errado (max 30) ."};
constexpr Mensaje kM20{"|Longitud de dato errado (max 20) ."};
constexpr Mensaje kM15{"|Longitud de dato errado (max 15) ."};
constexpr Mensaje kM10{"|Longitud de dato errado (max 10) ."};
constexpr Mensaje kDni{"|Longitud de dato errado (DNI 8) ."};
constexpr Mensaje kNulo{"|Dato no puede ser nulo."};
constexpr Mensaje kCorreo{"|No es un correo con formato valido."};

constexpr int16_t kCampoCorreo = 8;  // of file 1

constexpr Campo kArchivo1[] = {
    {{Maximo(100, kM100), Requerido(kNulo)}},  // 1
    {{Maximo(50, kM50), Requerido(kNulo)}},    // 2
    {{Maximo(100, kM100), Requerido(kNulo)}},  // 3
    {{Exacto(8, kDni), Requerido(kNulo)}},     // 4 identity document
    {{UnaFecha()}},                            // 5
    {{Maximo(150, kM150), Requerido(kNulo)}},  // 6
    {{Maximo(10, kM10), Requerido(kNulo)}},    // 7
    {{Maximo(30, kM30)}},                      // 8 e-mail, optional: see CorreoInvalido
    {{Maximo(150, kM150), Requerido(kNulo)}},  // 9
    {{Maximo(20, kM20), Requerido(kNulo)}},    // 10
    {{UnaFecha()}},                            // 11
    {{Maximo(20, kM20), Requerido(kNulo)}},    // 12
};

constexpr Campo kArchivo2[] = {
    {{Maximo(100, kM100b), Requerido(kNulo)}},  // 1
    {{Maximo(100, kM100b), Requerido(kNulo)}},  // 2
    {{Maximo(15, kM15), Requerido(kNulo)}},     // 3
    {{UnaFecha()}},                             // 4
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
  const osce::Llamada ll{kEtiqueta, nArchivo, nLinea, nCampo};
  std::string linea = osce::ValidaPorTabla(ctx, tabla, ll, aCampos);
  if (!linea.empty() || nArchivo != 1 || nCampo != kCampoCorreo) return linea;

  std::string vacio;
  const std::string& valor = osce::ValorCampo(aCampos, nCampo, vacio);
  if (CorreoInvalido(valor)) return osce::LineaError(ll, kCorreo, valor);
  return {};
}

}  // namespace zev
