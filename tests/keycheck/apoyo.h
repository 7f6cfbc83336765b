// Running the key tools as the program does: dqvexe as a process with an
// argument vector, rovelink through dlopen of the program directory's
// library; db5.3_dump to read the databases they leave.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "keycheck/rovelink/rovelink.h"

namespace zev::test {

struct Corrida {
  int codigo = 0;  // exit code as the caller reads it (-1 for 255)
  std::string salida;
  std::string errores;
};

// Runs ZEV_BIN_DIR/dqvexe with `args` (no shell); `trabajo` holds the
// captured standard output and error while it runs.
Corrida EjecutaDqvexe(const std::vector<std::string>& args, const std::string& trabajo);

// RovCheckData of ZEV_BIN_DIR/librovelink.so (loaded once).
RovCheckDataFn CargaRovCheckData();

// Records of a Berkeley DB file, in stored order, as db5.3_dump shows them.
using Registros = std::vector<std::pair<std::string, std::string>>;
Registros VuelcaBase(const std::string& ruta);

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

}  // namespace zev::test
