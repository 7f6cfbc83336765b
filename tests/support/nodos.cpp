/*
 * Makes a FIFO, a Unix socket node or a character device at a path, throwing std::runtime_error
 * when the system refuses. On Windows the first two always throw and the device one returns false.
 */
#include "tests/support/nodos.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>
#include <stdexcept>

namespace zev::test {

#ifndef _WIN32

void HazFifo(const std::string& ruta) {
  if (::mkfifo(ruta.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + ruta);
}

void HazSocket(const std::string& ruta) {
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  // sun_path must hold the path and its closing NUL, so a path of sizeof sun_path bytes or more is
  // refused.
  if (ruta.size() >= sizeof dir.sun_path) throw std::runtime_error("socket path too long: " + ruta);
  std::memcpy(dir.sun_path, ruta.c_str(), ruta.size() + 1);
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // bind creates the socket's node in the file system; closing the socket afterwards leaves that
  // node in place.
  const bool hecho = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&dir), sizeof dir) == 0;
  if (s >= 0) ::close(s);
  if (!hecho) throw std::runtime_error("socket " + ruta);
}

bool HazDispositivo(const std::string& ruta) {
  // Only effective user id 0 goes on to mknod.
  if (::geteuid() != 0) return false;
  if (::mknod(ruta.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) throw std::runtime_error("mknod " + ruta);
  return true;
}

#else
// Windows makes none of these in a folder.
void HazFifo(const std::string& ruta) { throw std::runtime_error("no FIFO on Windows: " + ruta); }
void HazSocket(const std::string& ruta) {
  throw std::runtime_error("no Unix socket node on Windows: " + ruta);
}
bool HazDispositivo(const std::string&) { return false; }
#endif

}  // namespace zev::test
