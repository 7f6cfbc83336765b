#include "platform/entorno.h"

#include <algorithm>
#include <filesystem>

#include "platform/ruta_fs.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/archivos.h"
#include "platform/so/sistema.h"

namespace zev {

std::string DirectorioEjecutable() {
  std::string ruta = so::RutaDelEjecutable();
  // In the system's form: the paths made from it are written with its
  // separator.
  std::replace_if(ruta.begin(), ruta.end(), EsSeparador, kSeparador);
  const auto p = UltimoSeparador(ruta);
  if (p == std::string::npos) return ".";
  if (p < LargoDeRaiz(ruta)) return ruta.substr(0, p + 1);  // a root keeps its separator
  return ruta.substr(0, p);
}

std::string DirectorioDeTrabajo() {
  std::error_code ec;
  const std::filesystem::path actual = std::filesystem::current_path(ec);
  return ec ? "" : RutaDeFs(actual);
}

std::string UneRuta(const std::string& dir, const std::string& nombre) {
  if (dir.empty()) return nombre;
  const bool barraDir = TerminaEnSeparador(dir);
  const bool barraNombre = !nombre.empty() && EsSeparador(nombre.front());
  if (barraDir && barraNombre) return dir + nombre.substr(1);
  // "C:" names that drive's working folder: "C:x" is in it, "C:\x" is not.
  if (barraDir || barraNombre || (dir.size() == 2 && LargoDeRaiz(dir) == 2)) return dir + nombre;
  std::string s;
  s.reserve(dir.size() + 1 + nombre.size());
  s += dir;
  s += kSeparador;
  s += nombre;
  return s;
}

bool ExisteArchivo(const std::string& ruta) {
  so::Ficha f;
  return !ruta.empty() && so::FichaEn(ruta.c_str(), f, true) == 0 && f.tipo == so::Tipo::kArchivo;
}

bool ExisteDirectorio(const std::string& ruta) {
  so::Ficha f;
  return !ruta.empty() && so::FichaEn(ruta.c_str(), f, true) == 0 && f.tipo == so::Tipo::kCarpeta;
}

const Reloj& Entorno::RelojActivo() const { return RelojOSistema(reloj); }

}  // namespace zev
