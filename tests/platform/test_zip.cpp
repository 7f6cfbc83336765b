#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/archivos.h"
#include "platform/zipfile.h"
#include "tests/support/aleatorio.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/marca.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

using test::Aleatorio;
using test::DirTemporal;
using test::Ejecuta;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;
using test::Montaje;
using V = std::vector<std::string>;

// The whole content of an open file, read from its start.
std::string LeeDescriptor(int fd) {
  std::string s;
  char buf[1 << 16];
  ssize_t n;
  for (off_t off = 0; (n = ::pread(fd, buf, sizeof buf, off)) > 0; off += n) s.append(buf, static_cast<size_t>(n));
  return s;
}

std::string Texto(size_t lineas) {
  std::string s;
  for (size_t i = 0; i < lineas; ++i) s += "20600000005|0" + std::to_string(i % 97) + "|01/03/2021|1234.50\r\n";
  return s;
}

class Zip : public ::testing::Test {
 protected:
  DirTemporal dt;

  void SetUp() override {
    ASSERT_EQ(mkdir((dt / "a").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((dt / "b").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((dt / "destino").c_str(), 0777), 0);
  }

  // Builds an archive with python's zipfile module: `cuerpo` is python code
  // run with `z` open for writing.
  void ZipPython(const std::string& archivo, const std::string& cuerpo) {
    EscribeArchivo(dt / "hace_zip.py", "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n" + cuerpo +
                                            "\nz.close()\n");
    std::string salida;
    ASSERT_EQ(Ejecuta("python3 '" + (dt / "hace_zip.py") + "' '" + archivo + "'", &salida), 0) << salida;
    unlink((dt / "hace_zip.py").c_str());
  }
};

TEST_F(Zip, CreaLoQueUnzipLeeDeflactado) {
  ZEV_EXIGE_SHELL();
  const std::string texto = Texto(5000), binario = Aleatorio(70000, 1);
  EscribeArchivo(dt / "a/20600000005001202101.01.txt", texto);
  EscribeArchivo(dt / "b/datos.bin", binario);
  EscribeArchivo(dt / "b/vacio.txt", "");
  ASSERT_TRUE(ZipCrea(dt / "p.zip", {dt / "a/20600000005001202101.01.txt", dt / "b/datos.bin", dt / "b/vacio.txt"}));

  std::string salida;
  ASSERT_EQ(Ejecuta("unzip -Z1 '" + (dt / "p.zip") + "'", &salida), 0) << salida;
  EXPECT_EQ(salida, "20600000005001202101.01.txt\ndatos.bin\nvacio.txt\n");
  ASSERT_EQ(Ejecuta("unzip -v '" + (dt / "p.zip") + "'", &salida), 0) << salida;
  for (const char* nombre : {"20600000005001202101.01.txt", "datos.bin"}) {
    auto p = salida.find(nombre);
    ASSERT_NE(p, std::string::npos) << nombre;
    auto inicio = salida.rfind('\n', p);
    EXPECT_NE(salida.substr(inicio, p - inicio).find("Defl"), std::string::npos) << salida;
  }
  ASSERT_EQ(Ejecuta("unzip -q -o '" + (dt / "p.zip") + "' -d '" + (dt / "destino") + "'", &salida), 0) << salida;
  EXPECT_EQ(LeeArchivo(dt / "destino/20600000005001202101.01.txt"), texto);
  EXPECT_EQ(LeeArchivo(dt / "destino/datos.bin"), binario);
  EXPECT_EQ(LeeArchivo(dt / "destino/vacio.txt"), "");
  // The text really was compressed (the random bytes do not shrink).
  EXPECT_LT(LeeArchivo(dt / "p.zip").size(), texto.size() / 4 + binario.size() + 1000);
}

#ifndef _WIN32
// The archive is the one libzip writes from its own file source, byte for
// byte (the packages of earlier versions stay reproducible): written by
// ZipCrea to a file, by ZipEscribe into an unnamed file from an open file
// (read from its start whatever its position, which stays) or from the same
// bytes in memory with the file's seal. Each entry says what went into it.
TEST_F(Zip, ComoLaFuenteDeArchivoDeLibzipYConLaMarcaDeCadaEntrada) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    mode_t modo;
  } casos[] = {
      {"vacio.txt", "", 0644},
      {"uno.txt", "x", 0600},
      {"solo_lectura.txt", Texto(2000), 0444},
      {"grande.bin", Aleatorio(700'000, 3), 0640},  // several read pieces
      {"20600000005004202411.01.txt", Texto(30000), 0664},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string ruta = dt / (std::string("a/") + c.nombre);
    EscribeArchivo(ruta, c.bytes);
    ASSERT_EQ(::chmod(ruta.c_str(), c.modo), 0);

    int err = 0;
    zip_t* za = zip_open((dt / "libzip.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    zip_source_t* src = zip_source_file(za, ruta.c_str(), 0, -1);
    const zip_int64_t i = zip_file_add(za, c.nombre, src, ZIP_FL_ENC_GUESS);
    ASSERT_GE(i, 0);
    ASSERT_EQ(zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 3), 0);
    ASSERT_EQ(zip_close(za), 0);
    const std::string esperado = LeeArchivo(dt / "libzip.zip");

    ASSERT_TRUE(ZipCrea(dt / "nuestro.zip", {ruta}));
    EXPECT_TRUE(LeeArchivo(dt / "nuestro.zip") == esperado);

    const CierraFd in(::open(ruta.c_str(), O_RDONLY));
    ASSERT_GE(in.fd, 0);
    SelloArchivo sello;
    ASSERT_TRUE(SelloDe(in.fd, sello));
    const off_t posicion = c.bytes.size() / 2;
    ASSERT_EQ(::lseek(in.fd, posicion, SEEK_SET), posicion);
    for (const EntradaNueva& e : {EntradaNueva{c.nombre, in.fd, {}, sello}, EntradaNueva{c.nombre, -1, c.bytes, sello}}) {
      SCOPED_TRACE(e.fd < 0 ? "en memoria" : "de un archivo abierto");
      const CierraFd zip(CreaSinNombre(dt.Ruta()));
      ASSERT_GE(zip.fd, 0);
      std::vector<Marca> marcas;
      ASSERT_TRUE(ZipEscribe(zip.fd, {e}, 3, nullptr, &marcas));
      EXPECT_TRUE(LeeDescriptor(zip.fd) == esperado);
      EXPECT_EQ(marcas, std::vector<Marca>{test::MarcaDe(c.bytes)});
    }
    EXPECT_EQ(::lseek(in.fd, 0, SEEK_CUR), posicion);
    EXPECT_EQ(Listado(dt.Ruta()), (V{"a", "b", "destino", "libzip.zip", "nuestro.zip"}));
  }
}
#else
ZEV_SOLO_POSIX_F(Zip, ComoLaFuenteDeArchivoDeLibzipYConLaMarcaDeCadaEntrada, "permission bits")
#endif

// Several entries in order, one of them from memory, each with its tag.
TEST_F(Zip, VariasEntradasDeArchivoYDeMemoria) {
  const std::string texto = Texto(3000), memoria = "Numero de lineas: 3000\r\n";
  EscribeArchivo(dt / "a/f.txt", texto);
  const CierraFd in(::open((dt / "a/f.txt").c_str(), O_RDONLY));
  SelloArchivo sello;
  ASSERT_TRUE(SelloDe(in.fd, sello));
  const CierraFd zip(CreaSinNombre(dt.Ruta()));
  std::vector<Marca> marcas;
  ASSERT_TRUE(ZipEscribe(zip.fd, {{"f.txt", in.fd, {}, sello}, {"RepSum.txt", -1, memoria, sello}}, 3, nullptr, &marcas));
  EXPECT_EQ(marcas, (std::vector<Marca>{test::MarcaDe(texto), test::MarcaDe(memoria)}));
  EscribeArchivo(dt / "p.zip", LeeDescriptor(zip.fd));
  EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "destino"), 2);
  EXPECT_TRUE(LeeArchivo(dt / "destino/f.txt") == texto);
  EXPECT_EQ(LeeArchivo(dt / "destino/RepSum.txt"), memoria);
}

#ifndef _WIN32
// A failed or cancelled archive is false and leaves the destination empty.
TEST_F(Zip, EscribeFallidoDejaElDestinoVacio) {
  EscribeArchivo(dt / "a/f.txt", Texto(20000));  // three read pieces
  const CierraFd in(::open((dt / "a/f.txt").c_str(), O_RDONLY));
  const CierraFd falla(::open((dt / "a/f.txt").c_str(), O_RDONLY));  // its second read fails
  const CierraFd carpeta(::open((dt / "a").c_str(), O_RDONLY | O_DIRECTORY));
  SelloArchivo sello;
  ASSERT_TRUE(SelloDe(in.fd, sello));
  const std::atomic<bool> cancelado{true};
  int lecturas = 0;
  const test::LectorVigilado lector([&](int fd) {
    if (fd == falla.fd && ++lecturas == 2) ASSERT_EQ(::dup2(carpeta.fd, fd), fd);  // reads now fail
  });
  struct Caso {
    const char* nombre;
    std::vector<EntradaNueva> entradas;
    const std::atomic<bool>* cancelar;
  };
  const Caso casos[] = {
      {"sin entradas", {}, nullptr},
      {"nombres repetidos", {{"f.txt", in.fd, {}, sello}, {"f.txt", -1, "otro", sello}}, nullptr},
      {"nombre vacio", {{"", in.fd, {}, sello}}, nullptr},
      {"una carpeta", {{"a", carpeta.fd, {}, sello}}, nullptr},
      {"cancelado", {{"f.txt", in.fd, {}, sello}}, &cancelado},
      {"error de lectura", {{"g.txt", -1, "antes", sello}, {"f.txt", falla.fd, {}, sello, &lector}}, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const CierraFd zip(CreaSinNombre(dt.Ruta()));
    std::vector<Marca> marcas{Marca{}};
    int errSalida = -1;
    EXPECT_FALSE(ZipEscribe(zip.fd, c.entradas, 3, c.cancelar, &marcas, &errSalida));
    EXPECT_EQ(errSalida, 0);  // no write to the archive failed
    EXPECT_EQ(LeeDescriptor(zip.fd), "");
    EXPECT_EQ(marcas, std::vector<Marca>{Marca{}});  // untouched
  }
  EXPECT_EQ(lecturas, 2);
}
#else
ZEV_SOLO_POSIX_F(Zip, EscribeFallidoDejaElDestinoVacio, "POSIX descriptors and pipes")
#endif

#ifndef _WIN32
// Every piece of every file goes through the entry's reader, so a change
// made there is a change of what the archive holds, and its tag says so.
TEST_F(Zip, LeeEnPiezasPorElLectorDeLaEntrada) {
  const std::string original = Texto(20000);  // about 750 KB: three pieces of 256 KiB
  EscribeArchivo(dt / "a/f.txt", original);
  EscribeArchivo(dt / "a/g.txt", "otro");
  int lecturas = 0;
  const test::LectorVigilado lector([&](int fd) {
    if (!test::DeLaRuta(fd, dt / "a/f.txt")) return;
    if (++lecturas == 3) {
      const int w = ::open((dt / "a/f.txt").c_str(), O_WRONLY);
      ASSERT_EQ(::pwrite(w, "ZZ", 2, 0), 2);  // already read: the archive keeps the first bytes
      ASSERT_EQ(::pwrite(w, "ZZ", 2, static_cast<off_t>(original.size() - 2)), 2);
      ::close(w);
    }
  });
  const CierraFd f(::open((dt / "a/f.txt").c_str(), O_RDONLY)), g(::open((dt / "a/g.txt").c_str(), O_RDONLY));
  const CierraFd zip(CreaSinNombre(dt.Ruta()));
  std::vector<Marca> marcas;
  const bool hecho = ZipEscribe(zip.fd, {{"f.txt", f.fd, {}, {}, &lector}, {"g.txt", g.fd, {}, {}, &lector}},
                                3, nullptr, &marcas);
  ASSERT_TRUE(hecho);
  EXPECT_EQ(lecturas, 4);  // three pieces and the end
  EscribeArchivo(dt / "p.zip", LeeDescriptor(zip.fd));
  ASSERT_EQ(ZipExtraePlano(dt / "p.zip", dt / "destino"), 2);
  std::string esperado = original;
  esperado.replace(esperado.size() - 2, 2, "ZZ");
  EXPECT_TRUE(LeeArchivo(dt / "destino/f.txt") == esperado);
  EXPECT_EQ(marcas, (std::vector<Marca>{test::MarcaDe(esperado), test::MarcaDe("otro")}));
}
#else
ZEV_SOLO_POSIX_F(Zip, LeeEnPiezasPorElLectorDeLaEntrada, "inodes and file times of POSIX stat")
#endif

TEST_F(Zip, IdaYVuelta) {
  const std::string texto = Texto(100);
  EscribeArchivo(dt / "a/f1.txt", texto);
  EscribeArchivo(dt / "a/f2.txt", "dos");
  ASSERT_TRUE(ZipCrea(dt / "p.zip", {dt / "a/f1.txt", dt / "a/f2.txt"}));
  EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "destino"), 2);
  EXPECT_EQ(Listado(dt / "destino"), (V{"f1.txt", "f2.txt"}));
  EXPECT_EQ(LeeArchivo(dt / "destino/f1.txt"), texto);
  EXPECT_EQ(LeeArchivo(dt / "destino/f2.txt"), "dos");
}

// A name that is not ASCII comes back as it went in, also one whose bytes
// read as UTF-8 (on Windows "Ã±u.txt").
TEST_F(Zip, NombresNoAsciiSeConservan) {
  const std::string cp1252 = "año.txt";  // CP1252 bytes, not UTF-8
  const std::string utf8 = "\xC3\xB1u.txt";
  EscribeArchivo(dt / ("a/" + cp1252), "uno");
  EscribeArchivo(dt / ("a/" + utf8), "dos");
  ASSERT_TRUE(ZipCrea(dt / "p.zip", {dt / ("a/" + cp1252), dt / ("a/" + utf8)}));
  EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "destino"), 2);
  EXPECT_EQ(Listado(dt / "destino"), (V{cp1252, utf8}));
  EXPECT_EQ(LeeArchivo(dt / ("destino/" + cp1252)), "uno");
  EXPECT_EQ(LeeArchivo(dt / ("destino/" + utf8)), "dos");
}

// The name an entry gets in the archive and its UTF-8 flag, read from the
// local header of a one-entry archive: a POSIX name's bytes as they are
// (flagged when they read as UTF-8); a Windows name (CP1252) in UTF-8,
// flagged unless ASCII, as other programs read it.
TEST_F(Zip, NombreYMarcaUtf8DeLaEntrada) {
  struct Caso {
    std::string nombre, enZip;
    bool utf8;
  };
  const std::vector<Caso> casos = {
      {"plano.txt", "plano.txt", false},
#ifdef _WIN32
      {"año.txt", "a\xC3\xB1o.txt", true},
      {"\xC3\xB1u.txt", "\xC3\x83\xC2\xB1u.txt", true},  // "Ã±u.txt"
#else
      {"año.txt", "año.txt", false},
      {"\xC3\xB1u.txt", "\xC3\xB1u.txt", true},
#endif
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.enZip);
    const CierraFd zip(CreaSinNombre(dt.Ruta()));
    ASSERT_TRUE(ZipEscribe(zip.fd, {{c.nombre, -1, "x", {}}}));
    const std::string bytes = LeeDescriptor(zip.fd);
    ASSERT_GT(bytes.size(), 30u);
    ASSERT_EQ(bytes.substr(0, 4), "PK\x03\x04");
    const auto u16 = [&](size_t i) {
      return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    };
    EXPECT_EQ(bytes.substr(30, static_cast<size_t>(u16(26))), c.enZip);
    EXPECT_EQ((u16(6) & 0x800) != 0, c.utf8);
  }
}

// Names another program wrote: on Windows a name flagged as UTF-8 lands as
// the characters it names (one CP1252 cannot name is no file name: that
// entry, and so the extraction, fails); elsewhere, and unflagged, as its
// bytes.
TEST_F(Zip, NombresUtf8DeOtroPrograma) {
  struct Caso {
    const char* enZip;
    bool utf8;
    std::string extraido;  // empty: the extraction fails
  };
  const std::vector<Caso> casos = {
#ifdef _WIN32
      {"a\xF1o.txt", false, "a\xF1o.txt"},
      {"\xC3\xB1u.txt", true, "\xF1u.txt"},
      {"\xE2\x82\xAC.txt", true, "\x80.txt"},  // "€"
      {"\xC4\x81.txt", true, ""},              // "ā"
#else
      {"a\xF1o.txt", false, "a\xF1o.txt"},
      {"\xC3\xB1u.txt", true, "\xC3\xB1u.txt"},
      {"\xC4\x81.txt", true, "\xC4\x81.txt"},
#endif
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.enZip);
    DirTemporal d;
    const std::string zip = d / "otro.zip";
    int err = 0;
    zip_t* za = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    zip_source_t* src = zip_source_buffer(za, "uno", 3, 0);
    ASSERT_GE(zip_file_add(za, c.enZip, src, c.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437), 0);
    ASSERT_EQ(zip_close(za), 0);

    ASSERT_EQ(mkdir((d / "destino").c_str(), 0777), 0);
    int errSalida = 0;
    if (c.extraido.empty()) {
      EXPECT_EQ(ZipExtraePlano(zip, d / "destino", &errSalida), -1);
      EXPECT_NE(errSalida, 0);
      EXPECT_EQ(Listado(d / "destino"), V{});
    } else {
      EXPECT_EQ(ZipExtraePlano(zip, d / "destino", &errSalida), 1);
      EXPECT_EQ(Listado(d / "destino"), V{c.extraido});
    }
  }
}

TEST_F(Zip, CreaReemplazaUnArchivoQueNoEraZip) {
  ZEV_EXIGE_SHELL();
  EscribeArchivo(dt / "p.zip", Aleatorio(1000, 2));
  EscribeArchivo(dt / "a/f.txt", "hola");
  ASSERT_TRUE(ZipCrea(dt / "p.zip", {dt / "a/f.txt"}));
  std::string salida;
  ASSERT_EQ(Ejecuta("unzip -Z1 '" + (dt / "p.zip") + "'", &salida), 0) << salida;
  EXPECT_EQ(salida, "f.txt\n");
}

TEST_F(Zip, CreaFallidoConservaElArchivoAnterior) {
  EscribeArchivo(dt / "a/f.txt", "hola");
  EscribeArchivo(dt / "b/f.txt", "otro con el mismo nombre");
  ASSERT_TRUE(ZipCrea(dt / "p.zip", {dt / "a/f.txt"}));
  const std::string anterior = LeeArchivo(dt / "p.zip");

  struct Caso {
    const char* nombre;
    V rutas;
  };
  const std::vector<Caso> casos = {
      {"archivo inexistente", {dt / "a/f.txt", dt / "a/no_existe.txt"}},
      {"una carpeta", {dt / "a"}},
      {"nombres repetidos", {dt / "a/f.txt", dt / "b/f.txt"}},
      {"lista vacia", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_FALSE(ZipCrea(dt / "p.zip", c.rutas));
    EXPECT_EQ(LeeArchivo(dt / "p.zip"), anterior);
    EXPECT_EQ(Listado(dt.Ruta()), (V{"a", "b", "destino", "p.zip"}));
    EXPECT_FALSE(ZipCrea(dt / "nuevo.zip", c.rutas));
    EXPECT_EQ(Listado(dt.Ruta()), (V{"a", "b", "destino", "p.zip"}));
  }
  EXPECT_FALSE(ZipCrea(dt / "no/existe/p.zip", {dt / "a/f.txt"}));
}

TEST_F(Zip, ExtraeLoQueCreaZip) {
  ZEV_EXIGE_SHELL();
  EscribeArchivo(dt / "a/uno.txt", "1");
  ASSERT_EQ(mkdir((dt / "a/sub").c_str(), 0777), 0);
  EscribeArchivo(dt / "a/sub/dos.txt", Texto(300));
  std::string salida;
  ASSERT_EQ(Ejecuta("cd '" + dt.Ruta() + "' && zip -q -r t.zip a", &salida), 0) << salida;
  // The archive holds the folders "a/" and "a/sub/" too: they are skipped.
  EXPECT_EQ(ZipExtraePlano(dt / "t.zip", dt / "destino"), 2);
  EXPECT_EQ(Listado(dt / "destino"), (V{"dos.txt", "uno.txt"}));
  EXPECT_EQ(LeeArchivo(dt / "destino/dos.txt"), Texto(300));
}

#ifndef _WIN32
TEST_F(Zip, ExtraeReemplazaArchivosExistentes) {
  EscribeArchivo(dt / "a/f.txt", "nuevo");
  ASSERT_TRUE(ZipCrea(dt / "p.zip", {dt / "a/f.txt"}));
  EscribeArchivo(dt / "destino/f.txt", std::string(10000, 'v'));
  chmod((dt / "destino/f.txt").c_str(), 0444);
  EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "destino"), 1);
  EXPECT_EQ(LeeArchivo(dt / "destino/f.txt"), "nuevo");
  EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "destino"), 1);  // again, as the program does
  EXPECT_EQ(Listado(dt / "destino"), V{"f.txt"});
}
#else
ZEV_SOLO_POSIX_F(Zip, ExtraeReemplazaArchivosExistentes, "permission bits")
#endif

TEST_F(Zip, EntradasHostilesQuedanDentroDelDestino) {
  ZEV_EXIGE_SHELL();
  const std::string fuera = dt / "zevx";  // an absolute entry name aimed beside the destination
  ZipPython(dt / "h.zip", "z.writestr('../x', 'equis')\n"
                          "z.writestr('" + fuera + "', 'absoluto')\n"
                          "z.writestr('/tmp/zevx', 'tmp')\n"
                          "z.writestr('sub/dir/y', 'ye')\n"
                          "z.writestr('a\\\\b\\\\c.txt', 'ce')\n"
                          "z.writestr('..\\\\..\\\\w.txt', 'dobleve')\n"
                          "z.writestr('sub/', '')\n"
                          "z.writestr('sub/..', 'no')\n"
                          "z.writestr('sub/.', 'no')\n"
                          "z.writestr('..', 'no')\n");
  std::string salida;
  ASSERT_EQ(Ejecuta("unzip -Z1 '" + (dt / "h.zip") + "'", &salida), 0) << salida;
  ASSERT_NE(salida.find("../x\n"), std::string::npos) << salida;  // the names really are hostile
  ASSERT_NE(salida.find(fuera + "\n"), std::string::npos) << salida;
  const bool tmpExistia = access("/tmp/zevx", F_OK) == 0;

  EXPECT_EQ(ZipExtraePlano(dt / "h.zip", dt / "destino"), 6);
  EXPECT_EQ(Listado(dt / "destino"), (V{"c.txt", "w.txt", "x", "y", "zevx"}));
  EXPECT_EQ(LeeArchivo(dt / "destino/x"), "equis");
  EXPECT_EQ(LeeArchivo(dt / "destino/y"), "ye");
  EXPECT_EQ(LeeArchivo(dt / "destino/c.txt"), "ce");
  EXPECT_EQ(LeeArchivo(dt / "destino/zevx"), "tmp");  // the later of the two entries named zevx
  EXPECT_EQ(Listado(dt.Ruta()), (V{"a", "b", "destino", "h.zip"}));
  if (!tmpExistia) {
    EXPECT_NE(access("/tmp/zevx", F_OK), 0);
  }
}

#ifndef _WIN32
TEST_F(Zip, EnlaceEnElDestinoNoSeSigue) {
  EscribeArchivo(dt / "victima", "intacta");
  ASSERT_EQ(symlink((dt / "victima").c_str(), (dt / "destino/x").c_str()), 0);
  ZipPython(dt / "h.zip", "z.writestr('x', 'contenido')\n");
  EXPECT_EQ(ZipExtraePlano(dt / "h.zip", dt / "destino"), 1);
  EXPECT_EQ(LeeArchivo(dt / "victima"), "intacta");
  struct stat st {};
  ASSERT_EQ(lstat((dt / "destino/x").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(LeeArchivo(dt / "destino/x"), "contenido");
}
#else
ZEV_SOLO_POSIX_F(Zip, EnlaceEnElDestinoNoSeSigue, "symbolic and hard links")
#endif

TEST_F(Zip, ArchivosDanados) {
  ZEV_EXIGE_SHELL();
  EscribeArchivo(dt / "basura.zip", Aleatorio(4096, 5));
  EscribeArchivo(dt / "vacio.zip", "");

  // A stored entry with one data byte changed: only the CRC shows it.
  ZipPython(dt / "crc.zip", "z.writestr('f.txt', 'A' * 1000)\n");
  std::string crc = LeeArchivo(dt / "crc.zip");
  auto p = crc.find(std::string(1000, 'A'));
  ASSERT_NE(p, std::string::npos);
  crc[p + 500] = 'B';
  EscribeArchivo(dt / "crc.zip", crc);

  // A deflated entry with its compressed data overwritten.
  ZipPython(dt / "defl.zip", "import random\nrandom.seed(4)\n"
                             "z.writestr('g.txt', ''.join(random.choice('abc|\\n') for _ in range(50000)), "
                             "compress_type=zipfile.ZIP_DEFLATED)\n");
  std::string defl = LeeArchivo(dt / "defl.zip");
  ASSERT_GT(defl.size(), 2000u);
  for (size_t i = 200; i < 1200; ++i) defl[i] = static_cast<char>(i * 37);
  EscribeArchivo(dt / "defl.zip", defl);

  // A good archive cut short.
  EscribeArchivo(dt / "a/f.txt", Texto(2000));
  ASSERT_TRUE(ZipCrea(dt / "bueno.zip", {dt / "a/f.txt"}));
  std::string bueno = LeeArchivo(dt / "bueno.zip");
  EscribeArchivo(dt / "cortado.zip", bueno.substr(0, bueno.size() / 2));

  for (const char* nombre : {"basura.zip", "vacio.zip", "crc.zip", "defl.zip", "cortado.zip", "no_existe.zip"}) {
    SCOPED_TRACE(nombre);
    int err = -1;
    EXPECT_EQ(ZipExtraePlano(dt / nombre, dt / "destino", &err), -1);
    EXPECT_EQ(err, 0);  // not a failure to write
    EXPECT_EQ(Listado(dt / "destino"), V{});  // no partial file, no temporary
  }
}

TEST_F(Zip, DestinoQueNoEsCarpeta) {
  EscribeArchivo(dt / "a/f.txt", "x");
  ASSERT_TRUE(ZipCrea(dt / "p.zip", {dt / "a/f.txt"}));
  EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "no_existe"), -1);
  EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "a/f.txt"), -1);
  EXPECT_EQ(LeeArchivo(dt / "a/f.txt"), "x");
}

// A destination that cannot take an entry reports the write's errno; the
// entry is never left half-made, the ones before it stay.
TEST_F(Zip, DestinoLlenoODeSoloLectura) {
  EscribeArchivo(dt / "a/uno", "pequeño");
  EscribeArchivo(dt / "a/dos", Aleatorio(40000, 3));  // 10 pages
  ASSERT_TRUE(ZipCrea(dt / "p.zip", {dt / "a/uno", dt / "a/dos"}));
  {
    auto m = Montaje::Pequeno(dt / "destino", 128 * 1024);
    ZEV_EXIGE_MONTAJE(m);
    for (size_t libres : {size_t{0}, size_t{2}}) {
      SCOPED_TRACE(libres);
      ASSERT_TRUE(m.Llena(dt / "destino/relleno", libres));
      int err = 0;
      EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "destino", &err), -1);
      EXPECT_EQ(err, ENOSPC);
      EXPECT_EQ(Listado(dt / "destino"), (libres == 0 ? V{"relleno"} : V{"relleno", "uno"}));
      unlink((dt / "destino/relleno").c_str());
      unlink((dt / "destino/uno").c_str());
    }
    EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "destino"), 2);
  }
  auto m = Montaje::SoloLectura(dt / "b");
  ZEV_EXIGE_MONTAJE(m);
  int err = 0;
  EXPECT_EQ(ZipExtraePlano(dt / "p.zip", dt / "b", &err), -1);
  EXPECT_EQ(err, EROFS);
  EXPECT_EQ(Listado(dt / "b"), V{});
}

}  // namespace
}  // namespace zev
