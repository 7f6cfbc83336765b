#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/lectura.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/sintaxis_ruta.h"
#include "reports/paquete.h"
#include "tests/support/aleatorio.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/marca.h"
#include "tests/support/montaje.h"
#include "tests/support/paquetes.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::Aleatorio;
using test::DirTemporal;
using test::Ejecuta;
using test::ErrorDe;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;
using test::Sha1sum;

const std::string kRuc = "20600000005";
const std::string kDatos = kRuc + "001" + "202401" + ".01.txt";
const std::string kSumario = kRuc + "RepSum.txt";
const std::string kDigestCero(40, '0');

bool Existe(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0;
}

// Runs `f`, expecting a RuntimeError of number `numero` whose description
// names `nombre`.
void EsperaError(const std::function<void()>& f, int numero, const std::string& nombre) {
  const RuntimeError e = ErrorDe(f);
  EXPECT_EQ(e.Number(), numero) << e.what();
  EXPECT_NE(e.Description().find(nombre), std::string::npos) << e.what();
}

// The files a test packs, each open as the run holds it, its bytes fixed as
// the run's reading of it found them.
struct Leidos {
  std::vector<std::unique_ptr<ArchivoDelRun>> archivos;
  const ArchivoDelRun* De(const std::string& ruta) {
    archivos.push_back(std::make_unique<ArchivoDelRun>(ruta));
    archivos.back()->FijaOPrueba(test::MarcaDeArchivo(ruta));
    return archivos.back().get();
  }
};

// Bytes the run holds, with a stamp for their entry.
ContenidoPaquete EnMemoria(const std::string& bytes) { return {nullptr, &bytes, {1'700'000'000, 0100644}}; }

// A fresh origin directory and the context that points at it.
struct Origen {
  DirTemporal dt;
  ContextoPaquete ctx;
  Leidos leidos;
  Origen() { ctx.sDirOrigen = dt.Ruta(); }
};

class Paquete : public ::testing::Test {
 protected:
  DirTemporal dt;
  ContextoPaquete ctx;
  Leidos leidos;

  void SetUp() override { ctx.sDirOrigen = dt.Ruta(); }

  std::map<std::string, std::string> AbrePaquete(const std::string& paquete) {
    return test::AbrePaquete(paquete, dt / "trabajo");
  }
  std::map<std::string, std::string> AbreZip(const std::string& zip) { return test::AbreZip(zip, dt / "extraido"); }
};

TEST(PaqueteHash, IgualQueSha1sum) {
  DirTemporal dt;
  struct Caso {
    const char* nombre;
    std::string bytes;
  };
  const std::vector<Caso> casos = {
      {"vacío", ""},
      {"una letra", "a"},
      {"texto CP1252", "20600000005|Añó|€ 1.00\r\n20600000005|x|2\r\n"},
      // Past the hash's 1 MiB read chunk.
      {"binario", Aleatorio((1u << 20) + 7, 3)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string ruta = dt / "archivo.txt";
    EscribeArchivo(ruta, c.bytes);
    std::string h = HashArchivo(ruta);
    EXPECT_EQ(h.size(), 40u);
    EXPECT_EQ(h, Sha1sum(ruta));
  }
  EscribeArchivo(dt / "vacio", "");
  EXPECT_EQ(HashArchivo(dt / "vacio"), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

#ifndef _WIN32
TEST(PaqueteHash, ArchivoIlegibleEsError) {
  DirTemporal dt;
  ::mkdir((dt / "carpeta").c_str(), 0755);
  EscribeArchivo(dt / "cerrado", "x");
  ::chmod((dt / "cerrado").c_str(), 0);
  struct Caso {
    std::string ruta;
    int numero;
  };
  std::vector<Caso> casos = {
      {dt / "no_existe.txt", 53},
      {dt / "no_hay/archivo.txt", 76},
      {dt / "carpeta", 75},
  };
  if (::access((dt / "cerrado").c_str(), R_OK) != 0) casos.push_back({dt / "cerrado", 75});  // root reads it anyway
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta);
    EsperaError([&] { HashArchivo(c.ruta); }, c.numero, c.ruta);
  }
}
#else
ZEV_SOLO_POSIX(PaqueteHash, ArchivoIlegibleEsError, "permission bits")
#endif

TEST(PaqueteNombre, Tabla) {
  const std::string h = "0123456789abcdef0123456789abcdef01234567";
  struct Caso {
    std::string fuente, digest, nombre;
    std::string esperado;  // "" when an error is expected
    int error;
  };
  const std::vector<Caso> casos = {
      {"016", h, kDatos, h + kRuc + "001202401.zip", 0},
      {"016", h, kSumario, h + kRuc + "Rep.zip", 0},
      {"031", h, "IQ_20600000005_1_01022024_101112", h + "_IQ_20600000005_1_01022024_101112.zip", 0},
      {"031", h, "abc", h + "_abc.zip", 0},
      {"016", h, "a.01.txt", h + "a.zip", 0},
      // The package would be the plain zip H.zip, which the caller deletes.
      {"016", h, "abc.txt", "", 5},
      {"016", h, "a.txt", "", 5},
      {"016", h, "", "", 5},
      // Not a digest: empty (never computed), upper case, short, a path.
      {"016", "", kDatos, "", 5},
      {"016", "0123456789ABCDEF0123456789ABCDEF01234567", kDatos, "", 5},
      {"031", h.substr(1), "IQ_x", "", 5},
      {"016", h.substr(0, 39) + "/", kDatos, "", 5},
      {"016", h, "../" + kDatos, "", 52},
      {"031", h, "sub/IQ_x", "", 52},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fuente + " " + c.digest + " " + c.nombre);
    if (c.error == 0) {
      EXPECT_EQ(NombrePaquete(c.fuente, c.digest, c.nombre), c.esperado);
    } else {
      EsperaError([&] { NombrePaquete(c.fuente, c.digest, c.nombre); }, c.error, c.nombre);
    }
  }
}

TEST(PaqueteRutas, RaizSinSegundaBarra) {
  ContextoPaquete ctx;
  ctx.sDirOrigen = "/";
  ctx.sFuente = "016";
  EXPECT_EQ(ListaInclusion(ctx, "/", kDatos), std::vector<std::string>{"/" + kDatos});

  ctx.sFuente = "031";
  ctx.iNroArchivos = 2;
  ctx.aArchivos = {"a", "b", "BF_c"};
  EXPECT_EQ(ListaInclusion(ctx, "/", "ignorado"), (std::vector<std::string>{"/a", "/b", "/BF_c"}));
  // Joined with the system's separator; a root ends in one already.
  const std::string o = std::string("/o") + kSeparador;
  EXPECT_EQ(ListaInclusion(ctx, "/o", "ignorado"), (std::vector<std::string>{o + "a", o + "b", o + "BF_c"}));
  ctx.aCarpetas = {"/o/x", "/"};
  EXPECT_EQ(ListaInclusion(ctx, "/o", "ignorado"),
            (std::vector<std::string>{std::string("/o/x") + kSeparador + "a", "/b", o + "BF_c"}));
  ctx.aCarpetas = {};
  // The arrays hold nine names.
  for (int16_t n : {int16_t{-1}, int16_t{9}}) {
    ctx.iNroArchivos = n;
    EsperaError([&] { ListaInclusion(ctx, "/o", ""); }, 9, "");
  }
}

// A data file and the summary: name and package contents, from the run's
// reading of the file and from the bytes the run wrote. No plain zip is ever
// named in the folder.
TEST_F(Paquete, ArchivoYSumario) {
  ZEV_EXIGE_SHELL();
  ctx.sFuente = "016";
  struct Caso {
    std::string nombre, bytes, sufijo;
    bool enMemoria;
  };
  const std::vector<Caso> casos = {
      {kDatos, "20600000005|01|Añó|1.00\r\n20600000005|02|x|2.50\r\n", kRuc + "001202401", false},
      {kSumario, "RESUMEN\r\n" + std::string(5000, 'x') + "\r\n", kRuc + "Rep", true},
      {kRuc + "002202401.01.txt", "", kRuc + "002202401", false},  // an empty data file still packages
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (!c.enMemoria) EscribeArchivo(dt / c.nombre, c.bytes);
    ctx.contenido = c.enMemoria ? EnMemoria(c.bytes) : ContenidoPaquete{leidos.De(dt / c.nombre)};
    const std::string h = c.enMemoria ? kDigestCero : HashArchivo(dt / c.nombre);
    ctx.sRutaZip = "anterior";
    EncriptaFiles(ctx, h, c.nombre);

    std::string paquete = dt / (h + c.sufijo + ".zip");
    EXPECT_EQ(ctx.sRutaZip, paquete);
    EXPECT_EQ(AbrePaquete(paquete), (std::map<std::string, std::string>{{c.nombre, c.bytes}}));
    std::vector<std::string> esperado = {h + c.sufijo + ".zip"};
    if (!c.enMemoria) esperado.push_back(c.nombre);
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(Listado(dt.Ruta()), esperado);

    Ejecuta("rm -f '" + dt.Ruta() + "'/*");
  }
}

TEST_F(Paquete, ReemplazaUnPaqueteAnterior) {
  ctx.sFuente = "016";
  EscribeArchivo(dt / kDatos, "nuevo\r\n");
  ctx.contenido = {leidos.De(dt / kDatos)};
  std::string h = HashArchivo(dt / kDatos);
  EscribeArchivo(dt / (h + ".zip"), "no es nuestro");
  EscribeArchivo(dt / (h + kRuc + "001202401.zip"), "viejo");
  EncriptaFiles(ctx, h, kDatos);
  EXPECT_EQ(AbrePaquete(ctx.sRutaZip), (std::map<std::string, std::string>{{kDatos, "nuevo\r\n"}}));
  EXPECT_EQ(LeeArchivo(dt / (h + ".zip")), "no es nuestro");
}

// Source "031": the package holds the whole set and the extra file, whatever
// name is passed, and nothing else of the folder.
TEST_F(Paquete, Conjunto031) {
  ctx.sFuente = "031";
  const std::string bf = "BF_" + kRuc + "_resumen.txt";
  std::map<std::string, std::string> conjunto = {
      {"IQ1" + kRuc + "202401.txt", "1|a\r\n"},
      {"IQ2" + kRuc + "202401.txt", "2|b\r\n"},
      {"IQ3" + kRuc + "202401.txt", ""},
      {bf, "BF|resumen\r\n"},
  };
  int i = 0;
  for (const auto& [nombre, bytes] : conjunto) {
    const size_t k = static_cast<size_t>(i++);
    ctx.aArchivos[k] = nombre;
    if (nombre == bf) {
      ctx.aContenidos[k] = EnMemoria(bytes);
    } else {
      EscribeArchivo(dt / nombre, bytes);
      ctx.aContenidos[k] = {leidos.De(dt / nombre)};
    }
  }
  ctx.iNroArchivos = 3;
  EscribeArchivo(dt / "otro.txt", "fuera del conjunto");
  const std::string n = "IQ_" + kRuc + "_1_01022024_101112";

  EncriptaFiles(ctx, kDigestCero, n);
  EXPECT_EQ(ctx.sRutaZip, dt / (kDigestCero + "_" + n + ".zip"));
  EXPECT_EQ(AbrePaquete(ctx.sRutaZip), conjunto);
}

// A "031" set listed from subfolders: each file is packed from the run's
// reading of it, never from its name again: a file another program put in
// its place since is not what goes.
TEST_F(Paquete, Conjunto031EnVariasCarpetas) {
  ctx.sFuente = "031";
  struct Archivo {
    std::string carpeta, nombre, bytes;
  };
  const std::vector<Archivo> archivos = {
      {"B", "IQ1C_" + kRuc + ".txt", "1|a\r\n"},
      {"B", "IQ2D_" + kRuc + ".txt", "2|b\r\n"},
      {"A", "IQ5P_" + kRuc + ".txt", "5|c\r\n"},
      {"", "BF_" + kRuc + "_resumen.C01", "BF|resumen\r\n"},
  };
  std::map<std::string, std::string> conjunto;
  for (size_t i = 0; i < archivos.size(); ++i) {
    const Archivo& a = archivos[i];
    ctx.aArchivos[i] = a.nombre;
    conjunto[a.nombre] = a.bytes;
    if (a.carpeta.empty()) {
      ctx.aContenidos[i] = EnMemoria(a.bytes);
      continue;
    }
    const std::string carpeta = dt / a.carpeta;
    fs::create_directories(carpeta);
    EscribeArchivo(carpeta + "/" + a.nombre, a.bytes);
    EscribeArchivo(dt / a.nombre, "no es del conjunto");
    ctx.aCarpetas[i] = carpeta;
    ctx.aContenidos[i] = {leidos.De(carpeta + "/" + a.nombre)};
  }
  ctx.iNroArchivos = 3;
  // Another file under the name of one the run read.
  const std::string reemplazo = dt / "A/reemplazo";
  EscribeArchivo(reemplazo, "otro\r\n");
#ifdef _WIN32
  // Windows replaces no file that is open, whatever its sharing: another
  // program moves it aside (the run shares deletion), then takes its name.
  fs::rename(dt / ("A/" + archivos[2].nombre), dt / "apartado");
#endif
  fs::rename(reemplazo, dt / ("A/" + archivos[2].nombre));

  const std::string n = "IQ_" + kRuc + "_1_01022024_101112";
  EncriptaFiles(ctx, kDigestCero, n);
  EXPECT_EQ(ctx.sRutaZip, dt / (kDigestCero + "_" + n + ".zip"));
  EXPECT_EQ(AbrePaquete(ctx.sRutaZip), conjunto);
  EXPECT_TRUE(Listado(dt / "A").size() == 1 && Listado(dt / "B").size() == 2);
}

// A file whose bytes are not those the run read (another program changed it
// since) is never packed: the error names it and the folder is left as it
// was. A zip made beforehand is asked for with the list of the files.
TEST_F(Paquete, ArchivoDeOtrosBytesNoSeEmpaqueta) {
  const std::string bf = "BF_" + kRuc + "_resumen.C01";
  const std::string resumen = "BF|resumen\r\n";
  struct Caso {
    const char* que;
    std::string fuente;
    std::string nombrado;
  };
  const std::vector<Caso> casos = {
      {"el archivo", "016", kDatos},
      {"un archivo del conjunto 031", "031", "IQ2.txt"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    Origen p;
    p.ctx.sFuente = c.fuente;
    p.ctx.sRutaZip = "anterior";
    EscribeArchivo(p.dt / kDatos, "y\r\n");
    p.ctx.contenido = {p.leidos.De(p.dt / kDatos)};
    p.ctx.aArchivos = {"IQ1.txt", "IQ2.txt", bf};
    p.ctx.iNroArchivos = 2;
    for (size_t i = 0; i < 2; ++i) {
      EscribeArchivo(p.dt / p.ctx.aArchivos[i], "contenido " + std::to_string(i));
      p.ctx.aContenidos[i] = {p.leidos.De(p.dt / p.ctx.aArchivos[i])};
    }
    p.ctx.aContenidos[2] = EnMemoria(resumen);
    // Changed in place since it was read.
    EscribeArchivo(p.dt / c.nombrado, "x\r\n");
    std::vector<std::string> pedida;
    p.ctx.zipHecho = [&](const std::vector<std::string>& lista) {
      pedida = lista;
      return -1;
    };
    const std::vector<std::string> antes = Listado(p.dt.Ruta());
    const RuntimeError e =
        ErrorDe([&] { EncriptaFiles(p.ctx, kDigestCero, c.fuente == "031" ? "IQ_x" : kDatos); });
    EXPECT_EQ(e.Number(), 75) << e.what();
    EXPECT_NE(e.Description().find(c.nombrado + "' cambió mientras se evaluaba"), std::string::npos)
        << e.what();
    EXPECT_EQ(Listado(p.dt.Ruta()), antes);
    EXPECT_EQ(p.ctx.sRutaZip, "");
    if (c.fuente == "031") {
      EXPECT_EQ(pedida, (std::vector<std::string>{p.dt / "IQ1.txt", p.dt / "IQ2.txt", p.dt / bf}));
    } else {
      EXPECT_EQ(pedida, std::vector<std::string>{p.dt / kDatos});
    }
  }
}

TEST_F(Paquete, InconsistenteNoConstruyeNada) {
  ctx.sFuente = "016";
  ctx.iInconsistente = 1;
  ctx.sRutaZip = "anterior";
  EscribeArchivo(dt / kDatos, "x\r\n");
  std::string h = HashArchivo(dt / kDatos);
  EncriptaFiles(ctx, h, kDatos);
  EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{kDatos});
  EXPECT_EQ(ctx.sRutaZip, "anterior");
}

#ifndef _WIN32
// Every failure is a run-time error naming the file; the folder is left as it
// was and sRutaZip names nothing.
TEST_F(Paquete, FallosSonErroresSinRestos) {
  const std::string h = "b57bc04cd1994067ff0f49c776e5f7553d3aeed4";  // of "x\r\n"
  const std::string paquete = h + kRuc + "001202401.zip";
  struct Caso {
    const char* que;
    std::string fuente;
    std::function<bool(Origen&)> prepara;  // false: not testable for this user
    int numero;
    std::string nombrado;
  };
  auto conDatos = [](Origen& p) {
    EscribeArchivo(p.dt / kDatos, "x\r\n");
    p.ctx.contenido = {p.leidos.De(p.dt / kDatos)};
    return true;
  };
  const std::vector<Caso> casos = {
      {"archivo que no se leyó", "016", [](Origen&) { return true; }, 5, kDatos},
      {"carpeta origen ausente", "016",
       [&](Origen& p) {
         conDatos(p);
         p.ctx.sDirOrigen = p.dt / "no_existe";
         return true;
       },
       76, "no_existe"},
      {"carpeta origen sin escritura", "016",
       [&](Origen& p) {
         conDatos(p);
         ::chmod(p.dt.Ruta().c_str(), 0555);
         return ::access(p.dt.Ruta().c_str(), W_OK) != 0;
       },
       75, kDatos},
      {"paquete que no toma su nombre (una carpeta lo tiene)", "016",
       [&](Origen& p) { return conDatos(p) && ::mkdir((p.dt / paquete).c_str(), 0755) == 0; }, 75, paquete},
      {"un archivo del conjunto 031 que no se leyó", "031",
       [](Origen& p) {
         p.ctx.aArchivos = {"IQ1.txt", "IQ2.txt", "BF_x.txt"};
         p.ctx.iNroArchivos = 2;
         EscribeArchivo(p.dt / "IQ1.txt", "1");
         p.ctx.aContenidos[0] = {p.leidos.De(p.dt / "IQ1.txt")};
         static const std::string bf = "bf";
         p.ctx.aContenidos[2] = EnMemoria(bf);
         return true;
       },
       5, "IQ2.txt"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    Origen p;
    p.ctx.sFuente = c.fuente;
    p.ctx.sRutaZip = "anterior";
    if (!c.prepara(p)) {
      ::chmod(p.dt.Ruta().c_str(), 0755);
      continue;  // permissions not enforced for this user
    }
    std::vector<std::string> antes = Existe(p.ctx.sDirOrigen) ? Listado(p.ctx.sDirOrigen) : std::vector<std::string>{};
    EsperaError([&] { EncriptaFiles(p.ctx, h, c.fuente == "031" ? "IQ_x" : kDatos); }, c.numero, c.nombrado);
    ::chmod(p.dt.Ruta().c_str(), 0755);
    if (Existe(p.ctx.sDirOrigen)) {
      EXPECT_EQ(Listado(p.ctx.sDirOrigen), antes);
    }
    EXPECT_EQ(p.ctx.sRutaZip, "");
  }
}
#else
ZEV_SOLO_POSIX_F(Paquete, FallosSonErroresSinRestos, "permission bits")
#endif

// A zip too big for memory, written into the origin's folder, that finds
// the disk full: the error says so (61, "Disco lleno"), naming the file and
// the folder, and leaves the folder as it was.
TEST_F(Paquete, ZipSinEspacioDiceDiscoLleno) {
  ASSERT_EQ(::mkdir((dt / "d").c_str(), 0755), 0);
  auto montaje = test::Montaje::Pequeno(dt / "d", 256 * 1024);
  ZEV_EXIGE_MONTAJE(montaje);
  ctx.sDirOrigen = dt / "d";
  ctx.sFuente = "016";
  const std::string bytes = Aleatorio(size_t{5} << 20, 7);  // past what is zipped in memory
  ctx.contenido = EnMemoria(bytes);
  ctx.sRutaZip = "anterior";
  const RuntimeError e = ErrorDe([&] { EncriptaFiles(ctx, kDigestCero, kDatos); });
  EXPECT_EQ(e.Number(), 61);
  EXPECT_EQ(e.Description(),
            "¡Ha ocurrido un error al comprimir! No se pudo crear el archivo comprimido de '" +
                dt / ("d/" + kDatos) + "' en '" + dt / "d" + "': Disco lleno.");
  EXPECT_EQ(Listado(dt / "d"), std::vector<std::string>{});
  EXPECT_EQ(ctx.sRutaZip, "");
}

#ifndef _WIN32
// A small zip, made in memory, whose write fails (past the file size
// limit, in a child process): the error says the zip was in memory and
// blames no folder, nor a full disk.
TEST_F(Paquete, ZipEnMemoriaQueFallaNoCulpaALaCarpeta) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ctx.sFuente = "016";
  const std::string bytes = Aleatorio(size_t{256} << 10, 7);  // zipped in memory, not smaller
  ctx.contenido = EnMemoria(bytes);
  const std::string esperado =
      "¡Ha ocurrido un error al comprimir! No se pudo crear el archivo comprimido de '" + dt / kDatos +
      "' en memoria: " + DescripcionErrorVB(75) + ".";
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limite{};
        limite.rlim_cur = 64 << 10;
        limite.rlim_max = RLIM_INFINITY;
        if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) std::_Exit(10);
        try {
          EncriptaFiles(ctx, kDigestCero, kDatos);
        } catch (const RuntimeError& e) {
          std::fprintf(stderr, "%s\n", e.what());
          std::_Exit(e.Number() == 75 && e.Description() == esperado ? 0 : 2);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{});
}
#else
ZEV_SOLO_POSIX_F(Paquete, ZipEnMemoriaQueFallaNoCulpaALaCarpeta, "fork and signals")
#endif

}  // namespace
}  // namespace zev
