#include "run/verificaciones.h"

#include "engine/duplicados.h"
#include "platform/archivos.h"

namespace zev {

namespace {

// The engine's checks, on the origin directory and period the window shows.
class VerificacionesMotor : public VerificacionesClave {
 public:
  VerificacionesMotor(const Entorno& env, const Sesion& sesion, TablasParametro& tablas, const HostEvaluacion& host)
      : env_(env), sesion_(sesion), tablas_(tablas), host_(host) {}

  void NuevaEjecucion() override { estado_.Limpia(); }

  std::string VerificaDuplicados(const std::string& Nom_archivo, const std::string& sfuente,
                                 const std::string& sname) override {
    return zev::VerificaDuplicados(env_, tablas_, sesion_, CarpetaDeListado(Nom_archivo), Nom_archivo, sfuente, sname,
                                   estado_);
  }

  std::string VerificaDuplicadosCOA(const std::string& Nom_archivo) override {
    return zev::VerificaDuplicadosCOA(env_, sesion_, CarpetaDeListado(Nom_archivo), Nom_archivo, estado_);
  }

  void ValidaIntegridad(const std::string& Nom_archivo, const std::string& nrovalidacion,
                        const std::string& sfuentVIR, const std::string& scodFuente,
                        std::array<std::string, 9>& sIntegridad) override {
    for (int k = 1; k <= 9; ++k) estado_.Integridad(k) = sIntegridad[static_cast<size_t>(k) - 1];
    zev::ValidaIntegridad(env_, CarpetaDeListado(Nom_archivo), host_.Anho(), host_.Mes(), Nom_archivo, nrovalidacion,
                          sfuentVIR, scodFuente, estado_);
    for (int k = 1; k <= 9; ++k) sIntegridad[static_cast<size_t>(k) - 1] = estado_.Integridad(k);
  }

 private:
  // Folder of the listed file of that name (a listing may walk
  // subdirectories); the origin directory when none is listed.
  std::string CarpetaDeListado(const std::string& nombre) const {
    for (const std::string& ruta : host_.Archivos()) {
      const size_t p = ruta.rfind('/');
      if (p != std::string::npos && ruta.compare(p + 1, std::string::npos, nombre) == 0) return CarpetaDe(ruta);
    }
    return host_.DirectorioOrigen();
  }

  const Entorno& env_;
  const Sesion& sesion_;
  TablasParametro& tablas_;
  const HostEvaluacion& host_;
  EstadoDuplicados estado_;
};

}  // namespace

std::unique_ptr<VerificacionesClave> VerificacionesPorDefecto(const Entorno& env, const Sesion& sesion,
                                                              TablasParametro& tablas, const HostEvaluacion& host) {
  return std::make_unique<VerificacionesMotor>(env, sesion, tablas, host);
}

}  // namespace zev
