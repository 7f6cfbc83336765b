#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/duplicado.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "tests/support/dir_temporal.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::LeeArchivo;

class ValidaDuplicadoTest : public ::testing::Test {
 protected:
  std::string Entrada(const std::string& contenido) {
    EscribeArchivo(dir_ / "datos.txt", contenido);
    return dir_ / "datos.txt";
  }
  std::string Reporte() const { return dir_ / "datos.txterr"; }

  DirTemporal dir_;
};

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

class PorColumnas : public ValidaDuplicadoTest, public ::testing::WithParamInterface<CasoColumnas> {};

TEST_P(PorColumnas, ReportaLasLineasRepetidas) {
  const CasoColumnas& c = GetParam();
  const std::string p = Entrada(c.contenido);
  EXPECT_EQ(ValidaDuplicado(p, p + "db", c.columnas, Reporte()), c.esperado);
  EXPECT_EQ(LeeArchivo(Reporte()), c.reporte);
  EXPECT_EQ(LeeArchivo(p), c.contenido);  // the input is never changed
  EXPECT_FALSE(ExisteArchivo(p + "db"));  // nothing is made at the scratch path
}

INSTANTIATE_TEST_SUITE_P(Columnas, PorColumnas, ::testing::ValuesIn(kCasosColumnas),
                         [](const auto& info) { return std::string(info.param.nombre); });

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

class PorNombre : public ValidaDuplicadoTest, public ::testing::WithParamInterface<CasoNombradas> {};

TEST_P(PorNombre, ReportaLasLineasRepetidas) {
  const CasoNombradas& c = GetParam();
  const std::string p = Entrada(c.contenido);
  EXPECT_EQ(ValidaDuplicado(p, p + "db", c.columnas, Reporte()), c.esperado);
  EXPECT_EQ(LeeArchivo(Reporte()), c.reporte);
}

INSTANTIATE_TEST_SUITE_P(Nombradas, PorNombre, ::testing::ValuesIn(kCasosNombradas),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(ValidaDuplicadoTest, ElReporteSiempreSeCreaYReemplazaAlAnterior) {
  EscribeArchivo(Reporte(), "viejo\r\n");
  const std::string p = Entrada("a|1\r\nb|2\r\n");
  EXPECT_EQ(ValidaDuplicado(p, p + "db", 1, Reporte()), 0);
  EXPECT_EQ(LeeArchivo(Reporte()), "");

  const std::string vacio = Entrada("");
  EXPECT_EQ(ValidaDuplicado(vacio, vacio + "db", 1, Reporte()), 0);
  EXPECT_TRUE(ExisteArchivo(Reporte()));
}

TEST_F(ValidaDuplicadoTest, EntradaFaltanteEsErrorDeArchivoYElReporteExiste) {
  try {
    ValidaDuplicado(dir_ / "no.txt", dir_ / "no.txtdb", 1, Reporte());
    FAIL() << "sin error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 53);
  }
  EXPECT_EQ(LeeArchivo(Reporte()), "");
}

TEST_F(ValidaDuplicadoTest, CarpetaDelReporteFaltanteEsError) {
  const std::string p = Entrada("a|1\r\n");
  try {
    ValidaDuplicado(p, p + "db", 1, dir_ / "no/rep.err");
    FAIL() << "sin error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 53);
  }
}

TEST_F(ValidaDuplicadoTest, ElReporteNuncaPisaLaEntrada) {
  const std::string p = Entrada("a|1\r\na|2\r\n");
  const std::string enlace = dir_ / "enlace.txt";
  ASSERT_EQ(::symlink(p.c_str(), enlace.c_str()), 0);
  EXPECT_THROW(ValidaDuplicado(p, p + "db", 1, enlace), RuntimeError);
  EXPECT_THROW(ValidaDuplicado(p, p + "db", 1, p), RuntimeError);
  EXPECT_EQ(LeeArchivo(p), "a|1\r\na|2\r\n");
}

// Many lines across the 1 MiB read blocks and several table growths: every
// key k appears at lines k, k + n and (for even k) k + 2n.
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
  EXPECT_EQ(ValidaDuplicado(p, p + "db", 3, Reporte()), n + n / 2);
  EXPECT_EQ(LeeArchivo(Reporte()), esperado);
}

// A line longer than a read block is one line.
TEST_F(ValidaDuplicadoTest, LineaMasLargaQueUnBloque) {
  const std::string larga = "k|" + std::string(3u << 20, 'z');
  const std::string p = Entrada(larga + "\r\nk|" + std::string(3u << 20, 'z') + "\r\nk|\r\n");
  EXPECT_EQ(ValidaDuplicado(p, p + "db", 2, Reporte()), 1);
  EXPECT_EQ(LeeArchivo(Reporte()), larga + "\r\n");
}

}  // namespace
}  // namespace zev
