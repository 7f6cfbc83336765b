// Output files that get their name only when they are complete, so that a
// run that fails or is killed never leaves a partial or empty file that a
// caller reads as its result.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zev::keycheck {

// An output written under a temporary identity in its own folder and given
// its name by Publica. An unnamed file (O_TMPFILE) needs no removal,
// whatever ends the process; where the file system has none, a hidden named
// one (".<name>.<hex digits>" beside the output) is removed on every way out
// that runs code.
//
// A folder that takes no new file (read-only, or no write permission) but
// holds a writable earlier output of that name: that file is written in
// place instead, emptied as it is opened, as outputs were written before
// they had a provisional name. There a failed run leaves it empty and a
// killed one leaves what was written so far: the exit code tells.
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
  // nothing of it is left (written in place: the file is emptied).
  bool Publica(std::initializer_list<std::string_view> intocables = {});

  // Drops the file unless it has been published.
  void Descarta();

 private:
  enum class Modo { kNinguno, kSinNombre, kOculto, kEnSuLugar };

  bool Cierra();
  std::string Carpeta() const;
  std::string NombreOculto() const;
  bool Enlaza(std::initializer_list<std::string_view> intocables);

  std::string salida_;
  std::string oculto_;  // the hidden named file (kOculto)
  Modo modo_ = Modo::kNinguno;
  std::FILE* f_ = nullptr;
};

// Removes an earlier output so that it cannot outlive a run that fails;
// where its folder refuses (read-only, no write permission), empties it in
// place instead. Never touches a directory. True when nothing of it is left.
bool QuitaSalida(const std::string& ruta);

}  // namespace zev::keycheck
