// The key tools give back the disk of their temporary runs as the merge
// reads them: a run needs hardly more disk than the files it leaves. Each
// tool runs once on a roomy tmpfs, which tells what it leaves, then again on
// a tmpfs of just that size and a little more, where it must still succeed
// and give the same files. Holding its runs until the end needs several
// megabytes more and fails there.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/statvfs.h>
#endif

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/keycheck/apoyo.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"

#ifndef _WIN32
namespace zev::test {
namespace {

// Space a run may hold besides what it leaves: partly read buffers and
// blocks shared by two runs.
constexpr size_t kHolgura = size_t{3} << 20;

size_t Usado(const std::string& carpeta) {
  struct statvfs s {};
  if (::statvfs(carpeta.c_str(), &s) != 0) return 0;
  return static_cast<size_t>(s.f_blocks - s.f_bfree) * s.f_frsize;
}

// The files of a folder, name -> bytes; a database as db5.3_dump shows it.
std::map<std::string, std::string> Contenido(const std::string& carpeta) {
  std::map<std::string, std::string> r;
  for (const auto& n : Listado(carpeta)) {
    const std::string ruta = carpeta + "/" + n;
    if (n.ends_with(".db")) {
      r[n] = VuelcaBaseEntera(ruta);
    } else {
      r[n] = LeeArchivo(ruta);
    }
  }
  return r;
}

// Lines whose key (columns 0 and 1) is a scattered number below `claves`;
// one in 50 repeats an earlier key.
std::string Lineas(int n, long long claves) {
  std::string t;
  for (long long i = 0; i < n; ++i) {
    const long long k = (i % 50 == 49 ? i - 17 : i) * 7919 % 1'000'003 % claves;
    t += "F" + std::to_string(k % 1000) + "|" + std::to_string(k) + "|" + std::to_string(i % 28 + 1) +
         "/11/2024|" + std::string(40 + i % 23, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  return t;
}

// dqvexe reads `lineas` lines of at most `claves` keys; RovCheckData as
// many parent lines and `hijos` child lines of at most `clavesHijos` keys.
struct Caso {
  const char* nombre;
  bool dqvexe;
  int lineas;
  long long claves;
  int hijos;
  long long clavesHijos;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class Disco : public ::testing::TestWithParam<Caso> {
 protected:
  // Runs the tool in `carpeta` (holding its inputs); false when it failed.
  bool Corre(const std::string& carpeta) {
    if (GetParam().dqvexe) {
      const Corrida c =
          EjecutaDqvexe({carpeta + "/entrada.txt", carpeta + "/testdb.db", "0,1", carpeta + "/testdb.out"},
                        trabajo_.Ruta());
      return c.codigo >= 0;
    }
    DirActual actual(carpeta);
    // A check that could not be made leaves neither report.
    CargaRovCheckData()("padres.txt", "hijos.txt", "12", "12", "msd1.txt", "dmsc1.txt");
    return std::filesystem::exists("msd1.txt") && std::filesystem::exists("dmsc1.txt");
  }
  void Entradas(const std::string& carpeta) {
    const Caso& c = GetParam();
    if (c.dqvexe) {
      EscribeArchivo(carpeta + "/entrada.txt", Lineas(c.lineas, c.claves));
    } else {
      EscribeArchivo(carpeta + "/padres.txt", Lineas(c.lineas, c.claves));
      EscribeArchivo(carpeta + "/hijos.txt", Lineas(c.hijos, c.clavesHijos));
    }
  }

  DirTemporal trabajo_;
};

TEST_P(Disco, LaMezclaDevuelveLoQueLee) {
  // Runs of about half a megabyte, merged in one pass.
  Presupuesto presupuesto("2000000");
  DirTemporal dir;
  const std::string amplia = dir / "amplia";
  const std::string justa = dir / "justa";
  std::filesystem::create_directory(amplia);
  std::filesystem::create_directory(justa);
  Entradas(amplia);
  Entradas(justa);
  size_t entradas = 0;
  for (const auto& n : Listado(amplia)) entradas += std::filesystem::file_size(amplia + "/" + n);
  size_t deja = 0;
  std::map<std::string, std::string> esperado;
  {
    auto m = Montaje::Pequeno(amplia, size_t{256} << 20);
    ZEV_EXIGE_MONTAJE(m);
    const size_t antes = Usado(amplia);
    ASSERT_TRUE(Corre(amplia));
    deja = Usado(amplia) - antes;
    esperado = Contenido(amplia);
  }
  ASSERT_GT(entradas, 2 * kHolgura) << "the runs must need more than the margin";
  auto m = Montaje::Pequeno(justa, entradas + deja + kHolgura);
  ZEV_EXIGE_MONTAJE(m);
  ASSERT_TRUE(Corre(justa)) << "left " << deja << " bytes on the roomy file system";
  const auto obtenido = Contenido(justa);
  ASSERT_EQ(obtenido.size(), esperado.size());
  for (const auto& [nombre, bytes] : esperado)
    EXPECT_TRUE(obtenido.count(nombre) && obtenido.at(nombre) == bytes) << nombre;
}

// Lines that almost all repeat a key are left out of the runs as they are
// written: the duplicates' disk is the output's, the parents' none.
INSTANTIATE_TEST_SUITE_P(Herramientas, Disco,
                         ::testing::Values(Caso{"dqvexe", true, 150'000, 1'000'003, 0, 0},
                                           Caso{"dqvexeRepetidas", true, 100'000, 1500, 0, 0},
                                           Caso{"RovCheckData", false, 40'000, 1'000'003, 90'000, 1'000'003},
                                           Caso{"RovCheckDataPadresRepetidos", false, 150'000, 100, 20'000,
                                                100}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace zev::test
#else
ZEV_SOLO_POSIX(Disco, LaMezclaDevuelveLoQueLee,
               "disk given back from the middle of a temporary file (Windows gives none back: "
               "so::DevuelveBloques fails), measured on a small tmpfs")
#endif
