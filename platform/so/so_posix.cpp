// The seam to the operating system on POSIX systems (Linux): the only source
// of the program and its tools that includes a system header or knows of
// /proc. Each call is the one the code made before it had a seam, so that
// the program's behaviour, and what tests watch of its calls (fdatasync,
// fsync, linkat, rename, unlink), stay as they were.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/so/so.h"

extern char** environ;

namespace zev::so {

namespace {

// The seam's flags are the system's own on Linux x86-64; elsewhere they are
// translated.
constexpr bool kBanderasPropias =
    kEscritura == O_WRONLY && kLecturaEscritura == O_RDWR && kCrea == O_CREAT && kExclusiva == O_EXCL &&
    kSinTerminal == O_NOCTTY && kTrunca == O_TRUNC && kAnade == O_APPEND && kSinEspera == O_NONBLOCK &&
    kCarpeta == O_DIRECTORY && kSinSeguir == O_NOFOLLOW && kSoloRuta == O_PATH && kSinNombre == O_TMPFILE &&
    O_RDONLY == 0 &&
    (O_CLOEXEC & (kSinNombre | kSoloRuta | kSinSeguir | kCarpeta | kSinEspera | kAnade | kTrunca |
                  kSinTerminal | kExclusiva | kCrea | 03)) == 0;

int Banderas(int b) {
  if constexpr (kBanderasPropias) {
    return b | O_CLOEXEC;
  } else {
    int r = O_CLOEXEC | ((b & 03) == kEscritura          ? O_WRONLY
                         : (b & 03) == kLecturaEscritura ? O_RDWR
                                                         : O_RDONLY);
    if ((b & kSinNombre) == kSinNombre) {
      r |= O_TMPFILE;
      b &= ~kSinNombre;
    }
    const std::pair<int, int> pares[] = {
        {kCrea, O_CREAT},        {kExclusiva, O_EXCL},     {kSinTerminal, O_NOCTTY},
        {kTrunca, O_TRUNC},      {kAnade, O_APPEND},       {kSinEspera, O_NONBLOCK},
        {kCarpeta, O_DIRECTORY}, {kSinSeguir, O_NOFOLLOW}, {kSoloRuta, O_PATH}};
    for (const auto& [propia, sistema] : pares)
      if ((b & propia) != 0) r |= sistema;
    return r;
  }
}

Tipo TipoDe(mode_t modo) {
  if (S_ISREG(modo)) return Tipo::kArchivo;
  if (S_ISDIR(modo)) return Tipo::kCarpeta;
  if (S_ISLNK(modo)) return Tipo::kEnlace;
  if (S_ISFIFO(modo)) return Tipo::kTuberia;
  if (S_ISCHR(modo)) return Tipo::kCaracteres;
  if (S_ISBLK(modo)) return Tipo::kBloques;
  if (S_ISSOCK(modo)) return Tipo::kSocket;
  return Tipo::kOtro;
}

void Llena(Ficha& f, const struct stat& st) {
  static_assert(S_IFMT == kModoTipo && S_IFREG == kModoArchivo && S_IWUSR == kEscrituraDueno);
  f.tipo = TipoDe(st.st_mode);
  f.volumen = st.st_dev;
  f.indice = st.st_ino;
  f.modo = st.st_mode;
  f.tamano = st.st_size;
  f.modificado = st.st_mtime;
}

// The type statfs gives for /proc (PROC_SUPER_MAGIC).
constexpr long kProc = 0x9fa0;

}  // namespace

// ---- Opening ----

int Abre(const char* ruta, int banderas, uint32_t modo) { return ::open(ruta, Banderas(banderas), modo); }

int AbrePadre(int carpeta) { return ::openat(carpeta, "..", O_PATH | O_DIRECTORY | O_CLOEXEC); }

int Cierra(int fd) { return ::close(fd); }

// ---- Reading and writing ----

int64_t Lee(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }

int64_t Escribe(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }

int ErrorDeEscritura(int err) { return err; }

int64_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) {
  return ::pread(fd, buf, n, static_cast<off_t>(desde));
}

int64_t EscribeEn(int fd, const void* buf, size_t n, uint64_t en) {
  return ::pwrite(fd, buf, n, static_cast<off_t>(en));
}


int64_t Transfiere(int destino, int origen, uint64_t& desde, size_t n) {
  off_t d = static_cast<off_t>(desde);
  const ssize_t r = ::sendfile(destino, origen, &d, n);
  desde = static_cast<uint64_t>(d);
  return r;
}

// ---- Descriptors ----

int Duplica(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int Sincroniza(int fd) { return ::fdatasync(fd); }

int SincronizaTodo(int fd) { return ::fsync(fd); }

int Trunca(int fd, uint64_t largo) { return ::ftruncate(fd, static_cast<off_t>(largo)); }

int CambiaModo(int fd, uint32_t modo) { return ::fchmod(fd, static_cast<mode_t>(modo)); }

int FichaDe(int fd, Ficha& f) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  Llena(f, st);
  return 0;
}

int DevuelveBloques(int fd, uint64_t desde, uint64_t largo) {
  return ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(desde),
                     static_cast<off_t>(largo));
}

int AbiertoParaEscritura(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  return (flags & O_ACCMODE) != O_RDONLY ? 1 : 0;
}

int EsperaAlLeer(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int Bloquea(int fd, bool espera) { return ::flock(fd, LOCK_EX | (espera ? 0 : LOCK_NB)) == 0 ? 0 : errno; }

// ---- Files and pipes without a name ----

int CreaEnMemoria() { return ::memfd_create("zev", MFD_CLOEXEC); }

int Tuberia(int extremos[2]) { return ::pipe2(extremos, O_CLOEXEC); }

int AgrandaTuberia(int fd, size_t bytes) { return ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes)); }

int CapacidadTuberia(int fd) { return ::fcntl(fd, F_GETPIPE_SZ); }

int PorLeer(int fd, int& bytes) { return ::ioctl(fd, FIONREAD, &bytes); }

// ---- Paths ----

int FichaEn(const char* ruta, Ficha& f, bool seguir) {
  struct stat st {};
  if ((seguir ? ::stat(ruta, &st) : ::lstat(ruta, &st)) != 0) return -1;
  Llena(f, st);
  return 0;
}

int LeeEnlace(const char* ruta, std::string& texto, size_t tamano) {
  std::string buf(std::max<size_t>(tamano + 1, 256), '\0');
  for (;;) {
    const ssize_t n = ::readlink(ruta, buf.data(), buf.size());
    if (n < 0) return -1;
    if (static_cast<size_t>(n) < buf.size()) {
      texto.assign(buf.data(), static_cast<size_t>(n));
      return 0;
    }
    buf.resize(2 * buf.size());
  }
}

int Borra(const char* ruta) { return ::unlink(ruta); }

int Renombra(const char* de, const char* a) { return std::rename(de, a); }

int CreaCarpeta(const char* ruta) { return ::mkdir(ruta, 0777); }

int PuedeEscribirse(const char* ruta) { return ::access(ruta, W_OK); }

int CambiaDirectorio(const char* ruta) { return ::chdir(ruta); }

int VuelveADirectorio(int fd) { return ::fchdir(fd); }

int RutaDeCarpeta(const char* ruta, std::string& completa) {
  char* r = ::realpath(ruta, nullptr);
  if (r == nullptr) return -1;
  struct stat st {};
  const bool carpeta = ::stat(r, &st) == 0 && S_ISDIR(st.st_mode);
  if (carpeta) completa = r;
  std::free(r);
  if (carpeta) return 0;
  errno = ENOTDIR;
  return -1;
}

// ---- Names for what has none ----

// A file without a name is named through /proc/self/fd.
bool NombraSinNombre() {
  static const bool hay = ::access("/proc/self/fd", X_OK) == 0;
  return hay;
}

int Nombra(int fd, const char* ruta) {
  const std::string propio = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, propio.c_str(), AT_FDCWD, ruta, AT_SYMLINK_FOLLOW);
}

// ---- Names and paths as the system takes them ----

int RutaEstrecha(const std::string& ruta, std::string& estrecha) {
  estrecha = ruta;
  return 0;
}

bool MismoNombre(std::string_view a, std::string_view b) { return a == b; }

// ---- Descriptors that paths lead to ----

std::string RutaDeDescriptor(int fd) { return "/dev/fd/" + std::to_string(fd); }

const char* RutaEntradaEstandar() { return "/dev/stdin"; }

bool EnSistemaDeProcesos(const std::string& carpeta) {
  struct statfs sf {};
  return ::statfs(carpeta.c_str(), &sf) == 0 && sf.f_type == kProc;
}

int DescriptorPropioEn(const std::string& carpeta, std::string_view nombre) {
  // The folder of this process's descriptors, or of the calling thread's.
  struct stat c {};
  if (::stat(carpeta.c_str(), &c) != 0) return -1;
  bool propia = false;
  for (const char* p : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat st {};
    if (::stat(p, &st) == 0 && st.st_dev == c.st_dev && st.st_ino == c.st_ino) {
      propia = true;
      break;
    }
  }
  if (!propia) return -1;
  const char* fin = nombre.data() + nombre.size();
  int fd = -1;
  const auto [p, ec] = std::from_chars(nombre.data(), fin, fd);
  if (ec != std::errc() || p != fin || nombre.empty() || fd < 0) return -1;
  return fd;
}

// ---- Streams ----

std::FILE* FlujoDe(int fd, const char* modo) { return ::fdopen(fd, modo); }

std::FILE* AbreFlujo(const char* ruta, const char* modo) { return std::fopen(ruta, modo); }

int DescriptorDe(std::FILE* f) { return ::fileno(f); }

void DescartaPendiente(std::FILE* f) { ::__fpurge(f); }

// ---- Folders ----

ListaCarpeta::~ListaCarpeta() {
  if (d_ != nullptr) ::closedir(static_cast<DIR*>(d_));
}

int ListaCarpeta::Abre(const std::string& ruta) {
  if (d_ != nullptr) ::closedir(static_cast<DIR*>(d_));
  d_ = ::opendir(ruta.c_str());
  return d_ != nullptr ? 0 : errno;
}

bool ListaCarpeta::Siguiente(std::string& nombre, Tipo& tipo) {
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(static_cast<DIR*>(d_));
    if (e == nullptr) return false;
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    nombre.assign(n);
    tipo = e->d_type == DT_UNKNOWN ? Tipo::kDesconocido : TipoDe(DTTOIF(e->d_type));
    return true;
  }
}

int ListaCarpeta::FichaDeEntrada(const std::string& nombre, Ficha& f, bool seguir) const {
  struct stat st {};
  if (::fstatat(::dirfd(static_cast<DIR*>(d_)), nombre.c_str(), &st, seguir ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return -1;
  Llena(f, st);
  return 0;
}

// ---- Programs ----

namespace {

// Releases the spawn attributes whatever happens.
struct AccionesSpawn {
  posix_spawn_file_actions_t a;
  AccionesSpawn() { posix_spawn_file_actions_init(&a); }
  ~AccionesSpawn() { posix_spawn_file_actions_destroy(&a); }
  AccionesSpawn(const AccionesSpawn&) = delete;
  AccionesSpawn& operator=(const AccionesSpawn&) = delete;
};

// Closes a descriptor when it goes.
struct Cerrado {
  int fd = -1;
  ~Cerrado() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

int Ejecuta(const std::vector<std::string>& argumentos, bool silencio, int entrada, std::string* errores,
            size_t maxErrores, int& codigo, bool& iniciado) {
  iniciado = false;
  const std::string& programa = argumentos[0];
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
  Cerrado lectura, escritura;
  if (errores != nullptr) {
    errores->clear();
    int extremos[2];
    if (::pipe2(extremos, O_CLOEXEC) != 0) return errno;
    lectura.fd = extremos[0];
    escritura.fd = extremos[1];
    posix_spawn_file_actions_adddup2(&acciones.a, escritura.fd, 2);
  }

  pid_t pid = 0;
  const int r = posix_spawn(&pid, programa.c_str(), &acciones.a, nullptr, argv.data(), environ);
  if (r != 0) return r;
  iniciado = true;
  if (errores != nullptr) {
    ::close(escritura.fd);
    escritura.fd = -1;
    char buf[1024];
    for (;;) {
      const ssize_t n = ::read(lectura.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the program closed it (or it cannot be read: what came stays)
      const size_t cabe = maxErrores - std::min(maxErrores, errores->size());
      errores->append(buf, std::min(cabe, static_cast<size_t>(n)));
    }
  }

  int estado = 0;
  for (;;) {
    const pid_t w = ::waitpid(pid, &estado, 0);
    if (w == pid) break;
    if (w < 0 && errno == EINTR) continue;
    return errno;  // the child is no longer ours to wait for
  }
  if (WIFEXITED(estado))
    codigo = WEXITSTATUS(estado);
  else if (WIFSIGNALED(estado))
    codigo = 128 + WTERMSIG(estado);
  else
    codigo = 255;
  return 0;
}

std::string NombreDePrograma(const std::string& nombre) { return nombre; }

void FlujosEstandarBinarios() {}

std::vector<std::string> Argumentos(int argc, char** argv, int* sinForma) {
  if (sinForma != nullptr) *sinForma = -1;
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

// ---- Shared libraries ----

std::string NombreDeBiblioteca(const std::string& nombre) { return "lib" + nombre + ".so"; }

void* CargaBiblioteca(const std::string& ruta, std::string& error) {
  // A name without "/" would be searched along the library path.
  const std::string abrir = ruta.find('/') == std::string::npos ? "./" + ruta : ruta;
  void* h = ::dlopen(abrir.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    const char* e = ::dlerror();
    error = e != nullptr ? e : "";
  }
  return h;
}

void* SimboloDe(void* biblioteca, const char* nombre) {
  ::dlerror();
  return ::dlsym(biblioteca, nombre);
}

void DescargaBiblioteca(void* biblioteca) { ::dlclose(biblioteca); }

// ---- SIGPIPE ----

namespace {

sigset_t SoloSigpipe() {
  sigset_t tuberia;
  sigemptyset(&tuberia);
  sigaddset(&tuberia, SIGPIPE);
  return tuberia;
}

bool Pendiente() {
  sigset_t pendientes;
  return ::sigpending(&pendientes) == 0 && sigismember(&pendientes, SIGPIPE) == 1;
}

// Whether the SIGPIPE pending is this thread's own rather than the
// process's: the line "SigPnd:" of /proc/thread-self/status holds what is
// pending for the thread alone. Where that cannot be read, it is taken for
// the thread's.
bool DelHilo() {
  const int fd = ::open("/proc/thread-self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char texto[4096];
  size_t n = 0;
  while (n < sizeof texto - 1) {
    const ssize_t r = ::read(fd, texto + n, sizeof texto - 1 - n);
    if (r > 0) {
      n += static_cast<size_t>(r);
    } else if (r == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  texto[n] = '\0';
  const char* linea = std::strstr(texto, "\nSigPnd:");
  if (linea == nullptr) return true;
  uint64_t mascara = 0;
  for (const char* p = linea + 8; *p != '\n' && *p != '\0'; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      mascara = mascara << 4 | static_cast<uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      mascara = mascara << 4 | static_cast<uint64_t>(c - 'a' + 10);
    }
  }
  return (mascara >> (SIGPIPE - 1) & 1) != 0;
}

// Takes the SIGPIPE pending for this thread, without waiting.
void TomaSigpipe(const sigset_t& tuberia) {
  const timespec nada{0, 0};
  while (sigtimedwait(&tuberia, nullptr, &nada) < 0 && errno == EINTR) {
  }
}

// A stream's descriptor, which it carries as its cookie.
int Descriptor(void* cookie) { return static_cast<int>(reinterpret_cast<intptr_t>(cookie)); }

// The stream's writes: all of `n`, or -1 with errno.
ssize_t EscribeFlujo(void* cookie, const char* datos, size_t n) {
  const RetieneSigpipe retenida;
  return EscribeTodo(Descriptor(cookie), datos, n) ? static_cast<ssize_t>(n) : -1;
}

int CierraFlujo(void* cookie) { return ::close(Descriptor(cookie)); }

}  // namespace

RetieneSigpipe::RetieneSigpipe() {
  const sigset_t tuberia = SoloSigpipe();
  sigset_t antes;
  pthread_sigmask(SIG_BLOCK, &tuberia, &antes);
  retenida_ = sigismember(&antes, SIGPIPE) == 1;
  // A thread that does not hold it back has none pending: it would have
  // been delivered. One pending for the process is no write of this one's.
  pendiente_ = retenida_ && Pendiente() && DelHilo();
}

RetieneSigpipe::~RetieneSigpipe() {
  const int error = errno;
  const sigset_t tuberia = SoloSigpipe();
  // What is pending for the thread is taken before what is pending for the
  // process.
  if (!pendiente_ && Pendiente() && DelHilo()) TomaSigpipe(tuberia);
  if (!retenida_) pthread_sigmask(SIG_UNBLOCK, &tuberia, nullptr);
  errno = error;
}

void BloqueaSigpipeEnHilo() {
  const sigset_t tuberia = SoloSigpipe();
  pthread_sigmask(SIG_BLOCK, &tuberia, nullptr);
}

void TomaSigpipeDelHilo() { TomaSigpipe(SoloSigpipe()); }

std::FILE* FlujoSinSigpipe(int fd, size_t buffer) {
  const cookie_io_functions_t funciones{nullptr, EscribeFlujo, nullptr, CierraFlujo};
  std::FILE* f = ::fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", funciones);
  if (f == nullptr) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IOFBF, buffer);
  return f;
}

// ---- Being told to stop ----

void InstalaParada(void (*nota)(int senal), bool reinicia) {
  static_assert(kSenalColgado == SIGHUP && kSenalInterrupcion == SIGINT && kSenalTerminacion == SIGTERM);
  constexpr int kSenales[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction sa {};
  sa.sa_handler = nota;
  sigemptyset(&sa.sa_mask);
  for (const int s : kSenales) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = reinicia ? SA_RESTART : 0;
  for (const int s : kSenales) sigaction(s, &sa, nullptr);
  // A caller that blocked them (a shell's background job does not, but a
  // service manager may) would keep them from ever arriving.
  pthread_sigmask(SIG_UNBLOCK, &sa.sa_mask, nullptr);
}

// ---- The process ----

std::string RutaDelEjecutable() {
  std::string buf(1024, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return buf.substr(0, static_cast<size_t>(n));
    if (buf.size() >= (1u << 20)) return {};
    buf.resize(buf.size() * 2);  // the link may have been cut: try a larger buffer
  }
}

uint64_t IdProceso() { return static_cast<uint64_t>(::getpid()); }

void MemoriaDevueltaAlLiberar() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

// ---- Terminal ----

bool EsTerminal(int fd) { return ::isatty(fd) == 1; }

int AnchoTerminal(int fd) {
  winsize w{};
  return ::ioctl(fd, TIOCGWINSZ, &w) == 0 ? w.ws_col : 0;
}

// ---- Randomness, time, user ----

void BytesAleatorios(void* destino, size_t n) {
  auto* p = static_cast<char*>(destino);
  while (n > 0) {
    const ssize_t r = ::getrandom(p, n, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    p += r;
    n -= static_cast<size_t>(r);
  }
}

bool HoraLocal(std::time_t t, std::tm& local) { return ::localtime_r(&t, &local) != nullptr; }

long DesfaseLocal(std::time_t t) {
  std::tm local{};
  return ::localtime_r(&t, &local) != nullptr ? local.tm_gmtoff : 0;
}

std::string NombreDeUsuario() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  const char* u = std::getenv("USER");
  return u != nullptr ? u : "";
}

}  // namespace zev::so
