// The program the seam's tests start. Its first argument says what it does:
//   argumentos ...  each later argument to standard error, in hexadecimal, a line each
//   costura ...     the same, as so::Argumentos takes them (this one first),
//                   then "sinForma=<its position>"
//   sale <n>        ends with the exit code n
//   senal           ends by SIGTERM (POSIX only)
//   errores <n> <c> writes n bytes to standard error, then ends with code c
//   entrada         copies standard input to standard error
//   parada          waits for a stop (InstalaParada); "listo" on standard
//                   output first; ends with 128 + its number
//   cierre          (Windows) the console is closed: tells on standard error
//                   whether the handler still waits once the program has
//                   its stop; ends with 128 + its number
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/so/procesos.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
namespace zev::so::win {
BOOL WINAPI ManejadorDeConsola(DWORD evento);
void* EventoDeParada();
}  // namespace zev::so::win
#else
#include <csignal>
#endif

namespace {

std::atomic<int> gSenal{0};

void Nota(int senal) { gSenal.store(senal); }

bool EsperaParada() {
  for (int i = 0; i < 3000 && gSenal.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return gSenal.load() != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
#if defined(_WIN32)
  // Bytes as they are, no line end turned into CR LF.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const std::string modo = argv[1];
  if (modo == "argumentos") {
    for (int i = 2; i < argc; ++i) {
      for (const char* p = argv[i]; *p != '\0'; ++p)
        std::fprintf(stderr, "%02x", static_cast<unsigned char>(*p));
      std::fputc('\n', stderr);
    }
    return 0;
  }
  if (modo == "costura") {
    int sinForma = -2;
    const std::vector<std::string> args = zev::so::Argumentos(argc, argv, &sinForma);
    for (size_t i = 1; i < args.size(); ++i) {
      for (const char c : args[i]) std::fprintf(stderr, "%02x", static_cast<unsigned char>(c));
      std::fputc('\n', stderr);
    }
    std::fprintf(stderr, "sinForma=%d\n", sinForma);
    return 0;
  }
  if (modo == "sale" && argc > 2) {
    const unsigned long codigo = std::strtoul(argv[2], nullptr, 10);
#if defined(_WIN32)
    ::ExitProcess(static_cast<UINT>(codigo));
#else
    std::exit(static_cast<int>(codigo));
#endif
  }
#if !defined(_WIN32)
  if (modo == "senal") {
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
    return 1;
  }
#endif
  if (modo == "errores" && argc > 3) {
    size_t n = std::strtoull(argv[2], nullptr, 10);
    static char bloque[65536];
    std::memset(bloque, 'e', sizeof bloque);
    while (n > 0) {
      const size_t parte = n < sizeof bloque ? n : sizeof bloque;
      if (std::fwrite(bloque, 1, parte, stderr) != parte) return 3;
      n -= parte;
    }
    return std::atoi(argv[3]);
  }
  if (modo == "entrada") {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) std::fwrite(buf, 1, n, stderr);
    return 0;
  }
  if (modo == "parada") {
    zev::so::InstalaParada(Nota, false);
    std::fputs("listo\n", stdout);
    std::fflush(stdout);
    return EsperaParada() ? 128 + gSenal.load() : 1;
  }
#if defined(_WIN32)
  if (modo == "cierre") {
    zev::so::InstalaParada(Nota, false);
    std::atomic<bool> volvio{false};
    std::thread([&] {
      zev::so::win::ManejadorDeConsola(CTRL_CLOSE_EVENT);
      volvio.store(true);
    }).detach();
    if (!EsperaParada()) return 1;
    // What the program takes back on a stop takes time: the handler waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::fputs(volvio.load() ? "volvio" : "espera", stderr);
    if (::WaitForSingleObject(zev::so::win::EventoDeParada(), 0) == WAIT_OBJECT_0)
      std::fputs(" evento", stderr);
    std::fflush(stderr);
    return 128 + gSenal.load();
  }
#endif
  return 2;
}
