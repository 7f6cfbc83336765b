// Keys per second through the two key tools, on 1,000,000-line files made
// once in a temporary directory: dqvexe started as a process (as the
// program starts it) and RovCheckData of librovelink.so loaded with dlopen.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "keycheck/rovelink/rovelink.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int64_t kClaves = 1'000'000;

// Key numbers in scattered order (a permutation of 0..kClaves-1), as real
// files are not sorted by key.
int64_t Revuelto(int64_t i) { return (i * 738'403 + 12'345) % kClaves; }

std::string Numero(int64_t n, int ancho) {
  std::string s = std::to_string(n);
  return std::string(ancho > static_cast<int>(s.size()) ? ancho - s.size() : 0, '0') + s;
}

struct Datos {
  std::string dir;
  std::string duplicados;  // dqvexe input: one line in 100 repeats a key
  std::string padres;      // rovelink parent file: every key once
  std::string hijos;       // rovelink child file: one line in 100 has no parent

  Datos() {
    char plantilla[] = "/tmp/zev-bench-keycheck.XXXXXX";
    if (mkdtemp(plantilla) == nullptr) std::abort();
    dir = plantilla;
    duplicados = dir + "/20600000005030202411.01.txt";
    padres = dir + "/20600000005001202411.01.txt";
    hijos = dir + "/20600000005002202411.01.txt";
    std::ofstream d(duplicados, std::ios::binary);
    std::ofstream p(padres, std::ios::binary);
    std::ofstream h(hijos, std::ios::binary);
    for (int64_t i = 0; i < kClaves; ++i) {
      int64_t k = i % 100 == 99 ? Revuelto(i - 1) : Revuelto(i);
      const std::string serie = "F" + Numero(k % 1000, 3);
      const std::string doc = Numero(k / 1000, 8);
      d << "20600000005|" << serie << "|" << doc << "|202411|01|" << Numero(k % 7, 2) << "|"
        << Numero(k, 11) << "|" << i % 9973 << ".50\r\n";
      int64_t q = Revuelto(i);
      p << "20600000005|" << "F" << Numero(q % 1000, 3) << "|" << Numero(q / 1000, 8)
        << "|11/05/2024|PEN|" << q % 99991 << ".00\r\n";
      int64_t c = Revuelto((i * 7 + 3) % kClaves);
      h << "20600000005|" << "F" << Numero(c % 1000, 3) << "|" << Numero(c / 1000 + (i % 100 == 0 ? 5000 : 0), 8)
        << "|" << i % 5 + 1 << "|ARTICULO " << i % 1009 << "|" << i % 31 << ".00\r\n";
    }
    if (!d || !p || !h) std::abort();
  }
  ~Datos() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Datos& Archivos() {
  static Datos datos;
  return datos;
}

void BM_Dqvexe(benchmark::State& state) {
  Datos& datos = Archivos();
  const std::string programa = std::string(ZEV_BIN_DIR) + "/dqvexe";
  const std::string base = datos.dir + "/testdb.db";
  const std::string salida = datos.dir + "/testdb.out";
  const std::string columnas = "1,2,4,5,6";
  char* argv[] = {const_cast<char*>(programa.c_str()), const_cast<char*>(datos.duplicados.c_str()),
                  const_cast<char*>(base.c_str()), const_cast<char*>(columnas.c_str()),
                  const_cast<char*>(salida.c_str()), nullptr};
  for (auto _ : state) {
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&acciones);
    int estado = 0;
    waitpid(pid, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) == 255) state.SkipWithError("dqvexe failed");
  }
  state.SetItemsProcessed(state.iterations() * kClaves);
}
BENCHMARK(BM_Dqvexe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Items: child keys; every run also loads the 1,000,000 parent keys.
void BM_RovCheckData(benchmark::State& state) {
  Datos& datos = Archivos();
  void* h = dlopen((std::string(ZEV_BIN_DIR) + "/librovelink.so").c_str(), RTLD_NOW);
  auto rov = h != nullptr ? reinterpret_cast<RovCheckDataFn>(dlsym(h, "RovCheckData")) : nullptr;
  if (rov == nullptr) {
    state.SkipWithError("librovelink.so not loaded");
    return;
  }
  const fs::path antes = fs::current_path();
  fs::current_path(datos.dir);
  const std::string msd = datos.dir + "/msd1.txt";
  const std::string dmsc = datos.dir + "/dmsc1.txt";
  for (auto _ : state) {
    int r = rov(datos.padres.c_str(), datos.hijos.c_str(), "1,2,3,0", "1,2,3,0", msd.c_str(), dmsc.c_str());
    benchmark::DoNotOptimize(r);
  }
  fs::current_path(antes);
  state.SetItemsProcessed(state.iterations() * kClaves);
}
BENCHMARK(BM_RovCheckData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
