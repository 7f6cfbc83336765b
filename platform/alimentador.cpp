#include "platform/alimentador.h"

#include <cerrno>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "platform/archivos.h"
#include "platform/errors.h"
#include "platform/so/archivos.h"
#include "platform/so/procesos.h"

namespace zev {

namespace {

constexpr size_t kPieza = size_t{1} << 20;
constexpr const char* kNoSeAlimenta = "No se pudo preparar la lectura del archivo";

}  // namespace

Alimentador::Alimentador(int fd, std::string ruta, const Lector& lector)
    : fd_(fd), ruta_(std::move(ruta)), lector_(lector) {
  int extremos[2];
  if (so::Tuberia(extremos) != 0) FallaArchivo(errno, ruta_, kNoSeAlimenta);
  lectura_ = extremos[0];
  escritura_ = extremos[1];
  // Fewer, larger writes; the system may refuse the size, which only costs
  // speed.
  [[maybe_unused]] const int r = so::AgrandaTuberia(escritura_, kPieza);
  auto cierra = [this] {
    so::Cierra(std::exchange(lectura_, -1));
    if (escritura_ >= 0) so::Cierra(std::exchange(escritura_, -1));
  };
  try {
    if (DeUnaVez()) return;
    hilo_ = std::thread([this] { Alimenta(); });
  } catch (const std::system_error& e) {
    cierra();
    FallaArchivo(e.code().value(), ruta_, kNoSeAlimenta);
  } catch (const std::bad_alloc&) {
    cierra();
    FallaArchivo(ENOMEM, ruta_, kNoSeAlimenta);
  } catch (...) {
    cierra();
    throw;
  }
}

Alimentador::~Alimentador() {
  try {
    Termina();
  } catch (...) {
  }
}

std::string Alimentador::RutaLectura() const { return so::RutaDeDescriptor(lectura_); }

// A file that fits in the pipe goes into it here, whole, with no thread to
// make: the pipe is empty and its read end held, so the write cannot wait.
// False, with nothing written, when it does not fit or cannot be read (the
// thread then feeds it, or meets the error); a write that fails raises.
bool Alimentador::DeUnaVez() {
  const int cabe = so::CapacidadTuberia(escritura_);
  so::Ficha f;
  if (cabe <= 0 || so::FichaDe(fd_, f) != 0 || f.tamano >= cabe) return false;
  const size_t pedido = static_cast<size_t>(cabe) + 1;  // one more: the file may have grown
  std::unique_ptr<char[]> buf(new char[pedido]);  // not zeroed
  const int64_t n = lector_.LeeEn(fd_, buf.get(), pedido, 0);
  if (n < 0 || n >= cabe) return false;
  MarcaContenido marca;
  marca.Agrega(buf.get(), static_cast<size_t>(n));
  if (!EscribeTodo(escritura_, buf.get(), static_cast<size_t>(n))) FallaArchivo(errno, ruta_, kNoSeAlimenta);
  marca_ = marca.Final();
  completo_ = true;
  escrito_.store(true, std::memory_order_release);
  so::Cierra(std::exchange(escritura_, -1));
  return true;
}

void Alimentador::Alimenta() {
  const CierraFd escritura(escritura_);
  // A write to a pipe nobody reads raises SIGPIPE at this thread: blocked
  // here, it stays pending and is taken below, whatever the process does
  // with the signal.
  so::BloqueaSigpipeEnHilo();
  try {
    MarcaContenido marca;
    std::unique_ptr<char[]> buf(new char[kPieza]);  // not zeroed
    bool roto = false;
    const bool leido = RecorreArchivo(fd_, lector_, buf.get(), kPieza, 0, [&](const char* p, size_t n) {
      while (n > 0) {
        const int64_t w = so::Escribe(escritura.fd, p, n);
        if (w < 0) {
          if (errno == EINTR) continue;
          roto = true;  // EPIPE: the reader is gone
          return false;
        }
        marca.Agrega(p, static_cast<size_t>(w));
        p += w;
        n -= static_cast<size_t>(w);
      }
      return true;
    });
    if (!leido) FallaArchivo(errno, ruta_, kNoSeLee);
    // Before the write end closes: a reader that met the end of the pipe
    // finds it set.
    if (!roto) escrito_.store(true, std::memory_order_release);
    if (roto) so::TomaSigpipeDelHilo();
    completo_ = !roto;
    marca_ = marca.Final();
  } catch (...) {
    error_ = std::current_exception();
  }
}

Alimentador::Fin Alimentador::Termina() {
  // Whether the reader took every byte: all were written before it ended,
  // and none is left in the pipe. A reader that stopped before the end of
  // the pipe either left bytes in it or left the feeding unfinished.
  bool leido = false;
  if (lectura_ >= 0) {
    int pendientes = 0;
    leido =
        escrito_.load(std::memory_order_acquire) && so::PorLeer(lectura_, pendientes) == 0 && pendientes == 0;
    so::Cierra(std::exchange(lectura_, -1));
  }
  if (hilo_.joinable()) hilo_.join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  completo_ = completo_ && leido;
  return {completo_, marca_};
}

}  // namespace zev
