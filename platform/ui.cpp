/*
 * Console and forwarding implementations of the UI services. UiConsola prints each box to standard
 * error as "[title] text", converted from CP1252 to UTF-8, and answers for the absent user through
 * RespuestaSinPersona. UiAntesDeCaja runs its callback, if one is set, and then hands the box to
 * the wrapped service.
 */
#include "platform/ui.h"

#include <cstdio>

#include "platform/codec.h"

namespace zev {

int RespuestaSinPersona(int botones) {
  // The mask keeps only the button set and drops icon and default-button flags: vbYesNo +
  // vbQuestion = 36, and 36 & 7 = 4, which answers vbYes.
  switch (botones & 7) {
    case vbYesNoCancel:
    case vbYesNo: return vbYes;
    case vbAbortRetryIgnore: return vbIgnore;
    case vbRetryCancel: return vbCancel;
    default: return vbOK;
  }
}

int UiConsola::MsgBox(const std::string& texto, int botones, const std::string& titulo) {
  const std::string t = Cp1252ToUtf8(titulo.empty() ? std::string(kTituloPrograma) : titulo);
  const std::string m = Cp1252ToUtf8(texto);
  std::fprintf(stderr, "[%s] %s\n", t.c_str(), m.c_str());
  std::fflush(stderr);
  return RespuestaSinPersona(botones);
}

bool UiConsola::AbrirAsociado(const std::string&) { return false; }

int UiAntesDeCaja::MsgBox(const std::string& texto, int botones, const std::string& titulo) {
  if (antesDeCaja_) antesDeCaja_();
  return interior_.MsgBox(texto, botones, titulo);
}

int UiAntesDeCaja::MsgBoxCodigo(std::string_view codigo, const std::string& texto, int botones, const std::string& titulo) {
  if (antesDeCaja_) antesDeCaja_();
  return interior_.MsgBoxCodigo(codigo, texto, botones, titulo);
}

}  // namespace zev
