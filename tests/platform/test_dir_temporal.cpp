// The tests' own temporary folders: their removal changes only what they
// hold themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

namespace fs = std::filesystem;

mode_t Modo(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

#ifndef _WIN32
// A link left in the folder to /proc/self/fd/N of a scratch file or folder
// of the test's own, or straight to them, is removed without their modes
// changing (a folder reached through a link is no folder of this one); a
// read-only folder inside goes all the same.
TEST(DirTemporal, NadaCambiaPorUnEnlace) {
  DirTemporal aparte;
  const std::string propio = aparte / "propio.txt";
  EscribeArchivo(propio, "x");
  ASSERT_EQ(::chmod(propio.c_str(), 0600), 0);
  const int fd = ::open(propio.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string carpeta = aparte / "carpeta";
  fs::create_directory(carpeta);
  ASSERT_EQ(::chmod(carpeta.c_str(), 0500), 0);
  const int fdCarpeta = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fdCarpeta, 0);
  std::string ruta;
  {
    DirTemporal d;
    ruta = d.Ruta();
    fs::create_symlink("/proc/self/fd/" + std::to_string(fd), d / "descriptor");
    fs::create_symlink(propio, d / "enlace");
    fs::create_symlink("/proc/self/fd/" + std::to_string(fdCarpeta), d / "descriptor de carpeta");
    fs::create_symlink(carpeta, d / "enlace a carpeta");
    fs::create_directory(d / "solo lectura");
    EscribeArchivo(d / "solo lectura/f", "");
    ASSERT_EQ(::chmod((d / "solo lectura").c_str(), 0500), 0);
  }
  ::close(fd);
  ::close(fdCarpeta);
  EXPECT_FALSE(fs::exists(fs::symlink_status(ruta)));
  EXPECT_EQ(Modo(propio), 0600);
  EXPECT_EQ(Modo(carpeta), 0500);
  ::chmod(carpeta.c_str(), 0700);  // its own removal
  EXPECT_EQ(LeeArchivo(propio), "x");
}
#else
ZEV_SOLO_POSIX(DirTemporal, NadaCambiaPorUnEnlace, "the descriptors of /proc/self/fd")
#endif

}  // namespace
}  // namespace zev::test
