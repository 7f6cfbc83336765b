/*
 * Decides which paths belong to an evaluation, so that zev-lote does not put its report or its
 * copies over them: the data files the listing would take, the names the run writes or deletes in
 * the data folder, and anything under the program directory or the --salida folder.
 * ChoqueDelInforme first judges a report path by where it stands and by its name, then, for a
 * file, searches those folders for the same file (device and node) under another name. TextoChoque
 * words the result, and RechazoDeSalida applies the folder rules to --salida itself.
 */
#include "lote/propias.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <utility>

#include "platform/archivos.h"
#include "platform/comodin.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/unidades.h"
#include "platform/vb.h"
#include "run/listado.h"

namespace zev::lote {

namespace {

// Length of the hexadecimal prefix a package name must start with.
constexpr size_t kDigitosPaquete = 40;

bool Hexadecimal(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A name as the listing matches it: its CP1252 form.
std::string ComoTexto(const std::string& nombre) { return RutaParaMensaje(nombre); }

// Names are compared in their CP1252 form against wildcard patterns; a single match is enough.
bool CoincideAlguno(const std::string& nombre, const std::vector<std::string>& patrones) {
  const std::string texto = ComoTexto(nombre);
  return std::any_of(patrones.begin(), patrones.end(),
                     [&](const std::string& p) { return CoincideComodin(texto, p); });
}

// A folder given and found, with its identity; hay stays false when it was not given, is not a
// directory or its identity could not be read.
struct Carpeta {
  bool hay = false;
  Identidad id;
};

Carpeta CarpetaDada(const std::optional<std::string>& ruta) {
  Carpeta c;
  if (ruta && ExisteDirectorio(*ruta)) c.hay = IdentidadDe(*ruta, c.id);
  return c;
}

// The first regular file (a link to one counts, as in the listing) in
// `carpeta`, and below it when `abajo` but for the folder `salvo`, whose
// name `toma` accepts and that is `id`. Folders that cannot be read are
// passed over.
std::optional<std::string> Busca(const std::string& carpeta, bool abajo, const Identidad& id,
                                 const std::function<bool(const std::string&)>& toma, const Carpeta& salvo) {
  // Folders are visited depth-first, each at most once by device and node, so links that loop back
  // into the tree do not make the search go round forever.
  std::set<std::pair<uint64_t, uint64_t>> vistas;
  std::vector<std::string> pendientes{carpeta};
  while (!pendientes.empty()) {
    const std::string dir = std::move(pendientes.back());
    pendientes.pop_back();
    Identidad propia;
    // The excluded folder is skipped whole, with everything below it.
    if (!IdentidadDe(dir, propia) || (salvo.hay && propia == salvo.id) ||
        !vistas.insert({propia.dispositivo, propia.nodo}).second)
      continue;
    try {
      // Every name is listed and then filtered by `toma`; identity, not name, decides the match.
      for (const std::string& n : ArchivosQueCoinciden(dir, "*")) {
        Identidad f;
        if (toma(n) && IdentidadDe(UneRuta(dir, n), f) && f == id) return UneRuta(dir, n);
      }
      if (abajo)
        for (const std::string& s : Subdirectorios(dir)) pendientes.push_back(UneRuta(dir, s));
    } catch (const RuntimeError&) {
    }
  }
  return std::nullopt;
}

// The scratch the run removes from the data folder alone.
bool EsBorrador(const std::string& nombre) { return CoincideComodin(ComoTexto(nombre), "db*.txt"); }

}  // namespace

bool EsNombreDeLaCorrida(const std::string& nombre) {
  const std::string t = ComoTexto(nombre);
  // A package needs at least 45 characters: 40 hex digits plus ".zip" (44) are not enough, while
  // 40 hex digits plus "_1.zip" pass.
  const bool paquete = t.size() > kDigitosPaquete + 4 &&
                       std::all_of(t.begin(), t.begin() + kDigitosPaquete, Hexadecimal) &&
                       CoincideComodin(t, "*.zip");
  return paquete || CoincideComodin(t, "*RepSum.txt") || CoincideComodin(t, "BF_*.C01") || EsBorrador(nombre);
}

// The listing's name patterns for sources 016 and 031, with eleven '?' for the RUC and '?' for
// year and month; zip files count as data only when subfolders are searched and the trimmed
// extension is exactly "*.zip".
std::vector<std::string> PatronesDeDatos(bool subcarpetas, const std::string& extension) {
  const std::string ruc(11, '?');
  std::vector<std::string> v{PatronDatos("016", ruc, "????", "??"), PatronDatos("031", ruc, "????", "??")};
  if (subcarpetas && Trim(extension) == "*.zip") v.push_back("*.zip");
  return v;
}

std::optional<Choque> ChoqueDelInforme(const Nombrado& n, const Propias& p) {
  using Clase = Nombrado::Clase;
  // A target that is neither a file nor absent yields no clash.
  const bool archivo = LlevaAArchivo(n);
  if (!archivo && n.clase != Clase::kNada) return std::nullopt;

  const Carpeta datos = CarpetaDada(p.datos), salida = CarpetaDada(p.salida);
  const Carpeta programa = CarpetaDada(p.dirPrograma);
  // A data folder below the program directory keeps its own rule.
  const bool datosBajoPrograma =
      datos.hay && programa.hay && !(datos.id == programa.id) && DentroDe(*p.datos, programa.id);
  const std::vector<std::string> patrones = PatronesDeDatos(p.subcarpetas, p.extension);

  // By where it is.
  if (n.clase != Clase::kDescriptor) {
    const std::string carpeta = CarpetaDe(n.ruta), nombre = NombreDe(n.ruta);
    Identidad propia;
    const bool enDatos = datos.hay && IdentidadDe(carpeta, propia) && propia == datos.id;
    const bool bajoDatos = datos.hay && DentroDe(carpeta, datos.id);
    // With --subcarpetas any folder below the data folder counts, otherwise only the data folder
    // itself; the order of these checks decides which clash is told, data files first.
    if ((p.subcarpetas ? bajoDatos : enDatos) && CoincideAlguno(nombre, patrones))
      return Choque{Choque::Con::kDatos, n.ruta};
    // Run names count only directly in the data folder, where the run writes them.
    if (enDatos && EsNombreDeLaCorrida(nombre)) return Choque{Choque::Con::kCorrida, n.ruta};
    if (salida.hay && DentroDe(carpeta, salida.id)) return Choque{Choque::Con::kSalida, n.ruta};
    // Being under the program directory is a clash unless the path is also below a data folder
    // that itself lies inside the program directory.
    if (programa.hay && DentroDe(carpeta, programa.id) && !(bajoDatos && datosBajoPrograma))
      return Choque{Choque::Con::kPrograma, n.ruta};
    // A data file's name, a package's or a summary's wherever else it
    // stands: a folder mistyped, missing or not given is still someone's
    // data folder.
    if (CoincideAlguno(nombre, PatronesDeDatos(false, {}))) return Choque{Choque::Con::kDatos, n.ruta};
    // Scratch names are allowed outside the data folder.
    if (EsNombreDeLaCorrida(nombre) && !EsBorrador(nombre)) return Choque{Choque::Con::kCorrida, n.ruta};
  }
  if (!archivo) return std::nullopt;

  // By what it is: the same file under another name.
  const Identidad id{n.dispositivo, n.nodo};
  const auto todo = [](const std::string&) { return true; };
  if (datos.hay) {
    const auto deDatos = [&](const std::string& nombre) { return CoincideAlguno(nombre, patrones); };
    // Data files are searched first, below subfolders when --subcarpetas is given, then run names,
    // only directly in the data folder.
    if (auto r = Busca(*p.datos, p.subcarpetas, id, deDatos, {})) return Choque{Choque::Con::kDatos, *r};
    if (auto r = Busca(*p.datos, false, id, EsNombreDeLaCorrida, {}))
      return Choque{Choque::Con::kCorrida, *r};
  }
  if (salida.hay)
    if (auto r = Busca(*p.salida, true, id, todo, {})) return Choque{Choque::Con::kSalida, *r};
  if (programa.hay)
    if (auto r = Busca(p.dirPrograma, true, id, todo, datosBajoPrograma ? datos : Carpeta{}))
      return Choque{Choque::Con::kPrograma, *r};
  return std::nullopt;
}

std::string TextoChoque(const std::string& informe, const Choque& c, const Propias& p) {
  std::string destino = "la salida estándar";
  // The destination is the quoted path, or standard output for "-".
  if (informe != "-") destino.assign(1, '\'').append(RutaParaMensaje(informe)).push_back('\'');
  // The path given, or the file it leads to.
  const bool mismo = c.ruta == informe;
  // When the clash was found under another name, the message names that file too.
  const std::string lleva = mismo ? std::string() : "lleva a '" + RutaParaMensaje(c.ruta) + "', ";
  std::string causa;
  switch (c.con) {
    case Choque::Con::kDatos:
      causa = (mismo ? "es " : lleva) + "un archivo de datos que la evaluación lee o podría leer";
      break;
    case Choque::Con::kCorrida:
      causa =
          (mismo ? "es " : lleva) +
          "un nombre que la evaluación escribe o borra en la carpeta de datos (sus paquetes y su sumario)";
      break;
    case Choque::Con::kPrograma:
      causa = (mismo ? "está " : lleva) + "en el directorio del programa '" + RutaParaMensaje(p.dirPrograma) +
              "'";
      break;
    case Choque::Con::kSalida:
      causa = (mismo ? "está " : lleva) + "en la carpeta de --salida '" +
              RutaParaMensaje(p.salida.value_or("")) + "'";
      break;
  }
  return "No se escribe el informe en " + destino + ": " + causa + ".";
}

std::optional<std::string> RechazoDeSalida(const Propias& p) {
  if (!p.salida) return std::nullopt;
  const std::string s = "La carpeta de --salida '" + RutaParaMensaje(*p.salida) + "' ";
  Identidad id;
  // The errno left by the failed IdentidadDe decides the text: ENOENT means missing, and any other
  // error is spelled out.
  if (!IdentidadDe(*p.salida, id))
    return s + (errno == ENOENT ? "no existe." : "no se puede usar: " + CausaErrno(errno) + ".");
  // Something that exists but is not a directory is refused.
  if (!ExisteDirectorio(*p.salida)) return s + "no es una carpeta.";
  const Carpeta programa = CarpetaDada(p.dirPrograma), datos = CarpetaDada(p.datos);
  // The program directory is checked before the data folder, so a --salida inside both gets the
  // program directory's message.
  if (programa.hay && DentroDe(*p.salida, programa.id))
    return s + "está en el directorio del programa '" + RutaParaMensaje(p.dirPrograma) +
           "', que cada evaluación vacía: elija otra.";
  if (datos.hay && DentroDe(*p.salida, datos.id))
    return s + "está en la carpeta de datos '" + RutaParaMensaje(*p.datos) + "': elija otra.";
  return std::nullopt;
}

}  // namespace zev::lote
