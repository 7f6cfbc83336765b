/*
 * On Linux, mounts a read-only bind or a small tmpfs over a test's folder after moving the
 * process, once, into a private mount namespace. A Montaje keeps the mounted folder and detaches
 * it when destroyed, or keeps why nothing was mounted. Llena fills such a tmpfs to ENOSPC and
 * gives back some pages. On Windows each Montaje comes back unmounted with the same reason, and
 * Llena is false.
 */
#include "tests/support/montaje.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/support/dir_temporal.h"

namespace fs = std::filesystem;

namespace zev::test {

#ifndef _WIN32
namespace {

std::string Falla(const char* que) { return std::string(que) + ": " + std::strerror(errno); }

// Moves the process into a mount namespace of its own, once. Empty on
// success, else why not.
std::string NamespacePropio() {
  // The lambda runs on the first call only; its result, success or failure, is given back to every
  // later call.
  static std::string motivo = [] {
    if (::unshare(CLONE_NEWNS) != 0) return Falla("unshare(CLONE_NEWNS)");
    // Mounts made from here on stay out of the parent namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Falla("mount --make-rprivate /");
    return std::string();
  }();
  return motivo;
}

size_t Pagina() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

}  // namespace

// exchange leaves otro with an empty folder, so only the new object unmounts.
Montaje::Montaje(Montaje&& otro) noexcept
    : carpeta_(std::exchange(otro.carpeta_, {})), motivo_(std::move(otro.motivo_)) {}

Montaje::~Montaje() {
  // MNT_DETACH unmounts even while files under the folder are still open.
  if (!carpeta_.empty()) ::umount2(carpeta_.c_str(), MNT_DETACH);
}

Montaje Montaje::SoloLectura(const std::string& carpeta) {
  Montaje m;
  m.motivo_ = NamespacePropio();
  if (!m.motivo_.empty()) return m;
  // Binding the folder onto itself makes a mount point there whose flags can be changed on their
  // own.
  if (::mount(carpeta.c_str(), carpeta.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    m.motivo_ = Falla("mount --bind");
    return m;
  }
  // A bind mount takes MS_RDONLY only through a remount; if that fails, the bind is undone so the
  // folder is left as it was.
  if (::mount(nullptr, carpeta.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    m.motivo_ = Falla("mount -o remount,bind,ro");
    ::umount2(carpeta.c_str(), MNT_DETACH);
    return m;
  }
  m.carpeta_ = carpeta;
  return m;
}

Montaje Montaje::Pequeno(const std::string& carpeta, size_t bytes) {
  Montaje m;
  m.motivo_ = NamespacePropio();
  if (!m.motivo_.empty()) return m;
  std::vector<std::pair<std::string, std::string>> archivos;  // name, bytes
  // Files are read before the mount hides them; only regular files directly inside are kept, and
  // subfolders are not copied.
  for (const auto& e : fs::directory_iterator(carpeta))
    if (e.is_regular_file()) archivos.emplace_back(e.path().filename().string(), LeeArchivo(e.path().string()));
  const std::string opciones = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", carpeta.c_str(), "tmpfs", 0, opciones.c_str()) != 0) {
    m.motivo_ = Falla("mount -t tmpfs");
    return m;
  }
  // Set before copying so that, if a copy throws, m's destructor still unmounts the tmpfs during
  // unwinding.
  m.carpeta_ = carpeta;
  for (const auto& [nombre, contenido] : archivos) {
    const std::string ruta = carpeta + "/" + nombre;
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    bool ok = fd >= 0 && ::write(fd, contenido.data(), contenido.size()) == static_cast<ssize_t>(contenido.size());
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
      // A test that asks for too small a file system is wrong, not skipped.
      throw std::runtime_error("tmpfs of " + std::to_string(bytes) + " bytes cannot hold " + ruta);
    }
  }
  return m;
}

bool Montaje::Llena(const std::string& relleno, size_t libres) {
  const int fd = ::open(relleno.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Writes in page-sized blocks until a write fails or writes nothing.
  const std::vector<char> bloque(Pagina(), 'r');
  size_t total = 0;
  bool lleno = false;
  for (;;) {
    const ssize_t w = ::write(fd, bloque.data(), bloque.size());
    if (w > 0) {
      total += static_cast<size_t>(w);
      continue;
    }
    // Only ENOSPC counts as full; any other error, or a write of zero bytes, does not.
    lleno = w < 0 && errno == ENOSPC;
    break;
  }
  // Example: 40960 bytes with 4096-byte pages is 10 pages; with libres 2 the file is cut to 8
  // pages, 32768 bytes, freeing 2.
  const size_t paginas = (total + Pagina() - 1) / Pagina();
  const size_t quedan = paginas > libres ? paginas - libres : 0;
  const bool ok = ::ftruncate(fd, static_cast<off_t>(quedan * Pagina())) == 0;
  ::close(fd);
  // Asking to free more pages than were written gives false.
  return lleno && ok && paginas >= libres;
}
#else
// Windows has no mount namespaces: nothing is mounted, and the tests that
// need it skip.
namespace {
const char kSinMontajes[] = "Windows has no mount namespaces for a read-only or a small file system";
}  // namespace

Montaje::Montaje(Montaje&& otro) noexcept
    : carpeta_(std::exchange(otro.carpeta_, {})), motivo_(std::move(otro.motivo_)) {}

Montaje::~Montaje() = default;

Montaje Montaje::SoloLectura(const std::string&) {
  Montaje m;
  m.motivo_ = kSinMontajes;
  return m;
}

Montaje Montaje::Pequeno(const std::string&, size_t) {
  Montaje m;
  m.motivo_ = kSinMontajes;
  return m;
}

bool Montaje::Llena(const std::string&, size_t) { return false; }
#endif

// Adds 4096 bytes of slack to each regular file's size; subfolders and what they hold are left
// out.
size_t Ocupado(const std::string& carpeta) {
  uintmax_t ocupado = 0;
  for (const auto& e : fs::directory_iterator(carpeta))
    if (e.is_regular_file()) ocupado += e.file_size() + 4096;
  return static_cast<size_t>(ocupado);
}

}  // namespace zev::test
