/*
 * Tests the directory layer. Subdirectorios lists a folder's subfolders, and ArchivosQueCoinciden
 * lists the files that match a wildcard pattern; both sort without regard to case.
 * DirectorioExistente resolves a path to its canonical folder, or "" when it is none. EsRaiz,
 * CarpetaSuperior and EnUnidad work on path text, and Unidades lists mount points. The
 * ArbolUnidades fixture builds one tree with folders, files, links and a FIFO, and Recurso
 * provides a reachable network share on Windows. Errors are compared through the local ErrorDe,
 * which keeps only RuntimeError::Number().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/ruta_fs.h"
#include "platform/unidades.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <memory>
#endif

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using Nombres = std::vector<std::string>;

// Returns the RuntimeError's Number(), or 0 when f throws none; other exceptions propagate.
int ErrorDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

// A directory holding subdirectories, files and links of every kind.
#ifndef _WIN32
class ArbolUnidades : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders are created out of order, so a sorted result cannot simply reflect creation
    // order.
    for (const char* d : {"c", "B", "a", "b", "ZZ"}) fs::create_directory(t / d);
    EscribeArchivo(t / "A.txt", "x");
    EscribeArchivo(t / "m.TXT", "x");
    // enlace_dir and bucle point at folders but must not appear among subdirectories. enlace.txt
    // points at a file and is listed. roto.txt, yo.txt and tubo.txt match "*.txt" by name yet must
    // be left out.
    fs::create_directory_symlink("a", t / "enlace_dir");
    fs::create_symlink("A.txt", t / "enlace.txt");
    fs::create_symlink("no_existe.txt", t / "roto.txt");
    fs::create_directory_symlink(".", t / "bucle");  // a walk that followed it would never end
    fs::create_symlink("yo.txt", t / "yo.txt");      // resolving it fails with ELOOP
    ASSERT_EQ(mkfifo((t / "tubo.txt").c_str(), 0600), 0);
  }
  DirTemporal t;
};

TEST_F(ArbolUnidades, SubdirectoriosSinEnlacesEnOrdenSinCaso) {
  // Order "a", "B", "b", "c", "ZZ": case is ignored, and of two names equal but for case the
  // uppercase one comes first. A trailing "/" on the folder changes nothing.
  EXPECT_EQ(Subdirectorios(t.Ruta()), (Nombres{"a", "B", "b", "c", "ZZ"}));
  EXPECT_EQ(Subdirectorios(t / "a"), Nombres{});
  EXPECT_EQ(Subdirectorios(t.Ruta() + "/"), (Nombres{"a", "B", "b", "c", "ZZ"}));
}

TEST_F(ArbolUnidades, ArchivosRegularesYEnlacesAArchivos) {
  EXPECT_EQ(ArchivosQueCoinciden(t.Ruta(), "*"), (Nombres{"A.txt", "enlace.txt", "m.TXT"}));
  EXPECT_EQ(ArchivosQueCoinciden(t.Ruta(), "*.txt"), (Nombres{"A.txt", "enlace.txt", "m.TXT"}));
  // "?" matches exactly one character, and the extension matches in any case; enlace.txt has six
  // characters before the dot, so it is left out.
  EXPECT_EQ(ArchivosQueCoinciden(t.Ruta(), "?.TxT"), (Nombres{"A.txt", "m.TXT"}));
  EXPECT_EQ(ArchivosQueCoinciden(t.Ruta(), "*.zip"), Nombres{});
  EXPECT_EQ(ArchivosQueCoinciden(t / "a", "*"), Nombres{});
}
#else
ZEV_SOLO_POSIX(ArbolUnidades, SubdirectoriosSinEnlacesEnOrdenSinCaso, "symbolic links and FIFOs in the tree")
ZEV_SOLO_POSIX(ArbolUnidades, ArchivosRegularesYEnlacesAArchivos, "symbolic links and FIFOs in the tree")
#endif

TEST(Unidades, NombresConEnieEnCp1252YEnUtf8) {
  struct Caso {
    const char* como;
    Nombres creados, esperados;
    std::vector<std::pair<std::string, size_t>> patrones;  // pattern, files it matches
  };
  // Source literals are CP1252: "ñ" is one byte here.
#ifndef _WIN32
  const std::vector<Caso> casos = {
      {"cp1252", {"ñc", "Ñb", "ña", "Ña"}, {"Ña", "ña", "Ñb", "ñc"}, {{"?A.txt", 2}, {"ñ?.txt", 4}}},
      // "?" is one character whether the name is stored as CP1252 or UTF-8.
      {"utf-8",
       {"\xC3\xB1"
        "c",
        "\xC3\x91"
        "b",
        "\xC3\xB1"
        "a",
        "\xC3\x91"
        "a"},
       {"\xC3\x91"
        "a",
        "\xC3\xB1"
        "a",
        "\xC3\x91"
        "b",
        "\xC3\xB1"
        "c"},
       {{"?A.txt", 2}, {"ñ?.txt", 4}}},
  };
#else
  // Names that differ in case only are one name on Windows; every name is
  // CP1252 there, so bytes that would read as UTF-8 ("Ã±") are two
  // characters.
  const std::vector<Caso> casos = {
      {"cp1252", {"ñc", "Ñb", "ña"}, {"ña", "Ñb", "ñc"}, {{"?A.txt", 1}, {"ñ?.txt", 3}, {"Ñ?.TXT", 3}}},
      {"utf-8 bytes",
       {"\xC3\xB1"
        "b",
        "\xC3\xB1"
        "a"},
       {"\xC3\xB1"
        "a",
        "\xC3\xB1"
        "b"},
       {{"?A.txt", 0}, {"??A.txt", 1}, {"ñ?.txt", 0}, {"\xC3?b.txt", 1}}},
  };
#endif
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.como);
    DirTemporal t;
    ASSERT_TRUE(fs::create_directory(RutaFs(t / "sub")));
    for (const std::string& n : c.creados) {
      ASSERT_TRUE(fs::create_directory(RutaFs(t / ("sub/" + n)))) << n;
      std::ofstream(RutaFs(t / n + ".txt")) << "x";
    }
    // Ñ and ñ sort like B and b: "Ña" comes before "ña", and both come before "Ñb". The UTF-8 case
    // expects the same order, so those bytes are treated as the same letters.
    EXPECT_EQ(Subdirectorios(t / "sub"), c.esperados);
    Nombres archivos;
    for (const std::string& n : c.esperados) archivos.push_back(n + ".txt");
    // "*.TXT" matches files named ".txt", so extensions match without regard to case.
    EXPECT_EQ(ArchivosQueCoinciden(t.Ruta(), "*.TXT"), archivos);
    // Counts only: on POSIX "?A.txt" matches both "ña" and "Ña", giving 2, and "ñ?.txt" matches
    // all four names in either storage form.
    for (const auto& [patron, cuantos] : c.patrones)
      EXPECT_EQ(ArchivosQueCoinciden(t.Ruta(), patron).size(), cuantos) << patron;
  }
}

TEST(Unidades, PatronesDeDatosYDePaquetes) {
  const std::string h40 = "0123456789abcdef0123456789abcdef01234567";
  DirTemporal t;
  // h40 is 40 characters. The 39- and 41-character prefixes, the two-digit file number, the other
  // month and the other number are there to fail the patterns, as are ".txt.bak" and a folder
  // whose name matches.
  const Nombres nombres = {
      "20600000005001202411.txt",        "20600000005002202411_rectifica.TXT",
      "20600000005003202412.txt",  // another month
      "2060000000501202411.txt",   // two-digit file number
      "20123456786001202411.txt",  // another RUC
      "20600000005001202411.txt.bak",    h40 + "20600000005_20241105.zip",     h40 + "20600000005.ZIP",
      h40.substr(1) + "20600000005.zip",  // 39 before the RUC
      "f" + h40 + "20600000005.zip",      // 41 before the RUC
      h40 + "20123456786.zip",
  };
  for (const std::string& n : nombres) EscribeArchivo(t / n, "x");
  fs::create_directory(t / "20600000005004202411.txt");  // a directory, not a file

  struct Caso {
    std::string patron;
    Nombres esperados;
  };
  const std::vector<Caso> casos = {
      {"20600000005???202411*.txt", {"20600000005001202411.txt", "20600000005002202411_rectifica.TXT"}},
      {"20600000005???202411.01.txt", {}},
      {std::string(40, '?') + "20600000005*.zip",
       {h40 + "20600000005.ZIP", h40 + "20600000005_20241105.zip"}},
      {std::string(44, '?') + "20600000005*.zip", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.patron);
    EXPECT_EQ(ArchivosQueCoinciden(t.Ruta(), c.patron), c.esperados);
  }
}

#ifndef _WIN32
TEST(Unidades, ErroresDeDirectorio) {
  DirTemporal t;
  EscribeArchivo(t / "archivo.txt", "x");
  fs::create_directory(t / "cerrado");
  EscribeArchivo(t / "cerrado/dentro.txt", "x");
  struct Caso {
    std::string dir;
    int error;
  };
  // An empty path and a path to a regular file give 76, the same as a missing folder; an
  // unreadable folder gives 70.
  std::vector<Caso> casos = {
      {t / "no_existe", 76}, {t / "no_existe/mas", 76}, {"", 76}, {t / "archivo.txt", 76},  // not a directory
  };
  ASSERT_EQ(chmod((t / "cerrado").c_str(), 0), 0);
  if (geteuid() != 0) casos.push_back({t / "cerrado", 70});  // root reads it anyway
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(ErrorDe([&] { Subdirectorios(c.dir); }), c.error);
    EXPECT_EQ(ErrorDe([&] { ArchivosQueCoinciden(c.dir, "*"); }), c.error);
  }
}
#else
ZEV_SOLO_POSIX(Unidades, ErroresDeDirectorio, "permission bits")
#endif

#ifndef _WIN32
TEST(Unidades, DirectorioExistente) {
  DirTemporal t;
  fs::create_directories(t / "x/y");
  EscribeArchivo(t / "x/archivo.txt", "x");
  fs::create_directory_symlink("x/y", t / "atajo");
  // The base is canonicalised because DirectorioExistente returns resolved paths: "atajo" must
  // come back as base + "/x/y", and the temporary folder may itself lie behind a link.
  const std::string base = fs::canonical(t.Ruta()).string();
  struct Caso {
    std::string ruta, esperado;
  };
  // A trailing slash is dropped and "." and ".." are resolved, while a file, a missing path or ""
  // all give "".
  const std::vector<Caso> casos = {
      {t / "x", base + "/x"},
      {t / "x/", base + "/x"},
      {t / "x/./y/../y", base + "/x/y"},
      {t / "atajo", base + "/x/y"},
      {t / "x/archivo.txt", ""},
      {t / "no_existe", ""},
      {"", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    EXPECT_EQ(DirectorioExistente(c.ruta), c.esperado);
  }
}
#else
ZEV_SOLO_POSIX(Unidades, DirectorioExistente, "symbolic and hard links")

// A folder shared on the network, reached by its name and by a local path.
// Under Wine the folder dosdevices\unc\<server>\<share> of the prefix is that
// share; on Windows the administrative share of the temporary folder's drive
// ("\\localhost\C$\..."), when this user may reach it.
class Recurso {
 public:
  Recurso() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Taken when ntdll exports wine_get_version. The share folder is created under WINEPREFIX, and
    // red_ names it as \\zevprueba\<name>.
    if (ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr) {
      const char* prefijo = std::getenv("WINEPREFIX");
      if (prefijo == nullptr || prefijo[0] != '/') {
        motivo_ = "WINEPREFIX is not set";
        return;
      }
      // The process id makes the folder name differ between concurrent test processes.
      const std::string nombre = "r" + std::to_string(::GetCurrentProcessId());
      servidor_ = RutaFs(std::string("Z:") + prefijo + "/dosdevices/unc/zevprueba");
      local_ = RutaDeFs(servidor_ / nombre);
      std::error_code ec;
      fs::create_directories(RutaFs(local_), ec);
      red_ = "\\\\zevprueba\\" + nombre;
    } else {
      temporal_ = std::make_unique<DirTemporal>();
      local_ = temporal_->Ruta();
      // Converts the drive path into the administrative share: for local "C:\Temp\x", substr(2)
      // drops "C:", giving "\\localhost\C$\Temp\x".
      red_ = std::string("\\\\localhost\\") + local_[0] + "$" + local_.substr(2);
    }
    // When the share path cannot be reached, red_ is cleared and motivo_ gives the reason; tests
    // skip whenever Red() is empty.
    if (::GetFileAttributesA(red_.c_str()) == INVALID_FILE_ATTRIBUTES) {
      motivo_ = "no share reaches " + local_ + " (" + red_ + ")";
      red_.clear();
    }
  }
  ~Recurso() {
    // Only the first branch sets servidor_, so only its folder is removed here; the other branch's
    // folder belongs to temporal_.
    if (servidor_.empty()) return;
    std::error_code ec;
    fs::remove_all(RutaFs(local_), ec);
    fs::remove(servidor_, ec);  // when no other test's share is left in it
  }
  const std::string& Local() const { return local_; }
  const std::string& Red() const { return red_; }  // "" when unreachable
  const std::string& Motivo() const { return motivo_; }

 private:
  std::unique_ptr<DirTemporal> temporal_;
  fs::path servidor_;
  std::string local_, red_, motivo_;
};

// A share's folder is the share's, never a folder of the working drive:
// its whole path, its root "\\servidor\recurso\", its listing.
TEST(Unidades, DirectorioExistenteEnUnRecurso) {
  const Recurso r;
  if (r.Red().empty()) GTEST_SKIP() << r.Motivo();
  fs::create_directories(RutaFs(r.Local() + "\\Datos\\a\xF1o"));
  EscribeArchivo(r.Local() + "\\archivo.txt", "x");
  // barras swaps the leading "\\" for "//", and adelante turns every backslash into a slash. The
  // all-slash case must still come back in backslash form.
  const std::string red = r.Red(), barras = "//" + red.substr(2);
  std::string adelante = barras;
  for (char& c : adelante)
    if (c == '\\') c = '/';
  struct Caso {
    std::string ruta, esperado;
  };
  // Results always use backslashes and keep the share prefix; a bare share gains a trailing
  // backslash, and "." and ".." are resolved.
  const std::vector<Caso> casos = {
      {red + "\\Datos", red + "\\Datos"},
      {red + "\\Datos\\", red + "\\Datos"},
      {adelante + "/Datos/a\xF1o", red + "\\Datos\\a\xF1o"},
      {red + "\\Datos\\.\\a\xF1o\\..", red + "\\Datos"},
      {red, red + "\\"},
      {red + "\\", red + "\\"},
      {red + "\\archivo.txt", ""},
      {red + "\\no_existe", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    EXPECT_EQ(DirectorioExistente(c.ruta), c.esperado);
  }
  const std::string datos = DirectorioExistente(red + "\\Datos");
  // The parent of a top-level folder on a share is the share root with its backslash, and EsRaiz
  // accepts that root.
  EXPECT_EQ(CarpetaSuperior(datos), red + "\\");
  EXPECT_TRUE(EsRaiz(CarpetaSuperior(datos)));
  EXPECT_EQ(Subdirectorios(red + "\\"), Nombres{"Datos"});
  // The share without a trailing backslash is accepted as the folder to list.
  EXPECT_EQ(ArchivosQueCoinciden(red, "*.TXT"), Nombres{"archivo.txt"});
}
#endif

// A device's path is no folder, and never a share.
#ifdef _WIN32
TEST(Unidades, UnDispositivoNoEsDirectorio) {
  // Device names in any form, with backslashes, slashes or bare, resolve to "" rather than a
  // folder.
  for (const char* ruta : {"\\\\.\\NUL", "//./NUL", "NUL", "\\\\.\\pipe\\zev-no-existe"}) {
    SCOPED_TRACE(ruta);
    EXPECT_EQ(DirectorioExistente(ruta), "");
  }
}
#endif

// The picker's paths, in the system's own form: roots, the folder above,
// and which drive holds a path (the longest one that does is the picker's).
TEST(Unidades, RaizCarpetaSuperiorYUnidadDeUnaRuta) {
  struct Caso {
    std::string ruta;
    bool raiz;
    std::string superior;
  };
  struct Dentro {
    std::string unidad, ruta;
    bool dentro;
  };
#ifdef _WIN32
  const Caso casos[] = {
      {"C:\\", true, "C:\\"},
      {"C:\\Datos", false, "C:\\"},
      {"E:\\a\\Declaraci\xF3n", false, "E:\\a"},
      {"E:\\a\xF1o\\b", false, "E:\\a\xF1o"},
      {"C:", false, "C:"},  // the drive's working folder, not its root
      // A share: its root is "\\servidor\recurso\", never a folder of the
      // working drive.
      {"\\\\servidor\\recurso\\", true, "\\\\servidor\\recurso\\"},
      {"\\\\servidor\\recurso", true, "\\\\servidor\\recurso"},
      {"\\\\servidor\\recurso\\Datos", false, "\\\\servidor\\recurso\\"},
      {"\\\\servidor\\recurso\\Datos\\", false, "\\\\servidor\\recurso\\"},
      {"\\\\servidor\\recurso\\a\xF1o\\Declaraci\xF3n", false, "\\\\servidor\\recurso\\a\xF1o"},
      {"//servidor/recurso/Datos", false, "//servidor/recurso/"},
  };
  // EnUnidad compares whole path components: "\\servidor\recurso\a" does not contain "...\ab".
  // Share names match in any case and with either separator, and an empty path or a path on
  // another drive or share is outside.
  const Dentro dentro[] = {
      {"C:\\", "C:\\", true},
      {"C:\\", "C:\\Datos\\2024", true},
      {"D:\\", "C:\\Datos", false},
      {"E:\\", "E:\\a", true},
      {"E:\\a\xF1o", "E:\\a\xF1o\\b", true},
      {"C:\\", "", false},
      {"C:\\", "\\\\servidor\\recurso\\Datos", false},
      {"\\", "\\\\servidor\\recurso\\Datos", false},
      {"\\\\servidor\\recurso\\", "C:\\Datos", false},
      {"\\\\servidor\\recurso\\", "\\\\servidor\\recurso\\Datos", true},
      {"\\\\servidor\\recurso", "\\\\servidor\\recurso", true},
      {"\\\\servidor\\recurso\\", "//SERVIDOR/Recurso/Datos", true},  // names as Windows compares them
      {"\\\\servidor\\recurso\\", "\\\\servidor\\otro\\Datos", false},
      {"\\\\servidor\\recurso\\a", "\\\\servidor\\recurso\\ab", false},
  };
#else
  const Caso casos[] = {{"/", true, "/"},
                        {"/datos", false, "/"},
                        {"/media/usb/a\xF1o", false, "/media/usb"},
                        {"/media/usb/", false, "/media/usb"}};
  // On POSIX "/media/usb" does not contain "/media/usb2" or "/media", an empty unit contains
  // nothing, and "/" contains every absolute path.
  const Dentro dentro[] = {
      {"/", "/", true},
      {"/", "/home/u/datos", true},
      {"/media/usb", "/media/usb", true},
      {"/media/usb", "/media/usb/2024/11", true},
      {"/media/usb", "/media/usb2", false},  // a name that merely begins the same
      {"/media/usb", "/media", false},
      {"/media/usb/", "/media/usb/x", true},
      {"", "/media/usb", false},
  };
#endif
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    EXPECT_EQ(EsRaiz(c.ruta), c.raiz);
    EXPECT_EQ(CarpetaSuperior(c.ruta), c.superior);
  }
  for (const Dentro& d : dentro) {
    SCOPED_TRACE(d.unidad + " " + d.ruta);
    EXPECT_EQ(EnUnidad(d.unidad, d.ruta), d.dentro);
  }
}

#ifndef _WIN32
TEST(Unidades, RaizPrimeroLuegoPuntosDeMontajeOrdenados) {
  // The list must start with "/". Each later entry's st_dev differs from its parent folder's,
  // which makes it a mount point, and neighbouring entries must differ.
  const Nombres u = Unidades();
  ASSERT_FALSE(u.empty());
  EXPECT_EQ(u.front(), "/");
  for (size_t i = 1; i < u.size(); ++i) {
    SCOPED_TRACE(u[i]);
    struct stat st, padre;
    ASSERT_EQ(lstat(u[i].c_str(), &st), 0);
    ASSERT_EQ(lstat(fs::path(u[i]).parent_path().c_str(), &padre), 0);
    EXPECT_NE(st.st_dev, padre.st_dev);
    if (i > 1) {
      EXPECT_NE(u[i - 1], u[i]);
    }
  }
}
#else
ZEV_SOLO_POSIX(Unidades, RaizPrimeroLuegoPuntosDeMontajeOrdenados, "symbolic and hard links")
#endif

}  // namespace
}  // namespace zev
