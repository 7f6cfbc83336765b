// Structure-driven field checks. The field loop calls ValidaCampo for every
// column of millions of records, so the checks work on string views, classify
// characters through 256-entry tables and allocate nothing; only the texts of
// the reports (DescripcionError(int), DescripcionFormato) build strings.
#include "engine/campos.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <initializer_list>

#include "engine/ruc.h"
#include "engine/tablas.h"
#include "platform/errors.h"
#include "platform/vb.h"

namespace zev {

namespace {

constexpr bool EsDigito(char c) { return c >= '0' && c <= '9'; }

// All digits (true for the empty text).
[[gnu::always_inline]] inline bool SoloCifras(std::string_view s) {
  using detalle::Carga;
  using detalle::PalabraDeCifras;
  const char* p = s.data();
  const size_t n = s.size();
  if (n == 0) return true;
  if (n <= 8) return PalabraDeCifras(detalle::OchoDe(p, n));
  for (size_t i = 0; i + 8 < n; i += 8)
    if (!PalabraDeCifras(Carga<uint64_t>(p + i))) return false;
  return PalabraDeCifras(Carga<uint64_t>(p + n - 8));
}

// Blanks only, as Trim does.
std::string_view Recorta(std::string_view s) {
  size_t ini = 0, fin = s.size();
  while (ini < fin && s[ini] == ' ') ++ini;
  while (fin > ini && s[fin - 1] == ' ') --fin;
  return s.substr(ini, fin - ini);
}

size_t LargoRecortado(std::string_view s) { return Recorta(s).size(); }

// ------------------------------------------------------------------ concept

int ConceptoDe(const ContextoCampo& ctx) { return ctx.Concepto(); }

}  // namespace

void ContextoCampo::LeeConcepto() const { concepto_ = NumeroConcepto(sesion.Fuente(1)); }

namespace {

// ------------------------------------------------------------ character sets

enum : uint8_t { kTexto = 1, kAmplio = 2, kNombre = 4 };

// Lower case of a CP1252 byte, as MinusculaCp1252 gives it (tests compare).
constexpr unsigned char Minuscula(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

constexpr std::array<uint8_t, 256> ConstruyeClases() {
  // Text set, compared after lower-casing.
  std::array<bool, 256> texto{};
  for (int c = '0'; c <= '9'; ++c) texto[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) texto[c] = true;
  for (int c : {0xF1, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFC, 0xE5, 0xF5, 0xD1}) texto[c] = true;  // ñ á é í ó ú ü å õ Ñ
  for (int c : {0x20, 0xA0}) texto[c] = true;  // blank, no-break space
  for (char c : std::string_view(".,;:'-/()_&+*#<=>@")) texto[static_cast<unsigned char>(c)] = true;
  for (int c : {0xB0, 0xB4, 0xBA}) texto[c] = true;  // ° ´ º
  // Extras of the wide set, also compared after lower-casing.
  std::array<bool, 256> amplio = texto;
  for (int c : {0x22, 0x25, 0x21, 0x94, 0x99, 0x60}) amplio[c] = true;  // " % ! ” ™ `

  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const unsigned char m = Minuscula(static_cast<unsigned char>(c));
    if (texto[m]) t[c] |= kTexto;
    if (amplio[m]) t[c] |= kAmplio;
  }
  t[0xD6] |= kAmplio;  // capital Ö, compared unchanged (ö stays refused)

  for (char c : std::string_view(" 0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_."))
    t[static_cast<unsigned char>(c)] |= kNombre;
  t[0xF1] |= kNombre;  // ñ
  t[0xD1] |= kNombre;  // Ñ
  return t;
}

constexpr std::array<uint8_t, 256> kClases = ConstruyeClases();

int16_t FueraDe(std::string_view valor, uint8_t clase) {
  const auto* p = reinterpret_cast<const unsigned char*>(valor.data());
  const size_t n = valor.size();
  size_t i = 0;
  // Four bytes per test: the classes of all four must hold the bit.
  for (; i + 4 <= n; i += 4) {
    if ((kClases[p[i]] & kClases[p[i + 1]] & kClases[p[i + 2]] & kClases[p[i + 3]] & clase) == 0) return 1;
  }
  for (; i < n; ++i) {
    if ((kClases[p[i]] & clase) == 0) return 1;
  }
  return 0;
}

// Varchar of at most `longitud` characters of the set `clase`.
[[gnu::noinline]] int16_t VarcharN(std::string_view valor, int longitud, uint8_t clase) {
  if (static_cast<long>(LargoRecortado(valor)) > longitud) return 2;
  return FueraDe(valor, clase) != 0 ? 4 : 0;
}

// ------------------------------------------------------------------ numbers

int16_t SoloDigitosN(int concepto, std::string_view valor) {
  size_t i = 0;
  while (i < valor.size() && EsDigito(valor[i])) ++i;
  if (i == valor.size()) return 0;
  if (valor[i] == '-' && ConceptoConSigno(concepto) && valor.size() != 11) return valor.size() == 1 ? 40 : 0;
  return 1;
}

// Sign (-1, 0, 1) of Val(s); a text of digits only is judged without
// converting it.
int SignoVal(std::string_view s) {
  bool cifras = true, distinto = false;
  for (char c : s) {
    if (!EsDigito(c)) {
      cifras = false;
      break;
    }
    if (c != '0') distinto = true;
  }
  if (cifras) return distinto ? 1 : 0;
  const double v = Val(s);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// General reading of a whole text as a number: blanks around, one leading
// sign, digits that may be grouped by "," (a comma between two digits of the
// integer part: "1,000"), at most one ".", and an optional exponent "E" or
// "D" with an optional sign and digits. Hexadecimal and octal forms, currency
// signs and parentheses are no numbers. `positivo` tells whether the number is
// greater than zero.
bool LeeNumeroGeneral(std::string_view s, bool& positivo) {
  s = Recorta(s);
  size_t i = 0;
  const size_t n = s.size();
  bool negativo = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negativo = s[i] == '-';
    ++i;
  }
  bool cifras = false, distinto = false;
  while (i < n) {
    const char c = s[i];
    if (EsDigito(c)) {
      cifras = true;
      distinto = distinto || c != '0';
      ++i;
    } else if (c == ',' && i > 0 && EsDigito(s[i - 1]) && i + 1 < n && EsDigito(s[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && EsDigito(s[i])) {
      cifras = true;
      distinto = distinto || s[i] != '0';
      ++i;
    }
  }
  if (!cifras) return false;
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == n || !EsDigito(s[i])) return false;
    while (i < n && EsDigito(s[i])) ++i;
  }
  if (i != n) return false;
  positivo = distinto && !negativo;
  return true;
}

[[gnu::always_inline]] inline int16_t EnteroN(int concepto, std::string_view valor, int signo) {
  // Plain digits (the usual value) read as a number, with no sign and no
  // other character: only the sign flag can refuse them.
  if (!valor.empty() && SoloCifras(valor))
    return signo == 1 && valor.find_first_not_of('0') == std::string_view::npos ? 6 : 0;
  bool positivo = false;
  if (!LeeNumeroGeneral(valor, positivo)) return 3;
  if (signo == 1 && !positivo) return 6;
  if (SoloDigitosN(concepto, valor) != 0) return 8;
  return 0;
}

// A value of digits only, the usual one, has no blank to trim and reads as
// a whole number that EnteroN passes under sign flag 0.
[[gnu::noinline]] int16_t NumeroVariableN(int concepto, std::string_view valor, int longitud) {
  if (!valor.empty() && SoloCifras(valor)) return static_cast<long>(valor.size()) > longitud ? 2 : 0;
  if (static_cast<long>(LargoRecortado(valor)) > longitud) return 2;
  if (EnteroN(concepto, valor, 0) != 0) return 3;
  return 0;
}

[[gnu::noinline]] int16_t NumeroFijoN(ContextoCampo& ctx, int concepto, std::string_view valor, int longitud, uint8_t marcas) {
  ctx.iTipoDoc06 = 0;
  // Eleven bytes are read as two overlapping words.
  const bool cifras = valor.size() == 11 ? ruc::OchoCifras(valor.data()) && ruc::OchoCifras(valor.data() + 3)
                                         : !valor.empty() && SoloCifras(valor);
  if (static_cast<long>(cifras ? valor.size() : LargoRecortado(valor)) != longitud) return 2;
  int16_t codigo = cifras || EnteroN(concepto, valor, 0) == 0 ? 0 : 3;
  // Eleven digits: the RUC check needs no character test of its own.
  auto rucValido = [&](bool prefijo) {
    return cifras && valor.size() == 11 ? ruc::ValidaOnceCifras(valor.data(), prefijo) : ruc::Valida(valor, prefijo);
  };
  if (longitud == 11 && codigo == 0) {
    if (concepto == 2 || concepto == 10) {
      // A value beginning with "0" is no RUC here.
      if (valor.front() != '0' && !rucValido(false)) codigo = 20;
    } else if (!rucValido(concepto == 16)) {
      codigo = 20;
    } else if (concepto == 18 && ctx.iPrimerCampo == 1 && valor != ctx.sesion.sRucUsuario) {
      codigo = 38;
    }
  } else if (longitud == 2 && codigo == 0 && (marcas & FormatoCampo::kDoc)) {
    if (valor == "06") {
      ctx.iTipoDoc06 = 1;
    } else if (valor != "01" && valor != "02" && valor != "03" && valor != "04" && valor != "07" &&
               valor != "08" && valor != "09") {
      codigo = 41;
    }
  }
  return codigo;
}

// ------------------------------------------------------------ dates, times

int Dos(std::string_view s, size_t p) { return (s[p] - '0') * 10 + (s[p + 1] - '0'); }

// A ten-character value with "/" at positions 3 and 6 and digits elsewhere,
// cut into its three numbers; false for any other shape.
[[gnu::always_inline]] inline bool CortaFecha(std::string_view valor, int& a, int& b, int& anio) {
  if (valor.size() == 10) {
    // The usual value, read as one word and two bytes: x is 0..9 at the
    // digits and 0 at the slashes.
    using detalle::Repite;
    const uint64_t x = detalle::Carga<uint64_t>(valor.data()) ^ 0x3030'2F30'302F'3030ULL;
    const uint64_t barras = 0x0000'FF00'00FF'0000ULL;
    if ((x & barras) != 0 || (((x + Repite<uint64_t>(0x76)) | x) & Repite<uint64_t>(0x80)) != 0) return false;
    if (!EsDigito(valor[8]) || !EsDigito(valor[9])) return false;
  } else {
    if (LargoRecortado(valor) != 10 || valor.size() < 10) return false;
    if (valor[2] != '/' || valor[5] != '/') return false;
    for (size_t p : {0, 1, 3, 4, 6, 7, 8, 9}) {
      if (!EsDigito(valor[p])) return false;
    }
  }
  a = Dos(valor, 0);
  b = Dos(valor, 3);
  anio = Dos(valor, 6) * 100 + Dos(valor, 8);
  return true;
}

// A real calendar day. Any day up to the length of its month passes without
// a call, but February 29, which FechaValida decides by the year.
bool DiaValido(const Fecha& f) {
  static constexpr int kDias[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (f.mes >= 1 && f.mes <= 12 && f.dia >= 1 && f.dia <= kDias[f.mes] && f.anio >= 100 && f.anio <= 9999)
    return true;
  return FechaValida(f);
}

[[gnu::noinline]] int16_t FechaN(int concepto, std::string_view valor) {
  int a = 0, b = 0, anio = 0;
  if (concepto != 18) {
    // mm/dd/yyyy, years 1878-2499.
    if (!CortaFecha(valor, a, b, anio)) return 5;
    if (anio < 1878 || anio > 2499) return 5;
    if (!DiaValido(Fecha{anio, a, b})) return 5;
    return 0;
  }
  // dd/mm/yyyy, within 16/08/2007 - 16/02/2008.
  if (!CortaFecha(valor, a, b, anio)) return 37;
  const Fecha f{anio, b, a};
  if (!DiaValido(f)) return 37;
  const bool enRango = (f.anio == 2007 && ((f.mes == 8 && f.dia >= 16) || f.mes >= 9)) ||
                       (f.anio == 2008 && (f.mes == 1 || (f.mes == 2 && f.dia <= 16)));
  return enRango ? 0 : 36;
}

// ------------------------------------------------------------------ decimals

bool EnLista(std::string_view nombre, std::initializer_list<std::string_view> lista) {
  for (std::string_view n : lista) {
    if (nombre == n) return true;
  }
  return false;
}

using Tipo = FormatoCampo::Tipo;

// What the checks ask of a column name, worked out once per format entry.
uint8_t MarcasDe(std::string_view nombre) {
  uint8_t m = 0;
  if (nombre == "des_prod") m |= FormatoCampo::kDesProd;
  if (nombre.find("doc") != std::string_view::npos) m |= FormatoCampo::kDoc;
  if (nombre == "ctd_bienes") m |= FormatoCampo::kCtdBienes;
  if (nombre == "mto_mp") m |= FormatoCampo::kMtoMp;
  if (EnLista(nombre, {"val_sv_merma", "val_cont_neto", "val_sv_desperdicios", "val_cv_residuos",
                       "val_cv_desperdicio", "val_cv_subproducto", "val_cont_total"}))
    m |= FormatoCampo::kOchoDec;
  if (EnLista(nombre, {"val_pesobruto", "val_cantfisica", "val_cantneta"})) m |= FormatoCampo::kSeisDec;
  return m;
}

// The type code of positions 1-2 of an entry.
Tipo TipoDe(std::string_view tipoNulo) {
  if (tipoNulo.size() < 2) return Tipo::Otro;
  const char a = tipoNulo[0];
  const char b = tipoNulo[1];
  switch (a) {
    case 'V':
      return b == 'N' ? Tipo::VN : b == 'A' ? Tipo::VA : Tipo::Otro;
    case 'C':
      return b == 'N' ? Tipo::CN : b == 'L' ? Tipo::CL : Tipo::Otro;
    case 'D':
      return b == 'A' ? Tipo::DA : b == 'E' ? Tipo::DE : Tipo::Otro;
    case 'H':
      return b == 'O' ? Tipo::HO : Tipo::Otro;
    case 'I':
      return b == 'N' ? Tipo::IN : Tipo::Otro;
    case 'P':
      return b == 'A' ? Tipo::PA : Tipo::Otro;
    default:
      return Tipo::Otro;
  }
}

// A plain "digits.digits" value: at least one digit, one point, then digits
// only (maybe none). Tells where the point is and whether each part holds a
// digit other than "0".
struct DecimalSimple {
  size_t punto = 0;
  bool entera = false;   // the integer part is not all "0"s
  bool decimal = false;  // the decimal part is not all "0"s
};

[[gnu::always_inline]] inline bool LeeDecimalSimple(std::string_view valor, DecimalSimple& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(valor.data());
  const size_t n = valor.size();
  size_t i = 0;
  unsigned distinto = 0;  // OR of the digit values read
  for (; i < n; ++i) {
    const unsigned d = p[i] - unsigned{'0'};
    if (d > 9) break;
    distinto |= d;
  }
  if (i == 0 || i == n || p[i] != '.') return false;
  r.punto = i;
  r.entera = distinto != 0;
  distinto = 0;
  for (++i; i < n; ++i) {
    const unsigned d = p[i] - unsigned{'0'};
    if (d > 9) return false;
    distinto |= d;
  }
  r.decimal = distinto != 0;
  return true;
}

// The decimal check. With kRapido a plain "digits.digits" value skips the
// general readings of its parts, whose answers it knows: both parts pass
// SoloDigitos, are their own trimmed texts and are not negative.
template <bool kRapido>
[[gnu::noinline]] int16_t DecimalN(int concepto, std::string_view valor, int longitud, int signo, uint8_t marcas) {
  const bool ctdBienes = (marcas & FormatoCampo::kCtdBienes) != 0;
  const bool mtoMp = (marcas & FormatoCampo::kMtoMp) != 0;
  DecimalSimple simple;
  const bool esSimple = kRapido && LeeDecimalSimple(valor, simple);
  const size_t punto = esSimple ? simple.punto : valor.find('.');
  const size_t p = punto == std::string_view::npos ? 0 : punto + 1;

  if (p <= 1) {
    // No point, or a point as first character; the length is not applied.
    if (concepto != 16 || p == 1) {
      if (concepto == 16 && p > 0) return 17;
      if (p == 1) return 40;
      if (concepto == 18) return 35;
      if (SoloDigitosN(concepto, valor) != 0) return 3;
      if (signo == 1 && SignoVal(valor) <= 0) return 6;
      return 0;
    }
    if (SoloDigitosN(concepto, valor) != 0) return 3;
    if (signo == 1) {
      if (SignoVal(valor) <= 0) return 6;
      if (ctdBienes && LargoRecortado(valor) > 11) return 44;
    }
    return 0;
  }

  const std::string_view entera = valor.substr(0, punto);
  const std::string_view resto = valor.substr(punto + 1);
  const size_t segundo = esSimple ? std::string_view::npos : resto.find('.');
  const std::string_view decimal = resto.substr(0, segundo);
  // Whatever the result, a "031" value with more than one point is 54.
  auto cierra = [&](int16_t codigo) -> int16_t {
    return concepto == 31 && segundo != std::string_view::npos ? 54 : codigo;
  };

  const size_t largoEntera = esSimple ? entera.size() : LargoRecortado(entera);
  if (static_cast<long>(largoEntera) > longitud) return cierra(2);

  const int16_t sd = esSimple ? 0 : SoloDigitosN(concepto, entera);
  if (sd == 40) return cierra(40);
  if (concepto == 16) {
    if (ctdBienes && largoEntera > 11) return cierra(44);
    if (mtoMp && largoEntera >= 14) return cierra(45);
  }
  if (sd != 0) return cierra(3);

  const size_t largoDecimal = esSimple ? decimal.size() : LargoRecortado(decimal);
  bool otraRama = false;
  if (mtoMp) {
    if (largoDecimal > 4) return cierra(45);
  } else if (concepto == 16 && ctdBienes) {
    if (largoDecimal > 4) return cierra(44);
  } else if (concepto == 31) {
    if (marcas & FormatoCampo::kOchoDec) {
      if (largoDecimal > 8) return cierra(51);
    } else if (marcas & FormatoCampo::kSeisDec) {
      if (largoDecimal > 6) return cierra(55);
    } else if (largoDecimal > 2) {
      return cierra(52);
    }
  } else {
    if (largoDecimal != 2) return cierra(35);
    otraRama = true;
  }

  if (!esSimple && SoloDigitosN(concepto, decimal) != 0) return cierra(6);
  const int d = esSimple ? (simple.entera ? 1 : 0) : SignoVal(entera);
  const int f = esSimple ? (simple.decimal ? 1 : 0) : SignoVal(decimal);
  // "-0.50" is negative although its integer part reads 0.
  const bool negativo = d < 0 || (entera.front() == '-' && d == 0 && f > 0);
  bool correcto = false;
  if (signo == 1) {
    correcto = !negativo && (d > 0 || (d == 0 && f > 0));
  } else if (signo == 0) {
    correcto = !negativo || (otraRama && ConceptoConSigno(concepto));
  }
  return cierra(correcto ? 0 : 6);
}

// ------------------------------------------------------------ format entries

[[noreturn]] void ErrorEntrada(std::string_view entrada, const char* posiciones) {
  std::string d = DescripcionErrorVB(13);
  d += ": la entrada de formato \"";
  d += entrada;
  d += "\" de RelacionEstruct.txt debe tener dígitos en las posiciones ";
  d += posiciones;
  throw RuntimeError(13, d);
}

// The three numbers of an entry: null flag (position 3 of `tipoNulo`), length
// (1 to 3 digits) and sign flag (one digit). False when one is no number.
bool ConvierteEntrada(std::string_view tipoNulo, std::string_view longitud, std::string_view signo, int& nulo,
                      int& lon, int& sig) {
  if (tipoNulo.size() < 3 || !EsDigito(tipoNulo[2])) return false;
  if (longitud.empty() || longitud.size() > 3 || !SoloCifras(longitud)) return false;
  if (signo.size() != 1 || !EsDigito(signo[0])) return false;
  nulo = tipoNulo[2] - '0';
  lon = 0;
  for (char c : longitud) lon = lon * 10 + (c - '0');
  sig = signo[0] - '0';
  return true;
}

// What a check reads of a format entry, decoded: the same members as a
// FormatoCampo, as views.
struct Columna {
  Tipo tipo;
  uint8_t marcas;
  int longitud;
  int signo;
  std::string_view longitudTexto;  // positions 4-6, the catalogue table of "PA"
  std::string_view nombre;
};

template <class Entrada>
[[gnu::noinline]] int16_t ParametroN(ContextoCampo& ctx, const Entrada& c, std::string_view valor) {
  if (ctx.tablas == nullptr) {
    throw RuntimeError(5, DescripcionErrorVB(5) + ": falta el catálogo de parámetros de la columna \"" +
                              std::string(c.nombre) + "\"");
  }
  return ValidaParametro(*ctx.tablas, c.longitudTexto, valor);
}

[[gnu::noinline]] int16_t CharFijoN(std::string_view valor, int longitud) { return ValidaCharFijo(valor, longitud); }
[[gnu::noinline]] int16_t HoraN(std::string_view valor) { return ValidaHora(valor); }
[[gnu::noinline]] int16_t EnteroCampoN(int concepto, std::string_view valor, int signo) {
  return EnteroN(concepto, valor, signo);
}

// A non-empty value under its decoded entry (a FormatoCampo or a Columna),
// inlined into both forms of ValidaCampo. Each type is checked by a function
// of its own reached by a jump, so the dispatch itself saves no registers.
template <class Entrada>
[[gnu::always_inline]] inline int16_t Evalua(ContextoCampo& ctx, const Entrada& c, std::string_view valor, int concepto, Tipo tipo) {
  switch (tipo) {
    case Tipo::VN:
      return NumeroVariableN(concepto, valor, c.longitud);
    case Tipo::VA:
      return VarcharN(valor, c.longitud,
                      (c.marcas & FormatoCampo::kDesProd) && concepto == 16 ? kAmplio : kTexto);
    case Tipo::CN:
      return NumeroFijoN(ctx, concepto, valor, c.longitud, c.marcas);
    case Tipo::CL:
      return CharFijoN(valor, c.longitud);
    case Tipo::DA:
      return FechaN(concepto, valor);
    case Tipo::DE:
      return DecimalN<true>(concepto, valor, c.longitud, c.signo, c.marcas);
    case Tipo::HO:
      return HoraN(valor);
    case Tipo::IN:
      return EnteroCampoN(concepto, valor, c.signo);
    case Tipo::PA:
      return ParametroN(ctx, c, valor);
    case Tipo::Otro:
      break;
  }
  return 0;
}

// An entry filled in by hand: decoded on every check.
[[gnu::noinline]] int16_t EvaluaSinDecodificar(ContextoCampo& ctx, const FormatoCampo& f, std::string_view valor) {
  const Columna c{TipoDe(f.tipoNulo), MarcasDe(f.nombre), f.longitud, f.signo, f.longitudTexto, f.nombre};
  return Evalua(ctx, c, valor, ConceptoDe(ctx), c.tipo);
}

// The first check of a context (the concept not read yet), or an entry
// filled in by hand.
[[gnu::noinline]] int16_t EvaluaLento(ContextoCampo& ctx, const FormatoCampo& f, std::string_view valor) {
  if (!f.decodificada) return EvaluaSinDecodificar(ctx, f, valor);
  return Evalua(ctx, f, valor, ConceptoDe(ctx), f.tipo);
}

// The check of one type on a decoded entry, the concept already read.
template <Tipo T>
int16_t ValidaTipo(ContextoCampo& ctx, const FormatoCampo& f, std::string_view valor) {
  return Evalua(ctx, f, valor, ctx.concepto_, T);
}

// Texts of the column types, 27 characters and "|".
const char* DescripcionTipo(std::string_view tipo) {
  if (tipo == "VN") return "Numérico variable          |";
  if (tipo == "CN") return "Numérico Fijo              |";
  if (tipo == "CL") return "Char Fijo                  |";
  if (tipo == "DA") return "Fecha(mm/dd/yyyy)          |";
  if (tipo == "DE") return "Decimal                    |";
  if (tipo == "VA") return "Varchar                    |";
  if (tipo == "HO") return "Hora                       |";
  if (tipo == "IN") return "Entero                     |";
  if (tipo == "PA") return "Parámetro                  |";
  if (tipo == "PE") return "Parámetro Especial         |";
  return nullptr;
}

const std::array<std::string, 56>& TextosError() {
  static const std::array<std::string, 56> textos = {
      "",
      "Campo Nulo",
      "Longitud Incorrecta",
      "Debe ser Numérico sin signo",
      "Caracter no Válido o TAB",
      "Fecha inválida debe ser(mm/dd/yyyy)",
      "Debe ser Mayor a Cero",
      "Hora Incorrecta",
      "No es Entero",
      "Debe ser diferente 0 al menos el comprobante o declaraciones",
      "Fecha debería ser 01/01/1901 por ser 0 tipo,serie y comprobante",
      "Fecha debería ser 01/01/1901 por ser 0 la Dec.Simp.",
      "Fecha debería ser 01/01/1901 por ser 0 la Dec.Salida",
      "Debe ser mayor al Nro Distintivo Desde",
      "Código de producto incorrecto",
      "Código de empaque incorrecto",
      "El tipo, serie y comprobante deben ser distintos de 0",
      "Monto total no debe tener comas ni puntos",
      "El código del medio de pago no es válido",
      "El código del banco no es válido",
      "El Ruc no es válido",
      "El tipo de comprobante es inválido",
      "Falta la serie del comprobante de pago",
      "Falta el número del comprobante de pago",
      "Código de producto inválido",
      "Declaración simplificada debe tener parte numérica",
      "Declaración de salida debe tener parte numérica",
      "Serie debe ser numérica",
      "Tipo de Comprobante debe ser numérico",
      "Comprobante debe ser numérico",
      "Distintivo Desde debe tener parte numérica",
      "Distintivo Hasta debe tener parte numérica",
      "Código de usuario debe ser numérico",
      "El monto debe contener la parte decimal",
      "El código de ubigeo es inválido",
      "El monto debe tener el formato #####.## ",
      "El rango de fecha es incorrecto ",
      "Fecha inválida debe ser(dd/mm/yyyy)",
      "El RUC no corresponde al RUC ingresado en el ZEV",
      "El RUC de la entidad perceptora debe ser distinto al del donante",
      "Falta la parte entera",
      "Código del tipo de documento inválido",
      "Código de condición del local inválido",
      "El código de moneda es inválido",
      "La cantidad de bienes es inválida",
      "El monto ingresado es inválido",
      "El código del tipo de producto no es correcto.Ver Parámetros 10",
      "El código de unidad de medida no es correcto.Ver Parámetros 06",
      "El código de unidad de medida comercial no es correcto.Ver Parámetros 07",
      "El código de unidad de medida fisica no es correcto.Ver Parámetros 08",
      "El código del tipo de documento no es correcto.Ver Parámetros 09",
      "El valor debe tener el formato ########.########",
      "El valor debe tener el formato ########.##",
      "El código de vía de transporte no es correcto.Ver Parámetros 15",
      "El valor decimal ingresado es inválido",
      "El valor debe tener el formato ##########.######",
  };
  return textos;
}

}  // namespace

// ------------------------------------------------------------------ entries

FormatoCampo FormatoCampo::Analiza(std::string_view entrada) {
  FormatoCampo f;
  f.entrada.assign(entrada);
  auto corte = [&](size_t desde, size_t largo) {
    return desde < entrada.size() ? std::string(entrada.substr(desde, largo)) : std::string();
  };
  f.tipoNulo = corte(0, 3);
  f.longitudTexto = corte(3, 3);
  f.signoTexto = corte(6, 1);
  f.nombre = corte(7, std::string_view::npos);
  f.valida = f.longitudTexto.size() == 3 &&
             ConvierteEntrada(f.tipoNulo, f.longitudTexto, f.signoTexto, f.nulo, f.longitud, f.signo);
  if (!f.valida) {
    f.nulo = 0;
    f.longitud = 0;
    f.signo = 0;
  }
  f.tipo = TipoDe(f.tipoNulo);
  f.marcas = MarcasDe(f.nombre);
  f.decodificada = true;
  return f;
}

int16_t ValidaCampo(ContextoCampo& ctx, std::string_view tipoNulo, std::string_view longitud,
                    std::string_view valor, std::string_view signo, std::string_view nombre) {
  int nulo = 0, lon = 0, sig = 0;
  if (!ConvierteEntrada(tipoNulo, longitud, signo, nulo, lon, sig)) {
    std::string entrada(tipoNulo);
    entrada += longitud;
    entrada += signo;
    entrada += nombre;
    ErrorEntrada(entrada, "3 a 7");
  }
  if (valor.empty()) return nulo == 0 ? 1 : 0;
  const Columna c{TipoDe(tipoNulo), MarcasDe(nombre), lon, sig, longitud, nombre};
  return Evalua(ctx, c, valor, ConceptoDe(ctx), c.tipo);
}

const detalle::ValidaTipoFn detalle::kValidaTipo[10] = {
    ValidaTipo<Tipo::Otro>, ValidaTipo<Tipo::VN>, ValidaTipo<Tipo::CN>, ValidaTipo<Tipo::CL>, ValidaTipo<Tipo::DA>,
    ValidaTipo<Tipo::DE>,   ValidaTipo<Tipo::VA>, ValidaTipo<Tipo::HO>, ValidaTipo<Tipo::IN>, ValidaTipo<Tipo::PA>,
};

int16_t detalle::ValidaCampoLento(ContextoCampo& ctx, const FormatoCampo& formato, std::string_view valor) {
  if (!formato.valida) [[unlikely]]
    ErrorEntrada(formato.entrada, "3 a 7");
  if (valor.empty()) return formato.nulo == 0 ? 1 : 0;
  return EvaluaLento(ctx, formato, valor);
}

// ------------------------------------------------------------------ checks

int16_t ValidaNumeroVariable(const ContextoCampo& ctx, std::string_view valor, int longitud) {
  return NumeroVariableN(ConceptoDe(ctx), valor, longitud);
}

int16_t ValidaNumeroFijo(ContextoCampo& ctx, std::string_view valor, int longitud, std::string_view nombre) {
  return NumeroFijoN(ctx, ConceptoDe(ctx), valor, longitud,
                     nombre.find("doc") != std::string_view::npos ? FormatoCampo::kDoc : 0);
}

int16_t ValidaCharFijo(std::string_view valor, int longitud) {
  if (static_cast<long>(LargoRecortado(valor)) != longitud) return 2;
  if (CaracteresValidos(valor.substr(0, 1)) != 0) return 4;
  return 0;
}

int16_t ValidaFechaCampo(const ContextoCampo& ctx, std::string_view valor) {
  return FechaN(ConceptoDe(ctx), valor);
}

int16_t ValidaDecimal(const ContextoCampo& ctx, std::string_view valor, int longitud, int signo,
                      std::string_view nombre) {
  return DecimalN<true>(ConceptoDe(ctx), valor, longitud, signo, MarcasDe(nombre));
}

int16_t detalle::ValidaDecimalGeneral(const ContextoCampo& ctx, std::string_view valor, int longitud, int signo,
                                      std::string_view nombre) {
  return DecimalN<false>(ConceptoDe(ctx), valor, longitud, signo, MarcasDe(nombre));
}

int16_t ValidaVarchar(std::string_view valor, int longitud) { return VarcharN(valor, longitud, kTexto); }

int16_t ValidaVarcharProducto(std::string_view valor, int longitud) { return VarcharN(valor, longitud, kAmplio); }

int16_t ValidaHora(std::string_view valor) {
  if (LargoRecortado(valor) != 8 || valor.size() < 8) return 7;
  if (valor[2] != ':' || valor[5] != ':') return 7;
  for (size_t p : {0, 1, 3, 4, 6, 7}) {
    if (!EsDigito(valor[p])) return 7;
  }
  if (Dos(valor, 0) > 23 || Dos(valor, 3) > 59 || Dos(valor, 6) > 59) return 7;
  return 0;
}

int16_t ValidaEntero(const ContextoCampo& ctx, std::string_view valor, int signo) {
  return EnteroN(ConceptoDe(ctx), valor, signo);
}

// ------------------------------------------------------------ character tests

int16_t TipoContenido(std::string_view valor) {
  const size_t n = LargoRecortado(valor);  // counted over the untrimmed characters
  bool cifras = false, otros = false;
  for (size_t k = 0; k < n && !(cifras && otros); ++k) {
    if (EsDigito(valor[k])) cifras = true;
    else otros = true;
  }
  if (cifras && otros) return 0;
  if (otros) return 1;
  return 2;
}

int16_t CaracteresValidos(std::string_view valor) { return FueraDe(valor, kTexto); }

int16_t CaracteresValidosAmplio(std::string_view valor) { return FueraDe(valor, kAmplio); }

int16_t SoloDigitos(std::string_view concepto, std::string_view valor) {
  return SoloDigitosN(NumeroConcepto(concepto), valor);
}

int16_t CaracteresNombreValidos(std::string_view valor) { return FueraDe(valor, kNombre); }

// ------------------------------------------------------------------ texts

const std::string& DescripcionError(std::string_view codigo) {
  const auto& textos = TextosError();
  int n = -1;
  if (codigo.size() == 1 && codigo[0] >= '1' && codigo[0] <= '9') {
    n = codigo[0] - '0';
  } else if (codigo.size() == 2 && codigo[0] >= '1' && codigo[0] <= '9' && EsDigito(codigo[1])) {
    n = (codigo[0] - '0') * 10 + (codigo[1] - '0');
  }
  if (n < 1 || n >= static_cast<int>(textos.size())) return textos[0];
  return textos[n];
}

std::string DescripcionError(int codigo) {
  const auto& textos = TextosError();
  if (codigo < 1 || codigo >= static_cast<int>(textos.size())) return {};
  return textos[codigo];
}

std::string DescripcionFormato(std::string_view concepto, std::string_view entrada) {
  const std::string_view tipo = entrada.substr(0, 2);
  const char* descripcion = DescripcionTipo(tipo);
  if (descripcion == nullptr) return {};
  std::string r(descripcion);
  if (tipo == "PA" || tipo == "PE") return r;

  const std::string_view lon = entrada.size() > 3 ? entrada.substr(3, 3) : std::string_view();
  if (lon.empty() || !SoloCifras(lon)) ErrorEntrada(entrada, "4 a 6");
  int n = 0;
  for (char c : lon) n = n * 10 + (c - '0');
  char buf[8];
  const auto fin = std::to_chars(buf, buf + sizeof buf, n).ptr;
  r += "     ";
  r.append(buf, fin);
  if (tipo == "DE") {
    if (entrada == "DE00151ctd_bienes") {
      r += ",4";
    } else if (concepto == "032") {
      r += ",";
      if (entrada.size() > 6) r += entrada[6];
    } else {
      r += ",2";
    }
  }
  return r;
}

// ------------------------------------------------------------------ dates

Fecha UltimoDiaMes(std::string_view fecha) {
  const auto f = ReconoceFecha(fecha);
  if (!f) return Fecha{};
  return Fecha{f->anio, f->mes, DiasDelMes(f->anio, f->mes)};
}

}  // namespace zev
