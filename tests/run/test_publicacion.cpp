// What the run publishes of a file (its constancia, its package, its PDF)
// is named only once every reading of the file was proven, and is made from
// what the run wrote; a stop takes back what stood on a changed file's
// bytes, listings included, and a change is the error the run reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/archivos.h"
#include "platform/errors.h"
#include "platform/vb.h"
#include "run/verificaciones.h"
#include "tests/run/soporte_run.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/vigia.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const std::string k001 = Archivo016("001");
const std::string k003 = Archivo016("003");
const std::string k004 = Archivo016("004");

// Whether `fd` is an opening of the file at `ruta`.
bool Es(int fd, const std::string& ruta) { return test::DeLaRuta(fd, ruta); }

// The names a test sees, less the hidden temporary ones (".zev-*.tmp") a
// file is made under until it is whole where there are no files without a
// name (Windows): those are no publication.
std::vector<std::string> SinOcultos(std::vector<std::string> nombres) {
#ifdef _WIN32
  std::erase_if(nombres, [](const std::string& n) { return n.starts_with(".zev-") && n.ends_with(".tmp"); });
#endif
  return nombres;
}

// The file with the byte in its middle changed, at the same size.
void CambiaUnByte(const std::string& ruta) {
  std::string bytes = LeeArchivo(ruta);
  bytes[bytes.size() / 2] ^= 1;
  EscribeArchivo(ruta, bytes);
}

// Key checks that find nothing, write a listing of each file they check
// (and say so), or fail on one file after it changed.
class VerificacionesDoble : public VerificacionesClave {
 public:
  explicit VerificacionesDoble(std::string errores) : errores_(std::move(errores)) {}
  std::string falla;  // a file whose duplicate check fails with a full disk

  void UsaLectura(const ArchivoDelRun* archivo, Anticipo*) override {
    if (archivo != nullptr) ruta_ = archivo->Ruta();
  }
  std::string VerificaDuplicados(const std::string& n, const std::string&, const std::string&) override {
    if (n == falla) throw RuntimeError(61, "No se pudo escribir el archivo 'duplic': Disco lleno.");
    EscribeArchivo(errores_ + "/duplic_" + n, "x\r\n");
    listados_.push_back({ruta_, "duplic_" + n});
    return {};
  }
  std::string VerificaDuplicadosCOA(const std::string&) override { return {}; }
  void ValidaIntegridad(const std::string&, const std::string&, const std::string&, const std::string&,
                        std::array<std::string, 9>&) override {}
  std::vector<std::string> ListadosDe(const std::string& ruta) const override {
    std::vector<std::string> v;
    for (const auto& [r, l] : listados_)
      if (r == ruta) v.push_back(l);
    return v;
  }

 private:
  std::string errores_;
  std::string ruta_;
  std::vector<std::pair<std::string, std::string>> listados_;
};

class Publicacion : public EntornoEjecucion {
 protected:
  // The example set of source "016", small files read line by line.
  void Prepara016(bool duplicados = true) {
    Fuente("016");
    if (!duplicados) sesion.aFuente[4] = "0";
    Datos("examples/016", "2024", "11");
    OpcionesRecorrido o;
    o.minimo = int64_t{1} << 40;
    Ev().UsaRecorrido(o);
  }

  // A whole run with `gancho` called before every read of a file.
  void CorreConGancho(std::function<void(int fd)> gancho) {
    const test::LectorVigilado vigilado(std::move(gancho));
    env.lector = &vigilado;
    ui.Espera(vbOK);
    Ev().cmdsiguiente_Click();
    env.lector = nullptr;
  }

  // The run's one box is the stop that names the changed file `nombre`.
  void Detenida(const std::string& nombre) {
    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_EQ(ui.cajas[0].titulo, "ADVERTENCIA!!");
    EXPECT_NE(ui.cajas[0].texto.find(nombre + "' cambió mientras se evaluaba"), std::string::npos)
        << ui.cajas[0].texto;
  }

  // The packages of file `nombre` in the origin and its constancia (text or
  // PDF) in the reports, as their names show them now.
  std::vector<std::string> PublicadoDe(const std::string& nombre) {
    std::vector<std::string> v;
    const std::string paquete = nombre.substr(0, nombre.size() - 7) + ".zip";
    for (const auto& f : Listado(datos.Ruta()))
      if (f.ends_with(paquete)) v.push_back(f);
    for (const auto& f : Listado(prog / kReportesCorrectos))
      if (f.rfind(nombre, 0) == 0) v.push_back(f);
    return v;
  }
};

// File 004 changes where only the reading that confirms the record loop's
// can see it: that reading waits, with the package and the constancia of
// the file made, until nothing else will read the file; meanwhile neither
// is ever named, and the run stops naming the file.
TEST_F(Publicacion, NadaSeNombraAntesDeLaConfirmacion) {
  Prepara016(false);
  const std::string ruta = datos / k004;
  const std::thread::id principal = std::this_thread::get_id();
  std::mutex m;
  bool hecho = false;
  std::vector<std::string> vistos;  // named while the confirmation waited
  CorreConGancho([&](int fd) {
    if (std::this_thread::get_id() == principal || !Es(fd, ruta)) return;
    std::lock_guard<std::mutex> l(m);
    if (hecho) return;
    hecho = true;
    for (int k = 0; k < 30; ++k) {
      for (const auto& f : PublicadoDe(k004))
        if (std::find(vistos.begin(), vistos.end(), f) == vistos.end()) vistos.push_back(f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CambiaUnByte(ruta);
  });
  ASSERT_TRUE(hecho);
  EXPECT_EQ(vistos, std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(Detenida(k004));
  EXPECT_EQ(PublicadoDe(k004), std::vector<std::string>{});
}

// Reads as the direct reader does, but a read of the file at `ruta` from its
// start made on a thread other than `principal` finds its first byte
// changed: in a run of small files without the duplicate check, the reading
// that confirms the loop's sees a change no other reading saw.
class CambioSoloEnLaConfirmacion : public Lector {
 public:
  CambioSoloEnLaConfirmacion(std::string ruta, std::thread::id principal)
      : ruta_(std::move(ruta)), principal_(principal) {}
  ssize_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) const override {
    const ssize_t r = LectorDirecto().LeeEn(fd, buf, n, desde);
    if (r > 0 && desde == 0 && std::this_thread::get_id() != principal_ && Es(fd, ruta_)) {
      static_cast<char*>(buf)[0] ^= 1;
      ++cambios_;
    }
    return r;
  }
  int Cambios() const { return cambios_; }

 private:
  std::string ruta_;
  std::thread::id principal_;
  mutable std::atomic<int> cambios_{0};
};

// Source "018" has no integrity check between files: a file's constancia is
// named as soon as its file is proven, not at the set's end. File 001
// changes where only the reading that confirms the loop's sees it: its
// constancia never takes its name, not even for a moment, and the run stops
// naming the file.
TEST_F(Publicacion, SinIntegridadLaConstanciaEsperaLaConfirmacion) {
  Fuente("018");
  sesion.aFuente[4] = "0";  // no duplicate check
  ASSERT_NE(sesion.aFuente[5], "1");
  Datos("examples/018", "2009", "04");
  OpcionesRecorrido o;
  o.minimo = int64_t{1} << 40;
  Ev().UsaRecorrido(o);
  const std::string nombre = fs::path(host.archivos[0]).filename().string();
  const std::string correctos = prog / kReportesCorrectos;
  fs::create_directories(correctos);
  NombresDados nombrados(correctos);
  const CambioSoloEnLaConfirmacion lector(host.archivos[0], std::this_thread::get_id());
  env.lector = &lector;
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  env.lector = nullptr;
  EXPECT_GT(lector.Cambios(), 0);
  ASSERT_NO_FATAL_FAILURE(Detenida(nombre));
  EXPECT_EQ(SinOcultos(nombrados.Nombres()), std::vector<std::string>{});
  EXPECT_EQ(Listado(correctos), std::vector<std::string>{});
}

// The set's packages are named once its last file is proven. A PDF
// constancia that cannot be written after that (a folder has its name)
// stops the run, which takes them back: no package nor summary of a set
// that did not reach its verdict is left to be copied.
TEST_F(Publicacion, ParadaTrasNombrarLosPaquetesLosQuita) {
  Prepara016();
  const std::string pdf = prog / kReportesCorrectos + kSeparador + k001 + ".pdf";
  fs::create_directories(pdf);
  size_t nombrados = 0;  // packages in the origin when the run reached its end
  host.alEstado = [&](const std::string& t) {
    if (t.rfind("Termin", 0) != 0) return;
    for (const auto& f : Listado(datos.Ruta())) nombrados += f.ends_with(".zip") ? 1 : 0;
  };
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  EXPECT_EQ(nombrados, 6u);  // the five files' and the summary's
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_NE(ui.cajas[0].texto.find("No se pudo escribir el archivo '" + pdf + "'"), std::string::npos)
      << ui.cajas[0].texto;
  EXPECT_FALSE(host.terminado);
  for (const auto& f : Listado(datos.Ruta())) {
    EXPECT_FALSE(f.ends_with(".zip")) << f;
    EXPECT_FALSE(f.ends_with("RepSum.txt")) << f;
  }
}

// The integrity check at the set's last file reads file 003 again, and
// finds it changed: no package and no constancia of the set was named
// before that reading, and no package is after it.
TEST_F(Publicacion, PaquetesNombradosTrasLaUltimaLectura) {
  Prepara016();
  const std::string ruta = datos / k003;
  // The hook runs on whichever thread reads: the run's, or the one beside
  // it that confirms a file.
  std::atomic<bool> enElUltimo = false, hecho = false;
  // Packages and constancias named at the integrity check's reading.
  std::vector<std::string> vistos;
  host.alSeleccionar = [&](int i) { enElUltimo = i == 4; };
  CorreConGancho([&](int fd) {
    if (!enElUltimo || !Es(fd, ruta) || hecho.exchange(true)) return;
    for (const auto& f : Listado(datos.Ruta()))
      if (f.ends_with(".zip")) vistos.push_back(f);
    for (const auto& f : Listado(prog / kReportesCorrectos)) vistos.push_back(f);
    CambiaUnByte(ruta);
  });
  ASSERT_TRUE(hecho);
  EXPECT_EQ(SinOcultos(vistos), std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(Detenida(k003));
  for (const auto& f : Listado(datos.Ruta())) EXPECT_FALSE(f.ends_with(".zip")) << f;
}

// The PDF constancias are made from the texts the run wrote: a text put in
// the folder during the run becomes no PDF (and stays as it is), and one the
// run wrote and another program changed becomes the PDF of what the run
// wrote.
TEST_F(Publicacion, PdfDeLoQueLaEjecucionEscribio) {
  Prepara016();
  const std::string correctos = prog / kReportesCorrectos;
  host.alEstado = [&](const std::string& t) {
    if (t.rfind("Termin", 0) != 0) return;
    EscribeArchivo(correctos + "/intruso.txt", "VANTO\r\nCONSTANCIA DE  INFORMACION CONSISTENTE\r\n");
    EscribeArchivo(correctos + "/" + k001, "otro texto\r\n");
  };
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  const std::vector<std::string> correctosAl = Listado(correctos);
  EXPECT_EQ(std::count_if(correctosAl.begin(), correctosAl.end(),
                          [](const std::string& f) { return f.ends_with(".pdf"); }),
            5);
  EXPECT_EQ(std::find(correctosAl.begin(), correctosAl.end(), "intruso.txt.pdf"), correctosAl.end());
  EXPECT_EQ(LeeArchivo(correctos + "/intruso.txt"), "VANTO\r\nCONSTANCIA DE  INFORMACION CONSISTENTE\r\n");
  EXPECT_FALSE(ExisteArchivo(correctos + "/" + k001));
  const std::string esperado =
      std::string(ZEV_SOURCE_DIR) + "/tests/run/016/Reportes_Correctos/" + k001 + ".pdf";
  EXPECT_TRUE(LeeArchivo(correctos + "/" + k001 + ".pdf") == LeeArchivo(esperado))
      << "differs from " << esperado;
}

// File 001 of source "018", larger than one read of the record loop, is cut
// short after the loop's first read: the loop saw a torn line and listed it,
// the key checks listed the file, and the reading that confirms the loop's
// finds the change. The stop takes back every listing of the file.
TEST_F(Publicacion, ParadaQuitaLosListadosDelArchivoCambiado) {
  Fuente("018");
  Datos("examples/018", "2009", "04");
  const std::string ruta = host.archivos[0];
  const std::string nombre = fs::path(ruta).filename().string();
  // Its records over and over, the record that the first read cuts being
  // cut after its name, before its last fields.
  const std::string ejemplo = LeeArchivo(ruta);
  const std::string primero = ejemplo.substr(0, ejemplo.find('\n') + 1);
  const size_t lectura = 256 << 10;  // bytes the loop reads at once
  std::string bytes = ejemplo;
  auto corte = [&] { return (lectura - bytes.size()) % primero.size(); };  // bytes of the record read
  while (corte() < 60 || corte() > 90) bytes += ejemplo;
  while (bytes.size() < (600 << 10)) bytes += primero;
  EscribeArchivo(ruta, bytes);
  const std::string errores = prog / kErroresEncontrados;
  VerificacionesDoble dobles(errores);
  Ev().UsaVerificaciones(&dobles);
  OpcionesRecorrido o;
  o.minimo = int64_t{1} << 40;
  Ev().UsaRecorrido(o);
  ui.Espera(vbOK);
  {
    CambioEnLectura cambio(ruta, 2, Escribe("", 100000, true));
    env.lector = &cambio;
    Ev().cmdsiguiente_Click();
    env.lector = nullptr;
    ASSERT_TRUE(cambio.Hecho());
  }
  ASSERT_NO_FATAL_FAILURE(Detenida(nombre));
  EXPECT_EQ(Listado(errores), std::vector<std::string>{});
}

// The duplicate check of file 004 fails after the file changed, where only
// the reading that confirms the loop's sees the change: the change is what
// the run reports, not the failure it came before.
TEST_F(Publicacion, UnCambioEsElErrorQueSeMuestra) {
  Prepara016();
  VerificacionesDoble dobles(prog / kErroresEncontrados);
  dobles.falla = k004;
  Ev().UsaVerificaciones(&dobles);
  const std::string ruta = datos / k004;
  std::string cambiado = LeeArchivo(ruta);
  cambiado[cambiado.find(".00\r\n") - 1] ^= 1;
  ui.Espera(vbOK);
  {
    // Read 1 is the record loop's (a small file), read 2 the confirmation's.
    CambioEnLectura cambio(ruta, 2, Escribe(cambiado));
    env.lector = &cambio;
    Ev().cmdsiguiente_Click();
    env.lector = nullptr;
    ASSERT_TRUE(cambio.Hecho());
  }
  ASSERT_NO_FATAL_FAILURE(Detenida(k004));
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Error);
}

}  // namespace
}  // namespace zev::test
