// A fresh temporary directory, removed with everything in it at the end of
// the test.
#pragma once
#include <string>
#include <vector>

#include "tests/support/ruta_nativa.h"

namespace zev::test {

class DirTemporal {
 public:
  DirTemporal();
  ~DirTemporal();
  DirTemporal(const DirTemporal&) = delete;
  DirTemporal& operator=(const DirTemporal&) = delete;

  // The folder in the system's form ("C:\...\zevtest.N" on Windows).
  const std::string& Ruta() const { return ruta_; }
  // A path inside it; `nombre` is written with "/", the path with the
  // system's separator, as the program joins paths.
  std::string operator/(const std::string& nombre) const { return ruta_ + kSeparador + Nativa(nombre); }

 private:
  std::string ruta_;
};

// Writes / reads a whole file as bytes.
void EscribeArchivo(const std::string& ruta, const std::string& bytes);
std::string LeeArchivo(const std::string& ruta);
// Names of the entries of a directory, sorted.
std::vector<std::string> Listado(const std::string& dir);
// Runs a shell command, returns its exit status; output goes to `salida`.
// On Windows there is no POSIX shell: -1, nothing run.
int Ejecuta(const std::string& comando, std::string* salida = nullptr);

// At the start of a test that checks with Ejecuta's commands (unzip,
// openssl, sha1sum, python3, pdftotext): on Windows it skips.
#ifdef _WIN32
#define ZEV_EXIGE_SHELL() \
  GTEST_SKIP() << "checked with the command-line tools of a POSIX shell (unzip, openssl, python3 ...)"
#else
#define ZEV_EXIGE_SHELL() static_cast<void>(0)
#endif

}  // namespace zev::test
