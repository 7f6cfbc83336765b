// What the file half of the seam promises on every system: run on Linux in
// the suite and on Windows (under Wine). Where Wine cannot show what
// Windows does, the case says so and skips.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "comun/archivo_nuevo.h"
#include "comun/rutas.h"
#include "platform/so/archivos.h"
#include "platform/so/procesos.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/so/windows_texto.h"
namespace zev::so::win {
int RutaEstrechaEn(const std::string& ruta, unsigned pagina, std::string& estrecha);
}  // namespace zev::so::win
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zev::so {
namespace {

namespace fs = std::filesystem;

// Paths of the program are native bytes (CP1252 on Windows).
#if defined(_WIN32)
fs::path Camino(const std::string& ruta) { return fs::path(win::Ancho(ruta)); }
std::string Nativo(const fs::path& p) { return win::Estrecho(p.wstring()); }
#else
fs::path Camino(const std::string& ruta) { return fs::path(ruta); }
std::string Nativo(const fs::path& p) { return p.string(); }
#endif

// A fresh folder of the test's own, removed with what it holds.
class Carpeta {
 public:
  Carpeta() {
    static std::atomic<int> n{0};
    const auto t = std::chrono::steady_clock::now().time_since_epoch().count();
    ruta_ = fs::temp_directory_path() / ("zev-so-" + std::to_string(t) + "-" + std::to_string(n++));
    fs::create_directories(ruta_);
  }
  ~Carpeta() {
    std::error_code ec;
    fs::remove_all(ruta_, ec);
  }
  std::string operator/(const std::string& nombre) const { return Nativo(ruta_) + "/" + nombre; }
  std::string Ruta() const { return Nativo(ruta_); }

 private:
  fs::path ruta_;
};

void EscribeArchivo(const std::string& ruta, const std::string& bytes) {
  const int fd = Abre(ruta.c_str(), kEscritura | kCrea | kTrunca, 0644);
  ASSERT_GE(fd, 0) << ruta << ": " << std::strerror(errno);
  ASSERT_TRUE(EscribeTodo(fd, bytes.data(), bytes.size()));
  ASSERT_EQ(Cierra(fd), 0);
}

std::string LeeTodo(int fd) {
  std::string s;
  char buf[4096];
  for (int64_t n; (n = Lee(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
  return s;
}

std::string Contenido(const std::string& ruta) {
  const int fd = Abre(ruta.c_str(), kLectura);
  if (fd < 0) return "<" + std::string(std::strerror(errno)) + ">";
  std::string s = LeeTodo(fd);
  Cierra(fd);
  return s;
}

// The names in the folder `ruta`, as the system's own API lists them.
std::vector<std::string> Nombres(const std::string& ruta) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(Camino(ruta))) n.push_back(Nativo(e.path().filename()));
  return n;
}

bool MismaCosa(const Ficha& a, const Ficha& b) { return a.volumen == b.volumen && a.indice == b.indice; }

// ---- Names ----

TEST(ArchivosSo, NombresEnCp1252VanYVuelven) {
  Carpeta c;
  const std::string carpeta = c / "año 2024";
  ASSERT_EQ(CreaCarpeta(carpeta.c_str()), 0) << std::strerror(errno);
  const std::string archivo = carpeta + "/Declaración €.txt";
  EscribeArchivo(archivo, "ñandú");
  EXPECT_EQ(Contenido(archivo), "ñandú");
  Ficha f;
  ASSERT_EQ(FichaEn(archivo.c_str(), f, true), 0);
  EXPECT_EQ(f.tipo, Tipo::kArchivo);
  EXPECT_EQ(f.tamano, 5);
  EXPECT_TRUE(fs::exists(Camino(archivo)));  // the same name as the system's own API spells it

  ListaCarpeta l;
  ASSERT_EQ(l.Abre(carpeta), 0);
  std::string nombre;
  Tipo tipo;
  ASSERT_TRUE(l.Siguiente(nombre, tipo));
  EXPECT_EQ(nombre, "Declaración €.txt");
  Ficha e;
  ASSERT_EQ(l.FichaDeEntrada(nombre, e, false), 0);
  EXPECT_TRUE(MismaCosa(e, f));
  EXPECT_FALSE(l.Siguiente(nombre, tipo));
  EXPECT_EQ(errno, 0);
}

#if defined(_WIN32)
TEST(ArchivosSo, Cp1252EnteroVaYVuelve) {
  std::string todos;
  for (int b = 1; b < 256; ++b) todos += static_cast<char>(b);
  const std::wstring ancho = win::Ancho(todos);
  ASSERT_EQ(ancho.size(), todos.size());
  EXPECT_EQ(ancho[0x80 - 1], L'\u20AC');
  EXPECT_EQ(ancho[0x81 - 1], L'\u0081');  // undefined in CP1252: kept as the C1 control
  bool exacto = false;
  EXPECT_EQ(win::Estrecho(ancho, &exacto), todos);
  EXPECT_TRUE(exacto);
  // No best fit: a character without a CP1252 form is never another one.
  EXPECT_EQ(win::Estrecho(L"a\u0101b", &exacto), "a?b");
  EXPECT_FALSE(exacto);
}

TEST(ArchivosSo, ErroresDelSistemaComoErrno) {
  const struct {
    DWORD error;
    int errno_;
  } casos[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},
      {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EBUSY},
      {ERROR_LOCK_VIOLATION, EBUSY},
      {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_ALREADY_EXISTS, EEXIST},
      {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {ERROR_NOT_READY, ENOMEDIUM},
      {ERROR_WRITE_PROTECT, EROFS},
      {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
      {ERROR_NOT_SAME_DEVICE, EXDEV},
      {ERROR_BROKEN_PIPE, EPIPE},
      {ERROR_NO_DATA, EPIPE},
      {ERROR_INVALID_NAME, ENOENT},
      {ERROR_DIRECTORY, ENOTDIR},
      {ERROR_INVALID_HANDLE, EBADF},
      {ERROR_CRC, EIO},
      {ERROR_DEV_NOT_EXIST, ENODEV},
      {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
  };
  for (const auto& c : casos) EXPECT_EQ(win::ErrnoDe(c.error), c.errno_) << c.error;
}

TEST(ArchivosSo, RutasLargasLlevanElPrefijoLiteral) {
  const std::string corta = "C:/datos/a.txt";
  EXPECT_EQ(win::RutaAncha(corta.c_str()), L"C:\\datos\\a.txt");
  const std::string larga = "C:/" + std::string(300, 'x') + "/a.txt";
  EXPECT_EQ(win::RutaAncha(larga.c_str()), L"\\\\?\\C:\\" + std::wstring(300, L'x') + L"\\a.txt");
  const std::string unc = "//servidor/recurso/" + std::string(300, 'y');
  EXPECT_EQ(win::RutaAncha(unc.c_str()), L"\\\\?\\UNC\\servidor\\recurso\\" + std::wstring(300, L'y'));
  EXPECT_EQ(win::RutaAncha("C:/datos/b.txt. "), L"C:\\datos\\b.txt");  // as Windows reads the name
}
#endif

TEST(ArchivosSo, RutasDeMasDe260Caracteres) {
  Carpeta c;
  std::string ruta = c.Ruta();
  for (int i = 0; ruta.size() < 300; ++i) {
    ruta += "/carpeta-de-nombre-largo-" + std::to_string(i);
    ASSERT_EQ(CreaCarpeta(ruta.c_str()), 0) << ruta.size() << ": " << std::strerror(errno);
  }
  const std::string archivo = ruta + "/datos.txt";
  const std::string nuevo = ruta + "/.nuevo.tmp";
  EscribeArchivo(nuevo, "largo");
  ASSERT_EQ(Renombra(nuevo.c_str(), archivo.c_str()), 0) << std::strerror(errno);
  EXPECT_EQ(Contenido(archivo), "largo");
  Ficha f;
  ASSERT_EQ(FichaEn(archivo.c_str(), f, false), 0);
  EXPECT_EQ(f.tipo, Tipo::kArchivo);
  ListaCarpeta l;
  ASSERT_EQ(l.Abre(ruta), 0);
  std::string nombre;
  Tipo tipo;
  ASSERT_TRUE(l.Siguiente(nombre, tipo));
  EXPECT_EQ(nombre, "datos.txt");
  EXPECT_EQ(Borra(archivo.c_str()), 0);
  EXPECT_EQ(FichaEn(archivo.c_str(), f, false), -1);
  EXPECT_EQ(errno, ENOENT);
}

// ---- Identity ----

// Names that lead to one file: each compares equal to the file itself.
TEST(ArchivosSo, DosNombresDeUnArchivoSonUno) {
  Carpeta c;
  const std::string archivo = c / "Nombre largo original.txt";
  EscribeArchivo(archivo, "x");
  Ficha original;
  ASSERT_EQ(FichaEn(archivo.c_str(), original, true), 0);

  struct Caso {
    const char* que;
    std::string ruta;
  };
  std::vector<Caso> casos;
  const std::string enlace = c / "enlace-duro.txt";
  std::error_code ec;
  fs::create_hard_link(Camino(archivo), Camino(enlace), ec);
  ASSERT_FALSE(ec) << ec.message();
  casos.push_back({"hard link", enlace});
  casos.push_back({"same path through ..", c / "sub/../Nombre largo original.txt"});
  ASSERT_EQ(CreaCarpeta((c / "sub").c_str()), 0);
#if defined(_WIN32)
  casos.push_back({"other case", c / "NOMBRE LARGO ORIGINAL.TXT"});
  casos.push_back({"trailing dot", c / "Nombre largo original.txt."});
  casos.push_back({"trailing blank", c / "Nombre largo original.txt "});
  casos.push_back({"backslashes", c.Ruta() + "\\Nombre largo original.txt"});
  wchar_t corto[MAX_PATH];
  const DWORD n = ::GetShortPathNameW(Camino(archivo).wstring().c_str(), corto, MAX_PATH);
  const std::string nombreCorto = n > 0 && n < MAX_PATH ? win::Estrecho(corto) : "";
  // 8.3 names may be off on the volume (and are under Wine for some names).
  if (!nombreCorto.empty() && nombreCorto.find('~') != std::string::npos)
    casos.push_back({"8.3 name", nombreCorto});
#endif
  for (const Caso& k : casos) {
    Ficha f;
    ASSERT_EQ(FichaEn(k.ruta.c_str(), f, true), 0) << k.que << ": " << std::strerror(errno);
    EXPECT_TRUE(MismaCosa(f, original)) << k.que;
    const int fd = Abre(k.ruta.c_str(), kLectura);
    ASSERT_GE(fd, 0) << k.que;
    ASSERT_EQ(FichaDe(fd, f), 0);
    EXPECT_TRUE(MismaCosa(f, original)) << k.que;
    Cierra(fd);
  }
  Ficha otro;
  EscribeArchivo(c / "otro.txt", "x");
  ASSERT_EQ(FichaEn((c / "otro.txt").c_str(), otro, true), 0);
  EXPECT_FALSE(MismaCosa(otro, original));
}

TEST(ArchivosSo, FichaDeArchivoYCarpeta) {
  Carpeta c;
  EscribeArchivo(c / "a.txt", "12345");
  Ficha f;
  ASSERT_EQ(FichaEn((c / "a.txt").c_str(), f, false), 0);
  EXPECT_EQ(f.tipo, Tipo::kArchivo);
  EXPECT_EQ(f.modo & kModoTipo, kModoArchivo);
  EXPECT_NE(f.modo & kEscrituraDueno, 0u);
  EXPECT_EQ(f.tamano, 5);
  const auto ahora =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_LE(std::abs(f.modificado - ahora), 120);
  ASSERT_EQ(FichaEn(c.Ruta().c_str(), f, false), 0);
  EXPECT_EQ(f.tipo, Tipo::kCarpeta);

  // Without write permission the mode says so.
  const int fd = Abre((c / "a.txt").c_str(), kLecturaEscritura);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(CambiaModo(fd, 0444), 0);
  ASSERT_EQ(FichaDe(fd, f), 0);
  EXPECT_EQ(f.modo & kEscrituraDueno, 0u);
  ASSERT_EQ(CambiaModo(fd, 0644), 0);
  Cierra(fd);
}

// The parent of a folder, up to the root, which is its own.
TEST(ArchivosSo, PadreHastaLaRaiz) {
  Carpeta c;
  const std::string hija = c / "hija";
  ASSERT_EQ(CreaCarpeta(hija.c_str()), 0);
  int fd = Abre(hija.c_str(), kSoloRuta | kCarpeta);
  ASSERT_GE(fd, 0);
  const int padre = AbrePadre(fd);
  ASSERT_GE(padre, 0) << std::strerror(errno);
  Ficha p, esperado;
  ASSERT_EQ(FichaDe(padre, p), 0);
  ASSERT_EQ(FichaEn(c.Ruta().c_str(), esperado, true), 0);
  EXPECT_TRUE(MismaCosa(p, esperado));
  Cierra(fd);
  fd = padre;
  for (int i = 0; i < 100; ++i) {
    const int arriba = AbrePadre(fd);
    ASSERT_GE(arriba, 0);
    Ficha a, b;
    ASSERT_EQ(FichaDe(fd, a), 0);
    ASSERT_EQ(FichaDe(arriba, b), 0);
    Cierra(fd);
    fd = arriba;
    if (MismaCosa(a, b)) break;
    ASSERT_LT(i, 99) << "no root";
  }
  Cierra(fd);
}

// ---- FIFOs, pipes and devices, told without opening them ----

TEST(ArchivosSo, TuberiaConNombreSeDiceSinAbrirla) {
  Carpeta c;
#if defined(_WIN32)
  const std::wstring nombre = L"\\\\.\\pipe\\zev-prueba-" + std::to_wstring(::GetCurrentProcessId());
  const HANDLE servidor = ::CreateNamedPipeW(nombre.c_str(), PIPE_ACCESS_INBOUND,
                                             PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 0, 0, 0, nullptr);
  ASSERT_NE(servidor, INVALID_HANDLE_VALUE);
  const std::string ruta = win::Estrecho(nombre);
#else
  const std::string ruta = c / "fifo";
  ASSERT_EQ(::mkfifo(ruta.c_str(), 0600), 0);
#endif
  Ficha f;
  ASSERT_EQ(FichaEn(ruta.c_str(), f, true), 0) << std::strerror(errno);
  EXPECT_EQ(f.tipo, Tipo::kTuberia);
  EXPECT_TRUE(EsFlujo(f.tipo));
  ASSERT_EQ(FichaEn(ruta.c_str(), f, false), 0);
  EXPECT_EQ(f.tipo, Tipo::kTuberia);
#if defined(_WIN32)
  // Nobody connected to it: a client that had would be seen now.
  EXPECT_FALSE(::ConnectNamedPipe(servidor, nullptr));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
  ::CloseHandle(servidor);
  EXPECT_EQ(FichaEn(ruta.c_str(), f, true), -1);
  EXPECT_EQ(errno, ENOENT);
#endif
}

#if defined(_WIN32)
TEST(ArchivosSo, SinArchivosSinNombre) {
  Carpeta c;
  EXPECT_FALSE(NombraSinNombre());
  EXPECT_EQ(Abre(c.Ruta().c_str(), kSinNombre | kLecturaEscritura, 0600), -1);
  EXPECT_EQ(errno, EOPNOTSUPP);  // the callers' sign to take a hidden name
}

TEST(ArchivosSo, DispositivosPorSuNombre) {
  Carpeta c;
  const struct {
    std::string ruta;
    Tipo tipo;
  } casos[] = {
      {"NUL", Tipo::kCaracteres},         {"nul", Tipo::kCaracteres},     {"NUL.txt", Tipo::kCaracteres},
      {c / "nul.log", Tipo::kCaracteres}, {"CON", Tipo::kCaracteres},     {"CONOUT$", Tipo::kCaracteres},
      {"conin$", Tipo::kCaracteres},      {"//./NUL", Tipo::kCaracteres}, {"\\\\.\\C:", Tipo::kBloques},
  };
  Ficha nulo;
  ASSERT_EQ(FichaEn("NUL", nulo, true), 0);
  for (const auto& k : casos) {
    Ficha f;
    ASSERT_EQ(FichaEn(k.ruta.c_str(), f, false), 0) << k.ruta << ": " << std::strerror(errno);
    EXPECT_EQ(f.tipo, k.tipo) << k.ruta;
    EXPECT_TRUE(EsFlujo(f.tipo)) << k.ruta;
  }
  // Every name of the null device is one device, as its opened descriptor.
  for (const std::string& ruta : {std::string("nul.txt"), c / "NUL.dat"}) {
    Ficha f;
    ASSERT_EQ(FichaEn(ruta.c_str(), f, true), 0);
    EXPECT_TRUE(MismaCosa(f, nulo)) << ruta;
  }
  const int fd = Abre((c / "nul.txt").c_str(), kEscritura | kCrea | kTrunca, 0644);
  ASSERT_GE(fd, 0);
  Ficha f;
  ASSERT_EQ(FichaDe(fd, f), 0);
  EXPECT_EQ(f.tipo, Tipo::kCaracteres);
  EXPECT_TRUE(MismaCosa(f, nulo));
  const int otro = Duplica(fd);
  ASSERT_EQ(FichaDe(otro, f), 0);
  EXPECT_TRUE(MismaCosa(f, nulo));
  EXPECT_EQ(Escribe(fd, "x", 1), 1);
  Cierra(otro);
  Cierra(fd);
  EXPECT_FALSE(fs::exists(Camino(c / "nul.txt")));  // the device, never a file
}
#endif

// ---- Named only when whole ----

TEST(ArchivosSo, UnNombreSeReemplazaEntero) {
  Carpeta c;
  const std::string destino = c / "listado.txt";
  EscribeArchivo(destino, "viejo");
  const std::string oculto = c / ".zev-000000000001.tmp";
  const int fd = Abre(oculto.c_str(), kLecturaEscritura | kCrea | kExclusiva | kSinSeguir, 0666);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_TRUE(EscribeTodo(fd, "nuevo", 5));
  ASSERT_EQ(Sincroniza(fd), 0) << std::strerror(errno);
  ASSERT_EQ(Cierra(fd), 0);
  ASSERT_EQ(Renombra(oculto.c_str(), destino.c_str()), 0) << std::strerror(errno);
  EXPECT_EQ(Contenido(destino), "nuevo");
  Ficha f;
  EXPECT_EQ(FichaEn(oculto.c_str(), f, false), -1);
  // Made anew where a name stands: refused.
  EXPECT_EQ(Abre(destino.c_str(), kEscritura | kCrea | kExclusiva, 0666), -1);
  EXPECT_EQ(errno, EEXIST);
}

// A scratch file still open (the program's own handle) is renamed and
// removed as on POSIX: its name never outlives the program's intent.
TEST(ArchivosSo, UnArchivoAbiertoPorElProgramaSeRenombraYSeBorra) {
  Carpeta c;
  const std::string a = c / "a.tmp";
  const std::string b = c / "b.txt";
  const int fd = Abre(a.c_str(), kLecturaEscritura | kCrea | kExclusiva, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(EscribeTodo(fd, "abc", 3));
  ASSERT_EQ(Renombra(a.c_str(), b.c_str()), 0) << std::strerror(errno);
  ASSERT_EQ(Borra(b.c_str()), 0) << std::strerror(errno);
  char buf[3];
  EXPECT_EQ(LeeEn(fd, buf, 3, 0), 3);  // still readable through its descriptor
  Cierra(fd);
  EXPECT_TRUE(fs::is_empty(Camino(c.Ruta())));
}

// The old file, still open in the program (its bytes read, say), gives way
// to the new one as on POSIX, and stays readable through its descriptor.
// (Wine has no rename with POSIX semantics: the file moved aside is what
// runs there.)
TEST(ArchivosSo, UnDestinoAbiertoPorElProgramaSeReemplaza) {
  Carpeta c;
  const std::string destino = c / "resumen.txt";
  EscribeArchivo(destino, "viejo");
  const int viejo = Abre(destino.c_str(), kLectura);
  ASSERT_GE(viejo, 0);
  EscribeArchivo(c / ".zev-3.tmp", "nuevo");
  ASSERT_EQ(Renombra((c / ".zev-3.tmp").c_str(), destino.c_str()), 0) << std::strerror(errno);
  EXPECT_EQ(Contenido(destino), "nuevo");
  char buf[5];
  EXPECT_EQ(LeeEn(viejo, buf, 5, 0), 5);
  EXPECT_EQ(std::string(buf, 5), "viejo");
  Cierra(viejo);
}

#if defined(_WIN32)
// `ruta` held open as another program would: shared for reading alone.
HANDLE AbiertoPorOtro(const std::string& ruta) {
  return ::CreateFileW(Camino(ruta).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// Another program holds the target open and shares no deletion: the
// replacement fails with a cause, the old content stays, the new one stays
// under its scratch name for the caller to remove.
TEST(ArchivosSo, UnDestinoAbiertoPorOtroNoSeReemplaza) {
  Carpeta c;
  const std::string destino = c / "abierto.txt";
  EscribeArchivo(destino, "viejo");
  const HANDLE otro = AbiertoPorOtro(destino);
  ASSERT_NE(otro, INVALID_HANDLE_VALUE);
  const std::string oculto = c / ".zev-2.tmp";
  EscribeArchivo(oculto, "nuevo");
  EXPECT_EQ(Renombra(oculto.c_str(), destino.c_str()), -1);
  EXPECT_TRUE(errno == EBUSY || errno == EACCES) << std::strerror(errno);
  EXPECT_EQ(Borra(destino.c_str()), -1);
  EXPECT_TRUE(errno == EBUSY || errno == EACCES) << std::strerror(errno);
  EXPECT_EQ(PuedeEscribirse(destino.c_str()), -1);
  ::CloseHandle(otro);
  EXPECT_EQ(Contenido(destino), "viejo");
  EXPECT_EQ(Contenido(oculto), "nuevo");
}
#endif

// The callers' whole path to a file named when whole: where the system has
// no unnamed files, a hidden name in the folder, synced, then renamed over
// the old file.
TEST(ArchivosSo, ArchivoNuevoSePublicaEntero) {
  Carpeta c;
  const std::string destino = c / "Declaración.txt";
  EscribeArchivo(destino, "viejo");
  {
    ArchivoNuevo nuevo(destino);
    ASSERT_GE(nuevo.Fd(), 0) << std::strerror(nuevo.Error());
    ASSERT_TRUE(EscribeTodo(nuevo.Fd(), "nuevo", 5));
    EXPECT_EQ(Contenido(destino), "viejo");  // nothing seen before it is whole
    nuevo.AlDisco();
    ASSERT_TRUE(nuevo.Publica()) << std::strerror(nuevo.Error());
  }
  EXPECT_EQ(Contenido(destino), "nuevo");
  std::vector<std::string> nombres;
  for (const auto& e : fs::directory_iterator(Camino(c.Ruta())))
    nombres.push_back(Nativo(e.path().filename()));
  EXPECT_EQ(nombres, std::vector<std::string>{"Declaración.txt"});

  // A scratch file without a name: nothing of it stays.
  const int sin = CreaSinNombre(c.Ruta());
  ASSERT_GE(sin, 0) << std::strerror(errno);
  ASSERT_TRUE(EscribeTodo(sin, "x", 1));
  Cierra(sin);
  EXPECT_EQ(Nombres(c.Ruta()).size(), 1u);
}

#if defined(_WIN32)
// Another program holds the old file without sharing deletion: the new one
// is not named, and leaves nothing; the old one stays whole.
TEST(ArchivosSo, ArchivoNuevoNoReemplazaUnoAbiertoPorOtro) {
  Carpeta c;
  const std::string destino = c / "listado.txt";
  EscribeArchivo(destino, "viejo");
  const HANDLE otro = AbiertoPorOtro(destino);
  ASSERT_NE(otro, INVALID_HANDLE_VALUE);
  {
    ArchivoNuevo nuevo(destino);
    ASSERT_GE(nuevo.Fd(), 0);
    ASSERT_TRUE(EscribeTodo(nuevo.Fd(), "nuevo", 5));
    nuevo.AlDisco();
    EXPECT_FALSE(nuevo.Publica());
    EXPECT_TRUE(nuevo.Error() == EBUSY || nuevo.Error() == EACCES) << std::strerror(nuevo.Error());
  }
  ::CloseHandle(otro);
  EXPECT_EQ(Contenido(destino), "viejo");
  EXPECT_EQ(Nombres(c.Ruta()), std::vector<std::string>{"listado.txt"});
}

// What a path names, through the callers' one routine: two names of one
// file are one destination; a device is a stream; a descriptor's name is
// that descriptor.
TEST(ArchivosSo, QueNombraEnWindows) {
  Carpeta c;
  EscribeArchivo(c / "Datos largos.txt", "d");
  const Nombrado a = QueNombra(c / "Datos largos.txt");
  const Nombrado b = QueNombra(c / "DATOS LARGOS.TXT.");
  ASSERT_EQ(a.clase, Nombrado::Clase::kArchivo);
  EXPECT_TRUE(MismoDestino(a, b));
  EXPECT_EQ(QueNombra("NUL").clase, Nombrado::Clase::kFlujo);
  EXPECT_EQ(QueNombra(c / "nuevo.txt").clase, Nombrado::Clase::kNada);
  const int fd = Abre((c / "Datos largos.txt").c_str(), kEscritura);
  ASSERT_GE(fd, 0);
  const Nombrado d = QueNombra(RutaDeDescriptor(fd));
  EXPECT_EQ(d.clase, Nombrado::Clase::kDescriptor);
  EXPECT_EQ(d.descriptor, fd);
  EXPECT_TRUE(MismoDestino(a, d));
  EXPECT_TRUE(AdmiteEscritura(d));
  Cierra(fd);
  const Nombrado cerrado = QueNombra(RutaDeDescriptor(fd));
  EXPECT_EQ(cerrado.clase, Nombrado::Clase::kFalla);
}
#endif

// ---- Reading and writing ----

TEST(ArchivosSo, LasPosicionadasNoMuevenLaPosicion) {
  Carpeta c;
  const int fd = Abre((c / "p.bin").c_str(), kLecturaEscritura | kCrea, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(Escribe(fd, "abc", 3), 3);
  ASSERT_EQ(EscribeEn(fd, "XY", 2, 10), 2);
  char buf[4] = {};
  ASSERT_EQ(LeeEn(fd, buf, 3, 0), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(LeeEn(fd, buf, 4, 100), 0);  // past the end
  ASSERT_EQ(Escribe(fd, "def", 3), 3);   // where the last write left it
  uint64_t desde = 1;
  const int copia = Abre((c / "copia.bin").c_str(), kEscritura | kCrea, 0644);
  ASSERT_GE(copia, 0);
  EXPECT_EQ(Transfiere(copia, fd, desde, 4), 4);
  EXPECT_EQ(desde, 5u);
  ASSERT_EQ(Escribe(fd, "g", 1), 1);
  Cierra(copia);
  Cierra(fd);
  EXPECT_EQ(Contenido(c / "p.bin"), std::string("abcdefg", 7) + std::string(3, '\0') + "XY");
  EXPECT_EQ(Contenido(c / "copia.bin"), "bcde");
}

TEST(ArchivosSo, AnadirEscribeAlFinal) {
  Carpeta c;
  EscribeArchivo(c / "a.txt", "uno");
  const int fd = Abre((c / "a.txt").c_str(), kEscritura | kAnade);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(Escribe(fd, "dos", 3), 3);
  Cierra(fd);
  EXPECT_EQ(Contenido(c / "a.txt"), "unodos");
}

TEST(ArchivosSo, TruncaYSincroniza) {
  Carpeta c;
  const int fd = Abre((c / "t.bin").c_str(), kLecturaEscritura | kCrea, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(EscribeTodo(fd, "0123456789", 10));
  ASSERT_EQ(Trunca(fd, 4), 0);
  EXPECT_EQ(SincronizaTodo(fd), 0);
  Ficha f;
  ASSERT_EQ(FichaDe(fd, f), 0);
  EXPECT_EQ(f.tamano, 4);
  Cierra(fd);
}

// Whether a descriptor takes writes, as it was opened.
TEST(ArchivosSo, AbiertoParaEscritura) {
  Carpeta c;
  EscribeArchivo(c / "w.txt", "x");
  const struct {
    int banderas;
    int esperado;
  } casos[] = {{kLectura, 0}, {kEscritura, 1}, {kLecturaEscritura, 1}, {kEscritura | kAnade, 1}};
  for (const auto& k : casos) {
    const int fd = Abre((c / "w.txt").c_str(), k.banderas);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(AbiertoParaEscritura(fd), k.esperado) << k.banderas;
    const int otro = Duplica(fd);
    EXPECT_EQ(AbiertoParaEscritura(otro), k.esperado) << k.banderas;
    Cierra(otro);
    Cierra(fd);
  }
  int t[2];
  ASSERT_EQ(Tuberia(t), 0);
  EXPECT_EQ(AbiertoParaEscritura(t[0]), 0);
  EXPECT_EQ(AbiertoParaEscritura(t[1]), 1);
  Cierra(t[0]);
  Cierra(t[1]);
}

TEST(ArchivosSo, TuberiaSinNombre) {
  int t[2];
  ASSERT_EQ(Tuberia(t), 0);
  Ficha a, b;
  ASSERT_EQ(FichaDe(t[0], a), 0);
  ASSERT_EQ(FichaDe(t[1], b), 0);
  EXPECT_EQ(a.tipo, Tipo::kTuberia);
  EXPECT_TRUE(MismaCosa(a, b));  // both ends are one pipe
  const int otro = Duplica(t[0]);
  ASSERT_EQ(FichaDe(otro, b), 0);
  EXPECT_TRUE(MismaCosa(a, b));
  Cierra(otro);
  ASSERT_TRUE(EscribeTodo(t[1], "hola!", 5));
  int hay = -1;
  ASSERT_EQ(PorLeer(t[0], hay), 0);
  EXPECT_EQ(hay, 5);
  char buf[2];
  EXPECT_EQ(LeeEn(t[0], buf, 2, 0), -1);
  EXPECT_EQ(errno, ESPIPE);
  EXPECT_EQ(Sincroniza(t[1]), -1);
  EXPECT_EQ(errno, EINVAL);  // nothing to sync: callers take it as such
  Cierra(t[1]);
  EXPECT_EQ(LeeTodo(t[0]), "hola!");  // then the end, its writer gone
  Cierra(t[0]);
}

// A path of a descriptor leads to what it has open, by the seam alone.
TEST(ArchivosSo, RutaDeUnDescriptor) {
  Carpeta c;
  const int fd = Abre((c / "d.txt").c_str(), kLecturaEscritura | kCrea, 0644);
  ASSERT_GE(fd, 0);
  const std::string ruta = RutaDeDescriptor(fd);
  const size_t barra = ruta.rfind('/');
  ASSERT_NE(barra, std::string::npos);
  const std::string carpeta = ruta.substr(0, barra);
  EXPECT_TRUE(EnSistemaDeProcesos(carpeta)) << carpeta;
  EXPECT_FALSE(EnSistemaDeProcesos(c.Ruta()));
  EXPECT_EQ(DescriptorPropioEn(carpeta, std::to_string(fd)), fd);
  EXPECT_EQ(DescriptorPropioEn(c.Ruta(), std::to_string(fd)), -1);
  Ficha propio, seguido, enlace;
  ASSERT_EQ(FichaDe(fd, propio), 0);
  ASSERT_EQ(FichaEn(ruta.c_str(), seguido, true), 0);
  EXPECT_TRUE(MismaCosa(propio, seguido));
  ASSERT_EQ(FichaEn(ruta.c_str(), enlace, false), 0);
  EXPECT_EQ(enlace.tipo, Tipo::kEnlace);
  const int otro = Abre(ruta.c_str(), kEscritura);
  ASSERT_GE(otro, 0) << std::strerror(errno);
  ASSERT_EQ(FichaDe(otro, seguido), 0);
  EXPECT_TRUE(MismaCosa(propio, seguido));
  ASSERT_EQ(EscribeEn(otro, "z", 1, 0), 1);
  Cierra(otro);
  char b = 0;
  EXPECT_EQ(LeeEn(fd, &b, 1, 0), 1);
  EXPECT_EQ(b, 'z');
  Cierra(fd);
  EXPECT_NE(std::string(RutaEntradaEstandar()), "");
}

// A program's input handed over as a pipe and named by its descriptor: the
// stream opened by that name reads the pipe (as the key tools read it).
TEST(ArchivosSo, FlujoPorLaRutaDeUnaTuberia) {
  int t[2];
  ASSERT_EQ(Tuberia(t), 0);
  ASSERT_TRUE(EscribeTodo(t[1], "linea\n", 6));
  Cierra(t[1]);
  std::FILE* f = AbreFlujo(RutaDeDescriptor(t[0]).c_str(), "rb");
  ASSERT_NE(f, nullptr) << std::strerror(errno);
  Ficha a, b;
  ASSERT_EQ(FichaDe(t[0], a), 0);
  ASSERT_EQ(FichaDe(DescriptorDe(f), b), 0);
  EXPECT_TRUE(MismaCosa(a, b));
  char buf[16] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 6u);
  EXPECT_EQ(std::string(buf), "linea\n");
  std::fclose(f);
  Cierra(t[0]);
  EXPECT_EQ(AbreFlujo(RutaDeDescriptor(t[0]).c_str(), "rb"), nullptr);  // closed: nothing there
}

TEST(ArchivosSo, LoPendienteDeUnFlujoSeDescarta) {
  Carpeta c;
  const int fd = Abre((c / "f.txt").c_str(), kEscritura | kCrea, 0644);
  ASSERT_GE(fd, 0);
  std::FILE* f = FlujoDe(fd, "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(DescriptorDe(f), fd);
  ASSERT_EQ(std::fwrite("ab\n", 1, 3, f), 3u);
  ASSERT_EQ(std::fflush(f), 0);
  ASSERT_EQ(std::fwrite("pendiente", 1, 9, f), 9u);
  DescartaPendiente(f);
  std::fclose(f);
  EXPECT_EQ(Contenido(c / "f.txt"), "ab\n");  // binary: no CR added
}

TEST(ArchivosSo, CreaEnMemoria) {
  const int fd = CreaEnMemoria();
  if (fd < 0) GTEST_SKIP() << "no file in memory here";
  ASSERT_TRUE(EscribeTodo(fd, "memoria", 7));
  char buf[7];
  ASSERT_EQ(LeeEn(fd, buf, 7, 0), 7);
  EXPECT_EQ(std::string(buf, 7), "memoria");
  Cierra(fd);
}

TEST(ArchivosSo, CambiaYVuelveAlDirectorio) {
  Carpeta c;
  const int previo = Abre(".", kLectura | kCarpeta);
  ASSERT_GE(previo, 0);
  Ficha antes;
  ASSERT_EQ(FichaDe(previo, antes), 0);
  ASSERT_EQ(CambiaDirectorio(c.Ruta().c_str()), 0);
  EscribeArchivo("aqui.txt", "x");
  EXPECT_TRUE(fs::exists(Camino(c / "aqui.txt")));
  ASSERT_EQ(VuelveADirectorio(previo), 0) << std::strerror(errno);
  Ficha ahora;
  ASSERT_EQ(FichaEn(".", ahora, true), 0);
  EXPECT_TRUE(MismaCosa(ahora, antes));
  Cierra(previo);
}

// A folder's whole path: absolute, "." and ".." resolved; anything else
// than a folder is refused with its cause.
TEST(ArchivosSo, RutaDeCarpeta) {
  Carpeta c;
  ASSERT_EQ(CreaCarpeta((c / "x").c_str()), 0);
  EscribeArchivo(c / "archivo.txt", "x");
#if defined(_WIN32)
  // GetFullPathNameW's form: written with '\', links left as named.
  std::string base = c.Ruta();
  for (char& ch : base)
    if (ch == '/') ch = '\\';
  const std::string x = base + "\\x";
#else
  const std::string base = Nativo(fs::canonical(Camino(c.Ruta())));
  const std::string x = base + "/x";
#endif
  struct Caso {
    std::string ruta, completa;
    int error;
  };
  std::vector<Caso> casos = {
      {c / "x", x, 0},
      {c / "x/", x, 0},
      {c / "x/./../x", x, 0},
      {c.Ruta(), base, 0},
      {c / "archivo.txt", "", ENOTDIR},
      {c / "no_existe", "", ENOENT},
  };
#if defined(_WIN32)
  casos.push_back({"\\\\.\\NUL", "", ENOTDIR});
  casos.push_back({"NUL", "", ENOTDIR});
  casos.push_back({"\\\\.\\pipe\\zev-no-existe", "", ENOTDIR});
#endif
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.ruta);
    std::string completa;
    errno = 0;
    EXPECT_EQ(RutaDeCarpeta(k.ruta.c_str(), completa), k.error == 0 ? 0 : -1);
    if (k.error != 0) {
      EXPECT_EQ(errno, k.error);
    }
    EXPECT_EQ(completa, k.completa);
  }
}

// ---- Errors, with their cause ----

TEST(ArchivosSo, FallosConSuCausa) {
  Carpeta c;
  EscribeArchivo(c / "archivo", "x");
  ASSERT_EQ(CreaCarpeta((c / "carpeta").c_str()), 0);
  const std::string falta = c / "no-existe";
  const std::string archivo = c / "archivo";
  const std::string carpeta = c / "carpeta";
  int t[2];
  ASSERT_EQ(Tuberia(t), 0);
  Ficha f;
  ListaCarpeta l;
  const struct {
    const char* que;
    std::function<int()> llamada;  // -1 or an errno
    int errno_;
  } casos[] = {
      {"open missing", [&] { return Abre(falta.c_str(), kLectura); }, ENOENT},
      {"open below missing", [&] { return Abre((falta + "/x").c_str(), kEscritura | kCrea, 0644); }, ENOENT},
      {"create existing", [&] { return Abre(archivo.c_str(), kEscritura | kCrea | kExclusiva, 0644); },
       EEXIST},
      {"folder expected", [&] { return Abre(archivo.c_str(), kLectura | kCarpeta); }, ENOTDIR},
      {"folder written", [&] { return Abre(carpeta.c_str(), kEscritura); }, EISDIR},
      {"stat missing", [&] { return FichaEn(falta.c_str(), f, false); }, ENOENT},
      {"remove folder", [&] { return Borra(carpeta.c_str()); }, EISDIR},
      {"remove missing", [&] { return Borra(falta.c_str()); }, ENOENT},
      {"rename over folder", [&] { return Renombra(archivo.c_str(), carpeta.c_str()); }, EISDIR},
      {"rename missing", [&] { return Renombra(falta.c_str(), archivo.c_str()); }, ENOENT},
      {"make existing folder", [&] { return CreaCarpeta(carpeta.c_str()); }, EEXIST},
      {"list a file", [&] { return l.Abre(archivo); }, ENOTDIR},
      {"list missing", [&] { return l.Abre(falta); }, ENOENT},
      {"read closed", [&] { return static_cast<int>(Lee(9999, nullptr, 0)); }, EBADF},
      {"positioned on a pipe", [&] { return static_cast<int>(EscribeEn(t[1], "x", 1, 0)); }, ESPIPE},
      {"not a link",
       [&] {
         std::string s;
         return LeeEnlace(archivo.c_str(), s);
       },
       EINVAL},
  };
  for (const auto& k : casos) {
    errno = 0;
    const int r = k.llamada();
    const int e = r == -1 ? errno : r;
    EXPECT_EQ(e, k.errno_) << k.que << ": " << std::strerror(e);
  }
  Cierra(t[0]);
  Cierra(t[1]);
  EXPECT_EQ(Contenido(archivo), "x");  // the folder did not take its name
}

#if defined(_WIN32)
// A name the program's code page cannot spell is listed by a name that
// leads to that very file (its 8.3 alias), or fails: never another file.
TEST(ArchivosSo, NombreSinFormaEnCp1252) {
  Carpeta c;
  const fs::path raro = Camino(c.Ruta()) / L"\u0101 m\u00e1s largo que ocho.txt";
  {
    const HANDLE h = ::CreateFileW(raro.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ::WriteFile(h, "unico", 5, &n, nullptr);
    ::CloseHandle(h);
  }
  // No file can take the name a '?' spells.
  EXPECT_EQ(Abre((c / "? más largo que ocho.txt").c_str(), kEscritura | kCrea, 0644), -1);
  ListaCarpeta l;
  ASSERT_EQ(l.Abre(c.Ruta()), 0);
  std::string nombre, otro;
  Tipo tipo;
  ASSERT_TRUE(l.Siguiente(nombre, tipo));
  EXPECT_FALSE(l.Siguiente(otro, tipo)) << otro;
  Ficha f;
  if (nombre.find('?') != std::string::npos) {
    EXPECT_EQ(l.FichaDeEntrada(nombre, f, false), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(Abre((c / nombre).c_str(), kLectura), -1);
  } else {
    ASSERT_EQ(l.FichaDeEntrada(nombre, f, false), 0) << nombre;
    EXPECT_EQ(f.tamano, 5);
    EXPECT_EQ(Contenido(c / nombre), "unico");
  }
}

TEST(ArchivosSo, EnlaceSimbolicoNoSeSigue) {
  Carpeta c;
  EscribeArchivo(c / "destino", "d");
  const std::wstring enlace = Camino(c / "enlace").wstring();
  if (!::CreateSymbolicLinkW(enlace.c_str(), Camino(c / "destino").wstring().c_str(), 0x2))
    GTEST_SKIP() << "no symbolic links here (privilege or developer mode): " << ::GetLastError();
  Ficha f, d;
  // Wine 8 reports the link made and makes none.
  if (FichaEn((c / "enlace").c_str(), f, false) != 0 && errno == ENOENT)
    GTEST_SKIP() << "the system said the link was made, yet none is there (Wine)";
  ASSERT_EQ(FichaEn((c / "enlace").c_str(), f, false), 0) << std::strerror(errno);
  EXPECT_EQ(f.tipo, Tipo::kEnlace);
  ASSERT_EQ(FichaEn((c / "enlace").c_str(), f, true), 0);
  ASSERT_EQ(FichaEn((c / "destino").c_str(), d, true), 0);
  EXPECT_TRUE(MismaCosa(f, d));
  EXPECT_EQ(Abre((c / "enlace").c_str(), kLectura | kSinSeguir), -1);
  EXPECT_EQ(errno, ELOOP);
  std::string texto;
  ASSERT_EQ(LeeEnlace((c / "enlace").c_str(), texto), 0);
  ASSERT_EQ(texto.substr(0, 4), "//?/");  // absolute, as the callers tell it: from '/'
  ASSERT_EQ(FichaEn(texto.c_str(), f, true), 0);
  EXPECT_TRUE(MismaCosa(f, d));
  EXPECT_EQ(Borra((c / "enlace").c_str()), 0);
  EXPECT_EQ(Contenido(c / "destino"), "d");
}
#endif

#if !defined(_WIN32)
// A symbolic link at the path itself, where it is not to be followed.
TEST(ArchivosSo, EnlaceSimbolicoNoSeSigue) {
  Carpeta c;
  EscribeArchivo(c / "destino", "d");
  std::error_code ec;
  fs::create_symlink(Camino(c / "destino"), Camino(c / "enlace"), ec);
  ASSERT_FALSE(ec);
  Ficha f;
  ASSERT_EQ(FichaEn((c / "enlace").c_str(), f, false), 0);
  EXPECT_EQ(f.tipo, Tipo::kEnlace);
  EXPECT_EQ(Abre((c / "enlace").c_str(), kLectura | kSinSeguir), -1);
  EXPECT_EQ(errno, ELOOP);
  std::string texto;
  ASSERT_EQ(LeeEnlace((c / "enlace").c_str(), texto), 0);
  EXPECT_EQ(texto, c / "destino");
}
#endif

// ---- Locks ----

// A child of this test that takes the lock of `carpeta` and holds it until
// its standard input ends, or ends at once holding it (`sale`).
int HijoDelCerrojo(const std::string& carpeta, bool sale) {
  const int fd = Abre(carpeta.c_str(), kLectura | kCarpeta);
  if (fd < 0 || Bloquea(fd, true) != 0) return 3;
  if (sale) return 0;  // the system releases it
  char b;
  while (Lee(kEntradaEstandar, &b, 1) > 0) {
  }
  return 0;
}

std::string Programa() {
#if defined(_WIN32)
  wchar_t buf[MAX_PATH];
  ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return win::Estrecho(buf);
#else
  return fs::read_symlink("/proc/self/exe").string();
#endif
}

// Starts the child; `entrada`: the write end of its standard input.
struct Hijo {
#if defined(_WIN32)
  HANDLE proceso = nullptr;
#else
  pid_t pid = -1;
#endif
  int entrada = -1;
};

Hijo LanzaHijo(const std::string& carpeta, bool sale) {
  Hijo h;
  int t[2];
  EXPECT_EQ(Tuberia(t), 0);
#if defined(_WIN32)
  const std::wstring linea = L"\"" + win::Ancho(Programa()) + L"\" --cerrojo-hijo " +
                             (sale ? L"sale" : L"espera") + L" \"" + win::Ancho(carpeta) + L"\"";
  HANDLE lectura = reinterpret_cast<HANDLE>(::_get_osfhandle(t[0]));
  ::SetHandleInformation(lectura, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = lectura;
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring mutable_linea = linea;
  EXPECT_TRUE(
      ::CreateProcessW(nullptr, mutable_linea.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  ::CloseHandle(pi.hThread);
  h.proceso = pi.hProcess;
#else
  h.pid = ::fork();
  if (h.pid == 0) {
    ::dup2(t[0], 0);
    ::execl(Programa().c_str(), Programa().c_str(), "--cerrojo-hijo", sale ? "sale" : "espera",
            carpeta.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
#endif
  Cierra(t[0]);
  h.entrada = t[1];
  return h;
}

int EsperaHijo(Hijo& h) {
  if (h.entrada >= 0) Cierra(h.entrada);
#if defined(_WIN32)
  ::WaitForSingleObject(h.proceso, 60000);
  DWORD codigo = 255;
  ::GetExitCodeProcess(h.proceso, &codigo);
  ::CloseHandle(h.proceso);
  return static_cast<int>(codigo);
#else
  int estado = 0;
  ::waitpid(h.pid, &estado, 0);
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : 255;
#endif
}

TEST(ArchivosSo, CerrojoExclusivoEntreDescriptores) {
  Carpeta c;
  for (const std::string& ruta : {c.Ruta(), c / "cerrojo.txt"}) {
    if (ruta != c.Ruta()) EscribeArchivo(ruta, "datos");
    const int a = Abre(ruta.c_str(), kLectura);
    const int b = Abre(ruta.c_str(), kLectura);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(Bloquea(a, false), 0) << ruta;
    EXPECT_EQ(Bloquea(a, false), 0) << ruta;  // held already
    EXPECT_EQ(Bloquea(b, false), EWOULDBLOCK) << ruta;
    if (ruta != c.Ruta()) {
      // Windows refuses another handle's reads of a locked range (Wine does
      // not): the file's bytes stay readable, the lock lying past them.
      char buf[5];
      EXPECT_EQ(LeeEn(b, buf, 5, 0), 5);
    }
    Cierra(a);
    EXPECT_EQ(Bloquea(b, false), 0) << ruta;
    Cierra(b);
  }
}

#if defined(_WIN32)
// A stop that cuts waits short (the console's handler sets the event) ends
// a wait for a lock with EINTR.
TEST(ArchivosSo, UnaParadaCortaLaEsperaDelCerrojo) {
  Carpeta c;
  const int a = Abre(c.Ruta().c_str(), kLectura | kCarpeta);
  const int b = Abre(c.Ruta().c_str(), kLectura | kCarpeta);
  ASSERT_EQ(Bloquea(a, false), 0);
  const HANDLE parada = static_cast<HANDLE>(win::EventoDeParada());
  std::thread para([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::SetEvent(parada);
  });
  EXPECT_EQ(Bloquea(b, true), EINTR);
  para.join();
  ::ResetEvent(parada);  // for the cases after this one
  Cierra(a);
  EXPECT_EQ(Bloquea(b, true), 0);
  Cierra(b);
}
#endif

TEST(ArchivosSo, CerrojoEntreProcesosYAlTerminar) {
  Carpeta c;
  const std::string dir = c.Ruta();
  // Held by another process: refused here until it ends.
  Hijo h = LanzaHijo(dir, false);
  int tomado = 0;
  for (int i = 0; i < 400; ++i) {
    const int fd = Abre(dir.c_str(), kLectura | kCarpeta);
    ASSERT_GE(fd, 0);
    tomado = Bloquea(fd, false);
    Cierra(fd);
    if (tomado != 0) break;  // the child has it
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(tomado, EWOULDBLOCK) << "the child never took the lock";
  // Waiting for it: the wait ends once the child is gone.
  std::thread fin([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Cierra(h.entrada);
    h.entrada = -1;
  });
  const int espera = Abre(dir.c_str(), kLectura | kCarpeta);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(Bloquea(espera, true), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
  fin.join();
  EXPECT_EQ(EsperaHijo(h), 0);
  Cierra(espera);

  // A process that ends holding it: the system gives it back.
  Hijo s = LanzaHijo(dir, true);
  EXPECT_EQ(EsperaHijo(s), 0);
  const int otro = Abre(dir.c_str(), kLectura | kCarpeta);
  EXPECT_EQ(Bloquea(otro, false), 0);
  Cierra(otro);
}

// A write through a stream into a pipe whose reader is gone fails as such
// (EPIPE) on every system, whether fwrite itself or the flush makes it
// (the Windows C runtime says EINVAL); any other cause is kept.
TEST(ArchivosSo, EscrituraEnUnaTuberiaSinLector) {
  for (const size_t bytes : {size_t{100}, size_t{1} << 17}) {
    SCOPED_TRACE(bytes);
    int extremos[2];
    ASSERT_EQ(Tuberia(extremos), 0);
    ASSERT_EQ(Cierra(extremos[0]), 0);
    std::FILE* f = FlujoSinSigpipe(extremos[1], 4096);
    ASSERT_NE(f, nullptr);
    const std::string texto(bytes, 'x');
    errno = 0;
    const bool escrito = std::fwrite(texto.data(), 1, texto.size(), f) == texto.size() && std::fflush(f) == 0;
    const int error = errno;
    EXPECT_FALSE(escrito);
    EXPECT_EQ(ErrorDeEscritura(error), EPIPE) << std::strerror(error);
    std::fclose(f);
  }
  for (const int e : {ENOSPC, EIO, EBADF}) EXPECT_EQ(ErrorDeEscritura(e), e);
#ifndef _WIN32
  EXPECT_EQ(ErrorDeEscritura(EINVAL), EINVAL);
#else
  // EINVAL for another cause than the pipe stays EINVAL.
  _doserrno = ERROR_INVALID_PARAMETER;
  EXPECT_EQ(ErrorDeEscritura(EINVAL), EINVAL);
  for (const unsigned long causa : {ERROR_NO_DATA, ERROR_BROKEN_PIPE}) {
    _doserrno = causa;
    EXPECT_EQ(ErrorDeEscritura(EINVAL), EPIPE) << causa;
    EXPECT_EQ(ErrorDeEscritura(ENOSPC), ENOSPC) << causa;
  }
#endif
}

// ---- Names and paths as the system takes them ----

TEST(ArchivosSo, MismoNombreComoLoComparaElSistema) {
  struct Caso {
    const char* a;
    const char* b;
    bool mismo;
  };
  const Caso casos[] = {
    {"nueva.db", "nueva.db", true},
    {"nueva.db", "nueva.dbx", false},
    {"a", "b", false},
#if defined(_WIN32)
    {"nueva.db", "NUEVA.DB", true},
    {"año €.txt", "AÑO €.TXT", true},
    {"nueva.db", "nueva.db.", true},
    {"nueva.db", "nueva.db . ", true},
    {"nueva.db", "nueva", false},
#else
    {"nueva.db", "NUEVA.DB", false},
    {"nueva.db", "nueva.db.", false},
#endif
  };
  for (const Caso& c : casos) EXPECT_EQ(MismoNombre(c.a, c.b), c.mismo) << c.a << " " << c.b;
}

// A folder named in the program's texts: its files' paths open by the
// narrow calls whatever the system's code page.
TEST(ArchivosSo, RutaEstrechaDelSistema) {
  Carpeta c;
  const std::string carpeta = c / "Declaración año";
  ASSERT_EQ(CreaCarpeta(carpeta.c_str()), 0);
  const std::string archivo = carpeta + "/datos.db";
  std::string estrecha;
  ASSERT_EQ(RutaEstrecha(archivo, estrecha), 0);
#if defined(_WIN32)
  // Windows-1252 or not, the narrow calls open it as the program names it.
  EscribeArchivo(archivo, "x");
  const HANDLE h = ::CreateFileA(estrecha.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << estrecha;
  ::CloseHandle(h);
#else
  EXPECT_EQ(estrecha, archivo);
#endif
}

#if defined(_WIN32)
// Where the ANSI code page is not Windows-1252 (a Japanese system's 932, as
// a fake: Wine's is the user's): the existing folders by their short names,
// which the narrow calls open; a new name as it is where the code page has
// it, else no path at all, never one of another file.
TEST(ArchivosSo, RutaEstrechaEnOtraPaginaDeCodigos) {
  Carpeta c;
  const std::string carpeta = c / "Declaración año";
  ASSERT_EQ(CreaCarpeta(carpeta.c_str()), 0);
  const std::string archivo = carpeta + "/datos.db";
  EscribeArchivo(archivo, "x");
  std::string estrecha;
  ASSERT_EQ(win::RutaEstrechaEn(archivo, 932, estrecha), 0);
  for (const char ch : estrecha) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << estrecha;
  const HANDLE h = ::CreateFileA(estrecha.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << estrecha;
  BY_HANDLE_FILE_INFORMATION i{};
  ASSERT_TRUE(::GetFileInformationByHandle(h, &i));
  ::CloseHandle(h);
  Ficha f;
  ASSERT_EQ(FichaEn(archivo.c_str(), f, true), 0);
  EXPECT_EQ(f.indice, (uint64_t{i.nFileIndexHigh} << 32) | i.nFileIndexLow);

  // A file yet to be made there: made by the narrow calls where it should be.
  ASSERT_EQ(win::RutaEstrechaEn(carpeta + "/nueva.db", 932, estrecha), 0);
  const HANDLE n =
      ::CreateFileA(estrecha.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(n, INVALID_HANDLE_VALUE) << estrecha;
  ::CloseHandle(n);
  EXPECT_EQ(FichaEn((carpeta + "/nueva.db").c_str(), f, true), 0);

  EXPECT_EQ(win::RutaEstrechaEn(carpeta + "/año.db", 932, estrecha), EILSEQ);
  EXPECT_EQ(win::RutaEstrechaEn(c / "falta/año/x.db", 932, estrecha), EILSEQ);
  // In Windows-1252 itself, every path as it is.
  ASSERT_EQ(win::RutaEstrechaEn(carpeta + "/año.db", 1252, estrecha), 0);
  EXPECT_EQ(estrecha, carpeta + "/año.db");
}
#endif

}  // namespace
}  // namespace zev::so

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--cerrojo-hijo")
    return zev::so::HijoDelCerrojo(argv[3], std::string(argv[2]) == "sale");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
