// A data file changed while the record loop reads it can give the loop bytes
// the file never held: a last line cut short, a line made of two versions.
// The error such a line raises is shown only when the bytes the loop read
// are still the file's; otherwise the box names the change. A loop stopped
// at the error limit counts as a reading of what it read, no more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vb.h"
#include "run/evaluacion.h"
#include "tests/run/soporte_run.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"

namespace zev::test {
namespace {

const std::string kNombre = "20600000005001202411.01.txt";
const std::string kSinLineas = "El contenido del archivo no debe presentar lineas en blanco";
// Every line is 64 bytes but the first, 5 bytes shorter: each read of the
// line-by-line loop (256 KiB) and of the block loop (1 KiB here) ends 5
// bytes into a line, inside its first field.
constexpr size_t kLargo = 64;
constexpr size_t kPrimera = kLargo - 5;
constexpr size_t kLecturaLineas = size_t{256} << 10;

// Line i of a file: a record of the structure below, its amount a number
// or, when `errada`, not.
std::string Linea(size_t i, bool errada = false, size_t largo = 0) {
  if (largo == 0) largo = i == 0 ? kPrimera : kLargo;
  std::string nombre = "Empresa " + std::to_string(i) + " ";
  nombre.resize(largo - 19, 'x');
  return "20600000005|" + nombre + (errada ? "|x.50" : "|1.50") + "\r\n";
}

std::string Archivo(size_t lineas, const std::function<bool(size_t)>& errada = nullptr) {
  std::string t;
  for (size_t i = 0; i < lineas; ++i) t += Linea(i, errada && errada(i));
  return t;
}

struct Recorrido {
  const char* nombre;
  OpcionesRecorrido opciones;
  size_t lineas;  // of the file
};

OpcionesRecorrido LineaALinea() {
  OpcionesRecorrido o;
  o.minimo = INT64_MAX;
  return o;
}

OpcionesRecorrido EnBloques() {
  OpcionesRecorrido o;
  o.hilos = 2;
  o.bloque = 1024;
  o.minimo = 0;  // and the plain zip made beside the loop
  return o;
}

// Three reads of the line-by-line loop; thirteen blocks.
const Recorrido kLineaALinea{"LineaALinea", LineaALinea(), 9000};
const Recorrido kEnBloques{"EnBloques", EnBloques(), 200};

// Source 018 with a structure of three columns and no catalogue column,
// whose records raise error 9 when they lack the second field (the business
// name is read before the field count is checked).
class ErroresDeLectura : public EntornoEjecucion {
 protected:
  void SetUp() override {
    EntornoEjecucion::SetUp();
    if (IsSkipped()) return;
    Fuente("018");
    ReemplazaEstructura(prog.Ruta(), trabajo.Ruta(), "ES018001",
                        "3|CN00110num_ruc|VA01000raz_social|DE00151mto_retenido|ES018001");
    host.origen = datos.Ruta();
    host.anho = "2024";
    host.mes = "11";
    sesion.sDirOrigen = datos.Ruta();
    sesion.sPeriodo = "202411";
    CapturaConstancias();
  }

  struct Corrida {
    Desenlace d;
    std::string cajas;  // the titles of every box
    int lecturas = 0;   // reads of the file
    bool cambiado = false;
  };

  // A run over the file holding `bytes`, changed by `cambia` at its n-th
  // read (never with n = 0), that shows `cajas` boxes.
  Corrida Corre(const Recorrido& recorrido, const std::string& bytes, int n = 0,
                const std::function<void(int fd)>& cambia = nullptr, size_t cajas = 1) {
    CambioEnLectura cambio(
        datos / kNombre, n, cambia ? cambia : [](int) {});
    return CorreCon(recorrido, bytes, cambio, cajas);
  }

  // How a run ended, to compare with another: its boxes, its last text and
  // its verdict.
  static std::string Veredicto(const Corrida& c) { return c.cajas + c.d.texto + "\n" + c.d.Veredicto(); }

  // The same run with the file read through `lector`.
  template <class L>
  Corrida CorreCon(const Recorrido& recorrido, const std::string& bytes, L& lector, size_t cajas = 1) {
    for (const auto& f : Listado(datos.Ruta())) ::unlink((datos / f).c_str());
    EscribeArchivo(datos / kNombre, bytes);
    host.archivos = {datos / kNombre};
    Ev().UsaRecorrido(recorrido.opciones);
    constancias.clear();
    ui.cajas.clear();
    for (size_t k = 0; k < cajas; ++k) ui.Espera(vbOK);
    Corrida r;
    env.lector = &lector;
    Ev().cmdsiguiente_Click();
    env.lector = nullptr;
    r.lecturas = lector.Lecturas();
    r.cambiado = lector.Hecho();
    EXPECT_EQ(ui.cajas.size(), cajas);
    for (const Caja& c : ui.cajas) r.cajas += c.titulo + "|";
    r.d = Recoge({});
    return r;
  }
};

// ---- a change that makes the loop raise ----

struct Cambio {
  const char* nombre;
  std::function<std::string(const std::string& original)> despues;
};

// Cut 20 bytes into its fourth line, past the first field: read whole, a
// field-count error, not error 9.
std::string CortadoEnUnaLinea(const std::string& o) { return o.substr(0, kPrimera + 2 * kLargo + 20); }
// Its first line 7 bytes longer: every read after the first of either loop
// begins with the end of a line, so the line the loop reads there is the
// start of one version's line and the end of the other's.
std::string PrimeraLineaMasLarga(const std::string& o) {
  return Linea(0, false, kPrimera + 7) + o.substr(kPrimera);
}

const Cambio kCambios[] = {
    {"Vaciado", [](const std::string&) { return std::string(); }},
    {"CortadoEnUnaLinea", CortadoEnUnaLinea},
    {"LineaDeDosVersiones", PrimeraLineaMasLarga},
};

struct Caso {
  const Cambio* cambio;
  const Recorrido* recorrido;
};

std::string NombreCaso(const Caso& c) { return std::string(c.cambio->nombre) + c.recorrido->nombre; }
void PrintTo(const Caso& c, std::ostream* os) { *os << NombreCaso(c); }

class CambioQueHaceFallar : public ErroresDeLectura, public ::testing::WithParamInterface<Caso> {};

// The change made at every read of the file: the run stops naming the
// change, or ends as a run over one whole version ends. At the reads of the
// line-by-line loop after its first, the loop meets the line cut short or
// made of two versions and raises: the box names the change.
TEST_P(CambioQueHaceFallar, ElAvisoNombraElCambio) {
  const Recorrido& recorrido = *GetParam().recorrido;
  const std::string original = Archivo(recorrido.lineas);
  const std::string cambiado = GetParam().cambio->despues(original);

  const Corrida antes = Corre(recorrido, original);
  ASSERT_EQ(antes.d.titulo, "Archivos Consistentes");
  const Corrida despues = Corre(recorrido, cambiado);
  ASSERT_NE(despues.d.texto, kSinLineas);  // read whole, the changed file raises nothing

  // The reads of the line-by-line loop, one more at the end of a file of
  // whole reads; those of the blocks go beside the zip's, in any order.
  const int delRecorrido = recorrido.opciones.minimo == 0
                               ? 0
                               : static_cast<int>((original.size() + kLecturaLineas) / kLecturaLineas);
  int avisos = 0;
  for (int n = 1; n <= antes.lecturas; ++n) {
    SCOPED_TRACE("cambio en la lectura " + std::to_string(n) + " de " + std::to_string(antes.lecturas));
    const Corrida r = Corre(recorrido, original, n, Escribe(cambiado, 0, true));
    if (r.d.texto.find("cambió mientras se evaluaba") != std::string::npos) {
      ++avisos;
      CompruebaDetenida(r.d, kNombre, {kNombre});
      continue;
    }
    EXPECT_FALSE(n > 1 && n <= delRecorrido) << "the loop's error was shown: " << r.d.texto;
    const std::string v = Veredicto(r);
    EXPECT_TRUE(v == Veredicto(antes) || v == Veredicto(despues))
        << "the run ended on bytes the file never held:\n"
        << v;
  }
  EXPECT_GT(avisos, 0);
}

std::vector<Caso> Casos() {
  std::vector<Caso> v;
  for (const Cambio& c : kCambios)
    for (const Recorrido* r : {&kLineaALinea, &kEnBloques}) v.push_back({&c, r});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Cambios, CambioQueHaceFallar, ::testing::ValuesIn(Casos()),
                         [](const auto& info) { return NombreCaso(info.param); });

// ---- a file emptied for one read and put back ----

OpcionesRecorrido EnBloquesDe(size_t bloque) {
  OpcionesRecorrido o = EnBloques();
  o.bloque = bloque;
  return o;
}

// Reads of blocks that end 5 bytes into a line (1024, 4096), 7 bytes into
// one (1090): inside its first field; and right at a line's end (1083).
const Recorrido kVaciados[] = {
    kLineaALinea,
    {"Bloques1024", EnBloquesDe(1024), 200},
    {"Bloques1083", EnBloquesDe(1083), 200},
    {"Bloques1090", EnBloquesDe(1090), 200},
    {"Bloques4096", EnBloquesDe(4096), 600},
};

class VaciadoPorUnaLectura : public ErroresDeLectura,
                             public ::testing::WithParamInterface<const Recorrido*> {};

// One read of the file, at every read in turn, finds it empty, as when
// another program rewrites it in place: the loop that takes that read for
// the file's end has read a file that never was (a last line cut in its
// first field raises error 9), and the file read again whole, put back by
// then, tells. The run stops naming the change, or ends as over the file.
TEST_P(VaciadoPorUnaLectura, ElAvisoNombraElCambio) {
  const Recorrido& recorrido = *GetParam();
  const std::string original = Archivo(recorrido.lineas);
  const Corrida antes = Corre(recorrido, original);
  ASSERT_EQ(antes.d.titulo, "Archivos Consistentes");
  const int delRecorrido = recorrido.opciones.minimo == 0
                               ? 0
                               : static_cast<int>((original.size() + kLecturaLineas - 1) / kLecturaLineas);
  int avisos = 0;
  for (int n = 1; n <= antes.lecturas; ++n) {
    SCOPED_TRACE("lectura vacía " + std::to_string(n) + " de " + std::to_string(antes.lecturas));
    CeroEnLectura cero(datos / kNombre, n);
    const Corrida r = CorreCon(recorrido, original, cero);
    EXPECT_TRUE(r.cambiado);
    EXPECT_NE(r.d.texto, kSinLineas);
    EXPECT_EQ(r.cajas.find("Error de Definici"), std::string::npos) << r.cajas;
    if (r.d.texto.find("cambió mientras se evaluaba") != std::string::npos) {
      ++avisos;
      CompruebaDetenida(r.d, kNombre, {kNombre});
      continue;
    }
    EXPECT_GT(n, delRecorrido) << "a read of the loop found nothing and the run went on";
    EXPECT_EQ(Veredicto(r), Veredicto(antes));
  }
  EXPECT_GT(avisos, 0);
}

INSTANTIATE_TEST_SUITE_P(Vaciados, VaciadoPorUnaLectura, ::testing::ValuesIn([] {
                           std::vector<const Recorrido*> v;
                           for (const Recorrido& r : kVaciados) v.push_back(&r);
                           return v;
                         }()),
                         [](const auto& info) { return std::string(info.param->nombre); });

// ---- a read that fails ----

class LecturaQueFalla : public ErroresDeLectura, public ::testing::WithParamInterface<const Recorrido*> {};

// One read of the file, at every read in turn, fails (EIO), which is no end
// of the file. Where it was a read of the loop, the run stops with the read
// error (57), naming the file in either loop, and leaves no package: it never takes what it read before the
// failure for the whole file (which the file read again whole would then
// call changed). Where it was another reading's, the run ends as over the
// file.
TEST_P(LecturaQueFalla, ElAvisoEsElErrorDeLectura) {
  const Recorrido& recorrido = *GetParam();
  const std::string original = Archivo(recorrido.lineas);
  const Corrida antes = Corre(recorrido, original);
  ASSERT_EQ(antes.d.titulo, "Archivos Consistentes");
  int errores = 0;
  for (int n = 1; n <= antes.lecturas; ++n) {
    SCOPED_TRACE("lectura fallida " + std::to_string(n) + " de " + std::to_string(antes.lecturas));
    FallaEnLectura falla(datos / kNombre, n, EIO);
    const Corrida r = CorreCon(recorrido, original, falla);
    EXPECT_TRUE(r.cambiado);
    if (r.d.texto.find(DescripcionErrorVB(57)) != std::string::npos) {
      ++errores;
      EXPECT_EQ(r.d.texto,
                "No se pudo leer el archivo '" + datos / kNombre + "': " + DescripcionErrorVB(57) + ".");
      EXPECT_EQ(r.cajas.find("Error de Definici"), std::string::npos) << r.cajas;
      EXPECT_TRUE(r.d.paquetes.empty());
      EXPECT_FALSE(r.d.sumario);
      EXPECT_EQ(r.d.ocultos, std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(Veredicto(r), Veredicto(antes));
  }
  EXPECT_GT(errores, 0);
}

INSTANTIATE_TEST_SUITE_P(Lecturas, LecturaQueFalla, ::testing::Values(&kLineaALinea, &kEnBloques),
                         [](const auto& info) { return std::string(info.param->nombre); });

// ---- an error in the first of several reads ----

// A record that raises error 9 (it lacks its second field) in the first of
// several reads of either loop: what the loop read is still the file's, and
// the error is shown. The loop that stopped there has not seen the file's
// end: the file read again whole is no proof of it, and would call a file
// that did not change changed.
TEST_F(ErroresDeLectura, ErrorEnLaPrimeraLecturaDeVarias) {
  std::string archivo = Archivo(100) + "20600000005\r\n";
  while (archivo.size() < 2 * kLecturaLineas) archivo += Linea(1);
  for (const Recorrido* recorrido : {&kLineaALinea, &kEnBloques}) {
    SCOPED_TRACE(recorrido->nombre);
    // The data's error, then the check of the report folders it calls for.
    const Corrida r = Corre(*recorrido, archivo, 0, nullptr, 2);
    EXPECT_EQ(r.cajas, "ADVERTENCIA!!|Error de Definición|");
    ASSERT_FALSE(ui.cajas.empty());
    EXPECT_EQ(ui.cajas[0].texto, kSinLineas);
    EXPECT_TRUE(r.d.paquetes.empty());
  }
}

// ---- the loop stopped at the error limit ----

// The limit reached in the first read of a file of several: what the loop
// read is not the file, and proving it against the file would call a file
// that did not change changed.
TEST_F(ErroresDeLectura, LimiteEnLaPrimeraLecturaDeVarias) {
  const std::string archivo = Archivo(6000, [](size_t i) { return i < 1100; });
  ASSERT_GT(archivo.size(), kLecturaLineas);
  for (const Recorrido* recorrido : {&kLineaALinea, &kEnBloques}) {
    SCOPED_TRACE(recorrido->nombre);
    const Corrida r = Corre(*recorrido, archivo, 0, nullptr, 2);
    EXPECT_EQ(r.cajas, "Información|Archivos Inconsistentes|");
    EXPECT_EQ(r.d.listados.count("error_" + kNombre), 1u);
  }
}

// The file changes while the line-by-line loop reads it, before it stops at
// the limit: the records it listed come from two versions, which only a
// reading of what it read tells. The run stops.
TEST_F(ErroresDeLectura, LimiteConElArchivoCambiadoDuranteLaLectura) {
  // Valid records past the loop's first read, then records with errors.
  const std::string original = Archivo(5600, [](size_t i) { return i >= 4200 && i < 5400; });
  ASSERT_GT(original.find("x.50"), kLecturaLineas);
  const Corrida antes = Corre(kLineaALinea, original, 0, nullptr, 2);
  ASSERT_EQ(antes.cajas, "Información|Archivos Inconsistentes|");
  // At the loop's second read, the first record gets an error too.
  const Corrida r = Corre(kLineaALinea, original, 2, Escribe("x", Linea(0).find("|1.50") + 1), 2);
  EXPECT_TRUE(r.cambiado);
  EXPECT_EQ(r.cajas, "Información|ADVERTENCIA!!|");
  CompruebaDetenida(r.d, kNombre, {kNombre});
}

}  // namespace
}  // namespace zev::test
