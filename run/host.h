// What the evaluation run reads and writes of the main window. Form1
// implements it; tests replace it with a double, so a whole run needs no
// display.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace zev {

// What the run tells its host of a data file once it has checked it (its
// listing written, its checks done); a file a gate refused is not told.
struct InformeArchivo {
  int indice = 0;         // position in the list
  std::string nombre;     // no folder
  std::string ruta;       // as listed
  int64_t bytes = 0;      // bytes its checks read (its package's), or its size when cut short
  int32_t registros = 0;  // records read (at a cut, up to the line it stopped at)
  bool cortado = false;   // stopped at its cap of errors
  // One error of the file's error listing, in the order the listing holds
  // them: a record with a wrong field count (campo 0, no message), or one
  // field error of a record (a record with several gives one each, all
  // with the record's listing line). Empty: the file is consistent.
  struct Error {
    int32_t linea = 0;
    int32_t campo = 0;     // from 1; 0: none
    std::string texto;     // the listing's line, as written (CP1252)
    std::string mensaje;   // the error's description (CP1252); "" for a field count
    int16_t codigo = 0;    // the check's error code (1-55); kCampos; 0 where it gives none
    bool textoCortado = false;  // `texto` holds only the line's beginning
    bool operator==(const Error&) const = default;
    static constexpr int16_t kCampos = -1;  // `codigo` of a record with a wrong field count
  };
  std::vector<Error> detalle;
  std::string listado;  // the error listing's path; "" when none was written
  bool operator==(const InformeArchivo&) const = default;
};

// A package the run named in the data folder. A run that ends stopped or
// in error (EstadoEvaluacion::Fin::Detenida, Fin::Error) has taken back
// every package it told.
struct InformePaquete {
  std::string ruta;
  std::string sha1;     // of the package file's bytes, as the run wrote them
  std::string archivo;  // the data file it holds (as listed); "" for a summary's or a "031" set's
  bool operator==(const InformePaquete&) const = default;
};

// A listing of a key check the run left in "Errores Encontrados", told once
// nothing reads the set's files again (before the verdict; after an early
// end or an error, as the run ends): a listing told stays.
struct InformeListadoClave {
  enum class Tipo { kDuplicados, kIntegridad };
  Tipo tipo = Tipo::kDuplicados;
  std::string ruta;
  int64_t lineas = 0;                 // lines it holds (a last one without an end counts)
  std::vector<std::string> archivos;  // the data files (as listed) it was made from
  bool operator==(const InformeListadoClave&) const = default;
};

// Raised by a host's ProcesarEventos to stop the run (zev-lote, on SIGINT or
// SIGTERM): the run ends as a run stopped before its end (Fin::Detenida),
// its packages and summary taken back, its scratch removed, nothing more
// named, no box shown; the constancias of the files already proven stay, as
// after an error.
class RunDetenida : public std::exception {
 public:
  const char* what() const noexcept override { return "evaluación detenida"; }
};

class HostEvaluacion {
 public:
  virtual ~HostEvaluacion() = default;

  // Reads.
  virtual std::vector<std::string> Archivos() const = 0;  // List1: full paths, in list order
  virtual std::string DirectorioOrigen() const = 0;       // Text1(1), as typed
  virtual std::string Anho() const = 0;                   // TxtAnho
  virtual std::string Mes() const = 0;                    // TxtMes
  virtual bool Transporte() const = 0;                    // Check12 checked
  virtual bool ServTransporte() const = 0;                // Check13 checked

  // Writes.
  // True while a run is under way: "&Evaluar", "&Ver Archivos" and the
  // browse button are disabled; false gives them back as they were.
  virtual void Ejecutando(bool enCurso) = 0;
  virtual void SeleccionaArchivo(int indice) = 0;         // List1's selected item
  virtual void Estado(const std::string& texto) = 0;      // Label2 (may change per line)
  virtual void EstadoArchivo(const std::string& texto) = 0;  // Label3
  // Picture1: the bar filled to `porcentaje` (0-100) with `texto` centred.
  virtual void MuestraProgreso(double porcentaje, const std::string& texto) = 0;
  // Lets pending window events run; called per line, so it must be cheap
  // and throttle itself. May raise RunDetenida.
  virtual void ProcesarEventos() = 0;
  // After an error: "PROCESANDO..." (Label5) and Picture1 hidden.
  virtual void OcultaProgreso() = 0;
  // Copy state after a consistent run: the caption becomes `titulo`, Frame3
  // and Frame4 are shown, the progress controls hidden, List1 emptied.
  virtual void EstadoCopia(const std::string& titulo) = 0;
  // After an inconsistent run: Form2 shown with its three folder labels
  // (each a full folder path ending in "/"), the main window hidden.
  virtual void MuestraResultados(const std::string& correctos, const std::string& errores,
                                 const std::string& errados) = 0;
  // Ends the program.
  virtual void TerminaPrograma() = 0;

  // What the run tells of its outcome as it goes; the windows ignore it.
  // A file checked (its package, if any, is told when named).
  virtual void ArchivoEvaluado(const InformeArchivo&) {}
  virtual void PaquetePublicado(const InformePaquete&) {}
  virtual void ListadoClave(const InformeListadoClave&) {}
  // A PDF constancia written (of a consistent file, or of inconsistent
  // information).
  virtual void ConstanciaPublicada(const std::string& /*pdf*/) {}
  // What was told of the data file `ruta` (as listed) no longer stands: a
  // file that changed while the run evaluated it (this one, or one its
  // checks or the set's package read with it) took back its error listing
  // and its constancia. Told as the run ends in error, before its box.
  virtual void ArchivoDescartado(const std::string& /*ruta*/) {}
  // Whether a stop was asked for (the flag ProcesarEventos raises
  // RunDetenida on): a failure met meanwhile (a key tool that the same
  // signal ended) ends the run as a stop, not as an error.
  virtual bool Detenida() const { return false; }
};

}  // namespace zev
