// Record rules of source "016": cross-field rules judged field by field.
#pragma once
#include <cstdint>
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
// digits, numeric zero, no digit) are worked out once however many fields
// are judged. The record must not change while the object is in use.
class ReglasRegistro {
 public:
  ReglasRegistro(const Sesion& sesion, const IndiceNandina& nandina, int16_t nArchivo,
                 const std::vector<std::string>& aCampos);
  // Error code of field `nCampo` (from 1); 0 when no rule applies or it passes.
  int16_t Valida(int16_t nCampo) const;

 private:
  enum : uint8_t { kCalculada = 1, kVacio = 2, kDigitos = 4, kCero = 8, kSinDigitoLeido = 16, kSinDigito = 32 };
  const std::string& F(int k) const;  // field k (from 1); a missing field raises 9
  uint8_t Clase(int k, uint8_t bit) const;

  const Sesion& sesion_;
  const IndiceNandina& nandina_;
  int16_t nArchivo_;
  const std::vector<std::string>& aCampos_;
  bool ConSigno() const;  // the concept lets a leading "-" pass as digits
  mutable int8_t conSigno_ = -1;
  mutable uint8_t clases_[12] = {};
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
