/*
 * Adapts the engine's duplicate and integrity checks to the VerificacionesClave calls the run
 * makes. The run calls NuevaEjecucion to hand over its open files, then UsaLectura for each file
 * to fix which reading and prior work the checks use, and only then the checks themselves. Every
 * call shares one EstadoDuplicados, whose listings Listados and ListadosDe report afterwards.
 * RutaDeListado turns a bare file name into the path the listing gave it.
 */
#include "run/verificaciones.h"

#include "engine/duplicados.h"
#include "run/anticipo.h"
#include "platform/archivos.h"
#include "platform/errors.h"
#include "platform/vb.h"

namespace zev {

namespace {

// The engine's checks, on the origin directory and period the window shows.
class VerificacionesMotor : public VerificacionesClave {
 public:
  VerificacionesMotor(const Entorno& env, const Sesion& sesion, TablasParametro& tablas, const HostEvaluacion& host)
      : env_(env), sesion_(sesion), tablas_(tablas), host_(host) {}

  void NuevaEjecucion(ArchivosDelRun& archivos) override {
    // Clearing the state keeps listings of an earlier run out of this run's reports. The files are
    // held by pointer, not owned, so they must outlive the checks.
    estado_.Limpia();
    archivos_ = &archivos;
  }

  void UsaLectura(const ArchivoDelRun* archivo, Anticipo* anticipo) override {
    archivo_ = archivo;
    // Reset on every call, so one file's prior work is never reused for the next. The lambda keeps
    // the raw pointer, so `anticipo` must stay alive until the next UsaLectura.
    estado_.anticipado = nullptr;
    if (anticipo != nullptr)
      estado_.anticipado = [anticipo](int32_t columnas, const std::string& listado, int32_t& duplicados,
                                      Marca& leida) {
        return anticipo->TomaDuplicados(columnas, listado, duplicados, leida);
      };
  }

  std::string VerificaDuplicados(const std::string& Nom_archivo, const std::string& sfuente,
                                 const std::string& sname) override {
    // Archivo throws error 5 unless UsaLectura last named this very file.
    return zev::VerificaDuplicados(env_, tablas_, sesion_, Archivo(Nom_archivo), Nom_archivo, sfuente, sname,
                                   estado_);
  }

  std::string VerificaDuplicadosCOA(const std::string& Nom_archivo) override {
    return zev::VerificaDuplicadosCOA(env_, sesion_, Archivo(Nom_archivo), Nom_archivo, estado_);
  }

  void ValidaIntegridad(const std::string& Nom_archivo, const std::string& nrovalidacion,
                        const std::string& sfuentVIR, const std::string& scodFuente,
                        std::array<std::string, 9>& sIntegridad) override {
    // Integridad(k) is 1-based and the array is 0-based: k = 1 maps to index 0. Texts the check
    // leaves alone come back to the caller as it passed them.
    for (int k = 1; k <= 9; ++k) estado_.Integridad(k) = sIntegridad[static_cast<size_t>(k) - 1];
    // Each set member's name is resolved through the listing to the file the run has open. This
    // throws if NuevaEjecucion has not been called.
    const ArchivoDe archivoDe = [this](const std::string& nombre) -> ArchivoDelRun& {
      return Archivos().De(Ruta(nombre));
    };
    zev::ValidaIntegridad(env_, archivoDe, host_.Anho(), host_.Mes(), Nom_archivo, nrovalidacion, sfuentVIR,
                          scodFuente, estado_);
    for (int k = 1; k <= 9; ++k) sIntegridad[static_cast<size_t>(k) - 1] = estado_.Integridad(k);
  }

  std::vector<std::string> ListadosDe(const std::string& ruta) const override {
    return estado_.ListadosDe(ruta);
  }

  std::vector<InformeListadoClave> Listados() const override {
    // One report per listing, in the order the state recorded them. Lines and source files are
    // copied only when their vectors reach index k; otherwise they stay default.
    std::vector<InformeListadoClave> v;
    const std::string carpeta = env_.Ruta(kCarpetaErrores);
    for (size_t k = 0; k < estado_.listados.size(); ++k) {
      InformeListadoClave& l = v.emplace_back();
      const std::string& nombre = estado_.listados[k];
      // rfind with position 0 is a prefix test: a name starting with "duplic_" is a duplicate
      // listing, and any other is an integrity listing.
      l.tipo = nombre.rfind("duplic_", 0) == 0 ? InformeListadoClave::Tipo::kDuplicados
                                               : InformeListadoClave::Tipo::kIntegridad;
      l.ruta = UneRuta(carpeta, nombre);
      if (k < estado_.lineas.size()) l.lineas = estado_.lineas[k];
      if (k < estado_.origenes.size()) l.archivos = estado_.origenes[k];
    }
    return v;
  }

 private:
  std::string Ruta(const std::string& nombre) const {
    return RutaDeListado(host_.Archivos(), host_.DirectorioOrigen(), nombre);
  }
  ArchivosDelRun& Archivos() const {
    if (archivos_ == nullptr) throw RuntimeError(5, "Las verificaciones no tienen los archivos de la ejecución");
    return *archivos_;
  }
  // The file being checked: the one the run said it is about.
  const ArchivoDelRun& Archivo(const std::string& nombre) const {
    // Exact comparison, unlike the letter-case fallback in RutaDeListado.
    if (archivo_ == nullptr || NombreDe(archivo_->Ruta()) != nombre)
      throw RuntimeError(5, "No hay lectura del archivo " + nombre + " con la cual verificarlo");
    return *archivo_;
  }

  const Entorno& env_;
  const Sesion& sesion_;
  TablasParametro& tablas_;
  const HostEvaluacion& host_;
  EstadoDuplicados estado_;
  ArchivosDelRun* archivos_ = nullptr;
  const ArchivoDelRun* archivo_ = nullptr;
};

}  // namespace

std::string RutaDeListado(const std::vector<std::string>& listados, const std::string& dirOrigen,
                          const std::string& nombre) {
  // The exact pass runs first, so a case variant earlier in the list cannot win. With {"/d/A.TXT",
  // "/e/a.txt"} and "a.txt", the result is "/e/a.txt".
  for (const std::string& ruta : listados)
    if (NombreDe(ruta) == nombre) return ruta;
  for (const std::string& ruta : listados)
    if (TextoIgual(NombreDe(ruta), nombre)) return ruta;
  // A name absent from the listing falls back to the origin directory.
  return UneRuta(dirOrigen, nombre);
}

std::unique_ptr<VerificacionesClave> VerificacionesPorDefecto(const Entorno& env, const Sesion& sesion,
                                                              TablasParametro& tablas, const HostEvaluacion& host) {
  return std::make_unique<VerificacionesMotor>(env, sesion, tablas, host);
}

}  // namespace zev
