/*
 * Creates, publishes and drops an output according to the class QueNombra gave its path, and
 * checks a tool's paths for pairs that lead to one destination. Calls go Crea, then writes through
 * get(), then Publica or Descarta; the destructor discards. A regular file is written as an
 * unnamed ArchivoNuevo in archivo_, while f_ holds the stdio stream on a descriptor of its own.
 * Falla keeps the first error in error_ and discards what is open.
 */
#include "keycheck/common/salida_provisional.h"

#include <cerrno>
#include <utility>

#include "keycheck/common/sigpipe.h"
#include "platform/so/archivos.h"

namespace zev::keycheck {

namespace {

// The folder refuses to take a new file.
bool Rechaza(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Empties the regular file `n` named, as it is, if it is still that file.
bool Vacia(const Nombrado& n) {
  if (n.clase != Nombrado::Clase::kArchivo) return false;
  // Opened without following links, without blocking or taking a terminal, and truncated only when
  // the descriptor is still the file named, so that a file put there since is left whole.
  const int fd =
      so::Abre(n.ruta.c_str(), so::kEscritura | so::kSinEspera | so::kSinTerminal | so::kSinSeguir);
  if (fd < 0) return false;
  const bool vaciado = EsLoNombrado(fd, n) && so::Trunca(fd, 0) == 0;
  so::Cierra(fd);
  return vaciado;
}

bool EsDispositivo(so::Tipo tipo) { return tipo == so::Tipo::kCaracteres || tipo == so::Tipo::kBloques; }

}  // namespace

void BorraSalidaAnterior(const Nombrado& salida) {
  if (BorraSiguiendoEnlaces(salida) != Quitada::kFallo) return;
  // Only a failed removal gets here: errno, as that removal left it, says whether the folder
  // refuses or the file is busy, and only then is it emptied in place.
  if (Rechaza(errno) || errno == EBUSY) Vacia(salida);
}

bool Chocan(const RutaDada& a, const RutaDada& b) {
  // One device is never a conflict. Otherwise one destination conflicts when either side writes
  // it, or when both only read a pipe.
  if (!MismoDestino(*a.nombrado, *b.nombrado) || EsDispositivo(a.nombrado->tipo)) return false;
  return a.escrita || b.escrita || a.nombrado->tipo == so::Tipo::kTuberia;
}

std::optional<std::pair<const char*, const char*>> PrimerChoque(std::initializer_list<RutaDada> rutas) {
  for (auto a = rutas.begin(); a != rutas.end(); ++a)
    for (auto b = a + 1; b != rutas.end(); ++b)
      if (Chocan(*a, *b)) return std::make_pair(a->ruta, b->ruta);
  return std::nullopt;
}

SalidaProvisional::SalidaProvisional(Nombrado destino) : destino_(std::move(destino)) {}

SalidaProvisional::~SalidaProvisional() { Descarta(); }

bool SalidaProvisional::Falla(int error) {
  // An error of 0 becomes EIO, so Error() is nonzero after every failure.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  Descarta();
  return false;
}

bool SalidaProvisional::Crea() {
  // Any earlier stream or unnamed file is dropped first.
  Descarta();
  int fd = -1;
  switch (destino_.clase) {
    case Nombrado::Clase::kFlujo:
      fd = so::Abre(destino_.ruta.c_str(), so::kEscritura | so::kSinTerminal);
      break;
    case Nombrado::Clase::kDescriptor:
      // Another process's descriptor, or one not proven ours: the path as
      // it stands, never truncated.
      fd = destino_.descriptor >= 0
               ? so::Duplica(destino_.descriptor)
               : so::Abre(destino_.ruta.c_str(), so::kEscritura | so::kAnade | so::kSinTerminal);
      break;
    case Nombrado::Clase::kNada:
    case Nombrado::Clase::kArchivo:
      archivo_.emplace(destino_.ruta);
      if (archivo_->Fd() < 0) return Falla(archivo_->Error());
      // The stream gets a duplicate, so that fclose leaves archivo_'s own descriptor open for
      // Publica, which names the file through it.
      fd = so::Duplica(archivo_->Fd());
      break;
    case Nombrado::Clase::kOtra:
    case Nombrado::Clase::kFalla:
      return Falla(destino_.error);
  }
  if (fd < 0) return Falla(errno);
  if (AlPaso() && !EsLoNombrado(fd, destino_)) {
    so::Cierra(fd);
    return Falla(EEXIST);
  }
  // A FIFO or pipe whose reader is gone fails the write, which ends no one.
  f_ = AlPaso() ? FlujoSinSigpipe(fd) : so::FlujoDe(fd, "wb");
  if (f_ == nullptr) {
    const int e = errno;
    // FlujoSinSigpipe closes fd itself when it fails; only the FlujoDe case needs closing here.
    if (!AlPaso()) so::Cierra(fd);
    return Falla(e);
  }
  return true;
}

bool SalidaProvisional::Publica(std::initializer_list<const Nombrado*> intocables) {
  if (f_ == nullptr) return false;
  // Cleared so that a failed flush that sets no errno is told apart, and reported as EIO.
  errno = 0;
  int error = std::fflush(f_) == 0 && !std::ferror(f_) ? 0 : errno != 0 ? so::ErrorDeEscritura(errno) : EIO;
  if (std::fclose(std::exchange(f_, nullptr)) != 0 && error == 0) error = errno;
  if (error != 0) return Falla(error);
  if (AlPaso()) return true;
  // The destination path now leads to one of the inputs: naming would replace it, so nothing is
  // named.
  for (const Nombrado* intocable : intocables)
    if (EstaEn(*intocable, destino_.ruta)) return Falla(EEXIST);
  // What it names, made whole before: nothing after the naming can fail.
  Nombrado hecha = NombraArchivo(archivo_->Fd(), destino_.ruta);
  if (!archivo_->Publica()) return Falla(archivo_->Error());
  archivo_.reset();
  hecha_ = std::move(hecha);
  return true;
}

void SalidaProvisional::Descarta() {
  if (f_ != nullptr) {
    // What is still buffered is dropped so that fclose writes nothing more into the FIFO, device
    // or descriptor.
    if (AlPaso()) so::DescartaPendiente(f_);
    std::fclose(std::exchange(f_, nullptr));
  }
  archivo_.reset();
}

}  // namespace zev::keycheck
