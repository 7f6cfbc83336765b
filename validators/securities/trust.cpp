// Source "033" (trusts): one field validator per format, 1 to 5. Every field
// runs a fixed chain of checks; the first that fails gives the field's one
// error line. The chains are declared per format as tables below.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/ruc.h"
#include "platform/vb.h"
#include "validators/comun.h"
#include "validators/validador.h"

namespace zev {
namespace {

// ---- Character routines -------------------------------------------------

enum : uint8_t { kLetraNumeroEspacio = 1, kInvalidoCorreo = 4 };

// Builds, at compile time, a class byte for each of the 256 byte values. kLetraNumeroEspacio and
// kInvalidoCorreo are separate bits, so one byte may carry both, and each test masks only its own
// bit. Bytes not set here keep class 0: they fail SoloLetrasNumerosEspacio and pass
// SinCaracteresInvalidos.
constexpr std::array<uint8_t, 256> ConstruyeClases() {
  std::array<uint8_t, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kLetraNumeroEspacio;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kLetraNumeroEspacio;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kLetraNumeroEspacio;
  t[' '] |= kLetraNumeroEspacio;
  // Each char is cast to unsigned char so that bytes above 127, which are negative as plain char
  // where char is signed, still index 128 to 255 and stay inside the table.
  for (const char c : std::string_view("Ññ")) t[static_cast<unsigned char>(c)] |= kLetraNumeroEspacio;
  for (const char c : std::string_view("áéíóúÁÉÍÓÚ():")) t[static_cast<unsigned char>(c)] |= kInvalidoCorreo;
  return t;
}

// The sizes count the terminating null: 2 + 1 and 13 + 1. They hold only when each of these
// characters is a single byte in the execution character set. Under a multibyte encoding such as
// UTF-8 the build stops here, instead of the loops above marking single bytes of multibyte
// sequences.
static_assert(sizeof("Ññ") == 3 && sizeof("áéíóúÁÉÍÓÚ():") == 14, "single-byte characters");

// Being constexpr, the table is filled during compilation and needs no start-up work before the
// first lookup.
constexpr std::array<uint8_t, 256> kClase = ConstruyeClases();

// True when every byte of s has at least one bit of `clase` set. The empty text is vacuously true,
// which is why SoloLetrasNumerosEspacio adds its own emptiness test.
bool TodosDeClase(std::string_view s, uint8_t clase) {
  for (const char c : s)
    if ((kClase[static_cast<unsigned char>(c)] & clase) == 0) return false;
  return true;
}

// Not empty; letters A-Z a-z, digits, Ñ, ñ and blanks only.
bool SoloLetrasNumerosEspacio(std::string_view s) { return !s.empty() && TodosDeClase(s, kLetraNumeroEspacio); }

// Not empty; never two blanks side by side.
bool SinEspaciosJuntos(std::string_view s) { return !s.empty() && s.find("  ") == std::string_view::npos; }

// Neither beginning nor ending with a blank (its callers pass a non-empty text).
bool SinEspaciosExtremos(std::string_view s) { return s.empty() || (s.back() != ' ' && s.front() != ' '); }

// None of á é í ó ú Á É Í Ó Ú ( ) :
bool SinCaracteresInvalidos(std::string_view s) {
  // A byte carrying the kInvalidoCorreo bit fails. Any other byte passes, including bytes with no
  // class at all, and the empty text passes.
  for (const char c : s)
    if ((kClase[static_cast<unsigned char>(c)] & kInvalidoCorreo) != 0) return false;
  return true;
}

// Eight digits ddmmaaaa: day at most 31, month at most 12, year 1950 to 2099.
bool ValidaFecha(std::string_view s) {
  // Reads `largo` characters from position i as a decimal number, with no digit check and no
  // bounds check. Every Fecha chain runs Numeros and Largo 8 before this step, and the function
  // relies on that order.
  auto n = [&](size_t i, size_t largo) {
    int v = 0;
    for (size_t k = i; k < i + largo; ++k) v = v * 10 + (s[k] - '0');
    return v;
  };
  // Example: "15032024" gives day n(0,2) = 15, month n(2,2) = 3 and year n(4,4) = 2024, so it
  // passes. "15031949" fails on the year.
  const int anio = n(4, 4);
  return n(0, 2) <= 31 && n(2, 2) <= 12 && anio >= 1950 && anio <= 2099;
}

// The country codes of the source, in their own order (not today's ISO list).
constexpr std::string_view kPaisesTRUST =
    "AF AL DE AD AQ AI AO AG AN SA DZ AR AM AW AU AT AZ BS BH BD BB BE BZ BJ BM BY BO BA BW BR BN BG BF BI BT "
    "CV KH CM CA TD CL CN CY VA CO KM CG KP KR CI CR HR CU CW DK DM EC EG SV AE ER EO SI ES US EE ET RU PH FI "
    "FJ FR GA GC GM GE GH GI GD GR GL GP GU GT GY GF GZ GN GW GQ HT NL HN HK HU IN ID IG IQ IR IE BV CX IM NF "
    "PN IS KY CC CK FO HM FK MP MH GS SB SJ TC VI VG WF IL IT JM JP JE JO KZ KE KG KI KW LA LS LV LB LR LY LT "
    "UJ MO MK MG MY MW MV ML MT MA MQ MU MR YT MX FM UM MD MC MN MS MZ MM NA NR NP NI NE NG UN NO NC NZ OM PK "
    "PW PA PG PY PE PF PL PT PR QA CF CZ CD DO SK RE RW RO EH KN LC PM ST VC WS AS BL SM SX SH SN YU SC SL SG "
    "SY SO LK SZ ZA SD SS SE CH SR TH TW TZ TJ TP TG TK TO TT TN TM TR TV UA UG UY UZ VU VE VN YE DJ ZR ZM ZW "
    "NT";

// The codes are two letters joined by single blanks, so n codes take 3n - 1 characters. Adding 1
// and dividing by 3 counts them: (737 + 1) / 3 = 246.
constexpr size_t kNumPaises = (kPaisesTRUST.size() + 1) / 3;
// Guards the layout that the TablaPaises constructor reads. Editing the list without keeping
// exactly one blank between codes changes the size and breaks the build here.
static_assert(kNumPaises == 246 && kPaisesTRUST.size() == 246 * 3 - 1, "246 two-letter codes");

// Membership bit per pair of letters A-Z (exact case).
struct TablaPaises {
  // Indexed by the first and second letter minus 'A'. The 26 by 26 entries cover every pair of
  // capital letters, so a lookup never searches the string.
  bool esta[26][26] = {};
  constexpr TablaPaises() {
    // Reads the letters at offsets 3i and 3i + 1 and skips the blank at 3i + 2. Because kPaises is
    // constexpr, a code with a character outside A-Z would index out of range during constant
    // evaluation and fail to compile.
    for (size_t i = 0; i < kNumPaises; ++i) esta[kPaisesTRUST[3 * i] - 'A'][kPaisesTRUST[3 * i + 1] - 'A'] = true;
  }
};
constexpr TablaPaises kPaises{};

// Membership takes constant time: a length other than 2 fails first, then each letter is mapped to
// 0..25.
bool PaisTRUST(std::string_view s) {
  if (s.size() != 2) return false;
  // The subtraction is done in unsigned arithmetic. A byte below 'A' wraps to a huge value and a
  // lowercase letter gives 32 or more, so both fail the `< 26` test. Example: "pe" gives 'p' - 'A'
  // = 47 and is rejected, which makes the test case-sensitive.
  const unsigned a = static_cast<unsigned char>(s[0]) - 'A', b = static_cast<unsigned char>(s[1]) - 'A';
  return a < 26 && b < 26 && kPaises.esta[a][b];
}

// ---- Chains of checks ---------------------------------------------------

enum class Regla : uint8_t {
  Fin,             // end of the chain: the field passes
  Requerido,       // empty once blanks at both ends are removed
  OpcionalCrudo,   // an empty value passes untested
  OpcionalLimpio,  // an empty or all-blank value passes untested
  LargoMaximo,     // more than n characters
  Largo,           // other than n characters
  LargoLimpio,     // other than n characters once trimmed
  Letras,          // SoloLetrasNumerosEspacio
  Numeros,         // SoloNumeros
  Juntos,          // SinEspaciosJuntos
  Extremos,        // SinEspaciosExtremos
  SinBlanco,       // a blank anywhere
  Arroba,          // no "@" from the second character on
  SinInvalidos,    // SinCaracteresInvalidos
  Pais,            // not in PaisesTRUST
  Codigo,          // not one of "1" .. n
  Fecha,           // ValidaFecha
  Ruc,             // ValidaRUC; the value follows the message
};

// One step of a field's chain: the rule to test, its numeric argument, and the error text reported
// when that rule fails.
struct Paso {
  Regla regla = Regla::Fin;
  // Only LargoMaximo, Largo and LargoLimpio (as a character count) and Codigo (as the highest
  // code) read this; every other rule ignores it.
  uint8_t n = 0;
  // Stays null for Fin and the two optional rules, which never fail and so never print it.
  const char* mensaje = nullptr;
};

struct Campo {
  // Six slots. A chain written with fewer steps is padded with default Pasos whose rule is Fin, so
  // every chain declared here reaches a Fin that lets the field pass.
  std::array<Paso, 6> pasos{};
};

// Sigue moves on to the next step. Pasa accepts the field without running the rest. Falla stops
// with the current step's message.
enum class Resultado { Sigue, Pasa, Falla };

// Maps one step to a Resultado. Every check rule yields Sigue when its condition holds and Falla
// when it does not. Only Fin and the two optional rules can end a chain with Pasa.
Resultado Aplica(const Paso& p, std::string_view v) {
  auto si = [](bool ok) { return ok ? Resultado::Sigue : Resultado::Falla; };
  switch (p.regla) {
    case Regla::Fin: return Resultado::Pasa;
    case Regla::Requerido: return si(!EsBlanco(v));
    // Only the truly empty text passes here; a value of blanks goes on to the later steps.
    // Example: format 1's NIT uses this rule, so "   " passes LargoMaximo and Letras and is then
    // rejected by SinBlanco.
    case Regla::OpcionalCrudo: return v.empty() ? Resultado::Pasa : Resultado::Sigue;
    case Regla::OpcionalLimpio: return EsBlanco(v) ? Resultado::Pasa : Resultado::Sigue;
    case Regla::LargoMaximo: return si(v.size() <= p.n);
    case Regla::Largo: return si(v.size() == p.n);
    // The length is measured on the trimmed text, but the later steps still test the untrimmed
    // value. So in format 3 a RUC with surrounding blanks can pass this step and still face
    // Numeros with its blanks.
    case Regla::LargoLimpio: return si(TrimVista(v).size() == p.n);
    case Regla::Letras: return si(SoloLetrasNumerosEspacio(v));
    case Regla::Numeros: return si(SoloNumeros(v));
    case Regla::Juntos: return si(SinEspaciosJuntos(v));
    case Regla::Extremos: return si(SinEspaciosExtremos(v));
    case Regla::SinBlanco: return si(v.find(' ') == std::string_view::npos);
    // The '@' must sit at index 1 or later, so "@x" fails while "a@" passes. The text also needs
    // at least two characters.
    case Regla::Arroba: return si(v.size() > 1 && v.find('@', 1) != std::string_view::npos);
    case Regla::SinInvalidos: return si(SinCaracteresInvalidos(v));
    case Regla::Pais: return si(PaisTRUST(v));
    // n is the highest accepted code. With n = 3 only "1", "2" and "3" pass, while "0", "4" and
    // "12" fail. The comparison works because the digit characters are contiguous.
    case Regla::Codigo: return si(v.size() == 1 && v[0] >= '1' && v[0] < '1' + p.n);
    case Regla::Fecha: return si(ValidaFecha(v));
    case Regla::Ruc: return si(ValidaRUC(v));
  }
  // Reached only for a value outside the listed enumerators.
  return Resultado::Pasa;
}

// Returns "" when the field passes or has no chain, and one error line otherwise. nCampo is
// 1-based: field k runs formato[k - 1].
std::string Valida(std::span<const Campo> formato, int32_t nLinea, int16_t nCampo,
                   const std::vector<std::string>& aCampos) {
  // Fields numbered below 1 or beyond the end of the format's table have no checks and pass.
  if (nCampo < 1 || static_cast<size_t>(nCampo) > formato.size()) return {};
  const std::string_view v = ValorCampo(aCampos, nCampo);
  // Steps run in their declared order and the first Falla decides the message, so reordering steps
  // changes which error a bad value reports. Example: in format 2, a 31-character NIT that holds a
  // blank fails SinBlanco before the length check and reports the blank.
  for (const Paso& p : formato[static_cast<size_t>(nCampo) - 1].pasos) {
    switch (Aplica(p, v)) {
      case Resultado::Sigue: continue;
      case Resultado::Pasa: return {};
      case Resultado::Falla: break;
    }
    // Only a failed Ruc step appends the value after its message, whose text ends with the "Valor
    // : " label. Every other message goes out with an empty value.
    return LineaErrorValores(nLinea, nCampo, p.mensaje, p.regla == Regla::Ruc ? v : std::string_view());
  }
  // Reached only if all six steps return Sigue, which no chain declared here does.
  return {};
}

// ---- Patterns shared by the formats ---------------------------------------

constexpr const char* kRucInvalido = "Nro RUC invalido. Valor : ";

// Free text: required, at most `limite` characters, letters, digits and
// single inner blanks.
constexpr Campo Libre(uint8_t limite, const char* vacio, const char* largo, const char* letras, const char* juntos,
                      const char* extremos) {
  // Order matters. Requerido rejects the empty text before Letras and Juntos run, and Extremos
  // comes last, so a value with both a bad character and a leading blank reports the character.
  // Example: " Ana" passes steps one to four and fails Extremos.
  return {{{{Regla::Requerido, 0, vacio},
            {Regla::LargoMaximo, limite, largo},
            {Regla::Letras, 0, letras},
            {Regla::Juntos, 0, juntos},
            {Regla::Extremos, 0, extremos}}}};
}

// Foreign tax identifier: required, at most 30 letters and digits, no blank.
constexpr Campo Nit(const char* vacio, const char* largo, const char* letras, const char* blanco) {
  // Letras lets blanks through, so SinBlanco is the step that rejects "AB 12". The 30-character
  // limit is the same for every NIT built here.
  return {{{{Regla::Requerido, 0, vacio},
            {Regla::LargoMaximo, 30, largo},
            {Regla::Letras, 0, letras},
            {Regla::SinBlanco, 0, blanco}}}};
}

// Country of PaisesTRUST.
constexpr Campo Pais(const char* vacio, const char* largo, const char* invalido) {
  // Largo 2 runs before the table lookup so that a wrong length gets its own message. PaisTRUST
  // repeats the length test, but by then it can no longer fail.
  return {{{{Regla::Requerido, 0, vacio}, {Regla::Largo, 2, largo}, {Regla::Pais, 0, invalido}}}};
}

// Date ddmmaaaa.
constexpr Campo Fecha(const char* vacio, const char* numeros, const char* largo, const char* formato) {
  // Numeros and Largo 8 run before Fecha because ValidaFecha reads eight digit positions without
  // checking them.
  return {{{{Regla::Requerido, 0, vacio},
            {Regla::Numeros, 0, numeros},
            {Regla::Largo, 8, largo},
            {Regla::Fecha, 0, formato}}}};
}

// A required chain whose emptiness test instead lets an empty value pass.
constexpr Campo Opcional(Campo c, Regla vacio = Regla::OpcionalLimpio) {
  // Replaces only the first step, which in every chain passed here is the Requerido step. The
  // remaining steps and their messages stay. The null message is never read, because the optional
  // rules never fail.
  c.pasos[0] = {vacio, 0, nullptr};
  return c;
}

// The name field is shared by all five formats; format 4 wraps it in Opcional.
constexpr Campo kNombre =
    Libre(30, "Ingrese Nombre.", "Nombre debe de tener hasta 30 dígitos.", "Nombre solo debe contener letras y/o números.",
          "Nombre no puede tener 2 o más espacios en blanco juntos.",
          "Nombre no debe tener espacio en blanco al inicio y final.");

// The residence-country field appears in all five formats; format 4 makes it optional.
constexpr Campo kPaisResidencia = Pais("Ingrese País de Residencia.", "País de Residencia debe de tener 2 caracteres.",
                                       "País de Residencia no válido.");

// Condiciones of formats 2 and 5, which word the last message differently.
constexpr Campo Condiciones(const char* extremos) {
  // Only the last message, about blanks at the ends, is passed in, since formats 2 and 5 differ
  // there alone.
  return Libre(50, "Ingrese Condiciones.", "Condiciones debe de tener hasta 50 dígitos.",
               "Condiciones solo debe contener letras y/o números.",
               "Condiciones no puede tener 2 o más espacios en blanco juntos.", extremos);
}

// ---- Format 1: trustee ------------------------------------------------------

constexpr Campo kFormato1[] = {
    {{{{Regla::Requerido, 0, "Ingrese RUC."},
       {Regla::Largo, 11, "RUC debe de tener 11 dígitos."},
       {Regla::Numeros, 0, "RUC debe tener solo números."},
       {Regla::Ruc, 0, kRucInvalido}}}},
    Opcional(Nit(nullptr, "NIT debe de tener hasta 30 dígitos.", "NIT solo debe contener letras y/o números.",
                 "NIT no debe tener espacio en blanco."),
             Regla::OpcionalCrudo),
    kNombre,
    Libre(30, "Ingrese Dirección.", "Direccion debe de tener hasta 30 dígitos.",
          "Direccion solo debe contener letras y/o números.",
          "Direccion no puede tener 2 o más espacios en blanco juntos.",
          "Direccion no debe tener espacio en blanco al inicio y final."),
    {{{{Regla::Requerido, 0, "Ingrese Correo Electrónico."},
       {Regla::Arroba, 0, "No es un correo con formato válido."},
       {Regla::SinInvalidos, 0, "No es un correo con formato válido."},
       {Regla::LargoMaximo, 20, "Correo debe de tener hasta 20 dígitos."},
       {Regla::SinBlanco, 0, "Correo no debe tener espacio en blanco."}}}},
    {{{{Regla::Requerido, 0, "Ingrese Teléfono."},
       {Regla::Numeros, 0, "Teléfono debe tener solo números."},
       {Regla::LargoMaximo, 20, "Teléfono debe de tener hasta 20 dígitos."}}}},
    kPaisResidencia,
    {{{{Regla::Requerido, 0, "Ingrese Situación."},
       {Regla::Largo, 1, "Situación debe de tener 1 dígito."},
       {Regla::Numeros, 0, "Situación debe tener solo números."},
       {Regla::Codigo, 3, "Tipo de Código no válido (1-2-3)."}}}},
    Fecha("Ingrese fecha de situación.", "Fecha situación del Trustee debe tener solo números.",
          "Fecha situación debe de tener 8 dígitos.", "Fecha situación del Trustee debe contener el formato ddmmaaaa."),
};

// ---- Format 2: trust --------------------------------------------------------

constexpr Campo kFormato2[] = {
    {{{{Regla::Requerido, 0, "Ingrese NIT."},
       {Regla::Letras, 0, "NIT Trust sólo debe contener letras y/o números."},
       {Regla::SinBlanco, 0, "NIT no debe tener espacio en blanco."},
       {Regla::LargoMaximo, 30, "NIT debe de tener hasta 30 dígitos."}}}},
    kNombre,
    Fecha("Ingrese fecha de creación.", "Fecha creación del Trustee debe tener solo números.",
          "Fecha creación debe de tener 8 dígitos.", "Fecha creación del Trustee debe contener el formato ddmmaaaa."),
    kPaisResidencia,
    Pais("Ingrese País de creación.", "País de creación debe de tener 2 caracteres.", "País de creación no válido."),
    Libre(50, "Ingrese Patrimonio.", "Patrimonio debe de tener hasta 50 dígitos.",
          "Patrimonio solo debe contener letras y/o números.",
          "Patrimonio no puede tener 2 o más espacios en blanco juntos.",
          "Patrimonio no debe tener espacio en blanco al inicio y final."),
    Condiciones("Condicion no debe tener espacio en blanco al inicio y final."),
    Libre(30, "Ingrese Duración.", "Duración debe tener hasta 30 dígitos.", "Duración solo debe contener letras y/o números.",
          "Duración no puede tener 2 o más espacios en blanco juntos.",
          "Duración no debe tener espacio en blanco al inicio y final."),
    Libre(30, "Ingrese Finalidad.", "Finalidad debe tener hasta 30 dígitos.",
          "Finalidad solo debe contener letras y/o números.",
          "Finalidad no puede tener 2 o más espacios en blanco juntos.",
          "Finalidad no debe tener espacio en blanco al inicio y final."),
    {{{{Regla::Requerido, 0, "Ingrese Estado del Trust."},
       {Regla::Numeros, 0, "Estado del Trust solo debe contener números."},
       {Regla::Largo, 1, "Estado del Trust debe tener hasta 1 dígito."},
       {Regla::Codigo, 2, "Estado: Tipo de Código no válido (1-2)."}}}},
    Fecha("Ingrese Fecha estado del Trust.", "Fecha estado del Trust debe tener solo números.",
          "Fecha estado del Trust debe de tener 8 dígitos.", "Fecha estado del Trust debe contener el formato ddmmaaaa."),
};

// ---- Format 3: settlor ------------------------------------------------------

constexpr Campo kFormato3[] = {
    Nit("Ingrese NIT.", "NIT debe de tener hasta 30 dígitos.", "NIT Trust solo debe contener letras y/o números.",
        "NIT no debe tener espacio en blanco."),
    kNombre,
    Nit("Ingrese NIT.", "NIT Constituyente debe de tener hasta 30 dígitos.",
        "NIT Constituyente solo debe contener letras y/o números.",
        "NIT Constituyente no debe tener espacio en blanco."),
    {{{{Regla::OpcionalLimpio, 0, nullptr},
       {Regla::LargoLimpio, 11, "RUC Constituyente debe de tener 11 dígitos."},
       {Regla::Numeros, 0, "RUC Constituyente solo debe contener números."},
       {Regla::Ruc, 0, kRucInvalido}}}},
    kPaisResidencia,
};

// ---- Format 4: other trustee (every field optional) --------------------------

constexpr Campo kFormato4[] = {
    Opcional(Nit(nullptr, "NIT debe de tener hasta 30 dígitos.", "NIT Trust solo debe contener letras y/o números.",
                 "NIT Trust no debe tener espacio en blanco.")),
    Opcional(kNombre),
    Opcional(Nit(nullptr, "NIT otro Trustee debe de tener hasta 30 dígitos.",
                 "NIT otro Trustee solo debe contener letras y/o números.",
                 "NIT otro Trustee no debe tener espacio en blanco.")),
    {{{{Regla::OpcionalLimpio, 0, nullptr},
       {Regla::Numeros, 0, "RUC otro Trustee solo debe contener números."},
       {Regla::Largo, 11, "RUC otro Trustee debe de tener 11 dígitos."},
       {Regla::Ruc, 0, kRucInvalido}}}},
    Opcional(kPaisResidencia),
    {{{{Regla::OpcionalLimpio, 0, nullptr},
       {Regla::Largo, 1, "Situación debe de tener 1 dígito."},
       {Regla::Numeros, 0, "Situación debe tener solo números."},
       {Regla::Codigo, 3, "Situación: Tipo de Código no válido (1-2-3)."}}}},
    Opcional(Fecha(nullptr, "Fecha situación del otro Trustee debe tener solo números.",
                   "Fecha situación del otro Trustee debe de tener 8 dígitos.",
                   "Fecha situación del otro Trustee debe contener el formato ddmmaaaa.")),
};

// ---- Format 5: beneficiary ---------------------------------------------------

constexpr Campo kFormato5[] = {
    Nit("Ingrese NIT.", "NIT debe de tener hasta 30 dígitos.", "NIT Trust solo debe contener letras y/o números.",
        "NIT Trust no debe tener espacio en blanco."),
    kNombre,
    Nit("Ingrese NIT Beneficiario.", "NIT Beneficiario debe de tener hasta 30 dígitos.",
        "NIT Beneficiario solo debe contener letras y/o números.",
        "NIT Beneficiario no debe tener espacio en blanco."),
    {{{{Regla::OpcionalLimpio, 0, nullptr},
       {Regla::Numeros, 0, "RUC solo debe contener números."},
       {Regla::Largo, 11, "RUC debe de tener 11 dígitos."},
       {Regla::Ruc, 0, kRucInvalido}}}},
    kPaisResidencia,
    Condiciones("Condición no debe tener espacio en blanco al inicio y final."),
    Libre(30, "Ingrese Tipo.", "Tipo debe tener hasta 30 dígitos.", "Tipo solo debe contener letras y/o números.",
          "Tipo no puede tener 2 o más espacios en blanco juntos.",
          "Tipo no debe tener espacio en blanco al inicio y final."),
};

}  // namespace

// Each entry point ignores the context and passes its own table to Valida. The tables hold 9, 11,
// 5, 7 and 7 fields for formats 1 to 5.
std::string Valida_TRUST1(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return Valida(kFormato1, nLinea, nCampo, aCampos);
}
// A field number past the 11 fields of format 2 gets no check and returns "".
std::string Valida_TRUST2(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return Valida(kFormato2, nLinea, nCampo, aCampos);
}
std::string Valida_TRUST3(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return Valida(kFormato3, nLinea, nCampo, aCampos);
}
// Every one of the seven fields of format 4 starts with an optional step, so an empty field passes
// in any position.
std::string Valida_TRUST4(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return Valida(kFormato4, nLinea, nCampo, aCampos);
}
std::string Valida_TRUST5(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return Valida(kFormato5, nLinea, nCampo, aCampos);
}

}  // namespace zev
