// Source "030": one file of 12 columns; the serie rule depends on the
// comprobante type of the same record.
#include <string>
#include <string_view>

#include "engine/ruc.h"
#include "engine/rutinas.h"
#include "platform/reloj.h"
#include "platform/vb.h"
#include "validators/comun.h"
#include "validators/validador.h"

namespace zev {

namespace {

// Length rule of the serie, by comprobante type.
enum class Serie { Max20, Uno, Max4, Cuatro };

// Pairs a comprobante code with the length rule its serie must meet. Each code views a string
// literal, so the entries of kTipos never dangle.
struct TipoComprobante {
  std::string_view codigo;
  Serie serie;
};

// The known comprobante types, in the order they are tested.
constexpr TipoComprobante kTipos[] = {
    {"01", Serie::Cuatro}, {"02", Serie::Cuatro}, {"03", Serie::Cuatro}, {"04", Serie::Cuatro},
    {"05", Serie::Uno},    {"06", Serie::Cuatro}, {"09", Serie::Cuatro}, {"12", Serie::Max20},
    {"13", Serie::Max20},  {"14", Serie::Max20},  {"16", Serie::Max20},  {"18", Serie::Max20},
    {"20", Serie::Cuatro}, {"21", Serie::Max20},  {"23", Serie::Max4},   {"25", Serie::Max4},
    {"27", Serie::Max20},  {"31", Serie::Cuatro}, {"33", Serie::Cuatro}, {"34", Serie::Cuatro},
    {"35", Serie::Cuatro}, {"40", Serie::Cuatro}, {"41", Serie::Cuatro}, {"91", Serie::Max20},
    {"07", Serie::Cuatro}, {"08", Serie::Cuatro}, {"97", Serie::Max20},  {"98", Serie::Max20},
    {"11", Serie::Max20},  {"37", Serie::Max20},  {"00", Serie::Max20},  {"28", Serie::Max20},
};

// Scans kTipos in listed order and returns the first entry whose code equals t exactly, or
// nullptr. There is no trimming, so " 01" matches nothing.
const TipoComprobante* BuscaTipo(std::string_view t) {
  for (const TipoComprobante& x : kTipos)
    if (x.codigo == t) return &x;
  return nullptr;
}

// The "Valor : " messages carry the field's text.
class Verificacion {
 public:
  // The trim is taken once, as a copy. A later rewrite of the field through v(), such as the one
  // in CampoFecha, changes neither T() nor Blanco(). v_ refers to the caller's field, so the
  // object must not outlive it.
  Verificacion(const Llamada& ll, std::string& v) : ll_(ll), v_(v), t_(Trim(v)) {}

  std::string& v() { return v_; }
  const std::string& T() const { return t_; }
  bool Blanco() const { return t_.empty(); }

  // Error supplies the leading "|" for messages that lack one, and ErrorLinea is for messages that
  // already carry it. ErrorValor shows the current, untrimmed v_, not the trimmed T().
  std::string Error(std::string_view mensaje, std::string_view valor = {}) const {
    return LineaError(ll_, "|", mensaje, valor);
  }
  std::string ErrorValor(std::string_view mensaje) const { return Error(mensaje, v_); }
  // A message that begins with its "|" itself.
  std::string ErrorLinea(std::string_view mensaje, std::string_view valor) const {
    return LineaError(ll_, mensaje, valor);
  }

 private:
  Llamada ll_;
  std::string& v_;
  const std::string t_;
};

// Has no leading "|", so it only goes through Error, which adds one.
constexpr std::string_view kNulo = "Dato no puede ser nulo.";

// A month or day place that is no number fails its step. The future message
// shows the text as it was before FechaJuliana rewrote it; FechaJuliana reads
// only ten-character texts, so only those need the copy.
std::string CampoFecha(Verificacion& c, const Reloj& reloj) {
  std::string antes;
  if (c.v().size() == 10) antes = c.v();
  const PasoFecha paso = PruebaFechaMDY(c.v(), reloj);
  if (paso == PasoFecha::Valida) return "";
  // Only the future message uses the saved copy. The other failing steps show the text as
  // PruebaFechaMDY left it.
  return c.ErrorLinea(MensajeFecha(paso), paso == PasoFecha::Futura ? antes : c.v());
}

// tipo is column 5 of the same record, untrimmed, so its rule is found only on an exact code
// match. An unknown type fails the serie before the blank test. Lengths count the untrimmed text.
// For example, type "05" with serie "AB" gives n = 2 > 1 and the one-character message, and type
// "01" with "F001 " gives 5 ≠ 4.
std::string SerieComprobante(Verificacion& c, const std::string& tipo) {
  const TipoComprobante* t = BuscaTipo(tipo);
  if (t == nullptr) return c.Error("Tipo de comprobante no válido, no se puede validar la serie.");
  if (c.Blanco()) return c.Error(kNulo);
  const size_t n = c.v().size();
  switch (t->serie) {
    case Serie::Max20:
      return n > 20 ? c.ErrorValor("Longitud de dato errado  (max 20). Valor : ") : "";
    case Serie::Uno:
      return n > 1 ? c.ErrorValor("La longitud debe ser 1 caracter. Valor : ") : "";
    case Serie::Max4:
      return n > 4 ? c.ErrorValor("Longitud de dato errado  (max 4). Valor : ") : "";
    case Serie::Cuatro:
      return n != 4 ? c.ErrorValor("La longitud debe ser 4 caracteres. Valor : ") : "";
  }
  return "";
}

// Columns 10 and 11: a coded number of the listed values.
std::string Codigo(Verificacion& c, bool largoMalo, std::initializer_list<std::string_view> valores) {
  // Tests run in order: blank, length, digits, list. largoMalo is judged by the caller on the
  // trimmed text. The digit test reads the untrimmed text, but the list compares T(). For example,
  // "005" passes length and digits but is not listed.
  if (c.Blanco()) return c.Error("Dato no puede ser vacío.");
  if (largoMalo) return c.ErrorValor("Longitud de dato errado. Valor : ");
  if (!ValidaNumero(c.v(), false, false, 0, false)) return c.ErrorValor("Dato debe contener solo números. Valor : ");
  for (std::string_view x : valores)
    if (c.T() == x) return "";
  return c.ErrorValor("Valor de dato no permitido : ");
}

bool EsTipoComprobante(const std::string& t) { return BuscaTipo(t) != nullptr; }

}  // namespace

std::string Valida_COA(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                       std::vector<std::string>& aCampos) {
  if (nArchivo != 1) return "";
  // ausente must outlive c, since v and c.v_ may refer to it.
  std::string ausente;
  std::string& v = ValorCampo(aCampos, nCampo, ausente);
  Verificacion c({"ErrCOA", nArchivo, nLinea, nCampo}, v);

  switch (nCampo) {
    case 1:
      // Length is tested on the raw text before the blank test, and the digit test reads the
      // trimmed text.
      if (v.size() > 10) return c.ErrorValor("Longitud de dato errado  (max 10). Valor : ");
      if (c.Blanco()) return c.Error(kNulo);
      if (!ValidaCaracteres(c.T(), false, false, true, false, false, false, false))
        return c.ErrorValor("Dato con caracteres inválidos. Valor : ");
      return "";
    case 2:
      if (c.Blanco()) return c.ErrorValor("Nro RUC no puede ser vacio. Valor : ");
      if (!ValidaRUC(v)) return c.ErrorValor("Nro RUC invalido. Valor : ");
      return "";
    case 3:
      if (c.Blanco()) return c.ErrorValor("Periodo no puede ser vacio o nulo. Valor : ");
      if (v.size() != 6) return c.ErrorValor("Longitud de Periodo invalido. Valor : ");
      if (!ValidaPeriodo(v, "YYYYMM")) return c.ErrorValor("Periodo invalido. Valor : ");
      // A well-formed period must also equal the session's period. The earlier checks decide which
      // message comes first.
      if (v != ctx.sesion.sPeriodo) return c.ErrorValor("Periodo no pertenece al periodo a validar. Valor : ");
      return "";
    case 4:
      return CampoFecha(c, ctx.RelojActivo());
    case 5:
      // Exact match, so a code with surrounding spaces is refused.
      return EsTipoComprobante(v) ? "" : c.ErrorValor("Tipo de comprobante no válido. Valor : ");
    case 6:
      return SerieComprobante(c, ValorCampo(aCampos, 5));
    case 7:
      if (v.size() > 20) return c.ErrorValor("Longitud de dato errado  (max 20). Valor : ");
      if (c.Blanco()) return c.Error(kNulo);
      return "";
    case 8:
    case 9:
      // The length limit counts the raw text. The number may carry up to 2 decimals.
      if (v.size() > 15) return c.ErrorValor("Longitud de dato errado  (max 15,2). Valor : ");
      if (!ValidaNumero(v, true, false, 2, false)) return c.ErrorValor("Dato no es valor numerico valido. Valor : ");
      return "";
    case 10:
      // Column 10 must be exactly three trimmed characters from the list. Column 11 allows at most
      // one, so "0" or "1" only.
      return Codigo(c, c.T().size() != 3, {"001", "002", "003", "004", "999"});
    case 11:
      return Codigo(c, c.T().size() > 1, {"0", "1"});
    case 12:
      if (v.size() > 6) return c.ErrorValor("Longitud de dato errado  (max 6). Valor : ");
      if (c.Blanco()) return c.Error(kNulo);
      return "";
    default:
      return "";
  }
}

}  // namespace zev
