// The sign-in's rules and what the main window loads for the signed-in
// source, written once for both front ends: the windows (frmLogin, Form1)
// show the answers in their widgets and boxes, zev-lote prints them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/catalogo.h"
#include "engine/sesion.h"
#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "platform/locale.h"
#include "run/aviso.h"

namespace zev {

class RuntimeError;

// The start of either front end, in its order: the program directory's
// lock (`bloquea` takes it as the front end does, waiting or not, and shows
// why it could not; false stops), the content tags (`compruebaMarca`; a
// failure shows its AvisoQueTermina through `ui` and stops), then the
// sign-in (`ingresa`; false stops). True when every step went on.
bool Arranca(ServiciosUI* ui, const std::function<bool()>& bloquea, const std::function<bool()>& ingresa,
             void (*compruebaMarca)() = CompruebaMarca);

// The box of an error the program ends on before it evaluates (the content
// tags, a parameter table that cannot be read at the sign-in or as the main
// window loads): its description, critical, with no title; its number is
// the code. Every front end shows it, then ends.
Aviso AvisoQueTermina(const RuntimeError& e);

// A source the sign-in offers: field 0 of its "Fuentes.txt" line (the list
// text) and field 1 (its code).
struct FuenteOfrecida {
  std::string nombre;
  std::string codigo;
};

// CargaFuentes: the lines of "Fuentes.txt" (set "001") in file order, but
// those of source "029", which is never offered. The unpacked table and
// "tp.zip" are removed when the reading ends, also on error. A table that
// cannot be read raises its RuntimeError.
std::vector<FuenteOfrecida> FuentesOfrecidas(const Entorno& env);

// What "Aceptar" of the sign-in answers.
struct ResultadoIngreso {
  enum class Foco { kNinguno, kFuente, kRuc };
  bool aceptado = false;  // signed in: sRucUsuario, sRucConcepto, aFuente stored
  // A registration line was found: the main window loads before the
  // sign-in ends (CierraIngreso).
  bool registrado = false;
  std::optional<Aviso> aviso;  // the refusal (aceptado false)
  bool vaciaRuc = false;       // the RUC box is emptied
  Foco foco = Foco::kNinguno;  // where the focus goes after the refusal
};

// The sign-in's checks in their order: a source chosen (`fuente`, the list
// text trimmed), a valid RUC (`ruc` as typed), the concept RUC's
// registration, the chosen source's row, the registration scan. On success
// stores sRucUsuario, sRucConcepto and aFuente in `sesion`; a refusal
// leaves `sesion` as it was. What an earlier sign-in left of its tables
// goes first (BorraTemporalesIngreso); every table it unpacks is removed
// when its reading ends, also on error. A table that cannot be read raises
// its RuntimeError.
ResultadoIngreso Ingresa(const Entorno& env, const std::string& fuente, const std::string& ruc, Sesion& sesion);

// Ends an accepted sign-in in its order: where a registration line was
// found the main window loads first (`cargaPrincipal`; false stops there),
// then the date settings are checked (`configura`); otherwise the settings
// come first and the main window is left to load once the sign-in has ended
// (true then: the windows load it when the sign-in window is gone).
bool CierraIngreso(const ResultadoIngreso& r, const std::function<bool()>& cargaPrincipal,
                   const std::function<void()>& configura);

// Removes what a sign-in may have unpacked ("tp.zip", "Fuentes.txt",
// "RelacionModelos.txt"; errors ignored): at the start of each sign-in's
// checks, and when the sign-in window is left without signing in.
void BorraTemporalesIngreso(const Entorno& env);

// Checks and forces the date settings (separator "/", short date
// "MM/dd/yyyy"), saving the user's short-date format in `sesion`. Gives the
// box of a read that failed (nothing is then changed or saved). A null
// store does nothing.
std::optional<Aviso> VerificaConfigRegional(AlmacenLocale* locale, Sesion& sesion);
// Writes the saved short-date format back (the exit buttons); nothing when
// the sign-in saved none.
void RestauraConfigRegional(AlmacenLocale* locale, const Sesion& sesion);

// What the main window shows on loading for the signed-in source.
struct VistaPrincipal {
  // Source "018": the period the window fixes (year, month), its boxes
  // locked.
  std::optional<std::pair<std::string, std::string>> periodoFijo;
  bool actividades = false;  // source "031": the activity frame is shown
};
VistaPrincipal QueMuestra(const Sesion& sesion);

// The main window's loading of tables: for "016" the NANDINA list
// (sNandina), iInconsistente = 0, and for the sources that use it the
// catalogue from "TipoParametro.txt" of set "005" (the unpacked files
// removed, also on error). One rule for every table: one that cannot be
// had whole (its archive missing or damaged, after the unzip message; a
// disk that cannot be read) raises its RuntimeError, and no evaluation is
// made against it: the windows end the program after its box, zev-lote
// ends with it.
void CargaTablas(const Entorno& env, Sesion& sesion, Catalogo& aTipoParametro);

}  // namespace zev
