// The duplicate lines of dqvexe's input: set aside as the sort finds them,
// in no particular order, and written at the end in input order, within a
// memory share of their own.
//
// - While they fit in half the share, their bytes are kept.
// - Past that, when the input can be read again (a regular file), only
//   their line numbers are kept: bits in blocks of 2^15 lines made as
//   needed, within three quarters of the share (a quarter while the lines
//   kept before move to them); a number whose block no longer fits goes
//   through a sort keyed by the number, within the last quarter, whose runs
//   go to a temporary file. At the end the lines are read again from the
//   input and checked by their content: a keyed sum of lines
//   (zev::SumaDeLineas, the bytes with their line end) is taken as each
//   line is set aside and again as it is read back and written.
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
  bool Agrega(uint64_t numero, std::string_view linea);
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
  static constexpr uint64_t kLineasTramo = uint64_t{1} << 15;
  static constexpr size_t kPalabrasTramo = kLineasTramo / 64;
  // A block's bits and what its map node takes.
  static constexpr size_t kMemoriaTramo = kPalabrasTramo * sizeof(uint64_t) + 64;

  void PasaAOtroModo();
  bool AgregaNumerada(uint64_t numero, std::string_view linea);
  bool Marca(uint64_t numero);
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

  // kNumeros: one bit a line in blocks; past their quarter, the numbers
  // sorted. The sum of what was set aside.
  std::map<uint64_t, std::unique_ptr<uint64_t[]>> tramos_;
  uint64_t tramoUltimo_ = UINT64_MAX;  // the block marked last, and its bits
  uint64_t* bitsUltimo_ = nullptr;
  std::unique_ptr<Ordenador> numeros_;
  zev::SumaDeLineas apartadas_;

  // kOrdenadas: the numbered lines, sorted by number.
  std::unique_ptr<Ordenador> ordenadas_;
};

}  // namespace zev::keycheck
