// What the evaluation run reads and writes of zev-lote: the reads answer
// from the options and the list, the writes drive the progress line, what
// the run tells of each file feeds the report.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "lote/consola.h"
#include "run/host.h"
#include "run/listado.h"

namespace zev::lote {

class HostLote : public HostEvaluacion {
 public:
  // `pedido`: the window's boxes as the options fill them; `lista`: List1;
  // `senal`: the stop signal received (0: none), set by the handlers;
  // `ui`, when given, is told the file under evaluation, from its selection
  // to its report, so that its boxes name it.
  HostLote(const PedidoListado& pedido, std::vector<std::string> lista, LineaProgreso& progreso,
           const std::atomic<int>& senal, UiLote* ui = nullptr)
      : pedido_(pedido), lista_(std::move(lista)), progreso_(progreso), senal_(senal), ui_(ui) {}
  ~HostLote() override { Evaluando({}); }
  HostLote(const HostLote&) = delete;
  HostLote& operator=(const HostLote&) = delete;

  std::vector<std::string> Archivos() const override { return lista_; }
  std::string DirectorioOrigen() const override { return pedido_.directorio; }
  std::string Anho() const override { return pedido_.anho; }
  std::string Mes() const override { return pedido_.mes; }
  bool Transporte() const override { return pedido_.transporte; }
  bool ServTransporte() const override { return pedido_.servTransporte; }

  void Ejecutando(bool) override {}
  void SeleccionaArchivo(int indice) override;
  void Estado(const std::string&) override {}
  void EstadoArchivo(const std::string&) override {}
  void MuestraProgreso(double porcentaje, const std::string&) override { progreso_.Porcentaje(porcentaje); }
  // Called per line, or per block of lines that worker threads checked: one
  // atomic load, and a look at the clock only while a change of the
  // progress line waits to be drawn (a new file, a box that cleared it), so
  // that the line follows the run however the calls are spaced. Raises
  // RunDetenida once a stop signal came.
  void ProcesarEventos() override {
    if (senal_.load(std::memory_order_relaxed) != 0) throw RunDetenida();
    if (progreso_.PorDibujar()) progreso_.Refresca();
  }
  void OcultaProgreso() override { progreso_.Borra(); }
  void EstadoCopia(const std::string&) override {}
  void MuestraResultados(const std::string&, const std::string&, const std::string&) override {}
  void TerminaPrograma() override { terminaPrograma_ = true; }

  void ArchivoEvaluado(const InformeArchivo& a) override {
    evaluados_.push_back(a);
    Evaluando({});
  }
  void PaquetePublicado(const InformePaquete& p) override { paquetes_.push_back(p); }
  void ListadoClave(const InformeListadoClave& l) override { listadosClave_.push_back(l); }
  void ConstanciaPublicada(const std::string& pdf) override { constancias_.push_back(pdf); }
  // Its file is no longer told as evaluated.
  void ArchivoDescartado(const std::string& ruta) override;
  bool Detenida() const override { return senal_.load(std::memory_order_relaxed) != 0; }

  bool TerminoPrograma() const { return terminaPrograma_; }
  const std::vector<InformeArchivo>& Evaluados() const { return evaluados_; }
  const std::vector<InformePaquete>& Paquetes() const { return paquetes_; }
  // The packages told that are still among `quedan` (the run's list: a
  // stopped or failed run took the others back), each under a folder given
  // relative to the working directory `cwd` told whole.
  std::vector<InformePaquete> PaquetesQueQuedan(const std::vector<std::string>& quedan,
                                                const std::string& cwd) const;
  const std::vector<InformeListadoClave>& ListadosClave() const { return listadosClave_; }
  const std::vector<std::string>& Constancias() const { return constancias_; }

 private:
  void Evaluando(std::string ruta) {
    if (ui_ != nullptr) ui_->Evaluando(std::move(ruta));
  }

  const PedidoListado& pedido_;
  std::vector<std::string> lista_;
  LineaProgreso& progreso_;
  const std::atomic<int>& senal_;
  UiLote* ui_;
  bool terminaPrograma_ = false;
  std::vector<InformeArchivo> evaluados_;
  std::vector<InformePaquete> paquetes_;
  std::vector<InformeListadoClave> listadosClave_;
  std::vector<std::string> constancias_;
};

}  // namespace zev::lote
