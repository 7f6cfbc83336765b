// The main window as the evaluation run sees it, without a display: the
// sample "016" set's period, every write ignored.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/parametros.h"
#include "engine/sesion.h"
#include "platform/entorno.h"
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

// Signs `sesion` in to the sample "016" set whose files are in `datos` and
// lists them, sorted, in `host`.
inline void Sesion016(const Entorno& env, const std::string& datos, Sesion& sesion, HostSinVentana& host) {
  sesion.sRucUsuario = "20600000005";
  sesion.aFuente = {"Operaciones de Comercio Exterior", "016", "1", "5", "1", "1", "0"};
  sesion.sPeriodo = "202411";
  sesion.sDirOrigen = datos;
  CargaNandina(env, sesion.sNandina);
  host.origen = datos;
  for (const auto& e : std::filesystem::directory_iterator(datos))
    if (e.path().extension() == ".txt") host.archivos.push_back(e.path().string());
  std::sort(host.archivos.begin(), host.archivos.end());
}

}  // namespace zev::bench
