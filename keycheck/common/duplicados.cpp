#include "keycheck/common/duplicados.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "comun/causa.h"
#include "comun/rutas.h"
#include "keycheck/common/basedatos.h"
#include "keycheck/common/lineas.h"
#include "keycheck/common/ordenador.h"
#include "keycheck/common/repetidas.h"
#include "keycheck/common/salida_provisional.h"
#include "keycheck/common/segundo_plano.h"
#include "keycheck/common/sigpipe.h"
#include "platform/so/archivos.h"
#include "platform/so/procesos.h"

namespace zev::keycheck {

namespace {

// Highest exit code for a count: 255 is how -1 reaches the caller.
constexpr long long kSalidaMaxima = 254;

// One item of the column list: blanks, an optional "+", decimal digits,
// blanks; an empty item is column 0.
bool LeeColumna(std::string_view item, int& columna) {
  auto blanco = [](char c) { return c == ' ' || c == '\t'; };
  while (!item.empty() && blanco(item.front())) item.remove_prefix(1);
  while (!item.empty() && blanco(item.back())) item.remove_suffix(1);
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  columna = 0;
  if (item.size() > 9) return false;
  for (char c : item) {
    if (c < '0' || c > '9') return false;
    columna = columna * 10 + (c - '0');
  }
  return true;
}

// Column list: 0-based column numbers separated by commas; an empty item is
// column 0 and a trailing comma adds nothing. The key takes the columns in
// ascending order, each once, whatever the order of the list.
bool ParseColumns(std::string_view texto, std::vector<int>& columnas) {
  columnas.clear();
  if (!texto.empty() && texto.back() == ',')
    texto.remove_suffix(1);
  else if (texto.empty())
    return false;
  for (;;) {
    size_t coma = texto.find(',');
    int columna;
    if (!LeeColumna(texto.substr(0, coma), columna)) return false;
    columnas.push_back(columna);
    if (coma == std::string_view::npos) break;
    texto.remove_prefix(coma + 1);
  }
  std::sort(columnas.begin(), columnas.end());
  columnas.erase(std::unique(columnas.begin(), columnas.end()), columnas.end());
  return true;
}

void InformaTemporal(const std::string& directorio, int error) {
  Avisa(stderr, "dqvexe: fichero temporal en %s: %s\n", directorio.empty() ? "." : directorio.c_str(),
        std::strerror(error));
}

// A run past its opening: the keys with their lines sorted, the first line
// of a key (in input order) to the database, in key order; later ones are
// duplicates, and those a sorted run would hold twice are set aside as it
// is written. Each phase prints what failed and returns false, noting the
// errno of the first failure the system gave (Causa).
class Verificacion {
 public:
  // `in` is read to its end; only a regular file (`regular`) can be read
  // again. The temporary runs go to `directorio`, the database's; what the
  // run has to say goes to `avisos`.
  Verificacion(std::FILE* in, bool regular, std::string directorio, std::FILE* avisos,
               ObservadorFases* observador)
      : in_(in),
        avisos_(avisos),
        observador_(observador),
        directorio_(std::move(directorio)),
        presupuesto_(PresupuestoOrden()),
        // Most files hold few duplicate lines: a sixteenth of the sort's
        // budget is theirs, beside it.
        repetidas_(presupuesto_ / 16, directorio_, regular),
        orden_(directorio_, presupuesto_,
               [this](const Registro& r) { repetidas_.Agrega(r.numero, r.dato); }) {}

  // Reads the input into the sort, lines numbered by their place in it.
  bool Ordena(const std::vector<int>& columnas) {
    EnFase(Fase::kLeyendo);
    bool ok = true;
    const bool leido = RecorreLineas(
        in_, columnas, [&](std::string_view linea, std::string_view clave, bool lleno, uint64_t n) {
          bytes_ += linea.size();
          if (!lleno) return true;  // no key: not a record
          return ok = orden_.Agrega(clave, linea, {}, n);
        });
    if (ok && !leido) {
      Anota(errno);
      Avisa(avisos_, "El fichero no puede leerse \n");
      return false;
    }
    EnFase(Fase::kOrdenando);
    if (!ok || !orden_.Termina()) {
      Anota(orden_.Error());
      InformaTemporal(orden_.Directorio(), orden_.Error());
      return false;
    }
    return true;
  }

  // Fills the database `db` (made here at what `base` named, its pages
  // sized by the bytes read, so that a pipe gives the database a file of
  // the same bytes gives) with the first line of each key; the later ones
  // are set aside.
  bool Carga(BaseDatos& db, const char* ruta, const Nombrado& base) {
    if (int r = db.Crear(bytes_); r != 0) {
      Anota(r);
      Avisa(stderr, "db_create: %s\n", db_strerror(r));
      return false;
    }
    if (const int r = db.Abrir(ruta, base); r != 0) return Anota(r);
    EnFase(Fase::kCargando);
    Cargador carga(db);
    std::string anterior;
    bool primera = true;
    Registro reg;
    while (orden_.Siguiente(reg)) {
      if (!primera && reg.clave == anterior) {
        repetidas_.Agrega(reg.numero, reg.dato);
        continue;
      }
      primera = false;
      anterior.assign(reg.clave);
      if (const int r = carga.Pon(reg.clave, reg.dato); r != 0) return Anota(r);  // reported
    }
    if (orden_.Error() != 0) {
      Anota(orden_.Error());
      InformaTemporal(orden_.Directorio(), orden_.Error());
      return false;
    }
    const int r = carga.Vacia();  // reported
    return r == 0 || Anota(r);
  }

  // Writes the duplicate lines to `out` in input order.
  bool EscribeRepetidas(std::FILE* out) {
    EnFase(Fase::kEscribiendo);
    if (repetidas_.LeeOtraVez()) EnFase(Fase::kReleyendo);
    const Repetidas::Resultado escritas = repetidas_.Escribe(in_, out);
    const int error = errno;  // of the write or read that failed
    switch (escritas) {
      case Repetidas::Resultado::kEscritas:
        return true;
      case Repetidas::Resultado::kFalloSalida:
        Anota(so::ErrorDeEscritura(error));
        Avisa(avisos_, "El fichero de salida no puede escribirse \n");
        return false;
      case Repetidas::Resultado::kFalloLectura:
        Anota(error);
        Avisa(avisos_, "El fichero no puede leerse \n");
        return false;
      case Repetidas::Resultado::kCambio:
        Avisa(avisos_, "El fichero cambió mientras se leía \n");
        return false;
      case Repetidas::Resultado::kFalloTemporal:
        Anota(repetidas_.Error());
        InformaTemporal(repetidas_.Directorio(), repetidas_.Error());
        return false;
    }
    return false;
  }

  long long Duplicados() const { return repetidas_.Cuenta(); }
  // The errno of the first failure the system gave, 0 if none.
  int Causa() const { return causa_; }

 private:
  void EnFase(Fase f) {
    if (observador_ != nullptr) observador_->En(f);
  }
  // Notes `error` as the cause unless one was noted (a library's own codes,
  // below 0, are none); false.
  bool Anota(int error) {
    if (causa_ == 0 && error > 0) causa_ = error;
    return false;
  }

  std::FILE* in_;
  std::FILE* avisos_;
  ObservadorFases* observador_;
  const std::string directorio_;  // of the database: the temporary files go there too
  const size_t presupuesto_;
  Repetidas repetidas_;
  Ordenador orden_;
  uint64_t bytes_ = 0;  // read
  int causa_ = 0;
};

// dqvexe's four arguments, each as given and as QueNombra answered for it
// as the run started: every step is handed that answer.
struct Argumentos {
  const char* entrada;
  const char* base;
  const char* columnas;
  const char* salida;
  Nombrado nEntrada;
  Nombrado nBase;
  Nombrado nSalida;
};

// Returns the number of duplicate lines, or -1 (no output file, no
// database; nothing more written into a FIFO, device or descriptor), with
// the errno of the failure the system gave in `causa` (left 0 for none).
long long CheckDuplicates(const Argumentos& a, const std::vector<int>& columnas, ObservadorFases* observador,
                          std::FILE* avisos, int& causa) {
  // Refused before anything is opened, so that no FIFO among the paths is
  // waited on: the database is made anew, only where a file can be one.
  if (a.nBase.clase == Nombrado::Clase::kFalla) {
    causa = a.nBase.error;
    Avisa(stderr, "%s: %s\n", a.base, std::strerror(a.nBase.error));
    return -1;
  }
  if (!PuedeSerBase(a.nBase)) {
    Avisa(avisos, "La base de datos no puede ser %s, que no es un archivo \n", a.base);
    return -1;
  }
  // The input opened must be what the path named as the run started.
  ArchivoStdio in(so::AbreFlujo(a.entrada, "rb"));
  if (in.get() == nullptr) causa = errno;
  if (in.get() == nullptr || !EsLoNombrado(so::DescriptorDe(in.get()), a.nEntrada)) {
    Avisa(avisos, "El fichero no puede abrirse \n");
    return -1;
  }
  // A database left from an earlier run would report its keys as duplicates.
  if (BorraSiguiendoEnlaces(a.nBase) == Quitada::kFallo) {
    causa = errno;
    Avisa(stderr, "%s: %s\n", a.base, std::strerror(causa));
    return -1;
  }
  BaseDatos db;
  DescartaBase descarte(db);
  SalidaProvisional out(a.nSalida);
  if (!out.Crea()) {
    causa = out.Error();
    Avisa(avisos, "El fichero de salida no puede abrirse \n");
    return -1;
  }
  // A failed run: the output goes at once, the database with its guard.
  // The temporary runs go beside the database, in the folder of the file
  // its links name.
  Verificacion v(in.get(), a.nEntrada.tipo == so::Tipo::kArchivo, CarpetaDe(a.nBase.ruta), avisos,
                 observador);
  if (!v.Ordena(columnas) || !v.Carga(db, a.base, a.nBase)) {
    causa = v.Causa();
    out.Descarta();
    return -1;
  }
  // The database is whole: its cache and the loader go before the
  // duplicates are written.
  const int cierre = db.Cerrar();
  if (!v.EscribeRepetidas(out.get())) {
    causa = v.Causa();
    out.Descarta();
    return -1;
  }
  if (!out.Publica({&a.nEntrada})) {
    causa = out.Error();
    Avisa(avisos, "El fichero de salida no puede escribirse \n");
    out.Descarta();
    return -1;
  }
  // The count is complete; a failed flush of the scratch database is
  // reported only, and the database removed.
  if (cierre != 0)
    Avisa(stderr, "DB->close: %s\n", db_strerror(cierre));
  else
    descarte.Conserva();
  Avisa(avisos, "Dup=%lld", v.Duplicados());
  return v.Duplicados();
}

// Where the run's messages and count go: standard output, unless that is
// the input or the database, which no message may change.
std::FILE* Avisos(const Argumentos& a) {
  const Nombrado estandar = NombraDescriptor(so::kSalidaEstandar);
  if (estandar.clase == Nombrado::Clase::kFalla) return stdout;
  const RutaDada salida{"", &estandar, true};
  return Chocan(salida, {a.entrada, &a.nEntrada, false}) || Chocan(salida, {a.base, &a.nBase, true}) ? stderr
                                                                                                     : stdout;
}

}  // namespace

int CorreDqvexe(int argc, char** argv, ObservadorFases* observador) {
  // Its messages and count byte for byte as on every system.
  so::FlujosEstandarBinarios();
  int sinForma = -1;
  const std::vector<std::string> args = so::Argumentos(argc, argv, &sinForma);
  if (args.size() != 4) {
    Avisa(stderr, "Uso: dqvexe entrada base \"columnas\" salida\n");
    return -1;
  }
  // Each path classified once, here.
  const Argumentos a{.entrada = args[0].c_str(),
                     .base = args[1].c_str(),
                     .columnas = args[2].c_str(),
                     .salida = args[3].c_str(),
                     .nEntrada = QueNombra(args[0]),
                     .nBase = QueNombra(args[1]),
                     .nSalida = QueNombra(args[3])};
  std::FILE* const avisos = Avisos(a);
  // Two paths of one file, FIFO or file to be: refused before anything is
  // opened or removed, every file as it was.
  if (const auto choque = PrimerChoque(
          {{a.entrada, &a.nEntrada, false}, {a.base, &a.nBase, true}, {a.salida, &a.nSalida, true}})) {
    Avisa(avisos, "%s y %s llevan a un mismo fichero \n", choque->first, choque->second);
    return -1;
  }
  // No output from an earlier run may outlive a run that fails, however
  // early.
  BorraSalidaAnterior(a.nSalida);
  // A name the program's texts cannot hold leads to no file: never read as
  // another one.
  if (sinForma >= 0) {
    Avisa(stderr, "El argumento %d tiene un carácter que no existe en Windows-1252: \"%s\"\n", sinForma + 1,
          args[static_cast<size_t>(sinForma)].c_str());
    return -1;
  }
  std::vector<int> columnas;
  if (!ParseColumns(a.columnas, columnas)) {
    Avisa(stderr, "Lista de columnas no válida: \"%s\"\n", a.columnas);
    return -1;
  }
  int causa = 0;
  try {
    const long long n = CheckDuplicates(a, columnas, observador, avisos, causa);
    if (n >= 0) return static_cast<int>(std::min(n, kSalidaMaxima));
  } catch (const std::bad_alloc&) {
    causa = ENOMEM;
    Avisa(stderr, "dqvexe: memoria insuficiente\n");
  } catch (const HiloNoIniciado& e) {
    causa = e.code().value();
    Avisa(stderr, "dqvexe: no se pudo iniciar un hilo: %s\n", e.code().message().c_str());
  } catch (const std::system_error& e) {
    causa = e.code().value();  // the system's random source, ...
    Avisa(stderr, "dqvexe: %s\n", e.what());
  } catch (const std::exception& e) {
    Avisa(stderr, "dqvexe: %s\n", e.what());
  }
  // The cause, in a form its caller reads back (zev::ErrnoDeTexto). The
  // run's own output and database went with its objects.
  if (causa > 0) Avisa(stderr, "dqvexe: %s%s\n", std::strerror(causa), MarcaErrno(causa).c_str());
  return -1;
}

}  // namespace zev::keycheck
