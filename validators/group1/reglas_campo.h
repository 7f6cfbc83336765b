// Table-driven check units of the field validators of sources "006", "022",
// "023", "024" and "028": each field has a short list of rules run in order;
// the first failing rule gives the field's error line.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sesion.h"
#include "platform/reloj.h"
#include "validators/comun.h"
#include "validators/validador.h"

namespace zev::reglas {

// A message of the system and whether the value follows it.
struct Mensaje {
  const char* texto = "";
  bool conValor = false;
};

// Messages several of the sources have in common.
inline constexpr Mensaje kL10{"|Longitud de dato errado  (max 10)."};
inline constexpr Mensaje kL15{"|Longitud de dato errado  (max 15)."};
inline constexpr Mensaje kL20{"|Longitud de dato errado  (max 20)."};
inline constexpr Mensaje kL40{"|Longitud de dato errado  (max 40)."};
inline constexpr Mensaje kL50{"|Longitud de dato errado  (max 50)."};
inline constexpr Mensaje kL100{"|Longitud de dato errado  (max 100)."};
inline constexpr Mensaje kL15V{"|Longitud de dato errado  (max 15). Valor : ", true};
inline constexpr Mensaje kLargoV{"|Longitud de dato errado. Valor : ", true};
inline constexpr Mensaje kNulo{"|Dato no puede ser nulo."};
inline constexpr Mensaje kNumeroValido{"|Dato no es valor numerico valido. Valor : ", true};
inline constexpr Mensaje kRucVacio{"|Nro RUC no puede ser vacio. Valor : ", true};
inline constexpr Mensaje kRucInvalido{"|Nro RUC invalido. Valor : ", true};
inline constexpr Mensaje kCorreo{"|No es un correo con formato valido."};

// The date unit's messages, in the order of its tests.
inline constexpr Mensaje kNoEsFecha{MensajeFecha(PasoFecha::NoEsFecha), true};
inline constexpr Mensaje kFechaDia{MensajeFecha(PasoFecha::Mes), true};
inline constexpr Mensaje kFechaMes{MensajeFecha(PasoFecha::Dia), true};
inline constexpr Mensaje kFechaFutura{MensajeFecha(PasoFecha::Futura), true};
inline constexpr Mensaje kFechaFormato{MensajeFecha(PasoFecha::Formato), true};

enum class Prueba : uint8_t {
  Ninguna,           // end of the field's rules
  LargoMayor,        // length above n
  LargoDistinto,     // length other than n
  Vacio,             // trimmed value empty
  LargoMayorOVacio,  // length above n, or trimmed value empty
  DistintoUsuario,   // value other than the signed-in RUC (exact)
  RucInvalido,       // ValidaRUC refuses the value
  PeriodoAjeno,      // not a valid "YYYYMM" period equal to the period under validation
  NoNumero,          // ValidaNumero refuses the value (options in `opciones`, n decimals)
  FueraDeRango,      // the value read as a number below 1 or above n
  Caracteres,        // the trimmed value holds a character outside the classes in `opciones`
  SinArroba,         // trimmed value not empty and no "@" from the second character on
  Fecha,             // the date unit, with its own five messages
};

// `opciones` of NoNumero.
inline constexpr uint8_t kPunto = 1, kComa = 2, kMenos = 4;
// `opciones` of Caracteres.
inline constexpr uint8_t kMayusculas = 1, kMinusculas = 2, kDigitos = 4, kBlanco = 8;

struct Regla {
  Prueba prueba = Prueba::Ninguna;
  int16_t n = 0;
  uint8_t opciones = 0;
  Mensaje mensaje{};
};

// The rules of one field, in order; the unused places stay Ninguna.
struct Campo {
  Regla reglas[3];
};

// The units as they appear in the field tables.
constexpr Regla Maximo(int16_t n, Mensaje m) { return {Prueba::LargoMayor, n, 0, m}; }
constexpr Regla Exacto(int16_t n, Mensaje m) { return {Prueba::LargoDistinto, n, 0, m}; }
constexpr Regla Requerido(Mensaje m) { return {Prueba::Vacio, 0, 0, m}; }
constexpr Regla Numero(uint8_t opciones, int16_t decimales, Mensaje m) {
  return {Prueba::NoNumero, decimales, opciones, m};
}
constexpr Regla UnaFecha() { return {Prueba::Fecha, 0, 0, {}}; }

// Fields made of one common pattern: a text of at most n characters that is
// not blank; a month-first date.
constexpr Campo Texto(int16_t n, Mensaje largo) { return {{Maximo(n, largo), Requerido(kNulo)}}; }
constexpr Campo FechaMDY() { return {{UnaFecha()}}; }
// The signed-in RUC: blank, then any other text (well-formed or not), then a
// signed-in RUC that the RUC check refuses.
constexpr Campo RucInformante(Mensaje vacio, Mensaje ajeno, Mensaje invalido) {
  return {{Requerido(vacio), {Prueba::DistintoUsuario, 0, 0, ajeno}, {Prueba::RucInvalido, 0, 0, invalido}}};
}

// The error line of message m, followed by the value when m asks for it.
std::string LineaError(const Llamada& ll, const Mensaje& m, std::string_view valor);

// The rules of the field of nCampo in a table of fields numbered from 1;
// null when the table has no such field.
const Campo* CampoDe(std::span<const Campo> tabla, int16_t nCampo);

// The date unit on a month-first date: the failing message, or null. A date
// that reaches the comparison with today is rewritten by FechaJuliana.
const Mensaje* PruebaFecha(std::string& valor, const Reloj& reloj);

// Runs the field's rules on the value; the error line of the first failing
// one, else "".
std::string AplicaReglas(const Campo& campo, std::string& valor, const Sesion& sesion, const Reloj& reloj,
                         const Llamada& ll);

// One call of a table-driven validator once its file is chosen: the rules
// of field ll.nCampo of `tabla` on that field; "" for a field the table lacks.
std::string ValidaPorTabla(const ContextoValidador& ctx, std::span<const Campo> tabla, const Llamada& ll,
                           std::vector<std::string>& aCampos);

}  // namespace zev::reglas
