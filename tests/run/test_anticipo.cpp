// The zip and the duplicate check made beside the record loop are taken only
// for the bytes the record checks read, whatever the file's times say: a zip
// of other bytes is a file that changed, and one stamped with other times is
// made again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "run/anticipo.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/marca.h"
#include "tests/support/paquetes.h"

namespace zev::test {
namespace {

const std::string k004 = "20600000005004202411.01.txt";

// Writes `bytes` over `ruta` in place (same file, as long as it was) and puts
// back its access and modification times.
void ReescribeConFechas(const std::string& ruta, const std::string& bytes) {
  struct stat antes {};
  ASSERT_EQ(::stat(ruta.c_str(), &antes), 0);
  const int fd = ::open(ruta.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const ssize_t escritos = ::pwrite(fd, bytes.data(), bytes.size(), 0);
  ::close(fd);
  ASSERT_EQ(escritos, static_cast<ssize_t>(bytes.size()));
  const timespec tiempos[2] = {antes.st_atim, antes.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, ruta.c_str(), tiempos, 0), 0);
}

// The file's modification time moved on, its bytes as they were.
void SoloOtraFecha(const std::string& ruta, const std::string&) {
  const timespec tiempos[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, ruta.c_str(), tiempos, 0), 0);
}

std::vector<std::string> Ocultos(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& n : Listado(dir))
    if (n.rfind(".zev-", 0) == 0) v.push_back(n);
  return v;
}

// Some text of `n` bytes, and the same with its first byte changed.
std::string Texto(size_t n, char primero = 'a') {
  std::string t;
  for (size_t i = 0; t.size() < n; ++i) t += std::to_string(i * 7919) + (i % 11 == 0 ? "\n" : "|");
  t.resize(n);
  t[0] = primero;
  return t;
}

TEST(Anticipo, TomaElZipDeLosBytesLeidos) {
  enum class Toma { Si, OtraVez, Cambio };
  struct Caso {
    const char* nombre;
    std::function<void(const std::string& ruta, const std::string& otro)> cambia;
    Toma toma;
  } casos[] = {
      {"sin cambio", nullptr, Toma::Si},
      {"otros bytes con sus fechas", ReescribeConFechas, Toma::Cambio},
      {"los mismos bytes con otra fecha", SoloOtraFecha, Toma::OtraVez},
  };
  const std::string original = Texto(300'000), otro = Texto(300'000, 'b');
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirTemporal dir, trabajo;
    const std::string ruta = dir / k004, destino = trabajo / "tomado.zip";
    EscribeArchivo(ruta, original);
    EscribeArchivo(trabajo / "original", original);
    const std::string marca = MarcaDe(original).Hex();
    {
      Anticipo a(ruta, true, dir.Ruta());
      // Once the zip is made.
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      auto hecho = [&] {
        for (const auto& n : Ocultos(dir.Ruta()))
          if (n.ends_with(".zip")) return true;
        return false;
      };
      while (!hecho() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_TRUE(hecho());
      if (c.cambia) c.cambia(ruta, otro);

      EXPECT_FALSE(a.TomaZip(dir / "otro.txt", destino, marca));  // not its file
      switch (c.toma) {
        case Toma::Si: {
          ASSERT_TRUE(a.TomaZip(ruta, destino, marca));
          const Entradas e = AbreZip(destino, trabajo / "x");
          ASSERT_EQ(e.size(), 1u);
          EXPECT_TRUE(e.at(k004) == original);
          break;
        }
        case Toma::OtraVez:
          EXPECT_FALSE(a.TomaZip(ruta, destino, marca));
          break;
        case Toma::Cambio: {
          // The loop read the file as it is now; the zip holds what was there.
          const RuntimeError e = ErrorDe([&] { a.TomaZip(ruta, destino, MarcaDe(otro).Hex()); });
          EXPECT_EQ(e.Number(), 75);
          EXPECT_NE(e.Description().find(k004 + "' cambió mientras se evaluaba"), std::string::npos)
              << e.what();
          break;
        }
      }
      if (c.toma != Toma::Si) EXPECT_FALSE(ExisteArchivo(destino));
    }
    EXPECT_EQ(Ocultos(dir.Ruta()), std::vector<std::string>{});
  }
}

// The duplicate check's report goes with the tag of what the check read;
// a check that was not made, or of another file, is not given.
TEST(Anticipo, ElReporteDeDuplicadosConLoQueLeyo) {
  DirTemporal dir, prog;
  const std::string ruta = dir / k004;
  const std::string bytes = "a|1|x\r\nb|2|y\r\na|1|z\r\n";
  EscribeArchivo(ruta, bytes);
  const std::string marca = MarcaDe(bytes).Hex();
  {
    Anticipo a(ruta, false, dir.Ruta(), 2, prog.Ruta());
    int32_t n = -1;
    std::string leido;
    EXPECT_FALSE(a.TomaDuplicados(ruta, 3, prog / "listado", n, leido));
    EXPECT_FALSE(a.TomaDuplicados(dir / "otro.txt", 2, prog / "listado", n, leido));
    ASSERT_TRUE(a.TomaDuplicados(ruta, 2, prog / "listado", n, leido));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(leido, marca);
    EXPECT_EQ(LeeArchivo(prog / "listado"), "a|1|z\r\n");
    EXPECT_FALSE(a.TomaZip(ruta, dir / "z.zip", marca));  // none was asked for
  }
  EXPECT_EQ(Listado(prog.Ruta()), std::vector<std::string>{"listado"});
  EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{k004});
}

}  // namespace
}  // namespace zev::test
