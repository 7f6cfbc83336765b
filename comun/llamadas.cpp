/*
 * Default file calls, each forwarding its arguments and result unchanged to its so:: counterpart,
 * so a test that overrides one method keeps the others real.
 */
#include "comun/llamadas.h"

#include "platform/so/archivos.h"

namespace zev {

int LlamadasArchivo::Abre(const char* ruta, int flags, uint32_t modo) const {
  return so::Abre(ruta, flags, modo);
}

int LlamadasArchivo::Enlaza(int fd, const char* ruta) const { return so::Nombra(fd, ruta); }

int LlamadasArchivo::Renombra(const char* de, const char* a) const { return so::Renombra(de, a); }

int LlamadasArchivo::Borra(const char* ruta) const { return so::Borra(ruta); }

int LlamadasArchivo::Cierra(int fd) const { return so::Cierra(fd); }

int LlamadasArchivo::Sincroniza(int fd) const { return so::Sincroniza(fd); }

// One function-local instance, built on first use and kept for the whole process, so the pointers
// that callers store to it stay valid.
const LlamadasArchivo& LlamadasDirectas() {
  static const LlamadasArchivo directas;
  return directas;
}

}  // namespace zev
