#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/parametros.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/zipfile.h"
#include "tests/support/aleatorio.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/montaje.h"
#include "tests/support/nodos.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"
#include "tests/support/sin_algoritmos.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::Aleatorio;
using test::DirTemporal;
using test::ErrorDe;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;
using test::Montaje;
using test::UiGuion;

const char* const kMsgUnzip = "¡Ha ocurrido un error al descomprimir. Reintente la operación!.";

// A program directory with a scripted UI, and a scratch folder beside it for
// building archives.
class ParametrosTest : public ::testing::Test {
 protected:
  void SetUp() override { Usa(raiz_ / "prog"); }

  void Usa(const std::string& dir) {
    fs::create_directories(dir);
    env_.dirPrograma = dir;
    env_.ui = &ui_;
  }

  std::string Prog(const std::string& nombre) const { return env_.Ruta(nombre); }
  bool Existe(const std::string& nombre) const { return fs::exists(Prog(nombre)); }

  // Writes the archive `archivo` into the program directory: a zip holding
  // `tabla` with `contenido`, enciphered with `clave`.
  void Conjunto(const std::string& archivo, const std::string& tabla, const std::string& contenido,
                const char* clave = kClave) {
    const std::string dir = raiz_ / ("arma_" + archivo);
    fs::create_directories(dir);
    EscribeArchivo(dir + "/" + tabla, contenido);
    ASSERT_TRUE(ZipCrea(dir + "/set.zip", {dir + "/" + tabla}, 3));
    ASSERT_EQ(aes_enc_file(dir + "/set.zip", Prog(archivo), "E", clave), 0);
  }

  // Writes "Prmtrs.zip" holding an index with the given lines.
  void Indice(const std::string& lineas) {
    const std::string dir = raiz_ / "arma_indice";
    fs::create_directories(dir);
    EscribeArchivo(dir + "/ParametrosZEV.txt", lineas);
    ASSERT_TRUE(ZipCrea(Prog("Prmtrs.zip"), {dir + "/ParametrosZEV.txt"}, 3));
  }

  // Writes "NANDINA.zip" holding a "NANDINA.txt" with the given lines.
  void Nandina(const std::string& lineas) {
    const std::string dir = raiz_ / "arma_nandina";
    fs::create_directories(dir);
    EscribeArchivo(dir + "/NANDINA.txt", lineas);
    ASSERT_TRUE(ZipCrea(Prog("NANDINA.zip"), {dir + "/NANDINA.txt"}, 3));
  }

  void EsperaUnzip(size_t n) {
    ASSERT_EQ(ui_.cajas.size(), n);
    for (const auto& c : ui_.cajas) {
      EXPECT_EQ(c.texto, kMsgUnzip);
      EXPECT_EQ(c.botones, vbCritical);
      EXPECT_EQ(c.titulo, "");
    }
  }

  DirTemporal raiz_;
  UiGuion ui_;
  Entorno env_;
};

TEST_F(ParametrosTest, FirstExactIndexLineWins) {
  Conjunto("A.dat", "Fuentes.txt", "de A\r\n");
  Conjunto("B.dat", "Fuentes.txt", "de B\r\n");
  Conjunto("C.dat", "Fuentes.txt", "de C\r\n");
  Indice(
      "01|Fuentes.txt|C.dat\r\n"
      "001 |Fuentes.txt|C.dat\r\n"
      "0011|Fuentes.txt|C.dat\r\n"
      "001|C.dat\r\n"
      "\r\n"
      "001|Fuentes.txt|A.dat\r\n"
      "001|Fuentes.txt|B.dat\r\n"
      "002|RelacionModelos.txt|C.dat");
  DesempacaParametro(env_, "001");
  EXPECT_EQ(LeeArchivo(Prog("Fuentes.txt")), "de A\r\n");
  EXPECT_TRUE(ui_.cajas.empty());
  EXPECT_FALSE(Existe("ParametrosZEV.txt"));
  EXPECT_TRUE(Existe("tp.zip"));  // the reader deletes it
}

TEST_F(ParametrosTest, IndexWithFewerFieldsOrLfOnlyLines) {
  Conjunto("A.dat", "DuplicadoIR.txt", "x");
  Indice("004\n004|DuplicadoIR.txt\n004|DuplicadoIR.txt|A.dat|extra\n");
  DesempacaParametro(env_, "004");
  EXPECT_EQ(LeeArchivo(Prog("DuplicadoIR.txt")), "x");
  EXPECT_TRUE(ui_.cajas.empty());
}

TEST_F(ParametrosTest, CodeMissingFromIndexLeavesNoTpZip) {
  Conjunto("A.dat", "Fuentes.txt", "de A");
  Indice("001|Fuentes.txt|A.dat\r\n");
  ExtraeParametro(env_, "001");
  ASSERT_TRUE(Existe("tp.zip"));

  ExtraeParametro(env_, "009");
  EXPECT_FALSE(Existe("tp.zip"));
  EXPECT_TRUE(ui_.cajas.empty());

  // The reader's unzip finds nothing and says so.
  ui_.Espera(vbOK);
  std::string archivo = "tp.zip";
  EXPECT_EQ(Descomprime(env_, env_.dirPrograma, archivo, env_.dirPrograma), "False");
  EXPECT_EQ(archivo, Prog("tp.zip"));
  EsperaUnzip(1);
  EXPECT_FALSE(Existe("Fuentes.txt"));
}

TEST_F(ParametrosTest, UnpackingACodeMissingFromIndexLeavesNoStaleTable) {
  Conjunto("A.dat", "Fuentes.txt", "de A");
  Indice("001|Fuentes.txt|A.dat\r\n");
  EscribeArchivo(Prog("RelacionModelos.txt"), "016|001|20600000005001|E|viejo\r\n");
  DesempacaParametro(env_, "001");  // leaves tp.zip behind
  ui_.Espera(vbOK);
  DesempacaParametro(env_, "002");
  EsperaUnzip(1);
  EXPECT_FALSE(Existe("tp.zip"));
  EXPECT_FALSE(Existe("RelacionModelos.txt"));
}

TEST_F(ParametrosTest, DamagedIndexArchiveShowsTwoMessagesThenRaises53) {
  Conjunto("A.dat", "Fuentes.txt", "de A");
  Indice("001|Fuentes.txt|A.dat\r\n");
  ExtraeParametro(env_, "001");  // leaves a tp.zip behind
  EscribeArchivo(Prog("Prmtrs.zip"), "PK\x03\x04 esto no es un zip");
  ui_.Espera(vbOK);
  ui_.Espera(vbOK);
  try {
    ExtraeParametro(env_, "001");
    FAIL() << "no error raised";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 53);
  }
  EsperaUnzip(2);
  EXPECT_FALSE(Existe("tp.zip"));
}

TEST_F(ParametrosTest, MissingIndexArchiveRaises53) {
  ui_.Espera(vbOK);
  ui_.Espera(vbOK);
  try {
    DesempacaParametro(env_, "001");
    FAIL() << "no error raised";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 53);
  }
  EsperaUnzip(2);
}

TEST_F(ParametrosTest, ArchiveWithAnotherKeyDeciphersToNothing) {
  // A wrong key is caught by the padding check, which a random IV passes by
  // chance once in 256 draws; draw again until it is caught.
  int resultado = 0;
  for (int i = 0; i < 64 && resultado == 0; ++i) {
    Conjunto("A.dat", "Fuentes.txt", "de A", "00000000000000000000000000000000");
    resultado = DesencriptaArchivo(env_, Prog("A.dat"));
    if (resultado == 0) fs::remove(Prog("tp.zip"));
  }
  Indice("001|Fuentes.txt|A.dat\r\n");
  EXPECT_EQ(resultado, 53);
  EXPECT_FALSE(Existe("tp.zip"));
  EXPECT_TRUE(ui_.cajas.empty());

  ui_.Espera(vbOK);
  DesempacaParametro(env_, "001");
  EsperaUnzip(1);
  EXPECT_FALSE(Existe("tp.zip"));
  EXPECT_FALSE(Existe("Fuentes.txt"));
}

// The cryptographic library finds no algorithm to decipher a sound
// archive: error 5 with the library's own text, raised as a failure of the
// machine, never the archive's 53 that the caller passes over.
TEST_F(ParametrosTest, FalloDeLaBibliotecaAlDescifrarSeDiceComoEs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Conjunto("A.dat", "Fuentes.txt", "de A");
  EXPECT_EXIT(test::SinAlgoritmos([&] {
                try {
                  DesencriptaArchivo(env_, Prog("A.dat"));
                } catch (const FalloDelSistema&) {
                  throw;
                } catch (const RuntimeError&) {
                  std::_Exit(99);  // raised, but not as the machine's failure
                }
              }),
              ::testing::ExitedWithCode(5),
              "La biblioteca criptogr.+ al descifrar el archivo '.*A.dat': .*unsupported");
  EXPECT_FALSE(Existe("tp.zip"));
}

// A program directory on a tiny file system: whatever step fills it, the
// user gets one error naming the cause and the folder, no message box, and
// neither the index nor "tp.zip" nor the table (nor a piece of one) stays.
TEST_F(ParametrosTest, FullProgramFolderRaisesDiskFullOnceAndLeavesNothing) {
  struct Caso {
    const char* paso;
    size_t libres;  // pages left free
    std::string texto;
  };
  const std::string prog = env_.dirPrograma;
  const Caso casos[] = {
      {"index", 0, "No se pudo descomprimir el archivo '" + prog + "/Prmtrs.zip' en la carpeta '" + prog + "': Disco lleno."},
      {"decipher", 2, "No se pudo escribir el archivo '" + prog + "/tp.zip': Disco lleno."},
      {"table", 14, "No se pudo descomprimir el archivo '" + prog + "/tp.zip' en la carpeta '" + prog + "': Disco lleno."},
  };
  Conjunto("A.dat", "RelacionModelos.txt", Aleatorio(40000, 12345));  // 10 pages, as its deciphered copy and the table
  Indice("002|RelacionModelos.txt|A.dat\r\n");
  const std::vector<std::string> antes = Listado(prog);
  auto m = Montaje::Pequeno(prog, 256 * 1024);
  ZEV_EXIGE_MONTAJE(m);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.paso);
    ASSERT_TRUE(m.Llena(Prog("relleno"), c.libres));
    const RuntimeError e = ErrorDe([&] { DesempacaParametro(env_, "002"); });
    EXPECT_EQ(e.Number(), 61);
    EXPECT_EQ(e.Description(), c.texto);
    EXPECT_TRUE(ui_.cajas.empty());
    fs::remove(Prog("relleno"));
    EXPECT_EQ(Listado(prog), antes);
  }
  // With room again the same set unpacks.
  DesempacaParametro(env_, "002");
  EXPECT_EQ(LeeArchivo(Prog("RelacionModelos.txt")), Aleatorio(40000, 12345));
}

TEST_F(ParametrosTest, ReadOnlyProgramFolderRaisesPermissionDeniedOnce) {
  Conjunto("A.dat", "Fuentes.txt", "de A");
  Indice("001|Fuentes.txt|A.dat\r\n");
  const std::vector<std::string> antes = Listado(env_.dirPrograma);
  auto m = Montaje::SoloLectura(env_.dirPrograma);
  ZEV_EXIGE_MONTAJE(m);
  const RuntimeError e = ErrorDe([&] { DesempacaParametro(env_, "001"); });
  EXPECT_EQ(e.Number(), 75);
  EXPECT_EQ(e.Description(), "No se pudo descomprimir el archivo '" + Prog("Prmtrs.zip") + "' en la carpeta '" +
                                 env_.dirPrograma + "': Permiso denegado (solo lectura).");
  EXPECT_TRUE(ui_.cajas.empty());
  EXPECT_EQ(Listado(env_.dirPrograma), antes);
}

TEST_F(ParametrosTest, CargaNandinaOnAFullDiskRaisesDiskFull) {
  Nandina("0101100000\r\n");
  auto m = Montaje::Pequeno(env_.dirPrograma, 64 * 1024);
  ZEV_EXIGE_MONTAJE(m);
  ASSERT_TRUE(m.Llena(Prog("relleno")));
  std::string sNandina;
  EXPECT_EQ(ErrorDe([&] { CargaNandina(env_, sNandina); }).Number(), 61);
  EXPECT_TRUE(ui_.cajas.empty());
  EXPECT_EQ(Listado(env_.dirPrograma), (std::vector<std::string>{"NANDINA.zip", "relleno"}));
}

TEST_F(ParametrosTest, MissingSetArchiveDeciphersToNothing) {
  Indice("001|Fuentes.txt|NoEsta.dat\r\n");
  EXPECT_EQ(DesencriptaArchivo(env_, Prog("NoEsta.dat")), 53);
  ExtraeParametro(env_, "001");
  EXPECT_FALSE(Existe("tp.zip"));
  EXPECT_TRUE(ui_.cajas.empty());
}

TEST_F(ParametrosTest, HostileEntryNamesLandFlatInTheProgramDirectory) {
  const std::string abs = raiz_ / "fuera_abs.txt";
  const std::string zip = raiz_ / "malo.zip";
  {
    int err = 0;
    zip_t* z = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    const std::vector<std::pair<std::string, std::string>> entradas = {
        {"../fuera.txt", "sube"}, {abs, "absoluto"}, {"sub/dentro.txt", "carpeta"}};
    for (const auto& [nombre, datos] : entradas) {
      zip_source_t* s = zip_source_buffer(z, datos.data(), datos.size(), 0);
      ASSERT_NE(s, nullptr);
      ASSERT_GE(zip_file_add(z, nombre.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
  }
  // A file of the same name is replaced.
  EscribeArchivo(Prog("fuera.txt"), "viejo");
  std::string archivo = "malo.zip";
  EXPECT_EQ(Descomprime(env_, raiz_.Ruta(), archivo, env_.dirPrograma), env_.dirPrograma);
  EXPECT_EQ(archivo, zip);
  EXPECT_EQ(LeeArchivo(Prog("fuera.txt")), "sube");
  EXPECT_EQ(LeeArchivo(Prog("fuera_abs.txt")), "absoluto");
  EXPECT_EQ(LeeArchivo(Prog("dentro.txt")), "carpeta");
  EXPECT_FALSE(fs::exists(raiz_ / "fuera.txt"));
  EXPECT_FALSE(fs::exists(abs));
  EXPECT_FALSE(fs::exists(Prog("sub")));
  EXPECT_TRUE(ui_.cajas.empty());
}

TEST_F(ParametrosTest, DescomprimeJoinsPathsWithoutDoubledSeparator) {
  struct Caso {
    std::string dir, nombre, ruta;
  };
  const std::vector<Caso> casos = {
      {"/", "zev_no_existe_h5.zip", "/zev_no_existe_h5.zip"},
      {"/tmp/zev_no_existe_h5", "a.zip", std::string("/tmp/zev_no_existe_h5") + kSeparador + "a.zip"},
  };
  for (const auto& c : casos) {
    ui_.Espera(vbOK);
    std::string archivo = c.nombre;
    EXPECT_EQ(Descomprime(env_, c.dir, archivo, env_.dirPrograma), "False");
    EXPECT_EQ(archivo, c.ruta);
  }
  EsperaUnzip(casos.size());
}

TEST_F(ParametrosTest, AnEmptyArchiveUnzipsWithoutComplaint) {
  EscribeArchivo(Prog("vacio.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  std::string archivo = "vacio.zip";
  EXPECT_EQ(Descomprime(env_, env_.dirPrograma, archivo, env_.dirPrograma), env_.dirPrograma);
  EXPECT_TRUE(ui_.cajas.empty());
}

#ifndef _WIN32
// What can stand at a name of the program's own, and whether a removal
// takes it: a regular file or a link itself (never what it names); never a
// folder, FIFO, socket or device. Each case makes it at `ruta`, beside the
// file `otro`; false where it cannot be made here.
struct EnNombre {
  const char* nombre;
  bool (*prepara)(const std::string& ruta, const std::string& otro);
  bool queda;        // it stays at the name
  bool noEsArchivo;  // the scratch rule stops at it
};

const EnNombre kEnNombre[] = {
    {"Nada", [](const std::string&, const std::string&) { return true; }, false, false},
    {"Archivo", [](const std::string& r, const std::string&) { return EscribeArchivo(r, "x"), true; }, false,
     false},
    {"Enlace",
     [](const std::string& r, const std::string& o) { return ::symlink(o.c_str(), r.c_str()) == 0; }, false,
     false},
    {"EnlaceRoto",
     [](const std::string& r, const std::string& o) { return ::symlink((o + "x").c_str(), r.c_str()) == 0; },
     false, false},
    {"Carpeta", [](const std::string& r, const std::string&) { return ::mkdir(r.c_str(), 0755) == 0; }, true,
     true},
    {"Fifo", [](const std::string& r, const std::string&) { return ::mkfifo(r.c_str(), 0644) == 0; }, true,
     true},
    {"Socket",
     [](const std::string& r, const std::string&) {
       test::HazSocket(r);
       return true;
     },
     true, true},
    // Root alone makes a device node (that of the null device, in the
    // test's own folder).
    {"Dispositivo", [](const std::string& r, const std::string&) { return test::HazDispositivo(r); }, true, true},
};

// The type bits of what stands at `ruta` (lstat), 0 for nothing.
mode_t Tipo(const std::string& ruta) {
  struct stat st {};
  return ::lstat(ruta.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

std::string TextoTemporal(const std::string& ruta) {
  return "No se puede crear el archivo temporal: '" + ruta +
         "' no es un archivo. Quítelo y vuelva a intentarlo.";
}

TEST_F(ParametrosTest, EliminaArchivoYDespejaTemporalQuitanSoloArchivosYEnlaces) {
  const char* sinHacer = nullptr;  // a case this user cannot make
  for (const EnNombre& c : kEnNombre) {
    for (const bool despeja : {false, true}) {
      SCOPED_TRACE(std::string(c.nombre) + (despeja ? " DespejaTemporal" : " EliminaArchivo"));
      const std::string ruta = Prog("tp.zip"), otro = Prog("otro.txt");
      EscribeArchivo(otro, "y");
      if (!c.prepara(ruta, otro)) {
        sinHacer = c.nombre;
        continue;
      }
      const mode_t antes = Tipo(ruta);
      if (!despeja) {
        EliminaArchivo(ruta);
      } else if (c.noEsArchivo) {
        const RuntimeError e = ErrorDe([&] { DespejaTemporal(ruta); });
        EXPECT_EQ(e.Number(), 75);
        EXPECT_EQ(e.Description(), TextoTemporal(ruta));
      } else {
        DespejaTemporal(ruta);
      }
      EXPECT_EQ(Tipo(ruta), c.queda ? antes : 0);
      EXPECT_EQ(LeeArchivo(otro), "y");  // what a link names stays
      fs::remove_all(ruta);
    }
  }
  EXPECT_TRUE(ui_.cajas.empty());
  if (sinHacer != nullptr)
    GTEST_SKIP() << "case " << sinHacer << " not checked: a device node is made by root only";
}
#else
ZEV_SOLO_POSIX_F(ParametrosTest, EliminaArchivoYDespejaTemporalQuitanSoloArchivosYEnlaces,
                 "symbolic links, FIFOs, sockets and devices at a name")
#endif

// A removal that fails for another cause (here a folder on the way that is
// a file) is no error of either: what follows says why it cannot write.
TEST_F(ParametrosTest, EliminaArchivoYDespejaTemporalCallanOtrosFallos) {
  EscribeArchivo(Prog("archivo"), "no es carpeta");
  EliminaArchivo(Prog("archivo/tp.zip"));
  DespejaTemporal(Prog("archivo/tp.zip"));
  EXPECT_EQ(LeeArchivo(Prog("archivo")), "no es carpeta");
  EXPECT_TRUE(ui_.cajas.empty());
}

#ifndef _WIN32
// A FIFO (or anything but a file) at a name the unpacking writes, the index,
// "tp.zip", the set's table or the "NANDINA" text, stops it before anything
// is unpacked, naming it; it stays, and nothing else is left.
TEST_F(ParametrosTest, NombreDelDesempaqueQueNoEsArchivo) {
  Conjunto("A.dat", "TipoParametro.txt", "001|01|uno\r\n");
  Indice("005|TipoParametro.txt|A.dat\r\n");
  Nandina("0101100000\r\n");
  for (const char* nombre : {"ParametrosZEV.txt", "tp.zip", "TipoParametro.txt", "NANDINA.txt"}) {
    SCOPED_TRACE(nombre);
    ASSERT_EQ(::mkfifo(Prog(nombre).c_str(), 0644), 0);
    const bool nandina = std::string(nombre) == "NANDINA.txt";
    std::string sNandina;
    const RuntimeError e = ErrorDe([&] {
      if (nandina)
        CargaNandina(env_, sNandina);
      else
        DesempacaParametro(env_, "005");
    });
    EXPECT_EQ(e.Number(), 75);
    EXPECT_EQ(e.Description(), TextoTemporal(Prog(nombre)));
    EXPECT_TRUE(S_ISFIFO(Tipo(Prog(nombre))));
    EXPECT_EQ(sNandina, "");
    ASSERT_EQ(::unlink(Prog(nombre).c_str()), 0);
    EXPECT_EQ(Listado(env_.dirPrograma), (std::vector<std::string>{"A.dat", "NANDINA.zip", "Prmtrs.zip"}));
  }
  EXPECT_TRUE(ui_.cajas.empty());
}
#else
ZEV_SOLO_POSIX_F(ParametrosTest, NombreDelDesempaqueQueNoEsArchivo, "FIFOs, sockets and devices in a folder")
#endif

TEST_F(ParametrosTest, LeeArchivoTextoAppendsEachLineAndAHyphen) {
  struct Caso {
    const char* nombre;
    std::string contenido;
    std::string inicial, esperado;
  };
  const std::vector<Caso> casos = {
      {"dos", "0101\n0102\n", "", "0101-0102-"},
      {"crlf_sin_fin", "0101\r\n0102", "", "0101-0102-"},
      {"vacio", "", "", ""},
      {"anexa", "0103\n", "0101-", "0101-0103-"},
      {"linea_vacia", "\n", "", "-"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EscribeArchivo(Prog(c.nombre), c.contenido);
    std::string lista = c.inicial;
    const int antes = ui_.eventos;
    LeeArchivoTexto(env_, Prog(c.nombre), lista);
    EXPECT_EQ(lista, c.esperado);
    EXPECT_GT(ui_.eventos, antes);
  }
  // A file that cannot be read raises its error; what was appended stays.
  std::string lista = "0101-";
  EXPECT_EQ(ErrorDe([&] { LeeArchivoTexto(env_, Prog("no_esta.txt"), lista); }).Number(), 53);
  EXPECT_EQ(ErrorDe([&] { LeeArchivoTexto(env_, Prog("carpeta_falta/x.txt"), lista); }).Number(), 76);
  EXPECT_EQ(lista, "0101-");
  EXPECT_TRUE(ui_.cajas.empty());
}

TEST_F(ParametrosTest, CargaNandinaReadsAndDeletesTheText) {
  Nandina("0101100000\r\n0102291000\r\n");
  std::string sNandina;
  CargaNandina(env_, sNandina);
  EXPECT_EQ(sNandina, "0101100000-0102291000-");
  EXPECT_FALSE(Existe("NANDINA.txt"));
  EXPECT_TRUE(ui_.cajas.empty());
}

// A list that cannot be had is no empty list: after the unzip message the
// missing text raises 53, and the list stays as it was.
TEST_F(ParametrosTest, CargaNandinaWithoutArchiveShowsTheMessageThenRaises53) {
  EscribeArchivo(Prog("NANDINA.txt"), "0101100000\n");  // left over, must not be read
  ui_.Espera(vbOK);
  std::string sNandina = "antes-";
  EXPECT_EQ(ErrorDe([&] { CargaNandina(env_, sNandina); }).Number(), 53);
  EXPECT_EQ(sNandina, "antes-");
  EsperaUnzip(1);
  EXPECT_FALSE(Existe("NANDINA.txt"));
}

// A disk that fails while an archive of the program directory is read is
// the machine's failure, never a missing or damaged archive: no unzip
// message, the error names the archive and its cause, nothing unpacked is
// left, and the list or table stays as it was. Each archive fails at its
// first read and at a later one.
TEST_F(ParametrosTest, ArchivoIlegibleEsFalloDeLaMaquina) {
  struct Caso {
    const char* archivo;
    int lectura;   // the read that fails
    bool nandina;  // CargaNandina, else DesempacaParametro("005")
  };
  const Caso casos[] = {
      {"Prmtrs.zip", 1, false}, {"Prmtrs.zip", 2, false}, {"A.dat", 1, false},
      {"A.dat", 2, false},      {"NANDINA.zip", 1, true}, {"NANDINA.zip", 2, true},
  };
  Conjunto("A.dat", "TipoParametro.txt", "001|01|uno\r\n");
  Indice("005|TipoParametro.txt|A.dat\r\n");
  Nandina("0101100000\r\n");
  const std::vector<std::string> antes = Listado(env_.dirPrograma);
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.archivo) + " " + std::to_string(c.lectura));
    test::FallaEnLectura falla(Prog(c.archivo), c.lectura, EIO);
    env_.lector = &falla;
    std::string sNandina = "antes-";
    const RuntimeError e = ErrorDe([&] {
      if (c.nandina)
        CargaNandina(env_, sNandina);
      else
        DesempacaParametro(env_, "005");
    });
    env_.lector = nullptr;
    EXPECT_TRUE(falla.Hecho());
    EXPECT_EQ(e.Number(), 57);
    EXPECT_EQ(e.Description(),
              "No se pudo leer el archivo '" + Prog(c.archivo) + "': Error de E/S de dispositivo.");
    EXPECT_EQ(sNandina, "antes-");
    EXPECT_TRUE(ui_.cajas.empty());
    EXPECT_EQ(Listado(env_.dirPrograma), antes);
  }
}

#ifndef _WIN32
// A FIFO at an archive's name is never waited on: the index or the list is
// a missing or damaged archive (the unzip message, then 53), a set archive
// is refused naming it. The FIFO stays.
TEST_F(ParametrosTest, UnaTuberiaEnLugarDeUnArchivoNoSeEspera) {
  struct Caso {
    const char* archivo;
    bool nandina;  // CargaNandina, else DesempacaParametro("005")
    size_t cajas;  // unzip messages
    int numero;
    std::string texto;
  };
  const Caso casos[] = {
      {"Prmtrs.zip", false, 2, 53, DescripcionErrorVB(53)},
      {"A.dat", false, 0, 75,
       "No se pudo leer el archivo '" + Prog("A.dat") + "': no es un archivo, es una tubería (FIFO)."},
      {"NANDINA.zip", true, 1, 53, DescripcionErrorVB(53)},
  };
  test::EnProcesoPropio(60, [&] {
    Indice("005|TipoParametro.txt|A.dat\r\n");
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.archivo);
      ui_.cajas.clear();
      fs::remove(Prog(c.archivo));
      ASSERT_EQ(::mkfifo(Prog(c.archivo).c_str(), 0644), 0);
      for (size_t k = 0; k < c.cajas; ++k) ui_.Espera(vbOK);
      std::string sNandina;
      const RuntimeError e = ErrorDe([&] {
        if (c.nandina)
          CargaNandina(env_, sNandina);
        else
          DesempacaParametro(env_, "005");
      });
      EXPECT_EQ(e.Number(), c.numero);
      EXPECT_EQ(e.Description(), c.texto);
      EsperaUnzip(c.cajas);
      EXPECT_TRUE(S_ISFIFO(Tipo(Prog(c.archivo))));
      ASSERT_EQ(::unlink(Prog(c.archivo).c_str()), 0);
      if (std::string(c.archivo) == "Prmtrs.zip") Indice("005|TipoParametro.txt|A.dat\r\n");
    }
  });
}
#else
ZEV_SOLO_POSIX_F(ParametrosTest, UnaTuberiaEnLugarDeUnArchivoNoSeEspera,
                 "FIFOs, sockets and devices in a folder")
#endif

TEST_F(ParametrosTest, LongProgramDirectoryPath) {
  std::string dir = raiz_.Ruta();
  while (dir.size() <= 300) dir += "/carpeta_de_programa_con_nombre_largo";
  Usa(dir);
  ASSERT_GT(env_.dirPrograma.size(), 128u);
  Conjunto("Archivo_de_parametros_con_un_nombre_bastante_largo_para_pasar_de_ciento_veintiocho.dat",
           "TipoParametro.txt", "001|01|uno\r\n");
  Indice("005|TipoParametro.txt|Archivo_de_parametros_con_un_nombre_bastante_largo_para_pasar_de_ciento_veintiocho.dat\r\n");
  DesempacaParametro(env_, "005");
  EXPECT_EQ(LeeArchivo(Prog("TipoParametro.txt")), "001|01|uno\r\n");
  EXPECT_TRUE(ui_.cajas.empty());
}

}  // namespace
}  // namespace zev
