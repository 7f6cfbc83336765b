#include "tests/run/soporte_run.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/parametros.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "tests/support/paquetes.h"

namespace fs = std::filesystem;

namespace zev::test {

namespace {


}  // namespace

void HostDoble::Estado(const std::string& t) {
  estado = t;
  if (t.rfind("Analizando Linea", 0) == 0)
    ++lineasEstado;
  else
    llamadas.push_back("Estado(" + t + ")");
  if (alEstado) alEstado(t);
}

std::string Sha1sum(const std::string& ruta) {
  std::string salida;
  EXPECT_EQ(Ejecuta("sha1sum '" + ruta + "'", &salida), 0) << salida;
  return salida.substr(0, 40);
}

bool EntornoEjecucion::SetsEmpaquetados() { return ExisteArchivo(std::string(ZEV_BIN_DIR) + "/Prm005.dat"); }

void EntornoEjecucion::SetUp() {
  if (!SetsEmpaquetados()) GTEST_SKIP() << "the packed parameter sets are not built";
  for (const auto& e : fs::directory_iterator(ZEV_BIN_DIR)) {
    const std::string n = e.path().filename().string();
    if (n == "Prmtrs.zip" || n == "NANDINA.zip" || n == "dqvexe" || n == "librovelink.so" ||
        (n.rfind("Prm", 0) == 0 && e.path().extension() == ".dat"))
      fs::copy_file(e.path(), prog / n);
  }
  env = Entorno{prog.Ruta(), &ui, &reloj};
}

void EntornoEjecucion::Fuente(const std::string& codigo) {
  LectorLineas lector(std::string(ZEV_SOURCE_DIR) + "/params/Fuentes.txt");
  std::string l;
  while (lector.Leer(l)) {
    const auto campos = Split(Utf8ToCp1252(l));
    if (campos.size() > 1 && campos[1] == codigo) sesion.aFuente = campos;
  }
  ASSERT_FALSE(sesion.aFuente.empty()) << codigo;
  sesion.sRucUsuario = "20600000005";
  sesion.sRucConcepto = "20600000005";
  if (codigo == "016") CargaNandina(env, sesion.sNandina);
}

void EntornoEjecucion::Datos(const std::string& carpeta, const std::string& anho, const std::string& mes) {
  host.archivos.clear();
  for (const auto& n : Listado(std::string(ZEV_SOURCE_DIR) + "/" + carpeta)) {
    fs::copy_file(std::string(ZEV_SOURCE_DIR) + "/" + carpeta + "/" + n, datos / n,
                  fs::copy_options::overwrite_existing);
    host.archivos.push_back(datos / n);
  }
  host.origen = datos.Ruta();
  host.anho = anho;
  host.mes = mes;
  sesion.sDirOrigen = datos.Ruta();
  sesion.sPeriodo = anho + mes;
}

Evaluacion& EntornoEjecucion::Ev() {
  if (!ev) ev = std::make_unique<Evaluacion>(env, sesion, catalogo, host);
  return *ev;
}

void EntornoEjecucion::CompruebaEsperado(const std::string& caso, const std::string& relativo,
                                         const std::string& bytes) {
  const std::string ruta = std::string(ZEV_SOURCE_DIR) + "/tests/run/" + caso + "/" + relativo;
  if (std::getenv("ZEV_ACTUALIZA_ESPERADOS") != nullptr) {
    fs::create_directories(fs::path(ruta).parent_path());
    EscribeArchivo(ruta, bytes);
    return;
  }
  ASSERT_TRUE(ExisteArchivo(ruta)) << ruta;
  EXPECT_TRUE(LeeArchivo(ruta) == bytes) << "differs from " << ruta;
}

std::map<std::string, std::string> EntornoEjecucion::AbrePaquete(const std::string& paquete) {
  return zev::test::AbrePaquete(paquete, trabajo / "paquete");
}

void EntornoEjecucion::CapturaConstancias() {
  host.alEstado = [this, previo = host.alEstado](const std::string& t) {
    if (previo) previo(t);
    if (t.rfind("Termin", 0) != 0) return;
    const std::string carpeta = prog / kReportesCorrectos;
    for (const auto& n : Listado(carpeta)) constancias[n] = LeeArchivo(carpeta + "/" + n);
  };
}

}  // namespace zev::test
