// dqvexe entrada base "columnas" salida
//
// Finds duplicate keys in a "|"-separated data file: every line is stored in
// a btree file under the key built from the chosen columns; a line whose key
// is already stored is copied, as read, to the output. Prints "Dup=n" and
// ends with n (capped at 254), or with -1 when the run cannot be done, and
// then leaves no output file, so that a failed run never reads as "no
// duplicates".
#include <algorithm>
#include <cstdio>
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
using zev::keycheck::LectorCrudo;
using zev::keycheck::Lote;
using zev::keycheck::MismoArchivo;
using zev::keycheck::SinFinDeLinea;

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
  if (!texto.empty() && texto.back() == ',') texto.remove_suffix(1);
  else if (texto.empty()) return false;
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

// Returns the number of duplicate lines, or -1 (the output file removed).
long long CheckDuplicates(const std::string& entrada, const std::string& base,
                          const std::string& salida, const std::vector<int>& columnas) {
  Archivo in(std::fopen(entrada.c_str(), "rb"));
  if (in.get() == nullptr) {
    std::fputs("El fichero no puede abrirse \n", stdout);
    BorraArchivo(salida);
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
  Archivo out(std::fopen(salida.c_str(), "wb"));
  if (out.get() == nullptr) {
    std::fputs("El fichero de salida no puede abrirse \n", stdout);
    return -1;
  }
  auto falla = [&]() {
    out.Cerrar();
    BorraArchivo(salida);
    return -1;
  };

  BaseDatos db;
  if (int r = db.Crear(); r != 0) {
    std::fprintf(stderr, "db_create: %s\n", db_strerror(r));
    return falla();
  }
  if (db.Abrir(base) != 0) return falla();

  LectorCrudo lector(in.get());
  ConstructorClave constructor(columnas);
  Lote lote;
  std::vector<char> repetida;
  std::string clave;
  std::string_view linea;
  long long duplicados = 0;
  // Puts the batch in key order, then writes its duplicates in file order.
  auto procesa = [&]() {
    repetida.assign(lote.Tamano(), 0);
    int r = lote.EnOrden([&](size_t i) {
      int p = db.Poner(lote.Clave(i), lote.Linea(i));
      if (p == DB_KEYEXIST) {
        repetida[i] = 1;
        return 0;
      }
      if (p != 0) db.Informa(p, "DB->put");
      return p;
    });
    if (r != 0) return false;
    for (size_t i = 0; i < lote.Tamano(); ++i) {
      if (!repetida[i]) continue;
      std::string_view l = lote.Linea(i);
      if (std::fwrite(l.data(), 1, l.size(), out.get()) != l.size()) return false;
      ++duplicados;
    }
    lote.Vacia();
    return true;
  };
  bool ok = true;
  while (ok && lector.Leer(linea)) {
    if (!constructor.Armar(SinFinDeLinea(linea), clave)) continue;  // no key: not a record
    lote.Agrega(clave, linea, 0);
    if (lote.Lleno()) ok = procesa();
  }
  if (ok) ok = procesa();
  if (!ok && !std::ferror(out.get())) return falla();  // put failure, already reported
  if (lector.Error()) {
    std::fputs("El fichero no puede leerse \n", stdout);
    return falla();
  }
  if (std::ferror(out.get()) || !out.Cerrar()) {
    std::fputs("El fichero de salida no puede escribirse \n", stdout);
    return falla();
  }
  // The count is complete; a failed flush of the scratch database is reported only.
  if (int r = db.Cerrar(); r != 0) std::fprintf(stderr, "DB->close: %s\n", db_strerror(r));
  std::printf("Dup=%lld", duplicados);
  return duplicados;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("Uso: dqvexe entrada base \"columnas\" salida\n", stderr);
    return -1;
  }
  std::vector<int> columnas;
  if (!ParseColumns(argv[3], columnas)) {
    std::fprintf(stderr, "Lista de columnas no válida: \"%s\"\n", argv[3]);
    return -1;
  }
  long long n = CheckDuplicates(argv[1], argv[2], argv[4], columnas);
  return n < 0 ? -1 : static_cast<int>(std::min(n, kSalidaMaxima));
}
