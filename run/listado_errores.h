// The error listing of one data file, written to its file record by record
// as the record loop finds them, never held in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textio.h"

namespace zev {

// The listing holds the records with field errors or, once a record with a
// wrong field count is found, only the records with a wrong field count:
// the first of those empties the listing. It is written without a name and
// named only by Publica; destroyed before that, it leaves nothing. A write
// that fails stops the writing, and its error is raised by Publica, where
// the listing would be written whole.
class ListadoErrores {
 public:
  // Bytes of a listing line kept for the report of the file.
  static constexpr size_t kTextoGuardado = 1024;

  // A listing line, in pieces: antes + linea + despues.
  struct Linea {
    std::string_view antes, linea, despues;
  };
  // A record listed: its line number, for a record with field errors the
  // number of its entries, and the beginning of its listing line.
  struct Registro {
    int32_t linea = 0;
    uint32_t entradas = 0;
    std::string texto;     // at most kTextoGuardado bytes
    bool cortado = false;  // the listing line is longer than `texto`
  };

  ListadoErrores() = default;
  explicit ListadoErrores(std::string ruta) : ruta_(std::move(ruta)) {}
  ListadoErrores(ListadoErrores&&) noexcept = default;
  ListadoErrores& operator=(ListadoErrores&&) noexcept = default;

  // A record with field errors, listed while no record with a wrong field
  // count was found.
  void Campos(int32_t n, uint32_t entradas, const Linea& l);
  // A record with a wrong field count.
  void Cantidad(int32_t n, const Linea& l);

  // Records with field errors since the last one with a wrong field count
  // (listed or not), and records with a wrong field count.
  size_t RegistrosCampos() const { return campos_; }
  size_t RegistrosCantidad() const { return cantidades_; }
  bool ConCantidad() const { return cantidades_ > 0; }
  // The records the listing holds, in order.
  const std::vector<Registro>& Registros() const { return registros_; }
  const std::string& Ruta() const { return ruta_; }

  // Names the listing, which must hold a record.
  void Publica();

 private:
  void Guarda(int32_t n, uint32_t entradas, const Linea& l);
  void Escribe(const Linea& l);

  std::string ruta_;
  std::unique_ptr<EscritorReporte> escritor_;
  std::exception_ptr fallo_;  // of a write; nothing more is written
  size_t campos_ = 0;
  size_t cantidades_ = 0;
  std::vector<Registro> registros_;
};

}  // namespace zev
