// Read-only and full file systems for tests, also as root (who ignores
// permission bits): the test's process moves to a private mount namespace
// and mounts a read-only bind or a tiny tmpfs over one of its folders. Each
// GoogleTest case runs as its own process under CTest, so nothing leaks out
// of the test; the mount is undone when the object goes.
//
// Where the system refuses (no privilege, a sandbox without mount
// namespaces), Montado() is false and Motivo() says why: the test skips with
// ZEV_EXIGE_MONTAJE.
#pragma once
#include <cstddef>
#include <string>

namespace zev::test {

class Montaje {
 public:
  // `carpeta` (which must exist) over itself, read-only: what it holds stays
  // readable, nothing in it can be created, changed or deleted (EROFS).
  static Montaje SoloLectura(const std::string& carpeta);
  // An empty tmpfs of `bytes` over `carpeta`. The files directly inside
  // `carpeta` are copied onto it first, so a prepared folder keeps them.
  static Montaje Pequeno(const std::string& carpeta, size_t bytes);

  Montaje(Montaje&& otro) noexcept;
  Montaje& operator=(Montaje&&) = delete;
  Montaje(const Montaje&) = delete;
  ~Montaje();

  bool Montado() const { return !carpeta_.empty(); }
  const std::string& Motivo() const { return motivo_; }

  // Fills the tmpfs with the file `relleno` (a path inside it) until it is
  // full, then frees `libres` pages (4 KiB each) of it again. False when the
  // file system did not fill up.
  bool Llena(const std::string& relleno, size_t libres = 0);

 private:
  Montaje() = default;
  std::string carpeta_;  // empty when nothing is mounted
  std::string motivo_;
};

// The sizes of the regular files directly in `carpeta`, a page (4 KiB) more
// each: room enough for them on a Montaje::Pequeno over that folder.
size_t Ocupado(const std::string& carpeta);

#define ZEV_EXIGE_MONTAJE(m) \
  if (!(m).Montado()) GTEST_SKIP() << (m).Motivo()

}  // namespace zev::test
