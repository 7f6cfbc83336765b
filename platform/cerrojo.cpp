#include "platform/cerrojo.h"

#include <cerrno>
#include <utility>

#include "platform/so/archivos.h"

namespace zev {

CerrojoDirectorio::~CerrojoDirectorio() { Suelta(); }

CerrojoDirectorio::CerrojoDirectorio(CerrojoDirectorio&& otro) noexcept
    : fd_(std::exchange(otro.fd_, -1)), error_(otro.error_) {}

CerrojoDirectorio& CerrojoDirectorio::operator=(CerrojoDirectorio&& otro) noexcept {
  if (this != &otro) {
    Suelta();
    fd_ = std::exchange(otro.fd_, -1);
    error_ = otro.error_;
  }
  return *this;
}

CerrojoDirectorio::Estado CerrojoDirectorio::Toma(const std::string& dir, bool espera) {
  Suelta();
  error_ = 0;
  // Close-on-exec: a tool the program starts must not keep the lock alive
  // after the program is gone.
  const int fd = so::Abre(dir.c_str(), so::kLectura | so::kCarpeta);
  if (fd < 0) {
    error_ = errno;
    return Estado::kFallo;
  }
  if (const int e = so::Bloquea(fd, espera); e != 0) {
    so::Cierra(fd);
    if (e == EWOULDBLOCK && !espera) return Estado::kOcupado;
    error_ = e;
    return Estado::kFallo;
  }
  fd_ = fd;
  return Estado::kTomado;
}

bool CerrojoDirectorio::Cubre(const std::string& dir) const {
  so::Ficha propio;
  so::Ficha otro;
  return fd_ >= 0 && so::FichaDe(fd_, propio) == 0 && so::FichaEn(dir.c_str(), otro, true) == 0 &&
         propio.volumen == otro.volumen && propio.indice == otro.indice;
}

void CerrojoDirectorio::Suelta() {
  if (fd_ < 0) return;
  so::Cierra(fd_);  // closing the only descriptor of the open file releases the lock
  fd_ = -1;
}

}  // namespace zev
