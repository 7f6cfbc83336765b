// The system calls the file routines of comun/ make, as one object: the
// direct ones make them; a test hands in others to meet the failures of
// file systems it does not have.
#pragma once
#include <cstdint>

namespace zev {

// Each returns what the call returns (-1 with errno on failure).
class LlamadasArchivo {
 public:
  virtual ~LlamadasArchivo() = default;
  // so::Abre: `flags` are the seam's (so::kSinNombre ...).
  virtual int Abre(const char* ruta, int flags, uint32_t modo) const;
  // Gives the unnamed file `fd` the name `ruta` (so::Nombra).
  virtual int Enlaza(int fd, const char* ruta) const;
  virtual int Renombra(const char* de, const char* a) const;  // so::Renombra
  virtual int Borra(const char* ruta) const;                  // so::Borra
  virtual int Cierra(int fd) const;                           // so::Cierra
  virtual int Sincroniza(int fd) const;                       // so::Sincroniza (fdatasync)
};
const LlamadasArchivo& LlamadasDirectas();

}  // namespace zev
