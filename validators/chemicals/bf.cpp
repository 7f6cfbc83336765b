// Source "031" (controlled chemical goods, files "IQ1C" to "IQ8V"): the
// field validator, its dispatch by file number and the checks its files
// share.
#include <array>
#include <string>
#include <string_view>

#include "engine/campos.h"
#include "engine/tablas.h"
#include "platform/vb.h"
#include "validators/chemicals/bf_comun.h"
#include "validators/comun.h"
#include "validators/validador.h"

namespace zev {

// Splits the related record on "|" only as far as field n and keeps the split in this object. A
// later call on the same text continues from `siguiente_` instead of starting over. For example,
// with "F001|1|046": n = 2 splits "F001" and "1" and stops; a later n = 3 adds only "046".
const std::string& EstadoBF::Relacionado(const std::string& sRelacionado, long n) {
  static const std::string vacio;
  // A different text, or the first call, starts the split again. The elements of `campos_` are
  // kept so their strings can be reassigned.
  if (!partido_ || sRelacionado != texto_) {
    texto_ = sRelacionado;
    partidos_ = 0;
    siguiente_ = 0;
    entero_ = false;
    partido_ = true;
  }
  // An n below 1 returns the empty string without splitting anything.
  if (n < 1) return vacio;
  // Fields are split in order, each into an element kept from the records before.
  while (partidos_ < static_cast<size_t>(n) && !entero_) {
    const size_t fin = texto_.find('|', siguiente_);
    const std::string_view campo = std::string_view(texto_).substr(
        siguiente_, fin == std::string::npos ? std::string::npos : fin - siguiente_);
    if (partidos_ < campos_.size())
      campos_[partidos_].assign(campo);
    else
      campos_.emplace_back(campo);
    ++partidos_;
    // A field with no "|" after it is the last one. `entero_` then stops every further split, so a
    // larger n gets the empty string.
    if (fin == std::string::npos)
      entero_ = true;
    else
      siguiente_ = fin + 1;
  }
  // The returned reference points into `campos_`, whose text the next re-split overwrites. Past
  // the last field it points to the static empty string.
  return static_cast<size_t>(n) <= partidos_ ? campos_[static_cast<size_t>(n) - 1] : vacio;
}

namespace bf {

namespace {

const std::string kVacio;

const std::string& Elemento(const std::vector<std::string>& v, int n) { return ValorCampo(v, n); }

}  // namespace

const std::string& Llamada::Campo(int n) const { return Elemento(aCampos, n); }

std::string Llamada::Recortado(int n) const { return Trim(Campo(n)); }

// Builds the line through LineaError with a call tagged "ErrBF" and the reported field. A
// `campoValor` of 0 appends an empty view instead of a field.
std::string Llamada::ErrorEn(int campo, std::string_view mensaje, int campoValor) const {
  return LineaError(zev::Llamada{"ErrBF", nArchivo, nLinea, static_cast<int16_t>(campo)}, mensaje,
                    campoValor != 0 ? std::string_view(Campo(campoValor)) : std::string_view());
}

const std::string& Llamada::Relacionado(int n) const {
  // An empty related record returns early and leaves the split kept in ctx.bf untouched.
  if (sRelacionado.empty()) return kVacio;
  return ctx.bf.Relacionado(sRelacionado, n);
}

bool Llamada::BuscaFila(std::string_view tabla, std::string_view clave, int16_t columna) const {
  // True only when BuscaTipoParametro returns 0.
  return BuscaTipoParametro(ctx.tablas, tabla, clave, columna, ctx.aParametro) == 0;
}

const std::string& Llamada::Columna(int k) const { return Elemento(ctx.aParametro, k); }

double Numero(std::string_view s) { return Val(s); }

// For example " 01 " trims to "01", which is numeric with value 1, so it matches code 1.
bool EsCodigo(std::string_view s, double codigo) {
  const std::string t = Trim(s);
  return IsNumeric(t) && Val(t) == codigo;
}

bool SoloCifras(std::string_view s) { return TipoContenido(Trim(s)) == 2; }

bool FormatoOrden(std::string_view v, char letra) {
  // The letter is checked on the untrimmed text, so " F012" fails while "F012" passes. "F" alone
  // passes too, since nothing follows it.
  return !v.empty() && v.front() == letra && SoloCifras(Mid(Trim(v), 2));
}

// "F012" gives 12.
double NumeroOrden(std::string_view v) { return Val(Mid(Trim(v), 2)); }

bool EsCianuroOMercurio(std::string_view codigo) { return codigo == "046" || codigo == "047" || codigo == "048"; }

std::string OrdenDeLinea(const Llamada& c) {
  const std::string t = c.Recortado(c.nCampo);
  if (!SoloCifras(t)) return c.ErrorValor(kSinSigno);
  if (Numero(t) != c.nLinea) return c.ErrorValor(kOrdenLinea);
  return {};
}

}  // namespace bf

// Picks the rules of file nArchivo from the table at index nArchivo − 1. `nOrdenInsumo` and
// `nComponente` are the caller's variables and carry the file-2 counters from one call to the
// next.
std::string Valida_BF_Campo(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                            std::vector<std::string>& aCampos, std::string& sRelacionado, int16_t& nOrdenInsumo,
                            int16_t& nComponente) {
  using Reglas = std::string (*)(bf::Llamada&);
  static constexpr std::array<Reglas, 8> kArchivos = {bf::Archivo1, bf::Archivo2, bf::Archivo3, bf::Archivo4,
                                                      bf::Archivo5, bf::Archivo6, bf::Archivo7, bf::Archivo8};
  // A file outside 1 to 8, or a field below 1, yields no error line.
  if (nArchivo < 1 || nArchivo > 8 || nCampo < 1) return {};
  // `c` holds references to the caller's arguments, so the rules read and update them directly.
  bf::Llamada c{ctx, nArchivo, nLinea, nCampo, aCampos, sRelacionado, nOrdenInsumo, nComponente};
  return kArchivos[static_cast<size_t>(nArchivo) - 1](c);
}

}  // namespace zev
