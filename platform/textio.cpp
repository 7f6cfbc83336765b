#include "platform/textio.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "comun/rutas.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/so/archivos.h"

namespace zev {
namespace {

constexpr size_t kBloque = 256 * 1024;
constexpr int64_t kZona = 14;
constexpr size_t kBufferEscritura = 64 * 1024;

// Width of the padding after an item that leaves the cursor at `columna`
// (characters written since the line began): up to the start of the next
// zone strictly after the cursor, so an item that fills its zone exactly
// pushes the next one a whole zone on, as an empty item does.
int64_t Relleno(int64_t columna) { return kZona - columna % kZona; }

}  // namespace

int AbreLectura(const std::string& ruta) {
  // Without blocking: a FIFO put where a file was listed would make the
  // open wait for a writer for ever.
  CierraFd fd(so::Abre(ruta.c_str(), so::kLectura | so::kSinEspera | so::kSinTerminal));
  if (fd.fd < 0) {
    int err = errno;
    if (err == ENOENT) Raise(NumeroErrorArchivo(err, ruta));
    FallaArchivo(err, ruta, kNoSeLee);
  }
  so::Ficha f;
  if (so::FichaDe(fd.fd, f) != 0) FallaArchivo(errno, ruta, kNoSeLee);
  if (f.tipo == so::Tipo::kCarpeta) Raise(75);
  // Anything else but a file is refused, and left as it is.
  if (f.tipo != so::Tipo::kArchivo) {
    const char* es = f.tipo == so::Tipo::kTuberia ? "una tubería (FIFO)" : "un dispositivo";
    throw RuntimeError(
        75, std::string(kNoSeLee) + " '" + RutaParaMensaje(ruta) + "': no es un archivo, es " + es + ".");
  }
  if (so::EsperaAlLeer(fd.fd) != 0) FallaArchivo(errno, ruta, kNoSeLee);
  return fd.Suelta();
}

// ---- LectorLineas ----

LectorLineas::LectorLineas(const std::string& ruta)
    : fd_(AbreLectura(ruta)), lector_(&LectorDirecto()), propio_(true), ruta_(ruta) {}

LectorLineas::LectorLineas(int fd, std::string ruta, ResumenEnCurso* resumen, const Lector& lector)
    : fd_(fd), lector_(&lector), ruta_(std::move(ruta)), resumen_(resumen) {}

LectorLineas::~LectorLineas() {
  if (propio_) so::Cierra(fd_);
}

// Appends one more block after the unread bytes; false at the end of file.
bool LectorLineas::Llenar() {
  if (eof_) return false;
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  size_t antes = buf_.size();
  // Keep the read at least one block, and grow with long lines, up to the
  // limit and a block.
  size_t pedir = antes < kBloque ? kBloque : antes;
  if (antes + pedir > maxima_ + kBloque)
    pedir = std::max(kBloque, maxima_ + kBloque - std::min(antes, maxima_));
  buf_.resize(antes + pedir);
  const int64_t leidos = lector_->LeeEn(fd_, buf_.data() + antes, pedir, leido_);
  if (leidos < 0) {
    const int err = errno;
    buf_.resize(antes);
    FallaArchivo(err ? err : EIO, ruta_, kNoSeLee);
  }
  const size_t n = static_cast<size_t>(leidos);
  leido_ += n;
  buf_.resize(antes + n);
  if (resumen_ != nullptr) resumen_->Agrega(buf_.data() + antes, n);
  if (n < pedir) eof_ = true;
  return n > 0;
}

void LectorLineas::Limita(size_t maxima, size_t muestra) {
  maxima_ = maxima;
  muestra_ = std::min(muestra, maxima);
}

bool LectorLineas::Leer(std::string& linea) {
  cortada_ = false;
  // The line's text from pos_, `largo` bytes: whole, or its sample when it
  // is longer than the limit.
  auto toma = [&](size_t largo) {
    if (largo > maxima_) {
      cortada_ = true;
      largo = muestra_;
    }
    linea.assign(buf_.data() + pos_, largo);
  };
  size_t buscado = pos_;  // bytes before this hold no LF
  for (;;) {
    const char* base = buf_.data();
    const void* lf = buscado < buf_.size() ? std::memchr(base + buscado, '\n', buf_.size() - buscado) : nullptr;
    if (lf) {
      size_t fin = static_cast<size_t>(static_cast<const char*>(lf) - base);
      size_t largo = fin - pos_;
      if (largo > 0 && base[fin - 1] == '\r') --largo;
      toma(largo);
      pos_ = fin + 1;
      return true;
    }
    size_t desdeInicio = buf_.size() - pos_;  // unread bytes without an LF
    // More than the limit and a CR: the line's text is longer than the limit.
    if (desdeInicio > maxima_ && desdeInicio - maxima_ > 1) return Salta(linea);
    if (!Llenar()) break;
    buscado = desdeInicio;  // Llenar moved the unread bytes to the start
  }
  if (pos_ < buf_.size()) {
    // Last line without an end; a lone CR there stays.
    toma(buf_.size() - pos_);
    pos_ = buf_.size();
    return true;
  }
  linea.clear();
  return false;
}

bool LectorLineas::Salta(std::string& linea) {
  cortada_ = true;
  linea.assign(buf_.data() + pos_, muestra_);
  for (;;) {
    pos_ = buf_.size();  // every unread byte is the line's
    if (!Llenar()) return true;
    if (const void* lf = std::memchr(buf_.data(), '\n', buf_.size())) {
      pos_ = static_cast<size_t>(static_cast<const char*>(lf) - buf_.data()) + 1;
      return true;
    }
  }
}

bool LectorLineas::Fin() {
  if (pos_ < buf_.size()) return false;
  return !Llenar();
}

// ---- LectorItems ----

LectorItems::LectorItems(const std::string& ruta) : lineas_(ruta) {}

bool LectorItems::Leer(std::string& item) {
  item.clear();
  if (!hayLinea_) {
    if (!lineas_.Leer(linea_)) return false;
    pos_ = 0;
    hayLinea_ = true;
  }
  const size_t n = linea_.size();
  size_t i = pos_;
  while (i < n && linea_[i] == ' ') ++i;
  size_t fin;  // position of the comma that ends the item, or n
  if (i < n && linea_[i] == '"') {
    size_t cierre = linea_.find('"', i + 1);
    if (cierre == std::string::npos) {
      item.assign(linea_, i + 1, n - i - 1);
      fin = n;
    } else {
      item.assign(linea_, i + 1, cierre - i - 1);
      fin = linea_.find(',', cierre + 1);
      if (fin == std::string::npos) fin = n;
    }
  } else {
    fin = linea_.find(',', i);
    if (fin == std::string::npos) fin = n;
    item.assign(linea_, i, fin - i);
  }
  if (fin < n) {
    pos_ = fin + 1;  // a comma at the end of the line leaves one empty item
  } else {
    hayLinea_ = false;
  }
  return true;
}

// ---- EscritorReporte ----

EscritorReporte::EscritorReporte(const std::string& ruta, std::string* copia) : ruta_(ruta), copia_(copia) {
  // What stands at the name itself: a folder never gives way; a file it
  // replaces lends the new one its mode (a link is replaced as it is).
  uint32_t modo = 0;
  const EnRuta hay = QueHayEn(ruta, &modo);
  if (hay == EnRuta::kCarpeta) FallaArchivo(EISDIR, ruta, kNoSeEscribe);
  archivo_ = std::make_unique<ArchivoNuevo>(ruta);
  if (archivo_->Fd() < 0) {
    int err = archivo_->Error();
    // Creating a file fails with ENOENT only when its folder is missing.
    if (err == ENOENT) err = ENOTDIR;
    FallaArchivo(err, ruta, kNoSeEscribe);
  }
  if (hay == EnRuta::kArchivo && so::CambiaModo(archivo_->Fd(), modo) != 0)
    FallaArchivo(errno, ruta, kNoSeEscribe);
  buffer_.reserve(kBufferEscritura);
}

EscritorReporte::~EscritorReporte() = default;

void EscritorReporte::Vacia(int fd) {
  if (!buffer_.empty()) EscribeEn(fd, buffer_);
  buffer_.clear();
}

void EscritorReporte::EscribeEn(int fd, std::string_view s) {
  if (!EscribeTodo(fd, s.data(), s.size())) {
    const int err = errno;
    FallaArchivo(err ? err : EIO, ruta_, kNoSeEscribe);
  }
}

void EscritorReporte::Escribir(std::string_view s) {
  if (!archivo_ || completo_) Raise(52);  // written after Completa
  if (s.empty()) return;
  if (s.size() < kBufferEscritura) {
    buffer_.append(s);
    if (buffer_.size() >= kBufferEscritura) Vacia(archivo_->Fd());
  } else {
    // A text as long as the buffer is written as it is, never copied.
    Vacia(archivo_->Fd());
    EscribeEn(archivo_->Fd(), s);
  }
  if (copia_ != nullptr) copia_->append(s);
}

void EscritorReporte::Linea(std::string_view texto) {
  Escribir(texto);
  Escribir("\r\n");
  columna_ = 0;
}

void EscritorReporte::Linea(std::initializer_list<std::string_view> zonas) {
  static constexpr char kBlancos[kZona + 1] = "              ";
  size_t k = 0;
  for (std::string_view z : zonas) {
    Escribir(z);
    columna_ += static_cast<int64_t>(z.size());
    if (++k < zonas.size()) {
      const int64_t r = Relleno(columna_);
      Escribir(std::string_view(kBlancos, static_cast<size_t>(r)));
      columna_ += r;
    }
  }
  Escribir("\r\n");
  columna_ = 0;
}

void EscritorReporte::Texto(std::string_view texto) {
  Escribir(texto);
  columna_ += static_cast<int64_t>(texto.size());
}

void EscritorReporte::AlDisco() { alDisco_ = true; }

void EscritorReporte::Completa(ArchivoNuevo& archivo) {
  if (completo_) return;
  Vacia(archivo.Fd());
  if (!SelloDe(archivo.Fd(), sello_)) FallaArchivo(errno ? errno : EIO, ruta_, kNoSeEscribe);
  if (alDisco_) archivo.AlDisco();
  completo_ = true;
}

void EscritorReporte::Completa() {
  if (!archivo_) return;
  try {
    Completa(*archivo_);
  } catch (...) {
    archivo_.reset();
    throw;
  }
}

void EscritorReporte::Cerrar() {
  if (!archivo_) return;
  // Closed whatever happens: a failure discards the file.
  const std::unique_ptr<ArchivoNuevo> archivo = std::move(archivo_);
  Completa(*archivo);
  if (!archivo->Publica()) FallaArchivo(archivo->Error(), ruta_, kNoSeEscribe);
}

}  // namespace zev
