// The zip and the duplicate check made beside the record loop are taken only
// for the bytes the record checks read, whatever the file's times say: a zip
// of other bytes is a file that changed, and one stamped with another time or
// mode is made again. Nothing of the zip is ever named in the folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/lectura.h"
#include "platform/archivos.h"
#include "platform/errors.h"
#include "run/anticipo.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/marca.h"
#include "tests/support/paquetes.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

const std::string k004 = "20600000005004202411.01.txt";

#ifndef _WIN32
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
#endif

#ifndef _WIN32
// The file's modification time moved on, its bytes as they were.
void SoloOtraFecha(const std::string& ruta, const std::string&) {
  const timespec tiempos[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, ruta.c_str(), tiempos, 0), 0);
}
#endif

#ifndef _WIN32
// The file's mode changed, its bytes and times as they were.
void SoloOtroModo(const std::string& ruta, const std::string&) { ASSERT_EQ(::chmod(ruta.c_str(), 0600), 0); }
#endif

// Bytes of an open file from its start.
std::string LeeFd(int fd) {
  std::string s;
  char buf[65536];
  for (off_t desde = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, desde);
    if (n <= 0) break;
    s.append(buf, static_cast<size_t>(n));
    desde += n;
  }
  return s;
}

// Some text of `n` bytes, and the same with its first byte changed.
std::string Texto(size_t n, char primero = 'a') {
  std::string t;
  for (size_t i = 0; t.size() < n; ++i) t += std::to_string(i * 7919) + (i % 11 == 0 ? "\n" : "|");
  t.resize(n);
  t[0] = primero;
  return t;
}

#ifndef _WIN32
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
      {"los mismos bytes con otro modo", SoloOtroModo, Toma::OtraVez},
  };
  const std::string original = Texto(300'000), otro = Texto(300'000, 'b');
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirTemporal dir, trabajo;
    const std::string ruta = dir / k004;
    EscribeArchivo(ruta, original);
    ArchivoDelRun archivo(ruta);
    {
      Anticipo a(archivo, true, dir.Ruta());
      a.Termina();  // the zip is made
      if (c.cambia) c.cambia(ruta, otro);
      // The loop read the file as it is now.
      archivo.FijaOPrueba(MarcaDeArchivo(ruta));
      switch (c.toma) {
        case Toma::Si: {
          const CierraFd zip(a.TomaZip());
          ASSERT_GE(zip.fd, 0);
          EscribeArchivo(trabajo / "tomado.zip", LeeFd(zip.fd));
          const Entradas e = AbreZip(trabajo / "tomado.zip", trabajo / "x");
          ASSERT_EQ(e.size(), 1u);
          EXPECT_TRUE(e.at(k004) == original);
          EXPECT_EQ(a.TomaZip(), -1);  // taken once
          break;
        }
        case Toma::OtraVez:
          EXPECT_EQ(a.TomaZip(), -1);
          break;
        case Toma::Cambio: {
          // The zip holds what was there before.
          const RuntimeError e = ErrorDe([&] { a.TomaZip(); });
          EXPECT_EQ(e.Number(), 75);
          EXPECT_NE(e.Description().find(k004 + "' cambió mientras se evaluaba"), std::string::npos)
              << e.what();
          break;
        }
      }
      // The zip is an unnamed file: the folder holds the data file alone.
      EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{k004});
    }
    EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{k004});
  }
}
#else
ZEV_SOLO_POSIX(Anticipo, TomaElZipDeLosBytesLeidos,
               "file times set with utimensat, the zip opened with unzip")
#endif

// The duplicate check's report goes with the tag of what the check read; a
// check that was not made, or on another count of columns, is not given.
TEST(Anticipo, ElReporteDeDuplicadosConLoQueLeyo) {
  DirTemporal dir, prog;
  const std::string ruta = dir / k004;
  const std::string bytes = "a|1|x\r\nb|2|y\r\na|1|z\r\n";
  EscribeArchivo(ruta, bytes);
  ArchivoDelRun archivo(ruta);
  {
    Anticipo a(archivo, false, dir.Ruta(), 2, prog.Ruta());
    int32_t n = -1;
    Marca leida;
    EXPECT_FALSE(a.TomaDuplicados(3, prog / "listado", n, leida));
    ASSERT_TRUE(a.TomaDuplicados(2, prog / "listado", n, leida));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(leida == MarcaDe(bytes));
    EXPECT_EQ(LeeArchivo(prog / "listado"), "a|1|z\r\n");
    EXPECT_EQ(a.TomaZip(), -1);  // none was asked for
  }
  EXPECT_EQ(Listado(prog.Ruta()), std::vector<std::string>{"listado"});
  EXPECT_EQ(Listado(dir.Ruta()), std::vector<std::string>{k004});
}

}  // namespace
}  // namespace zev::test
