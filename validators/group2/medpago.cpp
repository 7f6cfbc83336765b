// Source "029" (payment means): file 1 registers the providers, file 2 the
// payments, whose column 3 is checked against the provider that columns 1
// and 2 name.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/rutinas.h"
#include "platform/vb.h"
#include "validators/comun.h"
#include "validators/validador.h"

namespace zev {

namespace {

const EstadoGrupo2::Proveedor kProveedorVacio{};

// Heap bytes of a text (none while it is short enough to live in the object).
size_t BytesTexto(const std::string& s) {
  const auto dato = reinterpret_cast<uintptr_t>(s.data());
  const auto objeto = reinterpret_cast<uintptr_t>(&s);
  return dato >= objeto && dato < objeto + sizeof s ? 0 : s.capacity() + 1;
}

}  // namespace

void EstadoGrupo2::Redimensiona(int32_t nLinea) {
  while (!aProveedores.empty() && aProveedores.back().nLinea > nLinea) aProveedores.pop_back();
  nElementos_ = static_cast<int64_t>(nLinea) + 1;
  indiceVigente_ = false;
}

EstadoGrupo2::Proveedor& EstadoGrupo2::Elemento(int32_t nLinea) {
  Redimensiona(nLinea);
  if (aProveedores.empty() || aProveedores.back().nLinea != nLinea) aProveedores.push_back({nLinea, {}});
  return aProveedores.back().p;
}

const EstadoGrupo2::Proveedor& EstadoGrupo2::ProveedorEn(int32_t nLinea) const {
  const auto it = std::lower_bound(aProveedores.begin(), aProveedores.end(), nLinea,
                                   [](const Entrada& e, int32_t l) { return e.nLinea < l; });
  return it != aProveedores.end() && it->nLinea == nLinea ? it->p : kProveedorVacio;
}

size_t EstadoGrupo2::BytesReservados() const {
  size_t n = aProveedores.capacity() * sizeof(Entrada) + orden_.capacity() * sizeof(uint32_t);
  for (const Entrada& e : aProveedores)
    n += BytesTexto(e.p.sTipo) + BytesTexto(e.p.sTipoDoc) + BytesTexto(e.p.sNroDoc);
  return n;
}

int32_t EstadoGrupo2::BuscaProveedor(const std::string& sTipoDoc, const std::string& sNroDoc) {
  const int64_t ultimo = std::min<int64_t>(lUltProveedor, nElementos_ - 1);  // last line looked at
  if (ultimo < 1) return 0;
  auto menor = [](const Proveedor& p, const std::string& tipo, const std::string& nro) {
    const int c = p.sTipoDoc.compare(tipo);
    return c < 0 || (c == 0 && p.sNroDoc < nro);
  };
  if (!indiceVigente_) {
    // Line 0 is never looked at.
    size_t i = aProveedores.empty() || aProveedores.front().nLinea > 0 ? 0 : 1;
    orden_.clear();
    orden_.reserve(aProveedores.size() - i);
    lPrimerVacio_ = 1;
    for (; i < aProveedores.size(); ++i) {
      orden_.push_back(static_cast<uint32_t>(i));
      if (aProveedores[i].nLinea == lPrimerVacio_) ++lPrimerVacio_;
    }
    // Stable, so that the first line of a document comes first.
    std::stable_sort(orden_.begin(), orden_.end(), [&](uint32_t a, uint32_t b) {
      const Proveedor& q = aProveedores[b].p;
      return menor(aProveedores[a].p, q.sTipoDoc, q.sNroDoc);
    });
    indiceVigente_ = true;
  }
  int64_t hallado = 0;
  const auto it = std::lower_bound(orden_.begin(), orden_.end(), 0, [&](uint32_t i, int) {
    return menor(aProveedores[i].p, sTipoDoc, sNroDoc);
  });
  if (it != orden_.end()) {
    const Entrada& e = aProveedores[*it];
    if (e.p.sTipoDoc == sTipoDoc && e.p.sNroDoc == sNroDoc && e.nLinea <= ultimo) hallado = e.nLinea;
  }
  // A line that stored nothing holds empty texts.
  if (sTipoDoc.empty() && sNroDoc.empty() && lPrimerVacio_ <= ultimo &&
      (hallado == 0 || lPrimerVacio_ < hallado))
    hallado = lPrimerVacio_;
  return static_cast<int32_t>(hallado);
}

namespace {

enum Mensaje { M1, M2, M3, M4, M5, M6, M7, M8, M9, M10 };

struct TextoMensaje {
  const char* texto;
  bool conValor;  // the field's text follows
};

constexpr TextoMensaje kMensajes[] = {
    {"|Dato no puede ser vacio. ", false},
    {"|Dato excede longitud maxima: ", true},
    {"|Dato debe contener solo números : ", true},
    {"|Dato con caracteres inválidos: ", true},
    {"|Formato de fecha inválido :", true},
    {"|Valor de dato no permitido : ", true},
    {"|Dato debe estar en blanco. ", false},
    {"|Periodo inválido : ", true},
    {"|Proveedor no esta registrado en el archivo 001. ", false},
    {"|Dato excede cantidad máxima de decimales. ", false},
};

bool EnLista(std::string_view s, std::initializer_list<std::string_view> lista) {
  for (std::string_view x : lista)
    if (s == x) return true;
  return false;
}

// One call: the field's text (v, trimmed T), and the record kind k of file 1.
class Verificacion {
 public:
  Verificacion(const Llamada& ll, std::string& v) : ll_(ll), v_(v), entrada_(v), t_(Trim(v)) {}

  const std::string& v() const { return v_; }
  const std::string& T() const { return t_; }
  bool Blanco() const { return t_.empty(); }

  // The error line of message m, with the field's text as it was at entry.
  std::string Error(Mensaje m) const {
    return LineaError(ll_, kMensajes[m].texto,
                      kMensajes[m].conValor ? std::string_view(entrada_) : std::string_view());
  }

  // The check units; each returns the error line, "" when the field passes.
  std::string Req() const { return Blanco() ? Error(M1) : ""; }
  std::string Len(size_t n) const { return t_.size() > n ? Error(M2) : ""; }
  std::string LenR(size_t n) const { return v_.size() > n ? Error(M2) : ""; }
  std::string Dig() const { return ValidaNumero(v_, false, false, 0, false) ? "" : Error(M3); }
  std::string Lista(std::string_view s, std::initializer_list<std::string_view> lista) const {
    return EnLista(s, lista) ? "" : Error(M6);
  }
  std::string Chr() const { return ValidaCaracteres(t_, true, true, true, false, false, false, false) ? "" : Error(M4); }
  std::string Monto() const {
    if (ValidaNumero(v_, true, false, 2, false)) return "";
    return ValidaNumero(v_, true, false, 0, false) ? Error(M10) : Error(M3);
  }
  std::string Periodo() const { return ValidaPeriodo(v_, "YYYYMM") ? "" : Error(M8); }
  // Presence by the provider kind: kind "1" fills the column, kind "2" leaves it blank.
  std::string Clase(const std::string& k) const {
    if (k == "1" && Blanco()) return Error(M1);
    if (k == "2" && !Blanco()) return Error(M7);
    return "";
  }
  // Month first: the first two characters no month, or no date at all. The
  // date is rewritten as month/day/year either way. Not the shared date unit
  // (PruebaFechaMDY): both tests always run, and there is no day place or
  // future test.
  std::string Fecha() {
    const std::string_view dos = std::string_view(v_).substr(0, 2);
    const bool mesMalo = !IsNumeric(dos) || Val(dos) > 12;
    std::string sep;
    const bool sinFecha = FechaJuliana(v_, "mm/dd/yyyy", sep) == 0;
    return mesMalo || sinFecha ? Error(M5) : "";
  }

 private:
  Llamada ll_;
  std::string& v_;
  const std::string entrada_;
  const std::string t_;
};

// Runs the units in order; the first error ends the column.
#define PRUEBA(x)                 \
  do {                            \
    std::string e_ = (x);         \
    if (!e_.empty()) return e_;   \
  } while (0)

const std::initializer_list<std::string_view> kTiposDoc = {"01", "04", "06", "07", "11", "00"};

std::string Archivo1(ContextoValidador& ctx, Verificacion& c, int16_t nCampo, const std::vector<std::string>& aCampos) {
  const std::string k = Trim(ValorCampo(aCampos, 1));
  switch (nCampo) {
    case 1:
      PRUEBA(c.Req());
      PRUEBA(c.Len(1));
      PRUEBA(c.Dig());
      return c.Lista(c.v(), {"1", "2"});
    case 2:
      if (k == "1" && !c.Blanco()) return c.Error(M7);
      if (k == "2" && c.Blanco()) return c.Error(M1);
      PRUEBA(c.LenR(4));
      if (k != "2") return "";
      return EnBloque(ctx.aTipoParametro, "005", c.v()) ? "" : c.Error(M6);
    case 3:
      PRUEBA(c.Req());
      PRUEBA(c.LenR(2));
      return c.Lista(c.T(), kTiposDoc);
    case 4:
      PRUEBA(c.Req());
      return c.LenR(15);
    case 5:
      PRUEBA(c.Clase(k));
      return c.LenR(80);
    case 6:
      PRUEBA(c.Clase(k));
      return c.LenR(6);
    case 7:
      PRUEBA(c.Clase(k));
      PRUEBA(c.LenR(10));
      return c.Chr();
    case 8:
      PRUEBA(c.Req());
      PRUEBA(c.LenR(10));
      return c.Chr();
    case 9:
      PRUEBA(c.Req());
      return c.Fecha();
    case 10:
    case 11:
    case 12:
      PRUEBA(c.Req());
      PRUEBA(c.Len(15));
      return c.Monto();
    case 13:
      PRUEBA(c.Req());
      PRUEBA(c.Len(1));
      PRUEBA(c.Dig());
      return c.Lista(c.T(), {"1", "2", "3"});
    case 14:
      return c.Len(13);
    case 15:
      PRUEBA(c.Req());
      PRUEBA(c.Len(1));
      PRUEBA(c.Dig());
      return c.Lista(c.T(), {"1", "2", "3", "4", "5", "6", "7"});
    case 16:
      PRUEBA(c.Req());
      PRUEBA(c.Len(1));
      return c.Lista(c.T(), {"1", "2"});
    default:
      return "";
  }
}

std::string Archivo2(ContextoValidador& ctx, Verificacion& c, int16_t nCampo, const std::vector<std::string>& aCampos) {
  switch (nCampo) {
    case 1:
      PRUEBA(c.Req());
      PRUEBA(c.Len(2));
      return c.Lista(c.T(), kTiposDoc);
    case 2:
      PRUEBA(c.Req());
      return c.Len(15);
    case 3: {
      EstadoGrupo2& g = ctx.grupo2;
      const int32_t j = g.BuscaProveedor(Trim(ValorCampo(aCampos, 1)), Trim(ValorCampo(aCampos, 2)));
      if (j == 0) return c.Error(M9);
      PRUEBA(c.Clase(g.ProveedorEn(j).sTipo));
      PRUEBA(c.Len(10));
      return c.Chr();
    }
    case 4:
      PRUEBA(c.Req());
      PRUEBA(c.LenR(10));
      return c.Chr();
    case 5:
      PRUEBA(c.Req());
      return c.Fecha();
    case 6:
    case 7:
    case 8:
      PRUEBA(c.Req());
      PRUEBA(c.Len(10));
      return c.Monto();
    case 9:
    case 10:
      if (c.Blanco()) return "";
      PRUEBA(c.Len(10));
      return c.Monto();
    case 11:
      PRUEBA(c.Req());
      PRUEBA(c.Len(6));
      return c.Periodo();
    case 12:
      PRUEBA(c.Req());
      PRUEBA(c.Len(1));
      return c.Lista(c.T(), {"1", "2"});
    default:
      return "";
  }
}

#undef PRUEBA

}  // namespace

std::string Valida_MEDPAGO(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                           std::vector<std::string>& aCampos) {
  if (nArchivo != 1 && nArchivo != 2) return "";

  std::string ausente;
  Verificacion c({"ErrMEDPAGO", nArchivo, nLinea, nCampo}, ValorCampo(aCampos, nCampo, ausente));

  if (nArchivo == 2) return Archivo2(ctx, c, nCampo, aCampos);

  // File 1: the table follows the line, and columns 1, 3 and 4 register the
  // provider whatever their checks found.
  EstadoGrupo2& g = ctx.grupo2;
  if (nLinea < 0) return Archivo1(ctx, c, nCampo, aCampos);
  g.Redimensiona(nLinea);
  std::string error = Archivo1(ctx, c, nCampo, aCampos);
  switch (nCampo) {
    case 1:
      g.Elemento(nLinea).sTipo = c.T();
      g.lUltProveedor = nLinea;
      break;
    case 3:
      g.Elemento(nLinea).sTipoDoc = c.T();
      break;
    case 4:
      g.Elemento(nLinea).sNroDoc = c.T();
      break;
    default:
      break;
  }
  return error;
}

}  // namespace zev
