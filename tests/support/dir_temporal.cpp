#include "tests/support/dir_temporal.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace zev::test {

DirTemporal::DirTemporal() {
  std::string plantilla = (fs::temp_directory_path() / "zevtest.XXXXXX").string();
  if (mkdtemp(plantilla.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  ruta_ = plantilla;
}

DirTemporal::~DirTemporal() {
  std::error_code ec;
  auto abre = [](const char* carpeta) {
    struct stat st {};
    if (::lstat(carpeta, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IRWXU) != S_IRWXU)
      ::chmod(carpeta, (st.st_mode & 07777) | S_IRWXU);
  };
  abre(ruta_.c_str());
  // Read-only folders made by a test must not keep the tree alive. Only
  // what the folder holds itself changes: a link is never followed (a link
  // to /proc/self/fd/0 would reach the file behind the test's input), nor
  // is a file's mode, which its removal does not need, touched.
  for (auto it = fs::recursive_directory_iterator(ruta_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    abre(it->path().c_str());
  fs::remove_all(ruta_, ec);
}

void EscribeArchivo(const std::string& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + ruta);
}

std::string LeeArchivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + ruta);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> Listado(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

int Ejecuta(const std::string& comando, std::string* salida) {
  std::FILE* p = popen((comando + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (salida) *salida = out;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace zev::test
