// Outputs the user names. A regular file (or nothing yet) gets its name
// only when it is complete, so that a run that fails or is killed never
// leaves a partial or empty file that a caller reads as its result; a FIFO
// or a device is written into as the run goes, as opening it for writing
// does, and a descriptor path (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
// through the descriptor it stands for; neither is ever truncated, removed
// or replaced. A symbolic link stays a link: the file it names is the
// output. What a path names is zev::QueNombra's to say (comun/rutas.h).
#pragma once
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "comun/archivo_nuevo.h"
#include "comun/rutas.h"

namespace zev::keycheck {

// An output: for a regular file, written as an ArchivoNuevo in the folder
// of the file its links name and given that file's name by Publica; for a
// FIFO or a device, the path opened for writing; for a descriptor of this
// process, a duplicate of it (sharing its offset and O_APPEND), and for
// another process's, the path opened for appending. Through a stdio stream.
// A folder that takes no new file (read-only, no write permission) has no
// output file: Crea fails.
class SalidaProvisional {
 public:
  explicit SalidaProvisional(std::string salida);
  ~SalidaProvisional();  // Descarta
  SalidaProvisional(const SalidaProvisional&) = delete;
  SalidaProvisional& operator=(const SalidaProvisional&) = delete;

  // Written into as the run goes: a FIFO, a device or a descriptor.
  bool AlPaso() const {
    return destino_.clase == Nombrado::Clase::kFlujo || destino_.clase == Nombrado::Clase::kDescriptor;
  }

  // Creates the file, or opens the FIFO, device or descriptor (waiting for
  // a FIFO's reader); false, with Error(), when it cannot be made or opened,
  // when the output names a folder, a socket or anything else, or when what
  // is opened is no longer what the path named.
  bool Crea();
  // The file being written; null before Crea and after Publica or Descarta.
  std::FILE* get() const { return f_; }

  // Writes out what is buffered and gives the file the output's name,
  // replacing a file that took the name since the start unless it is one of
  // `intocables` (EEXIST); a FIFO, device or descriptor is closed. False,
  // with Error(), when the file cannot be written or named: then nothing of
  // a file is left.
  bool Publica(std::initializer_list<std::string_view> intocables = {});

  // Drops the file unless it has been published; stops writing into a FIFO,
  // device or descriptor, dropping what is still buffered.
  void Descarta();

  // The errno of the first failure of Crea or Publica, 0 if none.
  int Error() const { return error_; }

 private:
  bool Falla(int error);

  std::string salida_;
  Nombrado destino_;  // what the output path names, taken once, at construction
  std::optional<ArchivoNuevo> archivo_;
  std::FILE* f_ = nullptr;  // on a descriptor of its own
  int error_ = 0;
};

// Removes an earlier output so that it cannot outlive a run that fails:
// the regular file the path names (zev::BorraSiguiendoEnlaces); where its
// folder refuses (read-only, no write permission), empties that file in
// place instead. Nothing else is touched: a FIFO, device or descriptor is
// no earlier output.
void BorraSalidaAnterior(const std::string& ruta);

// Whether what `n` names is what `entrada` is, a regular file or a FIFO
// (through links or a descriptor): writing it would change the input, or
// the run would be its own input's writer. One device as both is no input
// that writing changes (a terminal as /dev/stdin and /dev/stdout).
bool EsLaEntrada(const Nombrado& n, const std::string& entrada);
// The same for the path `salida`.
bool SalidaEsEntrada(const std::string& entrada, const std::string& salida);

// Holds back SIGPIPE on this thread while it lives: a write into a FIFO or
// pipe whose reader is gone fails (EPIPE) instead of ending the process,
// the caller's own for the library. Only the SIGPIPE such a write raised is
// taken when it goes (the kernel's: SI_USER from this process); any other
// (another process's kill) is queued again with what it carried and so
// delivered as the thread's mask is put back. A thread that held SIGPIPE
// back already keeps it held back, and one that had one pending already
// has none taken.
class RetieneSigpipe {
 public:
  RetieneSigpipe();
  ~RetieneSigpipe();
  RetieneSigpipe(const RetieneSigpipe&) = delete;
  RetieneSigpipe& operator=(const RetieneSigpipe&) = delete;

 private:
  bool retenida_ = false;   // held back already
  bool pendiente_ = false;  // pending already
};

}  // namespace zev::keycheck
