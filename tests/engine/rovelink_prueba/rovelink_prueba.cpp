// A stand-in for librovelink.so, for the tests of how the program takes the
// library's answers. It reads both inputs to their end and then does what
// the environment variable ZEV_ROVELINK_PRUEBA names:
//   "listado": writes one line into the report of children without parent,
//              answers 1 (one check failed) and tells a failure of the
//              system after it: ENOSPC on its database "kmxhijo2.db";
//   "lectura": writes nothing, answers 0 and tells a failure reading the
//              parent file (EIO, naming the path it was given);
//   "reporte": as "listado", but tells no failure;
//   anything else: writes nothing, answers 0, tells no failure.
// Never in the program directory: the tests copy it there. Its paths are
// opened through the seam, as the real library's are: the program hands it
// descriptor paths (Windows has none of its own).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "keycheck/rovelink/rovelink.h"
#include "platform/so/archivos.h"

namespace {

thread_local int error = 0;
thread_local std::string archivo;

void LeeEntero(const char* ruta) {
  std::FILE* f = zev::so::AbreFlujo(ruta, "rb");
  if (f == nullptr) return;
  char buf[4096];
  while (std::fread(buf, 1, sizeof buf, f) > 0) {
  }
  std::fclose(f);
}

void Escribe(const char* ruta, const char* texto) {
  std::FILE* f = zev::so::AbreFlujo(ruta, "wb");
  if (f == nullptr) return;
  std::fputs(texto, f);
  std::fclose(f);
}

}  // namespace

extern "C" int32_t RovCheckData(const char* archivoPadre, const char* archivoHijo, const char*, const char*,
                                const char*, const char* reporteHijos) {
  error = 0;
  archivo.clear();
  LeeEntero(archivoPadre);
  LeeEntero(archivoHijo);
  const char* caso = std::getenv("ZEV_ROVELINK_PRUEBA");
  const std::string c = caso != nullptr ? caso : "";
  if (c == "listado" || c == "reporte") {
    Escribe(reporteHijos, "H1|x\r\n");
    if (c == "listado") {
      error = ENOSPC;
      archivo = "kmxhijo2.db";
    }
    return 1;
  }
  if (c == "lectura") {
    error = EIO;
    archivo = archivoPadre;
  }
  return 0;
}

extern "C" int32_t RovCheckFalla(char* destino, uint32_t tamano) {
  if (tamano > 0) std::snprintf(destino, tamano, "%s", archivo.c_str());
  return error;
}
