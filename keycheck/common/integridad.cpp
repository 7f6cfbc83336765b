#include "keycheck/common/integridad.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "keycheck/common/basedatos.h"
#include "keycheck/common/lineas.h"
#include "keycheck/common/ordenador.h"
#include "keycheck/common/rutas.h"
#include "keycheck/common/salida_provisional.h"
#include "keycheck/common/segundo_plano.h"

namespace zev::keycheck {

namespace {

const char* const kPadre = "kmxpadre.db";  // parent key -> first parent line
const char* const kHijo = "kmxhijo.db";    // child key "|" line counter -> child line
const char* const kHijo2 = "kmxhijo2.db";  // child key -> first child line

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

void InformaTemporal(int error) {
  std::fprintf(stderr, "rovelink: fichero temporal: %s\n", std::strerror(error));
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
    int e = errno;
    std::fprintf(stderr, "El fichero no puede abrirse: %s\n", ruta);
    return e != 0 ? e : EIO;
  }
  leyendo();
  bool ok = true;
  bool leido =
      RecorreLineas(f.get(), columnas, [&](std::string_view linea, std::string_view clave, bool, uint64_t n) {
        bytes += linea.size();
        if (SinFinDeLinea(linea).empty()) return true;  // blank: not a record, but counted
        return ok = orden.Agrega(clave, linea, linea.back() == '\n' ? "" : "\n", n);
      });
  if (!ok) {
    InformaTemporal(orden.Error());
    return orden.Error();
  }
  if (!leido) {
    std::fprintf(stderr, "El fichero no puede leerse: %s\n", ruta);
    return EIO;
  }
  return 0;
}

// Whether both reports name one regular file (through their links).
bool MismoReporte(const char* reporte1, const char* reporte2) {
  const Nombrado a = QueNombra(reporte1);
  const Nombrado b = QueNombra(reporte2);
  return a.clase == Nombrado::Clase::kArchivo && b.clase == Nombrado::Clase::kArchivo &&
         MismoArchivo(a.ruta, b.ruta);
}

// Whether the databases' names in the current directory can be theirs:
// each a regular file or nothing (through its links); anything else stays
// as it is and the call cannot check.
bool BasesPosibles() {
  for (const char* archivo : {kPadre, kHijo, kHijo2}) {
    const Nombrado::Clase clase = QueNombra(archivo).clase;
    if (clase == Nombrado::Clase::kFlujo || clase == Nombrado::Clase::kOtra) {
      std::fprintf(stderr, "rovelink: la base de datos no puede ser %s, que no es un archivo\n", archivo);
      return false;
    }
  }
  return true;
}

// A new database `archivo`, filled from `bytes` bytes of input: its pages
// are sized by what was read, so a pipe gives the database a file does.
int AbreNueva(BaseDatos& db, const char* archivo, uint64_t bytes) {
  if (!BorraArchivo(archivo)) {
    int e = errno;
    std::fprintf(stderr, "rovelink: %s: %s\n", archivo, std::strerror(e));
    return e;
  }
  if (int r = db.Crear(bytes); r != 0) {
    std::printf("db_create: %s\n", db_strerror(r));
    return r;
  }
  return db.Abrir(archivo);
}

// One of the two reports: the stored lines of a failed check, written
// under a provisional identity and named only when complete.
class Reporte {
 public:
  explicit Reporte(const char* ruta) : ruta_(ruta), salida_(ruta) {
    abierto_ = salida_.Crea();
    if (!abierto_) std::fprintf(stderr, "El fichero de salida no puede abrirse: %s\n", ruta);
  }
  Reporte(const Reporte&) = delete;
  Reporte& operator=(const Reporte&) = delete;

  // For two reports that name one regular file, which then holds `otro`'s
  // lines: from now on this one's lines are counted, not written, and
  // `otro`'s are written to both.
  void Refleja(Reporte& otro) {
    callado_ = true;
    otro.eco_ = this;
  }
  // Hands what is buffered to a FIFO or device now, so that lines of
  // another report written into it later never split one of these.
  void Entrega() {
    if (abierto_ && escrito_ && salida_.EsFlujo()) escrito_ = std::fflush(salida_.get()) == 0;
  }
  void Escribe(std::string_view linea) {
    ++lineas_;
    if (!callado_) Pon(linea);
    if (eco_ != nullptr) eco_->Pon(linea);
  }
  // Names the report. Whether the check failed: it has lines, or its report
  // could not be written (then nothing of it is left). A report that holds
  // another's lines fails on its own lines only.
  bool Cierra(const char* entrada1, const char* entrada2) {
    if (!abierto_) return true;
    const bool publicado = escrito_ && salida_.Publica({entrada1, entrada2});
    if (!publicado) std::fprintf(stderr, "El fichero de salida no puede escribirse: %s\n", ruta_);
    return lineas_ != 0 || (!publicado && !callado_);
  }

 private:
  void Pon(std::string_view linea) {
    if (abierto_ && escrito_)
      escrito_ = std::fwrite(linea.data(), 1, linea.size(), salida_.get()) == linea.size();
  }

  const char* ruta_;
  SalidaProvisional salida_;
  bool abierto_ = false;
  bool escrito_ = true;
  bool callado_ = false;
  Reporte* eco_ = nullptr;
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
      if (int r = cargaPadre.Pon(p.clave, p.dato); r != 0) return r;
      if (c < 0) sinHijo.Escribe(p.dato);
      clave.assign(p.clave);
      while ((hayP = padres.Siguiente(p)) && p.clave == clave) {
      }
    }
    if (c >= 0) {  // a child key: its first line, then every line
      if (int r = cargaHijo2.Pon(h.clave, h.dato); r != 0) return r;
      clave.assign(h.clave);
      do {
        ClaveConContador(clave, h.numero, conContador);
        if (int r = cargaHijo.Pon(conContador, h.dato); r != 0) return r;
        if (c > 0) ok = huerfanos.Agrega(conContador, h.dato, {}, h.numero);
      } while (ok && (hayH = hijos.Siguiente(h)) && h.clave == clave);
    }
  }
  for (const Ordenador* o : {&padres, &hijos, &huerfanos}) {
    if (o->Error() != 0) {
      InformaTemporal(o->Error());
      return o->Error();
    }
  }
  for (Cargador* carga : {&cargaPadre, &cargaHijo, &cargaHijo2})
    if (int r = carga->Vacia(); r != 0) return r;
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
    QuitaSalida(reportePadres);
    QuitaSalida(reporteHijos);
    if (conBases) {
      for (BaseDatos* db : {&padre, &hijo, &hijo2}) db->Cerrar();
      for (const char* archivo : {kPadre, kHijo, kHijo2}) BorraBase(archivo);
    }
    return 2;
  };
  try {
    if (PisaEntrada(archivoPadre, archivoHijo, reportePadres, reporteHijos)) return 2;
    // Reports of an earlier call must not outlive this one, however it
    // ends. Two names of one file keep holding one report.
    const bool mismoReporte = MismoReporte(reportePadres, reporteHijos);
    QuitaSalida(reportePadres);
    QuitaSalida(reporteHijos);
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
      InformaTemporal(padres.Error());
      return sinVerificar();
    }
    if (OrdenaArchivo(archivoHijo, columnasH, hijos, bytesHijo, leyendo) != 0) return sinVerificar();
    fase(Fase::kOrdenando);
    if (!hijos.Termina()) {
      InformaTemporal(hijos.Error());
      return sinVerificar();
    }
    if (AbreNueva(padre, kPadre, bytesPadre) != 0 || AbreNueva(hijo, kHijo, bytesHijo) != 0 ||
        AbreNueva(hijo2, kHijo2, bytesHijo) != 0)
      return sinVerificar();

    int32_t fallidas = 0;
    {
      // Children without parent, then parents without child: when both
      // reports name one file, it holds the second.
      Reporte sinPadre(reporteHijos);
      Reporte sinHijo(reportePadres);
      if (mismoReporte) sinPadre.Refleja(sinHijo);
      Ordenador huerfanos("", presupuesto / 4);
      fase(Fase::kCargando);
      if (Cruza(padres, hijos, padre, hijo, hijo2, sinHijo, huerfanos) != 0) return sinVerificar();
      sinHijo.Entrega();
      for (BaseDatos* db : {&padre, &hijo, &hijo2}) {
        if (int r = db->Cerrar(); r != 0) {
          std::fprintf(stderr, "DB->close: %s\n", db_strerror(r));
          return sinVerificar();
        }
      }
      fase(Fase::kEscribiendo);
      Registro r;
      while (huerfanos.Siguiente(r)) sinPadre.Escribe(r.dato);
      if (huerfanos.Error() != 0) {
        InformaTemporal(huerfanos.Error());
        return sinVerificar();
      }
      if (sinPadre.Cierra(archivoPadre, archivoHijo)) ++fallidas;
      if (sinHijo.Cierra(archivoPadre, archivoHijo)) ++fallidas;
    }
    return fallidas;
  } catch (const HiloNoIniciado& e) {
    std::fprintf(stderr, "rovelink: no se pudo iniciar un hilo: %s\n", e.code().message().c_str());
    return sinVerificar();
  } catch (...) {  // out of memory: nothing may cross into the caller
    return sinVerificar();
  }
}

}  // namespace zev::keycheck
