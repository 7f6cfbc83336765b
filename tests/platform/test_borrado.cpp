// An earlier output is removed by its path only when it is a regular file or
// a symbolic link: a folder, pipe, socket or device under that name is
// never unlinked.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "platform/borrado.h"
#include "tests/support/dir_temporal.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::LeeArchivo;

// A unix socket bound at `ruta` (the descriptor is closed; the node stays).
bool Socket(const std::string& ruta) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  if (ruta.size() >= sizeof dir.sun_path) return false;
  std::memcpy(dir.sun_path, ruta.c_str(), ruta.size() + 1);
  const bool ok = ::bind(s, reinterpret_cast<const sockaddr*>(&dir), sizeof dir) == 0;
  ::close(s);
  return ok;
}

TEST(QuitaSalida, SoloArchivosYEnlaces) {
  struct Caso {
    const char* que;
    std::function<bool(const std::string& ruta, const std::string& otro)> crea;  // false: not here
    Quitada resultado;
    bool queda;  // something is still at the name
  };
  const Caso casos[] = {
      {"archivo", [](const std::string& r, const std::string&) { return EscribeArchivo(r, "x"), true; },
       Quitada::kQuitada, false},
      {"enlace",
       [](const std::string& r, const std::string& o) { return ::symlink(o.c_str(), r.c_str()) == 0; },
       Quitada::kQuitada, false},
      {"enlace roto",
       [](const std::string& r, const std::string& o) {
         return ::symlink((o + "x").c_str(), r.c_str()) == 0;
       },
       Quitada::kQuitada, false},
      {"nada", [](const std::string&, const std::string&) { return true; }, Quitada::kNoHabia, false},
      {"carpeta", [](const std::string& r, const std::string&) { return ::mkdir(r.c_str(), 0755) == 0; },
       Quitada::kNoEsArchivo, true},
      {"tubo", [](const std::string& r, const std::string&) { return ::mkfifo(r.c_str(), 0644) == 0; },
       Quitada::kNoEsArchivo, true},
      {"socket", [](const std::string& r, const std::string&) { return Socket(r); }, Quitada::kNoEsArchivo,
       true},
      {"dispositivo",
       [](const std::string& r, const std::string&) {
         return ::geteuid() == 0 && ::mknod(r.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
       },
       Quitada::kNoEsArchivo, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    DirTemporal dt;
    const std::string ruta = dt / "RepSum.txt", otro = dt / "otro.txt";
    EscribeArchivo(otro, "y");
    if (!c.crea(ruta, otro)) continue;  // a device needs root
    EXPECT_EQ(QuitaSalida(ruta), c.resultado);
    struct stat st {};
    EXPECT_EQ(::lstat(ruta.c_str(), &st) == 0, c.queda);
    EXPECT_EQ(LeeArchivo(otro), "y");  // what a link names stays
  }
}

// A name whose folder cannot be searched: the removal fails, errno says why.
TEST(QuitaSalida, FalloConSuCausa) {
  DirTemporal dt;
  const std::string ruta = dt / "archivo/x.txt";
  EscribeArchivo(dt / "archivo", "no es carpeta");
  errno = 0;
  EXPECT_EQ(QuitaSalida(ruta), Quitada::kFallo);
  EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
}  // namespace zev
