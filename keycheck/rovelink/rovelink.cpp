#include "keycheck/rovelink/rovelink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "keycheck/common/basedatos.h"
#include "keycheck/common/lineas.h"
#include "keycheck/common/lote.h"

namespace {

using zev::keycheck::BaseDatos;
using zev::keycheck::BorraArchivo;
using zev::keycheck::ConstructorClave;
using zev::keycheck::kSeparadorClave;
using zev::keycheck::LectorCrudo;
using zev::keycheck::Lote;
using zev::keycheck::MismoArchivo;
using zev::keycheck::SinFinDeLinea;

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

// Calls poner(key, stored line, line counter) for every line of the file that
// is not blank, batch by batch in key order (file order within a key); the
// stored line ends in a line end ("\r\n" added to a last line without one).
// Stops at the first non-zero result of poner and returns it; 0 at the end
// of the file; an errno code when the file cannot be read.
template <class F>
int CargaArchivo(const char* ruta, const std::vector<int>& columnas, F&& poner) {
  std::FILE* f = std::fopen(ruta, "rb");
  if (f == nullptr) {
    int e = errno;
    std::fprintf(stderr, "El fichero no puede abrirse: %s\n", ruta);
    return e != 0 ? e : EIO;
  }
  LectorCrudo lector(f);
  ConstructorClave constructor(columnas);
  Lote lote;
  auto procesa = [&]() {
    int r = lote.EnOrden([&](size_t i) { return poner(lote.Clave(i), lote.Linea(i), lote.Numero(i)); });
    lote.Vacia();
    return r;
  };
  std::string clave;
  std::string_view linea;
  long long contador = 0;
  int r = 0;
  while (r == 0 && lector.Leer(linea)) {
    std::string_view contenido = SinFinDeLinea(linea);
    long long n = contador++;
    if (contenido.empty()) continue;
    constructor.Armar(contenido, clave);
    lote.Agrega(clave, linea, n, linea.back() == '\n' ? "" : "\r\n");
    if (lote.Lleno()) r = procesa();
  }
  if (r == 0) r = procesa();
  if (r == 0 && lector.Error()) {
    std::fprintf(stderr, "El fichero no puede leerse: %s\n", ruta);
    r = EIO;
  }
  std::fclose(f);
  return r;
}

// Stores unless the key exists; a key already there is not an error.
int PonPrimero(BaseDatos& db, std::string_view clave, std::string_view linea) {
  int r = db.Poner(clave, linea);
  if (r == DB_KEYEXIST) return 0;
  if (r != 0) db.Informa(r, "DB->put");
  return r;
}

int AbreNueva(BaseDatos& db, const char* archivo) {
  if (!BorraArchivo(archivo)) {
    int e = errno;
    std::fprintf(stderr, "rovelink: %s: %s\n", archivo, std::strerror(e));
    return e;
  }
  if (int r = db.Crear(); r != 0) {
    std::printf("db_create: %s\n", db_strerror(r));
    return r;
  }
  return db.Abrir(archivo);
}

// Each loader returns 0, or the first failure.
int LoadParent(const char* archivo, const std::vector<int>& columnas) {
  BaseDatos padre;
  int r = AbreNueva(padre, kPadre);
  if (r == 0) {
    r = CargaArchivo(archivo, columnas, [&](std::string_view clave, std::string_view linea, long long) {
      return PonPrimero(padre, clave, linea);
    });
  }
  int rc = padre.Cerrar();
  return r != 0 ? r : rc;
}

int LoadChild(const char* archivo, const std::vector<int>& columnas) {
  BaseDatos hijo;
  BaseDatos hijo2;
  int r = AbreNueva(hijo, kHijo);
  if (r == 0) r = AbreNueva(hijo2, kHijo2);
  if (r == 0) {
    std::string conContador;
    char numero[24];
    r = CargaArchivo(archivo, columnas, [&](std::string_view clave, std::string_view linea, long long n) {
      if (int p = PonPrimero(hijo2, clave, linea); p != 0) return p;
      // The counter keeps every child line; "|" cannot occur in a key field,
      // so the key is everything before the last "|".
      int largo = std::snprintf(numero, sizeof numero, "%08lld", n);
      conContador.assign(clave);
      conContador += kSeparadorClave;
      conContador.append(numero, static_cast<size_t>(largo));
      int p = hijo.Poner(conContador, linea);
      if (p != 0) hijo.Informa(p, "DB->put");
      return p;
    });
  }
  int rc = hijo.Cerrar();
  int rc2 = hijo2.Cerrar();
  return r != 0 ? r : rc != 0 ? rc : rc2;
}

// Writes to `reporte` every line of `recorrida` (in key order) whose key is
// not in `consultada`; with `conContador` the stored key ends in "|" and a
// line counter, which the lookup leaves out. Returns the number of lines
// written, or -1 when the check could not be made (the report then removed).
long long ReportaSinPareja(const char* reporte, const char* recorrida, const char* consultada,
                           bool conContador) {
  BaseDatos origen;
  BaseDatos destino;
  int r = origen.Crear();
  if (r == 0) r = destino.Crear();
  if (r != 0) {
    std::printf("db_create: %s\n", db_strerror(r));
    BorraArchivo(reporte);
    return -1;
  }
  std::FILE* out = std::fopen(reporte, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "El fichero de salida no puede abrirse: %s\n", reporte);
    return -1;
  }
  r = origen.Abrir(recorrida);
  if (r == 0) r = destino.Abrir(consultada);
  long long lineas = 0;
  bool escrito = true;
  if (r == 0) {
    r = origen.Recorre([&](std::string_view clave, std::string_view linea) {
      if (conContador) clave = clave.substr(0, clave.rfind(kSeparadorClave));
      int b = destino.Busca(clave);
      if (b == 0) return true;
      if (b != DB_NOTFOUND) {
        destino.Informa(b, "DB->get");
        return false;
      }
      ++lineas;
      escrito = std::fwrite(linea.data(), 1, linea.size(), out) == linea.size();
      return escrito;
    });
    if (r != 0 && r != -1) origen.Informa(r, "DBcursor->get");
  }
  bool cerrado = std::fclose(out) == 0;
  if (r != 0 || !escrito || !cerrado) {
    if (!escrito || !cerrado) std::fprintf(stderr, "El fichero de salida no puede escribirse: %s\n", reporte);
    BorraArchivo(reporte);
    return -1;
  }
  return lineas;
}

// True when a report or a database would replace one of the inputs.
bool PisaEntrada(const char* padre, const char* hijo, const char* reporte1, const char* reporte2) {
  for (const char* entrada : {padre, hijo}) {
    for (const char* destino : {reporte1, reporte2, kPadre, kHijo, kHijo2}) {
      if (MismoArchivo(entrada, destino)) {
        std::fprintf(stderr, "rovelink: %s no puede reemplazarse\n", entrada);
        return true;
      }
    }
  }
  return false;
}

// Children without parent.
long long CheckOrphans(const char* reporte) { return ReportaSinPareja(reporte, kHijo, kPadre, true); }

// Parents without child.
long long CheckChildless(const char* reporte) {
  return ReportaSinPareja(reporte, kPadre, kHijo2, false);
}

}  // namespace

extern "C" int32_t RovCheckData(const char* archivoPadre, const char* archivoHijo,
                                const char* columnasPadre, const char* columnasHijo,
                                const char* reportePadres, const char* reporteHijos) {
  if (archivoPadre == nullptr || archivoHijo == nullptr || reportePadres == nullptr || reporteHijos == nullptr)
    return 2;
  // No check made: no report may remain to be read as a passed one.
  auto sinVerificar = [&]() {
    BorraArchivo(reportePadres);
    BorraArchivo(reporteHijos);
    return 2;
  };
  try {
    if (PisaEntrada(archivoPadre, archivoHijo, reportePadres, reporteHijos)) return 2;
    std::vector<int> padres;
    std::vector<int> hijos;
    if (!ParseKeyList(columnasPadre, padres) || !ParseKeyList(columnasHijo, hijos)) return sinVerificar();
    if (LoadParent(archivoPadre, padres) != 0) return sinVerificar();
    if (LoadChild(archivoHijo, hijos) != 0) return sinVerificar();
    int32_t fallidas = 0;
    if (CheckOrphans(reporteHijos) != 0) ++fallidas;
    if (CheckChildless(reportePadres) != 0) ++fallidas;
    return fallidas;
  } catch (...) {  // out of memory: nothing may cross into the caller
    return sinVerificar();
  }
}
