// zev-lote from its arguments to its exit status: the command line, the
// report, the lock on the program directory, the sign-in, the listing and
// the evaluation, through the rules and texts the windows use.
#pragma once

namespace zev::lote {

// The program: `argv` as main receives it. Its program directory is the
// folder of its executable.
int Main(int argc, char** argv);

}  // namespace zev::lote
