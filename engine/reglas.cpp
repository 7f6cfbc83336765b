#include "engine/reglas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

#include "engine/campos.h"
#include "engine/ruc.h"
#include "platform/errors.h"
#include "platform/vb.h"

namespace zev {

namespace {

constexpr size_t kVentana = 8;  // bytes of an index key

uint64_t Clave(const char* p) {
  uint64_t k = 0;
  std::memcpy(&k, p, kVentana);
  return k;
}

void AMayusculas(std::string_view valor, std::string& destino) {
  destino.resize(valor.size());
  for (size_t i = 0; i < valor.size(); ++i) destino[i] = MayusculaCp1252(valor[i]);
}

// All digits and numeric zero for a text that is not plain digits: only a
// leading "-" can pass, and only under the concepts that allow it.
struct Terminos {
  const Sesion& sesion;
  const std::string& concepto = sesion.Fuente(1);

  bool TodoDigitos(std::string_view s) const { return SoloDigitos(concepto, s) == 0; }
  bool CeroNumerico(std::string_view s) const { return Val(s) == 0; }
};

// Exact equality with a short constant text, compared in place (no call).
template <size_t N>
[[gnu::always_inline]] inline bool Es(std::string_view valor, const char (&texto)[N]) {
  return valor.size() == N - 1 && std::memcmp(valor.data(), texto, N - 1) == 0;
}

bool EnLista(std::string_view valor, std::initializer_list<std::string_view> lista) {
  for (std::string_view c : lista)
    if (valor == c) return true;
  return false;
}

// The date that stands for "none".
bool EsFechaNula(std::string_view valor) { return Es(valor, "01/01/1901"); }

}  // namespace

// ---- tariff list --------------------------------------------------------------

void IndiceNandina::Carga(const std::string& sNandina) {
  posiciones_.clear();
  AMayusculas(sNandina, texto_);
  // Positions are 32-bit; a list beyond that is indexed up to the limit and
  // the rest is found by the plain search of Contiene.
  const size_t limite = std::min<size_t>(texto_.size(), std::numeric_limits<uint32_t>::max());
  if (limite < kVentana) return;
  posiciones_.reserve(limite / 4);
  for (size_t p = 0; p + kVentana <= limite; ++p)
    posiciones_[Clave(texto_.data() + p)].push_back(static_cast<uint32_t>(p));
}

bool IndiceNandina::Contiene(std::string_view valor) const {
  std::string buscado;
  AMayusculas(valor, buscado);
  if (buscado.size() > texto_.size()) return false;
  if (buscado.size() < kVentana || texto_.size() > std::numeric_limits<uint32_t>::max())
    return texto_.find(buscado) != std::string::npos;

  // Probe every window of the value and verify from the rarest one: a value
  // made of a common run (for example "00000-01") never walks a long list.
  const std::vector<uint32_t>* mejor = nullptr;
  size_t desplazamiento = 0;
  for (size_t i = 0; i + kVentana <= buscado.size(); ++i) {
    const auto it = posiciones_.find(Clave(buscado.data() + i));
    if (it == posiciones_.end()) return false;
    if (mejor == nullptr || it->second.size() < mejor->size()) {
      mejor = &it->second;
      desplazamiento = i;
    }
  }
  for (uint32_t p : *mejor) {
    if (p < desplazamiento) continue;
    const size_t inicio = p - desplazamiento;
    if (inicio + buscado.size() > texto_.size()) continue;
    if (std::memcmp(texto_.data() + inicio, buscado.data(), buscado.size()) == 0) return true;
  }
  return false;
}

// ---- predicates ---------------------------------------------------------------

bool EnNandina(const IndiceNandina& nandina, std::string_view valor) {
  if (TrimVista(valor).size() < kVentana) return false;
  return nandina.Contiene(valor);
}

bool EsCodigoEspecial(std::string_view valor) {
  const std::string_view v = TrimVista(valor);
  return v == "NS" || v == "DA" || v == "OT";
}

bool TienePuntoOComa(std::string_view valor) { return valor.find_first_of(".,") != std::string_view::npos; }

// ---- record rules -------------------------------------------------------------

void ReglasRegistro::FaltaCampo() { Raise(9); }

// The terms of one field: one pass gives empty, all digits, numeric zero
// and, without a leading blank, "no digit". kRapido: a pass of its own, eight
// bytes at a time (a shorter text read as its bytes repeated, which changes
// no answer of the kind "every byte" or "some byte"), that stops once every
// term is known; else the pass of ClasificaTexto.
template <bool kRapido>
[[gnu::always_inline]] inline uint8_t ReglasRegistro::TerminosDe(const std::string& s, bool conSigno,
                                                                  const Sesion& sesion) {
  const size_t n = s.size();
  bool vacio, cifras, ceros, alguna;
  if constexpr (kRapido) {
    using detalle::Repite;
    if (n == 0) return kCalculada | kVacio | kDigitos | kCero | kSinDigitoLeido;  // Val("") is 0
    constexpr uint64_t blancos = Repite<uint64_t>(' '), cerosPalabra = Repite<uint64_t>('0');
    auto palabra = [&](uint64_t x) {
      vacio = x == blancos;
      ceros = x == cerosPalabra;
      cifras = detalle::PalabraDeCifras(x);
      // Some byte of x ^ "00000000" below 10, that is, some digit.
      const uint64_t y = x ^ cerosPalabra;
      alguna = ((y - Repite<uint64_t>(10)) & ~y & Repite<uint64_t>(0x80)) != 0;
    };
    const char* p = s.data();
    if (n <= 8) {
      palabra(detalle::OchoDe(p, n));
    } else {
      bool v = true, c = true, d = true, a = false;
      for (size_t i = 0;; i += 8) {
        const bool ultima = i + 8 >= n;
        palabra(detalle::Carga<uint64_t>(p + (ultima ? n - 8 : i)));  // the last may overlap the one before
        v = v && vacio;
        c = c && ceros;
        d = d && cifras;
        a = a || alguna;
        // Every "all" term has failed and a digit was seen: the rest changes nothing.
        if (ultima || (!v && !c && !d && a)) break;
      }
      vacio = v;
      ceros = c;
      cifras = d;
      alguna = a;
    }
  } else {
    const uint8_t clases = ClasificaTexto(s);
    vacio = (clases & kTodoBlancos) != 0;
    cifras = (clases & kTodoCifras) != 0;
    ceros = (clases & kTodoCeros) != 0;  // the empty text too: Val("") is 0
    alguna = (clases & kAlgunaCifra) != 0;
  }
  if (!cifras && conSigno && s.find('-') != std::string::npos) [[unlikely]] {
    // A leading "-" passes as digits under the concepts that allow it.
    const Terminos t{sesion};
    cifras = t.TodoDigitos(s);
    ceros = cifras && t.CeroNumerico(s);
  }
  uint8_t c = kCalculada | (vacio ? kVacio : 0) | (cifras ? kDigitos : 0) | (ceros ? kCero : 0);
  // Without a leading blank the characters TipoContenido counts are the
  // trimmed text, so "no digit" is known from this pass.
  if (n == 0 || s.front() != ' ') c |= kSinDigitoLeido | (!vacio && !alguna ? kSinDigito : 0);
  return c;
}

uint8_t ReglasRegistro::RasgosFuente(const Sesion& sesion) {
  const int concepto = NumeroConcepto(sesion.Fuente(1));
  return static_cast<uint8_t>((concepto == 16 ? kPrefijoRuc : 0) | (ConceptoConSigno(concepto) ? kConSigno : 0));
}

// First use: the terms of the fields the rules of the file read (2 to 6 and
// 10; 7 and 8 too for files 2 and 4) that the record has; then any other
// field asked for, and "no digit" after a leading blank, on demand.
template <bool kRapido>
uint8_t ReglasRegistro::CalculaClase(int k, uint8_t bit) const {
  const bool conSigno = (fuente_ & kConSigno) != 0;
  if (!clasificados_) {
    clasificados_ = true;
    const size_t n = aCampos_.size();
    // Fields 7 and 8 are read by the rules of files 2 and 4 only.
    const size_t hasta = nArchivo_ == 2 || nArchivo_ == 4 ? 8 : 6;
    for (size_t j = 2; j <= hasta && j <= n; ++j) clases_[j] = TerminosDe<kRapido>(aCampos_[j - 1], conSigno, sesion_);
    if (n >= 10) clases_[10] = TerminosDe<kRapido>(aCampos_[9], conSigno, sesion_);
  }
  uint8_t& c = clases_[k];
  if (!(c & kCalculada)) c = TerminosDe<kRapido>(F(k), conSigno, sesion_);
  if (bit == kSinDigito && !(c & kSinDigitoLeido)) {
    c |= kSinDigitoLeido | (TipoContenido(F(k)) == 1 ? kSinDigito : 0);
  }
  return c & bit;
}

template <bool kRapido>
[[gnu::always_inline]] inline int16_t ReglasRegistro::Regla(int16_t nCampo, int a) const {
  // The terms of field k as one byte; "no digit" after a leading blank is
  // read on demand by sinDigito. Combined terms test the byte at once.
  auto terminos = [this](int k) {
    if (!(clases_[k] & kCalculada)) [[unlikely]]
      CalculaClase<kRapido>(k, kVacio);
    return clases_[k];
  };
  constexpr uint8_t kVDC = kVacio | kDigitos | kCero;
  auto vacio = [&](int k) { return (terminos(k) & kVacio) != 0; };
  auto digitos = [&](int k) { return (terminos(k) & kDigitos) != 0; };
  auto cero = [&](int k) { return (terminos(k) & kCero) != 0; };
  auto sinDigito = [this](int k) { return Clase<kRapido>(k, kSinDigito) != 0; };
  // Not empty, all digits and numeric zero.
  auto ceroEstricto = [&](int k) { return (terminos(k) & kVDC) == (kDigitos | kCero); };
  // Empty, not all digits, or numeric zero.
  auto debil = [&](int k) { return (terminos(k) & kVDC) != kDigitos; };
  auto rucValido = [this](int k) { return ruc::Valida(F(k), (fuente_ & kPrefijoRuc) != 0); };
  const bool a24 = a == 2 || a == 4;
  const bool a345 = a == 3 || a == 4 || a == 5;

  switch (nCampo) {
    case 1:
      return rucValido(1) ? 0 : 20;

    case 2: {
      const std::string& tipo = F(2);
      if (aCampos_.size() < 4) Raise(9);  // the rule reads the series and number
      if (vacio(2)) return 1;
      if (!digitos(2)) return 0;
      if (Es(tipo, "01") || Es(tipo, "02")) return 0;
      if (vacio(3) || vacio(4)) return 21;
      if (!digitos(3) || !digitos(4)) return 0;
      if (!cero(2) || !cero(3) || !cero(4)) return 21;
      return 0;
    }

    case 3:
    case 4: {
      if (!a345) return 0;
      if (vacio(nCampo)) return 1;
      if (!digitos(nCampo)) return 0;
      if (cero(nCampo)) return nCampo == 3 ? 22 : 23;
      return 0;
    }

    case 5:
      if (a == 5)
        return EnLista(F(5), {"001", "002", "003", "004", "005", "006", "007", "010", "099"}) ? 0 : 18;
      if (a == 1 || a == 2 || a == 4) return sinDigito(5) ? 25 : 0;
      return 0;

    case 6:
      if (a == 1 || a == 2) {
        F(6);
        int debiles = 0;
        for (int k = 2; k <= 4; ++k) debiles += debil(k) ? 1 : 0;
        int declaraciones = 0;
        for (int k = 5; k <= 6; ++k) {
          const uint8_t t = terminos(k) & kVDC;
          if ((t & kVacio) || t == (kDigitos | kCero) || sinDigito(k)) ++declaraciones;
        }
        if (debiles >= 1 && debiles <= 3 && declaraciones == 2) return 9;
        if (digitos(6)) return 0;
        if (sinDigito(6)) return 26;
        return 0;
      }
      if (a == 3) return digitos(6) ? 0 : 3;
      if (a == 5)
        return EnLista(F(6), {"03", "02", "07", "09", "11", "18", "23", "35", "38", "43", "49", "53", "54", "55",
                              "56", "58", "59", "60"})
                   ? 0
                   : 19;
      return 0;

    case 7:
      if (a == 1) {
        const std::string& f7 = F(7);
        int ceros = 0;
        for (int k = 2; k <= 4; ++k) ceros += ceroEstricto(k) ? 1 : 0;
        if (!EsFechaNula(f7)) {
          if (ceros == 1 || ceros == 2) return 16;
          if (ceros == 3) return 10;
        }
        return 0;
      }
      if (a == 3) return rucValido(7) ? 0 : 20;
      if (a24) return sinDigito(7) ? 30 : 0;
      return 0;

    case 8:
      if (a == 1) {
        const std::string& f8 = F(8);
        return ceroEstricto(5) && !EsFechaNula(f8) ? 11 : 0;
      }
      if (a24) {
        const std::string& hasta = F(8);
        const std::string& desde = F(7);
        if (sinDigito(8)) return 31;
        if (sinDigito(7)) return 0;
        // Byte order of the texts (char_traits<char> compares as unsigned).
        return desde.compare(hasta) > 0 ? 13 : 0;
      }
      if (a == 5) return EsCodigoEspecial(F(8)) ? 0 : 43;
      return 0;

    case 9:
      if (a == 1) {
        const std::string& f9 = F(9);
        return ceroEstricto(6) && !EsFechaNula(f9) ? 12 : 0;
      }
      if (a == 3) return TienePuntoOComa(F(9)) ? 17 : 0;
      if (a24) return EnNandina(nandina_, F(9)) ? 0 : 24;
      return 0;

    case 10:
      if (a == 1) return digitos(10) ? 0 : 32;
      if (a == 3) return EsCodigoEspecial(F(10)) ? 0 : 43;
      return 0;

    case 11:
      if (a == 1) return rucValido(11) ? 0 : 20;
      return 0;
  }
  return 0;
}

// Every rule of file A, each compiled for its field and file.
template <int A>
void ReglasRegistro::TodasLasReglas() const {
  constexpr uint16_t conRegla = CamposConRegla(A);
  [this]<int16_t... K>(std::integer_sequence<int16_t, K...>) {
    ((conRegla & (1u << K) ? static_cast<void>(resultados_[K] = Regla<true>(K, A)) : static_cast<void>(0)), ...);
  }(std::integer_sequence<int16_t, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11>{});
}

int16_t ReglasRegistro::PrimeraOSuelta(int16_t nCampo) const {
  if (!decidido_) {
    decidido_ = true;
    if (aCampos_.size() >= UltimoCampoLeido(nArchivo_)) {
      switch (nArchivo_) {
        case 1: TodasLasReglas<1>(); break;
        case 2: TodasLasReglas<2>(); break;
        case 3: TodasLasReglas<3>(); break;
        case 4: TodasLasReglas<4>(); break;
        case 5: TodasLasReglas<5>(); break;
        default: TodasLasReglas<0>(); break;
      }
      juntas_ = true;
      return resultados_[nCampo];
    }
  }
  return AplicaRegla(nCampo);
}

int16_t ReglasRegistro::AplicaRegla(int16_t nCampo) const { return Regla<false>(nCampo, nArchivo_); }

int16_t ValidaReglas(const Sesion& sesion, const IndiceNandina& nandina, int16_t nArchivo, int16_t nCampo,
                     const std::vector<std::string>& aCampos) {
  return ReglasRegistro(sesion, nandina, nArchivo, aCampos).ValidaSola(nCampo);
}

}  // namespace zev
