// Running the key tools as the program does: dqvexe as a process with an
// argument vector, rovelink through dlopen of the program directory's
// library; db5.3_dump to read the databases they leave.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keycheck/rovelink/rovelink.h"
#include "tests/support/montaje.h"

namespace zev::test {

struct Corrida {
  int codigo = 0;  // exit code as the caller reads it (-1 for 255)
  int senal = 0;   // the signal that ended it, 0 when it exited
  std::string salida;
  std::string errores;
};

// Runs ZEV_BIN_DIR/dqvexe with `args` (no shell) to its exit; `trabajo`
// holds the captured standard output and error while it runs.
Corrida EjecutaDqvexe(const std::vector<std::string>& args, const std::string& trabajo);
// The same in two steps: started, then waited for (and the captured output
// removed); one still running after `limite` (when given) is killed.
pid_t LanzaDqvexe(const std::vector<std::string>& args, const std::string& trabajo);
Corrida EsperaDqvexe(pid_t pid, const std::string& trabajo,
                     std::chrono::milliseconds limite = std::chrono::milliseconds::zero());

// Whether the folder takes unnamed files (O_TMPFILE): then a killed run
// leaves no file of its own there.
bool AdmiteSinNombre(const std::string& carpeta);

// Three runs side by side, started by `lanza` in the folders dir/10, dir/50
// and dir/90 (made, then filled by `prepara`) and killed with SIGKILL after
// 10%, 50% and 90% of `usual`; `comprueba` then waits for each and checks
// its folder, under a trace of its share.
void MataATiempos(const std::string& dir, std::chrono::steady_clock::duration usual,
                  const std::function<void(const std::string& carpeta)>& prepara,
                  const std::function<pid_t(const std::string& carpeta)>& lanza,
                  const std::function<void(const std::string& carpeta, pid_t pid)>& comprueba);

// RovCheckData of ZEV_BIN_DIR/librovelink.so (loaded once).
RovCheckDataFn CargaRovCheckData();

// Records of a Berkeley DB file, in stored order, as db5.3_dump shows them.
using Registros = std::vector<std::pair<std::string, std::string>>;
Registros VuelcaBase(const std::string& ruta);

// The sort budget of the tools (ZEV_KEYCHECK_MEMORIA, in bytes) in this
// process and in what it starts, for the life of the object; null leaves
// the tools' own.
class Presupuesto {
 public:
  explicit Presupuesto(const char* bytes) {
    if (bytes != nullptr) setenv("ZEV_KEYCHECK_MEMORIA", bytes, 1);
  }
  ~Presupuesto() { unsetenv("ZEV_KEYCHECK_MEMORIA"); }
  Presupuesto(const Presupuesto&) = delete;
  Presupuesto& operator=(const Presupuesto&) = delete;
};

// Changes the current directory for the life of the object.
class DirActual {
 public:
  explicit DirActual(const std::string& dir);
  ~DirActual();
  DirActual(const DirActual&) = delete;
  DirActual& operator=(const DirActual&) = delete;

 private:
  std::string anterior_;
};

// A folder that takes no new file and lets none be removed or replaced,
// while the files `nombres` in it (which must exist) stay writable: as root
// (who ignores permission bits) the folder is mounted read-only and each
// file's contents, copied beside the folder, mounted over it; otherwise the
// folder loses its write permission. Montado() is false, and Motivo() says
// why, where the system refuses: the test skips with ZEV_EXIGE_MONTAJE.
class CarpetaSinAltas {
 public:
  CarpetaSinAltas(const std::string& carpeta, const std::vector<std::string>& nombres);
  ~CarpetaSinAltas();
  CarpetaSinAltas(const CarpetaSinAltas&) = delete;
  CarpetaSinAltas& operator=(const CarpetaSinAltas&) = delete;

  bool Montado() const { return listo_; }
  const std::string& Motivo() const { return motivo_; }

 private:
  std::string carpeta_;
  std::optional<Montaje> montaje_;
  std::vector<std::string> archivos_;  // files mounted over
  bool listo_ = false;
  std::string motivo_;
};

}  // namespace zev::test
