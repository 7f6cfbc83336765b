// What the evaluation run reads and writes of the main window. Form1
// implements it; tests replace it with a double, so a whole run needs no
// display.
#pragma once
#include <string>
#include <vector>

namespace zev {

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
  // and throttle itself.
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
};

}  // namespace zev
