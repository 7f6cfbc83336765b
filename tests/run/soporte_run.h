// Whole evaluation runs without a display: a host double standing in for the
// main window, a temporary program directory with the sample parameter
// archives, a temporary origin directory, a fixed clock.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/catalogo.h"
#include "engine/sesion.h"
#include "platform/entorno.h"
#include "platform/reloj.h"
#include "run/evaluacion.h"
#include "run/host.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/reloj_fijo.h"
#include "tests/support/ui_guion.h"

namespace zev::test {

// The example set of source "016" (period 2024/11): its RUC and the name of
// its file `numero` ("001" to "005").
inline const std::string kRuc016 = "20600000005";
inline std::string Archivo016(const char* numero) { return kRuc016 + numero + "202411.01.txt"; }

// What a whole run left for its user.
struct Desenlace {
  std::string titulo, texto;  // of its last message
  // The packages of the origin: name -> entries (name -> bytes), opened for
  // the names Recoge was asked to open, the others by name alone.
  std::map<std::string, std::map<std::string, std::string>> paquetes;
  std::map<std::string, std::string> constancias;  // captured at the end: name -> text
  std::vector<std::string> correctos;              // Reportes_Correctos after the run
  std::map<std::string, std::string> listados;     // Errores Encontrados: name -> text
  bool sumario = false;                            // a summary ("*RepSum.txt", "BF_*") left in the origin
  std::vector<std::string> ocultos;                // hidden files left in the origin or the program directory

  // The verdict and all it rests on, as one text to compare with another
  // run's: the title, the packages (each entry by size and SHA-1), the
  // constancias and the error listings.
  std::string Veredicto() const;
  // Whether the reports still hold the constancia of `nombre` (text or PDF).
  bool ConConstancia(const std::string& nombre) const;
};

class HostDoble : public HostEvaluacion {
 public:
  std::vector<std::string> archivos;
  std::string origen, anho, mes;
  bool transporte = false, servTransporte = false;

  std::vector<std::string> llamadas;  // every call but the per-line status
  long lineasEstado = 0;              // "Analizando Linea" updates
  std::string estado;                 // Label2
  int eventos = 0;
  bool enCurso = false;
  std::string titulo;                 // set by EstadoCopia
  std::vector<std::string> form2;     // labels of the results window
  bool terminado = false;
  std::function<void(int)> alSeleccionar;
  std::function<void(const std::string&)> alEstado;

  // What the run told of its outcome, since the run began (Ejecutando).
  std::vector<InformeArchivo> informes;
  std::vector<InformePaquete> paquetes;
  std::vector<InformeListadoClave> listadosClave;
  std::vector<std::string> pdfs;
  std::vector<std::string> descartados;
  // Key listings, packages and PDFs told when the verdict was shown
  // (EstadoCopia or MuestraResultados): all of them.
  size_t dichosAlVeredicto = 0;
  // A stop: ProcesarEventos raises RunDetenida from its `detenerEn`-th call
  // on (counted in `eventos`; 0: never), and Detenida says so from then on,
  // or from the start with `detenida`.
  int detenerEn = 0;
  bool detenida = false;

  std::vector<std::string> Archivos() const override { return archivos; }
  std::string DirectorioOrigen() const override { return origen; }
  std::string Anho() const override { return anho; }
  std::string Mes() const override { return mes; }
  bool Transporte() const override { return transporte; }
  bool ServTransporte() const override { return servTransporte; }

  void Ejecutando(bool e) override;
  void SeleccionaArchivo(int i) override {
    llamadas.push_back("SeleccionaArchivo(" + std::to_string(i) + ")");
    if (alSeleccionar) alSeleccionar(i);
  }
  void Estado(const std::string& t) override;
  void EstadoArchivo(const std::string& t) override { llamadas.push_back("EstadoArchivo(" + t + ")"); }
  void MuestraProgreso(double, const std::string& texto) override { llamadas.push_back("Progreso(" + texto + ")"); }
  void ProcesarEventos() override;
  void OcultaProgreso() override { llamadas.push_back("OcultaProgreso"); }
  void EstadoCopia(const std::string& t) override {
    titulo = t;
    llamadas.push_back("EstadoCopia");
    dichosAlVeredicto = listadosClave.size() + paquetes.size() + pdfs.size();
  }
  void MuestraResultados(const std::string& a, const std::string& b, const std::string& c) override {
    form2 = {a, b, c};
    llamadas.push_back("MuestraResultados");
    dichosAlVeredicto = listadosClave.size() + paquetes.size() + pdfs.size();
  }
  void TerminaPrograma() override {
    terminado = true;
    llamadas.push_back("TerminaPrograma");
  }
  void ArchivoEvaluado(const InformeArchivo& i) override { informes.push_back(i); }
  void PaquetePublicado(const InformePaquete& p) override { paquetes.push_back(p); }
  void ListadoClave(const InformeListadoClave& l) override { listadosClave.push_back(l); }
  void ConstanciaPublicada(const std::string& pdf) override { pdfs.push_back(pdf); }
  void ArchivoDescartado(const std::string& ruta) override { descartados.push_back(ruta); }
  bool Detenida() const override { return detenida; }
};

// The program and origin directories of one test and everything a run needs.
class EntornoEjecucion : public ::testing::Test {
 protected:
  void SetUp() override;

  // Signs in to `codigo` with the sample RUC (its "Fuentes.txt" row).
  void Fuente(const std::string& codigo);
  // Copies the files of a folder (relative to the source tree) into the
  // origin and lists them, sorted.
  void Datos(const std::string& carpeta, const std::string& anho, const std::string& mes);
  // File 001 of the example set of source "016" alone, signed in to without
  // the duplicate check and read line by line: a run whose only thread
  // beside its own is the reading that confirms the loop's.
  void Archivo001Solo();
  Evaluacion& Ev();
  // A run whose boxes are answered OK, `cajas` of them expected: the titles
  // of those it showed, in order.
  std::vector<std::string> TitulosDeLaEvaluacion(size_t cajas);
  static bool SetsEmpaquetados();

  // Compares `bytes` with tests/run/<caso>/<relativo>; with the environment
  // variable ZEV_ACTUALIZA_ESPERADOS set, writes the file instead.
  void CompruebaEsperado(const std::string& caso, const std::string& relativo, const std::string& bytes);
  // Deciphers a package with openssl and unzips it with unzip: entry -> bytes.
  std::map<std::string, std::string> AbrePaquete(const std::string& paquete);
  // The text constancias of Reportes_Correctos, copied when the run reaches
  // its end (before they become PDF). A status hook set before still runs.
  // Those named later at its end (a "031" set's, once its package is made)
  // are taken by TomaConstancias.
  void CapturaConstancias();
  // After a run that reached its end with CapturaConstancias set: the
  // constancias the run named after the copy, as it wrote them (the bytes
  // of its text files, which became PDF).
  void TomaConstancias();
  // What the run just made left (with CapturaConstancias set, and
  // `constancias` emptied before it); the packages whose names hold one of
  // `abrir` are opened.
  Desenlace Recoge(const std::vector<std::string>& abrir);
  // A run that stopped because `archivo` changed while it was evaluated:
  // the box names it, and no package, summary or hidden file is left, nor
  // the constancia of any of `sinConstancia`.
  void CompruebaDetenida(const Desenlace& r, const std::string& archivo,
                         const std::vector<std::string>& sinConstancia);

  DirTemporal prog;
  DirTemporal datos;
  DirTemporal trabajo;
  UiGuion ui;
  RelojFijo reloj{FechaHora{2024, 12, 15, 9, 5, 7, 0}};
  Entorno env;
  Sesion sesion;
  Catalogo catalogo;
  HostDoble host;
  std::map<std::string, std::string> constancias;  // name -> text
  bool alFinal_ = false;                           // the run of CapturaConstancias reached its end
  std::unique_ptr<Evaluacion> ev;
};

std::string Sha1sum(const std::string& ruta);

// The row of source `codigo` in params/Fuentes.txt, split into its fields
// (CP1252); empty when there is none.
std::vector<std::string> FilaFuente(const std::string& codigo);

// Replaces the structure of key `clave` in the parameter sets of the
// program directory `prog` by `linea` (UTF-8), packed as the build packs the
// sample tables; `trabajo` is a scratch folder.
void ReemplazaEstructura(const std::string& prog, const std::string& trabajo, const std::string& clave,
                         const std::string& linea);

// File `archivo` (1 to 5) of the example set of source 016.
std::string Ejemplo016(int archivo);
// `n` consistent records of its file 004, without line ends: the example's
// records in turn, each with a document number of its own.
std::vector<std::string> Registros004(size_t n);
// The same records as a file, each ending in CR LF.
std::string Archivo004(size_t n);

}  // namespace zev::test
