#include "run/anticipo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/archivos.h"
#include "platform/entorno.h"
#include "platform/cifrado.h"
#include "platform/zipfile.h"
#include "reports/paquete.h"

namespace zev {

namespace {

// A name no other run of this process uses at the same time.
std::string NombreOculto() {
  static std::atomic<unsigned> contador{0};
  return ".zev-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(contador++) + ".zip";
}

}  // namespace

Anticipo::Huella Anticipo::HuellaDe(const std::string& ruta) {
  struct stat st {};
  Huella h;
  if (::stat(ruta.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return h;
  h.dev = st.st_dev;
  h.ino = st.st_ino;
  h.tamano = st.st_size;
  h.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return h;
}

Anticipo::Anticipo(const std::string& ruta, bool digest, bool zip, const std::string& carpetaZip)
    : ruta_(ruta), huella_(HuellaDe(ruta)) {
  if (huella_.tamano < 0) return;  // the run reports a missing or odd file itself
  if (digest)
    hiloDigest_ = std::thread([this] {
      std::array<uint8_t, 20> d{};
      if (FileToSha(ruta_, d, &cancelar_) == 0 && SinCambios()) digest_ = BytesAHex(d.data(), d.size());
    });
  if (zip) {
    zip_ = UneRuta(carpetaZip, NombreOculto());
    hiloZip_ = std::thread([this] { zipHecho_ = ZipCrea(zip_, {ruta_}, kNivelZip, &cancelar_) && SinCambios(); });
  }
}

Anticipo::~Anticipo() {
  cancelar_ = true;
  if (hiloDigest_.joinable()) hiloDigest_.join();
  if (hiloZip_.joinable()) hiloZip_.join();
  if (!zip_.empty()) ::unlink(zip_.c_str());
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

}  // namespace zev
