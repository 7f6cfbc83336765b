// What zev-lote shows on standard error: every box as one line, and on a
// terminal one progress line rewritten in place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lote/informe.h"
#include "platform/ui.h"

namespace zev::lote {

// A box as one line of standard error, in UTF-8, without its line end:
// "<título>: <texto>", the program's title when it has none, every CR or LF
// of either a blank. `titulo` and `texto` are CP1252.
std::string LineaCaja(const std::string& titulo, const std::string& texto);

// Writes all of UTF-8 `texto` to `fd` (so::EscribeTexto: a console shows its
// characters, a pipe or file gets its bytes); a pipe whose reader is gone
// fails the write instead of ending the process. False when it could not
// be written.
bool Escribe(int fd, const std::string& texto);

// Milliseconds of a monotonic clock.
int64_t MilisegundosMonotonos();

// The progress line: file i of n, its name and the run's percentage,
// written to `fd` as "\r", the text and an erase to the end of the line, at
// most every `intervaloMs`, cut to the terminal's width. A terminal that
// does not erase (so::TerminalBorraLinea) gets the text padded with blanks
// to that width instead. An inactive one never writes anything.
class LineaProgreso {
 public:
  // How the line is erased: as the terminal allows, or as a test says.
  enum class Borrado { kDelTerminal, kSecuencia, kBlancos };
  LineaProgreso(int fd, bool activa, std::function<int64_t()> reloj = MilisegundosMonotonos,
                int64_t intervaloMs = 100, Borrado borrado = Borrado::kDelTerminal);
  bool Activa() const { return activa_; }

  void Archivo(int indice, int total, const std::string& nombre);  // indice from 0
  void Porcentaje(double porcentaje);
  // Draws what changed when the interval has passed since the last drawing.
  void Refresca();
  // Clears the line when it is shown; the next change or Refresca draws it
  // again.
  void Borra();
  // A change waits to be drawn: Refresca draws it once the interval has
  // passed.
  bool PorDibujar() const { return activa_ && pendiente_ && indice_ >= 0; }

  // The text of the line (UTF-8, uncut).
  std::string Texto() const;

 private:
  void Dibuja();
  int Ancho() const;

  int fd_;
  bool activa_;
  bool borraResto_;  // the terminal carries out the erase sequence
  std::function<int64_t()> reloj_;
  int64_t intervalo_;
  int indice_ = -1, total_ = 0;
  std::string nombre_;
  double porcentaje_ = 0;
  bool pendiente_ = false;  // a change not yet drawn
  bool mostrada_ = false;
  int64_t ultima_ = 0;     // when it was last drawn
  bool dibujada_ = false;  // drawn at least once
};

// The boxes of zev-lote: each printed to `fd` as LineaCaja (the progress
// line cleared first) and kept, in order, for the report. No box waits: it
// answers as RespuestaSinPersona. Nothing is opened.
class UiLote : public ServiciosUI {
 public:
  UiLote(int fd, LineaProgreso* progreso) : fd_(fd), progreso_(progreso) {}
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
  int MsgBoxCodigo(std::string_view codigo, const std::string& texto, int botones, const std::string& titulo) override;
  bool AbrirAsociado(const std::string&) override { return false; }
  void ProcesarEventos() override {}

  // A message of zev-lote itself (CP1252), titled "zev-lote", printed and
  // kept as a box is.
  void Nota(const std::string& texto, std::string_view codigo = {});
  // A line of standard error that is no message (the usage, a wait).
  void Linea(const std::string& textoUtf8);
  // The data file the run evaluates (as listed; "" none), kept with every
  // box shown meanwhile.
  void Evaluando(std::string ruta) { evaluando_ = std::move(ruta); }

  const std::vector<Mensaje>& Mensajes() const { return mensajes_; }

 private:
  void Muestra(const std::string& titulo, const std::string& texto, std::string_view codigo);

  int fd_;
  LineaProgreso* progreso_;
  std::vector<Mensaje> mensajes_;
  std::string evaluando_;
};

// The title of zev-lote's own messages.
inline constexpr const char* kTituloLote = "zev-lote";

}  // namespace zev::lote
