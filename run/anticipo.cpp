/*
 * Runs up to two jobs on a run's file in background threads while the caller goes on. One
 * compresses the file into a nameless file in carpetaZip; the other checks it for duplicates,
 * writing a report into a nameless file. A thread records either its result with a done flag or
 * the exception it caught. TomaZip and TomaDuplicados each join their thread, rethrow its stored
 * exception and hand over the result only when it finished. Setting cancelar_ and joining, as the
 * destructor does, stops both jobs.
 */
#include "run/anticipo.h"

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/duplicado.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/hilos.h"
#include "platform/zipfile.h"
#include "reports/paquete.h"

namespace zev {

Anticipo::Anticipo(const ArchivoDelRun& archivo, bool zip, const std::string& carpetaZip, int32_t columnas,
                   const std::string& dirPrograma)
    : archivo_(archivo) {
  // A thread already started is stopped before an error to start the next
  // leaves.
  struct Detiene {
    Anticipo* a;
    ~Detiene() {
      if (a == nullptr) return;
      a->cancelar_ = true;
      a->Espera();
    }
  } detiene{this};
  if (zip) {
    hiloZip_ = IniciaHilo("de trabajo", [this, carpetaZip] {
      try {
        CierraFd fd(CreaSinNombre(carpetaZip));
        // When the file cannot be made or the seal cannot be taken, the thread ends with zipHecho_
        // false and TomaZip returns -1.
        if (fd.fd < 0 || !SelloDe(archivo_.Fd(), selloZip_)) return;
        std::vector<Marca> marcas;
        const EntradaNueva entrada{
            NombreDe(archivo_.Ruta()), archivo_.Fd(), {}, selloZip_, &archivo_.LectorDe()};
        if (!ZipEscribe(fd.fd, {entrada}, kNivelZip, &cancelar_, &marcas)) return;
        marcaZip_ = marcas[0];
        zip_ = std::move(fd);
        zipHecho_ = true;
      } catch (...) {
        errorZip_ = std::current_exception();
      }
    });
  }
  // The check writes its report into a file without a name; when none can
  // be made, the run checks after the loop.
  if (columnas > 0) reporte_ = CierraFd(CreaSinNombre(dirPrograma));
  if (reporte_.fd >= 0) {
    // Set before the thread starts; TomaDuplicados accepts only this same column count.
    columnas_ = columnas;
    hiloDuplicados_ = IniciaHilo("de trabajo", [this, dirPrograma] {
      try {
        OpcionesDuplicado o;
        o.cancelar = &cancelar_;
        o.lector = &archivo_.LectorDe();
        o.reporteEn = reporte_.fd;
        const std::string& ruta = archivo_.Ruta();
        duplicados_ = ValidaDuplicado(archivo_.Fd(), ruta, ruta + "db", columnas_, dirPrograma, dirPrograma,
                                      marcaDuplicados_, o);
        duplicadosHechos_ = true;
      } catch (...) {
        errorDuplicados_ = std::current_exception();
      }
    });
  }
  detiene.a = nullptr;
}

void Anticipo::Espera() {
  if (hiloZip_.joinable()) hiloZip_.join();
  if (hiloDuplicados_.joinable()) hiloDuplicados_.join();
}

Anticipo::~Anticipo() {
  cancelar_ = true;
  Espera();
}

void Anticipo::Termina() {
  Espera();
  if (errorZip_) std::rethrow_exception(std::exchange(errorZip_, nullptr));
  if (errorDuplicados_) std::rethrow_exception(std::exchange(errorDuplicados_, nullptr));
}

int Anticipo::TomaZip() {
  if (hiloZip_.joinable()) hiloZip_.join();
  if (errorZip_) std::rethrow_exception(std::exchange(errorZip_, nullptr));
  if (!zipHecho_) return -1;
  archivo_.Prueba(marcaZip_);
  SelloArchivo ahora;
  // The seal is compared with the one taken before compressing, so a file that changed meanwhile
  // loses its compressed copy.
  if (!SelloDe(archivo_.Fd(), ahora) || ahora != selloZip_) return -1;
  zipHecho_ = false;
  return zip_.Suelta();
}

bool Anticipo::TomaDuplicados(int32_t columnas, const std::string& listado, int32_t& duplicados, Marca& leida) {
  if (reporte_.fd < 0 || columnas != columnas_) return false;
  if (hiloDuplicados_.joinable()) hiloDuplicados_.join();
  if (errorDuplicados_) std::rethrow_exception(std::exchange(errorDuplicados_, nullptr));
  if (!duplicadosHechos_) return false;
  // The listing takes its name whole, holding the report's bytes.
  ArchivoNuevo salida(listado);
  // On any failure the report is kept and the method returns false.
  if (salida.Fd() < 0 || CopiaContenido(reporte_.fd, salida.Fd()) != 0 || !salida.Publica()) return false;
  reporte_ = CierraFd(-1);
  duplicados = duplicados_;
  leida = marcaDuplicados_;
  return true;
}

}  // namespace zev
