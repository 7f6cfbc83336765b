// Source "032": one field validator per file (001 to 006). Each file is a
// table of columns; a column runs its steps in a fixed order (required,
// length, character class, value) and the first failing step gives the
// field's one error line.
#include <array>
#include <bitset>
#include <span>
#include <string_view>

#include "validators/comun.h"
#include "validators/validador.h"
#include "engine/ruc.h"
#include "platform/vb.h"

namespace zev {
namespace {

using std::string_view;

// ---- Character classes ------------------------------------------------------

inline bool EsDigito(char c) { return c >= '0' && c <= '9'; }

// Digits and points (any number of points); false for the empty text.
bool SoloNumerosPunto(string_view s) {
  // An empty text is rejected here, so a caller that allows empty values must test for that before
  // calling.
  if (s.empty()) return false;
  for (char c : s)
    if (!EsDigito(c) && c != '.') return false;
  return true;
}

// Unaccented letters, "Ñ", "ñ" and digits; false for the empty text.
bool SoloLetrasNumeros(string_view s) {
  if (s.empty()) return false;
  // Each constant is the first char of its literal, and the loop below compares single chars, so a
  // letter is accepted only where the text holds it as one char equal to that first char.
  static constexpr char kEnie = "Ñ"[0], kEnieMin = "ñ"[0];
  for (char c : s) {
    const bool ok = EsDigito(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == kEnie || c == kEnieMin;
    if (!ok) return false;
  }
  return true;
}

// ---- Country table ----------------------------------------------------------

// The three-digit country codes: 000-185, 200, 300-303, 400-406, 500-547,
// 549-556, 558-596 and 999.
class TablaPaises {
 public:
  // Sets one bit per code in each closed range, so the gaps stay unset. For example 548, 557, 186
  // to 199 and 597 to 998 are not codes.
  TablaPaises() {
    static constexpr std::array<std::array<int, 2>, 8> kTramos = {
        {{0, 185}, {200, 200}, {300, 303}, {400, 406}, {500, 547}, {549, 556}, {558, 596}, {999, 999}}};
    for (const auto& t : kTramos)
      for (int c = t[0]; c <= t[1]; ++c) codigos_.set(static_cast<size_t>(c));
  }
  // Accepts only exactly three digits. "042" is read as 0*100 + 4*10 + 2 = 42 and tested against
  // bit 42, so "42" or "0042" fail on length before any lookup.
  bool Contiene(string_view v) const {
    if (v.size() != 3 || !SoloNumeros(v)) return false;
    return codigos_.test(static_cast<size_t>((v[0] - '0') * 100 + (v[1] - '0') * 10 + (v[2] - '0')));
  }

 private:
  // One bit for each value from 000 to 999, which is every value three digits can spell, so the
  // index in Contiene is always in range.
  std::bitset<1000> codigos_;
};

// Built once at static initialisation and only read afterwards; the Pais step of Prueba looks
// codes up here.
const TablaPaises kPaisesSMV;

// ---- Column rules -----------------------------------------------------------

// The messages of a decimal amount of at most L characters, E integer digits
// and D decimals, named as the informant knows the field. `punto` closes the
// messages of the number and integer steps with a point as well.
struct Decimal {
  size_t L, E, D;
  std::string vacio, largo, noNumero, noNumeroUno, enteros, sinEntero, sinDecimal, decimales;

  // All eight messages are built once from the field name and the limits. `punto` changes only
  // noNumeroUno, enteros and sinEntero: kPrecioPunto gives "Precio debe ser numérico." where
  // kPrecio gives "Precio debe ser numérico".
  Decimal(string_view nombre, size_t l, size_t e, size_t d, bool punto) : L(l), E(e), D(d) {
    const std::string x(nombre), fin = punto ? "." : "";
    vacio = "Ingrese " + x + ".";
    largo = x + " debe de tener como máximo " + std::to_string(L) + " dígitos.";
    noNumero = x + " debe ser numérico.";
    noNumeroUno = x + " debe ser numérico" + fin;
    enteros = x + " no debe de tener más de " + std::to_string(E) + " enteros" + fin;
    sinEntero = x + " debe tener al menos un entero" + fin;
    sinDecimal = x + " debe tener al menos un decimal.";
    decimales = x + " debe de tener máximo " + std::to_string(D) + " decimales.";
  }

  // The message of the value, nullptr when it passes. The integer-part
  // message stands unless a decimal-part message replaces it.
  const std::string* Prueba(string_view v) const {
    // Trace with L=25, E=20, D=4: "12.345" has n=6 and p=3, and 3 decimals are within 4, so it
    // returns nullptr. ".5" sets sinEntero, and its one decimal passes, so sinEntero is returned.
    // "5." has p equal to n, so it returns sinDecimal.
    const size_t n = v.size();
    if (n == 0) return &vacio;
    if (n > L) return &largo;
    if (!SoloNumerosPunto(v)) return &noNumero;
    const size_t p1 = v.find('.');
    // SoloNumerosPunto allows any number of points, so a lone point or a second point is caught
    // here. "1.2.3" gets noNumeroUno, not noNumero.
    if (v == "." || (p1 != string_view::npos && v.find('.', p1 + 1) != string_view::npos)) return &noNumeroUno;
    const size_t p = p1 == string_view::npos ? 0 : p1 + 1;  // position from 1, 0 when none
    const std::string* falla = nullptr;
    // The integer digits are p-1 when there is a point and all n otherwise. With E=20, 21 digits
    // and no point, or a point at position 22, set the integer message.
    if (p > E + 1 || (p == 0 && n > E))
      falla = &enteros;
    else if (p == 1)
      falla = &sinEntero;
    // A point in the last place leaves no decimals. This wins over any integer-part message, so
    // "123456789012345678901." reports sinDecimal.
    if (p == n) return &sinDecimal;
    // n-p counts the characters after the point; "1.12345" has 5 of them and fails when D=4.
    if (p > 0 && n - p > D) return &decimales;
    // The integer-part message is returned only when the decimal part passed both checks above.
    return falla;
  }
};

// Exacto needs the length to equal Columna::n; Maximo only caps it.
enum class Largo : uint8_t { Ninguno, Exacto, Maximo };
enum class Clase : uint8_t { Ninguna, Numeros, LetrasNumeros };
// Lista compares the text as given, ListaMayusculas compares an upper-cased copy, DigitoRuc checks
// the RUC digit, Pais uses kPaisesSMV, and Blanco rejects text that is only blanks.
enum class Valor : uint8_t { Ninguno, Lista, ListaMayusculas, DigitoRuc, Pais, Blanco };

using Lista = std::span<const string_view>;

// Each column is built at compile time by the helpers below and read only by Prueba. A default
// Columna has no steps, so any value except the empty one passes.
struct Columna {
  bool opcional = false;  // an empty value passes
  string_view vacio;      // message of the empty value
  Largo largo = Largo::Ninguno;
  // The limit read by the length step, whether exact or maximum as `largo` says.
  size_t n = 0;
  string_view mLargo;
  Clase clase = Clase::Ninguna;
  string_view mClase;
  Valor valor = Valor::Ninguno;
  // Read only by the Lista and ListaMayusculas steps. Pais columns leave it empty.
  Lista lista{};
  string_view mValor;
  const Decimal* decimal = nullptr;  // a decimal amount: the steps above are not used
  // Required only while column 2 of the record is `rige` ("1" or "2"); while
  // it is the other of the two, any value fails with `mEnBlanco`; otherwise
  // the column is not tested.
  char rige = 0;
  string_view mEnBlanco;
};

// Required text of an exact or a maximum length; `clase` on the whole value.
constexpr Columna Largos(string_view vacio, Largo l, size_t n, string_view mLargo, Clase clase = Clase::Ninguna,
                         string_view mClase = {}) {
  // Start from the defaults so that every field not set here keeps its no-step value.
  Columna c{};
  c.vacio = vacio;
  c.largo = l;
  c.n = n;
  c.mLargo = mLargo;
  c.clase = clase;
  c.mClase = mClase;
  return c;
}
constexpr Columna Digitos(string_view vacio, Largo l, size_t n, string_view mLargo, string_view mClase) {
  return Largos(vacio, l, n, mLargo, Clase::Numeros, mClase);
}
constexpr Columna LetrasDigitos(string_view vacio, size_t max, string_view mLargo, string_view mClase) {
  return Largos(vacio, Largo::Maximo, max, mLargo, Clase::LetrasNumeros, mClase);
}
constexpr Columna Texto(string_view vacio, size_t max, string_view mLargo) {
  return Largos(vacio, Largo::Maximo, max, mLargo);
}
// Takes the column by value and returns the changed copy, so helpers can be nested, as in Codigo
// and Ruc below.
constexpr Columna ConValor(Columna c, Valor v, string_view mValor, Lista lista = {}) {
  c.valor = v;
  c.mValor = mValor;
  c.lista = lista;
  return c;
}
// A code of exactly n characters out of `lista`.
constexpr Columna Codigo(string_view vacio, size_t n, string_view mLargo, Lista lista, string_view mValor,
                         Valor v = Valor::Lista) {
  // The length step runs before the list step, so a code of the wrong length reports mLargo even
  // when it is not in the list.
  return ConValor(Largos(vacio, Largo::Exacto, n, mLargo), v, mValor, lista);
}
// At most `max` characters of any kind, not blanks only.
constexpr Columna NoBlanco(string_view vacio, size_t max, string_view mLargo, string_view mBlanco) {
  // With Opcional, "" passes, but a value of only blanks still reaches the Blanco step and fails
  // with mBlanco.
  return ConValor(Texto(vacio, max, mLargo), Valor::Blanco, mBlanco);
}
// Eleven digits with the RUC check digit.
constexpr Columna Ruc(string_view vacio, string_view mLargo, string_view mClase, string_view mDigito) {
  // The digit step runs first, so the RUC check only ever sees eleven digits.
  return ConValor(Digitos(vacio, Largo::Exacto, 11, mLargo, mClase), Valor::DigitoRuc, mDigito);
}
// Only `decimal` is set; Prueba hands the whole value to Decimal::Prueba. Opcional on such a
// column has no effect, because an empty amount still gets Decimal::vacio.
constexpr Columna Importe(const Decimal& d) {
  Columna c{};
  c.decimal = &d;
  return c;
}
// Empty values pass, but a non-empty value still runs every step.
constexpr Columna Opcional(Columna c) {
  c.opcional = true;
  return c;
}
// `rige` is compared with the single char of column 2, so only '1' or '2' make the column ever
// required.
constexpr Columna SegunTipo(Columna c, char rige, string_view mEnBlanco) {
  c.rige = rige;
  c.mEnBlanco = mEnBlanco;
  return c;
}

// A linear, case-sensitive search. An empty list rejects every value.
bool EnLista(Lista lista, string_view v) {
  for (string_view x : lista)
    if (x == v) return true;
  return false;
}

// The message of the column's first failing step, "" when the value passes.
string_view Prueba(const Columna& c, string_view v, const std::vector<std::string>& aCampos) {
  // The record's column 2 is aCampos[1]. In file 004, type "1" makes column 1 required and column
  // 3 must be empty. When column 2 is "3", blank or missing, neither column is tested here; column
  // 2's own step reports the bad type.
  if (c.rige != 0) {
    const string_view tipo = aCampos.size() > 1 ? string_view(aCampos[1]) : string_view();
    if (tipo.size() != 1 || (tipo[0] != '1' && tipo[0] != '2')) return {};
    if (tipo[0] != c.rige) return v.empty() ? string_view() : c.mEnBlanco;
  }
  // The decimal test runs before the empty check, so amounts never use `opcional` or `vacio` of
  // the column.
  if (c.decimal != nullptr) {
    const std::string* m = c.decimal->Prueba(v);
    return m == nullptr ? string_view() : string_view(*m);
  }
  // Every later step may assume a non-empty value.
  if (v.empty()) return c.opcional ? string_view() : c.vacio;
  // The steps run in a fixed order of length, then class, then value, and only the first failing
  // step gives a message.
  if ((c.largo == Largo::Exacto && v.size() != c.n) || (c.largo == Largo::Maximo && v.size() > c.n)) return c.mLargo;
  if ((c.clase == Clase::Numeros && !SoloNumeros(v)) || (c.clase == Clase::LetrasNumeros && !SoloLetrasNumeros(v)))
    return c.mClase;
  bool ok = true;
  switch (c.valor) {
    case Valor::Ninguno:
      break;
    case Valor::Lista:
      ok = EnLista(c.lista, v);
      break;
    // The copy is upper-cased char by char, so "a" matches "A" in kListaTipoValor while digits
    // stay unchanged.
    case Valor::ListaMayusculas: {
      std::string m(v);
      for (char& ch : m) ch = MayusculaCp1252(ch);
      ok = EnLista(c.lista, m);
      break;
    }
    case Valor::DigitoRuc:  // eleven digits by now
      // Passes the value's characters in place; the digit and length steps above have already made
      // them eleven digits.
      ok = ruc::ValidaOnceCifras(v.data(), false);
      break;
    case Valor::Pais:
      ok = kPaisesSMV.Contiene(v);
      break;
    case Valor::Blanco:
      ok = !EsBlanco(v);  // nothing left once the blanks at both ends go
      break;
  }
  // Each value step falls through to one shared message, mValor.
  return ok ? string_view() : c.mValor;
}

// The frame of every file: field nCampo against column nCampo of the table;
// a field number outside the table passes. A field missing from the record
// reads as "".
std::string ValidaArchivo(std::span<const Columna> tabla, int32_t nLinea, int16_t nCampo,
                          const std::vector<std::string>& aCampos) {
  // Field numbers count from 1; numbers past the table's end, and zero or negative ones, pass with
  // no message.
  if (nCampo < 1 || static_cast<size_t>(nCampo) > tabla.size()) return {};
  // Prueba also gets the whole record, which columns with `rige` need in order to read column 2.
  const string_view m = Prueba(tabla[nCampo - 1], ValorCampo(aCampos, nCampo), aCampos);
  // An empty view means the value passed; otherwise the message is formatted as one error line
  // with the line and field numbers.
  return m.empty() ? std::string() : LineaErrorValores(nLinea, nCampo, m);
}

// ---- Columns shared by several files -----------------------------------------

constexpr string_view kListaSegmento[] = {"01", "02"};
// Both cases are accepted even though the message names only upper case.
constexpr string_view kListaOperacion[] = {"C", "V", "c", "v"};

// The list is left empty because the Pais step looks codes up in kPaisesSMV instead.
constexpr Columna kPais = Codigo("Ingrese País de Residencia.", 3, "País de Residencia debe de tener 3 caracteres.", {},
                                "País de Residencia no válido.", Valor::Pais);
constexpr Columna kCodigoRut = Digitos("Ingrese Código RUT.", Largo::Exacto, 8, "Código RUT debe de tener 8 dígitos.",
                                   "Código RUT debe tener solo números.");
constexpr Columna kFechaOperacion =
    Digitos("Ingrese Fecha de operación.", Largo::Exacto, 8, "Fecha de operación debe de tener 8 dígitos.",
            "Fecha de operación debe tener solo números.");
constexpr Columna kNumeroOperacion =
    Digitos("Ingrese Número de operación.", Largo::Maximo, 8, "Número de operación no debe de tener más de 8 dígitos.",
            "Número de operación debe tener solo números.");
constexpr Columna kTipoOperacion = Codigo("Ingrese Tipo de Operación.", 1, "Tipo de Operación debe de tener 1 caracter.",
                                      kListaOperacion, "Tipo de Operación debe de ser 'V' o 'C'.");
constexpr Columna kRucSab = Ruc("Ingrese RUC de la SAB.", "RUC de la SAB debe de tener 11 dígitos.",
                            "RUC de la SAB debe tener solo números.", "RUC de la SAB incorrecto.");
constexpr Columna kNemonico =
    LetrasDigitos("Ingrese nemónico del valor.", 20, "Nemónico del valor debe de tener como máximo 20 caracteres.",
                  "Nemónico del valor solo debe contener letras y/o números.");
constexpr Columna kCantidad = Digitos("Ingrese Cantidad.", Largo::Maximo, 20, "Cantidad debe de tener como máximo 20 dígitos.",
                                  "Cantidad debe tener solo números.");

// kPrecioPunto and kPrecio have the same limits and differ only in the trailing point of three
// messages. File 001 uses kPrecioPunto and files 002 and 003 use kPrecio.
const Decimal kMonto("Monto Negociado", 25, 20, 4, false);
const Decimal kPrecioPunto("Precio", 25, 20, 4, true);
const Decimal kPrecio("Precio", 25, 20, 4, false);

// ---- File 001: stock-exchange operations -------------------------------------

constexpr Columna kArchivo1[] = {
    Codigo("Ingrese Tipo de Segmento.", 2, "Tipo de Segmento debe de tener 2 dígitos.", kListaSegmento,
           "Tipo de Segmento debe de ser 01 o 02."),
    kCodigoRut,
    kFechaOperacion,
    kNumeroOperacion,
    kTipoOperacion,
    kRucSab,
    kNemonico,
    Importe(kMonto),
    Importe(kPrecioPunto),
    kCantidad,
    kPais,
};

// ---- File 002: operations by negotiation type ------------------------------

constexpr string_view kListaNegociacion[] = {"31", "32", "61", "62", "A1", "A2", "G1", "G2", "a1", "a2", "g1", "g2"};

// Compared with file 001, there is no segment column and a negotiation type comes fourth, so the
// shared columns sit one place earlier.
constexpr Columna kArchivo2[] = {
    kCodigoRut,
    kFechaOperacion,
    kNumeroOperacion,
    Codigo("Ingrese Tipo de Negociación.", 2, "Tipo de Negociación debe de tener 2 caracteres.", kListaNegociacion,
           "Tipo de Negociación No Válida."),
    kTipoOperacion,
    kRucSab,
    kNemonico,
    Importe(kMonto),
    Importe(kPrecio),
    kCantidad,
    kPais,
};

// ---- File 003: client operations -------------------------------------------

constexpr string_view kListaUnoDos[] = {"1", "2"};
// Both cases are listed because this column uses plain Lista matching.
constexpr string_view kListaInscrito[] = {"S", "N", "s", "n"};
// Only upper-case letters are listed; lower-case input still matches because the column uses
// ListaMayusculas.
constexpr string_view kListaTipoValor[] = {"0", "1", "2", "3", "4", "5", "6", "9", "A", "B", "C",
                                           "D", "E", "F", "G", "H", "I", "K", "L", "M", "N", "O",
                                           "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr string_view kListaModalidad[] = {"21", "22", "81", "82", "91", "92"};
constexpr string_view kListaMoneda[] = {"01", "02", "05", "06", "07"};

// Column 6 is optional and has no empty message. Columns 10 and 11 put price before amount, unlike
// files 001 and 002.
constexpr Columna kArchivo3[] = {
    LetrasDigitos("Ingrese Código del Comitente.", 8, "Código del Comitente debe de tener máximo 8 caracteres.",
                  "Código del Comitente solo debe contener letras y/o números."),
    Codigo("Ingrese Tipo de Código Comitente.", 1, "Tipo de Código Comitente debe de tener 1 dígito.", kListaUnoDos,
           "Tipo de Código Comitente no válido."),
    kFechaOperacion,
    kNumeroOperacion,
    kTipoOperacion,
    Opcional(Codigo({}, 1, "Tipo de Mercado debe de tener 1 dígito.", kListaUnoDos, "Tipo de Mercado no válido.")),
    kRucSab,
    LetrasDigitos("Ingrese nemónico del valor.", 20, "Nemónico del valor no puede tener más de 20 caracteres.",
                  "Nemónico del valor solo debe contener letras y/o números."),
    kCantidad,
    Importe(kPrecio),
    Importe(kMonto),
    Codigo("Ingrese Indicador de Valor Inscrito.", 1, "Indicador de Valor Inscrito debe de tener 1 dígito.",
           kListaInscrito, "Indicador de Valor Inscrito no válido."),
    Codigo("Ingrese Tipo de Valor.", 1, "Tipo de Valor debe de tener 1 caracter.", kListaTipoValor,
           "Tipo de Valor no válido.", Valor::ListaMayusculas),
    Codigo("Ingrese Modalidad de Operación.", 2, "Modalidad de Operación debe de tener 2 dígitos.", kListaModalidad,
           "Modalidad de Operación no válida."),
    Codigo("Ingrese Tipo de Moneda de la Negociación.", 2, "Tipo de Moneda de la Negociación debe de tener 2 dígitos.",
           kListaMoneda, "Tipo de Moneda de la Negociación no válida."),
    Opcional(NoBlanco({}, 20, "Código ISIN no debe de tener más de 20 caracteres.", "Código ISIN no puede estar en blanco.")),
    kPais,
};

// ---- File 004: clients --------------------------------------------------------

constexpr string_view kListaDocumento[] = {"01", "02", "03", "15", "16", "20", "21", "91"};

// Shared by files 004 and 005; codes must match the list exactly.
constexpr Columna kTipoDocumento = Codigo("Ingrese Tipo de Documento.", 2, "Tipo de Documento debe de tener 2 dígitos.",
                                          kListaDocumento, "Tipo de Documento no válido.");
constexpr Columna kNumeroDocumento =
    Texto("Ingrese Número de Documento.", 20, "Número de Documento no debe de tener más de 20 caracteres.");

// Column 2 says which of columns 1 and 3 identifies the client.
constexpr Columna kArchivo4[] = {
    SegunTipo(kCodigoRut, '1', "Código RUT debe de estar en blanco."),
    Codigo("Ingrese Tipo de Código.", 1, "Tipo de Código debe de tener un carácter.", kListaUnoDos,
           "Tipo de Código no válido (1-2)."),
    SegunTipo(Ruc("Ingrese RUC de la Sociedad Agente de Bolsa.",
                  "RUC de la Sociedad Agente de Bolsa debe de tener 11 dígitos.",
                  "RUC de la Sociedad Agente de Bolsa debe tener solo números.",
                  "RUC de la Sociedad Agente de Bolsa incorrecto."),
              '2', "RUC de la Sociedad Agente de Bolsa debe de estar en blanco."),
    Texto("Ingrese Nombre del Comitente.", 40, "Nombre del Comitente no debe de tener más de 40 caracteres."),
    Texto("Ingrese Apellido Paterno del Comitente.", 40,
          "Apellido Paterno del Comitente no debe tener más de 40 caracteres."),
    Texto("Ingrese Apellido Materno del Comitente.", 40,
          "Apellido Materno del Comitente no debe tener más de 40 caracteres."),
    Texto("Ingrese Razón Social del Comitente.", 40, "Razón Social del Comitente no debe de tener más de 40 caracteres."),
    kTipoDocumento,
    kNumeroDocumento,
    kPais,
};

// ---- Files 005 and 006: investment funds ------------------------------------

constexpr Columna kRucFondo = Ruc("Ingrese RUC de la Sociedad Administradora del Fondo.",
                                  "RUC de la Sociedad Administradora del Fondo debe tener 11 dígitos.",
                                  "RUC de la Sociedad Administradora del Fondo debe ser solo números.",
                                  "RUC de la Sociedad Administradora del Fondo incorrecto.");
// "" fails with the "Ingrese" message and "   " fails with the blank message; four characters at
// most either way.
constexpr Columna kCodigoFondo = NoBlanco("Ingrese Código de Fondo.", 4, "Código de Fondo no debe de tener más de 4 caracteres.",
                                          "Código de Fondo no puede estar en blanco.");

const Decimal kCuotas("Nro de Cuotas", 23, 20, 2, false);
// With L=13, E=10 and D=2, "1234567890.12" passes at 13 characters, while "12345678901" has 11
// integer digits and no point, so it fails with the integer message.
const Decimal kCuotasCierre("Nro de Cuotas al cierre", 13, 10, 2, false);
// Up to 20 integer and 6 decimal digits, so 27 characters with the point.
const Decimal kValorCuota("Valor Cuota", 27, 20, 6, false);

// File 005: fund participants.
constexpr Columna kArchivo5[] = {
    kRucFondo,
    kCodigoFondo,
    kTipoDocumento,
    kNumeroDocumento,
    Digitos("Ingrese N° correlativo del partícipe.", Largo::Exacto, 10,
            "N° correlativo del partícipe debe de tener 10 dígitos.",
            "N° correlativo del partícipe debe de tener solo números."),
    Texto("Ingrese Nombre o Razón Social.", 150, "Nombre o Razón Social no debe de tener más de 150 caracteres."),
    kFechaOperacion,
    Importe(kCuotas),
    Digitos("Ingrese Nro de Cuotas Suscritas.", Largo::Maximo, 10, "Nro Cuotas Suscritas de tener como máximo 10 dígitos.",
            "Nro Cuotas Suscritas debe tener solo números."),
    Digitos("Ingrese Cant. de Cuotas Rescatadas.", Largo::Maximo, 10,
            "Nro Cuotas Rescatadas de tener como máximo 10 dígitos.", "Nro Cuotas Rescatadas debe tener solo números."),
};

// File 006: fund closing figures.
constexpr Columna kArchivo6[] = {
    kRucFondo,
    kCodigoFondo,
    Digitos("Ingrese Fecha de información.", Largo::Exacto, 8, "Fecha de información debe de tener 8 dígitos.",
            "Fecha de información debe tener solo números."),
    Importe(kCuotasCierre),
    Digitos("Ingrese N° de partícipes.", Largo::Maximo, 10, "N° de partícipes debe de tener máximo 10 dígitos.",
            "N° de partícipes debe de ser numérico."),
    Importe(kValorCuota),
};

}  // namespace

// The six entry points differ only in the table they pass; the context is not read, and the record
// is only read.
std::string Valida_SMV1(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return ValidaArchivo(kArchivo1, nLinea, nCampo, aCampos);
}
std::string Valida_SMV2(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return ValidaArchivo(kArchivo2, nLinea, nCampo, aCampos);
}
std::string Valida_SMV3(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return ValidaArchivo(kArchivo3, nLinea, nCampo, aCampos);
}
std::string Valida_SMV4(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return ValidaArchivo(kArchivo4, nLinea, nCampo, aCampos);
}
std::string Valida_SMV5(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return ValidaArchivo(kArchivo5, nLinea, nCampo, aCampos);
}
std::string Valida_SMV6(ContextoValidador&, int32_t nLinea, int16_t nCampo, std::vector<std::string>& aCampos) {
  return ValidaArchivo(kArchivo6, nLinea, nCampo, aCampos);
}

}  // namespace zev
