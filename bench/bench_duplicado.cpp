// The in-process duplicate-key check on its own, timed as a process (with
// `mide` for the peak memory, see bench_duplicado.sh).
//
//   bench_duplicado genera <records> <file>   writes a data file
//   bench_duplicado valida <file> <scratch>   checks it once (report: file & "err"),
//                                             printing the count, the time and the tag
//
// Generated records are "|" lines of about 130 bytes keyed by their first
// six fields; the document number (field 4) is scattered over the records,
// and one record in 5,000 repeats the key of an earlier one.
#include <fcntl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/archivos.h"
#include "platform/duplicado.h"

namespace {

// A bijection of [0, 2^40): scatters consecutive record numbers.
uint64_t Esparce(uint64_t x) {
  constexpr uint64_t kMascara = (uint64_t{1} << 40) - 1;
  for (int i = 0; i < 3; ++i) {
    x = (x * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) & kMascara;
    x ^= x >> 17;
  }
  return x;
}

int Genera(long registros, const char* ruta) {
  std::FILE* f = std::fopen(ruta, "wb");
  if (f == nullptr) {
    std::perror(ruta);
    return 1;
  }
  char linea[256];
  for (long i = 0; i < registros; ++i) {
    // A repeated record takes the key of one about 2,500 records earlier.
    const long clave = (i % 5000 == 4999) ? i - 2500 : i;
    const uint64_t doc = Esparce(static_cast<uint64_t>(clave));
    const int n = std::snprintf(linea, sizeof linea,
                                "20600000005|%02ld|F%03ld|%013llu|20241115|PEN|%09ld.%02ld|000%05ld|"
                                "DECLARACION DE MERCANCIA NRO %07ld|KG|%06ld|0|1|%08ld\r\n",
                                1 + clave % 12, clave % 997, static_cast<unsigned long long>(doc),
                                (i * 7919) % 1000000000, i % 100, i % 99991, i % 9999991, i % 100000, i);
    if (std::fwrite(linea, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
      std::perror(ruta);
      std::fclose(f);
      return 1;
    }
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

int Valida(const std::string& archivo, const std::string& scratch) {
  const auto inicio = std::chrono::steady_clock::now();
  // On an open file, with the tag of the reading, as the evaluation run asks for it.
  const zev::CierraFd in(::open(archivo.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) {
    std::perror(archivo.c_str());
    return 1;
  }
  zev::Marca marca;
  const int32_t n = zev::ValidaDuplicado(in.fd, archivo, archivo + "db", 6, archivo + "err", scratch, marca);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::printf("duplicados %d en %.3f s\nmarca %s\n", n, s,
              zev::BytesAHex(marca.bytes.data(), marca.bytes.size()).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string modo = argc > 1 ? argv[1] : "";
    if (modo == "genera" && argc == 4) return Genera(std::atol(argv[2]), argv[3]);
    if (modo == "valida" && argc == 4) return Valida(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_duplicado: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "uso: bench_duplicado genera <registros> <archivo>\n"
               "     bench_duplicado valida <archivo> <carpeta temporal>\n");
  return 2;
}
