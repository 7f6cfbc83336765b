// The rules of "&Ver Archivos", written once for both front ends: the checks
// of the boxes, the walk of the origin directory (the picker window's, or a
// plain one without a window) and the checks of the names it found. The
// windows (Form1, SelectDir, SelDir) show the answers in their widgets and
// boxes; zev-lote prints them.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sesion.h"
#include "platform/ui.h"
#include "run/aviso.h"
#include "run/nombres.h"

namespace zev {

// The main window's boxes a listing reads.
struct PedidoListado {
  std::string directorio;  // Text1(1), as typed
  std::string anho, mes;   // TxtAnho, TxtMes
  std::string extension;   // Text1(0), as typed
  bool subcarpetas = false;                         // Check1
  bool transporte = false, servTransporte = false;  // Check12, Check13
};

// "ñ" or "Ñ", as CP1252 text or as the UTF-8 bytes of a native path.
bool TieneEnhe(const std::string& s);

// The checks before the listing, in their order: a directory given, no "ñ"
// in it, the period (not for "031"), the periods of "028". Stores
// sDirOrigen and then sPeriodo in `sesion` as it reaches them (what an
// earlier step stored stays when a later one refuses).
std::optional<Aviso> CompruebaPedido(const PedidoListado& pedido, Sesion& sesion);

// The pattern of the data files SelectDir's Archivos lists for the source,
// RUC and period boxes.
std::string PatronDatos(const std::string& fuente, const std::string& ruc, const std::string& anho,
                        const std::string& mes);
// The status text while the subdirectories of `dir` are walked.
std::string EstadoRecorrido(const std::string& dir, const std::string& ext);

// One directory as a directory list shows it: its canonical path and its
// subdirectories (full paths, in list order). Raises the errno error of a
// directory that cannot be entered (76 when missing or no directory, 71 no
// medium, 68 no device, 70 no permission).
struct DirectorioListado {
  std::string ruta;
  std::vector<std::string> subdirectorios;
};
DirectorioListado LeeDirectorio(const std::string& ruta);

// What a walk moves over: the directory list of a picker window, or a plain
// one (RecorridoDirecto).
class Recorrido {
 public:
  virtual ~Recorrido() = default;
  // Points the list at `ruta`; raises as LeeDirectorio.
  virtual void IrA(const std::string& ruta) = 0;
  virtual const std::string& RutaLista() const = 0;
  virtual const std::vector<std::string>& SubdirectoriosLista() const = 0;
  // Lets pending events run; false when the walk must stop (cancelled, or
  // the window that holds the list is gone).
  virtual bool Sigue() = 0;
  // False once the window that holds the list is gone (asked without
  // letting events run): the walk then ends at once, touching nothing.
  virtual bool Vivo() const { return true; }
  // The pattern of Archivos.
  virtual std::string Patron() const = 0;
  // The names of the files of the list's directory that match `patron`, as
  // the window's file list takes them.
  virtual std::vector<std::string> ArchivosDe(const std::string& patron);
  // Shows a box of the walk.
  virtual void Avisa(const Aviso& aviso) = 0;
  // Shows the box of an error that stopped the walk, and keeps that it did.
  void Falla(const Aviso& aviso) {
    fallo_ = true;
    Avisa(aviso);
  }
  // An error stopped the walk (its box was shown).
  bool Fallo() const { return fallo_; }

 private:
  bool fallo_ = false;
};

// A walk without a window: the directory lists of platform/unidades.h,
// events let run through `ui`, boxes shown through it.
class RecorridoDirecto : public Recorrido {
 public:
  // `detener`, when given, is asked at every step: true stops the walk as
  // a cancel does.
  RecorridoDirecto(ServiciosUI* ui, std::string patron, std::function<bool()> detener = {})
      : ui_(ui), patron_(std::move(patron)), detener_(std::move(detener)) {}
  void IrA(const std::string& ruta) override;
  const std::string& RutaLista() const override { return lista_.ruta; }
  const std::vector<std::string>& SubdirectoriosLista() const override { return lista_.subdirectorios; }
  bool Sigue() override;
  std::string Patron() const override { return patron_; }
  void Avisa(const Aviso& aviso) override { aviso.Muestra(ui_); }
  // Stopped by `detener`.
  bool Cancelado() const { return cancelado_; }

 private:
  ServiciosUI* ui_;
  std::string patron_;
  std::function<bool()> detener_;
  DirectorioListado lista_;
  bool cancelado_ = false;
};

// RecorrerDir: walks the tree under NewPath (the list already shows it),
// appending names to `col`: the subdirectories first, the last one first,
// depth first, then the directory's own files (sExt "*.zip": "*.zip";
// another non-empty sExt: the window's pattern; empty: the directory path
// itself followed by "/"), climbing back to PathAnt. The list is read again
// after each climb back: a subdirectory removed meanwhile is not there to
// walk, and none is walked twice. `iContArchivos` is the window's count,
// handed to every listing; `icont` receives it at the end of each completed
// call. True when cancelled or stopped by an error, whose box
// ("RecorrerDir") was shown (Recorrido::Falla).
bool RecorrerDir(Recorrido& r, const std::string& NewPath, const std::string& PathAnt, cNombres& col,
                 int16_t& icont, const std::string& sExt, int16_t& iContArchivos);
// Archivos / Archivoszip: appends the files of the list's directory that
// match `patron` as full paths, letting events run before each; stops when
// the walk must stop. `iContFiles` takes the number found when there are
// some and it differs (6 past 32767).
void ListaArchivos(Recorrido& r, cNombres& col, const std::string& patron, int16_t& iContFiles);

// The facades' operations over a walk: SelDir's Directorio (one directory;
// an error shows its description in a box titled "Advertencia" and is not
// raised; false then) and Directorios (the tree; errors before the walk
// raised). A stopped walk appends sDir itself, but not one an error stopped
// while it listed data files (sExt given): a folder is never one of them.
// Directorios gives false when an error stopped the walk.
bool ListaDirectorio(Recorrido& r, cNombres& colDir, const std::string& sDir, const std::string& sExt);
bool RecorreDirectorios(Recorrido& r, cNombres& colDir, const std::string& sDir, const std::string& sExt);

// Runs one step of a listing; a run-time error skips it and the listing
// goes on.
template <class F>
void SinError(F&& paso) {
  try {
    paso();
  } catch (const std::exception&) {
  }
}

// What the listing answers once its walk is done.
struct ResultadoListado {
  std::vector<std::string> lista;  // List1: full paths, in walk order
  std::optional<Aviso> aviso;      // shown after the list is filled
  // True when `lista` may be evaluated ("&Evaluar" enabled, "&Ver Archivos"
  // disabled).
  bool evaluable = false;
  bool vaciaLista = false;       // "031" refused: List1 is cleared
  bool fijaActividades = false;  // "031" accepted: the activity boxes disabled
  bool detenido = false;         // not begun, or the walk cancelled (nothing else holds)
};

// The "031" activity rule on the first `cuenta` names (no folder): error 0
// (accepted), 2 or 3 (refused; its box in `aviso`); gives the optional-file
// indicator 0, 2, 3 or 23.
int16_t Valida_actividades(const std::vector<std::string>& nombres, int16_t cuenta, bool transporte,
                           bool servTransporte, int16_t& error, std::optional<Aviso>& aviso);
// 0 when one of the first `cuenta` names has `prefijo` at characters 3-4
// (letter case ignored), else 1.
int16_t Buscar_archivo(const std::vector<std::string>& nombres, int16_t cuenta, const std::string& prefijo);

// A front end's part in "&Ver Archivos": the walk it makes (over a picker
// window, or without one) and what it shows between the listing's steps.
class FrenteListado {
 public:
  virtual ~FrenteListado() = default;
  // The boxes passed; `dir` is the folder, trimmed. The front end may take
  // the extension and the subfolders option as they stand now. False ends
  // the listing here, with nothing more done.
  virtual bool Comienza(const std::string& dir, PedidoListado& pedido) {
    (void)dir;
    (void)pedido;
    return true;
  }
  // The status while the subfolders are walked; "" once the walk ended.
  virtual void Estado(const std::string& texto) { (void)texto; }
  // The walk of the tree under `dir` (RecorreDirectorios), or of the files
  // of `dir` alone (ListaDirectorio); false when an error stopped it. A
  // run-time error it raises is skipped, as a failure.
  virtual bool Arbol(cNombres& col, const std::string& dir, const std::string& ext) = 0;
  virtual bool Directorio(cNombres& col, const std::string& dir, const std::string& ext) = 0;
  // The walk was cancelled or stopped (asked after it ended).
  virtual bool Cancelado() const = 0;
  // The names the walk found, before their checks; the front end may take
  // the "031" activities as they stand now.
  virtual void Halla(const std::vector<std::string>& nombres, PedidoListado& pedido) {
    (void)nombres;
    (void)pedido;
  }
};

// "&Ver Archivos" as both front ends make it: the checks of the boxes, the
// walk of `frente` (the tree with `subcarpetas`; without an extension the
// folder itself is the only name; otherwise the files of the folder), and
// the checks of the names: the period of the first six files (every source
// but "031"), the activity rule of "031" (iOpcionBF stored), and none
// found. A refusal of the boxes gives its box and an empty list, not
// evaluable; a listing the front end did not begin, or whose walk it
// cancelled, is `detenido` and nothing else. A walk an error stopped (its
// box shown) is never evaluable: the files it found are listed, and when
// there are none that is said as for a folder without them.
ResultadoListado Lista(PedidoListado pedido, Sesion& sesion, FrenteListado& frente);

// The same without a window: the walk of RecorridoDirecto, its boxes shown
// through `ui`. `detener`, asked at every step of the walk, stops it.
ResultadoListado Lista(const PedidoListado& pedido, Sesion& sesion, ServiciosUI* ui,
                       const std::function<bool()>& detener = {});

}  // namespace zev
