#include "keycheck/common/duplicados.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "keycheck/common/basedatos.h"
#include "keycheck/common/lineas.h"
#include "keycheck/common/ordenador.h"
#include "keycheck/common/repetidas.h"
#include "keycheck/common/salida_provisional.h"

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

// Returns the number of duplicate lines, or -1 (no output, no database).
long long CheckDuplicates(const std::string& entrada, const std::string& base, const std::string& salida,
                          const std::vector<int>& columnas, ObservadorFases* observador) {
  auto fase = [observador](Fase f) {
    if (observador != nullptr) observador->En(f);
  };
  ArchivoStdio in(std::fopen(entrada.c_str(), "rb"));
  if (in.get() == nullptr) {
    std::fputs("El fichero no puede abrirse \n", stdout);
    return -1;
  }
  if (MismoArchivo(entrada, base) || MismoArchivo(entrada, salida)) {
    std::fputs("El fichero de entrada no puede ser la base de datos ni la salida \n", stdout);
    return -1;
  }
  // A database left from an earlier run would report its keys as duplicates.
  if (!BorraArchivo(base)) {
    std::perror(base.c_str());
    QuitaSalida(salida);
    return -1;
  }
  BaseDatos db;
  DescartaBase descarte(db, base);
  SalidaProvisional out(salida);
  if (!out.Crea()) {
    std::fputs("El fichero de salida no puede abrirse \n", stdout);
    return -1;
  }
  // A failed run: the output goes at once, the database with its guard.
  auto falla = [&]() {
    out.Descarta();
    return -1;
  };
  auto fallaTemporal = [&](const std::string& directorio, int error) {
    std::fprintf(stderr, "dqvexe: fichero temporal en %s: %s\n",
                 directorio.empty() ? "." : directorio.c_str(), std::strerror(error));
    return falla();
  };

  // Only a regular file can be read again.
  struct stat st {};
  const bool regular = ::fstat(::fileno(in.get()), &st) == 0 && S_ISREG(st.st_mode);

  // Keys with their lines, sorted; the first line of a key (in input order)
  // goes to the database, in key order; later ones are duplicates, and
  // those a sorted run would hold twice are set aside as it is written.
  const std::string dir = std::filesystem::path(base).parent_path().string();
  const size_t presupuesto = PresupuestoOrden();
  // Most files hold few duplicate lines: a sixteenth of the sort's budget
  // is theirs, beside it.
  Repetidas repetidas(presupuesto / 16, dir, regular);
  Ordenador orden(dir, presupuesto, [&repetidas](const Registro& r) { repetidas.Agrega(r.numero, r.dato); });
  // The bytes read size the database's pages, as a file's size would: a
  // pipe gives the database the same file does.
  uint64_t bytes = 0;
  {
    // Records are numbered by their line in the file.
    fase(Fase::kLeyendo);
    bool ok = true;
    bool leido = RecorreLineas(in.get(), columnas,
                               [&](std::string_view linea, std::string_view clave, bool lleno, uint64_t n) {
                                 bytes += linea.size();
                                 if (!lleno) return true;  // no key: not a record
                                 return ok = orden.Agrega(clave, linea, {}, n);
                               });
    if (ok && !leido) {
      std::fputs("El fichero no puede leerse \n", stdout);
      return falla();
    }
    fase(Fase::kOrdenando);
    if (!ok || !orden.Termina()) return fallaTemporal(orden.Directorio(), orden.Error());
  }
  if (int r = db.Crear(bytes); r != 0) {
    std::fprintf(stderr, "db_create: %s\n", db_strerror(r));
    return falla();
  }
  if (db.Abrir(base) != 0) return falla();

  fase(Fase::kCargando);
  {
    Cargador carga(db);
    std::string anterior;
    bool primera = true;
    Registro reg;
    while (orden.Siguiente(reg)) {
      if (!primera && reg.clave == anterior) {
        repetidas.Agrega(reg.numero, reg.dato);
        continue;
      }
      primera = false;
      anterior.assign(reg.clave);
      if (carga.Pon(reg.clave, reg.dato) != 0) return falla();  // reported
    }
    if (orden.Error() != 0) return fallaTemporal(orden.Directorio(), orden.Error());
    if (carga.Vacia() != 0) return falla();
  }
  // The database is whole: its cache and the loader go before the
  // duplicates are written.
  const int cierre = db.Cerrar();
  const long long duplicados = repetidas.Cuenta();
  fase(Fase::kEscribiendo);
  if (repetidas.LeeOtraVez()) fase(Fase::kReleyendo);
  switch (repetidas.Escribe(in.get(), out.get())) {
    case Repetidas::Resultado::kEscritas:
      break;
    case Repetidas::Resultado::kFalloSalida:
      std::fputs("El fichero de salida no puede escribirse \n", stdout);
      return falla();
    case Repetidas::Resultado::kFalloLectura:
      std::fputs("El fichero no puede leerse \n", stdout);
      return falla();
    case Repetidas::Resultado::kCambio:
      std::fputs("El fichero cambió mientras se leía \n", stdout);
      return falla();
    case Repetidas::Resultado::kFalloTemporal:
      return fallaTemporal(repetidas.Directorio(), repetidas.Error());
  }
  if (!out.Publica({entrada})) {
    std::fputs("El fichero de salida no puede escribirse \n", stdout);
    return falla();
  }
  // The count is complete; a failed flush of the scratch database is
  // reported only, and the database removed.
  if (cierre != 0)
    std::fprintf(stderr, "DB->close: %s\n", db_strerror(cierre));
  else
    descarte.Conserva();
  std::printf("Dup=%lld", duplicados);
  return duplicados;
}

}  // namespace

int CorreDqvexe(int argc, char** argv, ObservadorFases* observador) {
  if (argc != 5) {
    std::fputs("Uso: dqvexe entrada base \"columnas\" salida\n", stderr);
    return -1;
  }
  // No output from an earlier run may outlive a run that fails, however
  // early; a path naming the input is never touched.
  if (!MismoArchivo(argv[1], argv[4])) QuitaSalida(argv[4]);
  std::vector<int> columnas;
  if (!ParseColumns(argv[3], columnas)) {
    std::fprintf(stderr, "Lista de columnas no válida: \"%s\"\n", argv[3]);
    return -1;
  }
  long long n;
  try {
    n = CheckDuplicates(argv[1], argv[2], argv[4], columnas, observador);
  } catch (const std::bad_alloc&) {
    std::fputs("dqvexe: memoria insuficiente\n", stderr);
    if (!MismoArchivo(argv[1], argv[4])) QuitaSalida(argv[4]);
    return -1;
  }
  return n < 0 ? -1 : static_cast<int>(std::min(n, kSalidaMaxima));
}

}  // namespace zev::keycheck
