// zev-lote from its arguments to its exit status: the command line, the
// report, the locks on the program directory and the data folder, the
// sign-in, the listing and the evaluation, through the rules and texts the
// windows use.
#pragma once
#include <string>
#include <vector>

namespace zev::lote {

// The descriptors zev-lote writes to: the report of `--informe -`, and its
// messages and progress line.
struct Flujos {
  int salida = 1;   // standard output
  int errores = 2;  // standard error
};

// The program: `argv` as main receives it. Its program directory is the
// folder of its executable.
int Main(int argc, char** argv);

// The same with the arguments after the program's name, the program
// directory and the streams given.
int Main(const std::vector<std::string>& args, const std::string& dirPrograma, Flujos flujos = {});

}  // namespace zev::lote
