#include "engine/tablas.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/parametros.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "platform/vb.h"

namespace zev {

namespace {

// Position of an item in file order.
using Pos = uint32_t;
constexpr Pos kNinguno = std::numeric_limits<Pos>::max();

using Campos = std::vector<std::string>;

// Text -> first item holding it. Keys point into the set's items, which
// never change once read, so a probe with a string_view allocates nothing.
using IndiceTexto = std::unordered_map<std::string_view, Pos>;

Pos Busca(const IndiceTexto& indice, std::string_view clave) {
  const auto it = indice.find(clave);
  return it == indice.end() ? kNinguno : it->second;
}

using Par = std::pair<std::string_view, std::string_view>;

struct HashPar {
  size_t operator()(const Par& p) const noexcept {
    const size_t a = std::hash<std::string_view>{}(p.first);
    const size_t b = std::hash<std::string_view>{}(p.second);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

// One column of one catalogue table: the first row per key, and the first
// row of the table too short to have the column.
struct Columna {
  IndiceTexto claves;
  Pos primerCorto = kNinguno;
};

struct TablaCatalogo {
  std::vector<Pos> filas;                         // rows of this table code, in file order
  std::unordered_map<int16_t, Columna> columnas;  // built on first use
};

struct Conjunto {
  const char* codigo = "";
  const char* archivo = "";
  std::vector<Campos> items;   // every item split on "|"; an empty item has no field
  Pos primerVacio = kNinguno;  // first item without field 0

  // "005" and "006": by table code (field 0).
  std::unordered_map<std::string_view, TablaCatalogo> tablas;
  // "002": by field 0; by (field 0, field 2); first item without field 2.
  IndiceTexto porCampo0;
  std::unordered_map<Par, Pos, HashPar> porFuenteYClave;
  Pos primerSinCampo2 = kNinguno;
  // "003": by last field.
  IndiceTexto porUltimo;

  const Columna& ColumnaDe(TablaCatalogo& tabla, int16_t columna) {
    auto [it, nueva] = tabla.columnas.try_emplace(columna);
    Columna& col = it->second;
    if (!nueva) return col;
    if (columna < 1) {
      // No row can be read at this column.
      if (!tabla.filas.empty()) col.primerCorto = tabla.filas.front();
      return col;
    }
    const size_t k = static_cast<size_t>(columna - 1);
    for (Pos p : tabla.filas) {
      const Campos& f = items[p];
      if (k < f.size()) {
        col.claves.try_emplace(f[k], p);
      } else if (col.primerCorto == kNinguno) {
        col.primerCorto = p;
      }
    }
    return col;
  }
};

struct TablaDeConjunto {
  const char* codigo;
  const char* archivo;
};
constexpr TablaDeConjunto k002{"002", "RelacionModelos.txt"};
constexpr TablaDeConjunto k003{"003", "RelacionEstruct.txt"};
constexpr TablaDeConjunto k005{"005", "TipoParametro.txt"};
constexpr TablaDeConjunto k006{"006", "TipoParametro.txt"};

void Indexa(Conjunto& c) {
  const std::string_view cod = c.codigo;
  const Pos n = static_cast<Pos>(c.items.size());
  for (Pos p = 0; p < n; ++p) {
    const Campos& f = c.items[p];
    if (cod == "005" || cod == "006") {
      if (!f.empty()) c.tablas[f[0]].filas.push_back(p);
    } else if (cod == "002") {
      if (!f.empty()) c.porCampo0.try_emplace(f[0], p);
      if (f.size() >= 3) {
        c.porFuenteYClave.try_emplace(Par(f[0], f[2]), p);
      } else if (c.primerSinCampo2 == kNinguno) {
        c.primerSinCampo2 = p;
      }
    } else if (cod == "003") {
      if (!f.empty()) c.porUltimo.try_emplace(f.back(), p);
    }
  }
}

std::unique_ptr<Conjunto> LeeConjunto(const Entorno& env, const TablaDeConjunto& t) {
  const std::string tabla = env.Ruta(t.archivo);
  // The unpacked files go when the read ends, also on an error.
  BorraSinSeguirEnlacesAlSalir limpia({env.Ruta("tp.zip"), tabla});
  DesempacaParametro(env, t.codigo);

  auto c = std::make_unique<Conjunto>();
  c->codigo = t.codigo;
  c->archivo = t.archivo;
  LectorItems lector(tabla);  // 53 when the set yielded no table
  std::string item;
  while (lector.Leer(item)) {
    if (c->items.size() >= kNinguno) Raise(7);
    const Pos p = static_cast<Pos>(c->items.size());
    if (item.empty()) {
      c->items.emplace_back();
      if (c->primerVacio == kNinguno) c->primerVacio = p;
    } else {
      c->items.push_back(Split(item, "|"));
    }
  }
  Indexa(*c);
  return c;
}

// The scan would stop at the item `malo` (one it cannot read) before
// reaching the match: say which item of which table.
[[noreturn]] void ItemIncompleto(const Conjunto& c, Pos malo) {
  const Campos& f = c.items[malo];
  std::string texto = "El archivo de parámetros ";
  texto += c.archivo;
  texto += " (conjunto ";
  texto += c.codigo;
  texto += ") tiene en el elemento ";
  texto += std::to_string(static_cast<unsigned long long>(malo) + 1);
  texto += f.empty() ? " un registro en blanco: \"" : " un registro con menos campos de los requeridos: \"";
  texto += Join(f, "|");
  texto += '"';
  throw RuntimeError(9, texto);
}

// The match, unless an unreadable item comes first.
Pos Resuelve(const Conjunto& c, Pos coincidencia, Pos malo) {
  if (malo < coincidencia) ItemIncompleto(c, malo);
  return coincidencia;
}

}  // namespace

struct TablasParametro::Impl {
  explicit Impl(const Entorno& e) : env(e) {}

  Conjunto& De(const TablaDeConjunto& t, std::unique_ptr<Conjunto>& ranura) {
    if (!ranura) {
      ranura = LeeConjunto(env, t);  // a failed read leaves the slot empty
      ++lecturas;
    }
    return *ranura;
  }

  const Entorno& env;
  std::unique_ptr<Conjunto> c002, c003, c005, c006;
  int lecturas = 0;
};

TablasParametro::Impl& ImplDe(TablasParametro& t) { return *t.impl_; }

TablasParametro::TablasParametro(const Entorno& env) : env_(env), impl_(std::make_unique<Impl>(env)) {}

TablasParametro::~TablasParametro() = default;

void TablasParametro::Vacia() {
  impl_->c002.reset();
  impl_->c003.reset();
  impl_->c005.reset();
  impl_->c006.reset();
}

int TablasParametro::Lecturas() const { return impl_->lecturas; }

namespace {

// Row of a catalogue table whose column `columna` is `clave`, or kNinguno.
Pos BuscaEnCatalogo(Conjunto& c, std::string_view tabla, std::string_view clave, int16_t columna) {
  Pos coincidencia = kNinguno;
  Pos malo = c.primerVacio;
  const auto it = c.tablas.find(tabla);
  if (it != c.tablas.end()) {
    const Columna& col = c.ColumnaDe(it->second, columna);
    malo = std::min(malo, col.primerCorto);
    coincidencia = Busca(col.claves, clave);
  }
  return Resuelve(c, coincidencia, malo);
}

}  // namespace

int16_t ValidaParametro(TablasParametro& tablas, std::string_view tabla, std::string_view valor) {
  TablasParametro::Impl& im = ImplDe(tablas);
  Conjunto& c = im.De(k005, im.c005);
  if (BuscaEnCatalogo(c, tabla, valor, 2) != kNinguno) return 0;
  if (tabla == "002") return 34;
  if (tabla == "001") return 41;
  if (tabla == "004") return 42;
  if (tabla == "026") return 46;
  if (tabla == "027") return 47;
  if (tabla == "028") return 48;
  if (tabla == "029") return 49;
  if (tabla == "030") return 50;
  if (tabla == "031") return 53;
  return 0;
}

int16_t BuscaTipoParametro(TablasParametro& tablas, std::string_view tabla, std::string_view clave,
                           int16_t columna, std::vector<std::string>& fila) {
  TablasParametro::Impl& im = ImplDe(tablas);
  Conjunto& c = im.De(k006, im.c006);
  const Pos p = BuscaEnCatalogo(c, tabla, clave, columna);
  if (p != kNinguno) {
    fila = c.items[p];
    return 0;
  }
  if (tabla == "001") return 50;
  if (tabla == "002") return 34;
  if (tabla == "003") return 52;
  return 0;
}

void CargaRelacionEstruct(TablasParametro& tablas, std::string_view clave,
                          std::vector<std::string>& estructura, int16_t& encontrado) {
  TablasParametro::Impl& im = ImplDe(tablas);
  Conjunto& c = im.De(k003, im.c003);
  const Pos coincidencia = Busca(c.porUltimo, clave);
  if (c.primerVacio < coincidencia) {
    estructura.clear();  // the scan had assigned the empty item before failing on it
    ItemIncompleto(c, c.primerVacio);
  }
  if (coincidencia != kNinguno) {
    estructura = c.items[coincidencia];
    encontrado = 1;
  } else if (!c.items.empty()) {
    estructura = c.items.back();
  }
}

std::string CargaRelacionModelos(TablasParametro& tablas, const Sesion& sesion, std::string_view clave,
                                 std::string_view indicador, std::string& sFuenteRazonSocial) {
  TablasParametro::Impl& im = ImplDe(tablas);
  Conjunto& c = im.De(k002, im.c002);
  Pos coincidencia;
  if (indicador == "1") {
    // Field 2 is read from every item, whatever its field 0.
    const auto it = c.porFuenteYClave.find(Par(sesion.Fuente(1), clave));
    coincidencia = Resuelve(c, it == c.porFuenteYClave.end() ? kNinguno : it->second, c.primerSinCampo2);
  } else {
    coincidencia = Resuelve(c, Busca(c.porCampo0, clave), c.primerVacio);
  }
  if (coincidencia == kNinguno) return std::string();
  const Campos& f = c.items[coincidencia];
  if (f.size() < 5) ItemIncompleto(c, coincidencia);
  sFuenteRazonSocial = f[4];
  return f[3];
}

}  // namespace zev
