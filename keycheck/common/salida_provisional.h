// Outputs the user names. A regular file (or nothing yet) gets its name
// only when it is complete, so that a run that fails or is killed never
// leaves a partial or empty file that a caller reads as its result; a FIFO
// or a device is written into as the run goes, as opening it for writing
// does, and never removed or replaced. A symbolic link stays a link: the
// file it names is the output.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "comun/archivo_nuevo.h"
#include "keycheck/common/rutas.h"

namespace zev::keycheck {

// An output: for a regular file, written as an ArchivoNuevo in the folder
// of the file its links name and given that file's name by Publica; for a
// FIFO or a device, the path opened for writing. Through a stdio stream.
// A folder that takes no new file (read-only, no write permission) has no
// output file: Crea fails.
class SalidaProvisional {
 public:
  explicit SalidaProvisional(std::string salida);
  ~SalidaProvisional();  // Descarta
  SalidaProvisional(const SalidaProvisional&) = delete;
  SalidaProvisional& operator=(const SalidaProvisional&) = delete;

  // What the output path names, taken once, here.
  const Nombrado& Destino() const { return destino_; }
  // Written into as the run goes: a FIFO or a device.
  bool EsFlujo() const { return destino_.clase == Nombrado::Clase::kFlujo; }

  // Creates the file, or opens the FIFO or device (waiting for a FIFO's
  // reader); false when it cannot be made or opened, or when the output
  // names a folder, a socket or anything else.
  bool Crea();
  // The file being written; null before Crea and after Publica or Descarta.
  std::FILE* get() const { return f_; }

  // Writes out what is buffered and gives the file the output's name,
  // replacing a file that took the name since the start unless it is one of
  // `intocables`; a FIFO or device is closed. False when the file cannot be
  // written or named: then nothing of a file is left.
  bool Publica(std::initializer_list<std::string_view> intocables = {});

  // Drops the file unless it has been published; stops writing into a FIFO
  // or device, dropping what is still buffered.
  void Descarta();

 private:
  std::string salida_;
  Nombrado destino_;
  std::optional<ArchivoNuevo> archivo_;
  std::FILE* f_ = nullptr;  // on a descriptor of its own, of archivo_'s file
};

// Removes an earlier output so that it cannot outlive a run that fails:
// only a regular file (through its links, which stay); where its folder
// refuses (read-only, no write permission), empties it in place instead. A
// FIFO or device is no earlier output, and nothing else is touched. True
// when nothing of an earlier output is left.
bool QuitaSalida(const std::string& ruta);

// Whether `salida` is a regular file (through its links) that is `entrada`:
// replacing it would replace the input.
bool SalidaEsEntrada(const std::string& entrada, const std::string& salida);

// Holds back SIGPIPE on this thread while it lives: a write into a FIFO or
// pipe whose reader is gone fails (EPIPE) instead of ending the process,
// the caller's own for the library. A SIGPIPE raised meanwhile is taken as
// it goes, unless the thread held it back already.
class RetieneSigpipe {
 public:
  RetieneSigpipe();
  ~RetieneSigpipe();
  RetieneSigpipe(const RetieneSigpipe&) = delete;
  RetieneSigpipe& operator=(const RetieneSigpipe&) = delete;

 private:
  bool retenida_ = false;  // held back already
};

}  // namespace zev::keycheck
