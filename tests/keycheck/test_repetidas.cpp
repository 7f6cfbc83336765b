// dqvexe's store of repeated lines on its own: lines set aside in any order
// come out in input order under every memory split, and an input read again
// must hold the lines that were set aside.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "keycheck/common/repetidas.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtime: what their allocator holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zev::test {
namespace {

using keycheck::Repetidas;

// Which lines are set aside, and in what order.
enum class Patron {
  kAlAzar,    // one in three, scattered, in no order
  kSeguidas,  // all but one in a thousand, in input order (the lines of one key)
};

struct Caso {
  const char* nombre;
  size_t presupuesto;
  bool releible;
  int lineas;  // lines of the input
  Patron patron;
  bool relee;  // whether the input is read again
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

// Half of each share goes to the lines' bytes. Of the numbers past it:
// "Tramos" keeps a few runs in each of five blocks of 2^16 lines; "Bits"
// turns its one block's runs into bits; "BloquesYNumerosOrdenados" fills
// four blocks at once and sends the numbers past their three quarters
// through sorted runs; with 100 bytes no block fits, every number goes
// through sorted runs. An input that cannot be read again sorts the lines.
const Caso kCasos[] = {
    {"EnMemoria", 1 << 20, true, 3000, Patron::kAlAzar, false},
    {"Tramos", 20000, true, 300000, Patron::kSeguidas, true},
    {"Bits", 40000, true, 30000, Patron::kAlAzar, true},
    {"BloquesYNumerosOrdenados", 40000, true, 200000, Patron::kAlAzar, true},
    {"SoloNumerosOrdenados", 100, true, 20000, Patron::kAlAzar, true},
    {"LineasOrdenadas", 20000, false, 30000, Patron::kAlAzar, false},
    {"LineasOrdenadasDiminuto", 100, false, 3000, Patron::kAlAzar, false},
};

class RepetidasCasos : public ::testing::TestWithParam<Caso> {
 protected:
  void SetUp() override {
    const Caso& c = GetParam();
    std::mt19937 azar(7);
    for (int i = 0; i < c.lineas; ++i) {
      std::string linea = "k|" + std::to_string(i) + "|";
      if (i % 97 == 0) linea += std::string(3000, 'x');
      lineas.push_back(linea + (i % 2 ? "\r\n" : "\n"));
      if (c.patron == Patron::kSeguidas ? i % 1000 != 0 : azar() % 3 == 0) apartadas.push_back(i);
    }
    std::string datos;
    for (const std::string& l : lineas) datos += l;
    EscribeArchivo(dir / "entrada.txt", datos);
    if (c.patron == Patron::kAlAzar) std::shuffle(apartadas.begin(), apartadas.end(), azar);
  }
  // Sets aside the chosen lines in their order.
  std::unique_ptr<Repetidas> Aparta() {
    auto r = std::make_unique<Repetidas>(GetParam().presupuesto, dir.Ruta(), GetParam().releible);
    for (int n : apartadas) EXPECT_TRUE(r->Agrega(static_cast<uint64_t>(n), lineas[static_cast<size_t>(n)]));
    return r;
  }
  // Escribe with the input as it is now; the output in `escrito`.
  Repetidas::Resultado Escribe(Repetidas& r, std::string& escrito) {
    std::FILE* in = std::fopen((dir / "entrada.txt").c_str(), "rb");
    std::FILE* out = std::fopen((dir / "salida.txt").c_str(), "wb");
    const Repetidas::Resultado resultado = r.Escribe(in, out);
    std::fclose(in);
    std::fclose(out);
    escrito = LeeArchivo(dir / "salida.txt");
    return resultado;
  }
  std::string Esperado() const {
    std::vector<int> orden = apartadas;
    std::sort(orden.begin(), orden.end());
    std::string e;
    for (int n : orden) e += lineas[static_cast<size_t>(n)];
    return e;
  }

  DirTemporal dir;
  std::vector<std::string> lineas;
  std::vector<int> apartadas;
};

TEST_P(RepetidasCasos, SalenEnOrdenDeEntrada) {
  auto r = Aparta();
  EXPECT_EQ(r->Cuenta(), static_cast<long long>(apartadas.size()));
  EXPECT_EQ(r->LeeOtraVez(), GetParam().relee);
  std::string escrito;
  EXPECT_EQ(Escribe(*r, escrito), Repetidas::Resultado::kEscritas);
  EXPECT_TRUE(escrito == Esperado()) << escrito.size() << " bytes written, " << Esperado().size()
                                     << " expected";
  // Temporary runs leave nothing behind.
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{"entrada.txt", "salida.txt"}));
}

// The splits under which the input is read again.
class RepetidasRelectura : public RepetidasCasos {};

// Read again, each line set aside is checked: the first and last ones set
// aside (kept in memory before the store turned to numbers) and one line in
// the middle, changed at the same size; a line not set aside may change.
TEST_P(RepetidasRelectura, CompruebaLasLineasApartadas) {
  std::vector<int> orden = apartadas;
  std::sort(orden.begin(), orden.end());
  int noApartada = 0;
  while (std::binary_search(orden.begin(), orden.end(), noApartada)) ++noApartada;
  struct Cambio {
    const char* nombre;
    int linea;
    bool falla;
  };
  const Cambio cambios[] = {
      {"PrimeraApartada", apartadas.front(), true},
      {"UltimaApartada", apartadas.back(), true},
      {"Intermedia", orden[orden.size() / 2], true},
      {"NoApartada", noApartada, false},
  };
  for (const Cambio& c : cambios) {
    SCOPED_TRACE(c.nombre);
    auto r = Aparta();
    std::string datos;
    for (int i = 0; i < static_cast<int>(lineas.size()); ++i) {
      std::string l = lineas[static_cast<size_t>(i)];
      if (i == c.linea) l[0] = 'K';
      datos += l;
    }
    EscribeArchivo(dir / "entrada.txt", datos);
    std::string escrito;
    EXPECT_EQ(Escribe(*r, escrito),
              c.falla ? Repetidas::Resultado::kCambio : Repetidas::Resultado::kEscritas);
  }
  // Lines missing at the end.
  auto r = Aparta();
  std::string datos;
  for (int i = 0; i < orden.back(); ++i) datos += lineas[static_cast<size_t>(i)];
  EscribeArchivo(dir / "entrada.txt", datos);
  std::string escrito;
  EXPECT_EQ(Escribe(*r, escrito), Repetidas::Resultado::kCambio);
}

INSTANTIATE_TEST_SUITE_P(Repartos, RepetidasCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });
INSTANTIATE_TEST_SUITE_P(Repartos, RepetidasRelectura,
                         ::testing::Values(kCasos[1], kCasos[2], kCasos[3], kCasos[4]),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Bytes the process's heap holds now, by the sanitizers' allocator or by
// glibc's.
#ifndef _WIN32
size_t MemoriaEnUso() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// The line numbers within their share: repeats scattered over many blocks
// of 2^16 lines, each with more isolated numbers than its runs may take (so
// kept as bits), set aside in no order, as the sort finds them. The blocks
// would take several times their share; past it the numbers go through
// their sort. The store holds no more than its share and that sort's fixed
// buffers (a run's write buffer and the merge's read buffers, 4 KiB each at
// this share), however many blocks the repeats touch: the heap is taken as
// each line is set aside. The share is that of dqvexe under a 1 MiB sort
// budget.
TEST(RepetidasMemoria, BloquesEnBitsDentroDeSuParte) {
  constexpr size_t kParte = (size_t{1} << 20) / 16;
  constexpr size_t kFijo = size_t{64} << 10;
  constexpr uint64_t kBloques = 32;      // 8 KiB of bits each: four times the share
  constexpr uint64_t kPorBloque = 2100;  // one every 31 lines: more than 2048 runs
  std::vector<uint64_t> numeros;
  for (uint64_t b = 0; b < kBloques; ++b)
    for (uint64_t k = 0; k < kPorBloque; ++k) numeros.push_back((b << 16) + k * 31);
  std::mt19937 azar(7);
  std::shuffle(numeros.begin(), numeros.end(), azar);
  DirTemporal dir;
  const std::string linea = "20600000005|F001|1\r\n";
  const size_t antes = MemoriaEnUso();
  size_t pico = 0;
  {
    Repetidas r(kParte, dir.Ruta(), true);
    for (uint64_t n : numeros) {
      ASSERT_TRUE(r.Agrega(n, linea));
      pico = std::max(pico, MemoriaEnUso() - antes);
    }
    EXPECT_EQ(r.Cuenta(), static_cast<long long>(numeros.size()));
    EXPECT_TRUE(r.LeeOtraVez());
  }
  EXPECT_LE(pico, kParte + kFijo) << pico - kParte << " bytes past the share";
}
#else
ZEV_SOLO_POSIX(RepetidasMemoria, BloquesEnBitsDentroDeSuParte,
               "the heap in use, as the C library tells it (mallinfo2)")
#endif

}  // namespace
}  // namespace zev::test
