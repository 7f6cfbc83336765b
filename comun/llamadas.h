// The system calls the file routines of comun/ make, as one object: the
// direct ones make them; a test hands in others to meet the failures of
// file systems it does not have.
#pragma once
#include <sys/types.h>

namespace zev {

// Each returns what the call returns (-1 with errno on failure).
class LlamadasArchivo {
 public:
  virtual ~LlamadasArchivo() = default;
  virtual int Abre(const char* ruta, int flags, mode_t modo) const;  // open
  // Gives the unnamed file `fd` the name `ruta` (linkat of /proc/self/fd).
  virtual int Enlaza(int fd, const char* ruta) const;
  virtual int Renombra(const char* de, const char* a) const;  // rename
  virtual int Borra(const char* ruta) const;                  // unlink
  virtual int Cierra(int fd) const;                           // close
  virtual int Sincroniza(int fd) const;                       // fdatasync
};
const LlamadasArchivo& LlamadasDirectas();

}  // namespace zev
