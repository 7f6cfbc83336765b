#include "platform/entorno.h"

#include <filesystem>

#include "platform/ruta_fs.h"
#include "platform/so/archivos.h"
#include "platform/so/sistema.h"

namespace zev {

std::string DirectorioEjecutable() {
  const std::string ruta = so::RutaDelEjecutable();
  const auto p = ruta.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return ruta.substr(0, p);
}

std::string DirectorioDeTrabajo() {
  std::error_code ec;
  const std::filesystem::path actual = std::filesystem::current_path(ec);
  return ec ? "" : RutaDeFs(actual);
}

std::string UneRuta(const std::string& dir, const std::string& nombre) {
  if (dir.empty()) return nombre;
  bool barraDir = dir.back() == '/';
  bool barraNombre = !nombre.empty() && nombre.front() == '/';
  if (barraDir && barraNombre) return dir + nombre.substr(1);
  if (barraDir || barraNombre) return dir + nombre;
  std::string s;
  s.reserve(dir.size() + 1 + nombre.size());
  s += dir;
  s += '/';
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
