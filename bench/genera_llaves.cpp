// genera_llaves <directory> <lines>
//
// Writes the inputs of the key-tool figures into <directory>, each with
// <lines> "|"-separated lines of about 100-140 bytes, keys in scattered
// order (a permutation of the key numbers):
//   duplicados.txt  dqvexe input, key columns 1,2,4,5,6 (0-based); one line
//                   in 1000 repeats the key of a line a little earlier
//   padres.txt      parent file, key columns 1,2,3 (1-based); every key once,
//                   one in 500 has no child
//   hijos.txt       child file, same key columns; one in 700 has no parent
//   iguales.txt     dqvexe input as duplicados.txt, every line with one key:
//                   every line but the first repeats it
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>

namespace {

// A permutation of 0..n-1: multiplying by a number coprime to n.
long long Revuelto(long long i, long long n) {
  long long a = 738'403;
  while (std::gcd(a, n) != 1) ++a;
  return (i * a + 12'345) % n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: genera_llaves directorio lineas\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long long n = std::atoll(argv[2]);
  if (n < 1000) return 2;
  std::FILE* d = std::fopen((dir + "/duplicados.txt").c_str(), "wb");
  std::FILE* p = std::fopen((dir + "/padres.txt").c_str(), "wb");
  std::FILE* h = std::fopen((dir + "/hijos.txt").c_str(), "wb");
  std::FILE* g = std::fopen((dir + "/iguales.txt").c_str(), "wb");
  if (d == nullptr || p == nullptr || h == nullptr || g == nullptr) return 1;
  static const char* const kGlosa[] = {"VENTA DE MERCADERIA", "SERVICIO DE TRANSPORTE", "ALQUILER DE LOCAL",
                                       "HONORARIOS", "COMPRA DE INSUMOS"};
  for (long long i = 0; i < n; ++i) {
    // dqvexe: type, year, series, number and counterpart make the key.
    long long k = i % 1000 == 999 ? Revuelto(i - 37, n) : Revuelto(i, n);
    std::fprintf(
        d, "20600000005|%02lld|2024|%s %lld|F%03lld|%08lld|20%09lld|%02lld/11/2024|%lld.%02lld|PEN|%s\r\n",
        k % 7 + 1, kGlosa[i % 5], i % 9973, k % 1000, k / 1000, (k * 7919) % 1'000'000'000, i % 28 + 1,
        (i * 37) % 99991, i % 100, kGlosa[(i + 2) % 5]);
    std::fprintf(
        g, "20600000005|01|2024|%s %lld|F001|00000001|20600000005|%02lld/11/2024|%lld.%02lld|PEN|%s\r\n",
        kGlosa[i % 5], i % 9973, i % 28 + 1, (i * 37) % 99991, i % 100, kGlosa[(i + 2) % 5]);

    // Parents: key (RUC, series, document); keys k with k % 500 == 7 get no child.
    long long q = Revuelto(i, n);
    std::fprintf(p, "20600000005|F%03lld|%08lld|%02lld/11/2024|PEN|%lld.00|%s|20%09lld|ACTIVO\r\n", q % 1000,
                 q / 1000, i % 28 + 1, q % 99991, kGlosa[q % 5], (q * 104729) % 1'000'000'000);

    // Children: mostly one per parent, a few parents twice, one in 700 an orphan.
    long long c = Revuelto((i * 7 + 3) % n, n);
    if (c % 500 == 7) c = (c + 1) % n;
    if (i % 700 == 3) c = n + i;
    std::fprintf(h, "20600000005|F%03lld|%08lld|%lld|ARTICULO %lld %s|%lld|UND|%lld.00|%lld.50\r\n", c % 1000,
                 c / 1000, i % 5 + 1, i % 1009, kGlosa[i % 5], i % 12 + 1, i % 31, i % 977);
  }
  bool ok = std::ferror(d) == 0 && std::ferror(p) == 0 && std::ferror(h) == 0 && std::ferror(g) == 0;
  for (std::FILE* f : {d, p, h, g}) ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}
