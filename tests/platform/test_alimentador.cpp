#ifndef _WIN32
#include <signal.h>
#endif
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/alimentador.h"
#include "platform/archivos.h"
#include "platform/errors.h"
#include "platform/proceso.h"
#include "tests/support/aleatorio.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/descriptores.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/falla_hilo.h"
#include "tests/support/marca.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

using test::Aleatorio;
using test::DirTemporal;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;
using test::MarcaDe;

// Larger than the pipe: the feeding waits for its reader.
const std::string kGrande = Aleatorio((size_t{4} << 20) + 77, 21);

// Everything the read end gives until its end.
std::string LeeHastaElFin(int fd) {
  std::string s;
  char buf[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(n, 0);
  return s;
}

class AlimentadorTest : public ::testing::Test {
 protected:
  void SetUp() override { EscribeArchivo(ruta_, kGrande); }
  void TearDown() override {
#ifndef _WIN32
    // The process's handling of SIGPIPE is left as it was.
    struct sigaction sa {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &sa), 0);
    EXPECT_EQ(sa.sa_handler, SIG_DFL);
#endif
  }
  int Abre() {
    fd_ = ::open(ruta_.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    return fd_;
  }
  ~AlimentadorTest() override {
    if (fd_ >= 0) ::close(fd_);
  }

  DirTemporal dt_;
  const std::string ruta_ = dt_ / "20600000005016202411.01.txt";
  int fd_ = -1;
};

#ifndef _WIN32
// The reader gets the whole file, from its start whatever the descriptor's
// position, which stays; the tag is the file's.
TEST_F(AlimentadorTest, UnLectorQueLeeTodo) {
  const int fd = Abre();
  ASSERT_EQ(::lseek(fd, 1000, SEEK_SET), 1000);
  Alimentador a(fd, ruta_);
  EXPECT_TRUE(LeeHastaElFin(a.Lectura()) == kGrande);
  const Alimentador::Fin fin = a.Termina();
  EXPECT_TRUE(fin.completo);
  EXPECT_EQ(fin.marca, MarcaDe(kGrande));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 1000);
  EXPECT_GE(::fcntl(fd, F_GETFD), 0);  // still open
}
#else
ZEV_SOLO_POSIX_F(AlimentadorTest, UnLectorQueLeeTodo, "POSIX calls")
#endif

// A reader that stops early neither hangs the feeding nor ends the process
// by SIGPIPE; not everything went. Nor does a reader that never reads.
TEST_F(AlimentadorTest, UnLectorQueCierraAntes) {
  {
    Alimentador a(Abre(), ruta_);
    char diez[10];
    ASSERT_EQ(::read(a.Lectura(), diez, sizeof diez), 10);
    const Alimentador::Fin fin = a.Termina();
    EXPECT_FALSE(fin.completo);
    EXPECT_NE(fin.marca, MarcaDe(kGrande));
  }
  { Alimentador sinLector(fd_, ruta_); }  // the destructor ends it
}

// The tag is of the bytes that went into the pipe, a change made while the
// file is fed included.
TEST_F(AlimentadorTest, UnCambioDuranteLaAlimentacion) {
  const long desde = 3L << 20;  // read after the change
  test::CambioEnLectura cambio(ruta_, 2, test::Escribe("ZZZZ", desde));
  std::string esperado = kGrande;
  esperado.replace(static_cast<size_t>(desde), 4, "ZZZZ");
  Alimentador a(Abre(), ruta_, cambio);
  EXPECT_TRUE(LeeHastaElFin(a.Lectura()) == esperado);
  const Alimentador::Fin fin = a.Termina();
  EXPECT_TRUE(cambio.Hecho());
  EXPECT_TRUE(fin.completo);
  EXPECT_EQ(fin.marca, MarcaDe(esperado));
}

#ifndef _WIN32
// A library that opens a path in this process reads the "/dev/fd" one.
TEST_F(AlimentadorTest, UnLectorQueAbreLaRutaDelTubo) {
  Alimentador a(Abre(), ruta_);
  ASSERT_EQ(a.RutaLectura(), "/dev/fd/" + std::to_string(a.Lectura()));
  std::FILE* f = std::fopen(a.RutaLectura().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string leido;
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) leido.append(buf, n);
  std::fclose(f);
  EXPECT_TRUE(leido == kGrande);
  const Alimentador::Fin fin = a.Termina();
  EXPECT_TRUE(fin.completo);
  EXPECT_EQ(fin.marca, MarcaDe(kGrande));
}
#else
ZEV_SOLO_POSIX_F(AlimentadorTest, UnLectorQueAbreLaRutaDelTubo, "POSIX devices")
#endif

#ifndef _WIN32
// A child program reads the pipe as its standard input: all of it, or only
// its first bytes.
TEST_F(AlimentadorTest, UnProgramaQueLeeSuEntrada) {
  {
    Alimentador a(Abre(), ruta_);
    EXPECT_EQ(EjecutaProceso({"/bin/sh", "-c", "cat > \"$1\"", "sh", dt_ / "copia"}, true, a.Lectura()), 0);
    const Alimentador::Fin fin = a.Termina();
    EXPECT_TRUE(fin.completo);
    EXPECT_EQ(fin.marca, MarcaDe(kGrande));
    EXPECT_TRUE(LeeArchivo(dt_ / "copia") == kGrande);
  }
  Alimentador a(fd_, ruta_);
  EXPECT_EQ(EjecutaProceso({"/usr/bin/head", "-c", "10"}, true, a.Lectura()), 0);
  EXPECT_FALSE(a.Termina().completo);
}
#else
ZEV_SOLO_POSIX_F(AlimentadorTest, UnProgramaQueLeeSuEntrada, "shell scripts as programs")
#endif

#ifndef _WIN32
// A file small enough to fit in the pipe goes into it whole at once: a
// reader that takes only part of it, or none, still did not read it all.
TEST_F(AlimentadorTest, UnArchivoPequenoQueElLectorNoLeeEntero) {
  EscribeArchivo(dt_ / "pequeno", "a|b\r\nc|d\r\n");
  const int fd = ::open((dt_ / "pequeno").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (const char* lector : {"true", "head -c 3 > /dev/null", "cat > /dev/null"}) {
    SCOPED_TRACE(lector);
    Alimentador a(fd, dt_ / "pequeno");
    EXPECT_EQ(EjecutaProceso({"/bin/sh", "-c", lector}, true, a.Lectura()), 0);
    const Alimentador::Fin fin = a.Termina();
    EXPECT_EQ(fin.completo, std::string(lector).rfind("cat", 0) == 0);
    EXPECT_EQ(fin.marca, MarcaDe("a|b\r\nc|d\r\n"));
  }
  ::close(fd);
}
#else
ZEV_SOLO_POSIX_F(AlimentadorTest, UnArchivoPequenoQueElLectorNoLeeEntero, "POSIX devices")
#endif

#ifndef _WIN32
// A file that cannot be read: the reader sees the end, Termina raises the
// file's error naming it.
TEST_F(AlimentadorTest, ErrorDeLectura) {
  const CierraFd carpeta(::open(dt_.Ruta().c_str(), O_RDONLY | O_DIRECTORY));
  Alimentador a(carpeta.fd, ruta_);
  EXPECT_EQ(LeeHastaElFin(a.Lectura()), "");
  const RuntimeError e = test::ErrorDe([&] { a.Termina(); });
  EXPECT_EQ(e.Number(), 75);
  EXPECT_NE(e.Description().find(ruta_), std::string::npos) << e.what();
}
#else
ZEV_SOLO_POSIX_F(AlimentadorTest, ErrorDeLectura, "POSIX descriptors and pipes")
#endif

#ifndef _WIN32
// A file too large to go into the pipe at once, whose thread cannot be
// started: the file's error naming it, and nothing left open or waiting.
TEST_F(AlimentadorTest, HiloQueNoArranca) {
  const int fd = Abre();
  const size_t abiertos = test::DescriptoresAbiertos();
  test::FallaHilo falla(1);
  const RuntimeError e = test::ErrorDe([&] { Alimentador a(fd, ruta_); });
  EXPECT_TRUE(falla.Fallo());
  EXPECT_EQ(e.Number(), 75);
  EXPECT_NE(e.Description().find(ruta_), std::string::npos) << e.what();
  EXPECT_EQ(test::DescriptoresAbiertos(), abiertos);
}
#else
ZEV_SOLO_POSIX_F(AlimentadorTest, HiloQueNoArranca, "the descriptors of /proc/self/fd")
#endif

}  // namespace
}  // namespace zev
