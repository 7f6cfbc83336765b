// fdatasync, fsync, linkat and rename defined here take the place of the
// system's for the whole test program that uses VigiaDisco; each does what
// the next definition does, noting what it did while a watch is on.
#include "tests/support/vigia_disco.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace zev::test {
namespace {

std::atomic<bool> activo{false};
std::mutex mutex;
std::set<std::pair<dev_t, ino_t>>* sincronizados = nullptr;
std::vector<VigiaDisco::Nombrado>* nombrados = nullptr;
std::function<void(const std::string&)> alNombrar;

void AnotaDatos(int fd) {
  struct stat st {};
  if (!activo || ::fstat(fd, &st) != 0) return;
  const std::lock_guard<std::mutex> l(mutex);
  if (sincronizados != nullptr) sincronizados->insert({st.st_dev, st.st_ino});
}

// `ruta` just took its name: whether its file was synced. Its sync counts
// once: a file that takes the inode once it is freed is another.
void AnotaNombre(const char* ruta) {
  struct stat st {};
  if (!activo || ::lstat(ruta, &st) != 0) return;
  std::function<void(const std::string&)> aviso;
  {
    const std::lock_guard<std::mutex> l(mutex);
    if (nombrados != nullptr) nombrados->push_back({ruta, sincronizados->erase({st.st_dev, st.st_ino}) != 0});
    aviso = alNombrar;
  }
  if (aviso) aviso(ruta);
}

template <class F>
F Siguiente(const char* nombre) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nombre));
}

}  // namespace

VigiaDisco::VigiaDisco(std::function<void(const std::string& ruta)> aviso) {
  const std::lock_guard<std::mutex> l(mutex);
  sincronizados = new std::set<std::pair<dev_t, ino_t>>;
  nombrados = new std::vector<Nombrado>;
  alNombrar = std::move(aviso);
  activo = true;
}

VigiaDisco::~VigiaDisco() {
  activo = false;
  const std::lock_guard<std::mutex> l(mutex);
  delete std::exchange(sincronizados, nullptr);
  delete std::exchange(nombrados, nullptr);
  alNombrar = nullptr;
}

std::vector<VigiaDisco::Nombrado> VigiaDisco::Nombrados() const {
  const std::lock_guard<std::mutex> l(mutex);
  return *nombrados;
}

}  // namespace zev::test

extern "C" {

int fdatasync(int fd) {
  static const auto siguiente = zev::test::Siguiente<int (*)(int)>("fdatasync");
  const int r = siguiente(fd);
  if (r == 0) zev::test::AnotaDatos(fd);
  return r;
}

int fsync(int fd) {
  static const auto siguiente = zev::test::Siguiente<int (*)(int)>("fsync");
  const int r = siguiente(fd);
  if (r == 0) zev::test::AnotaDatos(fd);
  return r;
}

int linkat(int dir1, const char* ruta1, int dir2, const char* ruta2, int flags) noexcept {
  static const auto siguiente =
      zev::test::Siguiente<int (*)(int, const char*, int, const char*, int)>("linkat");
  const int r = siguiente(dir1, ruta1, dir2, ruta2, flags);
  if (r == 0 && dir2 == AT_FDCWD) zev::test::AnotaNombre(ruta2);
  return r;
}

int rename(const char* de, const char* a) noexcept {
  static const auto siguiente = zev::test::Siguiente<int (*)(const char*, const char*)>("rename");
  const int r = siguiente(de, a);
  if (r == 0) zev::test::AnotaNombre(a);
  return r;
}

}  // extern "C"
