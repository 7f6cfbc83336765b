// packparams <params source dir> <bin dir>
//
// Packs the plain parameter tables into the program directory. For each line
// "code|table|archive" of ParametrosZEV.txt the table is converted to CP1252
// with CR LF line ends, zipped alone and enciphered into <bin dir>/<archive>;
// then NANDINA.zip and, last, Prmtrs.zip with the index are written, so a
// Prmtrs.zip present means a complete set.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "comun/archivo_nuevo.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "platform/zipfile.h"

namespace fs = std::filesystem;

namespace {

struct Falla : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string LeeTodo(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) throw Falla("cannot read " + ruta.string());
  std::ostringstream s;
  s << f.rdbuf();
  if (f.bad()) throw Falla("cannot read " + ruta.string());
  return s.str();
}

void EscribeTodo(const fs::path& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) throw Falla("cannot write " + ruta.string());
}

// UTF-8 text with LF (or CR LF) line ends -> CP1252 with CR LF. Refuses text
// that does not survive the conversion, so no character turns into "?".
std::string ACp1252(const fs::path& ruta) {
  std::string utf8 = LeeTodo(ruta);
  if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);
  std::string salida;
  salida.reserve(utf8.size() + utf8.size() / 16);
  size_t inicio = 0;
  long nro = 0;
  while (inicio < utf8.size()) {
    ++nro;
    size_t fin = utf8.find('\n', inicio);
    const bool conFin = fin != std::string::npos;
    if (!conFin) fin = utf8.size();
    std::string_view linea(utf8.data() + inicio, fin - inicio);
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
    const std::string cp = zev::Utf8ToCp1252(linea);
    if (zev::Cp1252ToUtf8(cp) != linea)
      throw Falla(ruta.string() + ":" + std::to_string(nro) + ": text not representable in Windows-1252");
    if (cp.find('\r') != std::string::npos)
      throw Falla(ruta.string() + ":" + std::to_string(nro) + ": stray carriage return");
    salida += cp;
    salida += "\r\n";
    inicio = fin + 1;
  }
  return salida;
}

std::vector<std::string> Divide(const std::string& linea) {
  std::vector<std::string> campos;
  size_t inicio = 0;
  for (;;) {
    const size_t p = linea.find('|', inicio);
    if (p == std::string::npos) {
      campos.push_back(linea.substr(inicio));
      return campos;
    }
    campos.push_back(linea.substr(inicio, p - inicio));
    inicio = p + 1;
  }
}

// A bare file name: no folder part, nothing that leaves the target folder.
bool NombreSimple(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
         n.find('\\') == std::string::npos;
}

class DirTemporal {
 public:
  // A new folder of its own, under a hidden name no other has.
  DirTemporal() {
    const std::string base = fs::temp_directory_path().string();
    for (int intento = 0; intento < 100; ++intento) {
      const fs::path ruta = zev::RutaOculta(base);
      std::error_code ec;
      if (fs::create_directory(ruta, ec)) {
        fs::permissions(ruta, fs::perms::owner_all, ec);
        ruta_ = ruta;
        return;
      }
      if (ec) break;
    }
    throw Falla("cannot create a temporary folder");
  }
  ~DirTemporal() {
    std::error_code ec;
    fs::remove_all(ruta_, ec);
  }
  const fs::path& Ruta() const { return ruta_; }

 private:
  fs::path ruta_;
};

// Zips the files of `tmp` named in `nombres` into `zip`.
void Zipea(const fs::path& zip, const fs::path& tmp, const std::vector<std::string>& nombres) {
  std::vector<std::string> rutas;
  for (const auto& n : nombres) rutas.push_back((tmp / n).string());
  if (!zev::ZipCrea(zip.string(), rutas, 3)) throw Falla("cannot create " + zip.string());
}

void Empaqueta(const fs::path& fuente, const fs::path& bin) {
  const fs::path indice = fuente / "ParametrosZEV.txt";
  const std::string indiceCp = ACp1252(indice);

  std::error_code ec;
  fs::create_directories(bin, ec);
  if (ec) throw Falla("cannot create " + bin.string() + ": " + ec.message());

  DirTemporal tmp;
  std::set<std::string> codigos, archivos;
  std::istringstream lineas(LeeTodo(indice));
  std::string linea;
  long nro = 0;
  while (std::getline(lineas, linea)) {
    ++nro;
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    const std::string donde = indice.string() + ":" + std::to_string(nro) + ": ";
    const auto campos = Divide(linea);
    if (campos.size() < 3) throw Falla(donde + "expected \"code|table|archive\"");
    const std::string& codigo = campos[0];
    const std::string& tabla = campos[1];
    const std::string& archivo = campos[2];
    if (codigo.size() != 3 || codigo.find_first_not_of("0123456789") != std::string::npos)
      throw Falla(donde + "set code must be three digits");
    if (!codigos.insert(codigo).second) throw Falla(donde + "set code " + codigo + " repeated");
    if (!NombreSimple(tabla) || !NombreSimple(archivo)) throw Falla(donde + "names must be bare file names");
    if (!archivos.insert(archivo).second) throw Falla(donde + "archive " + archivo + " repeated");
    if (archivo == "Prmtrs.zip" || archivo == "NANDINA.zip" || archivo == "tp.zip")
      throw Falla(donde + "archive name " + archivo + " is reserved");

    // Each set gets a folder of its own: two sets may pack the same table.
    const fs::path dirSet = tmp.Ruta() / codigo;
    fs::create_directory(dirSet, ec);
    if (ec) throw Falla("cannot create " + dirSet.string() + ": " + ec.message());
    EscribeTodo(dirSet / tabla, ACp1252(fuente / tabla));
    const fs::path zip = dirSet / "set.zip";
    Zipea(zip, dirSet, {tabla});
    const fs::path destino = bin / archivo;
    if (zev::aes_enc_file(zip.string(), destino.string(), "E", zev::kClave) != 0)
      throw Falla("cannot encipher " + destino.string());
  }
  if (codigos.empty()) throw Falla(indice.string() + ": no parameter sets");

  EscribeTodo(tmp.Ruta() / "NANDINA.txt", ACp1252(fuente / "NANDINA.txt"));
  Zipea(bin / "NANDINA.zip", tmp.Ruta(), {"NANDINA.txt"});

  EscribeTodo(tmp.Ruta() / "ParametrosZEV.txt", indiceCp);
  Zipea(bin / "Prmtrs.zip", tmp.Ruta(), {"ParametrosZEV.txt"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: packparams <params source dir> <bin dir>\n";
    return 2;
  }
  try {
    // No stale index may survive a failed run.
    std::error_code ec;
    fs::remove(fs::path(argv[2]) / "Prmtrs.zip", ec);
    Empaqueta(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "packparams: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
