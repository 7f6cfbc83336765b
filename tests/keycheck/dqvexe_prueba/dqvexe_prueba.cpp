// dqvexe as the tests run it: the shipped run, with an observer that stops
// at one phase. ZEV_DQVEXE_PAUSA="<phase>:<FIFO>" (a NombreFase): as that
// phase starts, the run opens the FIFO for reading and reads it to its end,
// so that the test knows where the run is (its open for writing succeeds)
// and lets it go on by closing its end, or kills it there. Windows: a pipe's
// name (\\.\pipe\...) instead of the FIFO, the pipe made by the run.
// ZEV_DQVEXE_SIN_HILOS=1: every thread the run asks for is refused, as a
// system out of threads refuses it.
// ZEV_DQVEXE_HILOS=<file>: at the end, the number of threads the run made
// is written there. ZEV_DQVEXE_PICO=<file>: at the end, the peak resident
// memory of the process, KiB, is written there (VmHWM: that of this program
// alone, which a parent's wait cannot tell apart from what the parent held
// when it started it; Windows: the peak working set).

#ifdef _WIN32
#include <windows.h>
// After windows.h; GetProcessMemoryInfo from kernel32.
#define PSAPI_VERSION 2
#include <psapi.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "keycheck/common/duplicados.h"
#include "tests/keycheck/hilos_negados.h"
#include "tests/keycheck/nombre_fase.h"
#include "tests/support/posix.h"

namespace {

using zev::keycheck::Fase;

class Pausa : public zev::keycheck::ObservadorFases {
 public:
  explicit Pausa(const char* valor) {
    if (valor == nullptr) return;
    const std::string v = valor;
    const size_t dos = v.find(':');
    if (dos == std::string::npos) return;
    fase_ = v.substr(0, dos);
    fifo_ = v.substr(dos + 1);
  }
  void En(Fase fase) override {
    if (fifo_.empty() || fase_ != zev::keycheck::NombreFase(fase)) return;
#ifndef _WIN32
    const int fd = ::open(fifo_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char c;
    for (ssize_t r; (r = ::read(fd, &c, 1)) > 0 || (r < 0 && errno == EINTR);) {
    }
    ::close(fd);
#else
    // A pipe of the name given, made now: its writer's open tells the test
    // the run is here; its closing lets the run go on.
    const HANDLE h = ::CreateNamedPipeA(fifo_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0,
                                        4096, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    if (::ConnectNamedPipe(h, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
      char c;
      DWORD leido = 0;
      while (::ReadFile(h, &c, 1, &leido, nullptr)) {
      }
    }
    ::CloseHandle(h);
#endif
  }

 private:
  std::string fase_;
  std::string fifo_;
};

}  // namespace

int main(int argc, char** argv) {
  Pausa pausa(std::getenv("ZEV_DQVEXE_PAUSA"));
  zev::test::HilosNegados() = std::getenv("ZEV_DQVEXE_SIN_HILOS") != nullptr;
  const int codigo = zev::keycheck::CorreDqvexe(argc, argv, &pausa);
  if (const char* hilos = std::getenv("ZEV_DQVEXE_HILOS"))
    std::ofstream(hilos) << zev::test::HilosHechos().load() << "\n";
  if (const char* pico = std::getenv("ZEV_DQVEXE_PICO")) {
#ifndef _WIN32
    std::ifstream estado("/proc/self/status");
    for (std::string linea; std::getline(estado, linea);) {
      if (linea.rfind("VmHWM:", 0) == 0) std::ofstream(pico) << std::stol(linea.substr(6)) << "\n";
    }
#else
    PROCESS_MEMORY_COUNTERS memoria{};
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &memoria, sizeof memoria))
      std::ofstream(pico) << memoria.PeakWorkingSetSize / 1024 << "\n";
#endif
  }
  return codigo;
}
