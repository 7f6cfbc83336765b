// Outputs the user names. A regular file (or nothing yet) gets its name
// only when it is complete, so that a run that fails or is killed never
// leaves a partial or empty file that a caller reads as its result; a FIFO
// or a device is written into as the run goes, as opening it for writing
// does, and a descriptor path (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
// through the descriptor it stands for; neither is ever truncated, removed
// or replaced. A symbolic link stays a link: the file it names is the
// output. What a path names is zev::QueNombra's to say (comun/rutas.h), once,
// as the tool starts: each routine here is handed that answer.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "comun/archivo_nuevo.h"
#include "comun/rutas.h"

namespace zev::keycheck {

// An output: for a regular file, written as an ArchivoNuevo in the folder
// of the file its links name and given that file's name by Publica; for a
// FIFO or a device, the path opened for writing; for a descriptor of this
// process, a duplicate of it (sharing its offset and O_APPEND), and for
// another process's, the path opened for appending (never truncated).
// Through a stdio stream; into a FIFO, device or descriptor each write is
// made under RetieneSigpipe (keycheck/common/sigpipe.h).
// A folder that takes no new file (read-only, no write permission) has no
// output file: Crea fails.
class SalidaProvisional {
 public:
  // `destino`: what the output path names (zev::QueNombra).
  explicit SalidaProvisional(Nombrado destino);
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
  // replacing a file that took the name since the start unless it is what
  // one of `intocables` (the tool's inputs, as QueNombra answered for them)
  // led to (EEXIST); a FIFO, device or descriptor is closed. False, with
  // Error(), when the file cannot be written or named: then nothing of a
  // file is left.
  bool Publica(std::initializer_list<const Nombrado*> intocables = {});

  // Drops the file unless it has been published; stops writing into a FIFO,
  // device or descriptor, dropping what is still buffered.
  void Descarta();

  // The errno of the first failure of Crea or Publica, 0 if none.
  int Error() const { return error_; }

  // The regular file Publica named, with its identity (kFalla before, and
  // for a FIFO, device or descriptor): what a run that fails after it
  // removes (zev::BorraSiguiendoEnlaces).
  const Nombrado& Hecha() const { return hecha_; }

 private:
  bool Falla(int error);

  const Nombrado destino_;  // what the output path names
  Nombrado hecha_;
  std::optional<ArchivoNuevo> archivo_;
  std::FILE* f_ = nullptr;  // on a descriptor of its own
  int error_ = 0;
};

// Removes an earlier output so that it cannot outlive a run that fails:
// the regular file the path named, if still there
// (zev::BorraSiguiendoEnlaces); where its folder refuses (read-only, no
// write permission), empties that file in place instead. Nothing else is
// touched: a FIFO, device or descriptor is no earlier output.
void BorraSalidaAnterior(const Nombrado& salida);

// One of a tool's paths: as given (for its messages), as QueNombra answered
// for it, and whether the tool writes, replaces or removes there (an
// output, a report, a database) or only reads it (an input).
struct RutaDada {
  const char* ruta;
  const Nombrado* nombrado;
  bool escrita;
};
// Whether two paths, one of them written, lead to one file, FIFO, folder or
// socket (however named: a link, a descriptor, a hard link), or name one
// file yet to be made: one would be replaced, or read while written, or a
// FIFO waited on by its own writer. Two inputs conflict on one FIFO alone
// (read once to its end, a second reading would wait for another writer).
// One device is no conflict (a terminal as /dev/stdin and /dev/stdout,
// /dev/null twice).
bool Chocan(const RutaDada& a, const RutaDada& b);
// The first pair of `rutas` that conflict, refused before anything is
// opened for writing or removed; null when none.
std::optional<std::pair<const char*, const char*>> PrimerChoque(std::initializer_list<RutaDada> rutas);

}  // namespace zev::keycheck
