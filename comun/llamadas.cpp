#include "comun/llamadas.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zev {

int LlamadasArchivo::Abre(const char* ruta, int flags, mode_t modo) const {
  return ::open(ruta, flags, modo);
}

int LlamadasArchivo::Enlaza(int fd, const char* ruta) const {
  const std::string propio = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, propio.c_str(), AT_FDCWD, ruta, AT_SYMLINK_FOLLOW);
}

int LlamadasArchivo::Renombra(const char* de, const char* a) const { return std::rename(de, a); }

int LlamadasArchivo::Borra(const char* ruta) const { return ::unlink(ruta); }

int LlamadasArchivo::Cierra(int fd) const { return ::close(fd); }

int LlamadasArchivo::Sincroniza(int fd) const { return ::fdatasync(fd); }

const LlamadasArchivo& LlamadasDirectas() {
  static const LlamadasArchivo directas;
  return directas;
}

}  // namespace zev
