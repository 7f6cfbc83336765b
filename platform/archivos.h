// Low-level file helpers shared by the stand-ins that write whole files
// through a temporary in the target's folder.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace zev {

// Closes the descriptor when it goes out of scope.
struct CierraFd {
  int fd = -1;
  explicit CierraFd(int f) : fd(f) {}
  ~CierraFd();
  CierraFd(const CierraFd&) = delete;
  CierraFd& operator=(const CierraFd&) = delete;
};

// Reads up to n bytes; fewer only at the end of the file. -1 on error.
ssize_t LeeTodo(int fd, void* buf, size_t n);
// The same from offset `desde`, leaving the file position as it was.
ssize_t LeeTodoEn(int fd, void* buf, size_t n, uint64_t desde);

// Called with the descriptor before every read of LeeTodo and LeeTodoEn, on
// the thread that reads; null removes it. Tests change a file at a chosen
// read through it.
void FijaGanchoLectura(std::function<void(int fd)> gancho);
// Writes all n bytes; false on error.
bool EscribeTodo(int fd, const void* buf, size_t n);

// Folder of a path: "." when it has none, "/" for a file at the root.
std::string CarpetaDe(const std::string& ruta);
// The text after the last "/" of a path.
std::string NombreDe(const std::string& ruta);

// Creates a new hidden file in `dir` (mode 0666 less the umask), stores its
// path in `ruta` and returns its descriptor, or -1.
int CreaTemporal(const std::string& dir, std::string& ruta);

}  // namespace zev
