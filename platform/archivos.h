// Low-level file helpers shared by the stand-ins: reads through the test
// read seam, files that take their name only when complete, and unnamed
// scratch files.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace zev {

// Closes the descriptor when it goes out of scope; moving it moves that.
struct CierraFd {
  int fd = -1;
  explicit CierraFd(int f) : fd(f) {}
  ~CierraFd();
  CierraFd(CierraFd&& o) noexcept : fd(o.Suelta()) {}
  CierraFd& operator=(CierraFd&& o) noexcept;
  CierraFd(const CierraFd&) = delete;
  CierraFd& operator=(const CierraFd&) = delete;
  // The descriptor, no longer closed here.
  int Suelta() noexcept {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// Reads up to n bytes from offset `desde`, leaving the file position as it
// was; fewer only at the end of the file. -1 on error.
ssize_t LeeTodoEn(int fd, void* buf, size_t n, uint64_t desde);

// Called with the descriptor before every read of LeeTodoEn, on the thread
// that reads; null removes it. Tests change a file at a chosen read through
// it.
void FijaGanchoLectura(std::function<void(int fd)> gancho);

// Reads `fd` from offset `desde` to its end through LeeTodoEn, up to `n`
// bytes at a time into `buf`, and calls f(buf, bytes) for each piece read
// (not for the final empty read); f returning false stops the reading.
// False on a read error (errno set), true otherwise.
template <class F>
bool RecorreArchivo(int fd, char* buf, size_t n, uint64_t desde, F&& f) {
  for (;;) {
    const ssize_t r = LeeTodoEn(fd, buf, n, desde);
    if (r < 0) return false;
    if (r == 0 || !f(static_cast<const char*>(buf), static_cast<size_t>(r))) return true;
    desde += static_cast<uint64_t>(r);
  }
}

// Writes all n bytes; false on error.
bool EscribeTodo(int fd, const void* buf, size_t n);

// Folder of a path: "." when it has none, "/" for a file at the root.
std::string CarpetaDe(const std::string& ruta);
// The text after the last "/" of a path.
std::string NombreDe(const std::string& ruta);

// The modification time and mode of a file: what a zip entry of it carries.
struct SelloArchivo {
  time_t mtime = 0;
  mode_t modo = 0;
  bool operator==(const SelloArchivo&) const = default;
};
// The seal of an open file (fstat); false, with errno set, on failure.
bool SelloDe(int fd, SelloArchivo& s);

// A new read-write file without a name in `dir`, gone when it is closed or
// the process ends: O_TMPFILE, or where the file system has none a hidden
// file made with O_EXCL and unlinked at once. -1 with errno on failure.
int CreaSinNombre(const std::string& dir);
// The same in memory (memfd), for small files: no folder holds it and its
// closing costs no file system work. -1 with errno on failure.
int CreaEnMemoria();

// A file being written that takes its name only when complete. It is made
// without a name in the folder of `destino` (O_TMPFILE), or where that is
// not possible under a hidden name there; until Publica nothing is seen at
// `destino`, and a process killed meanwhile leaves nothing (with O_TMPFILE).
class ArchivoNuevo {
 public:
  explicit ArchivoNuevo(std::string destino);
  // Discards the file unless it was published.
  ~ArchivoNuevo();
  ArchivoNuevo(const ArchivoNuevo&) = delete;
  ArchivoNuevo& operator=(const ArchivoNuevo&) = delete;

  int Fd() const { return fd_; }        // -1 when it could not be made
  int Error() const { return error_; }  // errno of the failure, 0 if none

  // Closes the file and gives it the name `destino`, replacing a file of
  // that name. False, with Error() set and nothing left, on failure.
  bool Publica();

 private:
  void Descarta();
  std::string destino_;
  std::string oculto_;  // the hidden name, when it has one
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace zev
