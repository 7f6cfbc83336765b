// Structure-driven field checks: each column of a record is judged by its
// format entry (type, null flag, length or catalogue table, sign flag, name).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sesion.h"
#include "platform/fecha.h"

namespace zev {

class TablasParametro;

// What a field check reads and writes besides the value.
struct ContextoCampo {
  const Sesion& sesion;             // aFuente(1) (the concept) and sRucUsuario
  TablasParametro* tablas = nullptr;  // catalogue of the "PA" columns
  int16_t iPrimerCampo = 0;  // 1 while the first column of a record is checked
  int16_t iTipoDoc06 = 0;    // set by "CN" when a document type is "06"

  // The concept as a number ("016" -> 16; -1 when not three digits), read
  // once: it does not change while records are checked.
  int Concepto() const {
    if (concepto_ == -2) {
      const std::string& c = sesion.Fuente(1);
      concepto_ = c.size() == 3 && c[0] >= '0' && c[0] <= '9' && c[1] >= '0' && c[1] <= '9' && c[2] >= '0' &&
                          c[2] <= '9'
                      ? (c[0] - '0') * 100 + (c[1] - '0') * 10 + (c[2] - '0')
                      : -1;
    }
    return concepto_;
  }

  mutable int concepto_ = -2;  // cache of Concepto(); -2 = not read yet
};

// A format entry cut once: "DE00151ctd_bienes" -> type "DE", null flag 0,
// length 15, sign 1, name "ctd_bienes". An entry whose positions 3, 4-6 or 7
// are not digits keeps `valida` false; checking a value against it raises
// run-time error 13 naming the entry.
struct FormatoCampo {
  std::string entrada;
  std::string tipoNulo;  // positions 1-3
  std::string longitudTexto;  // positions 4-6 (the catalogue table for "PA")
  std::string signoTexto;     // position 7
  std::string nombre;         // positions 8 on
  int nulo = 0;
  int longitud = 0;
  int signo = 0;
  bool valida = false;

  static FormatoCampo Analiza(std::string_view entrada);
};

// Error code of a (trimmed) value under its format entry; 0 = valid.
int16_t ValidaCampo(ContextoCampo& ctx, std::string_view tipoNulo, std::string_view longitud,
                    std::string_view valor, std::string_view signo, std::string_view nombre);
// The same on a pre-cut entry (the field loop's fast path).
int16_t ValidaCampo(ContextoCampo& ctx, const FormatoCampo& formato, std::string_view valor);

int16_t ValidaNumeroVariable(const ContextoCampo& ctx, std::string_view valor, int longitud);
int16_t ValidaNumeroFijo(ContextoCampo& ctx, std::string_view valor, int longitud, std::string_view nombre);
int16_t ValidaCharFijo(std::string_view valor, int longitud);
int16_t ValidaFechaCampo(const ContextoCampo& ctx, std::string_view valor);
int16_t ValidaDecimal(const ContextoCampo& ctx, std::string_view valor, int longitud, int signo,
                      std::string_view nombre);
int16_t ValidaVarchar(std::string_view valor, int longitud);
int16_t ValidaVarcharProducto(std::string_view valor, int longitud);
int16_t ValidaHora(std::string_view valor);
int16_t ValidaEntero(const ContextoCampo& ctx, std::string_view valor, int signo);

// 2 only digits (or nothing counted), 1 no digit, 0 digits and others.
int16_t TipoContenido(std::string_view valor);
int16_t CaracteresValidos(std::string_view valor);
int16_t CaracteresValidosAmplio(std::string_view valor);
// 0, 1 or 40; the concept decides whether a leading "-" passes.
int16_t SoloDigitos(std::string_view concepto, std::string_view valor);
int16_t CaracteresNombreValidos(std::string_view valor);

// Text of an error code given as text ("1".."55"); "" for anything else.
const std::string& DescripcionError(std::string_view codigo);
std::string DescripcionError(int codigo);
// Column description of a whole format entry, as the constancia prints it.
std::string DescripcionFormato(std::string_view concepto, std::string_view entrada);

// Last day of the month of a date text; {0,0,0} when it is no date.
Fecha UltimoDiaMes(std::string_view fecha);

}  // namespace zev
