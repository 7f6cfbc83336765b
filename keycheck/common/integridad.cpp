#include "keycheck/common/integridad.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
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
#include "keycheck/common/sigpipe.h"
#include "platform/so/archivos.h"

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
      Avisa(stderr, "rovelink: lista de columnas no válida: \"%s\"\n", texto);
      return false;
    }
    columnas.push_back(*p - '1');
  }
  return !columnas.empty();
}

// A sort's failure: its temporary file (made in its folder) or memory.
void FallaTemporal(const Ordenador& orden) {
  Avisa(stderr, "rovelink: fichero temporal: %s\n", std::strerror(orden.Error()));
  Registra(orden.Error(), orden.Directorio().empty() ? "." : orden.Directorio());
}

// Sorts the lines of a data file that are not blank by key, numbered by
// their 0-based line counter (blank lines count too); the stored line ends
// in a line end ("\n" added to a last line without one). Adds the bytes
// read to `bytes`. `leyendo` is called once the file is open. 0, or an
// errno code (EEXIST where what is opened is no longer what `nombrado`,
// the path's answer as the call started, named). The file is closed on
// every way out: a pipe's writer is never left waiting on a reader that is
// gone.
template <class F>
int OrdenaArchivo(const char* ruta, const Nombrado& nombrado, const std::vector<int>& columnas,
                  Ordenador& orden, uint64_t& bytes, F&& leyendo) {
  ArchivoStdio f(so::AbreFlujo(ruta, "rb"));
  if (f.get() == nullptr) {
    const int e = errno != 0 ? errno : EIO;
    Avisa(stderr, "El fichero no puede abrirse: %s\n", ruta);
    Registra(e, ruta);
    return e;
  }
  if (!EsLoNombrado(so::DescriptorDe(f.get()), nombrado)) {
    Avisa(stderr, "El fichero no puede abrirse: %s\n", ruta);
    return EEXIST;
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
    Avisa(stderr, "El fichero no puede leerse: %s\n", ruta);
    Registra(lectura, ruta);
    return lectura;
  }
  return 0;
}

// The three databases: their names in the current directory, as QueNombra
// answered for them as the call started, and their handles.
struct Base {
  const char* archivo;
  Nombrado nombrado;
  BaseDatos db;
};

// Whether the databases' names can be theirs (zev::PuedeSerBase); anything
// else stays as it is and the call cannot check.
bool BasesPosibles(const Base (&bases)[3]) {
  for (const Base& b : bases) {
    if (PuedeSerBase(b.nombrado)) continue;
    if (b.nombrado.clase == Nombrado::Clase::kFalla) {
      Avisa(stderr, "rovelink: %s: %s\n", b.archivo, std::strerror(b.nombrado.error));
      Registra(b.nombrado.error, b.archivo);
    } else {
      Avisa(stderr, "rovelink: la base de datos no puede ser %s, que no es un archivo\n", b.archivo);
    }
    return false;
  }
  return true;
}

// A new database, filled from `bytes` bytes of input: its pages are sized
// by what was read, so a pipe gives the database a file does.
int AbreNueva(Base& b, uint64_t bytes) {
  if (BorraSiguiendoEnlaces(b.nombrado) == Quitada::kFallo) {
    const int e = errno;
    Avisa(stderr, "rovelink: %s: %s\n", b.archivo, std::strerror(e));
    Registra(e, b.archivo);
    return e;
  }
  int r = b.db.Crear(bytes);
  if (r != 0) {
    Avisa(stdout, "db_create: %s\n", db_strerror(r));
  } else {
    r = b.db.Abrir(b.archivo, b.nombrado);
  }
  if (r != 0) Registra(ErrnoDeBase(r), b.archivo);
  return r;
}

// Removes a database of a call that cannot check: the one it made, else
// one of an earlier call still there.
void Descarta(Base& b) {
  b.db.Cerrar();
  BorraBase(b.db.Hecha().clase == Nombrado::Clase::kArchivo ? b.db.Hecha() : b.nombrado);
}

// One of the two reports: the stored lines of a failed check, written
// under a provisional identity and named only when complete, or into a
// FIFO, device or descriptor as the call goes.
class Reporte {
 public:
  Reporte(const char* ruta, Nombrado nombrado) : ruta_(ruta), salida_(std::move(nombrado)) {}
  Reporte(const Reporte&) = delete;
  Reporte& operator=(const Reporte&) = delete;

  // Opens the report (a FIFO's reader is waited for here).
  void Abre() {
    abierto_ = salida_.Crea();
    if (!abierto_) {
      Avisa(stderr, "El fichero de salida no puede abrirse: %s\n", ruta_);
      Registra(salida_.Error(), ruta_);
    }
  }
  // Written into as the call goes: a FIFO, device or descriptor.
  bool AlPaso() const { return salida_.AlPaso(); }
  void Escribe(std::string_view linea) {
    ++lineas_;
    if (abierto_ && escrito_ && std::fwrite(linea.data(), 1, linea.size(), salida_.get()) != linea.size())
      Falla(so::ErrorDeEscritura(errno));
  }
  // Names the report, or closes the FIFO, device or descriptor (its reader
  // gets its end of file now), never over what an input named. Whether the
  // check failed: it has lines, or its report could not be written (then
  // nothing of it is left).
  bool Cierra(const Nombrado& entrada1, const Nombrado& entrada2) {
    if (!abierto_) return true;
    if (escrito_ && !salida_.Publica({&entrada1, &entrada2})) Falla(salida_.Error());
    if (!escrito_) {
      salida_.Descarta();
      Avisa(stderr, "El fichero de salida no puede escribirse: %s\n", ruta_);
    }
    return lineas_ != 0 || !escrito_;
  }
  // Removes the report it named, for a call that cannot check after all.
  void Retira() {
    if (salida_.Hecha().clase == Nombrado::Clase::kArchivo) BorraSiguiendoEnlaces(salida_.Hecha());
  }

 private:
  void Falla(int error) {
    escrito_ = false;
    Registra(error != 0 ? error : EIO, ruta_);
  }

  const char* ruta_;
  SalidaProvisional salida_;
  bool abierto_ = false;
  bool escrito_ = true;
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
  Base bases[3] = {{kPadre, {}, {}}, {kHijo, {}, {}}, {kHijo2, {}, {}}};
  std::optional<Reporte> sinHijo;   // parents without child
  std::optional<Reporte> sinPadre;  // children without parent
  bool conBases = false;            // the databases are this call's
  // No check made: no report may remain to be read as a passed one, nor a
  // database (complete or not) or a provisional file of one. An earlier
  // call's reports went as this one started, an unnamed one goes with its
  // object.
  auto sinVerificar = [&]() {
    for (std::optional<Reporte>* r : {&sinHijo, &sinPadre})
      if (*r) (*r)->Retira();
    if (conBases)
      for (Base& b : bases) Descarta(b);
    return 2;
  };
  try {
    // Each path classified once, here; every later step is handed that
    // answer.
    const Nombrado padre = QueNombra(archivoPadre);
    const Nombrado hijo = QueNombra(archivoHijo);
    Nombrado nombradoPadres = QueNombra(reportePadres);
    Nombrado nombradoHijos = QueNombra(reporteHijos);
    for (Base& b : bases) b.nombrado = QueNombra(b.archivo);
    // Before anything is opened for writing or removed: two paths of one
    // file, FIFO or file to be (an input FIFO that is also a report would
    // have the call for its writer).
    if (const auto choque = PrimerChoque({{archivoPadre, &padre, false},
                                          {archivoHijo, &hijo, false},
                                          {reportePadres, &nombradoPadres, true},
                                          {reporteHijos, &nombradoHijos, true},
                                          {kPadre, &bases[0].nombrado, true},
                                          {kHijo, &bases[1].nombrado, true},
                                          {kHijo2, &bases[2].nombrado, true}})) {
      Avisa(stderr, "rovelink: %s y %s llevan a un mismo fichero\n", choque->first, choque->second);
      return -1;
    }
    // Reports of an earlier call must not outlive this one, however it
    // ends.
    BorraSalidaAnterior(nombradoPadres);
    BorraSalidaAnterior(nombradoHijos);
    sinHijo.emplace(reportePadres, std::move(nombradoPadres));
    sinPadre.emplace(reporteHijos, std::move(nombradoHijos));
    conBases = true;
    if (!BasesPosibles(bases)) return sinVerificar();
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
    if (OrdenaArchivo(archivoPadre, padre, columnasP, padres, bytesPadre, leyendo) != 0)
      return sinVerificar();
    fase(Fase::kOrdenando);
    if (!padres.Termina(true)) {
      FallaTemporal(padres);
      return sinVerificar();
    }
    if (OrdenaArchivo(archivoHijo, hijo, columnasH, hijos, bytesHijo, leyendo) != 0) return sinVerificar();
    fase(Fase::kOrdenando);
    if (!hijos.Termina()) {
      FallaTemporal(hijos);
      return sinVerificar();
    }
    if (AbreNueva(bases[0], bytesPadre) != 0 || AbreNueva(bases[1], bytesHijo) != 0 ||
        AbreNueva(bases[2], bytesHijo) != 0)
      return sinVerificar();

    // Parents without child are found as the databases are filled,
    // children without parent once they are. The reports are opened in
    // argument order, so that a reader of two FIFOs reading them one after
    // the other is never waited on: the parents' report, when written into
    // as the call goes, is closed before the children's is opened.
    int32_t fallidas = 0;
    Ordenador huerfanos("", presupuesto / 4);
    sinHijo->Abre();
    fase(Fase::kCargando);
    if (Cruza(padres, hijos, bases[0].db, bases[1].db, bases[2].db, *sinHijo, huerfanos) != 0)
      return sinVerificar();
    for (Base& b : bases) {
      if (int r = b.db.Cerrar(); r != 0) {
        Avisa(stderr, "DB->close: %s\n", db_strerror(r));
        Registra(ErrnoDeBase(r), b.archivo);
        return sinVerificar();
      }
    }
    const bool padresAntes = sinHijo->AlPaso();
    if (padresAntes && sinHijo->Cierra(padre, hijo)) ++fallidas;
    sinPadre->Abre();
    fase(Fase::kEscribiendo);
    Registro r;
    while (huerfanos.Siguiente(r)) sinPadre->Escribe(r.dato);
    if (huerfanos.Error() != 0) {
      FallaTemporal(huerfanos);
      return sinVerificar();
    }
    if (sinPadre->Cierra(padre, hijo)) ++fallidas;
    if (!padresAntes && sinHijo->Cierra(padre, hijo)) ++fallidas;
    return fallidas;
  } catch (const HiloNoIniciado& e) {
    Avisa(stderr, "rovelink: no se pudo iniciar un hilo: %s\n", e.code().message().c_str());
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
