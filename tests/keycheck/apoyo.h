// Running the key tools as the program does: dqvexe as a process with an
// argument vector, rovelink loaded from the program directory; db5.3_dump
// to read the databases they leave (on Windows, where the dump tool is not
// built, the library itself). Windows: dqvexe started by CreateProcessW,
// paused on a named pipe, killed by TerminateProcess; FIFOs, device nodes,
// read-only mounts and nodes made by HazNodo stay POSIX's.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "keycheck/rovelink/rovelink.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"

namespace zev::test {

// What Mata ends a run with, as Corrida::senal tells it (SIGKILL's number).
inline constexpr int kMatada = 9;

struct Corrida {
  int codigo = 0;  // exit code as the caller reads it (-1 for 255)
  int senal = 0;   // the signal that ended it, 0 when it exited (Windows: kMatada alone)
  std::string salida;
  std::string errores;
};

// Runs ZEV_BIN_DIR/dqvexe with `args` (no shell) to its exit; `trabajo`
// holds the captured standard output and error while it runs.
Corrida EjecutaDqvexe(const std::vector<std::string>& args, const std::string& trabajo);
// The same in two steps: started, then waited for (and the captured output
// removed); one still running after `limite` (when given) is killed.
// `entorno` ("NAME=value") is added to this process's environment for it;
// `programa` is another build of dqvexe (the tests' one, ZEV_DQVEXE_PRUEBA).
pid_t LanzaDqvexe(const std::vector<std::string>& args, const std::string& trabajo,
                  const std::vector<std::string>& entorno = {},
                  const std::string& programa = std::string(ZEV_BIN_DIR) + "/dqvexe");
Corrida EsperaDqvexe(pid_t pid, const std::string& trabajo,
                     std::chrono::milliseconds limite = std::chrono::milliseconds::zero());
// Ends that run at once, as SIGKILL does (Windows: TerminateProcess).
void Mata(pid_t pid);
#ifdef _WIN32
// EjecutaDqvexe with its standard input a pipe that a thread of this
// process writes `datos` into (POSIX tests use a shell's pipelines).
Corrida EjecutaDqvexeConTuberia(const std::vector<std::string>& args, const std::string& trabajo,
                                const std::string& datos);
// EjecutaDqvexe with `mas` (UTF-16, quoted by the caller) after `args` on
// its command line: arguments the program's texts cannot hold.
Corrida EjecutaDqvexeConLinea(const std::vector<std::string>& args, const std::wstring& mas,
                              const std::string& trabajo);
#endif

// The tests' dqvexe (ZEV_DQVEXE_PRUEBA) started to stop as phase `fase`
// starts (a NombreFase), waiting on the FIFO `fifo`, which it makes.
pid_t LanzaDqvexeEnPausa(const std::vector<std::string>& args, const std::string& trabajo,
                         const std::string& fase, const std::string& fifo,
                         const std::vector<std::string>& entorno = {});
// Waits for that run to stop at its phase: then the FIFO's end for writing,
// which lets the run go on when it is closed. -1 when the run ended first
// or did not get there within a minute. Windows: `fifo` names a pipe of its
// own (\\.\pipe\...), made by the run as it stops; nothing is made at
// that path.
int EsperaPausa(const std::string& fifo, pid_t pid);

// Whether the folder takes unnamed files (O_TMPFILE): then a killed run
// leaves no file of its own there. Windows: never.
bool AdmiteSinNombre(const std::string& carpeta);

// RovCheckData and RovCheckFalla of ZEV_BIN_DIR's librovelink.so or
// rovelink.dll (loaded once, through the seam).
RovCheckDataFn CargaRovCheckData();
RovCheckFallaFn CargaRovCheckFalla();

// Records of a Berkeley DB file, in stored order, as db5.3_dump shows them
// (Windows: read by the library).
using Registros = std::vector<std::pair<std::string, std::string>>;
Registros VuelcaBase(const std::string& ruta);
// What db5.3_dump prints of it, the header (page size ...) included.
std::string VuelcaBaseEntera(const std::string& ruta);
// The header of such a dump.
inline std::string Cabecera(const std::string& volcado) { return volcado.substr(0, volcado.find("HEADER=END")); }

// The sort budget of the tools (ZEV_KEYCHECK_MEMORIA, in bytes) in this
// process and in what it starts, for the life of the object; null leaves
// the tools' own.
class Presupuesto {
 public:
  explicit Presupuesto(const char* bytes) {
    if (bytes != nullptr) setenv("ZEV_KEYCHECK_MEMORIA", bytes, 1);
  }
  ~Presupuesto() { unsetenv("ZEV_KEYCHECK_MEMORIA"); }
  Presupuesto(const Presupuesto&) = delete;
  Presupuesto& operator=(const Presupuesto&) = delete;
};

// Changes the current directory for the life of the object.
class DirActual {
 public:
  explicit DirActual(const std::string& dir);
  ~DirActual();
  DirActual(const DirActual&) = delete;
  DirActual& operator=(const DirActual&) = delete;

 private:
  std::string anterior_;
};

// A folder that takes no new file and lets none be removed or replaced,
// while the files `nombres` in it (which must exist) stay writable: as root
// (who ignores permission bits) the folder is mounted read-only and each
// file's contents, copied beside the folder, mounted over it; otherwise the
// folder loses its write permission. Montado() is false, and Motivo() says
// why, where the system refuses: the test skips with ZEV_EXIGE_MONTAJE.
class CarpetaSinAltas {
 public:
  CarpetaSinAltas(const std::string& carpeta, const std::vector<std::string>& nombres);
  ~CarpetaSinAltas();
  CarpetaSinAltas(const CarpetaSinAltas&) = delete;
  CarpetaSinAltas& operator=(const CarpetaSinAltas&) = delete;

  bool Montado() const { return listo_; }
  const std::string& Motivo() const { return motivo_; }

 private:
  std::string carpeta_;
  std::optional<Montaje> montaje_;
  std::vector<std::string> archivos_;  // files mounted over
  bool listo_ = false;
  std::string motivo_;
};

// What a test puts at a path the user names to a tool (an output, a
// report, a database), in its own folder.
enum class Nodo {
  kFifo,
  kDispositivo,     // a character device of /dev/null's numbers (root only)
  kSocket,          // the name of a Unix socket
  kEnlaceAArchivo,  // a link to a file in another folder
  kEnlaceAFifo,     // a link to a FIFO in another folder
  kEnlaceColgante,  // a link to a name in another folder that nothing has
};
// How a tool treats an output path that names a node.
enum class Trato {
  kLeido,      // written into as the run goes: the FIFO's reader gets the lines
  kTirado,     // written into a device that keeps nothing
  kEnArchivo,  // the file a link names holds the output
  kNoSeAbre,   // no output can be opened there
};
struct Destino {
  const char* nombre;
  Nodo nodo;
  Trato trato;
};
inline void PrintTo(const Destino& d, std::ostream* os) { *os << d.nombre; }
inline constexpr Destino kDestinos[] = {
    {"Fifo", Nodo::kFifo, Trato::kLeido},
    {"Dispositivo", Nodo::kDispositivo, Trato::kTirado},
    {"Socket", Nodo::kSocket, Trato::kNoSeAbre},
    {"EnlaceAArchivo", Nodo::kEnlaceAArchivo, Trato::kEnArchivo},
    {"EnlaceAFifo", Nodo::kEnlaceAFifo, Trato::kLeido},
    {"EnlaceColgante", Nodo::kEnlaceColgante, Trato::kEnArchivo},
};

// Makes `nodo` at `ruta`; what a link names goes into the folder `otra`
// (which must exist) under the file name of `ruta`, a file there holding
// `anterior`. The path of what `ruta` leads to (itself but for a link); ""
// where it cannot be made (a device node when not root): the test skips.
std::string HazNodo(Nodo nodo, const std::string& ruta, const std::string& otra,
                    const std::string& anterior = "de una corrida anterior\n");
// What is at a path itself, links not followed: "nada", "archivo",
// "carpeta", "fifo", "socket", "car 1,3" (a character device and its
// numbers), "enlace -> <text>".
std::string QueHay(const std::string& ruta);
// What a folder holds, entry by entry (QueHay, and for a file what it
// holds): the state a refused call leaves untouched.
std::string Estado(const std::string& carpeta);

// Reads a FIFO on a thread of its own, from now on (it has a reader at
// once): what its writers wrote.
class LectorFifo {
 public:
  explicit LectorFifo(std::string fifo);
  ~LectorFifo();
  LectorFifo(const LectorFifo&) = delete;
  LectorFifo& operator=(const LectorFifo&) = delete;

  // What was read, called once its writers are done (or never came).
  std::string Termina();

 private:
  std::string fifo_;
  int fd_ = -1;
  std::string leido_;
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

}  // namespace zev::test
