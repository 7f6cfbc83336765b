// A data file that another program changes while the run reads it: the run
// either packs exactly the bytes its checks read, under their digest, with
// the constancia of those bytes, or stops with a message naming the file and
// leaves no package, no constancia and no hidden file of it. The change is
// made at the n-th read of the file by any thread, for every n, with and
// without the work beside the record loop, and keeps the file's size and
// times wherever it can, so that only the bytes tell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/entorno.h"
#include "tests/run/soporte_run.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"

namespace zev::test {
namespace {

const std::string kRuc = "20600000005";
const std::string k004 = kRuc + "004202411.01.txt";
constexpr size_t kRegistros = 6000;  // about 700 KB: several reads by every reader

// What is done to file 004, the file it leaves, and whether a run over that
// file finds it consistent.
struct Cambio {
  const char* nombre;
  std::function<std::string(const std::string& original)> despues;
  bool consistente;
};

// A record's amount changed (same size): still consistent, another sum.
std::string OtroMonto(const std::string& o) {
  std::string c = o;
  const size_t p = c.rfind(".00\r\n", c.size() / 2);
  c[p - 1] = c[p - 1] == '9' ? '8' : '9';
  return c;
}
// A digit of a record's voucher type turned into a letter: an invalid record.
std::string RegistroInvalido(const std::string& o) {
  std::string c = o;
  const size_t p = c.find("\r\n" + kRuc + "|", c.size() / 2) + 2 + kRuc.size() + 1;
  c[p + 1] = 'X';
  return c;
}
std::string Vacio(const std::string&) { return {}; }
std::string ConOtroRegistro(const std::string& o) { return o + Registros004(kRegistros + 1).back() + "\r\n"; }

const Cambio kCambios[] = {
    {"Vaciado", Vacio, true},
    {"RegistroInvalido", RegistroInvalido, false},
    {"RegistroAgregado", ConOtroRegistro, true},
    {"MismoTamanoYFechas", OtroMonto, true},
};

struct Caso {
  const Cambio* cambio;
  bool alLado;  // the file is large enough for the work beside the loop
};

void PrintTo(const Caso& c, std::ostream* os) {
  *os << c.cambio->nombre << (c.alLado ? "AlLado" : "EnOrden");
}

class CambioDurante : public EntornoEjecucion, public ::testing::WithParamInterface<Caso> {
 protected:
  void SetUp() override {
    EntornoEjecucion::SetUp();
    if (IsSkipped()) return;
    Fuente("016");
    original = Archivo004(kRegistros);
    OpcionesRecorrido o;
    o.hilos = 2;
    o.bloque = 64 << 10;
    o.minimo = GetParam().alLado ? 64 << 10 : int64_t{1} << 40;
    Ev().UsaRecorrido(o);
    CapturaConstancias();
  }

  struct Resultado {
    std::string titulo, texto;
    std::map<std::string, std::string> paquetes;  // package name -> its file 004
    std::string constancia;                       // of file 004, "" when none
    bool hayConstanciaAlFinal = false;            // its text or PDF left in the reports
    std::vector<std::string> ocultos;             // hidden files left in either folder
    std::string archivo;                          // file 004 after the run
    int lecturas = 0;
  };

  // A whole run over the example set with file 004 as `bytes`; with n > 0,
  // the file becomes `cambiado` at its n-th read.
  Resultado Corre(const std::string& bytes, int n = 0, const std::string& cambiado = {}) {
    for (const auto& f : Listado(datos.Ruta())) ::unlink((datos / f).c_str());
    constancias.clear();
    Datos("examples/016", "2024", "11");
    EscribeArchivo(datos / k004, bytes);
    ui.cajas.clear();
    ui.Espera(vbOK);
    Resultado r;
    {
      CambioEnLectura cambio(datos / k004, n, Escribe(cambiado, 0, true));
      Ev().cmdsiguiente_Click();
      r.lecturas = cambio.Lecturas();
      EXPECT_EQ(cambio.Hecho(), n > 0 && n <= r.lecturas);
    }
    EXPECT_EQ(ui.cajas.size(), 1u);
    if (!ui.cajas.empty()) {
      r.titulo = ui.cajas.back().titulo;
      r.texto = ui.cajas.back().texto;
    }
    for (const auto& f : Listado(datos.Ruta())) {
      if (f.size() == 40 + 24 && f.compare(40, 24, kRuc + "004202411.zip") == 0) {
        const auto e = AbrePaquete(datos / f);
        EXPECT_EQ(e.size(), 1u);
        r.paquetes[f] = e.count(k004) ? e.at(k004) : "(sin el archivo)";
      }
      if (f[0] == '.') r.ocultos.push_back(f);
    }
    for (const auto& f : Listado(prog.Ruta()))
      if (f[0] == '.') r.ocultos.push_back(f);
    const std::string correctos = prog / kReportesCorrectos;
    r.hayConstanciaAlFinal =
        ExisteArchivo(correctos + "/" + k004) || ExisteArchivo(correctos + "/" + k004 + ".pdf");
    if (constancias.count(k004)) r.constancia = constancias.at(k004);
    r.archivo = LeeArchivo(datos / k004);
    return r;
  }

  std::string original;
};

TEST_P(CambioDurante, SeEmpaquetaLoVerificadoOSeDetiene) {
  const Caso& caso = GetParam();
  const std::string cambiado = caso.cambio->despues(original);
  ASSERT_NE(cambiado, original);

  // The two files as a run sees them whole: their verdicts and constancias.
  const Resultado antes = Corre(original);
  ASSERT_EQ(antes.titulo, "Archivos Consistentes");
  ASSERT_EQ(antes.paquetes.size(), 1u);
  const Resultado despues = Corre(cambiado);
  const bool cambiadoConsistente = caso.cambio->consistente;
  ASSERT_EQ(despues.titulo, cambiadoConsistente ? "Archivos Consistentes" : "Archivos Inconsistentes");
  ASSERT_GT(antes.lecturas, 3);

  int detenidas = 0;
  for (int n = 1; n <= antes.lecturas; ++n) {
    SCOPED_TRACE("cambio en la lectura " + std::to_string(n) + " de " + std::to_string(antes.lecturas));
    const Resultado r = Corre(original, n, cambiado);
    EXPECT_EQ(r.archivo, cambiado) << "the run changed its input";
    EXPECT_EQ(r.ocultos, std::vector<std::string>{});
    if (r.titulo == "ADVERTENCIA!!") {
      ++detenidas;
      EXPECT_NE(r.texto.find(k004 + "' cambió mientras se evaluaba"), std::string::npos) << r.texto;
      EXPECT_EQ(r.paquetes.size(), 0u);
      EXPECT_FALSE(r.hayConstanciaAlFinal);
      continue;
    }
    if (r.titulo == "Archivos Inconsistentes") {
      EXPECT_EQ(r.paquetes.size(), 0u);
      continue;
    }
    ASSERT_EQ(r.titulo, "Archivos Consistentes") << r.texto;
    // Packed: one of the two files whole, with the constancia of that file.
    ASSERT_EQ(r.paquetes.size(), 1u);
    const auto& [nombre, contenido] = *r.paquetes.begin();
    const bool esOriginal = contenido == original;
    EXPECT_TRUE(esOriginal || (contenido == cambiado && cambiadoConsistente))
        << "the package holds other bytes";
    EXPECT_EQ(nombre, (esOriginal ? antes : despues).paquetes.begin()->first);
    EXPECT_EQ(r.constancia, (esOriginal ? antes : despues).constancia) << "the constancia is of other bytes";
  }
  // The readings that come after the change and see it stop the run.
  EXPECT_GT(detenidas, 0);
  if (!caso.alLado) {
    // One reading after another: a change right after the record loop has
    // read the file is seen by the readings that follow.
    const int lecturasDelRecorrido = static_cast<int>((original.size() + (256 << 10) - 1) / (256 << 10));
    const Resultado r = Corre(original, lecturasDelRecorrido + 1, cambiado);
    EXPECT_EQ(r.titulo, "ADVERTENCIA!!");
  }
}

std::vector<Caso> Casos() {
  std::vector<Caso> v;
  for (const Cambio& c : kCambios)
    for (bool alLado : {false, true}) v.push_back({&c, alLado});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Cambios, CambioDurante, ::testing::ValuesIn(Casos()), [](const auto& info) {
  return std::string(info.param.cambio->nombre) + (info.param.alLado ? "AlLado" : "EnOrden");
});

}  // namespace
}  // namespace zev::test
