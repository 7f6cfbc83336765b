/*
 * Runs a program, usually zev-lote, as a child process for end-to-end tests. Its standard output
 * and error go to numbered files, to a pipe with no reader, or, for errors, to a pseudo-terminal.
 * The tests then wait for it, signal it and read what it wrote. The constructor picks the file
 * names and calls Inicia; Recoge reaps the child once and records its status, and Espera, Vive,
 * EsperaTerminal and EsperaErrores all poll through it. A child left running is killed and reaped
 * by the destructor. Fotos compares folder snapshots taken before and after a run, and the report
 * helpers load the JSON report, validate it and cross-check it against the files on disk.
 */
#include "tests/lote_proceso/proceso.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/archivos.h"
#include "platform/codec.h"
#include "platform/entorno.h"
#include "platform/vb.h"
#ifdef _WIN32
#include "platform/so/windows_texto.h"
#endif
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/programa.h"
#include "tests/support/ruta_nativa.h"

namespace fs = std::filesystem;

namespace zev::test {

namespace {

using Reloj = std::chrono::steady_clock;

// A deadline on the steady clock, so a change of wall-clock time neither cuts nor stretches a
// wait; fractions work, as in 0.5 for 500 ms.
Reloj::time_point Tras(double segundos) {
  return Reloj::now() + std::chrono::duration_cast<Reloj::duration>(std::chrono::duration<double>(segundos));
}

void Pausa(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

#ifndef _WIN32
// The file is created or emptied with mode 0644. O_CLOEXEC keeps it from leaking into the child
// past exec except through dup2. On failure the test is marked failed and -1 comes back, which the
// ASSERT_GE calls in Inicia stop on.
int Abre(const std::string& ruta) {
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ADD_FAILURE() << "cannot open " << ruta << ": " << std::strerror(errno);
  return fd;
}
#endif

// A stream whose file was never made reads as empty.
std::string Leido(const std::string& ruta) { return ExisteArchivo(ruta) ? LeeArchivo(ruta) : std::string(); }

// Only the three permission digits are kept: 0755 gives "755", and the setuid, setgid and sticky
// bits are dropped.
std::string Octal(fs::perms p) {
  const auto m = static_cast<unsigned>(p) & 07777u;
  return std::to_string(m >> 6 & 7) + std::to_string(m >> 3 & 7) + std::to_string(m & 7);
}

// The text up to the first newline, or all of it when there is none.
std::string Primera(const std::string& s) { return s.substr(0, s.find('\n')); }

}  // namespace

// The built zev-lote is copied into prog. With parameters, CopiaArchivosDelPrograma copies the
// program's files; otherwise only dqvexe and the rovelink library are copied. fs::copy_file with
// default options fails if prog already holds a file of the same name.
void PreparaPrograma(const std::string& prog, bool conParametros) {
  const fs::path bin = ZEV_BIN_DIR;
  fs::copy_file(bin / kLote, fs::path(prog) / kLote);
  if (conParametros) {
    CopiaArchivosDelPrograma(prog);
    return;
  }
  for (const std::string& n : {so::NombreDePrograma("dqvexe"), so::NombreDeBiblioteca("rovelink")})
    fs::copy_file(bin / n, fs::path(prog) / n);
}

// This matters only when the tests run as root. When suyo is false, the folder is opened (0755) so
// an unprivileged child can enter and read it. When it is true, the folder and everything below it
// go to kNadie, with lchown so a symlink itself changes owner rather than its target.
void ParaNadie(const std::string& dir, bool suyo) {
#ifdef _WIN32
  // Nobody runs as root there: nothing to give away.
  static_cast<void>(dir);
  static_cast<void>(suyo);
#else
  if (::geteuid() != 0) return;
  if (!suyo) {
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    return;
  }
  ASSERT_EQ(::lchown(dir.c_str(), kNadie, kNadie), 0) << dir;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    ASSERT_EQ(::lchown(e.path().c_str(), kNadie, kNadie), 0) << e.path();
#endif
}

// Each name Listado gives for examples/<ejemplo> is copied into dir, which is created first.
void CopiaEjemplo(const std::string& ejemplo, const std::string& dir) {
  const std::string origen = std::string(ZEV_SOURCE_DIR) + "/examples/" + ejemplo;
  fs::create_directories(dir);
  for (const auto& n : Listado(origen)) fs::copy_file(origen + "/" + n, dir + "/" + n);
}

// Writes example 016's file 004 with `registros` lines, reusing the example's lines in turn.
void ConjuntoGrande(const std::string& dir, size_t registros) {
  CopiaEjemplo("016", dir);
  // The example's records in turn, each with a document number (field 4) of
  // its own, as Registros004 makes them, spliced in place.
  struct Plantilla {
    std::string antes, despues;
  };
  std::vector<Plantilla> plantillas;
  for (const auto& l : LineasDe(Ejemplo016(4))) {
    // After the loop, i is the third '|' and f the fourth. For "a|b|c|123|x", antes is "a|b|c|"
    // and despues is "|x\r\n". A line with fewer than four '|' gives no template.
    size_t i = std::string::npos, desde = 0;  // i: the third '|'
    for (int k = 0; k < 3 && (i = l.find('|', desde)) != std::string::npos; ++k) desde = i + 1;
    const size_t f = i == std::string::npos ? i : l.find('|', i + 1);
    if (f != std::string::npos) plantillas.push_back({l.substr(0, i + 1), l.substr(f) + "\r\n"});
  }
  ASSERT_FALSE(plantillas.empty());
  std::string texto;
  // Each number takes 7 digits while r < 9000000, so 8 extra bytes per record leave room.
  texto.reserve(registros * (plantillas[0].antes.size() + plantillas[0].despues.size() + 8));
  for (size_t r = 0; r < registros; ++r) {
    const Plantilla& p = plantillas[r % plantillas.size()];
    texto += p.antes;
    // Starting at 1000000 keeps every number distinct and of the same width.
    texto += std::to_string(1000000 + r);
    texto += p.despues;
  }
  EscribeArchivo(dir + "/" + Archivo016("004"), texto);
}

Proceso::Proceso(const std::string& programa, const std::vector<std::string>& args,
                 const std::string& carpeta, const Arranque& a) {
  // The counter is shared by every Proceso, so two processes in one folder get distinct salidaN
  // and erroresN files. a.salida replaces only the output's path.
  static std::atomic<int> cuenta{0};
  const std::string n = std::to_string(++cuenta);
  rutaSalida_ = a.salida.empty() ? carpeta + "/salida" + n : a.salida;
  rutaErrores_ = carpeta + "/errores" + n;
  Inicia(programa, args, a);
}

#ifndef _WIN32
void Proceso::Inicia(const std::string& programa, const std::vector<std::string>& args, const Arranque& a) {
  std::vector<std::string> textos{programa};
  textos.insert(textos.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into textos, so textos must live until execv; both belong to this frame.
  for (auto& t : textos) argv.push_back(t.data());
  argv.push_back(nullptr);

  // Unless a.entrada names a file, the child's standard input is this pipe. Once the parent closes
  // both ends after fork, the child reads end-of-file at once.
  int entrada[2];
  ASSERT_EQ(::pipe2(entrada, O_CLOEXEC), 0);
  if (!a.entrada.empty()) {
    ::close(entrada[0]);
    entrada[0] = ::open(a.entrada.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(entrada[0], 0) << a.entrada;
  }
  // Privileges are dropped only when asked and when running as root; otherwise the child runs as
  // this process.
  const bool baja = a.sinPrivilegios && ::geteuid() == 0;
  int salida = -1;
  // The read end is closed at once, so the child's writes to standard output meet a pipe with no
  // reader. SIGPIPE is reset to its default in the child.
  if (a.salidaSinLector) {
    int tubo[2];
    ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
    ::close(tubo[0]);
    salida = tubo[1];
  } else {
    salida = Abre(rutaSalida_);
  }
  int errores = -1;
  // A terminal 200 columns wide, so the progress line reaches terminal_ whole. The master is
  // non-blocking so LeeTerminal can drain it without stalling.
  if (a.terminal) {
    winsize ancho{};
    ancho.ws_row = 24;
    ancho.ws_col = 200;  // the progress line is never cut
    int esclavo = -1;
    ASSERT_EQ(::openpty(&maestro_, &esclavo, nullptr, nullptr, &ancho), 0);
    termios t{};
    ::tcgetattr(esclavo, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // what it writes is read as written
    ::tcsetattr(esclavo, TCSANOW, &t);
    ::fcntl(maestro_, F_SETFD, FD_CLOEXEC);
    ::fcntl(maestro_, F_SETFL, ::fcntl(maestro_, F_GETFL) | O_NONBLOCK);
    ::fcntl(esclavo, F_SETFD, FD_CLOEXEC);
    errores = esclavo;
  } else {
    errores = Abre(rutaErrores_);
  }
  ASSERT_GE(salida, 0);
  ASSERT_GE(errores, 0);

  // Between fork and exec only the child's own descriptor, signal and id calls run.
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls until the exec.
    ::dup2(entrada[0], STDIN_FILENO);
    ::dup2(salida, STDOUT_FILENO);
    ::dup2(errores, STDERR_FILENO);
    // Ignored signals and the signal mask survive exec, so SIGTERM and SIGPIPE are reset to
    // default and SIGINT is set by a.sinSigint. The mask is replaced, so SIGINT is blocked only
    // when a.bloqueada is set.
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGPIPE, &sa, nullptr);
    sa.sa_handler = a.sinSigint ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGINT, &sa, nullptr);
    sigset_t mascara;
    sigemptyset(&mascara);
    if (a.bloqueada) sigaddset(&mascara, SIGINT);
    ::sigprocmask(SIG_SETMASK, &mascara, nullptr);
    // Distinct exit codes, 126 for chdir, 125 for dropping privileges and 127 for exec, show in
    // Espera's status which step failed.
    if (!a.cwd.empty() && ::chdir(a.cwd.c_str()) != 0) ::_exit(126);
    // The order matters: after setuid the process could no longer change its groups or gid.
    if (baja && (::setgroups(0, nullptr) != 0 || ::setgid(kNadie) != 0 || ::setuid(kNadie) != 0))
      ::_exit(125);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(entrada[0]);
  ::close(entrada[1]);  // an empty standard input
  ::close(salida);
  ::close(errores);
  // The checks come after the parent's copies are closed. Once the child exits, only the master
  // stays open, so reads end with EIO.
  ASSERT_GT(pid_, 0) << "fork failed";
}

// A child still running is killed and reaped, so no zombie remains; then the master is closed.
Proceso::~Proceso() {
  if (pid_ > 0 && !recogido_) {
    ::kill(pid_, SIGKILL);
    Recoge(true);
  }
  if (maestro_ >= 0) ::close(maestro_);
}

void Proceso::Senal(int senal) {
  // No signal goes to a reaped pid, which the system may already have given to another process.
  ASSERT_FALSE(recogido_) << "the process already ended";
  ::kill(pid_, senal);
}

// waitpid is retried on EINTR. A normal exit gives 0 to 255 and a signal gives 256 plus its
// number, so SIGKILL gives 265. The terminal is drained once more so all the child wrote is in
// terminal_.
bool Proceso::Recoge(bool bloquea) {
  if (recogido_ || pid_ <= 0) return true;
  int st = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &st, bloquea ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return false;
  recogido_ = true;
  estado_ = WIFEXITED(st) ? WEXITSTATUS(st) : 256 + WTERMSIG(st);
  LeeTerminal(0);
  return true;
}

// Reaps the child as a side effect when it has ended.
bool Proceso::Vive() { return !Recoge(false); }

void Proceso::LeeTerminal(int esperaMs) {
  if (maestro_ < 0) {
    if (esperaMs > 0) Pausa(esperaMs);
    return;
  }
  pollfd p{maestro_, POLLIN, 0};
  // poll waits up to esperaMs for data. If it woke for something other than input, such as a
  // hang-up, the pause still happens, so the polling loops do not spin.
  if (esperaMs > 0 && ::poll(&p, 1, esperaMs) > 0 && (p.revents & POLLIN) == 0) Pausa(esperaMs);
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(maestro_, buf, sizeof buf);
    if (n > 0) {
      terminal_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // nothing more for now (EAGAIN), or every writer gone (EIO)
  }
}

// Every 10 ms the terminal is drained, so a child writing to it does not block on a full buffer.
// On timeout the child is killed and -1 comes back, a value no exit code or signal status takes.
int Proceso::Espera(double segundos) {
  const auto fin = Tras(segundos);
  while (!Recoge(false)) {
    if (Reloj::now() >= fin) {
      ADD_FAILURE() << "zev-lote (pid " << pid_ << ") still running after " << segundos << " s; killed";
      ::kill(pid_, SIGKILL);
      Recoge(true);
      return -1;
    }
    LeeTerminal(10);
  }
  return estado_;
}

bool Proceso::EsperaTerminal(const std::string& texto, double segundos) {
  const auto fin = Tras(segundos);
  for (;;) {
    if (terminal_.find(texto) != std::string::npos) return true;
    // One last search after the child ends or time runs out, since Recoge has drained the terminal
    // by then.
    if (Recoge(false) || Reloj::now() >= fin) return terminal_.find(texto) != std::string::npos;
    LeeTerminal(10);
  }
}

void Proceso::Interrumpe() { Senal(SIGINT); }
void Proceso::Detiene() { Senal(SIGSTOP); }
void Proceso::Sigue() { Senal(SIGCONT); }

#else
namespace {

using so::win::Ancho;

// A file for one of the child's streams, inheritable: `escribe` made empty,
// else read.
HANDLE Heredable(const std::string& ruta, bool escribe) {
  // The handle is inheritable. Writing empties or creates the file; the sharing flags let the test
  // read it while the child holds it. nullptr on failure is checked in Inicia.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  const HANDLE h = ::CreateFileW(Ancho(ruta).c_str(), escribe ? GENERIC_WRITE : GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                                 escribe ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot open " << ruta << ": Windows error " << ::GetLastError();
    return nullptr;
  }
  return h;
}

// Ctrl+C sent to a child while this process shares its console.
BOOL WINAPI TomaCtrlC(DWORD evento) { return evento == CTRL_C_EVENT ? TRUE : FALSE; }

// NtSuspendProcess and NtResumeProcess, which ntdll exports without a header.
using LlamadaNt = LONG(NTAPI*)(HANDLE);
// nullptr when ntdll exports no such name; Detiene and Sigue assert on that.
LlamadaNt DeNtdll(const char* nombre) {
  return reinterpret_cast<LlamadaNt>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), nombre)));
}

}  // namespace

void Proceso::Inicia(const std::string& programa, const std::vector<std::string>& args, const Arranque& a) {
  // What only a POSIX system gives: the cases that ask for it skip there.
  ASSERT_FALSE(a.terminal) << "no pseudo-terminal on Windows";
  ASSERT_FALSE(a.bloqueada) << "no signal masks on Windows";

  std::vector<std::string> todos{programa};
  todos.insert(todos.end(), args.begin(), args.end());
  std::wstring linea;
  ASSERT_TRUE(so::win::LineaDeOrdenes(todos, linea)) << programa;

  HANDLE entrada = nullptr;
  // The writer is closed at once, so the child reads end-of-file.
  if (a.entrada.empty()) {
    // An empty standard input: a pipe whose writer is gone.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE escritor = nullptr;
    ASSERT_TRUE(::CreatePipe(&entrada, &escritor, &sa, 0));
    ::CloseHandle(escritor);
  } else {
    entrada = Heredable(a.entrada, false);
  }
  HANDLE salida = nullptr;
  // The reader is closed at once, so the child's writes to standard output fail.
  if (a.salidaSinLector) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE lector = nullptr;
    ASSERT_TRUE(::CreatePipe(&lector, &salida, &sa, 0));
    ::CloseHandle(lector);
  } else {
    salida = Heredable(rutaSalida_, true);
  }
  // Errors always go to a file, since there is no pseudo-terminal here.
  const HANDLE errores = Heredable(rutaErrores_, true);
  ASSERT_NE(entrada, nullptr);
  ASSERT_NE(salida, nullptr);
  ASSERT_NE(errores, nullptr);

  // Only these three are inherited.
  SIZE_T tam = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &tam);
  // The first call to InitializeProcThreadAttributeList only reports the size; the list then lives
  // in this buffer until DeleteProcThreadAttributeList.
  std::vector<char> memoria(tam);
  auto* lista = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memoria.data());
  ASSERT_TRUE(::InitializeProcThreadAttributeList(lista, 1, 0, &tam));
  HANDLE heredados[] = {entrada, salida, errores};
  // The handle list limits what the child inherits to the three streams, so inheritable handles
  // opened elsewhere in the test, such as another child's pipe ends, do not reach it and keep a
  // pipe open.
  ASSERT_TRUE(::UpdateProcThreadAttribute(lista, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, heredados,
                                          sizeof heredados, nullptr, nullptr));
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = entrada;
  si.StartupInfo.hStdOutput = salida;
  si.StartupInfo.hStdError = errores;
  si.lpAttributeList = lista;
  const std::wstring cwd = Ancho(a.cwd);
  PROCESS_INFORMATION pi{};
  // Ctrl+C ignored is inherited: this process ignores it while it starts it.
  if (a.sinSigint) ::SetConsoleCtrlHandler(nullptr, TRUE);
  // Wine fails a start now and then with ERROR_INTERNAL_ERROR, nothing
  // started: it is tried again.
  BOOL creado = FALSE;
  DWORD error = 0;
  // Up to five tries, 50 ms apart, and only on ERROR_INTERNAL_ERROR; any other result ends the
  // loop.
  for (int intento = 0; intento < 5; ++intento) {
    creado = ::CreateProcessW(Ancho(programa).c_str(), linea.data(), nullptr, nullptr, TRUE,
                              EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr,
                              cwd.empty() ? nullptr : cwd.c_str(), &si.StartupInfo, &pi);
    error = creado ? 0 : ::GetLastError();
    if (error != ERROR_INTERNAL_ERROR) break;
    Pausa(50);
  }
  // Ctrl+C is handled again whether or not the start succeeded.
  if (a.sinSigint) ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::DeleteProcThreadAttributeList(lista);
  // The parent's copies are closed before the ASSERT, so a failed start leaves none open and the
  // child holds the only pipe ends.
  for (const HANDLE h : heredados) ::CloseHandle(h);
  ASSERT_TRUE(creado) << "CreateProcessW " << programa << ": Windows error " << error;
  ::CloseHandle(pi.hThread);
  proceso_ = pi.hProcess;
  // The process id is kept for messages and for AttachConsole in Interrumpe.
  pid_ = static_cast<pid_t>(pi.dwProcessId);
}

// A child still running is ended with code 137 and reaped before its handle is closed.
Proceso::~Proceso() {
  if (proceso_ == nullptr) return;
  if (!recogido_) {
    ::TerminateProcess(proceso_, 137);
    Recoge(true);
  }
  ::CloseHandle(proceso_);
}

void Proceso::Interrumpe() {
  ASSERT_FALSE(recogido_) << "the process already ended";
  // This process leaves its own console (if any: run by CTest its output is
  // a pipe, not that console) for the child's. It takes Ctrl+C by a handler
  // of its own from then on, since the event reaches every process
  // attached, and may arrive after it left again. Not by ignoring it (a null
  // handler): the children started later would inherit that, unlike a
  // POSIX test's, and Wine then never gives them Ctrl+C again.
  ::FreeConsole();
  if (!::AttachConsole(static_cast<DWORD>(pid_))) {
    const DWORD error = ::GetLastError();
    // One on its way out has left its console already: it ends anyway.
    if (::WaitForSingleObject(proceso_, 1000) == WAIT_OBJECT_0) return;
    FAIL() << "AttachConsole: Windows error " << error;
  }
  // The handler is installed once per test process, the first time a child is interrupted.
  static const bool tomado = ::SetConsoleCtrlHandler(TomaCtrlC, TRUE);
  ASSERT_TRUE(tomado);
  // Process group 0 sends the event to every process attached to the child's console.
  EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "Windows error " << ::GetLastError();
  ::FreeConsole();
}

void Proceso::Detiene() {
  ASSERT_FALSE(recogido_) << "the process already ended";
  static const LlamadaNt suspende = DeNtdll("NtSuspendProcess");
  ASSERT_NE(suspende, nullptr);
  // 0 is the success status of these ntdll calls.
  EXPECT_EQ(suspende(proceso_), 0);
}

void Proceso::Sigue() {
  ASSERT_FALSE(recogido_) << "the process already ended";
  static const LlamadaNt reanuda = DeNtdll("NtResumeProcess");
  ASSERT_NE(reanuda, nullptr);
  EXPECT_EQ(reanuda(proceso_), 0);
}

// estado_ is the raw exit code; a child ended by TerminateProcess reads as 137, with no 256-plus
// form as on POSIX.
bool Proceso::Recoge(bool bloquea) {
  if (recogido_ || proceso_ == nullptr) return true;
  if (::WaitForSingleObject(proceso_, bloquea ? INFINITE : 0) != WAIT_OBJECT_0) return false;
  DWORD codigo = 0;
  ::GetExitCodeProcess(proceso_, &codigo);
  recogido_ = true;
  estado_ = static_cast<int>(codigo);
  return true;
}

bool Proceso::Vive() { return !Recoge(false); }

void Proceso::LeeTerminal(int esperaMs) {
  if (esperaMs > 0) Pausa(esperaMs);
}

// Waits on the handle up to 10 ms between checks, so an ending child is noticed at once. On
// timeout it returns -1, as on POSIX.
int Proceso::Espera(double segundos) {
  const auto fin = Tras(segundos);
  while (!Recoge(false)) {
    if (Reloj::now() >= fin) {
      ADD_FAILURE() << "zev-lote (pid " << pid_ << ") still running after " << segundos << " s; killed";
      ::TerminateProcess(proceso_, 137);
      Recoge(true);
      return -1;
    }
    ::WaitForSingleObject(proceso_, 10);
  }
  return estado_;
}

bool Proceso::EsperaTerminal(const std::string&, double) {
  ADD_FAILURE() << "no pseudo-terminal on Windows";
  return false;
}
#endif

// The errors file is read again every 10 ms, and once more after the child ends or time runs out.
bool Proceso::EsperaErrores(const std::string& texto, double segundos) {
  const auto fin = Tras(segundos);
  for (;;) {
    if (Errores().find(texto) != std::string::npos) return true;
    if (Recoge(false) || Reloj::now() >= fin) return Errores().find(texto) != std::string::npos;
    Pausa(10);
  }
}

std::string Proceso::Salida() const { return Leido(rutaSalida_); }
std::string Proceso::Errores() const { return Leido(rutaErrores_); }

namespace {

// Every entry under `dir`, by path relative to it: its kind, permissions
// and, for a file, its size and bytes (a large one: its time of change); a
// missing `dir` gives nothing.
std::map<std::string, std::string> Instantanea(const std::string& dir) {
  std::map<std::string, std::string> v;
  std::error_code ec;
  // With an error_code, a missing dir gives an empty map instead of throwing, and a failed step
  // ends the walk.
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    // symlink_status describes a link itself; the link's target is neither followed nor compared.
    const fs::file_status s = fs::symlink_status(p);
    const std::string modo = Octal(s.permissions());
    std::string& e = v[fs::relative(p, dir).string()];
    if (fs::is_symlink(s)) {
      e = "enlace -> " + fs::read_symlink(p).string();
    } else if (fs::is_directory(s)) {
      e = "carpeta " + modo;
    } else if (fs::is_regular_file(s)) {
      // A large file by its size and time of change, a small one by its bytes.
#ifndef _WIN32
      struct stat st {};
      ::lstat(p.c_str(), &st);
      // Files over 1 MiB are compared by size and change time, in nanoseconds, rather than by
      // their bytes.
      e = "archivo " + modo + " " + std::to_string(st.st_size) + "\n" +
          (st.st_size > (1 << 20)
               ? std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec)
               : LeeArchivo(p.string()));
#else
      // Read by the path itself: its narrow form need not name it again.
      const uintmax_t tam = fs::file_size(p);
      std::string bytes;
      if (tam <= (1 << 20)) {
        std::ifstream f(p, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      }
      e = "archivo " + modo + " " + std::to_string(tam) + "\n" +
          (tam > (1 << 20) ? std::to_string(fs::last_write_time(p).time_since_epoch().count()) : bytes);
#endif
    } else {
      e = "otro " + modo;
    }
  }
  return v;
}

// Each entry added, removed or changed gives one line, "name: before -> after", with "(none)" for
// the missing side. Only the first line of each description is shown, so a file whose bytes alone
// changed reads like "x: archivo 644 3 -> archivo 644 3".
std::string Diferencias(const std::map<std::string, std::string>& antes,
                        const std::map<std::string, std::string>& despues) {
  std::string d;
  std::set<std::string> nombres;
  for (const auto& [n, _] : antes) nombres.insert(n);
  for (const auto& [n, _] : despues) nombres.insert(n);
  for (const std::string& n : nombres) {
    const auto a = antes.find(n), b = despues.find(n);
    if (a != antes.end() && b != despues.end() && a->second == b->second) continue;
    d += n + ": " + (a == antes.end() ? "(none)" : Primera(a->second)) + " -> " +
         (b == despues.end() ? "(none)" : Primera(b->second)) + "\n";
  }
  return d;
}

}  // namespace

// The snapshots are taken here, so a Fotos must be built before the run. Cambios compares them
// with fresh ones, index by index, and may be called more than once.
Fotos::Fotos(std::vector<std::string> carpetas) : carpetas_(std::move(carpetas)) {
  for (const auto& c : carpetas_) antes_.push_back(Instantanea(c));
}

std::string Fotos::Cambios() const {
  std::string d;
  for (size_t i = 0; i < carpetas_.size(); ++i) {
    const std::string c = Diferencias(antes_[i], Instantanea(carpetas_[i]));
    if (!c.empty()) d += carpetas_[i] + ":\n" + c;
  }
  return d;
}

// The piece after a final newline is dropped and a trailing '\r' is cut from each line, so CRLF
// and LF text give the same lines; empty text gives no lines.
std::vector<std::string> LineasDe(const std::string& texto) {
  if (texto.empty()) return {};
  std::vector<std::string> v = Split(texto, "\n");
  if (texto.back() == '\n') v.pop_back();
  for (std::string& l : v)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return v;
}

namespace {

// Empty when the report holds to the schema, else what the validator says.
// Windows has no Debian python3-jsonschema: the schema is checked by the
// same runs on Linux.
std::string ErroresDeEsquema(const std::string& rutaInforme) {
#ifdef _WIN32
  static_cast<void>(rutaInforme);
  return {};
#else
  std::string salida;
  const int estado =
      Ejecuta("/usr/bin/python3 '" ZEV_SOURCE_DIR "/tests/lote_proceso/valida_informe.py' '" ZEV_SOURCE_DIR
              "/lote/informe.schema.json' '" +
                  rutaInforme + "'",
              &salida);
  // The exit status and the validator's output both appear in the failed expectation.
  return estado == 0 ? std::string() : "status " + std::to_string(estado) + ": " + salida;
#endif
}

nlohmann::json LeeInforme(const std::string& ruta) {
  if (!ExisteArchivo(ruta)) {
    ADD_FAILURE() << "no report at " << ruta;
    return {};
  }
  // With exceptions off, bad input gives a discarded value instead of throwing. The null returned
  // on failure makes callers stop at their is_object checks.
  nlohmann::json j = nlohmann::json::parse(LeeArchivo(ruta), nullptr, false);
  if (j.is_discarded()) {
    ADD_FAILURE() << "the report is no JSON: " << LeeArchivo(ruta);
    return {};
  }
  return j;
}

}  // namespace

bool BajoWine() {
#ifdef _WIN32
  // Wine's ntdll exports wine_get_version; Windows's does not.
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

std::string ComoRuta(std::string ruta) {
#ifdef _WIN32
  // Backslashes become slashes so paths from the report and from the test compare alike.
  std::replace(ruta.begin(), ruta.end(), '\\', '/');
#endif
  return ruta;
}

nlohmann::json InformeCon(const std::string& ruta, const std::string& veredicto, int salida) {
  nlohmann::json j = LeeInforme(ruta);
  // The schema is checked even when the report is not an object; its fields are checked only when
  // it is.
  EXPECT_EQ(ErroresDeEsquema(ruta), "");
  if (!j.is_object()) return j;
  EXPECT_EQ(j["veredicto"], veredicto);
  EXPECT_EQ(j["codigo_salida"], salida);
  return j;
}

void CompruebaInforme(const nlohmann::json& informe, const std::string& datos, const std::string& prog) {
  if (!informe.is_object()) return;

  // Every package in the data folder, the run's or an earlier one's, each
  // once, with the SHA-1 of its bytes.
  std::map<std::string, std::string> paquetes, todos;  // name -> sha1
  for (const char* lista : {"paquetes", "paquetes_previos"})
    for (const auto& p : informe[lista]) {
      const std::string ruta = p["ruta"];
      EXPECT_EQ(ComoRuta(ruta), ComoRuta(datos + "/" + p["nombre"].get<std::string>()));
      EXPECT_TRUE(ExisteArchivo(ruta)) << ruta;
      if (ExisteArchivo(ruta)) {
        EXPECT_EQ(p["sha1"], Sha1sum(ruta)) << ruta;
      }
      EXPECT_EQ(todos.count(p["nombre"]), 0u) << ruta;
      todos[p["nombre"]] = p["sha1"];
      if (std::string(lista) == "paquetes") paquetes[p["nombre"]] = p["sha1"];
    }
  std::vector<std::string> zips, nombres;
  for (const auto& n : Listado(datos))
    if (n.ends_with(".zip")) zips.push_back(n);
  for (const auto& [n, _] : todos) nombres.push_back(n);
  // Every name ending in ".zip" in the data folder, and no other, must appear in one of the two
  // lists.
  EXPECT_EQ(nombres, zips);

  for (const auto& a : informe["archivos"]) {
    const std::string nombre = a["nombre"];
    SCOPED_TRACE(nombre);
    const auto& detalle = a["detalle"];
    EXPECT_EQ(a["errores"], detalle.size());
    if (a["veredicto"] == "consistente") {
      EXPECT_EQ(a["errores"], 0);
    }
    if (a["veredicto"] == "no_evaluado") {
      EXPECT_TRUE(a["bytes"].is_null());
      EXPECT_TRUE(a["registros"].is_null());
    }
    // The listing holds one line per faulty record: the detail's texts,
    // those of one record once; a text cut holds the line's first 1024
    // characters.
    std::vector<std::string> textos;
    std::vector<bool> cortados;
    int ultima = 0;
    for (const auto& e : detalle) {
      if (e["linea"] != ultima || textos.empty()) {
        textos.push_back(e["texto"]);
        cortados.push_back(e["texto_cortado"]);
      }
      ultima = e["linea"];
    }
    if (a["listado"].is_null()) {
      EXPECT_TRUE(textos.empty());
    } else {
      const std::string listado = a["listado"];
      EXPECT_EQ(fs::path(listado).parent_path(), fs::path(prog) / "Errores Encontrados");
      ASSERT_TRUE(ExisteArchivo(listado)) << listado;
      std::vector<std::string> lineas;
      std::vector<bool> largas;
      for (const auto& l : LineasDe(LeeArchivo(listado))) {
        // Each listing line is cut to 1024 bytes and converted from CP1252 before it is compared;
        // largas marks the lines that were longer.
        lineas.push_back(Cp1252ToUtf8(l.substr(0, 1024)));
        largas.push_back(l.size() > 1024);
      }
      EXPECT_EQ(textos, lineas) << listado;
      EXPECT_EQ(cortados, largas) << listado;
    }
    // A file's package must be one of the run's packages, with the same SHA-1.
    if (!a["paquete"].is_null()) {
      const auto& p = a["paquete"];
      ASSERT_EQ(paquetes.count(p["nombre"]), 1u) << p;
      EXPECT_EQ(p["sha1"], paquetes[p["nombre"]]);
    }
  }

  // The PDF constancias: every one the run left in the report folders.
  std::vector<std::string> pdfs, dichos;
  std::error_code ec;
  // Every ".pdf" below prog, in native form, must be named in "constancias", and nothing else;
  // both lists are sorted so order does not matter.
  for (auto it = fs::recursive_directory_iterator(prog, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".pdf") pdfs.push_back(Nativa(it->path().generic_string()));
  for (const auto& c : informe["constancias"]) dichos.push_back(c);
  std::sort(pdfs.begin(), pdfs.end());
  std::sort(dichos.begin(), dichos.end());
  EXPECT_EQ(dichos, pdfs);

  // Each key check's listing must exist and hold exactly the number of lines the report gives.
  for (const auto& l : informe["verificaciones_clave"]) {
    const std::string listado = l["listado"];
    ASSERT_TRUE(ExisteArchivo(listado)) << listado;
    EXPECT_EQ(l["lineas"], LineasDe(LeeArchivo(listado)).size()) << listado;
  }
}

// Each message becomes "titulo: texto", with CR and LF turned into spaces, so it fits on one line.
std::vector<std::string> Mensajes(const nlohmann::json& informe) {
  std::vector<std::string> v;
  for (const auto& m : informe["mensajes"]) {
    std::string l = m["titulo"].get<std::string>() + ": " + m["texto"].get<std::string>();
    for (char& c : l)
      if (c == '\r' || c == '\n') c = ' ';
    v.push_back(std::move(l));
  }
  return v;
}

// Codes are kept as JSON, so a null code and a number compare as they stand.
std::vector<nlohmann::json> Codigos(const nlohmann::json& informe) {
  std::vector<nlohmann::json> v;
  for (const auto& m : informe["mensajes"]) v.push_back(m["codigo"]);
  return v;
}

// A message with no string "archivo" gives an empty name, so positions line up with Mensajes.
std::vector<std::string> ArchivosDeMensajes(const nlohmann::json& informe) {
  std::vector<std::string> v;
  for (const auto& m : informe["mensajes"])
    v.push_back(m["archivo"].is_string() ? NombreDe(m["archivo"].get<std::string>()) : std::string());
  return v;
}

// Paths, relative to dir and at any depth, of entries whose name starts with '.'; a missing dir
// gives none.
std::vector<std::string> Ocultos(const std::string& dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().filename().string()[0] == '.') v.push_back(fs::relative(it->path(), dir).string());
  return v;
}

}  // namespace zev::test
