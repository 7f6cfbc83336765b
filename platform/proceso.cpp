#include "platform/proceso.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/archivos.h"
#include "platform/errors.h"

extern char** environ;

namespace zev {

namespace {

// Releases the spawn attributes whatever happens.
struct AccionesSpawn {
  posix_spawn_file_actions_t a;
  AccionesSpawn() { posix_spawn_file_actions_init(&a); }
  ~AccionesSpawn() { posix_spawn_file_actions_destroy(&a); }
  AccionesSpawn(const AccionesSpawn&) = delete;
  AccionesSpawn& operator=(const AccionesSpawn&) = delete;
};

[[noreturn]] void NoSeInicia(const std::string& programa, int err) {
  std::string texto = "No se pudo iniciar el programa " + programa;
  if (err != 0) {
    texto += ": ";
    texto += DescripcionErrorVB(ErrorDesdeErrno(err));
  }
  throw RuntimeError(ErrorDesdeErrno(err), texto);
}

}  // namespace

int EjecutaProceso(const std::vector<std::string>& argumentos, bool silencio, int entrada,
                   std::string* errores) {
  if (argumentos.empty() || argumentos[0].empty())
    throw RuntimeError(5, "No se indicó el programa a iniciar");
  const std::string& programa = argumentos[0];

  // posix_spawn reports a failed exec, but a folder or a file without the
  // execute bit deserve the same clear message before anything starts.
  struct stat st {};
  if (::stat(programa.c_str(), &st) != 0) NoSeInicia(programa, errno);
  if (S_ISDIR(st.st_mode)) NoSeInicia(programa, EACCES);

  std::vector<char*> argv;
  argv.reserve(argumentos.size() + 1);
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  AccionesSpawn acciones;
  if (entrada >= 0)
    posix_spawn_file_actions_adddup2(&acciones.a, entrada, 0);
  else
    posix_spawn_file_actions_addopen(&acciones.a, 0, "/dev/null", O_RDONLY, 0);
  if (silencio) {
    posix_spawn_file_actions_addopen(&acciones.a, 1, "/dev/null", O_WRONLY, 0);
    if (errores == nullptr) posix_spawn_file_actions_adddup2(&acciones.a, 1, 2);
  }
  // The program's standard error: the write end of a pipe, closed here once
  // the program has it.
  CierraFd lectura(-1), escritura(-1);
  if (errores != nullptr) {
    errores->clear();
    int extremos[2];
    if (::pipe2(extremos, O_CLOEXEC) != 0) NoSeInicia(programa, errno);
    lectura = CierraFd(extremos[0]);
    escritura = CierraFd(extremos[1]);
    posix_spawn_file_actions_adddup2(&acciones.a, escritura.fd, 2);
  }

  pid_t pid = 0;
  const int r = posix_spawn(&pid, programa.c_str(), &acciones.a, nullptr, argv.data(), environ);
  if (r != 0) NoSeInicia(programa, r);
  if (errores != nullptr) {
    escritura = CierraFd(-1);
    char buf[1024];
    for (;;) {
      const ssize_t n = ::read(lectura.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the program closed it (or it cannot be read: what came stays)
      const size_t cabe = kMaxErrores - std::min(kMaxErrores, errores->size());
      errores->append(buf, std::min(cabe, static_cast<size_t>(n)));
    }
  }

  int estado = 0;
  for (;;) {
    const pid_t w = ::waitpid(pid, &estado, 0);
    if (w == pid) break;
    if (w < 0 && errno == EINTR) continue;
    RaiseErrno(errno);  // the child is no longer ours to wait for
  }
  if (WIFEXITED(estado)) return WEXITSTATUS(estado);
  if (WIFSIGNALED(estado)) return 128 + WTERMSIG(estado);
  return 255;
}

BibliotecaDinamica::BibliotecaDinamica(const std::string& ruta) : ruta_(ruta) {
  // A name without "/" would be searched along the library path.
  const std::string abrir = ruta.find('/') == std::string::npos ? "./" + ruta : ruta;
  struct stat st {};
  if (::stat(abrir.c_str(), &st) != 0) {
    const int err = errno;
    throw RuntimeError(ErrorDesdeErrno(err), "No se pudo cargar la biblioteca " + ruta + ": " +
                                                 DescripcionErrorVB(ErrorDesdeErrno(err)));
  }
  h_ = ::dlopen(abrir.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h_ == nullptr) {
    const char* e = ::dlerror();
    throw RuntimeError(
        48, "No se pudo cargar la biblioteca " + ruta + (e ? std::string(": ") + e : std::string()));
  }
}

BibliotecaDinamica::~BibliotecaDinamica() {
  if (h_ != nullptr) ::dlclose(h_);
}

void* BibliotecaDinamica::Simbolo(const std::string& nombre) const {
  ::dlerror();
  void* p = ::dlsym(h_, nombre.c_str());
  if (p == nullptr) throw RuntimeError(453, "La biblioteca " + ruta_ + " no tiene la función " + nombre);
  return p;
}

}  // namespace zev
