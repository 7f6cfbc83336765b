// mide [--disco DIR] [--cpu] <command> [args...]
//
// Runs a command (no shell), waits for it and prints on standard error one
// line "mide: <seconds> s <peak resident KiB> KiB exit <code>", the wall
// time and the peak resident memory of the command and its waited-for
// children. The exit code is the command's.
// With --disco DIR a second thread polls the used space of DIR's file system
// every 150 microseconds while the command runs, and the line goes on with
// " disco <KiB> KiB": the highest used space minus the used space just before
// the command started.
// With --cpu the line ends with " cpu <seconds> s": the user and system time
// of the command and its waited-for children, which a busy machine moves
// less than the wall time.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace {

// Used bytes of the file system holding `dir`, or -1 when it cannot be read.
long long Ocupado(const char* dir) {
  struct statvfs sv {};
  if (statvfs(dir, &sv) != 0) return -1;
  return static_cast<long long>(sv.f_blocks - sv.f_bfree) * static_cast<long long>(sv.f_frsize);
}

// The highest used space of a file system while it runs, on its own thread.
class Muestreo {
 public:
  explicit Muestreo(const char* dir) : dir_(dir), maximo_(Ocupado(dir)), hilo_([this] { Recorre(); }) {}
  ~Muestreo() { Termina(); }
  // Stops the polling; the highest used space seen, a last sample included.
  long long Termina() {
    seguir_.store(false, std::memory_order_relaxed);
    if (hilo_.joinable()) hilo_.join();
    return std::max(maximo_, Ocupado(dir_));
  }

 private:
  void Recorre() {
    const struct timespec pausa { 0, 150'000 };
    while (seguir_.load(std::memory_order_relaxed)) {
      maximo_ = std::max(maximo_, Ocupado(dir_));
      clock_nanosleep(CLOCK_MONOTONIC, 0, &pausa, nullptr);
    }
  }

  const char* dir_;
  long long maximo_;  // written by the thread until it is joined
  std::atomic<bool> seguir_{true};
  std::thread hilo_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* disco = nullptr;
  bool cpu = false;
  int primero = 1;
  for (;;) {
    if (argc > primero + 1 && std::strcmp(argv[primero], "--disco") == 0) {
      disco = argv[primero + 1];
      primero += 2;
    } else if (argc > primero && std::strcmp(argv[primero], "--cpu") == 0) {
      cpu = true;
      primero += 1;
    } else {
      break;
    }
  }
  if (argc <= primero) {
    std::fprintf(stderr, "uso: mide [--disco directorio] [--cpu] orden [argumentos...]\n");
    return 2;
  }
  long long antes = 0;
  if (disco != nullptr && (antes = Ocupado(disco)) < 0) {
    std::fprintf(stderr, "mide: no se pudo leer el espacio de %s\n", disco);
    return 2;
  }
  std::optional<Muestreo> muestreo;
  if (disco != nullptr) muestreo.emplace(disco);
  const auto inicio = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (int r = posix_spawnp(&pid, argv[primero], nullptr, nullptr, argv + primero, environ); r != 0) {
    std::fprintf(stderr, "mide: no se pudo iniciar %s\n", argv[primero]);
    return 127;
  }
  int estado = 0;
  struct rusage uso {};
  if (wait4(pid, &estado, 0, &uso) < 0) return 127;
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  const int codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
  std::fprintf(stderr, "mide: %.3f s %ld KiB exit %d", s, uso.ru_maxrss, codigo);
  if (muestreo) std::fprintf(stderr, " disco %lld KiB", std::max(0LL, muestreo->Termina() - antes) / 1024);
  if (cpu) {
    const auto segundos = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    std::fprintf(stderr, " cpu %.3f s", segundos(uso.ru_utime) + segundos(uso.ru_stime));
  }
  std::fprintf(stderr, "\n");
  return codigo;
}
