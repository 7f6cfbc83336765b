#include "platform/entorno.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace zev {

std::string DirectorioEjecutable() {
  std::vector<char> buf(1024);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return ".";
    if (static_cast<size_t>(n) < buf.size()) {
      std::string ruta(buf.data(), static_cast<size_t>(n));
      auto p = ruta.find_last_of('/');
      if (p == std::string::npos) return ".";
      if (p == 0) return "/";
      return ruta.substr(0, p);
    }
    if (buf.size() >= (1u << 20)) return ".";
    buf.resize(buf.size() * 2);  // the link may have been cut: try a larger buffer
  }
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
  struct stat st {};
  return !ruta.empty() && ::stat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ExisteDirectorio(const std::string& ruta) {
  struct stat st {};
  return !ruta.empty() && ::stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const Reloj& Entorno::RelojActivo() const { return RelojOSistema(reloj); }

}  // namespace zev
