#include "engine/lectura.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/errors.h"

namespace zev {

namespace {

int Abre(const std::string& ruta) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) Raise(NumeroErrorArchivo(err, ruta));
    FallaArchivo(err, ruta, kNoSeLee);
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Raise(75);
  }
  return fd;
}

}  // namespace

ArchivoDelRun::ArchivoDelRun(std::string ruta) : ruta_(std::move(ruta)), fd_(Abre(ruta_)) {}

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
      a = std::make_unique<ArchivoDelRun>(ruta);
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
