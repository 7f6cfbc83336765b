/*
 * Parses zev-lote's command line against a table of long options, each bound to a member of
 * Opciones through a pointer to member, and supplies the usage text. LeeLineaDeOrdenes walks the
 * arguments once, recording only the first fault while it keeps reading, so that every option,
 * --informe included, is filled in. A request for help or version then overrides any fault.
 * Otherwise the required options and the period's shape are checked after the loop, and any fault
 * turns the action into kError.
 */
#include "lote/opciones.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/errors.h"

namespace zev::lote {

namespace {

// How an option is taken: with a value, as a flag, or as a request for help or version.
enum class Clase { kValor, kBandera, kAyuda, kVersion };

// One table entry: each kValor and kBandera entry sets exactly one of the three member pointers,
// and the kAyuda and kVersion entries set none.
struct Opcion {
  std::string_view nombre;
  Clase clase;
  std::optional<std::string> Opciones::*valor = nullptr;
  bool Opciones::*bandera = nullptr;
  std::string Opciones::*texto = nullptr;  // a value with a default
};

// Names are matched exactly, without the leading "--"; -h is handled before this table is
// consulted.
const Opcion kOpciones[] = {
    {"ruc", Clase::kValor, &Opciones::ruc},
    {"fuente", Clase::kValor, &Opciones::fuente},
    {"periodo", Clase::kValor, &Opciones::periodo},
    {"extension", Clase::kValor, nullptr, nullptr, &Opciones::extension},
    {"informe", Clase::kValor, &Opciones::informe},
    {"salida", Clase::kValor, &Opciones::salida},
    {"sin-paquetes", Clase::kBandera, nullptr, &Opciones::sinPaquetes},
    {"subcarpetas", Clase::kBandera, nullptr, &Opciones::subcarpetas},
    {"transporte", Clase::kBandera, nullptr, &Opciones::transporte},
    {"servicio-transporte", Clase::kBandera, nullptr, &Opciones::servTransporte},
    {"espera", Clase::kBandera, nullptr, &Opciones::espera},
    {"silencioso", Clase::kBandera, nullptr, &Opciones::silencioso},
    {"ayuda", Clase::kAyuda},
    {"help", Clase::kAyuda},
    {"version", Clase::kVersion},
};

// Linear search; nullptr for an unknown name.
const Opcion* Busca(std::string_view nombre) {
  for (const Opcion& o : kOpciones)
    if (o.nombre == nombre) return &o;
  return nullptr;
}

// An argument as a message tells it: native bytes in their CP1252 form.
std::string Dicho(const std::string& argumento) { return RutaParaMensaje(argumento); }

}  // namespace

bool PeriodoBienEscrito(const std::string& p) {
  // Only the shape is checked: length 7, '/' at index 4 and ASCII digits elsewhere, so "2024/11"
  // passes while "2024-11" and "24/11" fail.
  if (p.size() != 7 || p[4] != '/') return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (i != 4 && (p[i] < '0' || p[i] > '9')) return false;
  return true;
}

LineaDeOrdenes LeeLineaDeOrdenes(const std::vector<std::string>& args) {
  LineaDeOrdenes r;
  Opciones& o = r.opciones;
  bool ayuda = false, version = false;
  // Names already seen, so that repeats can be flagged.
  std::vector<std::string> vistas;
  // The first fault is the one told; the reading goes on so that --informe
  // is known wherever it stands.
  auto falla = [&r](std::string texto) {
    if (r.error.empty()) r.error = std::move(texto);
  };
  // The first bare argument is the directory; each later one is a fault, and the first stays.
  auto posicional = [&](const std::string& a) {
    if (o.directorio)
      falla("sobra el argumento \"" + Dicho(a) + "\": se evalúa un solo DIRECTORIO");
    else
      o.directorio = a;
  };

  bool opcionesAcabadas = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--", and for "-", an empty argument or anything not starting with '-', the argument
    // is positional, so "-" can name a directory.
    if (opcionesAcabadas || a == "-" || a.empty() || a[0] != '-') {
      posicional(a);
      continue;
    }
    if (a == "--") {
      opcionesAcabadas = true;
      continue;
    }
    // -h is the only short option; any other single-dash argument is unknown.
    if (a == "-h") {
      ayuda = true;
      continue;
    }
    if (a.compare(0, 2, "--") != 0) {
      falla("opción desconocida: " + Dicho(a));
      continue;
    }
    // The name runs from after "--" to the first '=': "--ruc=123" gives the name "ruc" and the
    // value "123", and the value may itself contain '='.
    const size_t igual = a.find('=');
    const std::string nombre = a.substr(2, igual == std::string::npos ? std::string::npos : igual - 2);
    const Opcion* op = Busca(nombre);
    if (op == nullptr) {
      falla("opción desconocida: --" + Dicho(nombre));
      continue;
    }
    const std::string etiqueta = "--" + nombre;
    // Help, version and flags take no "=value". Help and version only set their request and are
    // never counted as repeats.
    if (op->clase != Clase::kValor) {
      if (igual != std::string::npos) {
        falla("la opción " + etiqueta + " no lleva valor");
        continue;
      }
      if (op->clase == Clase::kAyuda) ayuda = true;
      if (op->clase == Clase::kVersion) version = true;
      if (op->clase != Clase::kBandera) continue;
    }
    // A repeat is a fault, but a value option still consumes its value below, so that the next
    // argument is not taken for the directory; the first value given is kept.
    const bool repetida = std::find(vistas.begin(), vistas.end(), nombre) != vistas.end();
    if (repetida) falla("la opción " + etiqueta + " se dio más de una vez");
    vistas.push_back(nombre);
    if (op->clase == Clase::kBandera) {
      o.*(op->bandera) = true;
      continue;
    }
    std::string valor;
    if (igual != std::string::npos) {
      valor = a.substr(igual + 1);
    } else if (i + 1 < args.size()) {
      valor = args[++i];
    } else {
      falla("falta el valor de la opción " + etiqueta);
      continue;
    }
    if (repetida) continue;
    if (op->valor != nullptr)
      o.*(op->valor) = std::move(valor);
    else
      o.*(op->texto) = std::move(valor);
  }

  // Help or version discards any fault found; help wins when both are given.
  if (ayuda || version) {
    r.accion = ayuda ? LineaDeOrdenes::Accion::kAyuda : LineaDeOrdenes::Accion::kVersion;
    r.error.clear();
    return r;
  }
  // These checks run after the loop in this order, so a fault met while reading is told before any
  // of them.
  if (o.informe && o.informe->empty()) falla("la ruta de --informe está vacía");
  if (o.salida && o.salida->empty()) falla("la ruta de --salida está vacía");
  if (!o.ruc) falla("falta la opción --ruc");
  if (!o.fuente) falla("falta la opción --fuente");
  // An absent period passes here; only a period that was given is checked for shape.
  if (o.periodo && !PeriodoBienEscrito(*o.periodo))
    falla("el periodo \"" + Dicho(*o.periodo) + "\" no es AAAA/MM (cuatro dígitos, \"/\" y dos dígitos)");
  if (!o.directorio) falla("falta el DIRECTORIO de los archivos a evaluar");
  // The options read are kept along with the error.
  if (!r.error.empty()) r.accion = LineaDeOrdenes::Accion::kError;
  return r;
}

// Statuses 129, 130 and 143 are 128 plus the signal numbers of SIGHUP, SIGINT and SIGTERM.
std::string TextoUso() {
  return "Uso: zev-lote --ruc RUC --fuente CODIGO [--periodo AAAA/MM] [opciones] DIRECTORIO\n"
         "\n"
         "Evalúa los archivos de datos de DIRECTORIO como lo hace la ventana de ZEV: ingreso\n"
         "(RUC y fuente), \"Ver Archivos\" y \"Evaluar\". Cada mensaje de la ventana se escribe en\n"
         "la salida de errores como una línea \"título: texto\".\n"
         "\n"
         "Opciones:\n"
         "  --ruc RUC               el RUC del ingreso (obligatorio)\n"
         "  --fuente CODIGO         el código de tres dígitos de la fuente, una de las que\n"
         "                          ofrece el ingreso (obligatorio)\n"
         "  --periodo AAAA/MM       el periodo; obligatorio salvo para 031 (que no lo pide)\n"
         "                          y 018 (que fija 2009/04 y no admite otro)\n"
         "  --extension EXT         la extensión de los archivos a listar (por omisión .txt)\n"
         "  --subcarpetas           examinar también los directorios por debajo\n"
         "  --transporte            031: la actividad \"Transporte\"\n"
         "  --servicio-transporte   031: la actividad \"Serv.Transporte\"\n"
         "  --informe RUTA          escribir el informe JSON en RUTA (\"-\": la salida estándar,\n"
         "                          que entonces no lleva nada más); nunca donde la evaluación\n"
         "                          lee o escribe\n"
         "  --salida CARPETA        copiar allí los listados y constancias, que el informe\n"
         "                          nombra entonces (fuera del directorio del programa y de\n"
         "                          la carpeta de datos)\n"
         "  --sin-paquetes          evaluar sin escribir nada en la carpeta de datos\n"
         "  --espera                esperar a que termine otra evaluación del mismo directorio\n"
         "                          del programa o de la misma carpeta de datos en vez de rehusar\n"
         "  --silencioso            sin línea de progreso\n"
         "  --ayuda, --help, -h     este texto\n"
         "  --version               la versión del programa\n"
         "\n"
         "Estado de salida:\n"
         "  0    Archivos Consistentes: todos los archivos empaquetados\n"
         "  1    Archivos Inconsistentes: listados y constancia de información inconsistente\n"
         "  2    línea de órdenes errada, o rechazo del ingreso, del listado o de la evaluación\n"
         "  3    la evaluación se detuvo por un error\n"
         "  4    otra evaluación ocupa el directorio del programa o la carpeta de datos\n"
         "  129  detenido por SIGHUP\n"
         "  130  detenido por SIGINT\n"
         "  143  detenido por SIGTERM\n";
}

}  // namespace zev::lote
