// dqvexe's whole run, as a function: the shipped program calls it with no
// observer, the tests' build of it with one that stops at a phase.
#pragma once
#include "keycheck/common/fases.h"

namespace zev::keycheck {

// Runs dqvexe on its command line (argv[0] the program's name; its
// arguments as so::Argumentos takes them) and returns its exit code; an
// argument with a character the program's texts lack fails it (-1).
// `observador`, when not null, is told of each phase as it starts:
// kLeyendo, kOrdenando, kCargando, kEscribiendo and, when the input is read
// again for the duplicate lines, kReleyendo after it.
int CorreDqvexe(int argc, char** argv, ObservadorFases* observador);

}  // namespace zev::keycheck
