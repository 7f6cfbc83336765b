#include "engine/reglas.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>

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

bool EsBlanco(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view SinBlancos(std::string_view s) {
  const size_t ini = s.find_first_not_of(' ');
  if (ini == std::string_view::npos) return {};
  return s.substr(ini, s.find_last_not_of(' ') - ini + 1);
}

// The terms of the rule table, on one field's text.
struct Terminos {
  const Sesion& sesion;

  bool Vacio(std::string_view s) const { return EsBlanco(s); }
  bool TodoDigitos(std::string_view s) const { return SoloDigitos(sesion.Fuente(1), s) == 0; }
  bool SinDigito(std::string_view s) const { return TipoContenido(s) == 1; }
  bool CeroNumerico(std::string_view s) const { return Val(s) == 0; }
  // Not empty, all digits and numeric zero.
  bool CeroEstricto(std::string_view s) const { return !Vacio(s) && TodoDigitos(s) && CeroNumerico(s); }
  // Empty, not all digits, or numeric zero.
  bool Debil(std::string_view s) const { return Vacio(s) || !TodoDigitos(s) || CeroNumerico(s); }
  bool RucValido(std::string_view s) const { return ValidaRUCFuente(s, sesion); }
};

bool EnLista(std::string_view valor, std::initializer_list<std::string_view> lista) {
  for (std::string_view c : lista)
    if (valor == c) return true;
  return false;
}

constexpr std::string_view kFechaNula = "01/01/1901";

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
  if (SinBlancos(valor).size() < kVentana) return false;
  return nandina.Contiene(valor);
}

bool EsCodigoEspecial(std::string_view valor) {
  const std::string_view v = SinBlancos(valor);
  return v == "NS" || v == "DA" || v == "OT";
}

bool TienePuntoOComa(std::string_view valor) { return valor.find_first_of(".,") != std::string_view::npos; }

// ---- record rules -------------------------------------------------------------

int16_t ValidaReglas(const Sesion& sesion, const IndiceNandina& nandina, int16_t nArchivo, int16_t nCampo,
                     const std::vector<std::string>& aCampos) {
  if (nCampo < 1 || nCampo > 11) return 0;
  // Field k of the record (from 1); a field the record lacks is error 9.
  auto F = [&aCampos](int k) -> const std::string& {
    if (k < 1 || static_cast<size_t>(k) > aCampos.size()) Raise(9);
    return aCampos[static_cast<size_t>(k) - 1];
  };
  const Terminos t{sesion};
  const int a = nArchivo;
  const bool a24 = a == 2 || a == 4;
  const bool a345 = a == 3 || a == 4 || a == 5;

  switch (nCampo) {
    case 1:
      return t.RucValido(F(1)) ? 0 : 20;

    case 2: {
      const std::string& tipo = F(2);
      if (aCampos.size() < 4) Raise(9);  // the rule reads the series and number
      const std::string& serie = F(3);
      const std::string& numero = F(4);
      if (t.Vacio(tipo)) return 1;
      if (!t.TodoDigitos(tipo)) return 0;
      if (tipo == "01" || tipo == "02") return 0;
      if (t.Vacio(serie) || t.Vacio(numero)) return 21;
      if (!t.TodoDigitos(serie) || !t.TodoDigitos(numero)) return 0;
      if (!t.CeroNumerico(tipo) || !t.CeroNumerico(serie) || !t.CeroNumerico(numero)) return 21;
      return 0;
    }

    case 3:
    case 4: {
      if (!a345) return 0;
      const std::string& v = F(nCampo);
      if (t.Vacio(v)) return 1;
      if (!t.TodoDigitos(v)) return 0;
      if (t.CeroNumerico(v)) return nCampo == 3 ? 22 : 23;
      return 0;
    }

    case 5:
      if (a == 5)
        return EnLista(F(5), {"001", "002", "003", "004", "005", "006", "007", "010", "099"}) ? 0 : 18;
      if (a == 1 || a == 2 || a == 4) return t.SinDigito(F(5)) ? 25 : 0;
      return 0;

    case 6:
      if (a == 1 || a == 2) {
        const std::string& f6 = F(6);
        int debiles = 0;
        for (int k = 2; k <= 4; ++k) debiles += t.Debil(F(k)) ? 1 : 0;
        int declaraciones = 0;
        for (int k = 5; k <= 6; ++k) {
          const std::string& d = F(k);
          if (t.Vacio(d) || (t.TodoDigitos(d) && t.CeroNumerico(d)) || t.SinDigito(d)) ++declaraciones;
        }
        if (debiles >= 1 && debiles <= 3 && declaraciones == 2) return 9;
        if (t.TodoDigitos(f6)) return 0;
        if (t.SinDigito(f6)) return 26;
        return 0;
      }
      if (a == 3) return t.TodoDigitos(F(6)) ? 0 : 3;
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
        for (int k = 2; k <= 4; ++k) ceros += t.CeroEstricto(F(k)) ? 1 : 0;
        if (f7 != kFechaNula) {
          if (ceros == 1 || ceros == 2) return 16;
          if (ceros == 3) return 10;
        }
        return 0;
      }
      if (a == 3) return t.RucValido(F(7)) ? 0 : 20;
      if (a24) return t.SinDigito(F(7)) ? 30 : 0;
      return 0;

    case 8:
      if (a == 1) {
        const std::string& f8 = F(8);
        return t.CeroEstricto(F(5)) && f8 != kFechaNula ? 11 : 0;
      }
      if (a24) {
        const std::string& hasta = F(8);
        const std::string& desde = F(7);
        if (t.SinDigito(hasta)) return 31;
        if (t.SinDigito(desde)) return 0;
        // Byte order of the texts (char_traits<char> compares as unsigned).
        return desde.compare(hasta) > 0 ? 13 : 0;
      }
      if (a == 5) return EsCodigoEspecial(F(8)) ? 0 : 43;
      return 0;

    case 9:
      if (a == 1) {
        const std::string& f9 = F(9);
        return t.CeroEstricto(F(6)) && f9 != kFechaNula ? 12 : 0;
      }
      if (a == 3) return TienePuntoOComa(F(9)) ? 17 : 0;
      if (a24) return EnNandina(nandina, F(9)) ? 0 : 24;
      return 0;

    case 10:
      if (a == 1) return t.TodoDigitos(F(10)) ? 0 : 32;
      if (a == 3) return EsCodigoEspecial(F(10)) ? 0 : 43;
      return 0;

    case 11:
      if (a == 1) return t.RucValido(F(11)) ? 0 : 20;
      return 0;
  }
  return 0;
}

}  // namespace zev
