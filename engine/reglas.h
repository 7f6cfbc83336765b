// Record rules of source "016": cross-field rules judged field by field.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/sesion.h"

namespace zev {

// The tariff list sNandina indexed for substring search (case ignored).
class IndiceNandina {
 public:
  IndiceNandina() = default;
  explicit IndiceNandina(const std::string& sNandina) { Carga(sNandina); }
  void Carga(const std::string& sNandina);
  // True when `valor` occurs anywhere inside the list text (case ignored).
  // Values of 8 characters or more are found through the index of 8-byte
  // windows, never by scanning the list.
  bool Contiene(std::string_view valor) const;

 private:
  std::string texto_;  // upper case
  std::unordered_map<uint64_t, std::vector<uint32_t>> posiciones_;  // 8-grams
};

// The record rules of one record: the terms of each field (empty, all
// digits, numeric zero, no digit) are worked out once, in one pass over the
// fields the rules read, however many fields are judged. A record that holds
// every field the rules of its file read (so that no rule can raise) has all
// its rules judged at the first call of Valida and the verdicts kept; a
// shorter one is judged field by field. The record must not change while the
// object is in use.
class ReglasRegistro {
 public:
  ReglasRegistro(const Sesion& sesion, const IndiceNandina& nandina, int16_t nArchivo,
                 const std::vector<std::string>& aCampos)
      : sesion_(sesion),
        nandina_(nandina),
        nArchivo_(nArchivo),
        aCampos_(aCampos),
        conRegla_(CamposConRegla(nArchivo)),
        fuente_(RasgosFuente(sesion)) {}
  // Error code of field `nCampo` (from 1); 0 when no rule applies or it passes.
  int16_t Valida(int16_t nCampo) const {
    // Judged all at once, a field without a rule keeps the verdict 0.
    if (juntas_) [[likely]]
      return static_cast<uint16_t>(nCampo - 1) < 11 ? resultados_[nCampo] : 0;
    if (nCampo < 1 || nCampo > 11 || !(conRegla_ & (1u << nCampo))) return 0;  // no rule reads anything
    return PrimeraOSuelta(nCampo);
  }
  // The same, judging that field's rule alone (the way of a single call).
  int16_t ValidaSola(int16_t nCampo) const {
    if (nCampo < 1 || nCampo > 11 || !(conRegla_ & (1u << nCampo))) return 0;
    return AplicaRegla(nCampo);
  }

 private:
  enum : uint8_t { kCalculada = 1, kVacio = 2, kDigitos = 4, kCero = 8, kSinDigitoLeido = 16, kSinDigito = 32 };
  // What the signed-in source decides, read once per record.
  enum : uint8_t { kPrefijoRuc = 1, kConSigno = 2 };
  static uint8_t RasgosFuente(const Sesion& sesion);
  // Bit k set when file `a` has a rule for field k (the cases of Regla).
  static constexpr uint16_t CamposConRegla(int16_t a) {
    auto bits = [](std::initializer_list<int> campos) {
      unsigned m = 0;
      for (int k : campos) m |= 1u << k;
      return static_cast<uint16_t>(m);
    };
    switch (a) {
      case 1: return bits({1, 2, 5, 6, 7, 8, 9, 10, 11});
      case 2: return bits({1, 2, 5, 6, 7, 8, 9});
      case 3: return bits({1, 2, 3, 4, 6, 7, 9, 10});
      case 4: return bits({1, 2, 3, 4, 5, 7, 8, 9});
      case 5: return bits({1, 2, 3, 4, 5, 6, 8});
      default: return bits({1, 2});
    }
  }
  // The last field the rules of file `a` read.
  static constexpr size_t UltimoCampoLeido(int16_t a) {
    switch (a) {
      case 1: return 11;
      case 2: case 4: return 9;
      case 3: return 10;
      case 5: return 8;
      default: return 4;  // the type rule reads fields 3 and 4
    }
  }
  int16_t PrimeraOSuelta(int16_t nCampo) const;
  int16_t AplicaRegla(int16_t nCampo) const;
  // The rule of field nCampo for file a (nArchivo_, or the same number as a
  // constant, so that the rules of one file are compiled apart). kRapido:
  // the terms from the word-wise pass of TerminosDe made for judging a
  // whole record; else from ClasificaTexto (the tests compare both).
  template <bool kRapido>
  int16_t Regla(int16_t nCampo, int a) const;
  template <int A>
  void TodasLasReglas() const;
  // Field k (from 1); a missing field raises 9.
  const std::string& F(int k) const {
    if (k < 1 || static_cast<size_t>(k) > aCampos_.size()) [[unlikely]]
      FaltaCampo();
    return aCampos_[static_cast<size_t>(k) - 1];
  }
  [[noreturn]] static void FaltaCampo();
  // Term `bit` of field k (1 to 11).
  template <bool kRapido>
  uint8_t Clase(int k, uint8_t bit) const {
    const uint8_t c = clases_[k];
    if ((c & kCalculada) && (bit != kSinDigito || (c & kSinDigitoLeido))) [[likely]]
      return c & bit;
    return CalculaClase<kRapido>(k, bit);
  }
  template <bool kRapido>
  uint8_t CalculaClase(int k, uint8_t bit) const;
  template <bool kRapido>
  static uint8_t TerminosDe(const std::string& s, bool conSigno, const Sesion& sesion);

  const Sesion& sesion_;
  const IndiceNandina& nandina_;
  int16_t nArchivo_;
  const std::vector<std::string>& aCampos_;
  uint16_t conRegla_;
  uint8_t fuente_;  // kPrefijoRuc: the RUC prefix is tested; kConSigno: a leading "-" passes as digits
  mutable bool clasificados_ = false;
  mutable bool decidido_ = false;  // the first call has chosen between all at once and field by field
  mutable bool juntas_ = false;    // resultados_ holds the verdict of every field with a rule
  mutable uint8_t clases_[12] = {};
  mutable int16_t resultados_[12] = {};
};

// Error code of field `nCampo` (from 1) of a record of file `nArchivo`. A
// record without a field the rule reads raises run-time error 9; the type
// rule (field 2) reads fields 3 and 4 whatever the type holds.
int16_t ValidaReglas(const Sesion& sesion, const IndiceNandina& nandina, int16_t nArchivo, int16_t nCampo,
                     const std::vector<std::string>& aCampos);

bool EnNandina(const IndiceNandina& nandina, std::string_view valor);
bool EsCodigoEspecial(std::string_view valor);
bool TienePuntoOComa(std::string_view valor);

}  // namespace zev
