// The lock on a folder: held by one open file description, given back when
// it is closed, and never kept alive by a program the holder starts.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <cerrno>
#include <string>

#include "platform/cerrojo.h"
#include "platform/proceso.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

using Estado = CerrojoDirectorio::Estado;

TEST(Cerrojo, UnoALaVezYCubreSuCarpeta) {
  DirTemporal dir, otra;
  CerrojoDirectorio a, b;
  ASSERT_EQ(a.Toma(dir.Ruta(), false), Estado::kTomado);
  EXPECT_EQ(b.Toma(dir.Ruta(), false), Estado::kOcupado);
  EXPECT_TRUE(a.Cubre(dir.Ruta()));
  EXPECT_TRUE(a.Cubre(dir.Ruta() + "/."));
  EXPECT_FALSE(a.Cubre(otra.Ruta()));
  EXPECT_FALSE(b.Cubre(dir.Ruta()));
  a.Suelta();
  EXPECT_FALSE(a.Cubre(dir.Ruta()));
  EXPECT_EQ(b.Toma(dir.Ruta(), false), Estado::kTomado);
  EXPECT_EQ(a.Toma(dir / "falta", false), Estado::kFallo);
  EXPECT_EQ(a.Error(), ENOENT);
}

#ifndef _WIN32
// A program started while the lock is held (as the run starts dqvexe) does
// not inherit it: once the holder gives it back, it is free, though the
// program still runs.
TEST(Cerrojo, UnProgramaIniciadoNoLoHereda) {
  DirTemporal dir;
  CerrojoDirectorio c;
  ASSERT_EQ(c.Toma(dir.Ruta(), false), Estado::kTomado);
  const std::string pid = dir / "pid";
  ASSERT_EQ(EjecutaProceso({"/bin/sh", "-c", "sleep 30 & echo $! > '" + pid + "'"}), 0);
  const int hijo = std::stoi(LeeArchivo(pid));
  c.Suelta();
  CerrojoDirectorio otro;
  EXPECT_EQ(otro.Toma(dir.Ruta(), false), Estado::kTomado);
  ::kill(hijo, SIGKILL);
}
#else
ZEV_SOLO_POSIX(Cerrojo, UnProgramaIniciadoNoLoHereda, "fork and signals")
#endif

}  // namespace
}  // namespace zev::test
