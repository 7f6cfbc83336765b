/*
 * Writes zev-lote's standard-error output: each message box becomes one UTF-8 line, and a progress
 * line is redrawn in place. UiLote clears the progress line through Borra before every message or
 * plain line, then keeps each box with the data file being evaluated. LineaProgreso stores the
 * latest file index, name and percentage as a pending change, and Refresca draws it only once the
 * interval since the last drawing has passed, measured by the injected clock.
 */
#include "lote/consola.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "keycheck/common/sigpipe.h"
#include "platform/codec.h"
#include "platform/so/escritorio.h"
#include "platform/so/sistema.h"

namespace zev::lote {

namespace {

// "\r" and an erase to the end of the line.
constexpr const char* kInicioLinea = "\r";
constexpr const char* kBorraResto = "\x1b[K";

// The first `columnas` characters of UTF-8 text, and blanks after them up
// to `columnas` when `rellena`.
std::string Corta(const std::string& texto, int columnas, bool rellena = false) {
  int cuenta = 0;
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes; it cuts at the lead byte
  // of character columnas+1. For "añob" with columnas 2, 'o' is reached with cuenta 2, so the
  // result is the 3 bytes "añ".
  for (size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (cuenta++ == columnas) return texto.substr(0, i);
  }
  // Pads by character count, only when the text is shorter.
  return rellena && cuenta < columnas ? texto + std::string(static_cast<size_t>(columnas - cuenta), ' ')
                                      : texto;
}

}  // namespace

std::string LineaCaja(const std::string& titulo, const std::string& texto) {
  std::string linea =
      Cp1252ToUtf8(titulo.empty() ? std::string(kTituloPrograma) : titulo) + ": " + Cp1252ToUtf8(texto);
  for (char& c : linea)
    if (c == '\r' || c == '\n') c = ' ';
  return linea;
}

bool Escribe(int fd, const std::string& texto) {
  keycheck::RetieneSigpipe retiene;
  return so::EscribeTexto(fd, texto);
}

int64_t MilisegundosMonotonos() {
  const auto t = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
}

LineaProgreso::LineaProgreso(int fd, bool activa, std::function<int64_t()> reloj, int64_t intervaloMs,
                             Borrado borrado)
    : fd_(fd),
      activa_(activa),
      borraResto_(borrado == Borrado::kDelTerminal ? !activa || so::TerminalBorraLinea(fd)
                                                   : borrado == Borrado::kSecuencia),
      reloj_(std::move(reloj)),
      intervalo_(intervaloMs) {}

void LineaProgreso::Archivo(int indice, int total, const std::string& nombre) {
  if (!activa_) return;
  indice_ = indice;
  total_ = total;
  nombre_ = TextoNativo(nombre);
  pendiente_ = true;
  Refresca();
}

void LineaProgreso::Porcentaje(double porcentaje) {
  if (!activa_) return;
  porcentaje_ = porcentaje;
  pendiente_ = true;
  Refresca();
}

void LineaProgreso::Refresca() {
  // Nothing is drawn before the first Archivo call, since indice_ starts at -1.
  if (!activa_ || !pendiente_ || indice_ < 0) return;
  const int64_t ahora = reloj_();
  // The first drawing is immediate; later ones wait. With a 100 ms interval and a drawing at 1000,
  // a change at 1050 stays pending until a Refresca at 1100 or later.
  if (dibujada_ && ahora - ultima_ < intervalo_) return;
  ultima_ = ahora;
  dibujada_ = true;
  Dibuja();
}

void LineaProgreso::Borra() {
  if (!mostrada_) return;
  // Without the erase sequence, blanks over the line and back to its start.
  Escribe(fd_, borraResto_
                   ? std::string(kInicioLinea) + kBorraResto
                   : kInicioLinea + std::string(static_cast<size_t>(Ancho() - 1), ' ') + kInicioLinea);
  mostrada_ = false;
  // Marked pending so the next Refresca redraws the cleared line.
  pendiente_ = true;
}

std::string LineaProgreso::Texto() const {
  // Rounded to the nearest whole number: 49.6 shows as 50.
  const long porcentaje = std::lround(porcentaje_);
  return "Archivo " + std::to_string(indice_ + 1) + " de " + std::to_string(total_) + " (" +
         std::to_string(porcentaje) + "%): " + nombre_;
}

int LineaProgreso::Ancho() const {
  const int columnas = so::AnchoTerminal(fd_);
  // An unknown width of 0 or 1 falls back to 80 columns.
  return columnas > 1 ? columnas : 80;
}

void LineaProgreso::Dibuja() {
  // One column is left free: a line that fills the terminal moves the
  // cursor to the next one on some terminals, and "\r" would not come back.
  Escribe(fd_, kInicioLinea + Corta(Texto(), Ancho() - 1, !borraResto_) + (borraResto_ ? kBorraResto : ""));
  mostrada_ = true;
  pendiente_ = false;
}

void UiLote::Muestra(const std::string& titulo, const std::string& texto, std::string_view codigo) {
  if (progreso_ != nullptr) progreso_->Borra();
  Escribe(fd_, LineaCaja(titulo, texto) + "\n");
  // Kept with the path set by Evaluando, so the report ties each box to its file.
  mensajes_.push_back(
      {titulo.empty() ? std::string(kTituloPrograma) : titulo, texto, std::string(codigo), evaluando_});
}

int UiLote::MsgBox(const std::string& texto, int botones, const std::string& titulo) {
  return MsgBoxCodigo({}, texto, botones, titulo);
}

int UiLote::MsgBoxCodigo(std::string_view codigo, const std::string& texto, int botones, const std::string& titulo) {
  Muestra(titulo, texto, codigo);
  return RespuestaSinPersona(botones);
}

void UiLote::Nota(const std::string& texto, std::string_view codigo) { Muestra(kTituloLote, texto, codigo); }

void UiLote::Linea(const std::string& textoUtf8) {
  if (progreso_ != nullptr) progreso_->Borra();
  Escribe(fd_, textoUtf8);
}

}  // namespace zev::lote
