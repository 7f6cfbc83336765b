// The evaluation run of the main window ("&Evaluar"): every listed data file
// through the name, registration and structure gates, the record and field
// loop, its error listing and, when consistent, its constancia, summary line
// and package; then the PDF constancias, the constancia of inconsistent
// information and the verdict. Run-time errors end the run through one
// handler.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogo.h"
#include "engine/lectura.h"
#include "engine/sesion.h"
#include "engine/tablas.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/sintaxis_ruta.h"
#include "platform/textio.h"
#include "reports/paquete.h"
#include "run/estado.h"
#include "run/host.h"
#include "run/validadores.h"
#include "run/verificaciones.h"

namespace zev {

class Anticipo;
class IndiceNandina;
struct BloqueLineas;

// The program's version, "major.minor", as the sign-in window shows it and
// the "VER|" record carries it.
std::string VersionPrograma();

// Name gate of a data file of source `sNfuente`: sets `stipoerr` to 1..5 for
// a refused name and leaves it as it was for an accepted one. `archivosSet`
// is aFuente(3), `periodo` the two period boxes (source "018"), `hoy` the
// current date (source "016" refuses future periods). Name parts that are no
// number raise 13.
void Valida_nombre(const std::string& Nom_archivo, const std::string& sNfuente, int16_t& stipoerr,
                   const std::string& archivosSet, const std::string& periodo, const FechaHora& hoy);

// Folders of the reports under the program directory.
inline constexpr const char* kErroresEncontrados = "Errores Encontrados";
inline constexpr const char* kResumenArchivos = "Resumen Archivos";
inline constexpr const char* kReportesCorrectos = "Resumen Archivos" ZEV_SEPARADOR "Reportes_Correctos";
inline constexpr const char* kReportesErrados = "Resumen Archivos" ZEV_SEPARADOR "Reportes_Errados";

// How the record loop reads a file. The defaults suit the program; tests
// force small blocks and files.
struct OpcionesRecorrido {
  int hilos = 0;                 // worker threads; 0: what the machine spares
  size_t bloque = 512 * 1024;    // bytes of whole lines a worker checks at once
  int64_t minimo = 4 << 20;      // files smaller than this are read line by line
  // A line whose text is longer is no record: never held whole, listed by
  // its beginning as a line with a wrong field count.
  size_t lineaMaxima = kLineaMaxima;
};

class Evaluacion {
 public:
  // `aTipoParametro` is the window's catalogue, read by the validators.
  Evaluacion(const Entorno& env, Sesion& sesion, const Catalogo& aTipoParametro, HostEvaluacion& host);
  ~Evaluacion();
  Evaluacion(const Evaluacion&) = delete;
  Evaluacion& operator=(const Evaluacion&) = delete;

  // Replace the duplicate and integrity checks or the validators (tests);
  // null restores the program's own.
  void UsaVerificaciones(VerificacionesClave* v) { verificaciones_ = v; }
  void UsaValidadores(const TablaValidadores* t) { validadores_ = t; }
  void UsaRecorrido(const OpcionesRecorrido& o) { recorrido_ = o; }
  // The same evaluation, listings and constancias, but nothing written, made
  // or removed in the data folder: no package, no summary, no zip beside
  // the record loop, no scratch removed.
  void UsaSinEnvio(bool sinEnvio) { sinEnvio_ = sinEnvio; }

  // The click of "&Evaluar". A press while a run is under way does nothing.
  void cmdsiguiente_Click();

  bool EnCurso() const { return enCurso_; }
  const EstadoEvaluacion& Estado() const { return e_; }
  EstadoEvaluacion& Estado() { return e_; }

  // The three report folders, each a full path ending in "/", as the results
  // window shows them.
  std::string CarpetaCorrectos() const;
  std::string CarpetaErrores() const;
  std::string CarpetaErrados() const;

 private:
  struct Archivo;
  struct Resultado;
  struct Comprobador;
  bool Ejecuta();  // false: the run ended early, before its reports
  bool EvaluaArchivo(int i, const std::string& ruta);
  // Tells the host what the run found of the file just checked.
  void InformaArchivo(Archivo& a, int i);
  // Tells the host, once, the key checks' listings the run leaves, once
  // nothing takes them back.
  void InformaListados();
  // The gates of a file before its records: its name, its registration and
  // its structure; false (after the gate's message) when one refuses it.
  bool NombreAceptado(const Archivo& a);
  bool CargaEstructura(Archivo& a);
  // Starts the work beside the record loop of a large file.
  void Anticipa(Archivo& a);
  // After the record loop: the file's checks, listing, constancia and
  // packages, made beside a reading that confirms the loop's and named only
  // once it is proven (the packages once the whole set is). An error after
  // the loop leaves as ArchivoCambiado when the confirmation shows a change.
  void TerminaArchivo(Archivo& a, int i);
  // Keeps a proven file's constancia for PublicaConstancias and its
  // packages for PublicaPaquetes, which name them once every file of the set
  // is proven (the constancia at once where no later reading of the set reads
  // the file again: no integrity check between files, no "031" package).
  void PublicaArchivo(Archivo& a);
  void PublicaPaquetes();
  // Names the constancias kept, in the order their files were evaluated,
  // but those of `excepto` (names without folder).
  void PublicaConstancias(const std::vector<std::string>& excepto = {});
  void RecorreLineas(Archivo& a);
  // `cortada`: the line is longer than the limit, and vLinea its beginning.
  bool RecorreLinea(Archivo& a, Comprobador& c, std::string_view vLinea, bool cortada, Resultado& r);
  bool Paralelizable(Archivo& a, int fd) const;
  bool RecorreEnParalelo(Archivo& a, const IndiceNandina* nandina);
  bool RecorreBloque(Archivo& a, const BloqueLineas& b, const IndiceNandina* nandina, int16_t& tipoDoc06);
  bool AplicaBloque(Archivo& a, const BloqueLineas& b, Resultado& r);
  void AplicaEvento(Archivo& a, const Resultado& r, size_t k, size_t& entrada);
  bool LimiteAlcanzado(const Archivo& a) const;
  void MuestraLinea(int32_t n);
  void Corta(Archivo& a);
  void FinArchivo(Archivo& a, int i);
  void ReporteArchivo(Archivo& a);
  void ArchivoConsistente(Archivo& a, int i);
  void FinEjecucion();
  // A run that stops before its end takes back what it left in the origin
  // directory for submission: its packages (named or not) and its summary.
  void DescartaEnvio();
  // `delSistema`: the error is a FalloDelSistema.
  void Manejador(int numero, const std::string& descripcion, bool hayError, bool delSistema = false);
  VerificacionesClave& Verificaciones();
  std::string Origen(const std::string& nombre) const;
  // The summary of the consistent files in the origin directory.
  std::string RutaSumario() const;
  // Adds `lineas` to the summary (or starts it anew with them) and writes it
  // whole without a name, keeping its bytes and seal for its package; each
  // text takes the place of the one before. PublicaSumario names the last,
  // once the set is done, on the disk before it has its name.
  void EscribeSumario(const std::vector<std::string>& lineas, bool crear);
  void PublicaSumario();
  // Packs `nombre` of `carpeta` (empty: the origin directory), holding
  // `contenido` (the run's reading of a data file, or the summary's bytes),
  // into an unnamed file of the origin directory: the package named by the
  // SHA-1 `sha1` of those bytes once Publica names it (null when the run
  // builds none); a "031" set takes each file from what the run read of it.
  // With `anticipo`, its zip is taken when it holds those bytes. A file
  // whose bytes differ raises ArchivoCambiado.
  std::unique_ptr<PaquetePendiente> Empaqueta(const std::string& sha1, const std::string& nombre,
                                              const ContenidoPaquete& contenido,
                                              const std::string& carpeta = {}, Anticipo* anticipo = nullptr);
  // Names a package Empaqueta made, of the data file `archivo` (as listed;
  // "" for a summary's or a "031" set's); the run keeps its path and tells
  // it. One whose name the run already gave (the same bytes under the same
  // file name) goes unnamed and untold: the first stands.
  void Publica(std::unique_ptr<PaquetePendiente>& paquete, const std::string& archivo);
  // After a file changed: the constancias and listings that stood on its
  // bytes go; gives the names (no folder) of the files whose constancias go.
  std::vector<std::string> DescartaConstancias(const ArchivoCambiado& cambio);

  const Entorno& env_;
  Sesion& sesion_;
  const Catalogo& aTipoParametro_;
  HostEvaluacion& host_;
  TablasParametro tablas_;
  VerificacionesClave* verificaciones_ = nullptr;
  std::unique_ptr<VerificacionesClave> verificacionesPropias_;
  const TablaValidadores* validadores_ = nullptr;
  std::optional<ContextoValidador> contexto_;  // made anew for every run
  EstadoEvaluacion e_;
  OpcionesRecorrido recorrido_;
  bool sinEnvio_ = false;
  bool enCurso_ = false;
  ArchivosDelRun archivos_;  // the data files of the run, each open once
  // The run's reading of each file of the set, by list position ("031"
  // packs them all at the end).
  std::array<const ArchivoDelRun*, 9> leidos_{};
  // Writes the packages to the disk while the run goes on; one for each run.
  std::optional<Sincronizador> sincronizador_;
  // The summary written whole and not yet named.
  std::unique_ptr<EscritorReporte> sumarioPendiente_;
  // Packages made and not yet named, in the order they are named; the
  // summary goes once its own is named.
  struct PaqueteEnEspera {
    std::unique_ptr<PaquetePendiente> paquete;
    bool borraSumario = false;
    std::string archivo;  // the data file it holds, as listed; "" for the summary's
  };
  std::vector<PaqueteEnEspera> paquetesEnEspera_;
  // Constancias written whole and not yet named.
  struct ConstanciaEnEspera {
    std::string nombre;
    std::unique_ptr<EscritorReporte> escritor;
    std::string texto;
  };
  std::vector<ConstanciaEnEspera> constanciasEnEspera_;
  std::string estadoLinea_;  // the status of the line being read, its memory reused
  std::vector<std::string> informados_;         // files told to the host, as listed
  std::vector<std::string> listadosRetirados_;  // key listings a change took back
  bool listadosInformados_ = false;             // the key listings were told
};

}  // namespace zev
