#ifndef _WIN32
#ifndef _WIN32
#ifndef _WIN32
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#endif
#endif
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/archivos.h"
#include "tests/support/descriptores.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/falla_hilo.h"
#include "tests/support/montaje.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"
#include "tests/support/vigia_disco.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::FallaHilo;
using test::LeeArchivo;
using test::Listado;
using test::Montaje;
using test::VigiaDisco;
using V = std::vector<std::string>;

void Escribe(const ArchivoNuevo& a, const std::string& bytes) {
  ASSERT_GE(a.Fd(), 0) << a.Error();
  ASSERT_TRUE(EscribeTodo(a.Fd(), bytes.data(), bytes.size()));
}

// Whether `ruta` is one of the hidden names files are made or linked at.
bool EsOculto(const std::string& ruta) { return ruta.find("/.zev-") != std::string::npos; }

// The system calls of a file system that has no unnamed files, or that
// links none, or whose close, rename or unlink fails with `falla`.
struct Llamadas : LlamadasArchivo {
  explicit Llamadas(bool sinTmpfile = false, bool sinEnlace = false)
      : sinTmpfile(sinTmpfile), sinEnlace(sinEnlace) {}
  bool sinTmpfile;
  bool sinEnlace;
  int fallaCierre = 0, fallaRenombre = 0, fallaBorrado = 0;  // errno; 0: the call works
  int fallaSincroniza = 0;
  // What another program does meanwhile: as a file is synced, and before
  // it is linked at a name that is not hidden (with that name).
  std::function<void()> alSincronizar;
  std::function<void(const std::string&)> antesDeEnlazar;
  std::function<void()> alCerrar;
  // The paths Borra was asked to remove.
  mutable V borrados;
  // "datos <inode>" for each sync, "nombre <inode>" for each file named.
  mutable V registro;

#ifndef _WIN32
  int Abre(const char* ruta, int flags, mode_t modo) const override {
    if (sinTmpfile && (flags & O_TMPFILE) == O_TMPFILE) return Falla(EOPNOTSUPP);
    return LlamadasArchivo::Abre(ruta, flags, modo);
  }
#endif
  int Enlaza(int fd, const char* ruta) const override {
    if (sinEnlace) return Falla(EOPNOTSUPP);
    if (antesDeEnlazar && !EsOculto(ruta)) antesDeEnlazar(ruta);
    const int r = LlamadasArchivo::Enlaza(fd, ruta);
    if (r == 0) Anota("nombre", ruta);
    return r;
  }
  int Renombra(const char* de, const char* a) const override {
    if (fallaRenombre != 0) return Falla(fallaRenombre);
    const int r = LlamadasArchivo::Renombra(de, a);
    if (r == 0) Anota("nombre", a);
    return r;
  }
  int Sincroniza(int fd) const override {
    struct stat st {};
    ::fstat(fd, &st);
    registro.push_back("datos " + std::to_string(st.st_ino));
    if (alSincronizar) alSincronizar();
    return fallaSincroniza != 0 ? Falla(fallaSincroniza) : LlamadasArchivo::Sincroniza(fd);
  }
  void Anota(const char* que, const char* ruta) const {
    struct stat st {};
    ::stat(ruta, &st);
    registro.push_back(std::string(que) + " " + std::to_string(st.st_ino));
  }
  int Borra(const char* ruta) const override {
    borrados.push_back(ruta);
    if (fallaBorrado != 0) return Falla(fallaBorrado);
    return LlamadasArchivo::Borra(ruta);
  }
  int Cierra(int fd) const override {
    if (alCerrar) alCerrar();
    LlamadasArchivo::Cierra(fd);
    return fallaCierre != 0 ? Falla(fallaCierre) : 0;
  }
  static int Falla(int err) {
    errno = err;
    return -1;
  }
};

// Hidden names a folder holds.
V Ocultos(const std::string& dir) {
  V v;
  for (const auto& n : Listado(dir))
    if (n.rfind(".zev-", 0) == 0 && n.size() == 21 && n.ends_with(".tmp")) v.push_back(n);
  return v;
}

#ifndef _WIN32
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
#else
ZEV_SOLO_POSIX(ArchivoNuevo, ApareceSoloAlPublicarse, "symbolic and hard links")
#endif

#ifndef _WIN32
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
#else
ZEV_SOLO_POSIX(ArchivoNuevo, SinPublicarNoQuedaNada, "fork and signals")
#endif

#ifndef _WIN32
// Only a file gives way to the new one: a folder, a pipe or a device at
// that name stays as it is, and nothing of the new file is left.
TEST(ArchivoNuevo, SoloReemplazaUnArchivo) {
  DirTemporal dt;
  ASSERT_EQ(::mkfifo((dt / "tubo").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((dt / "carpeta").c_str(), 0755), 0);
  const struct {
    const char* nombre;
    int error;
  } casos[] = {{"tubo", EEXIST}, {"carpeta", EISDIR}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    ArchivoNuevo a(dt / c.nombre);
    Escribe(a, "nuevo");
    EXPECT_FALSE(a.Publica());
    EXPECT_EQ(a.Error(), c.error);
  }
  struct stat st {};
  ASSERT_EQ(::lstat((dt / "tubo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Listado(dt.Ruta()), (V{"carpeta", "tubo"}));
  EXPECT_EQ(Listado(dt / "carpeta"), V{});
}
#else
ZEV_SOLO_POSIX(ArchivoNuevo, SoloReemplazaUnArchivo, "FIFOs, sockets and devices in a folder")
#endif

#ifndef _WIN32
// What another program puts at the name while the file is synced (which can
// take seconds), just before it is linked there, or as the file is closed
// to be renamed there, stays: a folder, a pipe or a socket is neither
// removed nor replaced, and the file fails as it does with one there from
// the start, leaving nothing of it.
TEST(ArchivoNuevo, LoQueOcupaElNombreMientrasTantoQueda) {
  struct Ocupante {
    const char* nombre;
    mode_t tipo;
    int error;
  } const ocupantes[] = {
      {"carpeta", S_IFDIR, EISDIR}, {"tubo", S_IFIFO, EEXIST}, {"socket", S_IFSOCK, EEXIST}};
  struct Modo {
    const char* nombre;
    bool sinTmpfile, sinEnlace, alEnlazar;
    bool alCerrar = false;
  } const modos[] = {
      {"sin nombre, al sincronizar", false, false, false}, {"sin nombre, al enlazar", false, false, true},
      {"oculto, al sincronizar", true, false, false},      {"oculto, al cerrar", true, false, false, true},
      {"copiado, al sincronizar", false, true, false},     {"copiado, al cerrar", false, true, false, true}};
  for (const Modo& m : modos) {
    for (const Ocupante& o : ocupantes) {
      SCOPED_TRACE(std::string(m.nombre) + ", " + o.nombre);
      DirTemporal dt;
      const std::string ruta = dt / "f";
      EscribeArchivo(ruta, "anterior");
      // The old file goes and the other takes its name.
      auto ocupa = [&] {
        ASSERT_EQ(::unlink(ruta.c_str()), 0);
        if (o.tipo == S_IFDIR) {
          ASSERT_EQ(::mkdir(ruta.c_str(), 0755), 0);
        } else if (o.tipo == S_IFIFO) {
          ASSERT_EQ(::mkfifo(ruta.c_str(), 0644), 0);
        } else {
          const CierraFd s(::socket(AF_UNIX, SOCK_STREAM, 0));
          sockaddr_un dir{};
          dir.sun_family = AF_UNIX;
          ASSERT_LT(ruta.size(), sizeof dir.sun_path);
          ruta.copy(dir.sun_path, ruta.size());
          ASSERT_EQ(::bind(s.fd, reinterpret_cast<const sockaddr*>(&dir), sizeof dir), 0);
        }
      };
      Llamadas llamadas(m.sinTmpfile, m.sinEnlace);
      int veces = 0;
      if (m.alEnlazar) {
        llamadas.antesDeEnlazar = [&](const std::string&) {
          if (veces++ == 0) ocupa();
        };
      } else if (m.alCerrar) {
        llamadas.alCerrar = [&] {
          if (veces++ == 0) ocupa();
        };
      } else {
        llamadas.alSincronizar = [&] {
          if (veces++ == 0) ocupa();
        };
      }
      ArchivoNuevo a(ruta, llamadas);
      a.AlDisco();
      Escribe(a, "nuevo");
      EXPECT_FALSE(a.Publica());
      if (m.alCerrar) {
        EXPECT_GE(veces, 1);  // every close is told
      } else {
        EXPECT_EQ(veces, 1);
      }
      EXPECT_EQ(a.Error(), o.error);
      struct stat st {};
      ASSERT_EQ(::lstat(ruta.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, o.tipo);
      EXPECT_EQ(Listado(dt.Ruta()), V{"f"});
    }
  }
}
#else
ZEV_SOLO_POSIX(ArchivoNuevo, LoQueOcupaElNombreMientrasTantoQueda, "FIFOs, sockets and devices in a folder")
#endif

#ifndef _WIN32
// An old file that cannot be removed to make room for the new one (a file
// system that refuses the unlink): the new file is linked at a hidden name
// and renamed over it, whole, and no hidden name is left.
TEST(ArchivoNuevo, ViejoQueNoSePuedeQuitar) {
  DirTemporal dt;
  EscribeArchivo(dt / "f", "anterior");
  Llamadas llamadas;
  llamadas.fallaBorrado = EPERM;
  ArchivoNuevo a(dt / "f", llamadas);
  Escribe(a, "nuevo");
  ASSERT_TRUE(a.Publica()) << a.Error();
  EXPECT_EQ(llamadas.borrados, V{dt / "f"});
  EXPECT_EQ(LeeArchivo(dt / "f"), "nuevo");
  EXPECT_EQ(Listado(dt.Ruta()), V{"f"});
}
#else
ZEV_SOLO_POSIX(ArchivoNuevo, ViejoQueNoSePuedeQuitar,
               "an old file is replaced by the rename itself on Windows, never removed first")
#endif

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

#ifndef _WIN32
// Where the file system has no unnamed files, the file is written under a
// hidden name in the folder, and where it links none it is copied to one
// when published: either way the name is given only by Publica, whole,
// replacing an older file, and no hidden file is left.
TEST(ArchivoNuevo, SinArchivosSinNombre) {
  struct Caso {
    const char* nombre;
    bool sinTmpfile, sinEnlace;
  } casos[] = {{"sin O_TMPFILE", true, false}, {"sin enlace", false, true}};
  for (const Caso& c : casos) {
    for (const char* nombre : {"viejo", "nuevo"}) {
      SCOPED_TRACE(std::string(c.nombre) + " " + nombre);
      DirTemporal dt;
      EscribeArchivo(dt / "viejo", "anterior");
      Llamadas llamadas(c.sinTmpfile, c.sinEnlace);
      ArchivoNuevo a(dt / nombre, llamadas);
      Escribe(a, std::string(300'000, 'x') + nombre);
      EXPECT_EQ(Ocultos(dt.Ruta()).size(), c.sinTmpfile ? 1u : 0u);
      EXPECT_EQ(LeeArchivo(dt / "viejo"), "anterior");
      EXPECT_EQ(Listado(dt.Ruta()).size(), c.sinTmpfile ? 2u : 1u);
      ASSERT_TRUE(a.Publica()) << a.Error();
      EXPECT_TRUE(LeeArchivo(dt / nombre) == std::string(300'000, 'x') + nombre);
      EXPECT_EQ(Ocultos(dt.Ruta()), V{});
    }
  }
}
#else
ZEV_SOLO_POSIX(ArchivoNuevo, SinArchivosSinNombre, "POSIX descriptors and pipes")
#endif

// A file whose close, rename or naming fails, or that is never published,
// leaves nothing of it, and an older file of its name as it was.
TEST(ArchivoNuevo, FalloAlPublicarNoDejaNada) {
  struct Caso {
    const char* nombre;
    bool sinTmpfile, sinEnlace;
    int fallaCierre, fallaRenombre;
    bool publica;
    bool otroEnElNombre = false;  // another file takes the name whenever it is removed
  } casos[] = {
      {"sin publicar, oculto", true, false, 0, 0, false},
      {"cierre", false, false, EIO, 0, true},
      {"cierre, oculto", true, false, EIO, 0, true},
      {"cierre, copiado", false, true, EIO, 0, true},
      {"renombre, oculto", true, false, 0, EXDEV, true},
      {"renombre, copiado", false, true, 0, EXDEV, true},
      {"renombre sobre otro", false, false, 0, EXDEV, true, true},
  };
  for (const Caso& c : casos) {
    for (const std::string nombre : {"viejo", "nuevo"}) {
      // An unnamed file linked straight to a free name is not renamed.
      if (c.fallaRenombre != 0 && !c.sinTmpfile && !c.sinEnlace && nombre == "nuevo") continue;
      SCOPED_TRACE(c.nombre + (" " + nombre));
      DirTemporal dt;
      EscribeArchivo(dt / "viejo", "anterior");
      Llamadas llamadas(c.sinTmpfile, c.sinEnlace);
      {
        ArchivoNuevo a(dt / nombre, llamadas);
        Escribe(a, "a medias");
        llamadas.fallaCierre = c.fallaCierre;
        llamadas.fallaRenombre = c.fallaRenombre;
        if (c.otroEnElNombre)
          llamadas.antesDeEnlazar = [](const std::string& ruta) {
            if (::access(ruta.c_str(), F_OK) != 0) EscribeArchivo(ruta, "anterior");
          };
        if (c.publica) {
          EXPECT_FALSE(a.Publica());
          EXPECT_EQ(a.Error(), c.fallaCierre != 0 ? c.fallaCierre : c.fallaRenombre);
          EXPECT_EQ(Listado(dt.Ruta()), V{"viejo"});
        }
      }
      EXPECT_EQ(Listado(dt.Ruta()), V{"viejo"});
      EXPECT_EQ(LeeArchivo(dt / "viejo"), "anterior");
    }
  }
}

#ifndef _WIN32
// A file to be on the disk before its name has its data synced before it
// is named, however it is named (linked, renamed from a hidden name, copied
// to one); one whose sync fails is not named and leaves the older file. A
// file system that cannot sync it (EINVAL) names it all the same.
TEST(ArchivoNuevo, AlDiscoAntesDelNombre) {
  struct Caso {
    const char* nombre;
    bool sinTmpfile, sinEnlace;
  } casos[] = {{"sin nombre", false, false}, {"oculto", true, false}, {"copiado", false, true}};
  for (const Caso& c : casos) {
    for (const bool alDisco : {false, true}) {
      SCOPED_TRACE(std::string(c.nombre) + (alDisco ? " al disco" : ""));
      DirTemporal dt;
      EscribeArchivo(dt / "f", "anterior");
      Llamadas llamadas(c.sinTmpfile, c.sinEnlace);
      ArchivoNuevo a(dt / "f", llamadas);
      if (alDisco) a.AlDisco();
      Escribe(a, "nuevo");
      ASSERT_TRUE(a.Publica()) << a.Error();
      EXPECT_EQ(LeeArchivo(dt / "f"), "nuevo");
      struct stat st {};
      ASSERT_EQ(::stat((dt / "f").c_str(), &st), 0);
      const std::string ino = std::to_string(st.st_ino);
      const auto nombre = std::find(llamadas.registro.begin(), llamadas.registro.end(), "nombre " + ino);
      ASSERT_NE(nombre, llamadas.registro.end());
      EXPECT_EQ(std::find(llamadas.registro.begin(), nombre, "datos " + ino) != nombre, alDisco);
    }
  }
  for (const int error : {EIO, ENOSPC, EINVAL}) {
    SCOPED_TRACE(error);
    DirTemporal dt;
    EscribeArchivo(dt / "f", "anterior");
    Llamadas llamadas;
    llamadas.fallaSincroniza = error;
    ArchivoNuevo a(dt / "f", llamadas);
    a.AlDisco();
    Escribe(a, "nuevo");
    EXPECT_EQ(a.Publica(), error == EINVAL);
    EXPECT_EQ(LeeArchivo(dt / "f"), error == EINVAL ? "nuevo" : "anterior");
    if (error != EINVAL) {
      EXPECT_EQ(a.Error(), error);
    }
    EXPECT_EQ(Listado(dt.Ruta()), V{"f"});
  }
}
#else
ZEV_SOLO_POSIX(ArchivoNuevo, AlDiscoAntesDelNombre, "inodes and file times of POSIX stat")
#endif

#ifndef _WIN32
// Files handed to a Sincronizador are synced on its thread while the caller
// goes on, each before it takes its name; one never named leaves nothing.
// Where its thread cannot start, each is synced when it is named.
TEST(ArchivoNuevo, AlDiscoEnOtroHilo) {
  for (const bool sinHilo : {false, true}) {
    SCOPED_TRACE(sinHilo ? "sin hilo" : "con hilo");
    DirTemporal dt;
    const VigiaDisco vigia;
    {
      Sincronizador sincronizador;
      std::optional<FallaHilo> falla;
      if (sinHilo) falla.emplace(1);
      std::vector<std::unique_ptr<ArchivoNuevo>> archivos;
      for (const char* nombre : {"a", "b", "descartado", "c"}) {
        archivos.push_back(std::make_unique<ArchivoNuevo>(dt / nombre));
        Escribe(*archivos.back(), std::string("contenido de ") + nombre);
        archivos.back()->AlDisco(&sincronizador);
      }
      EXPECT_EQ(falla && falla->Fallo(), sinHilo);
      archivos[2].reset();
      for (const auto& a : archivos)
        if (a) EXPECT_TRUE(a->Publica()) << a->Error();
    }
    EXPECT_EQ(Listado(dt.Ruta()), (V{"a", "b", "c"}));
    EXPECT_EQ(LeeArchivo(dt / "c"), "contenido de c");
    const auto nombrados = vigia.Nombrados();
    ASSERT_EQ(nombrados.size(), 3u);
    for (const auto& n : nombrados) EXPECT_TRUE(n.enDisco) << n.ruta;
  }
}
#else
ZEV_SOLO_POSIX(ArchivoNuevo, AlDiscoEnOtroHilo, "C library calls replaced by symbol interposition")
#endif

// Syncs that wait: the first until Suelta (or ten seconds, so that a
// Sincronizador that waits for it cannot hang the test).
class SincronizacionRetenida : public LlamadasArchivo {
 public:
  int Sincroniza(int fd) const override {
    {
      std::unique_lock<std::mutex> l(mutex_);
      if (empezadas_++ == 0) {
        cambio_.notify_all();
        cambio_.wait_for(l, std::chrono::seconds(10), [this] { return suelta_; });
      }
    }
    return LlamadasArchivo::Sincroniza(fd);
  }
  void EsperaLaPrimera() const {
    std::unique_lock<std::mutex> l(mutex_);
    cambio_.wait(l, [this] { return empezadas_ > 0; });
  }
  void Suelta() {
    {
      const std::lock_guard<std::mutex> l(mutex_);
      suelta_ = true;
    }
    cambio_.notify_all();
  }
  int Empezadas() const {
    const std::lock_guard<std::mutex> l(mutex_);
    return empezadas_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cambio_;
  mutable int empezadas_ = 0;
  bool suelta_ = false;
};

size_t Abiertos() { return test::DescriptoresAbiertos(); }

// A Sincronizador that stops (a stopped run) does not sync what it was
// handed and has not started: the sync in progress finishes, the others are
// dropped with their descriptors, and a file whose sync was dropped is never
// named, whether it waits for it as the Sincronizador stops or after.
TEST(Sincronizador, AlPararDejaLosQueNoEmpezo) {
  // A Sincronizador that waited for what it dropped would hang: the case
  // fails past its deadline, alone, in a process of its own.
  test::EnProcesoPropio(60, [] {
    DirTemporal dt;
    EscribeArchivo(dt / "b", "anterior");
    SincronizacionRetenida retenida;
    std::vector<std::unique_ptr<ArchivoNuevo>> archivos;
    for (const char* nombre : {"a", "b", "c", "d"}) {
      archivos.push_back(std::make_unique<ArchivoNuevo>(dt / nombre));
      Escribe(*archivos.back(), std::string("contenido de ") + nombre);
    }
    const size_t abiertos = Abiertos();
    auto sincronizador = std::make_unique<Sincronizador>(retenida);
    for (const auto& a : archivos) a->AlDisco(sincronizador.get());
    retenida.EsperaLaPrimera();
    std::thread para([&] { sincronizador.reset(); });
    // Told as the Sincronizador stops, while the first sync still goes on.
    EXPECT_FALSE(archivos[3]->Publica());
    EXPECT_EQ(archivos[3]->Error(), ECANCELED);
    retenida.Suelta();
    para.join();
    EXPECT_EQ(retenida.Empezadas(), 1);
    EXPECT_EQ(Abiertos(), abiertos - 1);  // d's own, gone with its failure
    EXPECT_TRUE(archivos[0]->Publica()) << archivos[0]->Error();
    for (size_t k : {1, 2}) {
      EXPECT_FALSE(archivos[k]->Publica());
      EXPECT_EQ(archivos[k]->Error(), ECANCELED);
    }
    EXPECT_EQ(Listado(dt.Ruta()), (V{"a", "b"}));
    EXPECT_EQ(LeeArchivo(dt / "a"), "contenido de a");
    EXPECT_EQ(LeeArchivo(dt / "b"), "anterior");
    archivos.clear();
    EXPECT_EQ(Abiertos(), abiertos - 4);
  });
}

#ifndef _WIN32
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
#else
ZEV_SOLO_POSIX(CreaSinNombre, NoSeVeEnLaCarpeta,
               "a file takes a hidden temporary name in its folder until it is whole where there are no "
               "unnamed files, as on Windows")
#endif

#ifndef _WIN32
// Where the file system has no unnamed files, the hidden file it is made as
// loses its name at once; when that fails, nothing is handed back that has a
// name, nor left open, and what stays in the folder is empty.
TEST(CreaSinNombre, SinArchivosSinNombre) {
  DirTemporal dt;
  Llamadas llamadas(true);
  {
    const CierraFd f(CreaSinNombre(dt.Ruta(), llamadas));
    ASSERT_GE(f.fd, 0);
    ASSERT_EQ(::pwrite(f.fd, "abc", 3, 0), 3);
    EXPECT_EQ(Listado(dt.Ruta()), V{});
  }
  llamadas.fallaBorrado = EIO;
  const size_t abiertos = Abiertos();
  errno = 0;
  EXPECT_EQ(CreaSinNombre(dt.Ruta(), llamadas), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(Abiertos(), abiertos);
  const V quedan = Ocultos(dt.Ruta());
  ASSERT_EQ(quedan.size(), 1u);
  EXPECT_EQ(LeeArchivo(dt / quedan[0]), "");
}
#else
ZEV_SOLO_POSIX(CreaSinNombre, SinArchivosSinNombre, "the descriptors of /proc/self/fd")
#endif

#ifndef _WIN32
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
#else
ZEV_SOLO_POSIX(SelloDe, TiempoYModo, "permission bits")
#endif

// Lines: each LF ends one, a last line without one counts, however the
// bytes are cut into pieces.
TEST(CuentaLineas, PorPiezas) {
  struct Caso {
    std::string bytes;
    int64_t lineas;
  };
  const Caso casos[] = {{"", 0},       {"a", 1},      {"\n", 1},       {"a\r\n", 1},   {"a\r\nb", 2},
                        {"a\nb\n", 2}, {"\n\n\n", 3}, {"a\rb\r\n", 1}, {"a\n\nb\r", 3}};
  for (const Caso& c : casos)
    for (size_t pieza : {size_t{1}, size_t{2}, size_t{64}}) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " by " + std::to_string(pieza));
      CuentaLineas cuenta;
      for (size_t p = 0; p < c.bytes.size(); p += pieza)
        cuenta.Agrega(c.bytes.data() + p, std::min(pieza, c.bytes.size() - p));
      cuenta.Agrega(c.bytes.data(), 0);
      EXPECT_EQ(cuenta.Total(), c.lineas);
    }
}

// A copy counts the lines it copies.
TEST(CopiaContenido, CuentaLasLineas) {
  DirTemporal dt;
  std::string t;
  for (int i = 0; i < 100000; ++i) t += "linea " + std::to_string(i) + "\r\n";
  t += "sin fin";
  EscribeArchivo(dt / "origen", t);
  const CierraFd origen(::open((dt / "origen").c_str(), O_RDONLY));
  const CierraFd destino(::open((dt / "destino").c_str(), O_WRONLY | O_CREAT, 0600));
  CuentaLineas lineas;
  ASSERT_EQ(CopiaContenido(origen.fd, destino.fd, nullptr, &lineas), 0);
  EXPECT_EQ(lineas.Total(), 100001);
  EXPECT_TRUE(LeeArchivo(dt / "destino") == t);
}

}  // namespace
}  // namespace zev
