#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/duplicado.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/descriptores.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/marca.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

using test::CambioEnLectura;
using test::DirTemporal;
using test::Ejecuta;
using test::ErrorDe;
using test::Escribe;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;

// Descriptors open in this process.
size_t Descriptores() { return test::DescriptoresAbiertos(); }

// Weak hashes: every key collides, or keys of one length do.
uint64_t HashConstante(std::string_view) { return 7; }
uint64_t HashPorLongitud(std::string_view k) { return k.size() % 3; }

struct Modo {
  const char* nombre;
  OpcionesDuplicado opciones;
};

// `opciones` with the file read through `lector`.
OpcionesDuplicado Con(OpcionesDuplicado opciones, const Lector& lector) {
  opciones.lector = &lector;
  return opciones;
}

// The in-memory path, the path through temporary files (a few values per
// run, runs merged two at a time in several passes) and forced collisions.
const Modo kModos[] = {
    {"EnMemoria", {}},
    {"EnDisco", {64, nullptr}},
    {"HashConstante", {size_t{12} << 20, HashConstante}},
    {"HashConstanteEnDisco", {64, HashConstante}},
    {"HashPorLongitudEnDisco", {200, HashPorLongitud}},
};

class ValidaDuplicadoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::mkdir(Temporales().c_str(), 0755), 0); }

  std::string Entrada(const std::string& contenido) {
    EscribeArchivo(dir_ / "datos.txt", contenido);
    return dir_ / "datos.txt";
  }
  std::string Reporte() const { return dir_ / "datos.txterr"; }
  bool HayReporte() const { return ExisteArchivo(Reporte()); }
  std::string Temporales() const { return dir_ / "prog"; }

  // The check on the file at `p`, or with `leida` on it open (its position
  // moved, which the check neither uses nor changes); afterwards, whichever
  // way it ended, no temporary file is left and no descriptor stays open.
  template <class Columnas>
  int32_t Valida(const std::string& p, const Columnas& columnas, const std::string& reporte,
                 const OpcionesDuplicado& opciones = {}, Marca* leida = nullptr) {
    const size_t antes = Descriptores();
    struct Comprueba {
      const ValidaDuplicadoTest& t;
      size_t antes;
      ~Comprueba() {
        EXPECT_TRUE(Listado(t.Temporales()).empty());
        EXPECT_EQ(Descriptores(), antes);
      }
    } comprueba{*this, antes};
    if (leida == nullptr) return ValidaDuplicado(p, p + "db", columnas, reporte, Temporales(), opciones);
    const CierraFd in(::open(p.c_str(), O_RDONLY));
    EXPECT_GE(in.fd, 0);
    EXPECT_EQ(::lseek(in.fd, 1, SEEK_SET), 1);
    struct Posicion {
      int fd;
      ~Posicion() { EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 1); }
    } posicion{in.fd};
    return ValidaDuplicado(in.fd, p, p + "db", columnas, reporte, Temporales(), *leida, opciones);
  }

  DirTemporal dir_;
};

std::string NombreCaso(const char* caso, const Modo& modo) { return std::string(caso) + "_" + modo.nombre; }

struct CasoColumnas {
  const char* nombre;
  const char* contenido;
  int32_t columnas;
  int32_t esperado;
  const char* reporte;
};

// Key = the first n fields; lines are reported exactly as read.
const CasoColumnas kCasosColumnas[] = {
    {"SinDuplicados", "1|a|x\r\n2|a|x\r\n3|a|x\r\n", 1, 0, ""},
    {"ClaveDeUnaColumna", "1|a|x\r\n2|b|y\r\n1|c|z\r\n", 1, 1, "1|c|z\r\n"},
    {"CamposDespuesDeLaClaveNoCuentan", "1|a|x\r\n1|a|y\r\n1|b|x\r\n", 2, 1, "1|a|y\r\n"},
    {"TresIgualesDanDos", "k|1\r\nk|2\r\nk|3\r\n", 1, 2, "k|2\r\nk|3\r\n"},
    {"RepetidasTrasOtraClave", "a|1\r\nb|1\r\nc|1\r\nb|2\r\nc|2\r\nb|3\r\n", 1, 3, "b|2\r\nc|2\r\nb|3\r\n"},
    {"FinesDeLineaMezcladosSeEscribenComoSeLeyeron", "k|1\nk|2\r\nk|3\n", 1, 2, "k|2\r\nk|3\n"},
    {"UltimaLineaSinFin", "k|1\r\nk|2", 1, 1, "k|2"},
    {"LineasEnBlancoNoSonClaves", "\r\n\r\nk|1\r\n\n", 1, 0, ""},
    {"MenosCamposQueLaClave", "a|b\r\na|b|c\r\na|b\r\n", 3, 1, "a|b\r\n"},
    {"CampoVacioEnLaClave", "|x|1\r\n|x|2\r\nx||3\r\n", 2, 1, "|x|2\r\n"},
    {"ClaveDeTodaLaLinea", "a|1\r\na|2\r\na|1\n", 0, 1, "a|1\n"},
    {"RetornoSueltoQuedaEnLaLinea", "a\rb|1\r\na|1\r\na\rb|2\r\n", 1, 1, "a\rb|2\r\n"},
    {"BytesCp1252",
     "\xD1"
     "and\xFA"
     "|1\r\n\xD1"
     "and\xFA"
     "|2\r\n",
     1, 1,
     "\xD1"
     "and\xFA"
     "|2\r\n"},
};

class PorColumnas : public ValidaDuplicadoTest,
                    public ::testing::WithParamInterface<std::tuple<CasoColumnas, Modo>> {};

TEST_P(PorColumnas, ReportaLasLineasRepetidas) {
  const auto& [c, modo] = GetParam();
  const std::string p = Entrada(c.contenido);
  EXPECT_EQ(Valida(p, c.columnas, Reporte(), modo.opciones), c.esperado);
  EXPECT_EQ(LeeArchivo(Reporte()), c.reporte);
  EXPECT_EQ(LeeArchivo(p), c.contenido);  // the input is never changed
  EXPECT_FALSE(ExisteArchivo(p + "db"));  // nothing is made at the scratch path
  Marca leida;
  EXPECT_EQ(Valida(p, c.columnas, Reporte(), modo.opciones, &leida), c.esperado);
  EXPECT_EQ(LeeArchivo(Reporte()), c.reporte);
  EXPECT_EQ(leida, test::MarcaDe(c.contenido));
}

INSTANTIATE_TEST_SUITE_P(Columnas, PorColumnas,
                         ::testing::Combine(::testing::ValuesIn(kCasosColumnas), ::testing::ValuesIn(kModos)),
                         [](const auto& info) {
                           return NombreCaso(std::get<0>(info.param).nombre, std::get<1>(info.param));
                         });

struct CasoNombradas {
  const char* nombre;
  const char* contenido;
  std::vector<int> columnas;
  int32_t esperado;
  const char* reporte;
};

const CasoNombradas kCasosNombradas[] = {
    {"ColumnasSalteadas", "1|a|x|p\r\n2|a|y|p\r\n3|a|x|p\r\n", {1, 2}, 1, "3|a|x|p\r\n"},
    {"OrdenDeLaLista", "a|b|1\r\nb|a|2\r\n", {1, 0}, 0, ""},
    {"CampoAusenteNoEsCampoVacio", "a\r\na|\r\na\r\n", {0, 1}, 1, "a\r\n"},
    {"UltimoCampoSinSeparador", "1|k\r\n2|k\r\n", {1}, 1, "2|k\r\n"},
    {"ListaVaciaTomaLaLinea", "a|1\r\na|1\r\n", {}, 1, "a|1\r\n"},
};

class PorNombre : public ValidaDuplicadoTest,
                  public ::testing::WithParamInterface<std::tuple<CasoNombradas, Modo>> {};

TEST_P(PorNombre, ReportaLasLineasRepetidas) {
  const auto& [c, modo] = GetParam();
  const std::string p = Entrada(c.contenido);
  EXPECT_EQ(Valida(p, c.columnas, Reporte(), modo.opciones), c.esperado);
  EXPECT_EQ(LeeArchivo(Reporte()), c.reporte);
}

INSTANTIATE_TEST_SUITE_P(Nombradas, PorNombre,
                         ::testing::Combine(::testing::ValuesIn(kCasosNombradas),
                                            ::testing::ValuesIn(kModos)),
                         [](const auto& info) {
                           return NombreCaso(std::get<0>(info.param).nombre, std::get<1>(info.param));
                         });

TEST_F(ValidaDuplicadoTest, ElReporteSiempreSeCreaYReemplazaAlAnterior) {
  EscribeArchivo(Reporte(), "viejo\r\n");
  const std::string p = Entrada("a|1\r\nb|2\r\n");
  EXPECT_EQ(Valida(p, 1, Reporte()), 0);
  EXPECT_EQ(LeeArchivo(Reporte()), "");

  const std::string vacio = Entrada("");
  EXPECT_EQ(Valida(vacio, 1, Reporte()), 0);
  EXPECT_TRUE(ExisteArchivo(Reporte()));
}

// A call that raises leaves no report, not even one of an earlier call.
TEST_F(ValidaDuplicadoTest, EntradaFaltanteEsErrorDeArchivoYNoDejaReporte) {
  EscribeArchivo(Reporte(), "viejo\r\n");
  EXPECT_EQ(ErrorDe([&] { Valida(dir_ / "no.txt", 1, Reporte()); }).Number(), 53);
  EXPECT_FALSE(HayReporte());
}

TEST_F(ValidaDuplicadoTest, CarpetaDelReporteFaltanteEsError) {
  const std::string p = Entrada("a|1\r\n");
  EXPECT_EQ(ErrorDe([&] { Valida(p, 1, dir_ / "no/rep.err"); }).Number(), 76);  // the folder is missing
}

// Checked before any line is read, whatever the file's size: no report is
// left and the error names the folder.
TEST_F(ValidaDuplicadoTest, CarpetaTemporalFaltanteEsErrorDeRuta) {
  const std::string p = Entrada("a|1\r\na|2\r\n");
  for (const std::string& carpeta : {dir_ / "no", p}) {
    SCOPED_TRACE(carpeta);
    const size_t antes = Descriptores();
    const RuntimeError e = ErrorDe([&] { ValidaDuplicado(p, p + "db", 1, Reporte(), carpeta); });
    EXPECT_EQ(e.Number(), 76);
    EXPECT_NE(e.Description().find(carpeta), std::string::npos) << e.Description();
    EXPECT_FALSE(HayReporte());
    EXPECT_EQ(Descriptores(), antes);
  }
  EXPECT_EQ(LeeArchivo(p), "a|1\r\na|2\r\n");
}

// A report that cannot be written (a full disk) fails after the keys went
// through temporary files; no temporary is left, nor any piece of the
// report, nor the report of an earlier call.
TEST_F(ValidaDuplicadoTest, ReporteQueNoSePuedeEscribirNoDejaTemporales) {
  std::string contenido;
  for (int k = 0; k < 200; ++k) contenido += "k" + std::to_string(k % 50) + "|" + std::to_string(k) + "\r\n";
  const std::string p = Entrada(contenido);
  const std::string carpeta = dir_ / "lleno";
  ASSERT_EQ(::mkdir(carpeta.c_str(), 0755), 0);
  const std::string reporte = carpeta + "/datos.txterr";
  const std::string relleno = carpeta + "/relleno";
  auto m = test::Montaje::Pequeno(carpeta, 64 * 1024);
  ZEV_EXIGE_MONTAJE(m);
  for (const Modo& modo : kModos) {
    SCOPED_TRACE(modo.nombre);
    EscribeArchivo(reporte, "viejo\r\n");
    ASSERT_TRUE(m.Llena(relleno));
    EXPECT_EQ(ErrorDe([&] { Valida(p, 1, reporte, modo.opciones); }).Number(), 61);
    EXPECT_EQ(Listado(carpeta), std::vector<std::string>{"relleno"});
    ASSERT_EQ(::unlink(relleno.c_str()), 0);
  }
}

#ifndef _WIN32
TEST_F(ValidaDuplicadoTest, ElReporteNuncaPisaLaEntrada) {
  const std::string p = Entrada("a|1\r\na|2\r\n");
  const std::string enlace = dir_ / "enlace.txt", duro = dir_ / "duro.txt";
  ASSERT_EQ(::symlink(p.c_str(), enlace.c_str()), 0);
  ASSERT_EQ(::link(p.c_str(), duro.c_str()), 0);
  Marca leida;
  for (const std::string& reporte : {enlace, duro, p}) {
    SCOPED_TRACE(reporte);
    EXPECT_THROW(Valida(p, 1, reporte), RuntimeError);
    EXPECT_THROW(Valida(p, 1, reporte, {}, &leida), RuntimeError);
  }
  // The open file is the one refused, whatever `archivo` names.
  const CierraFd in(::open(p.c_str(), O_RDONLY));
  EXPECT_THROW(ValidaDuplicado(in.fd, dir_ / "otro.txt", "db", 1, duro, Temporales(), leida), RuntimeError);
  EXPECT_EQ(LeeArchivo(p), "a|1\r\na|2\r\n");
}
#else
ZEV_SOLO_POSIX_F(ValidaDuplicadoTest, ElReporteNuncaPisaLaEntrada, "symbolic and hard links")
#endif

#ifndef _WIN32
// The report takes its name by replacing what has it: a name that holds no
// file (here a pipe; a device alike) is refused and left as it is.
TEST_F(ValidaDuplicadoTest, ElReporteNuncaReemplazaLoQueNoEsArchivo) {
  const std::string p = Entrada("a|1\r\na|2\r\n");
  const std::string tubo = dir_ / "tubo";
  ASSERT_EQ(::mkfifo(tubo.c_str(), 0644), 0);
  Marca leida;
  EXPECT_EQ(ErrorDe([&] { Valida(p, 1, tubo); }).Number(), 75);
  EXPECT_EQ(ErrorDe([&] { Valida(p, 1, tubo, {}, &leida); }).Number(), 75);
  EXPECT_EQ(ErrorDe([&] { Valida(dir_ / "no.txt", 1, tubo); }).Number(), 75);
  struct stat st {};
  ASSERT_EQ(::lstat(tubo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#else
ZEV_SOLO_POSIX_F(ValidaDuplicadoTest, ElReporteNuncaReemplazaLoQueNoEsArchivo,
                 "FIFOs, sockets and devices in a folder")
#endif

#ifndef _WIN32
// Something put at the report's name while the check runs (here a FIFO)
// fails the naming of the report, and what a failed call removes at that
// name is a report alone: the FIFO stays.
TEST_F(ValidaDuplicadoTest, LoQueOcupaElNombreDelReporteDuranteLaRevisionQueda) {
  const std::string p = Entrada("a|1\r\na|2\r\n");
  bool hecho = false;
  const test::LectorVigilado vigilado([&](int) {
    if (!std::exchange(hecho, true)) {
      EXPECT_EQ(::mkfifo(Reporte().c_str(), 0644), 0);
    }
  });
  EXPECT_EQ(ErrorDe([&] { Valida(p, 1, Reporte(), Con({}, vigilado)); }).Number(), 75);
  EXPECT_TRUE(hecho);
  struct stat st {};
  ASSERT_EQ(::lstat(Reporte().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#else
ZEV_SOLO_POSIX_F(ValidaDuplicadoTest, LoQueOcupaElNombreDelReporteDuranteLaRevisionQueda,
                 "FIFOs, sockets and devices in a folder")
#endif

// Many lines across the 1 MiB read blocks: every key k appears at lines k,
// k + n and (for even k) k + 2n. With 64 KiB, the keys go through about
// seventy runs, merged in several passes, and the reported lines through
// runs of their own.
TEST_F(ValidaDuplicadoTest, ArchivoGrandeCuentaCadaRepeticion) {
  const int n = 60000;
  std::string contenido, esperado;
  auto linea = [](int k, int vuelta) {
    return "20600000005|" + std::to_string(k) + "|" + std::string(static_cast<size_t>(k % 37), 'x') + "|v" +
           std::to_string(vuelta) + "\r\n";
  };
  for (int k = 0; k < n; ++k) contenido += linea(k, 0);
  for (int k = 0; k < n; ++k) {
    contenido += linea(k, 1);
    esperado += linea(k, 1);
  }
  for (int k = 0; k < n; k += 2) {
    contenido += linea(k, 2);
    esperado += linea(k, 2);
  }
  ASSERT_GT(contenido.size(), 3u << 20);
  const std::string p = Entrada(contenido);
  for (const size_t memoria : {size_t{12} << 20, size_t{64} << 10}) {
    SCOPED_TRACE(memoria);
    EXPECT_EQ(Valida(p, 3, Reporte(), {memoria, nullptr}), n + n / 2);
    EXPECT_TRUE(LeeArchivo(Reporte()) == esperado);  // a line diff of megabytes would not fit in memory
  }
}

// One key thousands of times among other keys (and, with the constant
// hash, among lines whose keys differ but collide).
TEST_F(ValidaDuplicadoTest, MilesDeCopiasDeUnaClave) {
  std::string contenido, esperado;
  for (int i = 0; i < 4000; ++i) {
    const std::string copia = "20600000005|001|" + std::to_string(i) + "\r\n";
    contenido += copia;
    if (i > 0) esperado += copia;
    if (i % 100 == 0) contenido += "20600000005|" + std::to_string(1000 + i) + "|x\r\n";
  }
  const std::string p = Entrada(contenido);
  for (const Modo& modo : kModos) {
    SCOPED_TRACE(modo.nombre);
    EXPECT_EQ(Valida(p, 2, Reporte(), modo.opciones), 3999);
    EXPECT_TRUE(LeeArchivo(Reporte()) == esperado);
  }
}

// A line longer than a read block, and than the windows lines are read
// again through, is one line.
TEST_F(ValidaDuplicadoTest, LineaMasLargaQueUnBloque) {
  const std::string larga = "k|" + std::string(3u << 20, 'z');
  const std::string p = Entrada(larga + "\r\nk|" + std::string(3u << 20, 'z') + "\r\nk|\r\n" + larga);
  for (const Modo& modo : kModos) {
    SCOPED_TRACE(modo.nombre);
    EXPECT_EQ(Valida(p, 2, Reporte(), modo.opciones), 2);
    EXPECT_TRUE(LeeArchivo(Reporte()) == larga + "\r\n" + larga);
  }
}

// A line whose text is longer than any record's (kLineaMaxima) is none:
// read past, never held whole, keyed nor reported, wherever it stands (one
// past the limit by a CR that is not its end too); the lines around it, and
// one of the limit itself, are checked as ever.
TEST_F(ValidaDuplicadoTest, LineaMasLargaQueCualquierRegistro) {
  const std::string limite = "k|" + std::string(kLineaMaxima - 2, 'z');
  const std::string p =
      Entrada("k|a\r\n" + limite + "\r\n" + limite + "\r\r\n" + limite + "yy\nk|b\r\n" + limite + "\r");
  for (const Modo& modo : kModos) {
    SCOPED_TRACE(modo.nombre);
    EXPECT_EQ(Valida(p, 1, Reporte(), modo.opciones), 2);
    EXPECT_TRUE(LeeArchivo(Reporte()) == limite + "\r\nk|b\r\n");
  }
}

// Calls on several threads at once, each spilling to the same folder and
// taking its own digest.
TEST_F(ValidaDuplicadoTest, VariasLlamadasALaVez) {
  constexpr int kHilos = 4;
  std::string esperado;
  std::string contenido;
  for (int k = 0; k < 3000; ++k) {
    const std::string linea = "c" + std::to_string(k % 1000) + "|" + std::to_string(k) + "\r\n";
    contenido += linea;
    if (k >= 1000) esperado += linea;
  }
  std::vector<std::string> entradas;
  for (int h = 0; h < kHilos; ++h) {
    entradas.push_back(dir_ / ("d" + std::to_string(h) + ".txt"));
    EscribeArchivo(entradas.back(), contenido);
  }
  std::vector<int32_t> cuentas(kHilos, -1);
  std::vector<Marca> marcas(kHilos);
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h)
    hilos.emplace_back([&, h] {
      const std::string& p = entradas[static_cast<size_t>(h)];
      const CierraFd in(::open(p.c_str(), O_RDONLY));
      try {
        cuentas[static_cast<size_t>(h)] = ValidaDuplicado(in.fd, p, p + "db", 1, p + "err", Temporales(),
                                                          marcas[static_cast<size_t>(h)], {256, nullptr});
      } catch (const RuntimeError&) {
        cuentas[static_cast<size_t>(h)] = -2;
      }
    });
  for (std::thread& t : hilos) t.join();
  const Marca marca = test::MarcaDe(contenido);
  for (int h = 0; h < kHilos; ++h) {
    EXPECT_EQ(cuentas[static_cast<size_t>(h)], 2000);
    EXPECT_EQ(LeeArchivo(entradas[static_cast<size_t>(h)] + "err"), esperado);
    EXPECT_EQ(marcas[static_cast<size_t>(h)], marca);
  }
  EXPECT_TRUE(Listado(Temporales()).empty());
}

// The tag of the one full reading is the file's, whichever way the keys are
// sorted.
TEST_F(ValidaDuplicadoTest, MarcaEsLaDeLaLectura) {
  std::string grande;  // lines across the 1 MiB read blocks, many repeated
  for (int k = 0; grande.size() < (5u << 20) + 321; ++k)
    grande += "k" + std::to_string(k % 30000) + "|" + std::string(static_cast<size_t>(k % 97), 'y') + "\r\n";
  const struct {
    const char* nombre;
    std::string contenido;
  } casos[] = {
      {"Vacio", ""},
      {"SinFinDeLinea", "k|1\r\nk|2"},
      {"SoloFinesDeLinea", "\r\n\n\r\n"},
      {"VariosMiB", grande},
  };
  for (const auto& c : casos) {
    const std::string p = Entrada(c.contenido);
    for (const size_t memoria : {size_t{12} << 20, size_t{64} << 10}) {
      SCOPED_TRACE(std::string(c.nombre) + " " + std::to_string(memoria));
      Marca marca = test::MarcaDe("previa");
      Valida(p, 1, Reporte(), {memoria, nullptr}, &marca);
      EXPECT_EQ(marca, test::MarcaDe(c.contenido));
    }
  }
}

struct CasoCambio {
  const char* nombre;
  int lectura;  // counted from 1; from the end when < 1 (0: the last)
  uint64_t desde;
  const char* bytes;
  bool seVe;
};

// "a|1 b|1 a|2 c|1 b|2 a|3", keyed by the first field: a|2, b|2 and a|3
// repeat. Reads 1 and 2 are the full reading (the data, then its end), 3
// and 4 the lines read again for their keys, the last the repeated lines
// for the report.
constexpr const char* kSeisLineas = "a|1\r\nb|1\r\na|2\r\nc|1\r\nb|2\r\na|3\r\n";
const CasoCambio kCasosCambio[] = {
    {"ClaveDeLaPrimeraDeSuHash", 3, 0, "x", true},
    {"ClaveDeUnaRepetida", 3, 25, "x", true},
    {"ClaveDeLaUltimaRepetidaMientrasSeRelee", 4, 25, "x", true},
    {"RestoDeUnaRepetidaAntesDelReporte", 0, 27, "9", true},
    {"FinDeLineaMovidoAntesDelReporte", 0, 12, "\n", true},
    {"LineaRepetidaBorradaAntesDelReporte", 0, 20, "\r\n\r\n\r", true},
    // The report holds the repeated lines as the full reading found them,
    // however little changed since and whenever.
    {"RetornoDeUnaRepetidaAntesDeReleerSuClave", 3, 13, " ", true},
    {"RetornoDeUnaRepetidaAntesDelReporte", 0, 13, " ", true},
    // Not read again: the result is that of the full reading, whose digest
    // the caller compares.
    {"LineaSinRepetirQueSeVuelveRepetida", 3, 15, "a", false},
    {"LineaAnteriorALaPrimeraReportada", 0, 0, "x", false},
    {"LineaAgregadaAlFinal", 3, 30, "a|4\r\n", false},
};

class PorCambio : public ValidaDuplicadoTest,
                  public ::testing::WithParamInterface<std::tuple<CasoCambio, Modo>> {};

TEST_P(PorCambio, UnaRelecturaDistintaEsArchivoCambiado) {
  const auto& [c, modo] = GetParam();
  const std::string p = Entrada(kSeisLineas);
  int lecturas = 0;
  {
    const CambioEnLectura cuenta(p, -1, Escribe(""));
    ASSERT_EQ(Valida(p, 1, Reporte(), Con(modo.opciones, cuenta)), 3);
    lecturas = cuenta.Lecturas();
  }
  ASSERT_EQ(lecturas, 5);

  const Marca previa = test::MarcaDe("previa");
  Marca marca = previa;
  const CambioEnLectura cambio(p, c.lectura > 0 ? c.lectura : lecturas + c.lectura,
                               Escribe(c.bytes, static_cast<long>(c.desde)));
  if (c.seVe) {
    try {
      Valida(p, 1, Reporte(), Con(modo.opciones, cambio), &marca);
      ADD_FAILURE() << "sin error";
    } catch (const ArchivoCambiado& e) {
      EXPECT_EQ(e.Ruta(), p);
      EXPECT_EQ(e.Number(), 75);
    }
    EXPECT_FALSE(HayReporte());  // nor the one the counting call left
    EXPECT_EQ(marca, previa);
  } else {
    EXPECT_EQ(Valida(p, 1, Reporte(), Con(modo.opciones, cambio), &marca), 3);
    EXPECT_EQ(LeeArchivo(Reporte()), "a|2\r\nb|2\r\na|3\r\n");
    EXPECT_EQ(marca, test::MarcaDe(kSeisLineas));
  }
  EXPECT_TRUE(cambio.Hecho());
  EXPECT_NE(LeeArchivo(p), kSeisLineas);
}

// Weak hashes see no change of a key, so only the standard one is used here.
const Modo kModosCambio[] = {kModos[0], kModos[1]};

INSTANTIATE_TEST_SUITE_P(Cambios, PorCambio,
                         ::testing::Combine(::testing::ValuesIn(kCasosCambio),
                                            ::testing::ValuesIn(kModosCambio)),
                         [](const auto& info) {
                           return NombreCaso(std::get<0>(info.param).nombre, std::get<1>(info.param));
                         });

// Keys whose hashes all collide cannot prove themselves by their hash when
// read again: a line that took a repeated key after the full reading would
// go into the report, and is caught there.
TEST_F(ValidaDuplicadoTest, LineaQueTomaUnaClaveRepetidaConHashDebil) {
  const std::string p = Entrada(kSeisLineas);
  const OpcionesDuplicado debil{size_t{12} << 20, HashPorLongitud};
  int lecturas = 0;
  {
    const CambioEnLectura cuenta(p, -1, Escribe(""));
    ASSERT_EQ(Valida(p, 1, Reporte(), Con(debil, cuenta)), 3);
    lecturas = cuenta.Lecturas();
  }
  ASSERT_EQ(lecturas, 5);
  const CambioEnLectura cambio(p, 3, Escribe("a", 15));  // "c|1" becomes "a|1"
  EXPECT_EQ(ErrorDe([&] { Valida(p, 1, Reporte(), Con(debil, cambio)); }).Number(), 75);
  EXPECT_TRUE(cambio.Hecho());
  EXPECT_FALSE(HayReporte());
}

// Under a hash that puts every key of one letter together, each line after
// the first is read again for its key. A line replaced meanwhile by one
// whose key has the same hash, but other bytes, is caught: the first line
// of the hash (which would leave a|2 and a|3 unreported), a repeated line
// that would no longer repeat, a line that repeats nothing.
TEST_F(ValidaDuplicadoTest, LineaReemplazadaPorOtraDelMismoHashDeClave) {
  const struct {
    const char* nombre;
    long desde;
  } casos[] = {{"PrimeraDeSuHash", 0}, {"RepetidaQueDejaDeRepetir", 20}, {"SinRepetir", 15}};
  const std::string p = Entrada(kSeisLineas);
  for (const Modo& modo : {kModos[2], kModos[3], kModos[4]}) {
    for (const auto& c : casos) {
      SCOPED_TRACE(NombreCaso(c.nombre, modo));
      EscribeArchivo(p, kSeisLineas);
      ASSERT_EQ(Valida(p, 1, Reporte(), modo.opciones), 3);
      const Marca previa = test::MarcaDe("previa");
      Marca marca = previa;
      // Read 3 is the first reading again; "x" has the hash of "a", "b", "c".
      const CambioEnLectura cambio(p, 3, Escribe("x", c.desde));
      try {
        Valida(p, 1, Reporte(), Con(modo.opciones, cambio), &marca);
        ADD_FAILURE() << "sin error";
      } catch (const ArchivoCambiado& e) {
        EXPECT_EQ(e.Ruta(), p);
      }
      EXPECT_TRUE(cambio.Hecho());
      EXPECT_FALSE(HayReporte());
      EXPECT_EQ(marca, previa);
    }
  }
}

// At every read of a check, the report's name holds the report of the call
// before or this call's whole: never a part of it. Its reading again goes
// through windows of 64 KiB and its report out in pieces of 1 MiB.
TEST_F(ValidaDuplicadoTest, ElReporteNuncaSeVeAMedias) {
  std::string contenido, esperado;
  for (int i = 0; i < 30000; ++i) {
    const std::string linea = "k|" + std::to_string(100000 + i) + "|" + std::string(60, 'y') + "\r\n";
    contenido += linea;
    if (i > 0) esperado += linea;
  }
  ASSERT_GT(esperado.size(), 2u << 20);
  const std::string p = Entrada(contenido);
  const std::string viejo = "viejo\r\n";
  auto entero = [&] {
    struct stat st {};
    if (::stat(Reporte().c_str(), &st) != 0) return true;
    const auto n = static_cast<size_t>(st.st_size);
    if (n != viejo.size() && n != esperado.size()) return false;
    const std::string r = LeeArchivo(Reporte());
    return r == viejo || r == esperado;
  };
  for (const Modo& modo : {kModos[0], Modo{"EnDisco64KiB", {size_t{64} << 10, nullptr}}}) {
    SCOPED_TRACE(modo.nombre);
    EscribeArchivo(Reporte(), viejo);
    int lecturas = 0, aMedias = 0;
    const test::LectorVigilado vigilado([&](int) {
      ++lecturas;
      if (!entero()) ++aMedias;
    });
    EXPECT_EQ(Valida(p, 1, Reporte(), Con(modo.opciones, vigilado)), 29999);
    EXPECT_GT(lecturas, 5);
    EXPECT_EQ(aMedias, 0);
    EXPECT_TRUE(LeeArchivo(Reporte()) == esperado);
  }
}

// A report of megabytes goes out in pieces before its last line is read
// again; a change of that line still leaves no report.
TEST_F(ValidaDuplicadoTest, CambioAlFinalDeUnReporteGrandeNoDejaReporte) {
  std::string contenido;
  for (int i = 0; i < 30000; ++i)
    contenido += "k|" + std::to_string(100000 + i) + "|" + std::string(60, 'y') + "\r\n";
  ASSERT_GT(contenido.size(), 2u << 20);
  const std::string p = Entrada(contenido);
  for (const Modo& modo : {kModos[0], kModos[2], Modo{"EnDisco64KiB", {size_t{64} << 10, nullptr}}}) {
    SCOPED_TRACE(modo.nombre);
    int lecturas = 0;
    {
      const CambioEnLectura cuenta(p, -1, Escribe(""));
      ASSERT_EQ(Valida(p, 1, Reporte(), Con(modo.opciones, cuenta)), 29999);
      lecturas = cuenta.Lecturas();
    }
    const CambioEnLectura cambio(p, lecturas, Escribe("z", static_cast<long>(contenido.size() - 4)));
    EXPECT_EQ(ErrorDe([&] { Valida(p, 1, Reporte(), Con(modo.opciones, cambio)); }).Number(), 75);
    EXPECT_TRUE(cambio.Hecho());
    EXPECT_FALSE(HayReporte());
    EscribeArchivo(p, contenido);
  }
}

}  // namespace
}  // namespace zev
