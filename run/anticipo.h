// Work on a large data file that the run needs once its records are
// checked, started beside the record loop on threads of its own: the file's
// plain zip and its duplicate-key check. Each reads the file itself and
// records the tag (MarcaContenido) of what it read; the run takes that work
// only for the bytes its record checks read (the tag the loop computed), and
// what it does not take is thrown away, leaving no file behind.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/zipfile.h"

namespace zev {

class Anticipo {
 public:
  // The plain zip of the file alone (made as the packaging makes it) goes to
  // a hidden file of `carpetaZip` when `zip`; with `columnas` > 0 the
  // duplicate check on that many key columns writes its report to a hidden
  // file of `dirPrograma` (which also takes the check's temporary files).
  Anticipo(const std::string& ruta, bool zip, const std::string& carpetaZip, int32_t columnas = 0,
           const std::string& dirPrograma = {});
  // Stops what is still running and removes the zip and the duplicate
  // report not taken.
  ~Anticipo();
  Anticipo(const Anticipo&) = delete;
  Anticipo& operator=(const Anticipo&) = delete;

  // Moves the plain zip of `archivo` into `destino` (replacing it) when it
  // holds the bytes whose tag is `marca` and carries the time and mode a zip
  // made now would carry; false, with nothing moved, when there is none for
  // that file (or it failed, or the file's time or mode changed since). A
  // zip of other bytes raises ArchivoCambiado: the file changed between two
  // readings.
  bool TomaZip(const std::string& archivo, const std::string& destino, const std::string& marca);
  // Moves the report of the duplicate check of `archivo` on `columnas` key
  // columns to `listado`, gives its count and the tag of the check's reading
  // of the file; false, with nothing moved, when there is none for those
  // arguments (or it failed).
  bool TomaDuplicados(const std::string& archivo, int32_t columnas, const std::string& listado,
                      int32_t& duplicados, std::string& marca);

 private:
  const std::string ruta_;
  std::atomic<bool> cancelar_{false};
  std::thread hiloZip_, hiloDuplicados_;
  std::string zip_;  // the hidden zip, "" when none was made
  bool zipHecho_ = false;
  Marca marcaZip_;         // the tag of what went into it
  SelloArchivo selloZip_;  // the time and mode its entry carries
  int32_t columnas_ = 0;
  std::string reporte_;  // the hidden duplicate report, "" when none was made
  bool duplicadosHechos_ = false;
  int32_t duplicados_ = 0;
  std::string marcaDuplicados_;  // tag of the duplicate check's reading
};

}  // namespace zev
