/*
 * Gives the keycheck tests a way to drive dqvexe as a child process, with one POSIX implementation
 * and one Windows implementation of the same calls. LanzaDqvexe starts a run with its output and
 * errors sent to ".stdout" and ".stderr" in the work folder. EsperaDqvexe reaps that run, reads
 * both files into a Corrida and deletes them. For a paused run, call LanzaDqvexeEnPausa, then
 * EsperaPausa, and finally EsperaDqvexe. On Windows, started runs are kept in a mutex-guarded map
 * by process id, so Mata and EsperaDqvexe can find their handles. The file also loads exports from
 * rovelink, dumps Berkeley DB files into text or records, and builds folders that refuse new
 * entries and special filesystem nodes.
 */
#include "tests/keycheck/apoyo.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#endif
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/support/dir_temporal.h"
#include "tests/support/nodos.h"
#include "tests/support/posix.h"

namespace zev::test {

namespace {
// The export `nombre` of the program directory's rovelink, loaded once
// (each system's own way, below).
void* Exportada(const char* nombre);
}  // namespace

// The function-local static loads the export on the first call only. If loading throws, the static
// counts as uninitialised, so the next call tries again.
RovCheckDataFn CargaRovCheckData() {
  static RovCheckDataFn f = reinterpret_cast<RovCheckDataFn>(Exportada("RovCheckData"));
  return f;
}

RovCheckFallaFn CargaRovCheckFalla() {
  static RovCheckFallaFn f = reinterpret_cast<RovCheckFallaFn>(Exportada("RovCheckFalla"));
  return f;
}

// A run ended by a signal becomes an exception, so callers deal only with exit codes.
Corrida EjecutaDqvexe(const std::vector<std::string>& args, const std::string& trabajo) {
  Corrida c = EsperaDqvexe(LanzaDqvexe(args, trabajo), trabajo);
  if (c.senal != 0) throw std::runtime_error("dqvexe ended by signal " + std::to_string(c.senal));
  return c;
}

// Changes the working directory for the object's lifetime. The destructor goes back using the
// error_code overload, so it never throws.
DirActual::DirActual(const std::string& dir) : anterior_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

DirActual::~DirActual() {
  std::error_code ec;
  std::filesystem::current_path(anterior_, ec);
}

// One line per entry, in Listado's order, as "name: kind", with a file's contents after its kind.
// For example, "a: archivo xyz" describes a file holding "xyz".
std::string Estado(const std::string& carpeta) {
  std::string estado;
  for (const std::string& n : Listado(carpeta)) {
    const std::string hay = QueHay(carpeta + "/" + n);
    estado += n + ": " + hay + (hay == "archivo" ? " " + LeeArchivo(carpeta + "/" + n) : "") + "\n";
  }
  return estado;
}

}  // namespace zev::test

#ifndef _WIN32
extern char** environ;

namespace zev::test {

// argv[0] is `programa`, which posix_spawn runs as a path without searching PATH. The child gets
// this process's whole environment followed by `entorno`, and standard input is inherited. Both
// output files are truncated on each launch.
pid_t LanzaDqvexe(const std::vector<std::string>& args, const std::string& trabajo,
                  const std::vector<std::string>& entorno, const std::string& programa) {
  const std::string rutaSalida = trabajo + "/.stdout";
  const std::string rutaErrores = trabajo + "/.stderr";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(programa.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (const auto& e : entorno) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, 1, rutaSalida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&acciones, 2, rutaErrores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  // posix_spawn returns an error number instead of setting errno.
  int r = posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acciones);
  if (r != 0) throw std::runtime_error("cannot start " + programa);
  return pid;
}

pid_t LanzaDqvexeEnPausa(const std::vector<std::string>& args, const std::string& trabajo,
                         const std::string& fase, const std::string& fifo,
                         const std::vector<std::string>& entorno) {
  // An existing FIFO is accepted, so a path reused between runs still works. The run learns the
  // phase and the FIFO path from ZEV_DQVEXE_PAUSA and runs the ZEV_DQVEXE_PRUEBA build.
  if (::mkfifo(fifo.c_str(), 0600) != 0 && errno != EEXIST) throw std::runtime_error("mkfifo " + fifo);
  std::vector<std::string> todo = entorno;
  todo.push_back("ZEV_DQVEXE_PAUSA=" + fase + ":" + fifo);
  return LanzaDqvexe(args, trabajo, todo, ZEV_DQVEXE_PRUEBA);
}

// Polls every 2 ms for up to 60 s. A non-blocking write open of a FIFO fails with ENXIO until some
// process has it open for reading. Any other failure returns -1 at once.
int EsperaPausa(const std::string& fifo, pid_t pid) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limite) {
    // Opened for writing only once the run has it open for reading.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO) return fd;
    // Ended without getting there: left for its waiter.
    siginfo_t info{};
    // WNOWAIT leaves the exited child unreaped, so EsperaDqvexe can still collect its status.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

void Mata(pid_t pid) { ::kill(pid, SIGKILL); }

// A zero limit waits with no timeout. Otherwise the run is polled every 5 ms and killed with
// SIGKILL at the deadline; a killed run then reports that signal. The blocking waitpid repeats
// while it fails, for example when interrupted.
Corrida EsperaDqvexe(pid_t pid, const std::string& trabajo, std::chrono::milliseconds limite) {
  const std::string rutaSalida = trabajo + "/.stdout";
  const std::string rutaErrores = trabajo + "/.stderr";
  int estado = 0;
  bool esperado = false;
  if (limite != std::chrono::milliseconds::zero()) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!(esperado = waitpid(pid, &estado, WNOHANG) == pid) && std::chrono::steady_clock::now() < fin)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!esperado) kill(pid, SIGKILL);
  }
  while (!esperado && waitpid(pid, &estado, 0) < 0) {
  }
  Corrida c;
  if (WIFSIGNALED(estado)) {
    c.senal = WTERMSIG(estado);
  } else if (WIFEXITED(estado)) {
    // 255 is reported as -1, since a main returning -1 exits with status 255.
    c.codigo = WEXITSTATUS(estado) == 255 ? -1 : WEXITSTATUS(estado);
  } else {
    throw std::runtime_error("dqvexe did not exit");
  }
  c.salida = LeeArchivo(rutaSalida);
  c.errores = LeeArchivo(rutaErrores);
  std::filesystem::remove(rutaSalida);
  std::filesystem::remove(rutaErrores);
  return c;
}

bool AdmiteSinNombre(const std::string& carpeta) {
  // Probes for O_TMPFILE support: the file has no name and disappears when closed.
  const int fd = ::open(carpeta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

namespace {

void* Rovelink() {
  // Opened once and kept for the process's lifetime. RTLD_NOW makes missing symbols fail at load
  // time instead of on first call.
  static void* h = [] {
    const std::string ruta = std::string(ZEV_BIN_DIR) + "/librovelink.so";
    void* l = dlopen(ruta.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (l == nullptr) throw std::runtime_error(dlerror());
    return l;
  }();
  return h;
}

void* Exportada(const char* nombre) {
  void* f = dlsym(Rovelink(), nombre);
  if (f == nullptr) throw std::runtime_error(std::string(nombre) + " not exported");
  return f;
}

}  // namespace

namespace {

// One line of "db5.3_dump -p": a leading blank, printable bytes as they
// are, "\\" for a backslash, "\hh" for any other byte.
std::string Decodifica(const std::string& linea) {
  // Index 0 is the dump's leading blank and is skipped. For example, " x\0a" decodes to 'x'
  // followed by the byte 0x0a, and " \\\\" decodes to one backslash.
  std::string s;
  for (size_t i = 1; i < linea.size(); ++i) {
    if (linea[i] != '\\') {
      s += linea[i];
    } else if (i + 1 < linea.size() && linea[i + 1] == '\\') {
      s += '\\';
      ++i;
    } else {
      s += static_cast<char>(std::stoi(linea.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return s;
}

std::string Cita(const std::string& s) {
  // Wraps `s` in single quotes for the shell. Each quote inside becomes '\'', so it's turns into
  // 'it'\''s'.
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

}  // namespace

std::string VuelcaBaseEntera(const std::string& ruta) {
  std::string texto;
  if (Ejecuta("db5.3_dump " + Cita(ruta), &texto) != 0) throw std::runtime_error("db5.3_dump: " + texto);
  return texto;
}

// In -p output, lines after HEADER=END that start with a blank alternate key, datum, key, datum.
// Each pair is kept in dump order, and DATA=END ends the scan.
Registros VuelcaBase(const std::string& ruta) {
  std::string texto;
  if (Ejecuta("db5.3_dump -p " + Cita(ruta), &texto) != 0) throw std::runtime_error("db5.3_dump: " + texto);
  Registros r;
  bool datos = false;
  std::string clave;
  bool hayClave = false;
  size_t pos = 0;
  while (pos < texto.size()) {
    size_t fin = texto.find('\n', pos);
    if (fin == std::string::npos) fin = texto.size();
    std::string linea = texto.substr(pos, fin - pos);
    pos = fin + 1;
    if (linea == "HEADER=END") {
      datos = true;
    } else if (linea == "DATA=END") {
      break;
    } else if (datos && !linea.empty() && linea[0] == ' ') {
      if (!hayClave) {
        clave = Decodifica(linea);
        hayClave = true;
      } else {
        r.emplace_back(clave, Decodifica(linea));
        hayClave = false;
      }
    }
  }
  return r;
}

// For a non-root user, mode 0555 is enough to block new entries. Root ignores that, so this path
// first copies each listed file to "<carpeta>.<name>" and mounts the folder read-only. It then
// bind-mounts each copy over its file, so writes to those files reach the copies. listo_ is set
// only when every step worked, and motivo_ holds the first failure.
CarpetaSinAltas::CarpetaSinAltas(const std::string& carpeta, const std::vector<std::string>& nombres)
    : carpeta_(carpeta) {
  if (::geteuid() != 0) {
    listo_ = ::chmod(carpeta.c_str(), 0555) == 0;
    if (!listo_) motivo_ = std::string("chmod: ") + std::strerror(errno);
    return;
  }
  std::vector<std::string> copias;
  for (const std::string& n : nombres) {
    copias.push_back(carpeta + "." + n);
    std::filesystem::copy_file(carpeta + "/" + n, copias.back(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  montaje_.emplace(Montaje::SoloLectura(carpeta));
  if (!montaje_->Montado()) {
    motivo_ = montaje_->Motivo();
    return;
  }
  for (size_t i = 0; i < nombres.size(); ++i) {
    const std::string destino = carpeta + "/" + nombres[i];
    if (::mount(copias[i].c_str(), destino.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      motivo_ = std::string("mount --bind ") + copias[i] + ": " + std::strerror(errno);
      return;
    }
    archivos_.push_back(destino);
  }
  listo_ = true;
}

std::string HazNodo(Nodo nodo, const std::string& ruta, const std::string& otra,
                    const std::string& anterior) {
  const std::string destino = otra + "/" + std::filesystem::path(ruta).filename().string();
  auto enlaza = [&] {
    std::filesystem::create_symlink(destino, ruta);
    return destino;
  };
  switch (nodo) {
    case Nodo::kFifo:
      HazFifo(ruta);
      return ruta;
    case Nodo::kDispositivo:
      return HazDispositivo(ruta) ? ruta : "";
    case Nodo::kSocket:
      HazSocket(ruta);
      return ruta;
    case Nodo::kEnlaceAArchivo:
      EscribeArchivo(destino, anterior);
      return enlaza();
    case Nodo::kEnlaceAFifo:
      HazFifo(destino);
      return enlaza();
    case Nodo::kEnlaceColgante:
      return enlaza();
  }
  return "";
}

std::string QueHay(const std::string& ruta) {
  struct stat st {};
  // lstat reports a symlink itself rather than what it points to. Character devices show their
  // numbers, for example "car 1,3".
  if (::lstat(ruta.c_str(), &st) != 0) return "nada";
  if (S_ISREG(st.st_mode)) return "archivo";
  if (S_ISDIR(st.st_mode)) return "carpeta";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISCHR(st.st_mode))
    return "car " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
  if (S_ISLNK(st.st_mode)) return "enlace -> " + std::filesystem::read_symlink(ruta).string();
  return "otro";
}

// Opening non-blocking lets the read end exist before any writer does, where a blocking open would
// wait. Only the thread touches leido_ until Termina has joined it.
LectorFifo::LectorFifo(std::string fifo) : fifo_(std::move(fifo)) {
  // Without waiting for a writer: the FIFO has its reader from now on.
  fd_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open " + fifo_);
  hilo_ = std::thread([this] {
    char buf[1 << 16];
    for (;;) {
      // Taken before the read: once it is set, what its writers wrote is
      // all there.
      const bool fin = fin_.load();
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        leido_.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (fin) break;
      // A read of 0 means no writer is attached at the moment. EAGAIN means a writer exists but
      // nothing is pending, so poll waits up to 10 ms.
      if (n == 0) {  // no writer now
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 10);
      }
    }
  });
}

LectorFifo::~LectorFifo() {
  // Skipped when Termina already joined the thread, so the text is never collected twice.
  if (hilo_.joinable()) Termina();
}

std::string LectorFifo::Termina() {
  // After join, the thread has drained everything written before this point, and leido_ can be
  // returned. Call this once; the destructor covers objects never ended explicitly.
  fin_.store(true);
  hilo_.join();
  ::close(fd_);
  return leido_;
}

CarpetaSinAltas::~CarpetaSinAltas() {
  // MNT_DETACH unmounts even while a file is still open. Non-root runs restore the folder to 0755.
  for (const std::string& a : archivos_) ::umount2(a.c_str(), MNT_DETACH);
  if (::geteuid() != 0) ::chmod(carpeta_.c_str(), 0755);
}

}  // namespace zev::test
#endif

#ifdef _WIN32
#include <db.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>
#include <mutex>

#include "platform/so/archivos.h"
#include "platform/so/procesos.h"

namespace zev::so::win {
// Defined elsewhere: LineaDeOrdenes builds a quoted command line, and Ancho widens a cp1252
// string.
bool LineaDeOrdenes(const std::vector<std::string>& argumentos, std::wstring& linea);
std::wstring Ancho(std::string_view cp1252);
}  // namespace zev::so::win

namespace zev::test {

namespace {

// The runs started and not yet waited for, by their process id.
struct Lanzada {
  HANDLE proceso = nullptr;
  bool matada = false;
};
// An entry is added by Lanza, marked by Mata, and erased by EsperaDqvexe. The mutex guards every
// access.
std::mutex gMutex;
std::map<pid_t, Lanzada> gLanzadas;

// Returns nullptr for a process id never launched here or already waited for.
HANDLE ManijaDe(pid_t pid) {
  std::lock_guard<std::mutex> l(gMutex);
  const auto it = gLanzadas.find(pid);
  return it == gLanzadas.end() ? nullptr : it->second.proceso;
}

// A file for the child's standard output or error, inherited by it.
HANDLE Heredable(const std::string& ruta) {
  // Inheritable and truncated on each launch. Read and delete sharing lets EsperaDqvexe read and
  // remove the file once the child ends.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  const HANDLE h =
      ::CreateFileW(so::win::Ancho(ruta).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &sa,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + ruta);
  return h;
}

std::wstring Mayusculas(std::wstring s) {
  // Windows variable names ignore case, so they are compared in capitals.
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

// This process's environment with `entorno` ("NAME=value") added, a name
// given there replacing this process's, as a block for CreateProcessW.
std::wstring Entorno(const std::vector<std::string>& entorno) {
  // Later entries win. "Path=b" passed in `entorno` replaces this process's "PATH=a", leaving one
  // variable. Searching for '=' from index 1 keeps names that begin with '=', and the block is
  // sorted by capitalised name and ends with an extra NUL.
  std::map<std::wstring, std::wstring> vars;  // by the name in capitals
  auto pon = [&](const std::wstring& v) {
    const size_t igual = v.find(L'=', 1);
    if (igual != std::wstring::npos) vars[Mayusculas(v.substr(0, igual))] = v;
  };
  wchar_t* propio = ::GetEnvironmentStringsW();
  for (const wchar_t* p = propio; p != nullptr && *p != L'\0'; p += std::wcslen(p) + 1) pon(p);
  ::FreeEnvironmentStringsW(propio);
  for (const std::string& e : entorno) pon(so::win::Ancho(e));
  std::wstring bloque;
  for (const auto& [nombre, v] : vars) bloque += v + L'\0';
  return bloque + L'\0';
}

// A path of the build compiled in (ZEV_BIN_DIR ...): a Unix one under Wine,
// whose drive Z: is the Unix root; read from any working folder.
std::string DeLaConstruccion(const std::string& ruta) {
  // For example, "/opt/b/bin" becomes "Z:/opt/b/bin", while a Windows path is left alone.
  return !ruta.empty() && ruta[0] == '/' ? "Z:" + ruta : ruta;
}

// The pipe a paused run waits on, named by the test's path for it.
std::string NombrePausa(const std::string& fifo) {
  // Depends only on this process's id and the test's FIFO path. LanzaDqvexeEnPausa and EsperaPausa
  // therefore agree on the name, and different paths get different pipes.
  return "\\\\.\\pipe\\zev-pausa-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(std::hash<std::string>{}(fifo));
}

}  // namespace

namespace {

// LanzaDqvexe with `entrada` (inheritable) as its standard input, or the
// null device.
pid_t Lanza(const std::vector<std::string>& args, const std::string& trabajo,
            const std::vector<std::string>& entorno, const std::string& programa, HANDLE entrada,
            const std::wstring& mas = L"") {
  // ".exe" is added when absent, so "…/dqvexe" runs "…/dqvexe.exe".
  const std::string exe = DeLaConstruccion(
      programa.size() > 4 && programa.substr(programa.size() - 4) == ".exe" ? programa : programa + ".exe");
  std::vector<std::string> todos{exe};
  todos.insert(todos.end(), args.begin(), args.end());
  std::wstring linea;
  if (!so::win::LineaDeOrdenes(todos, linea)) throw std::runtime_error("cannot quote " + exe);
  // Appended without quoting, so a test can pass a command-line tail that LineaDeOrdenes would not
  // produce.
  linea += mas;
  const HANDLE salida = Heredable(trabajo + "/.stdout");
  const HANDLE errores = Heredable(trabajo + "/.stderr");
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  const HANDLE nulo =
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = entrada != nullptr ? entrada : nulo;
  si.hStdOutput = salida;
  si.hStdError = errores;
  std::wstring bloque = Entorno(entorno);
  PROCESS_INFORMATION pi{};
  // Handles are inherited. The parent's copies are closed right after the call, whether or not the
  // launch worked, so the child alone keeps the output files and input open.
  const BOOL hecho = ::CreateProcessW(so::win::Ancho(exe).c_str(), linea.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, bloque.data(), nullptr, &si, &pi);
  ::CloseHandle(salida);
  ::CloseHandle(errores);
  ::CloseHandle(nulo);
  if (!hecho) throw std::runtime_error("cannot start " + exe);
  ::CloseHandle(pi.hThread);
  const pid_t pid = static_cast<pid_t>(pi.dwProcessId);
  std::lock_guard<std::mutex> l(gMutex);
  // Registered under the mutex before returning, so EsperaDqvexe and Mata can find the process
  // handle.
  gLanzadas[pid] = Lanzada{pi.hProcess, false};
  return pid;
}

}  // namespace

pid_t LanzaDqvexe(const std::vector<std::string>& args, const std::string& trabajo,
                  const std::vector<std::string>& entorno, const std::string& programa) {
  return Lanza(args, trabajo, entorno, programa, nullptr);
}

Corrida EjecutaDqvexeConLinea(const std::vector<std::string>& args, const std::wstring& mas,
                              const std::string& trabajo) {
  return EsperaDqvexe(Lanza(args, trabajo, {}, std::string(ZEV_BIN_DIR) + "/dqvexe", nullptr, mas), trabajo);
}

Corrida EjecutaDqvexeConTuberia(const std::vector<std::string>& args, const std::string& trabajo,
                                const std::string& datos) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE lectura = nullptr;
  HANDLE escritura = nullptr;
  if (!::CreatePipe(&lectura, &escritura, &sa, 1 << 16)) throw std::runtime_error("CreatePipe");
  ::SetHandleInformation(escritura, HANDLE_FLAG_INHERIT, 0);
  pid_t pid = 0;
  try {
    pid = Lanza(args, trabajo, {}, std::string(ZEV_BIN_DIR) + "/dqvexe", lectura);
  } catch (...) {
    ::CloseHandle(lectura);
    ::CloseHandle(escritura);
    throw;
  }
  ::CloseHandle(lectura);
  // Written as the run reads; a reader that is gone ends the writing.
  std::thread escritor([&] {
    // Writes in chunks of at most 64 KiB. A failing WriteFile, such as when the run has exited,
    // stops the loop, and the handle is closed either way.
    for (size_t hecho = 0; hecho < datos.size();) {
      DWORD n = 0;
      const DWORD pedir = static_cast<DWORD>(std::min<size_t>(datos.size() - hecho, 1 << 16));
      if (!::WriteFile(escritura, datos.data() + hecho, pedir, &n, nullptr)) break;
      hecho += n;
    }
    ::CloseHandle(escritura);
  });
  Corrida c = EsperaDqvexe(pid, trabajo);
  escritor.join();
  return c;
}

pid_t LanzaDqvexeEnPausa(const std::vector<std::string>& args, const std::string& trabajo,
                         const std::string& fase, const std::string& fifo,
                         const std::vector<std::string>& entorno) {
  std::vector<std::string> todo = entorno;
  // On Windows the pause waits on a named pipe instead of a FIFO, so no file is created.
  todo.push_back("ZEV_DQVEXE_PAUSA=" + fase + ":" + NombrePausa(fifo));
  return LanzaDqvexe(args, trabajo, todo, ZEV_DQVEXE_PRUEBA);
}

int EsperaPausa(const std::string& fifo, pid_t pid) {
  const std::string nombre = NombrePausa(fifo);
  const HANDLE proceso = ManijaDe(pid);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limite) {
    // The pipe exists once the run waits on it.
    const HANDLE h = ::CreateFileA(nombre.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Opening succeeds once the run has created the pipe. The handle is wrapped as a C runtime
    // descriptor, so callers get an int as on POSIX. ERROR_PIPE_BUSY waits up to 10 ms for a free
    // instance and tries again.
    if (h != INVALID_HANDLE_VALUE) return _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
    if (::GetLastError() == ERROR_PIPE_BUSY) {
      ::WaitNamedPipeA(nombre.c_str(), 10);
      continue;
    }
    // Ended without getting there: left for its waiter.
    if (proceso == nullptr || ::WaitForSingleObject(proceso, 0) == WAIT_OBJECT_0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

void Mata(pid_t pid) {
  std::lock_guard<std::mutex> l(gMutex);
  const auto it = gLanzadas.find(pid);
  if (it == gLanzadas.end()) return;
  // The exit code 128 + kMatada is paired with matada, which is set only when termination
  // succeeded. EsperaDqvexe reports the run by that flag rather than by its code.
  if (::TerminateProcess(it->second.proceso, 128 + kMatada)) it->second.matada = true;
}

Corrida EsperaDqvexe(pid_t pid, const std::string& trabajo, std::chrono::milliseconds limite) {
  const HANDLE proceso = ManijaDe(pid);
  if (proceso == nullptr) throw std::runtime_error("no such run");
  // A zero limit waits forever. Otherwise the run is killed at the deadline and then waited for in
  // full.
  const DWORD espera =
      limite == std::chrono::milliseconds::zero() ? INFINITE : static_cast<DWORD>(limite.count());
  if (::WaitForSingleObject(proceso, espera) != WAIT_OBJECT_0) {
    Mata(pid);
    ::WaitForSingleObject(proceso, INFINITE);
  }
  DWORD salida = 0;
  ::GetExitCodeProcess(proceso, &salida);
  bool matada = false;
  {
    std::lock_guard<std::mutex> l(gMutex);
    // The entry is erased before the exit code is classified, so the process id cannot be waited
    // for twice.
    matada = gLanzadas[pid].matada;
    gLanzadas.erase(pid);
  }
  ::CloseHandle(proceso);
  Corrida c;
  if (matada) {
    c.senal = kMatada;
  } else if (salida == 255 || salida == 0xFFFFFFFFu) {
    c.codigo = -1;  // main's -1
  } else if (salida > 255) {
    throw std::runtime_error("dqvexe ended by exception " + std::to_string(salida));
  } else {
    c.codigo = static_cast<int>(salida);
  }
  const std::string rutaSalida = trabajo + "/.stdout";
  const std::string rutaErrores = trabajo + "/.stderr";
  c.salida = LeeArchivo(rutaSalida);
  c.errores = LeeArchivo(rutaErrores);
  std::filesystem::remove(rutaSalida);
  std::filesystem::remove(rutaErrores);
  return c;
}

// There is no unnamed-file creation here, so tests that need it see no support.
bool AdmiteSinNombre(const std::string&) { return false; }

namespace {

void* Exportada(const char* nombre) {
  // Loaded once, from the build directory mapped by DeLaConstruccion. A failed load throws, and it
  // is tried again on the next call.
  static void* biblioteca = [] {
    std::string error;
    void* b =
        so::CargaBiblioteca(DeLaConstruccion(ZEV_BIN_DIR) + "/" + so::NombreDeBiblioteca("rovelink"), error);
    if (b == nullptr) throw std::runtime_error(error);
    return b;
  }();
  void* f = so::SimboloDe(biblioteca, nombre);
  if (f == nullptr) throw std::runtime_error(std::string(nombre) + " not exported");
  return f;
}

// Each record of the database at `ruta`, in stored order, and its page size.
void RecorreBase(const std::string& ruta, u_int32_t& pagina,
                 const std::function<void(const DBT& clave, const DBT& dato)>& cada) {
  // Opens read-only with DB_UNKNOWN, so any access method is accepted. The database is closed
  // before any error is thrown.
  DB* db = nullptr;
  if (db_create(&db, nullptr, 0) != 0) throw std::runtime_error("db_create");
  std::string estrecha;
  int r = so::RutaEstrecha(ruta, estrecha);
  if (r == 0) r = db->open(db, nullptr, estrecha.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0);
  if (r != 0) {
    db->close(db, 0);
    throw std::runtime_error("cannot open the database " + ruta + ": " + db_strerror(r));
  }
  db->get_pagesize(db, &pagina);
  DBC* cursor = nullptr;
  r = db->cursor(db, nullptr, &cursor, 0);
  // The cursor walks with DB_NEXT until it fails. Only DB_NOTFOUND, meaning the end of the
  // records, counts as success; a failure to open the cursor also throws.
  DBT clave{};
  DBT dato{};
  while (r == 0 && (r = cursor->get(cursor, &clave, &dato, DB_NEXT)) == 0) cada(clave, dato);
  if (cursor != nullptr) cursor->close(cursor);
  db->close(db, 0);
  if (r != DB_NOTFOUND) throw std::runtime_error("cannot read the database " + ruta + ": " + db_strerror(r));
}

std::string Texto(const DBT& d) { return std::string(static_cast<const char*>(d.data), d.size); }

// One blank, two lowercase hex digits per byte, then a newline; for example, bytes 01 ab give "
// 01ab\n".
std::string Hexadecimal(const DBT& d) {
  static const char* cifras = "0123456789abcdef";
  std::string h = " ";
  for (u_int32_t i = 0; i < d.size; ++i) {
    const unsigned char c = static_cast<const unsigned char*>(d.data)[i];
    h += cifras[c >> 4];
    h += cifras[c & 15];
  }
  return h + "\n";
}

}  // namespace

Registros VuelcaBase(const std::string& ruta) {
  Registros r;
  u_int32_t pagina = 0;
  RecorreBase(ruta, pagina,
              [&](const DBT& clave, const DBT& dato) { r.emplace_back(Texto(clave), Texto(dato)); });
  return r;
}

// The dump tool's form: its header, then each key and datum in hexadecimal.
std::string VuelcaBaseEntera(const std::string& ruta) {
  // Only the page size comes from the database. The other header lines are fixed text, followed by
  // each key and datum in stored order.
  std::string datos;
  u_int32_t pagina = 0;
  RecorreBase(ruta, pagina,
              [&](const DBT& clave, const DBT& dato) { datos += Hexadecimal(clave) + Hexadecimal(dato); });
  return "VERSION=3\nformat=bytevalue\ntype=btree\ndb_pagesize=" + std::to_string(pagina) + "\nHEADER=END\n" +
         datos + "DATA=END\n";
}

// Reports the link itself, not its target, like lstat does. FIFOs, sockets and devices have no
// kind of their own here and come out as "otro".
std::string QueHay(const std::string& ruta) {
  std::error_code ec;
  const auto estado = std::filesystem::symlink_status(ruta, ec);
  if (ec || !std::filesystem::exists(estado)) return "nada";
  if (std::filesystem::is_regular_file(estado)) return "archivo";
  if (std::filesystem::is_directory(estado)) return "carpeta";
  if (std::filesystem::is_symlink(estado))
    return "enlace -> " + std::filesystem::read_symlink(ruta, ec).string();
  return "otro";
}

}  // namespace zev::test
#endif
