// Copy of the submission packages to the destination the user picked, and
// the report folders the results window opens (no windows here).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace zev {

// Title of the copy step's device-error boxes.
inline constexpr const char* kTituloErrorCopia = "Generar Declaraciones para VANTO";

// Name pattern of a RUC's packages: 40 "?" (44 for source "031"), the RUC,
// "*.zip".
std::string PatronPaquetes(const std::string& sFuente, const std::string& sRuc);

// Full paths of the RUC's packages in `dir`, sorted as file lists are.
// Raises the listing's run-time error (76 for a missing directory).
std::vector<std::string> ListaPaquetes(const std::string& dir, const std::string& sFuente,
                                       const std::string& sRuc);

// The copy step's message for a run-time error number; `sDestino` is the
// destination as chosen (trimmed here). Lines are joined by "\n".
std::string MensajeErrorCopia(int error, const std::string& sDestino);

// Copies the files into the directory `destino` under their own names,
// replacing files of those names. Each file is written whole (and flushed)
// as a new file beside its target before any target is replaced, so a
// failure while copying leaves every existing file of `destino` as it was
// and nothing new behind; a failure while naming leaves the files named
// before it (ArchivoNuevo::Publica says what a failed naming leaves).
// Raises the failing operation's run-time error (53 a missing source, 76 a
// missing destination, 70 write-protected, 61 full...).
void CopiaArchivos(const std::vector<std::string>& origenes, const std::string& destino);

// What "Copiar archivo" reads of the main window and the session.
struct PedidoCopia {
  std::string sCajaDestino;  // text of the destination box
  std::string sDestinoSel;   // destination chosen with the picker, no trailing separator
  int16_t iDestino = 0;      // 1 once the picker was used in this run
  std::string sDirOrigen;    // where the packages were written
  std::string sFuente;       // source code (field 1 of aFuente)
  std::string sRucUsuario;
};

struct ResultadoCopia {
  // True when the packages were copied: the caller opens the results window.
  bool copiada = false;
  // The origin packages (full paths) in copy order; empty when none were
  // listed.
  std::vector<std::string> paquetes;
};

// The copy step. Every outcome is told to the user through `ui`: the
// missing-destination messages, the replace question, the device-error
// table, the success message. A destination that is the origin directory
// (links resolved) is refused before anything else happens; packages of the
// RUC already on the destination are removed, after the user agreed, only
// once every new package has been copied; packages of other RUCs are never
// touched.
ResultadoCopia CopiaPaquetes(const PedidoCopia& pedido, ServiciosUI& ui);

// The three report folders of the results window, each ending in a
// separator: consistent constancias, error listings, inconsistent
// constancia.
struct CarpetasResultados {
  std::string sCorrectos;
  std::string sErrores;
  std::string sErrados;
};
CarpetasResultados CarpetasDeResultados(const std::string& dirPrograma);

// True when the directory holds at least one file (subdirectories do not
// count); a missing or unreadable directory holds none.
bool CarpetaConArchivos(const std::string& carpeta);

}  // namespace zev
