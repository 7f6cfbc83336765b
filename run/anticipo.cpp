#include "run/anticipo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/duplicado.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "reports/paquete.h"

namespace zev {

namespace {

// A name no other run of this process uses at the same time.
std::string NombreOculto(const char* extension) {
  static std::atomic<unsigned> contador{0};
  return ".zev-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(contador++) + extension;
}

}  // namespace

Anticipo::Anticipo(const std::string& ruta, bool zip, const std::string& carpetaZip, int32_t columnas,
                   const std::string& dirPrograma)
    : ruta_(ruta) {
  if (zip) {
    zip_ = UneRuta(carpetaZip, NombreOculto(".zip"));
    hiloZip_ = std::thread([this] {
      try {
        const CierraFd in(::open(ruta_.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0 || !SelloDe(in.fd, selloZip_)) return;
        ArchivoNuevo zip(zip_);
        std::vector<Marca> marcas;
        zipHecho_ = zip.Fd() >= 0 &&
                    ZipEscribe(zip.Fd(), {{NombreDe(ruta_), in.fd, {}, selloZip_}}, kNivelZip, &cancelar_, &marcas) &&
                    zip.Publica();
        if (zipHecho_) marcaZip_ = marcas[0];
      } catch (...) {
        // Not taken: the packaging makes the zip itself.
      }
    });
  }
  if (columnas > 0) {
    columnas_ = columnas;
    reporte_ = UneRuta(dirPrograma, NombreOculto(".err"));
    hiloDuplicados_ = std::thread([this, dirPrograma] {
      try {
        OpcionesDuplicado o;
        o.cancelar = &cancelar_;
        const CierraFd in(::open(ruta_.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0) return;
        Marca leida;
        duplicados_ = ValidaDuplicado(in.fd, ruta_, ruta_ + "db", columnas_, reporte_, dirPrograma, leida, o);
        marcaDuplicados_ = leida.Hex();
        duplicadosHechos_ = true;
      } catch (...) {
        // Not taken: the run makes the check itself and meets the error there.
      }
    });
  }
}

Anticipo::~Anticipo() {
  cancelar_ = true;
  if (hiloZip_.joinable()) hiloZip_.join();
  if (hiloDuplicados_.joinable()) hiloDuplicados_.join();
  if (!zip_.empty()) ::unlink(zip_.c_str());
  if (!reporte_.empty()) ::unlink(reporte_.c_str());
}

bool Anticipo::TomaZip(const std::string& archivo, const std::string& destino, const std::string& marca) {
  if (zip_.empty() || archivo != ruta_) return false;
  if (hiloZip_.joinable()) hiloZip_.join();
  if (!zipHecho_) return false;
  if (marcaZip_.Hex() != marca) throw ArchivoCambiado(ruta_);
  struct stat st {};
  if (::stat(ruta_.c_str(), &st) != 0 || !(SelloArchivo{st.st_mtime, st.st_mode} == selloZip_)) return false;
  if (::rename(zip_.c_str(), destino.c_str()) != 0) return false;
  zip_.clear();
  return true;
}

bool Anticipo::TomaDuplicados(const std::string& archivo, int32_t columnas, const std::string& listado,
                              int32_t& duplicados, std::string& marca) {
  if (reporte_.empty() || archivo != ruta_ || columnas != columnas_) return false;
  if (hiloDuplicados_.joinable()) hiloDuplicados_.join();
  if (!duplicadosHechos_) return false;
  if (::rename(reporte_.c_str(), listado.c_str()) != 0) return false;
  reporte_.clear();
  duplicados = duplicados_;
  marca = marcaDuplicados_;
  return true;
}

}  // namespace zev
