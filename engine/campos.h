// Structure-driven field checks: each column of a record is judged by its
// format entry (type, null flag, length or catalogue table, sign flag, name).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/sesion.h"
#include "platform/fecha.h"

namespace zev {

class TablasParametro;

// A concept code as a number ("016" -> 16); -1 for anything that is not
// exactly three digits, so that it matches no concept.
inline int NumeroConcepto(std::string_view c) {
  auto cifra = [](char x) { return x >= '0' && x <= '9'; };
  if (c.size() != 3 || !cifra(c[0]) || !cifra(c[1]) || !cifra(c[2])) return -1;
  return (c[0] - '0') * 100 + (c[1] - '0') * 10 + (c[2] - '0');
}

// Concepts whose numbers may carry a leading "-" (SoloDigitos lets it
// through).
inline bool ConceptoConSigno(int c) {
  switch (c) {
    case 1: case 2: case 4: case 5: case 8: case 9: case 10: case 11: case 13:
      return true;
    default:
      return false;
  }
}

// What a field check reads and writes besides the value.
struct ContextoCampo {
  const Sesion& sesion;             // aFuente(1) (the concept) and sRucUsuario
  TablasParametro* tablas = nullptr;  // catalogue of the "PA" columns
  int16_t iPrimerCampo = 0;  // 1 while the first column of a record is checked
  int16_t iTipoDoc06 = 0;    // set by "CN" when a document type is "06"

  // The concept as a number ("016" -> 16; -1 when not three digits), read
  // once: it does not change while records are checked.
  int Concepto() const {
    if (concepto_ == -2) [[unlikely]]
      LeeConcepto();
    return concepto_;
  }
  void LeeConcepto() const;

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

  // The type code and what the checks ask of the column name, decoded by
  // Analiza so that the field loop compares no texts. An entry filled in by
  // hand keeps `decodificada` false and is decoded on every check; an entry
  // from Analiza must not be changed afterwards.
  enum class Tipo : uint8_t { Otro, VN, CN, CL, DA, DE, VA, HO, IN, PA };
  enum Marca : uint8_t {
    kDesProd = 1,     // name "des_prod"
    kDoc = 2,         // name holds "doc"
    kCtdBienes = 4,   // name "ctd_bienes"
    kMtoMp = 8,       // name "mto_mp"
    kOchoDec = 16,    // a "031" column of up to 8 decimals
    kSeisDec = 32,    // a "031" column of up to 6 decimals
  };
  Tipo tipo = Tipo::Otro;
  uint8_t marcas = 0;
  bool decodificada = false;

  static FormatoCampo Analiza(std::string_view entrada);
};

// Error code of a (trimmed) value under its format entry; 0 = valid.
int16_t ValidaCampo(ContextoCampo& ctx, std::string_view tipoNulo, std::string_view longitud,
                    std::string_view valor, std::string_view signo, std::string_view nombre);
namespace detalle {
// The check of each type on a decoded entry once the concept is read, by
// FormatoCampo::Tipo; and ValidaCampo for any other call.
using ValidaTipoFn = int16_t (*)(ContextoCampo&, const FormatoCampo&, std::string_view);
extern const ValidaTipoFn kValidaTipo[10];
int16_t ValidaCampoLento(ContextoCampo& ctx, const FormatoCampo& formato, std::string_view valor);
}  // namespace detalle

// The same on a pre-cut entry (the field loop's fast path: one call through
// the table of its type). The field loop hands the value trimmed; the checks
// still measure the trimmed length, which costs two byte compares on a
// trimmed value.
inline int16_t ValidaCampo(ContextoCampo& ctx, const FormatoCampo& formato, std::string_view valor) {
  if (!formato.valida || !formato.decodificada || ctx.concepto_ == -2) [[unlikely]]
    return detalle::ValidaCampoLento(ctx, formato, valor);
  if (valor.empty()) return formato.nulo == 0 ? 1 : 0;
  return detalle::kValidaTipo[static_cast<uint8_t>(formato.tipo)](ctx, formato, valor);
}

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

namespace detalle {

// The byte b repeated over a word.
template <class W>
constexpr W Repite(uint8_t b) {
  return static_cast<W>(static_cast<W>(~W(0)) / 255 * b);
}

template <class W>
inline W Carga(const char* p) {
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Every byte of the word in '0'..'9': high nibble 3, and adding 6 keeps it 3
// (no carry crosses a byte once every high nibble is 3).
inline bool PalabraDeCifras(uint64_t x) {
  constexpr uint64_t alto = Repite<uint64_t>(0xF0), tres = Repite<uint64_t>(0x30);
  return (x & alto) == tres && ((x + Repite<uint64_t>(0x06)) & alto) == tres;
}

// Eight bytes of a text with `n` (1 or more) bytes at p: the first eight, or
// for a shorter text its bytes repeated. The classes below ask "every byte"
// and "some byte", which a repeated byte does not change.
inline uint64_t OchoDe(const char* p, size_t n) {
  if (n >= 8) return Carga<uint64_t>(p);
  if (n >= 4) return Carga<uint32_t>(p) | static_cast<uint64_t>(Carga<uint32_t>(p + n - 4)) << 32;
  if (n >= 2) {
    const uint64_t x = Carga<uint16_t>(p) | static_cast<uint64_t>(Carga<uint16_t>(p + n - 2)) << 16;
    return x | x << 32;
  }
  return static_cast<uint8_t>(p[0]) * Repite<uint64_t>(1);
}

// ValidaDecimal without the fast path for plain "digits.digits" values (the
// tests compare both).
int16_t ValidaDecimalGeneral(const ContextoCampo& ctx, std::string_view valor, int longitud, int signo,
                             std::string_view nombre);

}  // namespace detalle

// What one pass over a text tells, as bits: all blanks, all digits, all "0"s
// (each set for the empty text), and whether it holds a digit. Reads the text
// eight bytes at a time.
enum : uint8_t { kTodoBlancos = 1, kTodoCifras = 2, kTodoCeros = 4, kAlgunaCifra = 8 };

inline uint8_t ClasificaTexto(std::string_view s) {
  using detalle::Repite;
  const size_t n = s.size();
  if (n == 0) return kTodoBlancos | kTodoCifras | kTodoCeros;
  // Each accumulator keeps bit 7 of a byte clear (or the whole word 0) while
  // its class holds. With y = x ^ "00000000" a digit byte becomes 0..9.
  uint64_t blancos = 0, ceros = 0, cifras = 0, alguna = 0;
  auto acumula = [&](uint64_t x) {
    const uint64_t y = x ^ Repite<uint64_t>(0x30);
    blancos |= x ^ Repite<uint64_t>(0x20);
    ceros |= y;
    // y >= 10 sets bit 7 of y + 0x76 or of y; a carry out of a byte only
    // starts at a byte that already failed.
    cifras |= (y + Repite<uint64_t>(0x76)) | y;
    // Some byte of y below 10 (exact for the question "any").
    alguna |= (y - Repite<uint64_t>(10)) & ~y;
  };
  const char* p = s.data();
  if (n <= 8) {
    acumula(detalle::OchoDe(p, n));
  } else {
    for (size_t i = 0; i + 8 < n; i += 8) acumula(detalle::Carga<uint64_t>(p + i));
    acumula(detalle::Carga<uint64_t>(p + n - 8));  // may overlap the word before
  }
  constexpr uint64_t siete = Repite<uint64_t>(0x80);
  return static_cast<uint8_t>((blancos == 0 ? kTodoBlancos : 0) | ((cifras & siete) == 0 ? kTodoCifras : 0) |
                              (ceros == 0 ? kTodoCeros : 0) | ((alguna & siete) != 0 ? kAlgunaCifra : 0));
}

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
