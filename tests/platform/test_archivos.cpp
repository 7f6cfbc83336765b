#include "platform/archivos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/dir_temporal.h"
#include "tests/support/montaje.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;
using test::Montaje;
using V = std::vector<std::string>;

void Escribe(const ArchivoNuevo& a, const std::string& bytes) {
  ASSERT_GE(a.Fd(), 0) << a.Error();
  ASSERT_TRUE(EscribeTodo(a.Fd(), bytes.data(), bytes.size()));
}

// Nothing is seen at the name until the file is published whole; then it
// is there as a file made at that name would be, replacing what was there
// (a link included, which is not followed).
TEST(ArchivoNuevo, ApareceSoloAlPublicarse) {
  DirTemporal dt;
  EscribeArchivo(dt / "viejo", "anterior");
  EscribeArchivo(dt / "victima", "intacta");
  ASSERT_EQ(::symlink((dt / "victima").c_str(), (dt / "enlace").c_str()), 0);
  const CierraFd comparado(::open((dt / "comparado").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
  struct stat esperado {};
  ASSERT_EQ(::fstat(comparado.fd, &esperado), 0);
  for (const char* nombre : {"nuevo", "viejo", "enlace"}) {
    SCOPED_TRACE(nombre);
    const V antes = Listado(dt.Ruta());
    ArchivoNuevo a(dt / nombre);
    Escribe(a, std::string("contenido de ") + nombre);
    EXPECT_EQ(Listado(dt.Ruta()), antes);
    ASSERT_TRUE(a.Publica()) << a.Error();
    EXPECT_EQ(LeeArchivo(dt / nombre), std::string("contenido de ") + nombre);
    struct stat st {};
    ASSERT_EQ(::lstat((dt / nombre).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode, esperado.st_mode);
    EXPECT_EQ(a.Fd(), -1);
  }
  EXPECT_EQ(LeeArchivo(dt / "victima"), "intacta");
  EXPECT_EQ(Listado(dt.Ruta()), (V{"comparado", "enlace", "nuevo", "victima", "viejo"}));
}

// A file not published leaves nothing, an older file of its name intact;
// nor does a process killed while it writes.
TEST(ArchivoNuevo, SinPublicarNoQuedaNada) {
  DirTemporal dt;
  EscribeArchivo(dt / "f", "anterior");
  {
    ArchivoNuevo a(dt / "f");
    Escribe(a, "a medias");
  }
  {
    ArchivoNuevo a(dt / "g");
    Escribe(a, "a medias");
  }
  EXPECT_EQ(Listado(dt.Ruta()), V{"f"});
  EXPECT_EQ(LeeArchivo(dt / "f"), "anterior");
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    ArchivoNuevo a(dt / "h");
    const std::string mega(1 << 20, 'x');
    if (a.Fd() >= 0 && EscribeTodo(a.Fd(), mega.data(), mega.size())) ::raise(SIGKILL);
    ::_exit(1);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
  EXPECT_EQ(Listado(dt.Ruta()), V{"f"});
}

// A folder that cannot take the file: no descriptor, the errno, nothing left.
TEST(ArchivoNuevo, CarpetaQueNoLoAdmite) {
  DirTemporal dt;
  ArchivoNuevo falta(dt / "no/f");
  EXPECT_EQ(falta.Fd(), -1);
  EXPECT_EQ(falta.Error(), ENOENT);
  EXPECT_FALSE(falta.Publica());
  ASSERT_EQ(::mkdir((dt / "ro").c_str(), 0755), 0);
  auto m = Montaje::SoloLectura(dt / "ro");
  ZEV_EXIGE_MONTAJE(m);
  ArchivoNuevo ro(dt / "ro/f");
  EXPECT_EQ(ro.Fd(), -1);
  EXPECT_EQ(ro.Error(), EROFS);
  EXPECT_FALSE(ro.Publica());
  EXPECT_EQ(ro.Error(), EROFS);
  EXPECT_EQ(Listado(dt / "ro"), V{});
}

// A scratch file: read-write, never seen in its folder.
TEST(CreaSinNombre, NoSeVeEnLaCarpeta) {
  DirTemporal dt;
  const CierraFd f(CreaSinNombre(dt.Ruta()));
  ASSERT_GE(f.fd, 0);
  ASSERT_EQ(::pwrite(f.fd, "abc", 3, 0), 3);
  char buf[3];
  ASSERT_EQ(::pread(f.fd, buf, 3, 0), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(Listado(dt.Ruta()), V{});
  errno = 0;
  EXPECT_EQ(CreaSinNombre(dt / "no"), -1);
  EXPECT_EQ(errno, ENOENT);
}

// The seal is the file's time and mode, and follows them.
TEST(SelloDe, TiempoYModo) {
  DirTemporal dt;
  EscribeArchivo(dt / "f", "x");
  const CierraFd f(::open((dt / "f").c_str(), O_RDONLY));
  SelloArchivo s;
  ASSERT_TRUE(SelloDe(f.fd, s));
  struct stat st {};
  ASSERT_EQ(::stat((dt / "f").c_str(), &st), 0);
  EXPECT_EQ(s, (SelloArchivo{st.st_mtime, st.st_mode}));
  ASSERT_EQ(::fchmod(f.fd, 0400), 0);
  SelloArchivo otro;
  ASSERT_TRUE(SelloDe(f.fd, otro));
  EXPECT_EQ(otro.modo, S_IFREG | 0400);
  const timespec tiempos[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::futimens(f.fd, tiempos), 0);
  ASSERT_TRUE(SelloDe(f.fd, otro));
  EXPECT_EQ(otro.mtime, 1'000'000'000);
  EXPECT_FALSE(SelloDe(-1, otro));
}

}  // namespace
}  // namespace zev
