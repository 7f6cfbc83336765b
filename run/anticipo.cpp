#include "run/anticipo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/entorno.h"
#include "platform/cifrado.h"
#include "platform/duplicado.h"
#include "platform/zipfile.h"
#include "reports/paquete.h"

namespace zev {

namespace {

// A name no other run of this process uses at the same time.
std::string NombreOculto(const char* extension) {
  static std::atomic<unsigned> contador{0};
  return ".zev-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(contador++) + extension;
}

int64_t Nanosegundos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

Anticipo::Huella Anticipo::HuellaDe(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 ? HuellaDe(st) : Huella{};
}

Anticipo::Huella Anticipo::HuellaDe(const struct stat& st) {
  Huella h;
  if (!S_ISREG(st.st_mode)) return h;
  h.dev = st.st_dev;
  h.ino = st.st_ino;
  h.tamano = st.st_size;
  h.mtime = Nanosegundos(st.st_mtim);
  h.ctime = Nanosegundos(st.st_ctim);
  return h;
}

bool Anticipo::CambioPosterior(const timespec& ctime, const timespec& reloj) {
  const int64_t paso = ctime.tv_nsec == 0 ? 2'000'000'000 : 1;
  const int64_t sello = Nanosegundos(reloj) - Nanosegundos(reloj) % paso;
  return Nanosegundos(ctime) < sello;
}

Anticipo::Huella Anticipo::HuellaFirme(const std::string& ruta) {
  // A change made within the tick (or the file system's step) of the file's
  // last one may leave ctime as it was. The clock is read before the stat, so
  // that every change after the stat is stamped at least with that reading.
  timespec tick{};
  ::clock_getres(CLOCK_REALTIME_COARSE, &tick);
  for (int intento = 0; intento < 3; ++intento) {
    if (intento > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(Nanosegundos(tick)));
    timespec reloj{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &reloj);
    struct stat st {};
    if (::stat(ruta.c_str(), &st) != 0) return {};
    if (CambioPosterior(st.st_ctim, reloj)) return HuellaDe(st);
  }
  return {};  // the run does the work itself, at its own point
}

Anticipo::Anticipo(const std::string& ruta, bool zip, const std::string& carpetaZip, int32_t columnas,
                   const std::string& dirPrograma)
    : ruta_(ruta), huella_(HuellaFirme(ruta)) {
  if (huella_.tamano < 0) return;  // the run reports a missing or odd file itself
  hiloDigest_ = std::thread([this] {
    std::array<uint8_t, 20> d{};
    if (FileToSha(ruta_, d, &cancelar_) == 0 && SinCambios()) digest_ = BytesAHex(d.data(), d.size());
  });
  if (zip) {
    zip_ = UneRuta(carpetaZip, NombreOculto(".zip"));
    hiloZip_ = std::thread([this] { zipHecho_ = ZipCrea(zip_, {ruta_}, kNivelZip, &cancelar_) && SinCambios(); });
  }
  if (columnas > 0) {
    columnas_ = columnas;
    reporte_ = UneRuta(dirPrograma, NombreOculto(".err"));
    hiloDuplicados_ = std::thread([this, dirPrograma] {
      try {
        OpcionesDuplicado o;
        o.cancelar = &cancelar_;
        duplicados_ = ValidaDuplicado(ruta_, ruta_ + "db", columnas_, reporte_, dirPrograma, o);
        duplicadosHechos_ = SinCambios();
      } catch (...) {
        // Not taken: the run makes the check itself and meets the error there.
      }
    });
  }
}

Anticipo::~Anticipo() {
  cancelar_ = true;
  if (hiloDigest_.joinable()) hiloDigest_.join();
  if (hiloZip_.joinable()) hiloZip_.join();
  if (hiloDuplicados_.joinable()) hiloDuplicados_.join();
  if (!zip_.empty()) ::unlink(zip_.c_str());
  if (!reporte_.empty()) ::unlink(reporte_.c_str());
}

bool Anticipo::SinCambios() const { return HuellaDe(ruta_) == huella_; }

std::string Anticipo::Digest() {
  if (hiloDigest_.joinable()) hiloDigest_.join();
  return !digest_.empty() && SinCambios() ? digest_ : std::string();
}

bool Anticipo::TomaZip(const std::vector<std::string>& lista, const std::string& destino) {
  if (zip_.empty() || lista.size() != 1 || lista[0] != ruta_) return false;
  if (hiloZip_.joinable()) hiloZip_.join();
  if (!zipHecho_ || !SinCambios()) return false;
  if (::rename(zip_.c_str(), destino.c_str()) != 0) return false;
  zip_.clear();
  return true;
}

bool Anticipo::TomaDuplicados(const std::string& archivo, int32_t columnas, const std::string& listado,
                              int32_t& duplicados) {
  if (reporte_.empty() || archivo != ruta_ || columnas != columnas_) return false;
  if (hiloDuplicados_.joinable()) hiloDuplicados_.join();
  if (!duplicadosHechos_ || !SinCambios()) return false;
  if (::rename(reporte_.c_str(), listado.c_str()) != 0) return false;
  reporte_.clear();
  duplicados = duplicados_;
  return true;
}

}  // namespace zev
