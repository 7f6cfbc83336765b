// Work on a large data file that the run needs once its records are
// checked, started beside the record loop on threads of its own: the file's
// digest, its plain zip and its duplicate-key check. What the run then takes is exactly what it would
// have made at that point; what it does not take is thrown away, leaving no
// file behind.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace zev {

class Anticipo {
 public:
  // The digest is always computed; the plain zip of the file alone (made as
  // the packaging makes it) goes to a hidden file of `carpetaZip` when
  // `zip`; with `columnas` > 0 the duplicate check on that many key columns
  // writes its report to a hidden file of `dirPrograma` (which also takes
  // the check's temporary files).
  Anticipo(const std::string& ruta, bool zip, const std::string& carpetaZip, int32_t columnas = 0,
           const std::string& dirPrograma = {});
  // Stops what is still running and removes the zip and the duplicate
  // report not taken.
  ~Anticipo();
  Anticipo(const Anticipo&) = delete;
  Anticipo& operator=(const Anticipo&) = delete;

  // The file's digest (40 lowercase hexadecimal characters) when it was
  // computed and the file is still the one read; else "".
  std::string Digest();
  // Moves the plain zip of exactly `lista` into `destino` (replacing it);
  // false, with nothing moved, when there is none for that list or the file
  // changed since.
  bool TomaZip(const std::vector<std::string>& lista, const std::string& destino);
  // Moves the report of the duplicate check of `archivo` on `columnas` key
  // columns to `listado` and gives its count; false, with nothing moved,
  // when there is none for those arguments (or it failed, or the file
  // changed since).
  bool TomaDuplicados(const std::string& archivo, int32_t columnas, const std::string& listado, int32_t& duplicados);

  // Whether a change of the file made when the coarse clock reads `reloj`
  // gets a later ctime than `ctime`: the file system stamps the clock
  // truncated to its step, taken as 2 s where ctime has no nanoseconds
  // (FAT-like times), as one nanosecond otherwise.
  static bool CambioPosterior(const timespec& ctime, const timespec& reloj);

 private:
  // What identifies the file's contents as read. The change time, which no
  // program can set back, shows a rewrite whose size and mtime were restored.
  struct Huella {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t tamano = -1;
    int64_t mtime = 0;
    int64_t ctime = 0;
    bool operator==(const Huella&) const = default;
  };
  static Huella HuellaDe(const std::string& ruta);
  static Huella HuellaDe(const struct stat& st);
  // The fingerprint to compare with, taken only once any later change would
  // show in ctime; none (tamano -1) when that takes more than a tick or two.
  static Huella HuellaFirme(const std::string& ruta);
  bool SinCambios() const;

  const std::string ruta_;
  const Huella huella_;
  std::atomic<bool> cancelar_{false};
  std::thread hiloDigest_, hiloZip_, hiloDuplicados_;
  std::string digest_;  // "" when not computed
  std::string zip_;     // the hidden zip, "" when none was made
  bool zipHecho_ = false;
  int32_t columnas_ = 0;
  std::string reporte_;  // the hidden duplicate report, "" when none was made
  bool duplicadosHechos_ = false;
  int32_t duplicados_ = 0;
};

}  // namespace zev
