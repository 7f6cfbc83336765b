#include "keycheck/common/integridad.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comun/rutas.h"
#include "keycheck/common/basedatos.h"
#include "keycheck/common/lineas.h"
#include "keycheck/common/ordenador.h"
#include "keycheck/common/salida_provisional.h"
#include "keycheck/common/segundo_plano.h"

namespace zev::keycheck {

namespace {

const char* const kPadre = "kmxpadre.db";  // parent key -> first parent line
const char* const kHijo = "kmxhijo.db";    // child key "|" line counter -> child line
const char* const kHijo2 = "kmxhijo2.db";  // child key -> first child line

// Why the calling thread's last call failed, for RovCheckFalla. Plain
// data, with room for any path a system call takes: a loaded library's
// thread-local object then needs nothing done as a thread ends.
struct Falla {
  int error;
  char archivo[PATH_MAX];
};
thread_local Falla tFalla;

// Records the call's first failure for a cause the system gave: `error`
// (an errno) met at `archivo` as the call named it; no file is at fault
// for memory.
void Registra(int error, std::string_view archivo) {
  if (tFalla.error != 0 || error == 0) return;
  tFalla.error = error;
  if (error == ENOMEM) archivo = {};
  const size_t n = std::min(archivo.size(), sizeof tFalla.archivo - 1);
  if (n > 0) std::memcpy(tFalla.archivo, archivo.data(), n);
  tFalla.archivo[n] = '\0';
}

// A Berkeley DB result as an errno: the library's own codes are none.
int ErrnoDeBase(int r) { return r > 0 ? r : EIO; }

// Key list: every character other than "0" and "," is a 1-based column, one
// digit each. Gives 0-based columns; false for any other character or when
// no column is named.
bool ParseKeyList(const char* texto, std::vector<int>& columnas) {
  columnas.clear();
  if (texto == nullptr) return false;
  for (const char* p = texto; *p != '\0'; ++p) {
    if (*p == '0' || *p == ',') continue;
    if (*p < '1' || *p > '9') {
      std::fprintf(stderr, "rovelink: lista de columnas no válida: \"%s\"\n", texto);
      return false;
    }
    columnas.push_back(*p - '1');
  }
  return !columnas.empty();
}

// A sort's failure: its temporary file (made in its folder) or memory.
void FallaTemporal(const Ordenador& orden) {
  std::fprintf(stderr, "rovelink: fichero temporal: %s\n", std::strerror(orden.Error()));
  Registra(orden.Error(), orden.Directorio().empty() ? "." : orden.Directorio());
}

// Sorts the lines of a data file that are not blank by key, numbered by
// their 0-based line counter (blank lines count too); the stored line ends
// in a line end ("\n" added to a last line without one). Adds the bytes
// read to `bytes`. `leyendo` is called once the file is open. 0, or an
// errno code. The file is closed on every way out: a pipe's writer is
// never left waiting on a reader that is gone.
template <class F>
int OrdenaArchivo(const char* ruta, const std::vector<int>& columnas, Ordenador& orden, uint64_t& bytes,
                  F&& leyendo) {
  ArchivoStdio f(std::fopen(ruta, "rb"));
  if (f.get() == nullptr) {
    const int e = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "El fichero no puede abrirse: %s\n", ruta);
    Registra(e, ruta);
    return e;
  }
  leyendo();
  bool ok = true;
  errno = 0;
  bool leido =
      RecorreLineas(f.get(), columnas, [&](std::string_view linea, std::string_view clave, bool, uint64_t n) {
        bytes += linea.size();
        if (SinFinDeLinea(linea).empty()) return true;  // blank: not a record, but counted
        return ok = orden.Agrega(clave, linea, linea.back() == '\n' ? "" : "\n", n);
      });
  const int lectura = errno != 0 ? errno : EIO;
  if (!ok) {
    FallaTemporal(orden);
    return orden.Error();
  }
  if (!leido) {
    std::fprintf(stderr, "El fichero no puede leerse: %s\n", ruta);
    Registra(lectura, ruta);
    return lectura;
  }
  return 0;
}

// Whether the databases' names in the current directory can be theirs
// (zev::PuedeSerBase); anything else stays as it is and the call cannot
// check.
bool BasesPosibles() {
  for (const char* archivo : {kPadre, kHijo, kHijo2}) {
    const Nombrado n = QueNombra(archivo);
    if (PuedeSerBase(n)) continue;
    if (n.clase == Nombrado::Clase::kFalla) {
      std::fprintf(stderr, "rovelink: %s: %s\n", archivo, std::strerror(n.error));
      Registra(n.error, archivo);
    } else {
      std::fprintf(stderr, "rovelink: la base de datos no puede ser %s, que no es un archivo\n", archivo);
    }
    return false;
  }
  return true;
}

// A new database `archivo`, filled from `bytes` bytes of input: its pages
// are sized by what was read, so a pipe gives the database a file does.
int AbreNueva(BaseDatos& db, const char* archivo, uint64_t bytes) {
  if (BorraSiguiendoEnlaces(archivo) == Quitada::kFallo) {
    const int e = errno;
    std::fprintf(stderr, "rovelink: %s: %s\n", archivo, std::strerror(e));
    Registra(e, archivo);
    return e;
  }
  int r = db.Crear(bytes);
  if (r != 0) {
    std::printf("db_create: %s\n", db_strerror(r));
  } else {
    r = db.Abrir(archivo);
  }
  if (r != 0) Registra(ErrnoDeBase(r), archivo);
  return r;
}

// One of the two reports: the stored lines of a failed check, written
// under a provisional identity and named only when complete, or into a
// FIFO, device or descriptor as the call goes.
class Reporte {
 public:
  explicit Reporte(const char* ruta) : ruta_(ruta), salida_(ruta) {}
  Reporte(const Reporte&) = delete;
  Reporte& operator=(const Reporte&) = delete;

  // For two reports that name one regular file, which then holds `otro`'s
  // lines: from now on this one's lines are counted, not written, and
  // `otro`'s are written to both.
  void Refleja(Reporte& otro) {
    callado_ = true;
    otro.eco_ = this;
  }
  // For two reports that name one FIFO, device or descriptor: this one's
  // lines go into `primero`'s stream, opened once and closed with
  // `primero`, after this one is closed: one end of file, after both.
  void Sigue(Reporte& primero) { primero_ = &primero; }

  // Opens the report (a FIFO's reader is waited for here).
  void Abre() {
    if (primero_ != nullptr) {
      abierto_ = primero_->abierto_;
      return;
    }
    abierto_ = salida_.Crea();
    if (!abierto_) {
      std::fprintf(stderr, "El fichero de salida no puede abrirse: %s\n", ruta_);
      Registra(salida_.Error(), ruta_);
    }
  }
  // Written into as the call goes: a FIFO, device or descriptor.
  bool AlPaso() const { return salida_.AlPaso(); }
  void Escribe(std::string_view linea) {
    ++lineas_;
    if (!callado_) Pon(linea);
    if (eco_ != nullptr) eco_->Pon(linea);
  }
  // Names the report, or closes the FIFO, device or descriptor (its reader
  // gets its end of file now). Whether the check failed: it has lines, or
  // its report could not be written (then nothing of it is left). A report
  // that holds another's lines fails on its own lines only.
  bool Cierra(const char* entrada1, const char* entrada2) {
    if (!abierto_) return true;
    if (primero_ != nullptr) {
      if (escrito_ && std::fflush(Flujo()) != 0) Falla(errno);
    } else if (escrito_ && !salida_.Publica({entrada1, entrada2})) {
      Falla(salida_.Error());
    }
    if (!escrito_) {
      if (primero_ == nullptr) salida_.Descarta();
      std::fprintf(stderr, "El fichero de salida no puede escribirse: %s\n", ruta_);
    }
    return lineas_ != 0 || (!escrito_ && !callado_);
  }

 private:
  std::FILE* Flujo() const { return primero_ != nullptr ? primero_->salida_.get() : salida_.get(); }
  void Pon(std::string_view linea) {
    if (abierto_ && escrito_ && std::fwrite(linea.data(), 1, linea.size(), Flujo()) != linea.size())
      Falla(errno);
  }
  void Falla(int error) {
    escrito_ = false;
    Registra(error != 0 ? error : EIO, ruta_);
  }

  const char* ruta_;
  SalidaProvisional salida_;
  bool abierto_ = false;
  bool escrito_ = true;
  bool callado_ = false;
  Reporte* eco_ = nullptr;
  Reporte* primero_ = nullptr;
  long long lineas_ = 0;
};

// Key of a child line in "kmxhijo.db": the key, "|" and the line counter.
// "|" cannot occur in a key field, so the key is everything before the last "|".
void ClaveConContador(std::string_view clave, uint64_t contador, std::string& destino) {
  char numero[20];
  char* p = numero + sizeof numero;
  do {  // "%08llu"
    *--p = static_cast<char>('0' + contador % 10);
    contador /= 10;
  } while (contador != 0 || numero + sizeof numero - p < 8);
  destino.assign(clave);
  destino += kSeparadorClave;
  destino.append(p, static_cast<size_t>(numero + sizeof numero - p));
}

// Walks the sorted parents and children side by side in key order. Fills
// the three databases, each in its key order; writes the first line of each
// parent key that no child has to `sinHijo`, in key order; hands every
// child line whose key no parent has to `huerfanos` under its "kmxhijo.db"
// key, so that sorted they come out in that database's order. 0 or the
// first failure (reported).
int Cruza(Ordenador& padres, Ordenador& hijos, BaseDatos& padre, BaseDatos& hijo, BaseDatos& hijo2,
          Reporte& sinHijo, Ordenador& huerfanos) {
  Cargador cargaPadre(padre);
  Cargador cargaHijo(hijo);
  Cargador cargaHijo2(hijo2);
  auto falla = [](int r, const char* archivo) {
    Registra(ErrnoDeBase(r), archivo);
    return r;
  };
  Registro p;
  Registro h;
  bool hayP = padres.Siguiente(p);
  bool hayH = hijos.Siguiente(h);
  std::string clave;
  std::string conContador;
  bool ok = true;
  while (ok && (hayP || hayH)) {
    const int c = !hayP ? 1 : !hayH ? -1 : p.clave.compare(h.clave);
    if (c <= 0) {  // a parent key: its first line
      if (int r = cargaPadre.Pon(p.clave, p.dato); r != 0) return falla(r, kPadre);
      if (c < 0) sinHijo.Escribe(p.dato);
      clave.assign(p.clave);
      while ((hayP = padres.Siguiente(p)) && p.clave == clave) {
      }
    }
    if (c >= 0) {  // a child key: its first line, then every line
      if (int r = cargaHijo2.Pon(h.clave, h.dato); r != 0) return falla(r, kHijo2);
      clave.assign(h.clave);
      do {
        ClaveConContador(clave, h.numero, conContador);
        if (int r = cargaHijo.Pon(conContador, h.dato); r != 0) return falla(r, kHijo);
        if (c > 0) ok = huerfanos.Agrega(conContador, h.dato, {}, h.numero);
      } while (ok && (hayH = hijos.Siguiente(h)) && h.clave == clave);
    }
  }
  for (const Ordenador* o : {&padres, &hijos, &huerfanos}) {
    if (o->Error() != 0) {
      FallaTemporal(*o);
      return o->Error();
    }
  }
  if (int r = cargaPadre.Vacia(); r != 0) return falla(r, kPadre);
  if (int r = cargaHijo.Vacia(); r != 0) return falla(r, kHijo);
  if (int r = cargaHijo2.Vacia(); r != 0) return falla(r, kHijo2);
  return 0;
}

// True when a report or a database would replace one of the inputs.
bool PisaEntrada(const char* padre, const char* hijo, const char* reporte1, const char* reporte2) {
  for (const char* entrada : {padre, hijo}) {
    for (const char* destino : {reporte1, reporte2, kPadre, kHijo, kHijo2}) {
      if (SalidaEsEntrada(entrada, destino)) {
        std::fprintf(stderr, "rovelink: %s no puede reemplazarse\n", entrada);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

int32_t VerificaIntegridad(const char* archivoPadre, const char* archivoHijo, const char* columnasPadre,
                           const char* columnasHijo, const char* reportePadres, const char* reporteHijos,
                           ObservadorFases* observador) {
  tFalla.error = 0;
  tFalla.archivo[0] = '\0';
  auto fase = [observador](Fase f) {
    if (observador != nullptr) observador->En(f);
  };
  if (archivoPadre == nullptr || archivoHijo == nullptr || reportePadres == nullptr ||
      reporteHijos == nullptr)
    return 2;
  // A report into a FIFO or pipe whose reader is gone fails its check; it
  // never ends the caller's process.
  RetieneSigpipe sinSigpipe;
  BaseDatos padre;
  BaseDatos hijo;
  BaseDatos hijo2;
  bool conBases = false;  // the databases are this call's
  // No check made: no report may remain to be read as a passed one, nor a
  // database (complete or not) or a provisional file of one.
  auto sinVerificar = [&]() {
    BorraSalidaAnterior(reportePadres);
    BorraSalidaAnterior(reporteHijos);
    if (conBases) {
      for (BaseDatos* db : {&padre, &hijo, &hijo2}) db->Cerrar();
      for (const char* archivo : {kPadre, kHijo, kHijo2}) BorraBase(archivo);
    }
    return 2;
  };
  try {
    // Before anything is opened: an input FIFO that is also a report would
    // have the call for its writer.
    if (PisaEntrada(archivoPadre, archivoHijo, reportePadres, reporteHijos)) return 2;
    // Two names of one regular file keep holding one report; of one FIFO,
    // device or descriptor, take both reports one after the other.
    const Nombrado nombradoPadres = QueNombra(reportePadres);
    const Nombrado nombradoHijos = QueNombra(reporteHijos);
    const bool unMismoDestino = nombradoPadres.MismoQue(nombradoHijos);
    const bool mismoArchivo = unMismoDestino && nombradoPadres.clase == Nombrado::Clase::kArchivo &&
                              nombradoHijos.clase == Nombrado::Clase::kArchivo;
    const bool mismoFlujo = unMismoDestino && !mismoArchivo;
    // Reports of an earlier call must not outlive this one, however it
    // ends.
    BorraSalidaAnterior(reportePadres);
    BorraSalidaAnterior(reporteHijos);
    conBases = true;
    if (!BasesPosibles()) return sinVerificar();
    std::vector<int> columnasP;
    std::vector<int> columnasH;
    if (!ParseKeyList(columnasPadre, columnasP) || !ParseKeyList(columnasHijo, columnasH))
      return sinVerificar();

    // Both files sorted by key (file order within a key), the temporary runs
    // beside the databases; the parents' memory goes to the children's sort.
    // The library runs inside the main program: half the tools' budget.
    const size_t presupuesto = PresupuestoOrden() / 2;
    // Of the parent lines of one key only the first counts: a run keeps no other.
    Ordenador padres("", presupuesto, [](const Registro&) {});
    Ordenador hijos("", presupuesto);
    uint64_t bytesPadre = 0;
    uint64_t bytesHijo = 0;
    auto leyendo = [&] { fase(Fase::kLeyendo); };
    if (OrdenaArchivo(archivoPadre, columnasP, padres, bytesPadre, leyendo) != 0) return sinVerificar();
    fase(Fase::kOrdenando);
    if (!padres.Termina(true)) {
      FallaTemporal(padres);
      return sinVerificar();
    }
    if (OrdenaArchivo(archivoHijo, columnasH, hijos, bytesHijo, leyendo) != 0) return sinVerificar();
    fase(Fase::kOrdenando);
    if (!hijos.Termina()) {
      FallaTemporal(hijos);
      return sinVerificar();
    }
    if (AbreNueva(padre, kPadre, bytesPadre) != 0 || AbreNueva(hijo, kHijo, bytesHijo) != 0 ||
        AbreNueva(hijo2, kHijo2, bytesHijo) != 0)
      return sinVerificar();

    int32_t fallidas = 0;
    {
      // Parents without child are found as the databases are filled,
      // children without parent once they are. The reports are opened in
      // argument order, so that a reader of two FIFOs reading them one
      // after the other is never waited on: the parents' report, when
      // written into as the call goes, is closed before the children's
      // (another FIFO) is opened. Two paths of one FIFO, device or
      // descriptor: both reports through the first, in that order, one end
      // of file after them. Two paths of one regular file: it holds the
      // parents' report, named last.
      Reporte sinHijo(reportePadres);
      Reporte sinPadre(reporteHijos);
      if (mismoArchivo) sinPadre.Refleja(sinHijo);
      if (mismoFlujo) sinPadre.Sigue(sinHijo);
      Ordenador huerfanos("", presupuesto / 4);
      sinHijo.Abre();
      if (mismoArchivo) sinPadre.Abre();
      fase(Fase::kCargando);
      if (Cruza(padres, hijos, padre, hijo, hijo2, sinHijo, huerfanos) != 0) return sinVerificar();
      const std::pair<BaseDatos*, const char*> bases[] = {{&padre, kPadre}, {&hijo, kHijo}, {&hijo2, kHijo2}};
      for (const auto& [db, archivo] : bases) {
        if (int r = db->Cerrar(); r != 0) {
          std::fprintf(stderr, "DB->close: %s\n", db_strerror(r));
          Registra(ErrnoDeBase(r), archivo);
          return sinVerificar();
        }
      }
      const bool padresAntes = sinHijo.AlPaso() && !mismoFlujo;
      if (padresAntes && sinHijo.Cierra(archivoPadre, archivoHijo)) ++fallidas;
      if (!mismoArchivo) sinPadre.Abre();
      fase(Fase::kEscribiendo);
      Registro r;
      while (huerfanos.Siguiente(r)) sinPadre.Escribe(r.dato);
      if (huerfanos.Error() != 0) {
        FallaTemporal(huerfanos);
        return sinVerificar();
      }
      if (sinPadre.Cierra(archivoPadre, archivoHijo)) ++fallidas;
      if (!padresAntes && sinHijo.Cierra(archivoPadre, archivoHijo)) ++fallidas;
    }
    return fallidas;
  } catch (const HiloNoIniciado& e) {
    std::fprintf(stderr, "rovelink: no se pudo iniciar un hilo: %s\n", e.code().message().c_str());
    Registra(e.code().value(), "");
    return sinVerificar();
  } catch (const std::bad_alloc&) {
    Registra(ENOMEM, "");
    return sinVerificar();
  } catch (...) {  // nothing may cross into the caller
    return sinVerificar();
  }
}

int32_t UltimaFalla(char* archivo, uint32_t tamano) {
  if (archivo != nullptr && tamano > 0) {
    const size_t n = std::min<size_t>(std::strlen(tFalla.archivo), tamano - 1);
    std::memcpy(archivo, tFalla.archivo, n);
    archivo[n] = '\0';
  }
  return tFalla.error;
}

}  // namespace zev::keycheck
