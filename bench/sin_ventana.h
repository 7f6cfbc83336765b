// The main window as the evaluation run sees it, without a display: the
// sample "016" set's period, every write ignored.
#pragma once
#include <string>
#include <vector>

#include "run/host.h"

namespace zev::bench {

class HostSinVentana : public HostEvaluacion {
 public:
  std::vector<std::string> archivos;
  std::string origen;
  std::vector<std::string> Archivos() const override { return archivos; }
  std::string DirectorioOrigen() const override { return origen; }
  std::string Anho() const override { return "2024"; }
  std::string Mes() const override { return "11"; }
  bool Transporte() const override { return false; }
  bool ServTransporte() const override { return false; }
  void Ejecutando(bool) override {}
  void SeleccionaArchivo(int) override {}
  void Estado(const std::string&) override {}
  void EstadoArchivo(const std::string&) override {}
  void MuestraProgreso(double, const std::string&) override {}
  void ProcesarEventos() override {}
  void OcultaProgreso() override {}
  void EstadoCopia(const std::string&) override {}
  void MuestraResultados(const std::string&, const std::string&, const std::string&) override {}
  void TerminaPrograma() override {}
};

}  // namespace zev::bench
