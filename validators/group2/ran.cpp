// Source "025": one file of 23 columns; the amounts of columns 14 and 17 may
// not be positive on a credit or debit note.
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

// The "Valor : " messages carry the field's text as it stands when the check fails.
class Verificacion {
 public:
  Verificacion(const Llamada& ll, std::string& v) : ll_(ll), v_(v) {}

  std::string& v() { return v_; }
  bool Blanco() const { return EsBlanco(v_); }

  std::string Error(std::string_view mensaje, bool conValor = true) const {
    return LineaError(ll_, "|", mensaje, conValor ? std::string_view(v_) : std::string_view());
  }
  // A message that begins with its "|" itself.
  std::string ErrorLinea(std::string_view mensaje, std::string_view valor) const {
    return LineaError(ll_, mensaje, valor);
  }

 private:
  Llamada ll_;
  std::string& v_;
};

std::string Texto(Verificacion& c, size_t n, std::string_view mensaje) {
  return c.v().size() > n ? c.Error(mensaje) : "";
}

std::string Largo(Verificacion& c, size_t n) {
  switch (n) {
    case 4: return Texto(c, n, "Longitud de dato errado  (max 4). Valor : ");
    case 10: return Texto(c, n, "Longitud de dato errado  (max 10). Valor : ");
    case 20: return Texto(c, n, "Longitud de dato errado  (max 20). Valor : ");
    case 30: return Texto(c, n, "Longitud de dato errado  (max 30). Valor : ");
    default: return Texto(c, n, "Longitud de dato errado  (max 50). Valor : ");
  }
}

// A text of at most n characters that may not be blank.
std::string LargoNoNulo(Verificacion& c, size_t n) {
  std::string e = Largo(c, n);
  if (e.empty() && c.Blanco()) e = c.Error("Dato no puede ser nulo.", false);
  return e;
}

std::string Ruc(Verificacion& c) {
  if (c.Blanco()) return c.Error("Nro RUC no puede ser vacio. Valor : ");
  if (!ValidaRUC(c.v())) return c.Error("Nro RUC invalido. Valor : ");
  return "";
}

std::string Cat(const ContextoValidador& ctx, Verificacion& c, std::string_view tabla, std::string_view mensaje) {
  return EnBloque(ctx.aTipoParametro, tabla, c.v()) ? "" : c.Error(mensaje);
}

// Month/day/year date, not after today; an empty text passes when `opcional`.
// A month or day place that is no number fails its step. A recognised date
// is rewritten as month/day/year.
std::string CampoFecha(Verificacion& c, bool opcional, const Reloj& reloj) {
  if (opcional && c.v().empty()) return "";  // the empty text is no date
  const PasoFecha paso = PruebaFechaMDY(c.v(), reloj);
  if (paso == PasoFecha::Valida) return "";
  return c.ErrorLinea(MensajeFecha(paso), c.v());
}

constexpr std::string_view kLargoMonto = "Longitud de dato errado  (max 15,2). Valor : ";

std::string Monto(Verificacion& c) {
  if (c.v().size() > 15) return c.Error(kLargoMonto);
  if (!ValidaNumero(c.v(), true, false, 2, false)) return c.Error("Dato no es valor numerico. Valor : ");
  return "";
}

// On a credit or debit note the amount may not be positive.
std::string MontoNota(Verificacion& c, const std::string& tipoDoc) {
  const std::string& v = c.v();
  if (v.size() > 15) return c.Error(kLargoMonto);
  const bool nota = tipoDoc == "07" || tipoDoc == "08" || tipoDoc == "87" || tipoDoc == "88";
  if (!ValidaNumero(v, true, false, 2, nota)) return c.Error("Dato no es valor numerico valido. Valor : ");
  if (nota && Val(v) > 0) return c.Error("Para nota de credito o debito este valor debe ser negativo. Valor : ");
  return "";
}

}  // namespace

std::string Valida_RAN(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                       std::vector<std::string>& aCampos) {
  if (nArchivo != 1) return "";
  std::string ausente;
  std::string& v = ValorCampo(aCampos, nCampo, ausente);
  Verificacion c({"ErrRan", nArchivo, nLinea, nCampo}, v);

  switch (nCampo) {
    case 1:
      if (c.Blanco()) return c.Error("Nro RUC no puede ser vacio. Valor : ");
      if (ValidaRUC(v) && v == ctx.sesion.sRucUsuario) return "";
      if (v != ctx.sesion.sRucUsuario) return c.Error("Nro RUC no corresponde al beneficiario. Valor : ");
      return c.Error("Nro RUC invalido. Valor : ");
    case 2:
      if (c.Blanco()) return c.Error("Periodo no puede ser vacio o nulo. Valor : ");
      if (v.size() != 6) return c.Error("Longitud de Periodo invalido. Valor : ");
      if (!ValidaPeriodo(v, "YYYYMM")) return c.Error("Periodo invalido. Valor : ");
      return "";
    case 3:
      return Ruc(c);
    case 4:
      return Cat(ctx, c, "003", "Tipo de Documento no valido. Valor : ");
    case 5:
      return LargoNoNulo(c, 4);
    case 6:
      // Ten characters are allowed although the message names four.
      if (v.size() > 10) return c.Error("Longitud de dato errado  (max 4). Valor : ");
      if (c.Blanco()) return c.Error("Dato no puede ser nulo.", false);
      return "";
    case 7:
      return CampoFecha(c, false, ctx.RelojActivo());
    case 8:
      return Cat(ctx, c, "018", "Tipo de operacion no valido. Valor : ");
    case 9:
      return Cat(ctx, c, "021", "Tipo de numero CUODE no valido. Valor : ");
    case 10:
      return LargoNoNulo(c, 10);
    case 11:
    case 12:
      return LargoNoNulo(c, 20);
    case 13:
      return Cat(ctx, c, "015", "codigo de Aduana no valido. Valor : ");
    case 14:
    case 17:
      return MontoNota(c, ValorCampo(aCampos, 4));
    case 15:
    case 16:
      return Monto(c);
    case 18:
      return Largo(c, 4);
    case 19:
      return Largo(c, 50);
    case 20:
      return CampoFecha(c, true, ctx.RelojActivo());
    case 21:
      return Largo(c, 20);
    case 22:
      if (v.empty()) return "";
      return Cat(ctx, c, "017", "motivo de procedencia no valido. Valor : ");
    case 23:
      return Largo(c, 30);
    default:
      return "";
  }
}

}  // namespace zev
