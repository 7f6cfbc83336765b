#include "comun/archivo_nuevo.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/sintaxis_ruta.h"
#include "platform/so/sistema.h"

namespace zev {

namespace {

constexpr int kIntentos = 100;

// Whether the failure of an O_TMPFILE open says the file system has none.
bool SinTmpfile(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// Whether a failed link of an unnamed file says the file system links none.
bool SinEnlace(int err) { return err == EOPNOTSUPP || err == EPERM; }

// A new hidden file in `dir` (`modo` less the umask, read-write): its path
// in `ruta` and its descriptor, or -1 with errno.
int CreaOculto(const std::string& dir, uint32_t modo, const LlamadasArchivo& llamadas, std::string& ruta) {
  for (int intento = 0; intento < kIntentos; ++intento) {
    ruta = RutaOculta(dir);
    const int fd = llamadas.Abre(ruta.c_str(),
                                 so::kLecturaEscritura | so::kCrea | so::kExclusiva | so::kSinSeguir, modo);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  ruta.clear();
  return -1;
}

}  // namespace

std::string RutaOculta(const std::string& carpeta) {
  static std::atomic<unsigned> contador{0};
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count() %
                     1000000000;
  unsigned long long v = (static_cast<unsigned long long>(nanos) << 20) ^
                         (static_cast<unsigned long long>(so::IdProceso()) << 8) ^ contador.fetch_add(1);
  std::string sufijo;
  for (int i = 0; i < 12; ++i, v >>= 4) sufijo += "0123456789abcdef"[v & 15];
  return (TerminaEnSeparador(carpeta) ? carpeta : carpeta + kSeparador) + ".zev-" + sufijo + ".tmp";
}

int CreaSinNombre(const std::string& dir, const LlamadasArchivo& llamadas) {
  int fd = llamadas.Abre(dir.c_str(), so::kSinNombre | so::kLecturaEscritura, 0600);
  if (fd >= 0 || !SinTmpfile(errno)) return fd;
  std::string ruta;
  fd = CreaOculto(dir, 0600, llamadas, ruta);
  if (fd < 0 || llamadas.Borra(ruta.c_str()) == 0) return fd;
  // Still named: it is given back to nobody, and left empty.
  const int err = errno;
  llamadas.Cierra(fd);
  errno = err;
  return -1;
}

int Sincronizador::Pedido::Espera() {
  std::unique_lock<std::mutex> l(mutex_);
  cambio_.wait(l, [this] { return hecho_; });
  errno = error_;
  return resultado_;
}

void Sincronizador::Pedido::Termina(int resultado, int error) {
  {
    const std::lock_guard<std::mutex> l(mutex_);
    resultado_ = resultado;
    error_ = error;
    hecho_ = true;
  }
  cambio_.notify_all();
}

Sincronizador::~Sincronizador() {
  std::deque<std::shared_ptr<Pedido>> dejados;
  {
    const std::lock_guard<std::mutex> l(mutex_);
    termina_ = true;
    dejados.swap(cola_);
  }
  cambio_.notify_all();
  for (const std::shared_ptr<Pedido>& p : dejados) {
    llamadas_->Cierra(std::exchange(p->fd_, -1));
    p->Termina(-1, ECANCELED);
  }
  if (hilo_.joinable()) hilo_.join();
}

std::shared_ptr<Sincronizador::Pedido> Sincronizador::Entrega(int fd) {
  auto p = std::make_shared<Pedido>();
  p->fd_ = so::Duplica(fd);
  if (p->fd_ < 0) return nullptr;
  {
    const std::lock_guard<std::mutex> l(mutex_);
    if (!sinHilo_ && !hilo_.joinable()) {
      try {
        hilo_ = std::thread([this] { Trabaja(); });
      } catch (...) {
        sinHilo_ = true;
      }
    }
    if (!sinHilo_) {
      cola_.push_back(p);
      cambio_.notify_all();
      return p;
    }
  }
  llamadas_->Cierra(p->fd_);
  return nullptr;
}

// Syncs the files in turn until the Sincronizador stops, which takes what
// is still queued.
void Sincronizador::Trabaja() {
  std::unique_lock<std::mutex> l(mutex_);
  for (;;) {
    cambio_.wait(l, [this] { return termina_ || !cola_.empty(); });
    if (termina_) return;
    const std::shared_ptr<Pedido> p = std::move(cola_.front());
    cola_.pop_front();
    l.unlock();
    const int r = llamadas_->Sincroniza(p->fd_);
    const int err = errno;
    llamadas_->Cierra(std::exchange(p->fd_, -1));
    p->Termina(r, err);
    l.lock();
  }
}

ArchivoNuevo::ArchivoNuevo(std::string destino, const LlamadasArchivo& llamadas)
    : destino_(std::move(destino)), llamadas_(&llamadas) {
  const std::string dir = CarpetaDe(destino_);
  if (so::NombraSinNombre()) {
    fd_ = llamadas_->Abre(dir.c_str(), so::kSinNombre | so::kLecturaEscritura, 0666);
    if (fd_ >= 0) return;
    if (!SinTmpfile(errno)) {
      error_ = errno;
      return;
    }
  }
  fd_ = CreaOculto(dir, 0666, *llamadas_, oculto_);
  if (fd_ < 0) error_ = errno;
}

ArchivoNuevo::~ArchivoNuevo() { Descarta(); }

void ArchivoNuevo::AlDisco(Sincronizador* sincronizador) {
  alDisco_ = true;
  if (sincronizador == nullptr || fd_ < 0 || pedido_) return;
  pedido_ = sincronizador->Entrega(fd_);
}

void ArchivoNuevo::Descarta() {
  if (fd_ >= 0) llamadas_->Cierra(std::exchange(fd_, -1));
  if (!oculto_.empty()) llamadas_->Borra(oculto_.c_str());
  oculto_.clear();
}

bool ArchivoNuevo::Publica() {
  if (fd_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  auto falla = [this](int err) {
    error_ = err;
    Descarta();
    return false;
  };
  // A file system that cannot sync this file (EINVAL) has nothing to wait for.
  if (alDisco_) {
    // Handed to a Sincronizador: its sync; else one now.
    const int r = pedido_ ? pedido_->Espera() : llamadas_->Sincroniza(fd_);
    pedido_.reset();
    if (r != 0 && errno != EINVAL) return falla(errno);
  }
  // Only a file (or a link, which is replaced, not followed) gives way: a
  // folder, a device, a pipe or a socket at that name stays as it is. Told
  // after the sync, which can take seconds.
  if (!PuedeReemplazarse(destino_)) return falla(errno);
  if (oculto_.empty()) {
    // Its own close comes first (where a write-back fails), a second
    // descriptor keeping it to be named: a failure there leaves the file it
    // would replace as it was.
    const int otro = so::Duplica(fd_);
    if (otro < 0) return falla(errno);
    if (llamadas_->Cierra(std::exchange(fd_, otro)) != 0) return falla(errno);
    if (!Enlaza()) return falla(errno);
  }
  if (llamadas_->Cierra(std::exchange(fd_, -1)) != 0) return falla(errno);
  if (oculto_ != destino_) {
    // What took the name since is looked at again: a rename replaces anything.
    if (!PuedeReemplazarse(destino_)) return falla(errno);
    if (llamadas_->Renombra(oculto_.c_str(), destino_.c_str()) != 0) return falla(errno);
  }
  oculto_.clear();
  return true;
}

// Names the unnamed file at `destino`. A file (or a link) of that name
// goes just before, and anything else there fails it: a process killed
// meanwhile leaves the old file or the new one, or neither, never a copy
// under a scratch name. Where the old one cannot be removed, or another
// file takes the name meanwhile, at a hidden name that the rename then
// moves over it; where the file system links no unnamed file, its copy
// under a hidden name. False with errno.
bool ArchivoNuevo::Enlaza() {
  if (llamadas_->Enlaza(fd_, destino_.c_str()) == 0) {
    oculto_ = destino_;
    return true;
  }
  int err = errno;
  if (err == EEXIST) {
    // Only a file or a link goes: what else took the name meanwhile stays
    // and fails the naming, as it would have done there before.
    switch (BorraSinSeguirEnlaces(destino_, *llamadas_)) {
      case Quitada::kNoEsArchivo:
        if (PuedeReemplazarse(destino_)) errno = EEXIST;  // else EISDIR for a folder, EEXIST for the rest
        return false;
      case Quitada::kQuitada:
      case Quitada::kNoHabia:
        if (llamadas_->Enlaza(fd_, destino_.c_str()) == 0) {
          oculto_ = destino_;
          return true;
        }
        err = errno;
        break;
      case Quitada::kFallo:
        break;
    }
  }
  for (int intento = 0; err == EEXIST && intento < kIntentos; ++intento) {
    std::string ruta = RutaOculta(CarpetaDe(destino_));
    if (llamadas_->Enlaza(fd_, ruta.c_str()) == 0) {
      oculto_ = std::move(ruta);
      return true;
    }
    err = errno;
  }
  if (SinEnlace(err)) return CopiaAOculto();
  errno = err;
  return false;
}

// The file's bytes copied to a new hidden file, which takes its place.
bool ArchivoNuevo::CopiaAOculto() {
  std::string ruta;
  const int copia = CreaOculto(CarpetaDe(destino_), 0666, *llamadas_, ruta);
  if (copia < 0) return false;
  uint64_t desde = 0;
  bool copiado = true;
  for (;;) {
    const int64_t n = so::Transfiere(copia, fd_, desde, size_t{1} << 30);
    if (n == 0) break;
    if (n < 0 && errno != EINTR) {
      copiado = false;
      break;
    }
  }
  if (!copiado || (alDisco_ && llamadas_->Sincroniza(copia) != 0 && errno != EINVAL)) {
    const int err = errno;
    llamadas_->Cierra(copia);
    llamadas_->Borra(ruta.c_str());
    errno = err;
    return false;
  }
  llamadas_->Cierra(std::exchange(fd_, copia));
  oculto_ = std::move(ruta);
  return true;
}

}  // namespace zev
