#include "keycheck/common/salida_provisional.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "keycheck/common/lineas.h"

namespace zev::keycheck {

namespace {

// The folder refuses to take a new file.
bool Rechaza(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Empties an existing regular file by its name.
bool Vacia(const std::string& ruta) {
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool vaciado = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0;
  ::close(fd);
  return vaciado;
}

bool EsDirectorio(const std::string& ruta) {
  struct stat st;
  return ::stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EsIntocable(std::initializer_list<std::string_view> intocables, const std::string& ruta) {
  for (std::string_view i : intocables)
    if (MismoArchivo(std::string(i), ruta)) return true;
  return false;
}

}  // namespace

bool QuitaSalida(const std::string& ruta) {
  if (::unlink(ruta.c_str()) == 0 || errno == ENOENT) return true;
  if (!Rechaza(errno) && errno != EBUSY) return false;
  return Vacia(ruta);
}

SalidaProvisional::SalidaProvisional(std::string salida) : salida_(std::move(salida)) {}

SalidaProvisional::~SalidaProvisional() { Descarta(); }

bool SalidaProvisional::Crea() {
  Descarta();
  if (EsDirectorio(salida_)) return false;
  archivo_.emplace(salida_);
  const int fd = archivo_->Fd() < 0 ? -1 : ::fcntl(archivo_->Fd(), F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) f_ = ::fdopen(fd, "wb");
  if (f_ == nullptr) {
    if (fd >= 0) ::close(fd);
    Descarta();
    return false;
  }
  return true;
}

bool SalidaProvisional::Publica(std::initializer_list<std::string_view> intocables) {
  if (f_ == nullptr) return false;
  bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
  ok = std::fclose(std::exchange(f_, nullptr)) == 0 && ok;
  ok = ok && !EsIntocable(intocables, salida_) && archivo_->Publica();
  Descarta();
  return ok;
}

void SalidaProvisional::Descarta() {
  if (f_ != nullptr) std::fclose(std::exchange(f_, nullptr));
  archivo_.reset();
}

}  // namespace zev::keycheck
