// Programs started and waited for, shared libraries, signals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zev::so {

// ---- Programs ----
// Starts argumentos[0] (a path, never searched) with the whole vector as
// its arguments, no shell in between: each argument reaches the program as
// it is, blanks and quotes included. Its standard input is the descriptor
// `entrada` when >= 0 (left open here), else the null device; with
// `silencio` its standard output goes to the null device, and so does its
// standard error unless `errores` is given: then the program's standard
// error is read here until the program closes it, its first `maxErrores`
// bytes kept in *errores (cleared first) and the rest dropped. Waits for its
// end, without a time limit. 0 with its exit code in `codigo` (0-255; one
// ended by signal n gives 128 + n); else the errno, with `iniciado` false
// when it could not start and true when it started but could not be waited
// for.
// Windows: CreateProcessW with the path as the program (an absolute path
// made of it; never searched; a .bat or .cmd, which only the command
// interpreter runs, fails with ENOEXEC), the arguments in one command line
// quoted as the C runtime and CommandLineToArgvW split it; the program's
// name cannot hold a quote (EINVAL; no file name does). A program that
// reads them through the C runtime's narrow argv gets them in the system's
// ANSI code page: exact where that is Windows-1252. Only the three
// standard handles are inherited; a standard output or error this process
// lacks is the null device. An exit code past 255 is never 0: an
// exception's status gives 128 + the POSIX signal of the same fault (an
// access violation 139, an illegal instruction 132, a division by zero 136,
// a fail-fast 134, Ctrl+C's end 130), any other 255.
int Ejecuta(const std::vector<std::string>& argumentos, bool silencio, int entrada, std::string* errores,
            size_t maxErrores, int& codigo, bool& iniciado);

// The file name of the program called `nombre` ("dqvexe": "dqvexe", or
// "dqvexe.exe" where programs carry an extension).
std::string NombreDePrograma(const std::string& nombre);

// The arguments the program was started with, after its own name, in the
// program's texts (CP1252). POSIX: argv[1..] as they are. Windows: the
// command line as the system keeps it (GetCommandLineW, split as
// CommandLineToArgvW splits it, as Ejecuta quotes it) turned from UTF-16
// into Windows-1252 whatever the ANSI code page; a character Windows-1252
// lacks becomes '?', which no file name holds (such a path leads to no file,
// never to another), and `sinForma`, when given, is the position (0: the
// first argument) of the first argument that had one, else -1.
std::vector<std::string> Argumentos(int argc, char** argv, int* sinForma = nullptr);

// The standard input, output and error of a console program read and
// written byte for byte from now on. Windows: the C runtime's streams in
// binary mode (no LF written as CR LF, no CR LF read as LF).
void FlujosEstandarBinarios();

// ---- Shared libraries ----
// The file name of the shared library called `nombre` ("rovelink":
// "librovelink.so", or "rovelink.dll").
std::string NombreDeBiblioteca(const std::string& nombre);
// Loads the library at the path `ruta` (never searched; a bare name is in
// the working folder) with every symbol bound now; its handle, or null with
// the system's text of why in `error`. Windows: LoadLibraryExW of the
// absolute path with LOAD_WITH_ALTERED_SEARCH_PATH (the libraries it needs
// are looked for in its folder first); the text is the system's message.
void* CargaBiblioteca(const std::string& ruta, std::string& error);
// The address of the export `nombre`, or null.
void* SimboloDe(void* biblioteca, const char* nombre);
void DescargaBiblioteca(void* biblioteca);

// ---- A write into a pipe whose reader is gone ----
// On systems that stop a process for it (SIGPIPE), a write of the key tools
// holds it back for that write alone, so that the write fails (EPIPE) and
// the run fails cleanly, and takes the one it raised: RetieneSigpipe holds
// SIGPIPE back on this thread while it lives. As it goes, a SIGPIPE pending
// for this thread alone (which only the system sends it, for a write of its
// own) is taken; one pending for the process stays, and is delivered as the
// thread's mask is put back. A thread that held it back already keeps it
// held back, and one that had one pending for itself already has none
// taken. errno is kept. Where no such signal exists (Windows: such a write
// fails, ERROR_BROKEN_PIPE or ERROR_NO_DATA, which the C runtime gives as
// EINVAL; ErrorDeEscritura tells it as EPIPE) it does nothing.
class RetieneSigpipe {
 public:
  RetieneSigpipe();
  ~RetieneSigpipe();
  RetieneSigpipe(const RetieneSigpipe&) = delete;
  RetieneSigpipe& operator=(const RetieneSigpipe&) = delete;

 private:
  bool retenida_ = false;   // held back already
  bool pendiente_ = false;  // pending already
};
// For a thread of the program's own that writes into a pipe until its
// reader goes: SIGPIPE held back on this thread for the rest of its life,
// and, after a write that failed for it, the one it raised taken.
void BloqueaSigpipeEnHilo();
void TomaSigpipeDelHilo();
// A stdio stream for writing into `fd`, which it owns (fclose closes it),
// fully buffered in pieces of `buffer` bytes, each write of them whole or
// failed and made under RetieneSigpipe. Null, `fd` closed, with errno.
// Windows: the C runtime's stream in binary mode.
std::FILE* FlujoSinSigpipe(int fd, size_t buffer);

// ---- Being told to stop ----
// The stops a console program is told of, by their POSIX numbers: a closed
// terminal or session, an interrupt (Ctrl+C), a request to end.
inline constexpr int kSenalColgado = 1;
inline constexpr int kSenalInterrupcion = 2;
inline constexpr int kSenalTerminacion = 15;
// From now on each of those stops, whatever the caller left it as (ignored
// or blocked included), calls `nota` with its number instead of ending the
// process; `nota` may run as a signal handler (only async-signal-safe work,
// such as an atomic store). With `reinicia` a system call it interrupts goes
// on; without it a wait (Bloquea's) is cut short with EINTR.
// Windows: the console's control handler, called on a thread of its own:
// Ctrl+C and Ctrl+Break are kSenalInterrupcion; closing the console, a
// logoff and a shutdown kSenalTerminacion, and as Windows ends the process
// when the handler returns from those, it never returns: the process ends
// when the program, having taken back what a stop takes back, ends itself,
// or when Windows' own time for it runs out (a few seconds). Without
// `reinicia` a stop sets win::EventoDeParada(), which cuts Bloquea's wait
// short. A program started with Ctrl+C ignored gets it back. Nothing is a
// kSenalColgado there; logoff and shutdown reach a console program that
// loads no window library only. Wine turns SIGINT into Ctrl+C, but ends
// the process on SIGTERM and SIGHUP without an event.
void InstalaParada(void (*nota)(int senal), bool reinicia);

}  // namespace zev::so
