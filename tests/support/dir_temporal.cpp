#include "tests/support/dir_temporal.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <random>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/ruta_fs.h"

namespace fs = std::filesystem;

namespace zev::test {

DirTemporal::DirTemporal() {
#ifndef _WIN32
  std::string plantilla = (fs::temp_directory_path() / "zevtest.XXXXXX").string();
  if (mkdtemp(plantilla.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  ruta_ = plantilla;
#else
  // A name nobody took: create_directory fails on one that exists. In the
  // system's form, as the program writes paths.
  static std::mt19937_64 azar{std::random_device{}()};
  for (int intento = 0; intento < 100; ++intento) {
    const fs::path p = fs::temp_directory_path() / ("zevtest." + std::to_string(azar() % 1000000000));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      ruta_ = RutaDeFs(p);
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
#endif
}

namespace {

#ifndef _WIN32
// Gives the owner full rights on a folder the test made, so that its removal
// can enter and empty it. Only a folder itself changes: it is opened without
// following a link (a link to /proc/self/fd/0 would reach the file behind the
// test's input, the machine's null device say), and changed through that
// descriptor, never through a name another look could resolve elsewhere.
void AbreCarpeta(const std::string& carpeta) {
  const int fd = ::open(carpeta.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;  // a link, a file, or gone: nothing to open up
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IRWXU) != S_IRWXU) {
    // A descriptor opened with O_PATH takes no fchmod: its own /proc entry,
    // which leads to this very folder, does.
    const std::string propio = "/proc/self/fd/" + std::to_string(fd);
    ::chmod(propio.c_str(), (st.st_mode & 07777) | S_IRWXU);
  }
  ::close(fd);
}
#else
// Windows keeps no permission bits that could stop the removal.
void AbreCarpeta(const std::string&) {}
#endif

}  // namespace

DirTemporal::~DirTemporal() {
  std::error_code ec;
  AbreCarpeta(ruta_);
  // Read-only folders made by a test must not keep the tree alive. A file's
  // mode, which its removal does not need, is never touched.
  for (auto it = fs::recursive_directory_iterator(ruta_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    AbreCarpeta(it->path().string());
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
  // The program's names (CP1252 on Windows, where string() gives UTF-8).
  for (const auto& e : fs::directory_iterator(RutaFs(dir))) v.push_back(RutaDeFs(e.path().filename()));
  std::sort(v.begin(), v.end());
  return v;
}

int Ejecuta(const std::string& comando, std::string* salida) {
#ifndef _WIN32
  std::FILE* p = popen((comando + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (salida) *salida = out;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
#else
  // The commands are POSIX shell lines: the tests that run them skip on
  // Windows (ZEV_EXIGE_SHELL).
  if (salida) *salida = "no POSIX shell: " + comando;
  return -1;
#endif
}

}  // namespace zev::test
