// Output files that get their name only when they are complete, so that a
// run that fails or is killed never leaves a partial or empty file that a
// caller reads as its result.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "comun/archivo_nuevo.h"

namespace zev::keycheck {

// An output written as an ArchivoNuevo in its own folder and given its name
// by Publica, through a stdio stream. A folder that takes no new file
// (read-only, no write permission) has no output: Crea fails.
class SalidaProvisional {
 public:
  explicit SalidaProvisional(std::string salida);
  ~SalidaProvisional();  // Descarta
  SalidaProvisional(const SalidaProvisional&) = delete;
  SalidaProvisional& operator=(const SalidaProvisional&) = delete;

  // Creates the file; false when it cannot be made, or when the output
  // names a directory.
  bool Crea();
  // The file being written; null before Crea and after Publica or Descarta.
  std::FILE* get() const { return f_; }

  // Writes out what is buffered and gives the file the output's name,
  // replacing a file that took the name since the start unless it is one of
  // `intocables`. False when the file cannot be written or named: then
  // nothing of it is left.
  bool Publica(std::initializer_list<std::string_view> intocables = {});

  // Drops the file unless it has been published.
  void Descarta();

 private:
  std::string salida_;
  std::optional<ArchivoNuevo> archivo_;
  std::FILE* f_ = nullptr;  // on a descriptor of its own, of archivo_'s file
};

// Removes an earlier output so that it cannot outlive a run that fails;
// where its folder refuses (read-only, no write permission), empties it in
// place instead. Never touches a directory. True when nothing of it is left.
bool QuitaSalida(const std::string& ruta);

}  // namespace zev::keycheck
