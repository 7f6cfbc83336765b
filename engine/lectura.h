// The data files of an evaluation run, each opened once: every reading of a
// file (the record loop, the zip, the duplicate checks, the external tools'
// feeding, the last confirmation) reads that one descriptor from its start,
// through the file's reader, and never the name again, and is proven by its
// tag against the first complete reading, which fixes the bytes the run
// stands on.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"

namespace zev {

class ArchivoDelRun {
 public:
  // Opens `ruta` for reading: a file that cannot be opened raises its file
  // error naming it (53 missing, 76 missing folder, 75 a folder, ...).
  // Every reading of it goes through `lector`, which must outlive it.
  explicit ArchivoDelRun(std::string ruta, const Lector& lector = LectorDirecto());
  ArchivoDelRun(const ArchivoDelRun&) = delete;
  ArchivoDelRun& operator=(const ArchivoDelRun&) = delete;

  const std::string& Ruta() const { return ruta_; }
  int Fd() const { return fd_.fd; }
  const Lector& LectorDe() const { return lector_; }

  // A complete reading that may be the first of the file (the record
  // loop's, or an external check's of a file not read yet): the first fixes
  // the bytes, a later one is proven as Prueba proves it.
  void FijaOPrueba(const Marca& leida);
  // A complete reading made after the bytes were fixed; one that read
  // others raises ArchivoCambiado. Before any was fixed there is nothing
  // to prove it against: error 5.
  void Prueba(const Marca& leida) const;

  // The tag of the file's bytes read again now from its start: all of them,
  // or the first `bytes` (fewer where it holds fewer now). A read error
  // raises the file's error naming it.
  Marca MarcaDelInicio(std::optional<uint64_t> bytes = std::nullopt) const;

 private:
  std::string ruta_;
  CierraFd fd_;
  const Lector& lector_;
  std::optional<Marca> marca_;
};

// The files of one run, each opened the first time it is asked for and kept
// open until Cierra. A file is one opening whatever path names it: a path
// not seen yet is opened, and when it is a file already open (same device
// and inode) that opening is used and the new one closed.
class ArchivosDelRun {
 public:
  // The reader of the files opened from now on (the direct one until set);
  // it must outlive them.
  void UsaLector(const Lector& lector) { lector_ = &lector; }
  ArchivoDelRun& De(const std::string& ruta);
  void Cierra();

 private:
  const Lector* lector_ = &LectorDirecto();
  std::vector<std::unique_ptr<ArchivoDelRun>> archivos_;
  std::map<std::string, ArchivoDelRun*> porRuta_;
  std::map<std::pair<uint64_t, uint64_t>, ArchivoDelRun*> porIdentidad_;
};

}  // namespace zev
