/*
 * Runs "&Ver Archivos": Lista checks the boxes with CompruebaPedido, then has a FrenteListado walk
 * the tree (RecorreDirectorios into the recursive RecorrerDir), one directory (ListaDirectorio
 * into ListaArchivos) or just name the folder, gathering full paths in a cNombres.
 * CompruebaListado then checks those names: the shared period of the first six files, or for
 * source "031" the activity rule of Valida_actividades, which stores iOpcionBF. An error in the
 * walk is shown once through Recorrido::Falla and makes the result not evaluable; a cancel gives
 * `detenido` alone. RecorridoDirecto is the Recorrido without a window, reading directories
 * through LeeDirectorio and asking `detener` at each step.
 */
#include "run/listado.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <unordered_set>
#include <utility>

#include "platform/archivos.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/archivos.h"
#include "platform/unidades.h"
#include "platform/vb.h"

namespace zev {

namespace {

constexpr const char* kTituloAdvertencia = "Advertencia";

// Characters 3-4 of a source-031 file name, upper case.
std::string Prefijo031(const std::string& nombre) { return UCase(Mid(nombre, 3, 2)); }

// Clamps a signed count to [0, n] so the loops never index past the names: cuenta -3 gives 0, and
// cuenta 10 over 4 names gives 4.
size_t Cuenta(int16_t cuenta, size_t n) {
  return std::min<size_t>(cuenta < 0 ? 0 : static_cast<size_t>(cuenta), n);
}

}  // namespace

bool TieneEnhe(const std::string& s) {
  if (s.find_first_of("ñÑ") != std::string::npos) return true;
  return s.find("\xC3\xB1") != std::string::npos || s.find("\xC3\x91") != std::string::npos;
}

std::optional<Aviso> CompruebaPedido(const PedidoListado& pedido, Sesion& sesion) {
  // The directory is tested trimmed but stored as typed; a blank one stores nothing in `sesion`.
  if (Trim(pedido.directorio).empty())
    return Aviso{"Debe indicar el directorio donde se encuentran los archivos a evaluar", vbExclamation,
                 kTituloAdvertencia, "sin_directorio"};
  // Stored before the "ñ" check, so a refused directory stays in the session.
  sesion.sDirOrigen = pedido.directorio;
  if (TieneEnhe(sesion.sDirOrigen))
    return Aviso{
        "El nombre del directorio que contiene los archivos a procesar presenta un carácter no permitido "
        "(ñ).\r"
        "Por favor modifique el nombre del directorio o copie los archivos en otro directorio para poder "
        "generar su envío  VANTO.",
        vbExclamation, kTituloAdvertencia, "directorio_con_enhe"};
  const std::string& fuente = sesion.Fuente(1);
  // For "031" the checks end here and sPeriodo keeps whatever it held.
  if (fuente == "031") return std::nullopt;  // no period
  if (pedido.anho.empty() || pedido.mes.empty())
    return Aviso{"Debe ingresar el periodo a validar", vbExclamation, kTituloAdvertencia, "sin_periodo"};
  // Year and month are joined as typed: "2011" and "10" give "201110", the form the "028" list is
  // compared against.
  sesion.sPeriodo = pedido.anho + pedido.mes;
  if (fuente == "028" && sesion.sPeriodo != "201110" && sesion.sPeriodo != "201111" &&
      sesion.sPeriodo != "201112" && sesion.sPeriodo != "201104")
    return Aviso{
        "No es un periodo válido para esta fuente. Solo se permiten periodos (201110, 201111, 201112) y "
        "201104 "
        "definido como 4to Trimestre de 2011",
        vbExclamation, kTituloAdvertencia, "periodo_no_valido"};
  return std::nullopt;
}

std::string PatronDatos(const std::string& fuente, const std::string& ruc, const std::string& anho,
                        const std::string& mes) {
  if (fuente == "031") return "IQ??_" + ruc + "*.txt";
  if (fuente == "030" || fuente == "033") return ruc + "???" + anho + mes + ".01.txt";
  return ruc + "???" + anho + mes + "*.txt";
}

std::string EstadoRecorrido(const std::string& dir, const std::string& ext) {
  std::string estado = "Procesando los directorios de " + dir;
  if (!ext.empty()) estado += "\r\ncon la extensión: " + ext;
  return estado;
}

DirectorioListado LeeDirectorio(const std::string& ruta) {
  const std::string norm = DirectorioExistente(ruta);
  // An empty canonical path means the directory cannot be used; the steps below choose the error:
  // 76 for an empty path, the errno-mapped error when the path's details cannot be read, and 76
  // again when it exists but is no directory.
  if (norm.empty()) {
    so::Ficha f;
    if (ruta.empty()) Raise(76);
    if (so::FichaEn(ruta.c_str(), f, true) != 0) RaiseErrno(errno, true);
    Raise(76);  // not a directory
  }
  DirectorioListado d;
  // Subdirectory names are joined onto the canonical path in the order Subdirectorios gives them.
  for (const std::string& n : Subdirectorios(norm)) d.subdirectorios.push_back(UneRuta(norm, n));
  d.ruta = norm;
  return d;
}

std::vector<std::string> Recorrido::ArchivosDe(const std::string& patron) {
  return ArchivosQueCoinciden(RutaLista(), patron);
}

void RecorridoDirecto::IrA(const std::string& ruta) { lista_ = LeeDirectorio(ruta); }

bool RecorridoDirecto::Sigue() {
  if (ui_ != nullptr) ui_->ProcesarEventos();
  // The cancel is sticky: once `detener` answers true it is not asked again, and every later call
  // returns false.
  if (!cancelado_ && detener_ && detener_()) cancelado_ = true;
  return !cancelado_;
}

bool RecorrerDir(Recorrido& r, const std::string& NewPath, const std::string& PathAnt, cNombres& col,
                 int16_t& icont, const std::string& sExt, int16_t& iContArchivos) {
  try {
    // `n` counts down, so subdirectories are walked last first. With [A,B,C]: C is walked; if B is
    // removed meanwhile the list becomes [A,C], n=2 finds C again, already walked, and skips it;
    // n=1 walks A.
    size_t n = r.SubdirectoriosLista().size();
    // The list is read again after each climb back. A directory removed
    // meanwhile leaves it shorter and moves those after it down one place,
    // onto one already walked: that one is passed over, the others are
    // walked as the list gives them.
    std::unordered_set<std::string> recorridos;
    while (n > 0) {
      if (!r.Sigue()) return true;
      const std::vector<std::string>& lista = r.SubdirectoriosLista();
      if (n - 1 < lista.size() && !recorridos.contains(lista[n - 1])) {
        const std::string sub = lista[n - 1];
        r.IrA(sub);
        // A true answer from below (cancel or error) goes straight up, with no climb back and no
        // listing of this directory.
        if (RecorrerDir(r, sub, NewPath, col, icont, sExt, iContArchivos)) return true;
        recorridos.insert(sub);
      }
      --n;
    }
    if (sExt == "*.zip") {
      ListaArchivos(r, col, "*.zip", iContArchivos);
    } else if (!sExt.empty()) {
      ListaArchivos(r, col, r.Patron(), iContArchivos);
    } else {
      const std::string& ruta = r.RutaLista();
      col.Nuevo(TerminaEnSeparador(ruta) ? ruta : ruta + kSeparador);
    }
    // A gone window ends the walk before IrA touches the list.
    if (!r.Vivo()) return true;
    // Only the top call, from RecorreDirectorios, has an empty PathAnt, so the list stays on the
    // starting directory.
    if (!PathAnt.empty()) r.IrA(PathAnt);
    icont = iContArchivos;
    return false;
  } catch (const RuntimeError& e) {
    // Error 7 and std::bad_alloc both give the memory text with code "7"; any other error gives
    // its number and description.
    r.Falla({e.Number() == 7 ? std::string("No hay suficiente memoria ")
                             : "ERROR: " + std::to_string(e.Number()) + ", " + e.Description(),
             vbCritical, "RecorrerDir", std::to_string(e.Number())});
    return true;
  } catch (const std::bad_alloc&) {
    r.Falla({"No hay suficiente memoria ", vbCritical, "RecorrerDir", "7"});
    return true;
  }
}

void ListaArchivos(Recorrido& r, cNombres& col, const std::string& patron, int16_t& iContFiles) {
  const std::vector<std::string> nombres = r.ArchivosDe(patron);
  std::string base = r.RutaLista();
  if (!TerminaEnSeparador(base)) base += kSeparador;
  // The count changes only when files were found and their number differs from it; it is an
  // int16_t, so more than 32767 names raises error 6 to the caller's handler.
  if (!nombres.empty() && static_cast<size_t>(iContFiles) != nombres.size()) {
    if (nombres.size() > 32767) Raise(6);
    iContFiles = static_cast<int16_t>(nombres.size());
  }
  for (const std::string& n : nombres) {
    // Asked before each name: a stop keeps the names already added.
    if (!r.Sigue()) return;
    col.Nuevo(base + n);
  }
}

bool ListaDirectorio(Recorrido& r, cNombres& colDir, const std::string& sDir, const std::string&) {
  std::string descripcion;
  // Starts at 7 so that the std::bad_alloc path reports number 7 with its description.
  int numero = 7;
  try {
    int16_t cuenta = 0;
    // The count is local and thrown away, and the `sExt` argument is unused: the files follow the
    // Recorrido's own pattern.
    r.IrA(sDir);
    ListaArchivos(r, colDir, r.Patron(), cuenta);
    return true;
  } catch (const RuntimeError& e) {
    descripcion = e.Description();
    numero = e.Number();
  } catch (const std::bad_alloc&) {
    descripcion = DescripcionErrorVB(7);
  }
  r.Falla({descripcion, vbExclamation, kTituloAdvertencia, std::to_string(numero)});
  return false;
}

bool RecorreDirectorios(Recorrido& r, cNombres& colDir, const std::string& sDir, const std::string& sExt) {
  r.IrA(sDir);
  int16_t cuenta = 0;
  int16_t contArchivos = 0;
  // A completed walk returns true here without adding sDir; only a stopped one reaches the lines
  // below.
  if (!RecorrerDir(r, sDir, "", colDir, cuenta, sExt, contArchivos)) return true;
  // A cancel adds sDir and gives true; an error adds it only when listing folders (empty sExt) and
  // gives false.
  if (!r.Fallo() || sExt.empty()) colDir.Nuevo(sDir);
  return !r.Fallo();
}

int16_t Valida_actividades(const std::vector<std::string>& nombres, int16_t cuenta, bool transporte,
                           bool servTransporte, int16_t& error, std::optional<Aviso>& aviso) {
  error = 0;
  aviso.reset();
  const size_t n = Cuenta(cuenta, nombres.size());

  // Which files are present, whatever their order.
  bool hay1C = false, hay2D = false, hay3C = false, hay5P = false, hay7O = false, hay8V = false;
  std::string sErrados, sFaltantes;
  for (size_t i = 0; i < n; ++i) {
    const std::string prefijo = Prefijo031(nombres[i]);
    if (prefijo == "1C") {
      hay1C = true;
    } else if (prefijo == "5P") {
      hay5P = true;
    } else if (prefijo == "2D") {
      hay2D = true;
    } else if (prefijo == "3C") {
      hay3C = true;
      // Buscar_archivo returns nonzero when no "4D" is present; the name reported as missing takes
      // 15 characters from position 6 of this "3C" name.
      if (Buscar_archivo(nombres, static_cast<int16_t>(n), "4D") != 0)
        sFaltantes += "|IQ4D_" + Mid(nombres[i], 6, 15);
    } else if (prefijo == "7O") {
      hay7O = true;
    } else if (prefijo == "8V") {
      hay8V = true;
    } else if (prefijo != "4D" && prefijo != "6Z") {
      sErrados += "|IQ" + Mid(nombres[i], 3, 2);
    }
  }
  // `base` counts the two files that are always required ("1C", "5P"); `par` counts "7O" and "8V".
  const int base = (hay1C ? 1 : 0) + (hay5P ? 1 : 0);
  const int par = (hay7O ? 1 : 0) + (hay8V ? 1 : 0);
  // Both "2D" and "3C" give 23, "3C" alone 3, "2D" alone 2, neither 0.
  const int16_t opcion = hay2D && hay3C ? 23 : hay3C ? 3 : hay2D ? 2 : 0;

  // With an activity chosen and only one of "7O"/"8V" present, the other is reported missing,
  // named from the first file's characters from position 6.
  if ((transporte || servTransporte) && par == 1 && n > 0) {
    sFaltantes += std::string(hay8V ? "|IQ7O_" : "|IQ8V_") + Mid(nombres[0], 6, 15);
  }

  const std::string kTituloNombre = "Nombre erróneo del archivo a evaluar";
  const std::string kTituloArchivos = "Archivos incorrectos";
  // Only the first failing check sets the box, so an activity refusal (error 3) hides the missing
  // or wrong files.
  if (!transporte && !servTransporte && par >= 1) {
    error = 3;
    aviso =
        Aviso{"Debe seleccionar alguna de las actividades para validar los archivos con prefijos IQ7O e IQ8V",
              vbExclamation, kTituloNombre, "actividades"};
  } else if (base < 2 && !(servTransporte && !transporte)) {
    error = 2;
    aviso =
        Aviso{"Archivos obligatorios no enviados", vbExclamation, kTituloArchivos, "obligatorios_faltantes"};
  } else if (!sErrados.empty()) {
    error = 2;
    aviso = Aviso{"Los siguientes prefijos son incorrectos:" + sErrados, vbExclamation, kTituloNombre,
                  "prefijos_incorrectos"};
  } else if (!sFaltantes.empty()) {
    error = 2;
    aviso = Aviso{"Archivo(s) que deben ser enviados(s):" + sFaltantes, vbExclamation, kTituloArchivos,
                  "archivos_faltantes"};
  }
  // The indicator is given back even when the names are refused.
  return opcion;
}

int16_t Buscar_archivo(const std::vector<std::string>& nombres, int16_t cuenta, const std::string& prefijo) {
  const size_t n = Cuenta(cuenta, nombres.size());
  for (size_t i = 0; i < n; ++i)
    if (TextoIgual(Mid(nombres[i], 3, 2), prefijo)) return 0;
  return 1;
}

namespace {

// The checks of the names a walk found, in their order.
ResultadoListado CompruebaListado(std::vector<std::string> nombres, const PedidoListado& pedido,
                                  Sesion& sesion) {
  ResultadoListado r;
  std::vector<std::string> archivos;
  archivos.reserve(nombres.size());
  // The checks use bare file names; `r.lista` keeps the full paths.
  for (const std::string& ruta : nombres) archivos.push_back(NombreDe(ruta));
  r.lista = std::move(nombres);

  int16_t error = 0;
  if (sesion.Fuente(1) != "031") {
    // The first six files must share the period of the first.
    const size_t n = std::min<size_t>(archivos.size(), 6);
    for (size_t i = 1; i < n; ++i) {
      // Characters 15-20 of each of the first six names are compared with the first's; files after
      // the sixth are never compared.
      if (!TextoIgual(Mid(archivos[i], 15, 6), Mid(archivos[0], 15, 6))) {
        r.aviso = Aviso{"Está intentando validar archivo(s) con diferente periodo, por favor revisar",
                        vbCritical, "", "periodos_distintos"};
        return r;
      }
    }
  } else {
    // Capped to fit the int16_t count.
    const int16_t cuenta = static_cast<int16_t>(std::min<size_t>(archivos.size(), 32767));
    sesion.iOpcionBF =
        Valida_actividades(archivos, cuenta, pedido.transporte, pedido.servTransporte, error, r.aviso);
    if (error != 0) {
      r.lista.clear();
      r.vaciaLista = true;
    } else {
      r.fijaActividades = true;
    }
  }

  if (!r.lista.empty()) {
    r.evaluable = true;
  } else if (error == 0) {
    r.aviso =
        Aviso{"No se encontraron archivos a validar para el Ruc y periodo ingresado, por favor verificar",
              vbInformation, kTituloAdvertencia, "sin_archivos"};
  }
  return r;
}

// The walk without a window.
class FrenteDirecto : public FrenteListado {
 public:
  FrenteDirecto(ServiciosUI* ui, std::string patron, const std::function<bool()>& detener)
      : recorrido_(ui, std::move(patron), detener) {}
  bool Arbol(cNombres& col, const std::string& dir, const std::string& ext) override {
    return RecorreDirectorios(recorrido_, col, dir, ext);
  }
  bool Directorio(cNombres& col, const std::string& dir, const std::string& ext) override {
    return ListaDirectorio(recorrido_, col, dir, ext);
  }
  bool Cancelado() const override { return recorrido_.Cancelado(); }

 private:
  RecorridoDirecto recorrido_;
};

}  // namespace

ResultadoListado Lista(PedidoListado pedido, Sesion& sesion, FrenteListado& frente) {
  ResultadoListado r;
  // A refused box returns the default result: an empty list, not evaluable.
  if ((r.aviso = CompruebaPedido(pedido, sesion))) return r;

  const std::string dir = Trim(pedido.directorio);
  // Comienza may change `pedido`, which is why the extension and subfolder option are read only
  // after it.
  if (!frente.Comienza(dir, pedido)) {
    r.detenido = true;
    return r;
  }
  const std::string ext = Trim(pedido.extension);
  cNombres col;
  bool listado = false;  // no error stopped the walk
  if (pedido.subcarpetas) {
    frente.Estado(EstadoRecorrido(dir, ext));
    // SinError swallows a raised error, leaving `listado` false.
    SinError([&] { listado = frente.Arbol(col, dir, ext); });
    frente.Estado("");
  } else if (ext.empty()) {
    // Without an extension or subfolders, the folder itself is the only name.
    SinError([&] {
      col.Nuevo(dir);
      listado = true;
    });
  } else {
    SinError([&] { listado = frente.Directorio(col, dir, ext); });
  }
  // Checked after the walk: a cancel discards whatever was gathered.
  if (frente.Cancelado()) {
    r.detenido = true;
    return r;
  }

  std::vector<std::string> nombres;
  nombres.reserve(col.Nombres().size());
  for (const auto& item : col.Nombres()) nombres.push_back(item->Nombre);
  // Halla may change the "031" activity flags that the checks below read.
  frente.Halla(nombres, pedido);
  r = CompruebaListado(std::move(nombres), pedido, sesion);
  // Files found before an error are still listed but cannot be evaluated.
  if (!listado) {
    r.evaluable = false;
    r.fijaActividades = false;
  }
  return r;
}

ResultadoListado Lista(const PedidoListado& pedido, Sesion& sesion, ServiciosUI* ui,
                       const std::function<bool()>& detener) {
  // The pattern comes from the session's source and RUC and the period boxes.
  FrenteDirecto frente(ui, PatronDatos(sesion.Fuente(1), sesion.sRucUsuario, pedido.anho, pedido.mes),
                       detener);
  return Lista(pedido, sesion, frente);
}

}  // namespace zev
