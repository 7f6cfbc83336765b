// mide <command> [args...]
//
// Runs a command (no shell), waits for it and prints on standard error one
// line "mide: <seconds> s <peak resident KiB> KiB exit <code>", the wall
// time and the peak resident memory of the command and its waited-for
// children. The exit code is the command's.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: mide orden [argumentos...]\n");
    return 2;
  }
  const auto inicio = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (int r = posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ); r != 0) {
    std::fprintf(stderr, "mide: no se pudo iniciar %s\n", argv[1]);
    return 127;
  }
  int estado = 0;
  struct rusage uso {};
  if (wait4(pid, &estado, 0, &uso) < 0) return 127;
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  const int codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
  std::fprintf(stderr, "mide: %.3f s %ld KiB exit %d\n", s, uso.ru_maxrss, codigo);
  return codigo;
}
