#include "engine/lectura.h"

#include "platform/errors.h"
#include "platform/textio.h"

namespace zev {

ArchivoDelRun::ArchivoDelRun(std::string ruta, const Lector& lector)
    : ruta_(std::move(ruta)), fd_(AbreLectura(ruta_)), lector_(lector) {}

void ArchivoDelRun::Fija(const Marca& leida) {
  if (!marca_) {
    marca_ = leida;
    return;
  }
  ExigeMarca(leida, *marca_, ruta_);
}

void ArchivoDelRun::Prueba(const Marca& leida) const {
  if (!marca_) throw RuntimeError(5, "No hay lectura con la cual comparar el archivo " + RutaParaMensaje(ruta_));
  ExigeMarca(leida, *marca_, ruta_);
}

ArchivoDelRun& ArchivosDelRun::De(const std::string& ruta) {
  std::unique_ptr<ArchivoDelRun>& a = abiertos_[ruta];
  if (!a) {
    try {
      a = std::make_unique<ArchivoDelRun>(ruta, *lector_);
    } catch (...) {
      abiertos_.erase(ruta);
      throw;
    }
  }
  return *a;
}

ArchivoDelRun* ArchivosDelRun::Abierto(const std::string& ruta) {
  auto it = abiertos_.find(ruta);
  return it == abiertos_.end() ? nullptr : it->second.get();
}

}  // namespace zev
