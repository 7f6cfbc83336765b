// dqvexe entrada base "columnas" salida
//
// Finds duplicate keys in a "|"-separated data file. The lines are sorted by
// the key built from the chosen columns (in memory, past a budget through
// temporary runs beside the database); the first line of each key in input
// order is stored in a btree file, in key order, and every later line with
// that key is copied, as read, to the output, in input order (kept in
// memory, or past a share of the budget read again from the input, which
// must not change meanwhile). Prints "Dup=n" and ends with n (capped at
// 254), or with -1 when the run cannot be done, and then leaves no output
// file, so that a failed run never reads as "no duplicates". The output gets
// its name only when it is complete, so a run that is killed leaves none
// either; a failed run leaves no database.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "keycheck/common/basedatos.h"
#include "keycheck/common/lineas.h"
#include "keycheck/common/ordenador.h"

namespace {

using zev::keycheck::BaseDatos;
using zev::keycheck::BorraArchivo;
using zev::keycheck::BorraBase;
using zev::keycheck::Cargador;
using zev::keycheck::MismoArchivo;
using zev::keycheck::Ordenador;
using zev::keycheck::PresupuestoOrden;
using zev::keycheck::RecorreLineas;
using zev::keycheck::Registro;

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

class Archivo {
 public:
  explicit Archivo(std::FILE* f) : f_(f) {}
  ~Archivo() { Cerrar(); }
  Archivo(const Archivo&) = delete;
  Archivo& operator=(const Archivo&) = delete;
  std::FILE* get() const { return f_; }
  bool Cerrar() {
    bool ok = f_ == nullptr || std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
  }

 private:
  std::FILE* f_;
};

// The output, written under a temporary identity in its folder and given
// its name by Publica once complete. An unnamed file (O_TMPFILE) needs no
// removal, whatever ends the run; where the file system has none, a hidden
// named one is removed on every way out that runs code.
class SalidaProvisional {
 public:
  explicit SalidaProvisional(std::string salida) : salida_(std::move(salida)) {}
  ~SalidaProvisional() { Descarta(); }
  SalidaProvisional(const SalidaProvisional&) = delete;
  SalidaProvisional& operator=(const SalidaProvisional&) = delete;

  // Creates the file in the output's folder; false when it cannot be made,
  // or when the output names a directory.
  bool Crea() {
    struct stat st;
    if (::stat(salida_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    int fd = ::open(Carpeta().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      for (int intento = 0; fd < 0 && intento < kIntentos; ++intento) {
        nombre_ = NombreOculto();
        fd = ::open(nombre_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
      }
      if (fd < 0) nombre_.clear();
    }
    if (fd < 0) return false;
    f_ = ::fdopen(fd, "wb");
    if (f_ == nullptr) {
      ::close(fd);
      Descarta();
      return false;
    }
    return true;
  }
  std::FILE* get() const { return f_; }

  // Writes out what is buffered and gives the file the output's name,
  // replacing a file that took it since the start unless it is `intocable`.
  // False when the file cannot be written or named: then nothing is left.
  bool Publica(const std::string& intocable) {
    bool ok = std::fflush(f_) == 0 && !std::ferror(f_);
    if (!nombre_.empty()) {
      ok = Cierra() && ok && !MismoArchivo(intocable, salida_) &&
           std::rename(nombre_.c_str(), salida_.c_str()) == 0;
      if (ok) nombre_.clear();
      return ok;
    }
    ok = ok && Enlaza(intocable);
    if (!Cierra() && ok) {
      BorraArchivo(salida_);
      ok = false;
    }
    return ok;
  }

  // Drops the file unless it has the output's name.
  void Descarta() {
    Cierra();
    if (!nombre_.empty()) BorraArchivo(nombre_);
    nombre_.clear();
  }

 private:
  static constexpr int kIntentos = 100;

  bool Cierra() {
    bool ok = f_ == nullptr || std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
  }
  std::string Carpeta() const {
    const size_t barra = salida_.rfind('/');
    return barra == std::string::npos ? "." : barra == 0 ? "/" : salida_.substr(0, barra);
  }
  // ".<output name>.<hex digits>" beside the output, new on every call.
  std::string NombreOculto() const {
    static unsigned contador = 0;
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    unsigned long long v = (static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
                           (static_cast<unsigned long long>(::getpid()) << 8) ^ ++contador;
    std::string sufijo;
    for (int i = 0; i < 12; ++i, v >>= 4) sufijo += "0123456789abcdef"[v & 15];
    const size_t barra = salida_.rfind('/');
    const size_t nombre = barra == std::string::npos ? 0 : barra + 1;
    return salida_.substr(0, nombre) + "." + salida_.substr(nombre) + "." + sufijo;
  }
  // Links the unnamed file as the output; when a file has taken the name,
  // under a hidden name first, then over it.
  bool Enlaza(const std::string& intocable) {
    const int fd = ::fileno(f_);
    auto enlaza = [fd](const std::string& destino) {
      const std::string propio = "/proc/self/fd/" + std::to_string(fd);
      if (::linkat(AT_FDCWD, propio.c_str(), AT_FDCWD, destino.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      // No /proc: the descriptor itself, where the process may.
      return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, destino.c_str(), AT_EMPTY_PATH) == 0;
    };
    if (enlaza(salida_)) return true;
    if (errno != EEXIST || MismoArchivo(intocable, salida_)) return false;
    for (int intento = 0; intento < kIntentos; ++intento) {
      const std::string oculto = NombreOculto();
      if (enlaza(oculto)) {
        if (std::rename(oculto.c_str(), salida_.c_str()) == 0) return true;
        BorraArchivo(oculto);
        return false;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  std::string salida_;
  std::string nombre_;  // the named file, empty for an unnamed one
  std::FILE* f_ = nullptr;
};

// Closes and removes the run's database, and its provisional name, unless
// the run keeps it.
class DescartaBase {
 public:
  DescartaBase(BaseDatos& db, const std::string& ruta) : db_(db), ruta_(ruta) {}
  ~DescartaBase() {
    if (conservar_) return;
    db_.Cerrar();
    BorraBase(ruta_);
  }
  DescartaBase(const DescartaBase&) = delete;
  DescartaBase& operator=(const DescartaBase&) = delete;
  void Conserva() { conservar_ = true; }

 private:
  BaseDatos& db_;
  const std::string& ruta_;
  bool conservar_ = false;
};

// The duplicate lines, to be written in input order. While they fit in
// their budget their bytes are kept; past it only their line numbers are
// (a bit a line), and the lines are read again from the input at the end.
// Either way no disk is needed for them.
class Repetidas {
 public:
  explicit Repetidas(size_t presupuesto) : presupuesto_(presupuesto) {}

  void Agrega(uint64_t linea, std::string_view texto) {
    ++cuenta_;
    if (!soloMarcas_ && bytes_.size() + texto.size() + (lineas_.size() + 1) * sizeof(Linea) > presupuesto_) {
      // Past the budget: numbers only.
      for (const Linea& l : lineas_) Marca(l.numero);
      std::vector<Linea>().swap(lineas_);
      std::string().swap(bytes_);
      soloMarcas_ = true;
    }
    if (soloMarcas_) {
      Marca(linea);
      return;
    }
    if (lineas_.empty()) {  // reserved, touched only as it fills
      lineas_.reserve(presupuesto_ / sizeof(Linea));
      bytes_.reserve(presupuesto_);
    }
    lineas_.push_back({linea, bytes_.size(), texto.size()});
    bytes_.append(texto);
  }
  long long Cuenta() const { return cuenta_; }
  // Whether Escribe reads the input again.
  bool Relee() const { return soloMarcas_; }

  // Writes the lines to `out` in input order; `in` is the input, read again
  // from its start when only the numbers were kept. False when a write or
  // that reading fails.
  bool Escribe(std::FILE* in, std::FILE* out) {
    if (!soloMarcas_) {
      std::sort(lineas_.begin(), lineas_.end(),
                [](const Linea& a, const Linea& b) { return a.numero < b.numero; });
      for (const Linea& l : lineas_) {
        if (std::fwrite(bytes_.data() + l.inicio, 1, l.largo, out) != l.largo) return false;
      }
      return true;
    }
    if (std::fseek(in, 0, SEEK_SET) != 0) return false;
    zev::keycheck::LectorCrudo lector(in);
    std::string_view linea;
    long long faltan = cuenta_;
    for (uint64_t n = 0; faltan > 0 && lector.Leer(linea); ++n) {
      if (!Marcada(n)) continue;
      if (std::fwrite(linea.data(), 1, linea.size(), out) != linea.size()) return false;
      --faltan;
    }
    return faltan == 0 && !lector.Error();
  }

 private:
  struct Linea {
    uint64_t numero;
    size_t inicio;
    size_t largo;
  };
  // Bits of 2^19 lines (64 KiB), made as the first of their lines is marked.
  static constexpr uint64_t kLineasTramo = uint64_t{1} << 19;

  void Marca(uint64_t n) {
    const uint64_t t = n / kLineasTramo;
    if (t >= tramos_.size()) tramos_.resize(t + 1);
    if (!tramos_[t]) tramos_[t] = std::make_unique<uint64_t[]>(kLineasTramo / 64);
    tramos_[t][(n % kLineasTramo) / 64] |= uint64_t{1} << (n % 64);
  }
  bool Marcada(uint64_t n) const {
    const uint64_t t = n / kLineasTramo;
    return t < tramos_.size() && tramos_[t] && (tramos_[t][(n % kLineasTramo) / 64] >> (n % 64) & 1) != 0;
  }

  size_t presupuesto_;
  long long cuenta_ = 0;
  bool soloMarcas_ = false;
  std::vector<Linea> lineas_;
  std::string bytes_;
  std::vector<std::unique_ptr<uint64_t[]>> tramos_;
};

// What identifies the input's contents: a second reading must find them as
// the first one did.
struct Huella {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t tamano = -1;
  int64_t mtime = 0;  // nanoseconds
  int64_t ctime = 0;
  bool operator==(const Huella&) const = default;
};

Huella HuellaDe(std::FILE* f) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0) return {};
  auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  return {st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

// Returns the number of duplicate lines, or -1 (no output, no database).
long long CheckDuplicates(const std::string& entrada, const std::string& base, const std::string& salida,
                          const std::vector<int>& columnas) {
  Archivo in(std::fopen(entrada.c_str(), "rb"));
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
    BorraArchivo(salida);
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

  const Huella huella = HuellaDe(in.get());
  if (int r = db.Crear(huella.tamano > 0 ? static_cast<uint64_t>(huella.tamano) : 0); r != 0) {
    std::fprintf(stderr, "db_create: %s\n", db_strerror(r));
    return falla();
  }
  if (db.Abrir(base) != 0) return falla();

  // Keys with their lines, sorted; the first line of a key (in input order)
  // goes to the database, in key order; later ones are duplicates, and
  // those a sorted run would hold twice are set aside as it is written.
  const std::string dir = std::filesystem::path(base).parent_path().string();
  const size_t presupuesto = PresupuestoOrden();
  // They share the memory with the sort: little of it, as most files hold
  // few; past it the input is read again.
  Repetidas repetidas(presupuesto / 16);
  Ordenador orden(dir, presupuesto, [&repetidas](const Registro& r) { repetidas.Agrega(r.numero, r.dato); });
  auto fallaTemporal = [&](const Ordenador& o) {
    std::fprintf(stderr, "dqvexe: fichero temporal en %s: %s\n",
                 o.Directorio().empty() ? "." : o.Directorio().c_str(), std::strerror(o.Error()));
    return falla();
  };
  {
    // Records are numbered by their line in the file.
    bool ok = true;
    bool leido = RecorreLineas(in.get(), columnas,
                               [&](std::string_view linea, std::string_view clave, bool lleno, uint64_t n) {
                                 if (!lleno) return true;  // no key: not a record
                                 return ok = orden.Agrega(clave, linea, {}, n);
                               });
    if (ok && !leido) {
      std::fputs("El fichero no puede leerse \n", stdout);
      return falla();
    }
    if (!ok || !orden.Termina()) return fallaTemporal(orden);
  }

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
  if (orden.Error() != 0) return fallaTemporal(orden);
  if (carga.Vacia() != 0) return falla();
  const long long duplicados = repetidas.Cuenta();
  // Read again, the input must be as it was read first.
  const bool escrito = repetidas.Escribe(in.get(), out.get());
  if (repetidas.Relee() && ((!escrito && !std::ferror(out.get())) || !(HuellaDe(in.get()) == huella))) {
    std::fputs("El fichero no puede leerse \n", stdout);
    return falla();
  }
  if (!out.Publica(entrada)) {
    std::fputs("El fichero de salida no puede escribirse \n", stdout);
    return falla();
  }
  // The count is complete; a failed flush of the scratch database is
  // reported only, and the database removed.
  if (int r = db.Cerrar(); r != 0)
    std::fprintf(stderr, "DB->close: %s\n", db_strerror(r));
  else
    descarte.Conserva();
  std::printf("Dup=%lld", duplicados);
  return duplicados;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("Uso: dqvexe entrada base \"columnas\" salida\n", stderr);
    return -1;
  }
  // No output from an earlier run may outlive a run that fails, however
  // early; a path naming the input is never removed.
  if (!MismoArchivo(argv[1], argv[4])) BorraArchivo(argv[4]);
  std::vector<int> columnas;
  if (!ParseColumns(argv[3], columnas)) {
    std::fprintf(stderr, "Lista de columnas no válida: \"%s\"\n", argv[3]);
    return -1;
  }
  long long n;
  try {
    n = CheckDuplicates(argv[1], argv[2], argv[4], columnas);
  } catch (const std::bad_alloc&) {
    std::fputs("dqvexe: memoria insuficiente\n", stderr);
    if (!MismoArchivo(argv[1], argv[4])) BorraArchivo(argv[4]);
    return -1;
  }
  return n < 0 ? -1 : static_cast<int>(std::min(n, kSalidaMaxima));
}
