// The real zev-lote process, started from a program directory of the test's
// own: its start with the streams a test chooses, a wait that never hangs,
// and what the process leaves behind. POSIX: fork and exec, the standard
// error a pseudo-terminal when asked, signals. Windows: CreateProcessW with
// the streams in files, no terminal, and instead of signals what Windows
// has (a suspension, an end by TerminateProcess, Ctrl+C through a console).
#pragma once
#include <sys/types.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/so/procesos.h"

namespace zev::test {

// zev-lote's file name in a program directory.
inline const std::string kLote = so::NombreDePrograma("zev-lote");

// The unprivileged user and group (nobody, nogroup) a process runs as when
// the test drops root's privileges for it.
inline constexpr unsigned kNadie = 65534;

// Seconds a test waits for anything of a process before it fails and kills
// it: generous, so that a loaded machine is no failure.
inline constexpr double kPlazo = 60;

// Fills `prog` as an installed program directory of zev-lote: the program
// and the files a run uses; without `conParametros`, the parameter sets and
// the NANDINA list are left out.
void PreparaPrograma(const std::string& prog, bool conParametros = true);

struct Arranque {
  bool terminal = false;   // standard error is a pseudo-terminal (standard output stays a file)
  bool sinSigint = false;  // started with SIGINT (Windows: Ctrl+C) ignored, as a script's background job is
  bool bloqueada = false;  // started with SIGINT blocked, as some service managers start it
  std::string salida{};    // file of standard output; "" one of its own in `carpeta`
  std::string cwd{};       // its working directory; "" the test's
  bool sinPrivilegios = false;  // as root: run as the unprivileged user 65534 (nobody)
  std::string entrada{};        // file of standard input; "" an empty pipe
  bool salidaSinLector = false;  // standard output a pipe whose reader is gone (`salida` unused)
};

class Proceso {
 public:
  // Starts `programa` with `args`; standard input is empty, the outputs go
  // to files in `carpeta` (the test's own folder).
  Proceso(const std::string& programa, const std::vector<std::string>& args, const std::string& carpeta,
          const Arranque& a = {});
  ~Proceso();  // kills a process still running
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;

  pid_t Pid() const { return pid_; }
#ifndef _WIN32
  void Senal(int senal);
#endif
  // Ctrl+C: SIGINT; Windows: CTRL_C_EVENT on the console of its own it was
  // started with (CREATE_NO_WINDOW), attached to for the call.
  void Interrumpe();
  // Holds the process still (SIGSTOP; Windows: every thread suspended) and
  // lets it go on (SIGCONT; Windows: resumed).
  void Detiene();
  void Sigue();
  // The exit status, or 256 + the signal that killed it; after `segundos`
  // the test fails, the process is killed and -1 is given.
  int Espera(double segundos = kPlazo);
  // Whether it is still running (not reaped).
  bool Vive();
  // Reads the terminal until `texto` is in what it showed (true), the
  // process ends or `segundos` pass (false).
  bool EsperaTerminal(const std::string& texto, double segundos = kPlazo);
  // Waits until the file of standard error holds `texto` (true), the process
  // ends or `segundos` pass (false).
  bool EsperaErrores(const std::string& texto, double segundos = kPlazo);

  const std::string& Terminal() const { return terminal_; }
  std::string Salida() const;
  std::string Errores() const;

 private:
  // Starts it, its outputs at rutaSalida_ and rutaErrores_.
  void Inicia(const std::string& programa, const std::vector<std::string>& args, const Arranque& a);
  void LeeTerminal(int esperaMs);
  bool Recoge(bool bloquea);

  pid_t pid_ = -1;
#ifdef _WIN32
  void* proceso_ = nullptr;  // the process's handle
#endif
  bool recogido_ = false;
  int estado_ = -1;
  int maestro_ = -1;  // the terminal's master side
  std::string terminal_;
  std::string rutaSalida_, rutaErrores_;
};

// Readies `dir` for a process that runs without privileges (as root:
// Arranque::sinPrivilegios): when `suyo`, given to that user with all it
// holds; else opened to it (0755), what it holds left as it is. Nothing
// when not root.
void ParaNadie(const std::string& dir, bool suyo);

// Copies the files of examples/<ejemplo> into `dir` (made if missing).
void CopiaEjemplo(const std::string& ejemplo, const std::string& dir);
// The example "016" set in `dir` with a file 004 of `registros` consistent
// records: a run long enough to be caught in its middle.
void ConjuntoGrande(const std::string& dir, size_t registros = 300000);

// What some folders hold when it is made, to tell later what changed.
class Fotos {
 public:
  explicit Fotos(std::vector<std::string> carpetas);
  // Every entry that changed since, one per line ("" when none).
  std::string Cambios() const;

 private:
  std::vector<std::string> carpetas_;
  std::vector<std::map<std::string, std::string>> antes_;
};

// The lines of a text (CR LF or LF ended; a last one without an end counts).
std::vector<std::string> LineasDe(const std::string& texto);

// Whether this is a Windows program run by Wine (Windows: ntdll exports
// wine_get_version); false elsewhere.
bool BajoWine();

// A path as a report's is compared: Windows' separators, '\\' and '/', as
// one ('/'); elsewhere as it is.
std::string ComoRuta(std::string ruta);

// The report at `ruta`, which holds to lote/informe.schema.json (checked
// by Debian's python3-jsonschema) and gives `veredicto` and the exit status
// `salida`.
nlohmann::json InformeCon(const std::string& ruta, const std::string& veredicto, int salida);

// What the report says of the run, checked against what the run left:
// each file's errors against its listing, each package's SHA-1 against
// sha1sum of its file, every package of the data folder named once in it
// (the run's or an earlier one's), every PDF of the run on disk and named
// in it, the key listings' line counts. `datos`: the data folder; `prog`:
// the program directory, or the --salida folder its reports were copied to.
void CompruebaInforme(const nlohmann::json& informe, const std::string& datos, const std::string& prog);

// The report's boxes as standard error shows them: "título: texto", a CR
// or LF a blank.
std::vector<std::string> Mensajes(const nlohmann::json& informe);

// The report's code of each box, in order.
std::vector<nlohmann::json> Codigos(const nlohmann::json& informe);
// The data file each box of the report came during, by name ("" none).
std::vector<std::string> ArchivosDeMensajes(const nlohmann::json& informe);

// A run's leftovers: the hidden names under `dir` (".zev-*" and the like).
std::vector<std::string> Ocultos(const std::string& dir);

}  // namespace zev::test
