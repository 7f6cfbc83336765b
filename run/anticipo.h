// Work on a large data file that the run needs once its records are
// checked, started beside the record loop on threads of its own: the file's
// plain zip and its duplicate-key check. Both read the run's descriptor of
// the file and record the tag (MarcaContenido) of what they read; the run
// takes that work only for the bytes its record checks read, and what it
// does not take is thrown away. The zip and the check's report are unnamed
// files: nothing of them is left in a folder, whatever ends the run.
#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

#include "engine/lectura.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"

namespace zev {

class Anticipo {
 public:
  // The plain zip of the file alone (made as the packaging makes it) goes
  // to an unnamed file of `carpetaZip` when `zip`; with `columnas` > 0 the
  // duplicate check on that many key columns writes its report to an unnamed
  // file of `dirPrograma` (which also takes the check's temporary files). A
  // thread that cannot be started raises HiloNoIniciado's error, with
  // nothing left running.
  Anticipo(const ArchivoDelRun& archivo, bool zip, const std::string& carpetaZip, int32_t columnas = 0,
           const std::string& dirPrograma = {});
  // Stops what is still running and removes what was not taken.
  ~Anticipo();
  Anticipo(const Anticipo&) = delete;
  Anticipo& operator=(const Anticipo&) = delete;

  // The descriptor of the plain zip (the caller owns it from then on), when
  // it was made, holds the bytes the run fixed for the file and carries the
  // time and mode a zip made now would carry; -1 when there is none (or it
  // failed, or the file's time or mode changed since). A zip of other bytes
  // raises ArchivoCambiado; an error of the zip's thread is raised here.
  int TomaZip();
  // Names the report of the duplicate check on `columnas` key columns
  // `listado` (whole, replacing a file of that name), gives its count and the
  // tag of the check's reading of the file; false, with nothing named, when
  // there is none for that count or it cannot be written. An error of the
  // check's thread is raised here.
  bool TomaDuplicados(int32_t columnas, const std::string& listado, int32_t& duplicados, Marca& leida);
  // Waits for both and raises the error of either thread, if any.
  void Termina();

 private:
  void Espera();

  const ArchivoDelRun& archivo_;
  std::atomic<bool> cancelar_{false};
  std::thread hiloZip_, hiloDuplicados_;
  CierraFd zip_{-1};  // the unnamed zip
  bool zipHecho_ = false;
  Marca marcaZip_;
  SelloArchivo selloZip_;  // time and mode its entry carries
  std::exception_ptr errorZip_;
  int32_t columnas_ = 0;
  CierraFd reporte_{-1};  // the duplicate report, without a name; -1 when none is made
  bool duplicadosHechos_ = false;
  int32_t duplicados_ = 0;
  Marca marcaDuplicados_;  // tag of the duplicate check's reading
  std::exception_ptr errorDuplicados_;
};

}  // namespace zev
