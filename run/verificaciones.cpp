#include "run/verificaciones.h"

#include "engine/duplicados.h"
#include "run/anticipo.h"
#include "platform/archivos.h"
#include "platform/vb.h"

namespace zev {

namespace {

// The engine's checks, on the origin directory and period the window shows.
class VerificacionesMotor : public VerificacionesClave {
 public:
  VerificacionesMotor(const Entorno& env, const Sesion& sesion, TablasParametro& tablas, const HostEvaluacion& host)
      : env_(env), sesion_(sesion), tablas_(tablas), host_(host) {}

  void NuevaEjecucion() override { estado_.Limpia(); }

  void UsaLectura(const std::string& marca, Anticipo* anticipo) override {
    estado_.marca = marca;
    estado_.anticipado = nullptr;
    if (anticipo != nullptr)
      estado_.anticipado = [anticipo](const std::string& archivo, int32_t columnas,
                                      const std::string& listado, int32_t& duplicados, std::string& leido) {
        return anticipo->TomaDuplicados(archivo, columnas, listado, duplicados, leido);
      };
  }

  std::string VerificaDuplicados(const std::string& Nom_archivo, const std::string& sfuente,
                                 const std::string& sname) override {
    return zev::VerificaDuplicados(env_, tablas_, sesion_, CarpetaDe(Ruta(Nom_archivo)), Nom_archivo, sfuente,
                                   sname, estado_);
  }

  std::string VerificaDuplicadosCOA(const std::string& Nom_archivo) override {
    return zev::VerificaDuplicadosCOA(env_, sesion_, CarpetaDe(Ruta(Nom_archivo)), Nom_archivo, estado_);
  }

  void ValidaIntegridad(const std::string& Nom_archivo, const std::string& nrovalidacion,
                        const std::string& sfuentVIR, const std::string& scodFuente,
                        std::array<std::string, 9>& sIntegridad) override {
    for (int k = 1; k <= 9; ++k) estado_.Integridad(k) = sIntegridad[static_cast<size_t>(k) - 1];
    const std::vector<std::string> listados = host_.Archivos();
    const std::string origen = host_.DirectorioOrigen();
    const RutaDeArchivo rutaDe = [&](const std::string& nombre) { return RutaDeListado(listados, origen, nombre); };
    zev::ValidaIntegridad(env_, rutaDe, host_.Anho(), host_.Mes(), Nom_archivo, nrovalidacion, sfuentVIR,
                          scodFuente, estado_);
    for (int k = 1; k <= 9; ++k) sIntegridad[static_cast<size_t>(k) - 1] = estado_.Integridad(k);
  }

 private:
  std::string Ruta(const std::string& nombre) const {
    return RutaDeListado(host_.Archivos(), host_.DirectorioOrigen(), nombre);
  }

  const Entorno& env_;
  const Sesion& sesion_;
  TablasParametro& tablas_;
  const HostEvaluacion& host_;
  EstadoDuplicados estado_;
};

}  // namespace

std::string RutaDeListado(const std::vector<std::string>& listados, const std::string& dirOrigen,
                          const std::string& nombre) {
  for (const std::string& ruta : listados)
    if (NombreDe(ruta) == nombre) return ruta;
  for (const std::string& ruta : listados)
    if (TextoIgual(NombreDe(ruta), nombre)) return ruta;
  return UneRuta(dirOrigen, nombre);
}

std::unique_ptr<VerificacionesClave> VerificacionesPorDefecto(const Entorno& env, const Sesion& sesion,
                                                              TablasParametro& tablas, const HostEvaluacion& host) {
  return std::make_unique<VerificacionesMotor>(env, sesion, tablas, host);
}

}  // namespace zev
