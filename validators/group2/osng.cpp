// Source "027": six files whose columns each run one check unit. Which unit
// a column runs is declared in the per-file tables below; each unit keeps its
// order of tests and its messages.
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogo.h"
#include "engine/ruc.h"
#include "engine/rutinas.h"
#include "platform/reloj.h"
#include "platform/vb.h"
#include "validators/comun.h"
#include "validators/validador.h"

namespace zev {

namespace {

constexpr std::string_view kRucVacio = "|Nro RUC no puede ser vacio. ";  // trailing blank kept
constexpr std::string_view kRucVacioSinBlanco = "|Nro RUC no puede ser vacio.";
constexpr std::string_view kRucAjeno = "|Nro RUC no corresponde a RAVARODUDE. Valor : ";
constexpr std::string_view kRucInvalido = "|Nro RUC invalido. Valor : ";
constexpr std::string_view kNulo = "|Dato no puede ser nulo.";
constexpr std::string_view kNoNumero = "|Dato no es valor numerico valido. Valor : ";
constexpr std::string_view kNoFecha = "|No es una fecha valida. Valor : ";
constexpr std::string_view kFechaMes = "|Formato fecha (mes) invalido,usar MM/DD/YYYY. Valor : ";
constexpr std::string_view kFechaDia = "|Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : ";
constexpr std::string_view kFechaFutura = "|No se permiten fechas futuras.";
constexpr std::string_view kFechaFormato = "|Formato de fecha no es Valido. Valor : ";
constexpr std::string_view kNoValido = "|Dato no valido. Valor : ";

enum class Unidad : uint8_t {
  RucD,           // the declarant's RUC; empty message with a trailing blank
  RucDSinBlanco,  // the same, empty message without the trailing blank
  RucG,           // RUC of another party, "-" for none
  Len,            // required text of at most n characters
  LenV,           // Len, the length message carries the value
  LenO,           // optional text of at most n characters
  Num,            // whole number of at most n digits, optional leading "-"
  Dec,            // decimal, n - s integer characters and s decimals
  Fecha,          // required MM/DD/YYYY date, not after today
  Cat,            // one of two codes that the catalogue table also lists
};

// The two codes a catalogue column admits and the table that must list them.
struct Codigos {
  std::string_view tabla, a, b;
};
constexpr Codigos kSiNo022{"022", "N", "S"};
constexpr Codigos kSiNo023{"023", "N", "S"};
constexpr Codigos kTipo024{"024", "I", "P"};

struct Regla {
  Unidad unidad;
  uint8_t n = 0;  // length limit; precision for Dec
  uint8_t s = 0;  // decimals of Dec
  const Codigos* cat = nullptr;
};

constexpr Regla kRucD{Unidad::RucD};
constexpr Regla kRucDSinBlanco{Unidad::RucDSinBlanco};
constexpr Regla kRucG{Unidad::RucG};
constexpr Regla kFecha{Unidad::Fecha};
constexpr Regla Len(uint8_t n) { return {Unidad::Len, n}; }
constexpr Regla LenV(uint8_t n) { return {Unidad::LenV, n}; }
constexpr Regla LenO(uint8_t n) { return {Unidad::LenO, n}; }
constexpr Regla Num(uint8_t n) { return {Unidad::Num, n}; }
constexpr Regla Dec(uint8_t p, uint8_t s) { return {Unidad::Dec, p, s}; }
constexpr Regla Cat(const Codigos& c) { return {Unidad::Cat, 0, 0, &c}; }

// Columns 1 to n of each file, in record order; the comment names the
// first column of its line.
// clang-format off
constexpr Regla kArchivo1[] = {
    kRucD,          Len(5),         Len(5),         Len(3),         Len(7),         //  1
    Len(7),         Len(15),        Len(20),        Num(12),        Dec(6, 1),      //  6
    Dec(6, 1),      kFecha,         kRucG,          Len(200),       Len(20),        // 11
};
constexpr Regla kArchivo2[] = {
    kRucDSinBlanco, Len(5),         Len(5),         Len(3),         Len(7),         //  1
    Len(7),         Len(15),        Len(20),        Num(12),        Dec(6, 1),      //  6
    Dec(6, 1),      kFecha,         kRucG,          Len(200),       Len(20),        // 11
};
constexpr Regla kArchivo3[] = {
    kRucD,          kRucG,          Len(200),       Len(5),         Len(5),         //  1
    Len(3),         Len(7),         Len(7),         Len(15),        Len(20),        //  6
    Num(12),        kFecha,         Len(5),         Len(20),                        // 11
};
constexpr Regla kArchivo4[] = {
    kRucD,          kRucG,          LenO(200),      Len(100),       kRucG,          //  1
    Len(200),       Dec(10, 2),     kFecha,         Dec(10, 2),     kFecha,         //  6
    Dec(10, 2),     kFecha,         Dec(10, 2),     Dec(10, 2),     kFecha,         // 11
    Len(50),        Len(100),       Len(100),       Len(15),        kRucG,          // 16
    Len(200),       Num(11),        LenV(50),       LenV(20),       Cat(kSiNo022),  // 21
    Cat(kSiNo023),                                                                  // 26
};
constexpr Regla kArchivo5[] = {
    kRucD,          kRucG,          Len(200),       Len(15),        Len(200),       //  1
    Cat(kTipo024),  kRucG,          Len(200),       kRucG,          Len(200),       //  6
    LenV(14),       Dec(10, 2),     kFecha,         Dec(10, 2),     kFecha,         // 11
    Dec(10, 2),     kFecha,         Dec(10, 2),     Dec(10, 2),     kFecha,         // 16
    Len(50),        Len(100),       Len(100),       Len(50),        Len(16),        // 21
    Len(50),        LenV(20),       Cat(kSiNo022),  Cat(kSiNo023),  Dec(6, 1),      // 26
    Dec(6, 1),      Len(100),       kRucG,          Len(200),                       // 31
};
constexpr Regla kArchivo6[] = {
    kRucD,          Len(15),        kRucG,          Len(200),       kRucG,          //  1
    Len(200),       kRucG,          Len(200),       Dec(10, 2),     Len(8),         //  6
    Len(8),         kFecha,         Len(50),        LenV(50),       LenV(20),       // 11
    Cat(kSiNo022),  Cat(kSiNo023),                                                  // 16
};
// clang-format on
static_assert(std::size(kArchivo1) == 15);
static_assert(std::size(kArchivo2) == 15);
static_assert(std::size(kArchivo3) == 14);
static_assert(std::size(kArchivo4) == 26);
static_assert(std::size(kArchivo5) == 34);
static_assert(std::size(kArchivo6) == 17);

std::span<const Regla> ReglasDe(int16_t nArchivo) {
  switch (nArchivo) {
    case 1:
      return kArchivo1;
    case 2:
      return kArchivo2;
    case 3:
      return kArchivo3;
    case 4:
      return kArchivo4;
    case 5:
      return kArchivo5;
    case 6:
      return kArchivo6;
    default:
      return {};
  }
}

// A message followed by the field's text.
std::string ConValor(std::string_view mensaje, std::string_view x) {
  std::string m(mensaje);
  m += x;
  return m;
}

// "|Longitud de dato errado  (max n)." or, with the field's text,
// "|Longitud de dato errado  (max n). Valor : " & x.
std::string Longitud(std::string_view limite, const std::string* x) {
  std::string m = "|Longitud de dato errado  (max ";
  m += limite;
  if (x == nullptr) {
    m += ").";
  } else {
    m += "). Valor : ";
    m += *x;
  }
  return m;
}

std::string RucDeclarante(const std::string& x, const Sesion& sesion, std::string_view vacio) {
  if (EsBlanco(x)) return std::string(vacio);
  if (x != sesion.sRucUsuario) return ConValor(kRucAjeno, x);
  if (!ValidaRUC(x)) return ConValor(kRucInvalido, x);
  return {};
}

std::string RucOtro(const std::string& x) {
  if (x == "-") return {};
  if (EsBlanco(x)) return std::string(kRucVacioSinBlanco);
  if (!ValidaRUC(x)) return ConValor(kRucInvalido, x);
  return {};
}

// Len, LenV and LenO: the length of the untrimmed text is tested first.
std::string Texto(const std::string& x, int n, bool conValor, bool requerido) {
  if (static_cast<long>(x.size()) > n) return Longitud(std::to_string(n), conValor ? &x : nullptr);
  if (requerido && EsBlanco(x)) return std::string(kNulo);
  return {};
}

std::string Entero(const std::string& x, int n) {
  const long largo = static_cast<long>(x.size());
  if (InStr(x, "-") != 1) {
    if (largo > n) return Longitud(std::to_string(n), &x);
    if (EsBlanco(x)) return std::string(kNulo);
    if (!ValidaNumero(x, false, false, 0, false)) return ConValor(kNoNumero, x);
    return {};
  }
  if (InStrRev(x, "-") != 1) return ConValor(kNoNumero, x);
  if (largo > n + 1) return Longitud(std::to_string(n), &x);  // the "-" counts
  if (!ValidaNumero(x, false, false, 0, true)) return ConValor(kNoNumero, x);
  return {};
}

std::string Decimal(const std::string& x, int p, int s) {
  if (EsBlanco(x)) return std::string(kNulo);
  const bool negativo = InStr(x, "-") == 1 && InStrRev(x, "-") == 1;
  const long enteros = p - s + (negativo ? 1 : 0);  // the "-" counts
  const long largo = static_cast<long>(x.size());
  const long punto = InStr(x, ".");
  bool excede = false;
  if (punto == 0) {
    excede = largo > enteros;
  } else if (punto == InStrRev(x, ".")) {  // several points: the number test refuses them
    excede = punto - 1 > enteros || largo - punto > s;
  }
  if (excede) return Longitud(std::to_string(p) + "," + std::to_string(s), &x);
  // Two decimals for every precision: the length test has already limited them.
  if (!ValidaNumero(x, true, false, 2, negativo)) return ConValor(kNoNumero, x);
  return {};
}

// A text that reads as a date of ten characters is left in `x` as
// "mm/dd/yyyy"; the messages carry the text as received.
std::string FechaUnidad(std::string& x, const Reloj& reloj) {
  const std::string recibido = x;
  switch (PruebaFechaMDY(x, reloj)) {
    case PasoFecha::Valida:
    case PasoFecha::Anio:  // no year limit here
      return {};
    case PasoFecha::NoEsFecha:
      return EsBlanco(recibido) ? std::string(kNulo) : ConValor(kNoFecha, recibido);
    case PasoFecha::Mes:
      return ConValor(kFechaMes, recibido);
    case PasoFecha::Dia:
      return ConValor(kFechaDia, recibido);
    case PasoFecha::Futura:
      return std::string(kFechaFutura);
    case PasoFecha::Formato:
      return ConValor(kFechaFormato, recibido);
  }
  return {};
}

// One of the two codes, listed in the first block of rows of the table; a
// catalogue without the table objects to nothing.
std::string CodigoCatalogo(const std::string& x, const Codigos& c, const Catalogo& cat) {
  if (!cat.TieneTabla(c.tabla)) return {};
  if ((x == c.a || x == c.b) && cat.EnPrimerBloque(c.tabla, x)) return {};
  return EsBlanco(x) ? std::string(kNulo) : ConValor(kNoValido, x);
}

// The column's message, "" when it passes.
std::string Aplica(const Regla& r, std::string& x, const ContextoValidador& ctx) {
  switch (r.unidad) {
    case Unidad::RucD:
      return RucDeclarante(x, ctx.sesion, kRucVacio);
    case Unidad::RucDSinBlanco:
      return RucDeclarante(x, ctx.sesion, kRucVacioSinBlanco);
    case Unidad::RucG:
      return RucOtro(x);
    case Unidad::Len:
      return Texto(x, r.n, false, true);
    case Unidad::LenV:
      return Texto(x, r.n, true, true);
    case Unidad::LenO:
      return Texto(x, r.n, false, false);
    case Unidad::Num:
      return Entero(x, r.n);
    case Unidad::Dec:
      return Decimal(x, r.n, r.s);
    case Unidad::Fecha:
      return FechaUnidad(x, ctx.RelojActivo());
    case Unidad::Cat:
      return CodigoCatalogo(x, *r.cat, ctx.aTipoParametro);
  }
  return {};
}

}  // namespace

std::string Valida_OSNG(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                        std::vector<std::string>& aCampos) {
  const std::span<const Regla> reglas = ReglasDe(nArchivo);
  if (nCampo < 1 || static_cast<size_t>(nCampo) > reglas.size()) return {};
  std::string fuera;  // a field past the end of the record reads ""
  std::string& x = ValorCampo(aCampos, nCampo, fuera);
  const std::string mensaje = Aplica(reglas[nCampo - 1], x, ctx);
  if (mensaje.empty()) return {};
  return LineaError(Llamada{"ErrOsn", nArchivo, nLinea, nCampo}, mensaje);
}

}  // namespace zev
