// Duplicate and integrity checks of a data-file set, on temporary program
// and origin folders, with the real key tools of the program directory
// (dqvexe, librovelink.so) and the sample parameter tables.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/duplicados.h"
#include "engine/sesion.h"
#include "engine/tablas.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "platform/duplicado.h"
#include "platform/errors.h"
#include "platform/so/procesos.h"
#include "platform/vb.h"
#include "platform/zipfile.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/marca.h"
#include "tests/support/montaje.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;
using test::EnProcesoPropio;
using test::ErrorDe;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;

const std::string kFuente = ZEV_SOURCE_DIR;
const std::string kBin = ZEV_BIN_DIR;
// The key tools' file names on this system.
const std::string kDqvexe = so::NombreDePrograma("dqvexe");
const std::string kRovelink = so::NombreDeBiblioteca("rovelink");
const std::string kRuc = "20600000005";
const std::string kBlancos34(34, ' ');

const std::map<std::string, std::string> kTablaDe = {
    {"002", "RelacionModelos.txt"}, {"003", "RelacionEstruct.txt"}, {"004", "DuplicadoIR.txt"}};

std::string Nombre(const std::string& archivo) { return kRuc + archivo + "202411.01.txt"; }

// What stops a check at a scratch name that holds no file.
std::string TextoTemporal(const std::string& ruta) {
  return "No se puede crear el archivo temporal: '" + ruta +
         "' no es un archivo. Quítelo y vuelva a intentarlo.";
}

// A program folder whose path holds blanks and shell characters, with the
// parameter sets built from the sample tables (or a test's own text), the
// key tools copied from the build, and an origin folder with blanks.
class DuplicadosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prog_ = raiz_ / "prog dir; $(touch x) & 'y'";
    origen_ = raiz_ / "mis datos";
    fs::create_directories(fs::path(prog_) / "Errores Encontrados");
    fs::create_directories(origen_);
    env_.dirPrograma = prog_;
    env_.ui = &ui_;
    sesion_.sRucUsuario = kRuc;
    sesion_.sRucConcepto = kRuc;
    sesion_.aFuente = Split("Operaciones de Comercio Exterior|016|1|5|1|0|0", "|");
    for (const auto& [codigo, tabla] : kTablaDe)
      muestra_[codigo] = Utf8ToCp1252(LeeArchivo(kFuente + "/params/" + tabla));
    contenido_ = muestra_;
    Empaqueta();
    herramientas_ = fs::exists(kBin + "/" + kDqvexe) && fs::exists(kBin + "/" + kRovelink);
    if (herramientas_) {
      fs::copy_file(kBin + "/" + kDqvexe, Prog(kDqvexe));
      fs::copy_file(kBin + "/" + kRovelink, Prog(kRovelink));
    }
    tablas_ = std::make_unique<TablasParametro>(env_);
  }

  // Writes every set as an enciphered archive and the index.
  void Empaqueta() {
    const std::string arma = raiz_ / "arma";
    std::string indice;
    for (const auto& [codigo, texto] : contenido_) {
      const std::string dir = arma + "/" + codigo;
      fs::create_directories(dir);
      const std::string tabla = dir + "/" + kTablaDe.at(codigo);
      EscribeArchivo(tabla, texto);
      ASSERT_TRUE(ZipCrea(dir + "/set.zip", {tabla}, 3));
      ASSERT_EQ(aes_enc_file(dir + "/set.zip", Prog("Prm" + codigo + ".dat"), "E", kClave), 0);
      indice += codigo + "|" + kTablaDe.at(codigo) + "|Prm" + codigo + ".dat\r\n";
    }
    fs::create_directories(arma);
    EscribeArchivo(arma + "/ParametrosZEV.txt", indice);
    ASSERT_TRUE(ZipCrea(Prog("Prmtrs.zip"), {arma + "/ParametrosZEV.txt"}, 3));
  }

  void Tabla(const std::string& codigo, const std::string& texto) {
    contenido_[codigo] = texto;
    Empaqueta();
    // New tables are read as a new run reads them.
    tablas_ = std::make_unique<TablasParametro>(env_);
    estado_.duplicadoIR.reset();
  }

  void RequiereHerramientas() {
    if (!herramientas_) GTEST_SKIP() << "dqvexe / librovelink.so no construidos en " << kBin;
  }

  std::string Prog(const std::string& nombre) const { return env_.Ruta(nombre); }
  std::string Errores(const std::string& nombre) const { return Prog("Errores Encontrados/" + nombre); }
  std::string Origen(const std::string& nombre) const { return origen_ + "/" + nombre; }

  void CopiaEjemplos(const std::string& carpeta) {
    for (const auto& e : fs::directory_iterator(kFuente + "/examples/" + carpeta))
      fs::copy_file(e.path(), Origen(e.path().filename().string()));
  }

  // The file as the run holds it: open, read through `lector`, its bytes
  // fixed by the record loop's reading (here, as they are now).
  std::unique_ptr<ArchivoDelRun> Leido(const std::string& nombre, const Lector& lector = LectorDirecto()) {
    auto a = std::make_unique<ArchivoDelRun>(Origen(nombre), lector);
    a->FijaOPrueba(test::MarcaDeArchivo(Origen(nombre)));
    return a;
  }
  std::string Duplicados(const std::string& nombre, const std::string& flag = "1",
                         const std::string& concepto = "016") {
    return VerificaDuplicados(env_, *tablas_, sesion_, *Leido(nombre), nombre, flag, concepto, estado_);
  }
  std::string Coa(const std::string& nombre) {
    return VerificaDuplicadosCOA(env_, sesion_, *Leido(nombre), nombre, estado_);
  }
  // Each run starts with no file open.
  std::string Integridad(const std::string& nombre, const std::string& concepto = "016") {
    archivos_.Cierra();
    return ValidaIntegridad(env_, archivoDe_, "2024", "11", nombre, "0", "1", concepto, estado_);
  }

  // Only shipped files remain in the program folder.
  void ProgramaLimpio() {
    const std::vector<std::string> permitidos = {
        "Errores Encontrados", "Prm002.dat", "Prm003.dat", "Prm004.dat", "Prmtrs.zip", kDqvexe, kRovelink};
    for (const std::string& n : Listado(prog_))
      EXPECT_NE(std::find(permitidos.begin(), permitidos.end(), n), permitidos.end()) << n;
  }

  DirTemporal raiz_;
  std::string prog_, origen_;
  // Where the integrity check reads a file of the set: the origin folder.
  std::function<std::string(const std::string& nombre)> rutaDe_ = [this](const std::string& nombre) {
    return Origen(nombre);
  };
  ArchivosDelRun archivos_;
  ArchivoDe archivoDe_ = [this](const std::string& nombre) -> ArchivoDelRun& { return archivos_.De(rutaDe_(nombre)); };
  test::UiGuion ui_;
  Entorno env_;
  Sesion sesion_;
  EstadoDuplicados estado_;
  std::map<std::string, std::string> muestra_;    // the sample tables
  std::map<std::string, std::string> contenido_;  // the tables packed now
  std::unique_ptr<TablasParametro> tablas_;
  bool herramientas_ = false;
};

// ---------------------------------------------------------------- routines

TEST(CadenaPks, NumerosSeguidosDeComaYCero) {
  const std::pair<int16_t, const char*> casos[] = {
      {0, "0"}, {1, "1,0"}, {3, "1,2,3,0"}, {9, "1,2,3,4,5,6,7,8,9,0"}};
  for (const auto& [n, esperado] : casos) EXPECT_EQ(cadenapksIR(n), esperado) << n;
}

TEST(LeeBytesTest, ResultadoYArchivosQueQuedan) {
  struct Caso {
    const char* a;
    const char* b;
    int32_t r;
    bool quedaA, quedaB;
  };
  const Caso casos[] = {
      {"x", "y", 3, true, true},
      {"x", "", 2, true, false},
      {"", "y", 1, false, true},
      {"", "", 4, false, false},
  };
  for (const Caso& c : casos) {
    DirTemporal d;
    EscribeArchivo(d / "a", c.a);
    EscribeArchivo(d / "b", c.b);
    EXPECT_EQ(LeeBytes(d / "a", d / "b"), c.r);
    EXPECT_EQ(fs::exists(d / "a"), c.quedaA) << c.r;
    EXPECT_EQ(fs::exists(d / "b"), c.quedaB) << c.r;
  }
}

TEST(LeeBytesTest, ArchivoFaltanteEsError53) {
  DirTemporal d;
  EscribeArchivo(d / "a", "x");
  const RuntimeError e = ErrorDe([&] { LeeBytes(d / "a", d / "no"); });
  EXPECT_EQ(e.Number(), 53);
  EXPECT_TRUE(fs::exists(d / "a"));
}

TEST(EstadoDuplicadosTest, LimpiaBorraTextosYListados) {
  EstadoDuplicados e;
  for (int k = 1; k <= 9; ++k) e.Integridad(k) = "t" + std::to_string(k);
  EXPECT_EQ(e.sIntegridad1, "t1");
  EXPECT_EQ(e.sIntegridad9, "t9");
  e.sMsgDuplicados = "m";
  e.listados = {"duplic_x.err"};
  e.Limpia();
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(e.Integridad(k), "");
  EXPECT_EQ(e.sMsgDuplicados, "");
  EXPECT_TRUE(e.listados.empty());
  EXPECT_THROW(e.Integridad(10), RuntimeError);
}

// ------------------------------------------------------ VerificaDuplicados

TEST_F(DuplicadosTest, EjemplosSinDuplicados) {
  CopiaEjemplos("016");
  for (const auto& nombre : Listado(origen_)) {
    SCOPED_TRACE(nombre);
    EXPECT_EQ(Duplicados(nombre), "");
  }
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
  EXPECT_TRUE(estado_.listados.empty());
  ProgramaLimpio();
}

// Two lines equal in the first n columns and different in column n + 1
// are duplicates; equal in n - 1 columns and different in column n are not.
TEST_F(DuplicadosTest, ColumnasClavePorNumeroDeArchivo) {
  Tabla("002", "016|001|20600000005007|ES016007|Empresa\r\n" + muestra_["002"]);
  Tabla("004", "ES016007|6\r\n" + muestra_["004"]);
  const std::pair<std::string, int> casos[] = {{"001", 6},  {"002", 10}, {"003", 4},
                                               {"004", 10}, {"005", 5},  {"007", 6}};
  for (const auto& [archivo, n] : casos) {
    SCOPED_TRACE(archivo);
    auto linea = [&](int distinta, const std::string& valor) {
      std::string s;
      for (int k = 1; k <= 12; ++k) s += (k == distinta ? valor : "c" + std::to_string(k)) + "|";
      return s + "\r\n";
    };
    const std::string nombre = Nombre(archivo);
    const std::string repetida = linea(n + 1, "otro");
    EscribeArchivo(Origen(nombre), linea(0, "") + repetida + linea(n, "otro"));
    EXPECT_EQ(Duplicados(nombre), kRuc + archivo + kBlancos34 + "Presenta duplicados \r");
    const std::string listado = "duplic_" + kRuc + archivo + "202411.01err";
    EXPECT_EQ(LeeArchivo(Errores(listado)), repetida);
    EXPECT_EQ(estado_.listados.back(), listado);
  }
  EXPECT_EQ(Listado(origen_).size(), 6u);  // no report left beside the data
  ProgramaLimpio();
}

TEST_F(DuplicadosTest, DuplicadoEnUnEjemploLoListaComoSeLeyo) {
  CopiaEjemplos("016");
  const std::string nombre = Nombre("003");
  const std::string original = LeeArchivo(Origen(nombre));
  const std::string extra = "20600000005|02|002|0000789|11/30/2024|2|10123456781|Otro cliente|1|NS\r\n";
  EscribeArchivo(Origen(nombre), original + extra);
  EXPECT_EQ(Duplicados(nombre), "20600000005003" + kBlancos34 + "Presenta duplicados \r");
  EXPECT_EQ(LeeArchivo(Errores("duplic_20600000005003202411.01err")), extra);
  EXPECT_EQ(LeeArchivo(Origen(nombre)), original + extra);
  EXPECT_EQ(estado_.listados, std::vector<std::string>{"duplic_20600000005003202411.01err"});
  EXPECT_EQ(estado_.lineas, std::vector<int64_t>{1});
  EXPECT_EQ(estado_.origenes, std::vector<std::vector<std::string>>{{Origen(nombre)}});
}

// The check reads the file itself, here or beside the record loop: when it
// read other bytes than the record checks did, the file changed between the
// two readings and no verdict of it stands.
TEST_F(DuplicadosTest, LeidoDistintoQueLoVerificadoEsCambio) {
  CopiaEjemplos("016");
  const std::string nombre = Nombre("003");
  const std::string ruta = Origen(nombre);
  const std::string original = LeeArchivo(ruta);
  const std::string extra = "20600000005|02|002|0000789|11/30/2024|2|10123456781|Otro cliente|1|NS\r\n";
  struct Caso {
    const char* que;
    bool anticipado;
    bool leidoIgual;
  } casos[] = {
      {"aqui, los mismos bytes", false, true},
      {"aqui, otros bytes", false, false},
      {"al lado, los mismos bytes", true, true},
      {"al lado, otros bytes", true, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    EscribeArchivo(ruta, original + extra);  // a duplicate: a listing is written
    ArchivoDelRun archivo(ruta);
    archivo.FijaOPrueba(c.leidoIgual ? test::MarcaDeArchivo(ruta)
                                     : test::MarcaDeArchivo(Origen(Nombre("001"))));
    estado_.anticipado = nullptr;
    bool tomado = false;
    if (c.anticipado)
      estado_.anticipado = [&](int32_t columnas, const std::string& listado, int32_t& duplicados, Marca& leida) {
        tomado = true;
        duplicados = ValidaDuplicado(archivo.Fd(), ruta, ruta + "db", columnas, listado, prog_, leida);
        return true;
      };
    auto verifica = [&] { return VerificaDuplicados(env_, *tablas_, sesion_, archivo, nombre, "1", "016", estado_); };
    if (c.leidoIgual) {
      EXPECT_EQ(verifica(), "20600000005003" + kBlancos34 + "Presenta duplicados \r");
    } else {
      const RuntimeError e = ErrorDe(verifica);
      EXPECT_EQ(e.Number(), 75);
      EXPECT_NE(e.Description().find(nombre + "' cambió mientras se evaluaba"), std::string::npos)
          << e.what();
      EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
    }
    EXPECT_EQ(tomado, c.anticipado);
    EXPECT_EQ(LeeArchivo(ruta), original + extra);
    fs::remove(Errores("duplic_20600000005003202411.01err"));
  }
  estado_.anticipado = nullptr;
}

TEST_F(DuplicadosTest, SinMarcaDeDuplicadosNoHaceNada) {
  fs::remove(Prog("Prmtrs.zip"));  // any attempt to read a set would fail
  EscribeArchivo(Origen(Nombre("001")), "a|b\r\na|b\r\n");
  EXPECT_EQ(Duplicados(Nombre("001"), "0"), "");
  EXPECT_EQ(Duplicados(Nombre("001"), ""), "");
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
}

TEST_F(DuplicadosTest, MarcaSinDistinguirMayusculas) {
  Tabla("002", "X16|001|20600000005001|ES016001|E\r\n");
  sesion_.aFuente[1] = "X16";
  EscribeArchivo(Origen(Nombre("001")), "a|b|c|d|e|f|1\r\na|b|c|d|e|f|2\r\n");
  Tabla("004", "es016001|6\r\n");
  EXPECT_NE(Duplicados(Nombre("001"), "1", "X16"), "");
}

TEST_F(DuplicadosTest, SinRelacionNoSeRevisaYSeBorranLosTemporales) {
  Tabla("004", "ES016002|10\r\n016|A|B|IR1|x|1|1\r\n");
  EscribeArchivo(Origen(Nombre("001")), "a|b|c|d|e|f|1\r\na|b|c|d|e|f|2\r\n");
  EXPECT_EQ(Duplicados(Nombre("001")), "");
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
  ProgramaLimpio();
}

TEST_F(DuplicadosTest, SinRegistroNoSeRevisa) {
  EscribeArchivo(Origen(Nombre("009")), "a|b|c|d|e|f|1\r\na|b|c|d|e|f|2\r\n");
  Tabla("004", "|6\r\n" + muestra_["004"]);  // an empty key never matches a missing registration
  EXPECT_EQ(Duplicados(Nombre("009")), "");
  ProgramaLimpio();
}

TEST_F(DuplicadosTest, Fuente021UsaElRucDelConcepto) {
  sesion_.sRucConcepto = "20000000021";
  sesion_.aFuente = Split("Transporte|021|1|8|1|0|0", "|");
  Tabla("002", "021|001|20000000021003|ES021003|Transportista\r\n");
  Tabla("004", "ES021003|6\r\n");
  EscribeArchivo(Origen(Nombre("003")), "a|b|c|d|e|f|1\r\na|b|c|d|e|f|2\r\n");
  EXPECT_EQ(Duplicados(Nombre("003"), "1", "021"), kRuc + "003" + kBlancos34 + "Presenta duplicados \r");
  EXPECT_EQ(LeeArchivo(Errores("duplic_20600000005003202411.01err")), "a|b|c|d|e|f|2\r\n");
}

// Set "004" is read at the first check of a run and kept until the next
// run starts: a later check of the run reads no archive.
TEST_F(DuplicadosTest, ConjuntoDuplicadoIRUnaVezPorEjecucion) {
  EscribeArchivo(Origen(Nombre("001")), "a|b|c|d|e|f|1\r\na|b|c|d|e|f|1\r\n");
  EXPECT_NE(Duplicados(Nombre("001")), "");
  // The archive now holds no relation for the file: the run still answers
  // from the set it read, a new run from the new one.
  contenido_["004"] = "ES016999|6\r\n";
  Empaqueta();
  EXPECT_NE(Duplicados(Nombre("001")), "");
  estado_.Limpia();
  EXPECT_EQ(Duplicados(Nombre("001")), "");
  ProgramaLimpio();
}

TEST_F(DuplicadosTest, ErroresDeLaTablaYDelArchivo) {
  EscribeArchivo(Origen(Nombre("001")), "a|1\r\n");
  struct Caso {
    const char* tabla;
    int error;
  };
  const Caso casos[] = {{"ES016001|seis\r\n", 13}, {"ES016001\r\n", 9}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabla);
    Tabla("004", c.tabla);
    const RuntimeError e = ErrorDe([&] { Duplicados(Nombre("001")); });
    EXPECT_EQ(e.Number(), c.error);
    ProgramaLimpio();
  }
  Tabla("004", muestra_["004"]);
  const RuntimeError e = ErrorDe([&] { Duplicados(Nombre("002")); });  // not in the origin folder
  EXPECT_EQ(e.Number(), 53);
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
  ProgramaLimpio();
}

// --------------------------------------------------- VerificaDuplicadosCOA

TEST_F(DuplicadosTest, CoaConDuplicados) {
  RequiereHerramientas();
  const std::string nombre = kRuc + "001202411.01.txt";
  // Key: fields 2, 3, 5, 6 and 7 (1,2,4,5,6 counted from 0).
  const std::string datos =
      "r|01|F001|x|1|2024|a|z\r\n"
      "r|01|F001|y|1|2024|a|z\r\n"   // differs only in field 4: duplicate
      "r|01|F001|x|1|2024|b|z\r\n"   // differs in field 7: not
      "s|01|F001|x|1|2024|a|z\r\n";  // differs in field 1: duplicate
  EscribeArchivo(Origen(nombre), datos);
  EXPECT_EQ(Coa(nombre),
            kRuc + "001" + kBlancos34 + "Presenta duplicados \r");
  EXPECT_EQ(LeeArchivo(Errores("duplic_20600000005001.err")),
            "r|01|F001|y|1|2024|a|z\r\ns|01|F001|x|1|2024|a|z\r\n");
  EXPECT_EQ(estado_.listados, std::vector<std::string>{"duplic_20600000005001.err"});
  EXPECT_EQ(estado_.lineas, std::vector<int64_t>{2});  // counted as copied
  EXPECT_EQ(Listado(origen_), std::vector<std::string>{nombre});
  EXPECT_EQ(LeeArchivo(Origen(nombre)), datos);
  ProgramaLimpio();
  EXPECT_FALSE(fs::exists(raiz_ / "x"));  // nothing of the path ran
}

TEST_F(DuplicadosTest, CoaSinDuplicadosBorraSalidaYBase) {
  RequiereHerramientas();
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "r|01|F001|x|1|2024|a|z\r\nr|01|F001|x|1|2024|b|z\r\n");
  EscribeArchivo(Prog("testdb.out"), "de otra vez\r\n");  // a stale output does not count
  EXPECT_EQ(Coa(nombre), "");
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
  EXPECT_EQ(Listado(origen_), std::vector<std::string>{nombre});
  ProgramaLimpio();
}

TEST_F(DuplicadosTest, CoaSinVerificadorEsErrorClaro) {
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "a|b\r\n");
  fs::remove(Prog(kDqvexe));
  const RuntimeError e = ErrorDe([&] { Coa(nombre); });
  EXPECT_EQ(e.Number(), 53);
  EXPECT_EQ(e.Description().rfind("No se pudo iniciar el verificador de duplicados " + Prog(kDqvexe), 0), 0u)
      << e.what();
}

#ifndef _WIN32
// A checker that ends in failure without output is no "no duplicates".
TEST_F(DuplicadosTest, CoaVerificadorQueFallaEsError) {
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "a|b\r\n");
  fs::remove(Prog(kDqvexe));
  EscribeArchivo(Prog(kDqvexe), "#!/bin/sh\n: > \"$4\"\nexit 255\n");
  ::chmod(Prog(kDqvexe).c_str(), 0755);
  const RuntimeError e = ErrorDe([&] { Coa(nombre); });
  EXPECT_NE(e.Description().find("no pudo revisar el archivo"), std::string::npos) << e.what();
  EXPECT_FALSE(fs::exists(Prog("testdb.out")));
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, CoaVerificadorQueFallaEsError, "permission bits")
#endif

#ifndef _WIN32
// A checker that fails tells why on its standard error, in the mark of
// comun/causa.h: the error names the file checked and the cause in Spanish,
// with its number (a full disk 61, an I/O error 57, any other 75); without
// a mark, 75 with its exit code and its first line. Never a missing output
// (53), and nothing of the check is left.
TEST_F(DuplicadosTest, CoaCausaDelVerificador) {
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "a|b\r\n");
  struct Caso {
    const char* errores;
    int numero;
    std::string texto;  // after the file's name
  };
  const Caso casos[] = {
      {"dqvexe: No space left on device [errno 28]", 61, ": Disco lleno."},
      {"dqvexe: Disk quota exceeded [errno 122]", 61, ": Disco lleno."},
      {"dqvexe: Input/output error [errno 5]", 57, ": Error de E/S de dispositivo."},
      {"dqvexe: getrandom: Function not implemented\ndqvexe: Function not implemented [errno 38]", 75,
       ": Función no implementada."},
      {"dqvexe: memoria\notra", 75, " (código 255: dqvexe: memoria)"},
      {"", 75, " (código 255)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.errores);
    fs::remove(Prog(kDqvexe));
    EscribeArchivo(Prog(kDqvexe), std::string("#!/bin/sh\ncat > /dev/null\ncat >&2 <<'FIN'\n") + c.errores +
                                      "\nFIN\nexit 255\n");
    ::chmod(Prog(kDqvexe).c_str(), 0755);
    const RuntimeError e = ErrorDe([&] { Coa(nombre); });
    EXPECT_EQ(e.Number(), c.numero) << e.what();
    EXPECT_EQ(e.Description(),
              "El verificador de duplicados no pudo revisar el archivo '" + Origen(nombre) + "'" + c.texto);
    EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
    ProgramaLimpio();
  }
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, CoaCausaDelVerificador, "POSIX devices")
#endif

// The checker reads the run's own reading of the file: when that is not
// what the record checks read (the file changed since), that is the error,
// whatever the checker answered, and nothing of its answer stays.
TEST_F(DuplicadosTest, CoaConElArchivoCambiado) {
  RequiereHerramientas();
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "r|01|F001|x|1|2024|a|z\r\nr|01|F001|y|1|2024|a|z\r\n");
  const std::unique_ptr<ArchivoDelRun> archivo = Leido(nombre);
  // The repeated key gone, in place, after the record checks read it.
  EscribeArchivo(Origen(nombre), "r|01|F001|x|1|2024|a|z\r\nr|01|F001|y|1|2024|b|z\r\n");
  const RuntimeError e = ErrorDe([&] { VerificaDuplicadosCOA(env_, sesion_, *archivo, nombre, estado_); });
  EXPECT_EQ(e.Number(), 75);
  EXPECT_NE(e.Description().find(nombre + "' cambió mientras se evaluaba"), std::string::npos) << e.what();
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
  for (const char* n : {"testdb.db", "__db.testdb.db", "testdb.out"}) EXPECT_FALSE(fs::exists(Prog(n))) << n;
}

// A change made as the checker is fed and undone right after leaves the file
// as the record checks read it, but not what the checker read.
TEST_F(DuplicadosTest, CoaCambioDeshechoDespuesDeLaLectura) {
  RequiereHerramientas();
  const std::string nombre = kRuc + "001202411.01.txt";
  const std::string original = "r|01|F001|x|1|2024|a|z\r\nr|01|F001|y|1|2024|a|z\r\n";
  const std::string sinRepetida = "r|01|F001|x|1|2024|a|z\r\nr|01|F001|y|1|2024|b|z\r\n";
  EscribeArchivo(Origen(nombre), original);
  int lecturas = 0;
  const test::LectorVigilado lector([&](int) {
    if (++lecturas == 1) EscribeArchivo(Origen(nombre), sinRepetida);
  });
  const std::unique_ptr<ArchivoDelRun> archivo = Leido(nombre, lector);
  const RuntimeError e = ErrorDe([&] { VerificaDuplicadosCOA(env_, sesion_, *archivo, nombre, estado_); });
  EscribeArchivo(Origen(nombre), original);
  EXPECT_GE(lecturas, 1);
  EXPECT_EQ(e.Number(), 75) << e.what();
  EXPECT_NE(e.Description().find(nombre + "' cambió mientras se evaluaba"), std::string::npos) << e.what();
}

#ifndef _WIN32
// A checker that ends without reading all it was fed checked a part only.
TEST_F(DuplicadosTest, CoaVerificadorQueNoLeeTodo) {
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "a|b\r\nc|d\r\n");
  fs::remove(Prog(kDqvexe));
  EscribeArchivo(Prog(kDqvexe), "#!/bin/sh\nhead -c 3 > /dev/null\n: > \"$4\"\nexit 0\n");
  ::chmod(Prog(kDqvexe).c_str(), 0755);
  const RuntimeError e = ErrorDe([&] { Coa(nombre); });
  EXPECT_NE(e.Description().find("no pudo revisar el archivo"), std::string::npos) << e.what();
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, CoaVerificadorQueNoLeeTodo, "POSIX devices")
#endif

#ifndef _WIN32
// The copy of the checker's output into the listing, killed (the signal of
// the file size limit) or failing (past that limit, the signal ignored), in
// a child process: no listing is left, neither part of it nor a hidden file.
TEST_F(DuplicadosTest, CoaCopiaInterrumpidaNoDejaListado) {
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "a|b\r\n");
  fs::remove(Prog(kDqvexe));
  // An output of 256 KiB, past the limit the copy runs under.
  EscribeArchivo(Prog(kDqvexe),
                 "#!/bin/sh\ncat > /dev/null\nulimit -f unlimited\n"
                 "yes 'r|01|F001|y|1|2024|a|z' | head -c 262144 > \"$4\"\nexit 1\n");
  ::chmod(Prog(kDqvexe).c_str(), 0755);
  const std::unique_ptr<ArchivoDelRun> archivo = Leido(nombre);
  for (const bool matado : {true, false}) {
    SCOPED_TRACE(matado ? "matado" : "fallido");
    for (const std::string& n : Listado(Prog("Errores Encontrados"))) fs::remove(Errores(n));
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      ::signal(SIGXFSZ, matado ? SIG_DFL : SIG_IGN);
      const rlimit limite{64 << 10, RLIM_INFINITY};
      if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) ::_exit(10);
      try {
        VerificaDuplicadosCOA(env_, sesion_, *archivo, nombre, estado_);
        ::_exit(1);
      } catch (const RuntimeError& e) {
        ::_exit(e.Number() == 75 && e.Description().find("duplic_20600000005001.err") != std::string::npos
                    ? 0
                    : 2);
      } catch (...) {
        ::_exit(3);
      }
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    if (matado)
      EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGXFSZ) << estado;
    else
      EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_EQ(Listado(Prog("Errores Encontrados")), std::vector<std::string>{});
  }
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, CoaCopiaInterrumpidaNoDejaListado, "POSIX devices")
#endif

#ifndef _WIN32
// The checker's arguments arrive as four, whatever the folders hold.
TEST_F(DuplicadosTest, CoaArgumentosDelVerificador) {
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "a|b\r\n");
  fs::remove(Prog(kDqvexe));
  const std::string args = raiz_ / "args.txt";
  EscribeArchivo(Prog(kDqvexe), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + args +
                                    "'\ncat > /dev/null\n: > \"$4\"\nexit 0\n");
  ::chmod(Prog(kDqvexe).c_str(), 0755);
  EXPECT_EQ(Coa(nombre), "");
  EXPECT_EQ(LeeArchivo(args),
            "4\n/dev/stdin\n" + Prog("testdb.db") + "\n1,2,4,5,6\n" + Prog("testdb.out") + "\n");
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, CoaArgumentosDelVerificador, "POSIX devices")
#endif

#ifndef _WIN32
// The checker's scratch names hold nothing but a file or a link of an
// earlier call: anything else there stops the check before the checker
// starts, naming it (a FIFO at its output would have it wait for ever), and
// stays.
TEST_F(DuplicadosTest, CoaTemporalQueNoEsArchivo) {
  RequiereHerramientas();
  const std::string nombre = kRuc + "001202411.01.txt";
  const std::string datos = "r|01|F001|x|1|2024|a|z\r\nr|01|F001|y|1|2024|a|z\r\n";
  EscribeArchivo(Origen(nombre), datos);
  // A FIFO waited on for ever: the case fails past its deadline, alone, in a
  // process of its own.
  EnProcesoPropio(120, [&] {
    for (const char* temporal : {"testdb.out", "testdb.db", "__db.testdb.db"}) {
      for (const bool carpeta : {false, true}) {
        SCOPED_TRACE(std::string(temporal) + (carpeta ? " carpeta" : " fifo"));
        const std::string ruta = Prog(temporal);
        ASSERT_EQ(carpeta ? ::mkdir(ruta.c_str(), 0755) : ::mkfifo(ruta.c_str(), 0644), 0);
        const RuntimeError e = ErrorDe([&] { Coa(nombre); });
        EXPECT_EQ(e.Number(), 75);
        EXPECT_EQ(e.Description(), TextoTemporal(ruta));
        EXPECT_EQ(
            carpeta ? fs::is_directory(fs::symlink_status(ruta)) : fs::is_fifo(fs::symlink_status(ruta)),
            true);
        fs::remove(ruta);
        EXPECT_TRUE(estado_.listados.empty());
        EXPECT_EQ(LeeArchivo(Origen(nombre)), datos);
        ProgramaLimpio();
      }
    }
  });
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, CoaTemporalQueNoEsArchivo, "FIFOs, sockets and devices in a folder")
#endif

#ifndef _WIN32
// A link at a scratch name goes, never followed: the file it names is
// neither the checker's database nor its output.
TEST_F(DuplicadosTest, CoaEnlaceEnUnTemporalSeQuitaSinSeguirlo) {
  RequiereHerramientas();
  const std::string nombre = kRuc + "001202411.01.txt";
  EscribeArchivo(Origen(nombre), "r|01|F001|x|1|2024|a|z\r\nr|01|F001|y|1|2024|a|z\r\n");
  for (const char* temporal : {"testdb.out", "testdb.db", "__db.testdb.db"}) {
    const std::string ajeno = raiz_ / (std::string("ajeno_") + temporal);
    EscribeArchivo(ajeno, "de otro programa\n");
    fs::create_symlink(ajeno, Prog(temporal));
  }
  EXPECT_EQ(Coa(nombre), kRuc + "001" + kBlancos34 + "Presenta duplicados \r");
  EXPECT_EQ(LeeArchivo(Errores("duplic_20600000005001.err")), "r|01|F001|y|1|2024|a|z\r\n");
  for (const char* temporal : {"testdb.out", "testdb.db", "__db.testdb.db"})
    EXPECT_EQ(LeeArchivo(raiz_ / (std::string("ajeno_") + temporal)), "de otro programa\n") << temporal;
  ProgramaLimpio();
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, CoaEnlaceEnUnTemporalSeQuitaSinSeguirlo, "symbolic and hard links")
#endif

// -------------------------------------------------------- ValidaIntegridad

// Lines of `padre` (CR LF lines) whose first n fields no line of `hijo` has.
std::string SinHijos(const std::string& padre, const std::string& hijo, size_t n) {
  auto clave = [n](const std::string& linea) {
    std::vector<std::string> f = Split(linea, "|");
    f.resize(std::min(f.size(), n));
    return Join(f, "|");
  };
  std::vector<std::string> claves;
  for (const std::string& l : Split(hijo, "\r\n")) claves.push_back(clave(l));
  std::string faltan;
  for (const std::string& l : Split(padre, "\r\n"))
    if (!l.empty() && std::find(claves.begin(), claves.end(), clave(l)) == claves.end()) faltan += l + "\r\n";
  return faltan;
}

#ifndef _WIN32
// The sample relations on the example set: every detail has its header, and
// relation 2 (comprobantes and medios de pago) holds both ways; relation 1
// reports the declarations without goods lines, if any.
TEST_F(DuplicadosTest, IntegridadDeLosEjemplos) {
  RequiereHerramientas();
  CopiaEjemplos("016");
  const std::string cwd = fs::current_path();
  const std::string sinMercancias =
      SinHijos(LeeArchivo(Origen(Nombre("001"))), LeeArchivo(Origen(Nombre("002"))), 6);
  EXPECT_EQ(Integridad(Nombre("005")), "");
  std::vector<std::string> reportes;
  if (!sinMercancias.empty()) {
    EXPECT_EQ(estado_.sIntegridad2,
              "Error en 20600000005001202411.01.txt Ver archivo de Mercanciasindetalle: msd1.txt\r");
    EXPECT_EQ(LeeArchivo(Errores("msd1.txt")), sinMercancias);
    reportes.push_back("msd1.txt");
  }
  for (int k : {1, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(estado_.Integridad(k), "") << k;
  EXPECT_EQ(Listado(Prog("Errores Encontrados")), reportes);
  EXPECT_EQ(estado_.listados, reportes);
  EXPECT_EQ(fs::current_path(), cwd);
  ProgramaLimpio();
  EXPECT_GE(ui_.eventos, 7);  // once per item
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, IntegridadDeLosEjemplos, "POSIX calls")
#endif

// With goods lines for the two declarations that lack them, the example set
// passes both relations.
TEST_F(DuplicadosTest, IntegridadDeLosEjemplosCompletos) {
  RequiereHerramientas();
  CopiaEjemplos("016");
  const std::string detalle = Origen(Nombre("002"));
  const std::string extra =
      "20600000005|01|004|0001302|0|118-2024-40-000512|DS-000900|DS-000910|0806100000|Uvas frescas de "
      "mesa|10.00|95.90\r\n"
      "20600000005|02|004|0001310|118-2024-10-000160|0|DS-000920|DS-000930|0804400000|Aguacates frescos "
      "variedad "
      "Hass|5000.00|12750.00\r\n";
  if (LeeArchivo(detalle).find(extra) == std::string::npos)
    EscribeArchivo(detalle, LeeArchivo(detalle) + extra);
  ASSERT_EQ(SinHijos(LeeArchivo(Origen(Nombre("001"))), LeeArchivo(detalle), 6), "");
  EXPECT_EQ(Integridad(Nombre("005")), "");
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(estado_.Integridad(k), "") << k;
  EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
  EXPECT_EQ(Duplicados(Nombre("002")), "");
}

struct CasoIntegridad {
  int relacion;  // 1-4
  int r;         // LeeBytes outcome
  int texto;     // sIntegridad number written, 0 = none
  const char* valor;
  std::vector<std::string> quedan;  // reports left
};

// Parent and child contents giving each outcome (keys: the first column).
const std::map<int, std::pair<std::string, std::string>> kContenidos = {
    {1, {"a|1\r\n", "a|x\r\nb|y\r\n"}},
    {2, {"a|1\r\nb|2\r\n", "a|x\r\n"}},
    {3, {"a|1\r\nb|2\r\n", "a|x\r\nc|z\r\n"}},
    {4, {"a|1\r\n", "a|x\r\na|y\r\n"}},
};

const CasoIntegridad kCasosIntegridad[] = {
    {1,
     1,
     1,
     "Error en H1202411.01.txt Ver archivo de DetallemercanciasinCabecera: dmsc1.txt\r",
     {"dmsc1.txt"}},
    {1, 2, 2, "Error en P1202411.01.txt Ver archivo de Mercanciasindetalle: msd1.txt\r", {"msd1.txt"}},
    {1,
     3,
     3,
     "Error en P1202411.01.txt y H1202411.01.txt Ver archivos \rDetalleMercanciaSinCabecera: dmsc1.txt y "
     "MercanciaSinDetalle: msd1.txt\r",
     {"dmsc1.txt", "msd1.txt"}},
    {1, 4, 3, "", {}},
    {2,
     1,
     4,
     "Error en H2202411.01.txt Ver archivo de Detallefacturasincabecera: dmsc2.txt\r",
     {"dmsc2.txt"}},
    {2, 2, 5, "Error en P2202411.01.txt Ver archivo FacturassinDetalle: msd2.txt\r", {"msd2.txt"}},
    {2,
     3,
     6,
     "Error en P2202411.01.txt y H2202411.01.txt Ver archivos \rDetallefacturasincabecera: dmsc2.txt y "
     "FacturassinDetalle: msd2.txt\r",
     {"dmsc2.txt", "msd2.txt"}},
    {2, 4, 6, "", {}},
    {3, 1, 7, "Error en H3202411.01.txt Ver archivo DetalleMediosinCabecera: dmsc3.txt\r", {"dmsc3.txt"}},
    {3, 2, 8, "", {}},  // headers without details are accepted
    {3, 3, 9, "Error en H3202411.01.txt Ver archivo DetalleMediosinCabecera: dmsc3.txt \r", {"dmsc3.txt"}},
    {3, 4, 9, "", {}},
    {4, 3, 0, "", {"dmsc4.txt", "msd4.txt"}},
};

class IntegridadPorResultado : public DuplicadosTest, public ::testing::WithParamInterface<CasoIntegridad> {};

TEST_P(IntegridadPorResultado, TextoYReportes) {
  RequiereHerramientas();
  const CasoIntegridad& c = GetParam();
  std::string tabla = "ES016001|6\r\n018|P9|H9|IR|x|1|1\r\n016|P9|H9|XX|x|1|1\r\n";
  for (int i = 1; i <= c.relacion; ++i) {
    const std::string n = std::to_string(i);
    tabla += "016|P" + n + "|H" + n + "|ir" + n + "|relacion " + n + "|1|1\r\n";
    const auto& [padre, hijo] = kContenidos.at(i == c.relacion ? c.r : 4);
    EscribeArchivo(Origen("P" + n + "202411.01.txt"), padre);
    EscribeArchivo(Origen("H" + n + "202411.01.txt"), hijo);
  }
  Tabla("004", tabla);
  for (int k = 1; k <= 9; ++k) estado_.Integridad(k) = "previo";
  EXPECT_EQ(Integridad("  " + kRuc + "005202411.01.txt  "), "");
  // An earlier relation that holds clears its "both" text (3, 6, 9).
  for (int k = 1; k <= 9; ++k) {
    const bool borrado = k % 3 == 0 && k / 3 < c.relacion;
    EXPECT_EQ(estado_.Integridad(k), k == c.texto ? c.valor : borrado ? "" : "previo") << k;
  }
  EXPECT_EQ(Listado(Prog("Errores Encontrados")), c.quedan);
  EXPECT_EQ(estado_.listados.size(), c.quedan.size());
  // Each recorded with the lines it holds.
  ASSERT_EQ(estado_.lineas.size(), estado_.listados.size());
  for (size_t k = 0; k < estado_.listados.size(); ++k)
    EXPECT_EQ(estado_.lineas[k],
              static_cast<int64_t>(Split(LeeArchivo(Errores(estado_.listados[k])), "\n").size() - 1))
        << estado_.listados[k];
  ProgramaLimpio();
}

INSTANTIATE_TEST_SUITE_P(Relaciones, IntegridadPorResultado, ::testing::ValuesIn(kCasosIntegridad),
                         [](const auto& info) {
                           return "Relacion" + std::to_string(info.param.relacion) + "Resultado" +
                                  std::to_string(info.param.r);
                         });

TEST_F(DuplicadosTest, IntegridadLosReportesGuardanLasLineas) {
  RequiereHerramientas();
  Tabla("004", "016|P|H|IR|x|2|2\r\n");
  EscribeArchivo(Origen("P202411.01.txt"), "a|1|p\r\nb|1|p\r\n");
  EscribeArchivo(Origen("H202411.01.txt"), "a|1|h\r\nc|1|h\r\na|1|i");
  Integridad(Nombre("001"));
  EXPECT_EQ(LeeArchivo(Errores("msd1.txt")), "b|1|p\r\n");
  EXPECT_EQ(LeeArchivo(Errores("dmsc1.txt")), "c|1|h\r\n");
  EXPECT_EQ(estado_.listados, (std::vector<std::string>{"msd1.txt", "dmsc1.txt"}));
  EXPECT_EQ(estado_.lineas, (std::vector<int64_t>{1, 1}));
  EXPECT_EQ(estado_.origenes.size(), 2u);
}

TEST_F(DuplicadosTest, IntegridadMasDeDiezRelacionesEsError9) {
  RequiereHerramientas();
  std::string tabla;
  for (int i = 1; i <= 11; ++i) tabla += "016|P|H|IR|x|1|1\r\n";
  Tabla("004", tabla);
  EscribeArchivo(Origen("P202411.01.txt"), "a|1\r\n");
  EscribeArchivo(Origen("H202411.01.txt"), "a|1\r\n");
  const RuntimeError e = ErrorDe([&] { Integridad(Nombre("001")); });
  EXPECT_EQ(e.Number(), 9);
  ProgramaLimpio();
}

TEST_F(DuplicadosTest, IntegridadColumnasClaveFueraDeRango) {
  EscribeArchivo(Origen("P202411.01.txt"), "a|1\r\n");
  EscribeArchivo(Origen("H202411.01.txt"), "a|1\r\n");
  struct Caso {
    const char* tabla;
    int error;
  };
  const Caso casos[] = {{"016|P|H|IR|x|10|1\r\n", 5},
                        {"016|P|H|IR|x|1|0\r\n", 5},
                        {"016|P|H|IR|x|uno|1\r\n", 13},
                        {"016|P|H|IR|x|1\r\n", 9}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabla);
    Tabla("004", c.tabla);
    const RuntimeError e = ErrorDe([&] { Integridad(Nombre("001")); });
    EXPECT_EQ(e.Number(), c.error);
    ProgramaLimpio();
  }
}

TEST_F(DuplicadosTest, IntegridadArchivoDelJuegoFaltante) {
  RequiereHerramientas();
  Tabla("004", "016|P|H|IR|x|1|1\r\n");
  EscribeArchivo(Origen("H202411.01.txt"), "a|1\r\n");
  const RuntimeError e = ErrorDe([&] { Integridad(Nombre("001")); });
  EXPECT_EQ(e.Number(), 53);
  EXPECT_NE(e.Description().find("No se encontró el archivo P202411.01.txt"), std::string::npos) << e.what();
  ProgramaLimpio();
}

// A set listed from several folders: the parent and the child of a relation
// are each read from where rutaDe places it, never from the origin folder.
TEST_F(DuplicadosTest, IntegridadPadreEHijoEnCarpetasDistintas) {
  RequiereHerramientas();
  Tabla("004", "016|P|H|IR|x|1|1\r\n");
  fs::create_directories(Origen("a"));
  fs::create_directories(Origen("b"));
  EscribeArchivo(Origen("a/P202411.01.txt"), "a|1\r\nb|1\r\n");
  EscribeArchivo(Origen("b/H202411.01.txt"), "a|1\r\nc|1\r\n");
  EscribeArchivo(Origen("P202411.01.txt"), "z|1\r\n");  // not the set's
  EscribeArchivo(Origen("H202411.01.txt"), "z|1\r\n");
  std::vector<std::string> pedidos;
  rutaDe_ = [&](const std::string& nombre) {
    pedidos.push_back(nombre);
    return Origen((nombre[0] == 'P' ? "a/" : "b/") + nombre);
  };
  EXPECT_EQ(Integridad(Nombre("001")), "");
  EXPECT_EQ(pedidos, (std::vector<std::string>{"P202411.01.txt", "H202411.01.txt"}));
  EXPECT_EQ(LeeArchivo(Errores("msd1.txt")), "b|1\r\n");
  EXPECT_EQ(LeeArchivo(Errores("dmsc1.txt")), "c|1\r\n");
  // The texts name the files, not their folders.
  EXPECT_EQ(estado_.sIntegridad3,
            "Error en P202411.01.txt y H202411.01.txt Ver archivos \rDetalleMercanciaSinCabecera: dmsc1.txt y "
            "MercanciaSinDetalle: msd1.txt\r");

  fs::remove(Origen("b/H202411.01.txt"));
  const RuntimeError e = ErrorDe([&] { Integridad(Nombre("001")); });
  EXPECT_EQ(e.Number(), 53);
  EXPECT_NE(e.Description().find("No se encontró el archivo H202411.01.txt"), std::string::npos) << e.what();
  ProgramaLimpio();
}

// A program folder that fills up: the step fails naming the file the
// library could not write and the cause, and leaves no database, no file
// Berkeley DB made one under and no listing. A new database of a small file
// takes two 4 KiB pages as it is made: with 0, 2 and 4 pages free the
// first, second and third cannot be made; with 120 the databases fit and
// the report of parents without child does not.
TEST_F(DuplicadosTest, IntegridadConLaCarpetaLlena) {
  RequiereHerramientas();
  Tabla("004", "016|P|H|IR|x|1|1\r\n");
  std::string padres;
  for (int i = 0; i < 20000; ++i) padres += "P" + std::to_string(i) + "|" + std::string(60, 'p') + "\r\n";
  EscribeArchivo(Origen("P202411.01.txt"), padres);
  EscribeArchivo(Origen("H202411.01.txt"), "P1|h\r\n");
  // The set is read and the library bound while there is room.
  EXPECT_EQ(Integridad(Nombre("001")), "");
  fs::remove(Errores("msd1.txt"));
  auto m = test::Montaje::Pequeno(prog_, test::Ocupado(prog_) + (4 << 20));
  ZEV_EXIGE_MONTAJE(m);
  fs::create_directory(Prog("Errores Encontrados"));
  const std::pair<size_t, std::string> casos[] = {{0, Prog("kmxpadre.db")},
                                                  {2, Prog("kmxhijo.db")},
                                                  {4, Prog("kmxhijo2.db")},
                                                  {120, Errores("msd1.txt")}};
  for (const auto& [libres, archivo] : casos) {
    SCOPED_TRACE(libres);
    ASSERT_TRUE(m.Llena(Prog("relleno"), libres));
    const RuntimeError e = ErrorDe([&] { Integridad(Nombre("001")); });
    EXPECT_EQ(e.Number(), 61);
    EXPECT_EQ(e.Description(), "No se pudo escribir el archivo '" + archivo + "': Disco lleno.");
    fs::remove(Prog("relleno"));
    EXPECT_TRUE(Listado(Prog("Errores Encontrados")).empty());
    EXPECT_TRUE(estado_.listados.empty());
    ProgramaLimpio();
  }
}

// How the program takes a library that tells a failure of the system
// (RovCheckFalla), through a stand-in for it: one that failed after writing
// a report that matches its answer is still a check that failed (61 naming
// its database, no listing left or recorded); one that failed reading its
// input names the data file it was fed, as a read (57), not the path it
// read it through.
TEST_F(DuplicadosTest, IntegridadFallaQueDiceLaBiblioteca) {
  Tabla("004", "016|P|H|IR|x|1|1\r\n");
  EscribeArchivo(Origen("P202411.01.txt"), "P1|p\r\n");
  EscribeArchivo(Origen("H202411.01.txt"), "H1|x\r\n");
  fs::remove(Prog(kRovelink));
  fs::copy_file(ZEV_ROVELINK_PRUEBA, Prog(kRovelink));
  struct Caso {
    const char* caso;
    int numero;
    std::string texto;
  };
  const Caso casos[] = {
      {"listado", 61, "No se pudo escribir el archivo '" + Prog("kmxhijo2.db") + "': Disco lleno."},
      {"lectura", 57,
       "No se pudo leer el archivo '" + Origen("P202411.01.txt") + "': " + DescripcionErrorVB(57) + "."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    ::setenv("ZEV_ROVELINK_PRUEBA", c.caso, 1);
    const RuntimeError e = ErrorDe([&] { Integridad(Nombre("001")); });
    ::unsetenv("ZEV_ROVELINK_PRUEBA");
    EXPECT_EQ(e.Number(), c.numero) << e.what();
    EXPECT_EQ(e.Description(), c.texto);
    EXPECT_EQ(Listado(Prog("Errores Encontrados")), std::vector<std::string>{});
    EXPECT_TRUE(estado_.listados.empty());
  }
  // The same report without a failure is the check's.
  ::setenv("ZEV_ROVELINK_PRUEBA", "reporte", 1);
  Integridad(Nombre("001"));
  ::unsetenv("ZEV_ROVELINK_PRUEBA");
  EXPECT_EQ(Listado(Prog("Errores Encontrados")), std::vector<std::string>{"dmsc1.txt"});
  EXPECT_EQ(LeeArchivo(Errores("dmsc1.txt")), "H1|x\r\n");
}

TEST_F(DuplicadosTest, IntegridadSinBibliotecaEsErrorClaro) {
  Tabla("004", "016|P|H|IR|x|1|1\r\n");
  EscribeArchivo(Origen("P202411.01.txt"), "a|1\r\n");
  EscribeArchivo(Origen("H202411.01.txt"), "a|1\r\n");
  fs::remove(Prog(kRovelink));
  const RuntimeError e = ErrorDe([&] { Integridad(Nombre("001")); });
  EXPECT_EQ(e.Description(),
            "No se pudo verificar la integridad de los archivos. No se pudo cargar la biblioteca " +
                Prog(kRovelink) + ": " + DescripcionErrorVB(53))
      << e.what();
  ProgramaLimpio();
}

// Bound once: a later check works although the file is gone.
TEST_F(DuplicadosTest, IntegridadEnlazaUnaVez) {
  RequiereHerramientas();
  Tabla("004", "016|P|H|IR|x|1|1\r\n");
  EscribeArchivo(Origen("P202411.01.txt"), "a|1\r\n");
  EscribeArchivo(Origen("H202411.01.txt"), "b|1\r\n");
  Integridad(Nombre("001"));
  ASSERT_TRUE(estado_.rovelink);
#ifndef _WIN32
  fs::remove(Prog(kRovelink));
#else
  // Windows keeps the file of a loaded library: it can be renamed, not removed.
  fs::rename(Prog(kRovelink), Prog("otra.dll"));
#endif
  estado_.Limpia();
  Integridad(Nombre("001"));
  EXPECT_EQ(estado_.sIntegridad3.substr(0, 8), "Error en");
}

TEST_F(DuplicadosTest, IntegridadSinRelacionesDeLaFuente) {
  Tabla("004", "ES016001|6\r\n018|P|H|IR|x|1|1\r\n");
  fs::remove(Prog(kRovelink));  // never needed
  EXPECT_EQ(Integridad(Nombre("001")), "");
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(estado_.Integridad(k), "");
  ProgramaLimpio();
}

#ifndef _WIN32
// The library's databases, made in the program folder: anything but a file
// or a link at one of their names stops the check before the library is
// called, naming it, and stays; no report is left.
TEST_F(DuplicadosTest, IntegridadBaseQueNoEsArchivo) {
  RequiereHerramientas();
  CopiaEjemplos("016");
  const std::string cwd = fs::current_path();
  for (const char* base : {"kmxpadre.db", "kmxhijo.db", "kmxhijo2.db", "__db.kmxpadre.db", "__db.kmxhijo.db",
                           "__db.kmxhijo2.db"}) {
    SCOPED_TRACE(base);
    ASSERT_EQ(::mkfifo(Prog(base).c_str(), 0644), 0);
    // A FIFO waited on for ever: the case fails past its deadline, alone, in
    // a process of its own.
    EnProcesoPropio(60, [&] {
      const RuntimeError e = ErrorDe([&] { Integridad(Nombre("005")); });
      EXPECT_EQ(e.Number(), 75);
      EXPECT_EQ(e.Description(), TextoTemporal(Prog(base)));
    });
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Prog(base))));
    fs::remove(Prog(base));
    EXPECT_EQ(Listado(Prog("Errores Encontrados")), std::vector<std::string>{});
    EXPECT_EQ(fs::current_path(), cwd);
    ProgramaLimpio();
  }
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, IntegridadBaseQueNoEsArchivo, "FIFOs, sockets and devices in a folder")
#endif

#ifndef _WIN32
// A link at a database's name goes, never followed: the file it names is
// not made a database.
TEST_F(DuplicadosTest, IntegridadEnlaceEnUnaBaseSeQuitaSinSeguirlo) {
  RequiereHerramientas();
  CopiaEjemplos("016");
  for (const char* base : {"kmxpadre.db", "kmxhijo.db", "kmxhijo2.db"}) {
    const std::string ajeno = raiz_ / (std::string("ajeno_") + base);
    EscribeArchivo(ajeno, "de otro programa\n");
    fs::create_symlink(ajeno, Prog(base));
  }
  EXPECT_EQ(Integridad(Nombre("005")), "");
  for (const char* base : {"kmxpadre.db", "kmxhijo.db", "kmxhijo2.db"})
    EXPECT_EQ(LeeArchivo(raiz_ / (std::string("ajeno_") + base)), "de otro programa\n") << base;
  ProgramaLimpio();
}
#else
ZEV_SOLO_POSIX_F(DuplicadosTest, IntegridadEnlaceEnUnaBaseSeQuitaSinSeguirlo, "symbolic and hard links")
#endif

}  // namespace
}  // namespace zev
