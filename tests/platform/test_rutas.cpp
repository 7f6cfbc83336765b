// What a path names, by what the kernel says of it; what may be removed or
// replaced there. Descriptor paths are links made in the test's own folder
// to /proc/self/fd/N of descriptors the test opened on files it owns.
#ifndef _WIN32
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#endif
#endif
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "comun/rutas.h"
#include "platform/so/archivos.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/nodos.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

namespace fs = std::filesystem;
using Clase = Nombrado::Clase;

// A descriptor of the test's own, open for appending on `ruta`.
class Abierto {
 public:
  explicit Abierto(const std::string& ruta)
      : fd(::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd < 0) throw std::runtime_error("open " + ruta);
  }
  ~Abierto() { ::close(fd); }
  Abierto(const Abierto&) = delete;
  Abierto& operator=(const Abierto&) = delete;
  // The path that leads to it (Windows has none of its own: the seam's).
#ifndef _WIN32
  std::string Enlace() const { return "/proc/self/fd/" + std::to_string(fd); }
#else
  std::string Enlace() const { return so::RutaDeDescriptor(fd); }
#endif
  const int fd;
};

struct Caso {
  const char* nombre;
  // Makes what "x" names in the folder `d`, which has a folder "otra".
  void (*prepara)(const std::string& d);
  Clase clase;
  const char* ruta;  // what QueNombra gives, inside `d`
  int error;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

const Caso kCasos[] = {
    {"Nada", [](const std::string&) {}, Clase::kNada, "x", 0},
    {"Archivo", [](const std::string& d) { EscribeArchivo(d + "/x", ""); }, Clase::kArchivo, "x", 0},
    {"EnlaceRelativo",
     [](const std::string& d) {
       EscribeArchivo(d + "/otra/f", "");
       fs::create_symlink("otra/f", d + "/x");
     },
     Clase::kArchivo, "otra/f", 0},
    {"EnlaceAbsoluto",
     [](const std::string& d) {
       EscribeArchivo(d + "/otra/f", "");
       fs::create_symlink(d + "/otra/f", d + "/x");
     },
     Clase::kArchivo, "otra/f", 0},
    // Each link's text is taken against its own folder.
    {"Cadena",
     [](const std::string& d) {
       EscribeArchivo(d + "/otra/f", "");
       EscribeArchivo(d + "/f", "");
       fs::create_symlink("f", d + "/otra/y");
       fs::create_symlink("otra/y", d + "/x");
     },
     Clase::kArchivo, "otra/f", 0},
    {"CadenaColgante",
     [](const std::string& d) {
       fs::create_symlink("nuevo", d + "/otra/y");
       fs::create_symlink("otra/y", d + "/x");
     },
     Clase::kNada, "otra/nuevo", 0},
    {"EnlaceEnUnaCarpetaQueFalta", [](const std::string& d) { fs::create_symlink("falta/f", d + "/x"); },
     Clase::kNada, "falta/f", 0},
    {"Bucle", [](const std::string& d) { fs::create_symlink("x", d + "/x"); }, Clase::kFalla, "x", ELOOP},
    {"Fifo", [](const std::string& d) { HazFifo(d + "/x"); }, Clase::kFlujo, "x", 0},
    {"EnlaceAFifo",
     [](const std::string& d) {
       HazFifo(d + "/otra/x");
       fs::create_symlink(d + "/otra/x", d + "/x");
     },
     Clase::kFlujo, "x", 0},
    {"Carpeta", [](const std::string& d) { fs::create_directory(d + "/x"); }, Clase::kOtra, "x", EISDIR},
    {"Socket", [](const std::string& d) { HazSocket(d + "/x"); }, Clase::kOtra, "x", ENXIO},
    // A descriptor this process does not have: nothing to write through,
    // and no file can be made among descriptors.
    {"DescriptorCerrado", [](const std::string& d) { fs::create_symlink("/proc/self/fd/987654", d + "/x"); },
     Clase::kFalla, "x", ENOENT},
};

class QueNombraCasos : public ::testing::TestWithParam<Caso> {
 protected:
  DirTemporal dir;
};

TEST_P(QueNombraCasos, SigueLosEnlaces) {
  const Caso& c = GetParam();
#ifdef _WIN32
  const std::string nombre = c.nombre;
  if (nombre != "Nada" && nombre != "Archivo" && nombre != "Carpeta")
    GTEST_SKIP() << "POSIX only: symbolic links, FIFOs and sockets";
#endif
  fs::create_directory(dir / "otra");
  c.prepara(dir.Ruta());
  const Nombrado n = QueNombra(dir / "x");
  EXPECT_EQ(n.clase, c.clase);
  EXPECT_EQ(n.ruta, dir / c.ruta);
  EXPECT_EQ(n.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Casos, QueNombraCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

#ifndef _WIN32
// Links that lead back to themselves end the walk, however it is reached.
TEST(QueNombra, BucleDeDos) {
  DirTemporal dir;
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  const Nombrado n = QueNombra(dir / "a");
  EXPECT_EQ(n.clase, Clase::kFalla);
  EXPECT_EQ(n.error, ELOOP);
}
#else
ZEV_SOLO_POSIX(QueNombra, BucleDeDos, "symbolic and hard links")
#endif

#ifndef _WIN32
// A descriptor link, reached straight, through a folder link (as /dev/fd is)
// or through a chain of links (as /dev/stdout is), is the descriptor itself,
// whatever file is behind it: one open for appending, one whose file is
// gone, a pipe.
TEST(QueNombra, DescriptorPropio) {
  DirTemporal dir;
  const Abierto abierto(dir / "registro.txt");
  const Abierto borrado(dir / "borrado.txt");
  fs::remove(dir / "borrado.txt");
  int tubo[2];
  ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
  fs::create_directory(dir / "otra");
  fs::create_symlink("/proc/self/fd", dir / "fd");
  fs::create_symlink(abierto.Enlace(), dir / "otra/salida");
  fs::create_symlink("otra/salida", dir / "cadena");
  fs::create_symlink(borrado.Enlace(), dir / "borrado");
  fs::create_symlink("/proc/self/fd/" + std::to_string(tubo[1]), dir / "tubo");
  struct Ruta {
    std::string ruta;
    int fd;
  };
  for (const Ruta& r :
       {Ruta{abierto.Enlace(), abierto.fd}, Ruta{dir / ("fd/" + std::to_string(abierto.fd)), abierto.fd},
        Ruta{dir / "cadena", abierto.fd}, Ruta{dir / "borrado", borrado.fd}, Ruta{dir / "tubo", tubo[1]}}) {
    SCOPED_TRACE(r.ruta);
    const Nombrado n = QueNombra(r.ruta);
    EXPECT_EQ(n.clase, Clase::kDescriptor);
    EXPECT_EQ(n.descriptor, r.fd);
    EXPECT_EQ(n.ruta, r.ruta);
    EXPECT_FALSE(PuedeSerBase(n));
  }
  ::close(tubo[0]);
  ::close(tubo[1]);
}
#else
ZEV_SOLO_POSIX(QueNombra, DescriptorPropio, "the descriptors of /proc/self/fd")
#endif

#ifndef _WIN32
// Another process's descriptor, though it is the same file as one of ours,
// is no descriptor of this process: opened as it stands.
TEST(QueNombra, DescriptorAjeno) {
  DirTemporal dir;
  const Abierto abierto(dir / "registro.txt");
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string ajeno = "/proc/" + std::to_string(hijo) + "/fd/" + std::to_string(abierto.fd);
  fs::create_symlink(ajeno, dir / "x");
  for (const std::string& ruta : {ajeno, dir / "x"}) {
    SCOPED_TRACE(ruta);
    const Nombrado n = QueNombra(ruta);
    EXPECT_EQ(n.clase, Clase::kDescriptor);
    EXPECT_EQ(n.descriptor, -1);
  }
  ::kill(hijo, SIGKILL);
  ::waitpid(hijo, nullptr, 0);
}
#else
ZEV_SOLO_POSIX(QueNombra, DescriptorAjeno, "the descriptors of /proc/self/fd")
#endif

#ifndef _WIN32
// Two paths of one FIFO or file are one (a link, a hard link, a descriptor
// of it); of two files, two. Two paths of one file yet to be made (one
// folder, one name, however spelt) are one too.
TEST(MismoDestino, PorIdentidad) {
  DirTemporal dir;
  HazFifo(dir / "p");
  fs::create_symlink(dir / "p", dir / "q");
  EscribeArchivo(dir / "a", "");
  EscribeArchivo(dir / "b", "");
  fs::create_hard_link(dir / "a", dir / "duro");
  fs::create_directory(dir / "otra");
  fs::create_symlink("../nada", dir / "otra/colgante");
  const Abierto abierto(dir / "a");
  const struct {
    std::string x, y;
    bool mismo;
  } casos[] = {
      {dir / "p", dir / "q", true},
      {dir / "a", abierto.Enlace(), true},
      {dir / "a", dir / "duro", true},
      {dir / "a", dir / "b", false},
      {dir / "nada", dir / "nada", true},
      {dir / "nada", dir / "otra/../nada", true},
      {dir / "nada", dir / "otra/colgante", true},
      {dir / "nada", dir / "otra/nada", false},
      {dir / "nada", dir / "a", false},
      {dir / "falta/x", dir / "falta/x", false},  // no folder to be made in
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.x + " " + c.y);
    EXPECT_EQ(MismoDestino(QueNombra(c.x), QueNombra(c.y)), c.mismo);
  }
  EXPECT_TRUE(MismoDestino(NombraDescriptor(abierto.fd), QueNombra(dir / "duro")));
}
#else
ZEV_SOLO_POSIX(MismoDestino, PorIdentidad, "FIFOs, sockets and devices in a folder")
#endif

// A descriptor as a path to it is: its identity, its type, itself.
TEST(NombraDescriptor, ComoSuEnlace) {
  DirTemporal dir;
  EscribeArchivo(dir / "a", "123");
  const Abierto abierto(dir / "a");
  const Nombrado n = NombraDescriptor(abierto.fd);
  EXPECT_EQ(n.clase, Clase::kDescriptor);
  EXPECT_EQ(n.descriptor, abierto.fd);
  EXPECT_TRUE(S_ISREG(n.modo));
  EXPECT_EQ(n.tamano, 3);
  const Nombrado enlace = QueNombra(abierto.Enlace());
  EXPECT_EQ(enlace.nodo, n.nodo);
  EXPECT_EQ(enlace.dispositivo, n.dispositivo);
  EXPECT_EQ(NombraDescriptor(987654).clase, Clase::kFalla);
}

#ifndef _WIN32
// A later look compares with the identity first answered: a file that took
// the name since, or a descriptor reused, is not what was named.
TEST(Identidad, LoQueTomaElNombreDespuesNoEsLoNombrado) {
  DirTemporal dir;
  EscribeArchivo(dir / "a", "1");
  fs::create_symlink("a", dir / "enlace");
  const Nombrado n = QueNombra(dir / "enlace");
  EXPECT_TRUE(EstaEn(n, dir / "a"));
  EXPECT_FALSE(EstaEn(n, dir / "enlace"));  // the link itself is no file
  {
    const Abierto a(dir / "a");
    EXPECT_TRUE(EsLoNombrado(a.fd, n));
  }
  fs::rename(dir / "a", dir / "viejo");  // kept, so that its inode is not the new one's
  EscribeArchivo(dir / "a", "2");
  EXPECT_FALSE(EstaEn(n, dir / "a"));
  const Abierto otro(dir / "a");
  EXPECT_FALSE(EsLoNombrado(otro.fd, n));
  EXPECT_FALSE(EsLoNombrado(otro.fd, QueNombra(dir / "nada")));
  // Nor is the new one removed by the first answer, through the link.
  EXPECT_EQ(BorraSiguiendoEnlaces(n), Quitada::kNoEsArchivo);
  EXPECT_EQ(LeeArchivo(dir / "a"), "2");
  EXPECT_EQ(BorraSiguiendoEnlaces(QueNombra(dir / "enlace")), Quitada::kQuitada);
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_TRUE(fs::is_symlink(dir / "enlace"));
}
#else
ZEV_SOLO_POSIX(Identidad, LoQueTomaElNombreDespuesNoEsLoNombrado, "symbolic and hard links")
#endif

#ifndef _WIN32
// Removal by each rule, over what can stand at "x": the file "f" behind a
// link or a descriptor, and anything else, by what each rule allows.
TEST(Borra, PorCadaRegla) {
  struct CasoBorra {
    const char* nombre;
    void (*prepara)(const std::string& d);
    Quitada sinSeguir, siguiendo;
    bool xSinSeguir, xSiguiendo;  // something stays at "x"
    bool fSinSeguir, fSiguiendo;  // the file "f" stays, as it was
  };
  static int abierto = -1;
  const CasoBorra casos[] = {
      {"Nada", [](const std::string&) {}, Quitada::kNoHabia, Quitada::kNoHabia, false, false, false, false},
      {"Archivo", [](const std::string& d) { EscribeArchivo(d + "/x", "1"); }, Quitada::kQuitada,
       Quitada::kQuitada, false, false, false, false},
      {"EnlaceAArchivo",
       [](const std::string& d) {
         EscribeArchivo(d + "/f", "1");
         fs::create_symlink("f", d + "/x");
       },
       Quitada::kQuitada, Quitada::kQuitada, false, true, true, false},
      {"EnlaceADescriptor",
       [](const std::string& d) {
         EscribeArchivo(d + "/f", "1");
         abierto = ::open((d + "/f").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         fs::create_symlink("/proc/self/fd/" + std::to_string(abierto), d + "/x");
       },
       Quitada::kQuitada, Quitada::kNoEsArchivo, false, true, true, true},
      {"Fifo", [](const std::string& d) { HazFifo(d + "/x"); }, Quitada::kNoEsArchivo, Quitada::kNoEsArchivo,
       true, true, false, false},
      {"Carpeta", [](const std::string& d) { fs::create_directory(d + "/x"); }, Quitada::kNoEsArchivo,
       Quitada::kNoEsArchivo, true, true, false, false},
      {"Socket", [](const std::string& d) { HazSocket(d + "/x"); }, Quitada::kNoEsArchivo,
       Quitada::kNoEsArchivo, true, true, false, false},
  };
  for (const CasoBorra& c : casos) {
    for (const bool siguiendo : {false, true}) {
      SCOPED_TRACE(std::string(c.nombre) + (siguiendo ? " siguiendo" : " sin seguir"));
      DirTemporal dir;
      c.prepara(dir.Ruta());
      const Quitada q =
          siguiendo ? BorraSiguiendoEnlaces(QueNombra(dir / "x")) : BorraSinSeguirEnlaces(dir / "x");
      EXPECT_EQ(q, siguiendo ? c.siguiendo : c.sinSeguir);
      std::error_code ec;
      EXPECT_EQ(fs::exists(fs::symlink_status(dir / "x", ec)), siguiendo ? c.xSiguiendo : c.xSinSeguir);
      const bool quedaF = siguiendo ? c.fSiguiendo : c.fSinSeguir;
      EXPECT_EQ(fs::exists(dir / "f"), quedaF);
      if (quedaF) {
        EXPECT_EQ(LeeArchivo(dir / "f"), "1");
      }
      if (abierto >= 0) ::close(std::exchange(abierto, -1));
    }
  }
}
#else
ZEV_SOLO_POSIX(Borra, PorCadaRegla, "the descriptors of /proc/self/fd")
#endif

#ifndef _WIN32
// A dangling link is the program's to remove; a path that cannot be looked
// at fails with its cause.
TEST(BorraSinSeguirEnlaces, ColganteYFallo) {
  DirTemporal dir;
  fs::create_symlink("falta", dir / "colgante");
  EXPECT_EQ(BorraSinSeguirEnlaces(dir / "colgante"), Quitada::kQuitada);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "colgante")));
  EscribeArchivo(dir / "archivo", "1");
  errno = 0;
  EXPECT_EQ(BorraSinSeguirEnlaces(dir / "archivo/x"), Quitada::kFallo);
  EXPECT_EQ(errno, ENOTDIR);
  errno = 0;
  EXPECT_EQ(BorraSiguiendoEnlaces(QueNombra(dir / "archivo/x")), Quitada::kFallo);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(LeeArchivo(dir / "archivo"), "1");
}
#else
ZEV_SOLO_POSIX(BorraSinSeguirEnlaces, ColganteYFallo, "symbolic and hard links")
#endif

#ifndef _WIN32
// A device is never removed, by either rule.
TEST(BorraSinSeguirEnlaces, Dispositivo) {
  DirTemporal dir;
  if (!HazDispositivo(dir / "nulo")) GTEST_SKIP() << "a device node is made by root only";
  EXPECT_EQ(BorraSinSeguirEnlaces(dir / "nulo"), Quitada::kNoEsArchivo);
  EXPECT_EQ(BorraSiguiendoEnlaces(QueNombra(dir / "nulo")), Quitada::kNoEsArchivo);
  EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "nulo")));
}
#else
ZEV_SOLO_POSIX(BorraSinSeguirEnlaces, Dispositivo, "FIFOs, sockets and devices in a folder")
#endif

#ifndef _WIN32
TEST(PuedeReemplazarse, SoloArchivoOEnlace) {
  DirTemporal dir;
  EscribeArchivo(dir / "archivo", "");
  fs::create_symlink("archivo", dir / "enlace");
  fs::create_symlink("/proc/self/fd/0", dir / "descriptor");
  fs::create_directory(dir / "carpeta");
  HazFifo(dir / "fifo");
  for (const char* n : {"nada", "archivo", "enlace", "descriptor"})
    EXPECT_TRUE(PuedeReemplazarse(dir / n)) << n;
  errno = 0;
  EXPECT_FALSE(PuedeReemplazarse(dir / "carpeta"));
  EXPECT_EQ(errno, EISDIR);
  errno = 0;
  EXPECT_FALSE(PuedeReemplazarse(dir / "fifo"));
  EXPECT_EQ(errno, EEXIST);
}
#else
ZEV_SOLO_POSIX(PuedeReemplazarse, SoloArchivoOEnlace, "the descriptors of /proc/self/fd")
#endif

}  // namespace
}  // namespace zev::test

namespace zev::test {
namespace {

// A chain of `n` links to a file, each the next's name: "l0" -> "l1" ...
// -> "f"; `paso` goes before each link's text ("d/" through a folder link).
void Cadena(const std::string& dir, int n, const std::string& paso = "") {
  EscribeArchivo(dir + "/f", "");
  for (int i = 0; i < n; ++i)
    fs::create_symlink(paso + (i + 1 < n ? "l" + std::to_string(i + 1) : std::string("f")),
                       dir + "/l" + std::to_string(i));
}

#ifndef _WIN32
// Forty links are followed, as the system follows them; the forty-first is
// a loop.
TEST(QueNombra, CuarentaEnlacesYNoMas) {
  for (const auto& [enlaces, clase, error] :
       {std::tuple{40, Clase::kArchivo, 0}, std::tuple{41, Clase::kFalla, ELOOP}}) {
    SCOPED_TRACE(enlaces);
    DirTemporal dir;
    Cadena(dir.Ruta(), enlaces);
    const Nombrado n = QueNombra(dir / "l0");
    EXPECT_EQ(n.clase, clase);
    EXPECT_EQ(n.error, error);
  }
}
#else
ZEV_SOLO_POSIX(QueNombra, CuarentaEnlacesYNoMas, "symbolic links")
#endif

#ifndef _WIN32
// Each link followed by hand stays under the limit, the whole path does not
// (every step also passes a folder link): the kernel cannot follow the
// path, so it names nothing the hand-followed one may stand for.
TEST(QueNombra, LoSeguidoAManoEsLoQueSigueElSistema) {
  DirTemporal dir;
  fs::create_directory_symlink(".", dir / "d");
  Cadena(dir.Ruta(), 25, "d/");
  struct stat st {};
  ASSERT_NE(::stat((dir / "l0").c_str(), &st), 0);
  ASSERT_EQ(errno, ELOOP);
  const Nombrado n = QueNombra(dir / "l0");
  EXPECT_EQ(n.clase, Clase::kFalla);
  EXPECT_EQ(n.error, ENOENT);
}
#else
ZEV_SOLO_POSIX(QueNombra, LoSeguidoAManoEsLoQueSigueElSistema, "symbolic and hard links")
#endif

#ifndef _WIN32
// A FIFO named is never a regular file that has its identity since.
TEST(Identidad, UnaFifoSigueSiendoFifo) {
  DirTemporal dir;
  HazFifo(dir / "fifo");
  EscribeArchivo(dir / "f", "");
  Nombrado n = QueNombra(dir / "fifo");
  ASSERT_EQ(n.clase, Clase::kFlujo);
  const Abierto archivo(dir / "f");
  struct stat st {};
  ASSERT_EQ(::fstat(archivo.fd, &st), 0);
  n.dispositivo = st.st_dev;  // its inode, as one reused would be
  n.nodo = st.st_ino;
  EXPECT_FALSE(EsLoNombrado(archivo.fd, n));
}
#else
ZEV_SOLO_POSIX(Identidad, UnaFifoSigueSiendoFifo, "FIFOs, sockets and devices in a folder")
#endif

#ifndef _WIN32
// Where a folder lies, by the identities of the folders above it.
TEST(DentroDe, PorLasCarpetasDeArriba) {
  DirTemporal dir;
  fs::create_directories(dir / "a/b/c");
  fs::create_directory(dir / "otra");
  fs::create_directory_symlink(dir / "a/b", dir / "otra/enlace");
  EscribeArchivo(dir / "a/f", "");
  Identidad a, b;
  ASSERT_TRUE(IdentidadDe(dir / "a", a));
  ASSERT_TRUE(IdentidadDe(dir / "otra/enlace", b));
  EXPECT_TRUE(DentroDe(dir / "a", a));
  EXPECT_TRUE(DentroDe(dir / "a/b/c", a));
  EXPECT_TRUE(DentroDe(dir / "otra/enlace/c", a));  // a link is followed
  EXPECT_TRUE(DentroDe(dir / "a/b", b));
  EXPECT_FALSE(DentroDe(dir / "a", b));
  EXPECT_FALSE(DentroDe(dir / "otra", a));
  EXPECT_FALSE(DentroDe(dir / "falta", a));
  EXPECT_FALSE(DentroDe(dir / "a/f", a));  // a file is no folder
  Identidad raiz;
  ASSERT_TRUE(IdentidadDe("/", raiz));
  EXPECT_TRUE(DentroDe(dir / "a", raiz));
  EXPECT_FALSE(IdentidadDe(dir / "falta", raiz));
}
#else
ZEV_SOLO_POSIX(DentroDe, PorLasCarpetasDeArriba, "symbolic and hard links")
#endif

// A descriptor opened for reading only takes no writes; a file, a name to
// make or a descriptor opened for writing are their opening's to tell.
TEST(AdmiteEscritura, SoloLoAbiertoParaLeerNo) {
  DirTemporal dir;
  EscribeArchivo(dir / "f", "");
  const Abierto escribe(dir / "f");
  const int lee = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lee, 0);
  EXPECT_TRUE(AdmiteEscritura(QueNombra(dir / "f")));
  EXPECT_TRUE(AdmiteEscritura(QueNombra(dir / "nuevo")));
  EXPECT_TRUE(AdmiteEscritura(NombraDescriptor(escribe.fd)));
  EXPECT_TRUE(LlevaAArchivo(NombraDescriptor(escribe.fd)));
  errno = 0;
  EXPECT_FALSE(AdmiteEscritura(NombraDescriptor(lee)));
  EXPECT_EQ(errno, EBADF);
  ::close(lee);
}

#ifndef _WIN32
// A folder is made where nothing stands, and taken where one stands; a
// file or a link to a folder is not one.
TEST(CreaCarpetaPropia, SoloUnaCarpeta) {
  DirTemporal dir;
  EXPECT_TRUE(CreaCarpetaPropia(dir / "nueva"));
  EXPECT_TRUE(fs::is_directory(dir / "nueva"));
  EXPECT_TRUE(CreaCarpetaPropia(dir / "nueva"));
  EscribeArchivo(dir / "f", "");
  fs::create_directory_symlink(dir / "nueva", dir / "enlace");
  for (const char* n : {"f", "enlace"}) {
    errno = 0;
    EXPECT_FALSE(CreaCarpetaPropia(dir / n)) << n;
    EXPECT_EQ(errno, EEXIST) << n;
  }
  EXPECT_FALSE(CreaCarpetaPropia(dir / "falta/nueva"));
  EXPECT_EQ(errno, ENOENT);
}
#else
ZEV_SOLO_POSIX(CreaCarpetaPropia, SoloUnaCarpeta, "symbolic and hard links")
#endif

}  // namespace
}  // namespace zev::test
