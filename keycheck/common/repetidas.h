// The duplicate lines of dqvexe's input: set aside as the sort finds them,
// in no particular order, and written at the end in input order, within a
// memory share of their own.
//
// - While they fit in half the share, their bytes are kept.
// - Past that, when the input can be read again (a regular file), only
//   their line numbers are kept: in blocks of 2^16 lines made as needed,
//   each holding its numbers as runs of consecutive numbers or, where that
//   would take more, as bits (a file of one key holds a run a block, one
//   with scattered repeats a few runs), within three quarters of the share
//   (a quarter while the lines kept before move to them); a number that no
//   longer fits goes through a sort keyed by the number, within the last
//   quarter, whose runs go to a temporary file. At the end the lines are
//   read again from the input and checked by their content: a keyed sum of
//   lines (zev::SumaDeLineas, the bytes with their line end) is taken as
//   each line is set aside and again as it is read back and written.
// - Past that, when the input cannot be read again (a pipe, a FIFO), the
//   numbered lines go through a sort keyed by the number, within the other
//   half of the share, whose runs go to a temporary file.
// The lines kept in memory move to the next mode when it starts: during the
// move both modes hold at most the share together.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comun/suma_lineas.h"
#include "keycheck/common/ordenador.h"

namespace zev::keycheck {

class Repetidas {
 public:
  // `presupuesto`: the memory share, bytes. Temporary files go to
  // `directorio` ("" for the current one). `releible`: the input can be read
  // again from its start.
  Repetidas(size_t presupuesto, std::string directorio, bool releible);
  ~Repetidas();
  Repetidas(const Repetidas&) = delete;
  Repetidas& operator=(const Repetidas&) = delete;

  // Sets aside line `numero` (0-based) as read. False once a temporary file
  // failed (Error()); the line is counted all the same.
  bool Agrega(uint64_t numero, std::string_view linea) {
    ++cuenta_;
    if (modo_ != Modo::kNumeros) return AgregaSinNumeros(numero, linea);
    apartadas_.Agrega(numero, linea);
    return Marca(numero);
  }
  long long Cuenta() const { return cuenta_; }
  // Whether Escribe reads the input again.
  bool LeeOtraVez() const { return modo_ == Modo::kNumeros; }

  enum class Resultado {
    kEscritas,
    kFalloSalida,    // writing to the output failed
    kFalloLectura,   // reading the input again failed
    kCambio,         // the input read again is not what was set aside
    kFalloTemporal,  // a temporary file failed (Error())
  };
  // Writes the lines, as they were set aside, to `out` in input order. `in`
  // is the input, read again from its start when only the numbers were kept.
  Resultado Escribe(std::FILE* in, std::FILE* out);

  // 0, or the errno of the first temporary-file failure.
  int Error() const { return error_; }
  // Directory of the temporary files, for messages.
  const std::string& Directorio() const { return directorio_; }

 private:
  enum class Modo { kLineas, kNumeros, kOrdenadas };
  struct Linea {
    uint64_t numero;
    size_t inicio;
    size_t largo;
  };
  // The numbers of one block, as offsets from its first number: sorted
  // runs of consecutive offsets, each (first << 16) | last, or, once that
  // would take more than the bits, a bit an offset.
  class Bloque {
   public:
    static constexpr unsigned kBits = 16;
    static constexpr uint32_t kLineas = uint32_t{1} << kBits;
    static constexpr size_t kBytesBits = kLineas / 8;
    // Runs take at most what the bits take.
    static constexpr size_t kMaxTramos = kBytesBits / sizeof(uint32_t);
    // Map node and object, besides what Memoria counts.
    static constexpr size_t kNodo = 96;

    // Marks an offset not marked before, when that takes no more memory:
    // as bits, or right after the last run. False, with nothing changed,
    // otherwise.
    bool Extiende(uint32_t desplazamiento) {
      if (bits_) {
        bits_[desplazamiento / 64] |= uint64_t{1} << (desplazamiento % 64);
        return true;
      }
      if (tramos_.empty() || (tramos_.back() & 0xFFFF) + 1 != desplazamiento) return false;
      ++tramos_.back();
      return true;
    }
    // Marks an offset not marked before. False, with nothing changed, when
    // that would take more than `libre` bytes besides what the block holds
    // (while it grows, its old and new room count together).
    bool Marca(uint32_t desplazamiento, size_t libre);
    // The first stretch of consecutive marked offsets [primero, ultimo]
    // with ultimo >= desde, starting at desde at the earliest; false when
    // there is none.
    bool Tramo(uint32_t desde, uint32_t& primero, uint32_t& ultimo) const;
    size_t Memoria() const;

   private:
    std::vector<uint32_t> tramos_;
    std::unique_ptr<uint64_t[]> bits_;
  };

  bool AgregaSinNumeros(uint64_t numero, std::string_view linea);
  void PasaAOtroModo();
  bool AgregaNumerada(uint64_t numero, std::string_view linea);
  // Lines of one key come in input order: mostly into the block marked
  // last, right after its last run.
  bool Marca(uint64_t numero) {
    return ((numero >> Bloque::kBits) == bloqueUltimo_ &&
            ultimo_->Extiende(static_cast<uint32_t>(numero & (Bloque::kLineas - 1)))) ||
           MarcaEnBloque(numero);
  }
  bool MarcaEnBloque(uint64_t numero);
  bool Ordena(uint64_t numero);
  bool Falla(int error);
  Resultado EscribeReleyendo(std::FILE* in, std::FILE* out);

  const size_t presupuesto_;
  const std::string directorio_;
  const bool releible_;
  Modo modo_ = Modo::kLineas;
  long long cuenta_ = 0;
  int error_ = 0;

  // kLineas: the lines' bytes.
  std::vector<Linea> lineas_;
  std::string bytes_;

  // kNumeros: the numbers in blocks, by the block's first number divided
  // by 2^16, and the memory they take; past their share, the numbers
  // sorted. The sum of what was set aside.
  std::map<uint64_t, Bloque> bloques_;
  size_t memoriaBloques_ = 0;
  uint64_t bloqueUltimo_ = UINT64_MAX;  // the block marked last
  Bloque* ultimo_ = nullptr;
  std::unique_ptr<Ordenador> numeros_;
  zev::SumaDeLineas apartadas_;

  // kOrdenadas: the numbered lines, sorted by number.
  std::unique_ptr<Ordenador> ordenadas_;
};

}  // namespace zev::keycheck
