// Run-time errors: one exception type carrying the error number and its
// Spanish description, caught where the system's handler catches it.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace zev {

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int number);
  RuntimeError(int number, const std::string& description);
  int Number() const noexcept { return number_; }
  // CP1252 text, as shown to the user.
  const std::string& Description() const noexcept { return description_; }

 private:
  int number_;
  std::string description_;
};

// A failure of the machine the run works on rather than of the data: the
// cryptographic library, the system's random source, a thread the system
// cannot start. Raised where it happens and carried as it is (through
// std::exception_ptr and rethrows from other threads), so that the run's
// handler tells it apart without reading its text.
class FalloDelSistema : public RuntimeError {
 public:
  using RuntimeError::RuntimeError;
};

// A file whose bytes were found to differ between two readings of one
// evaluation (another program changed it meanwhile): what was checked is not
// what would be submitted. Error 75, with a description naming the file.
// `afectados`: other files whose checks read it.
class ArchivoCambiado : public RuntimeError {
 public:
  explicit ArchivoCambiado(const std::string& ruta, std::vector<std::string> afectados = {});
  const std::string& Ruta() const noexcept { return ruta_; }
  const std::vector<std::string>& Afectados() const noexcept { return afectados_; }

 private:
  std::string ruta_;
  std::vector<std::string> afectados_;
};

// Spanish description of a run-time error number (CP1252): 5, 6, 7, 9, 11,
// 13, 52, 53, 55, 57, 58, 61, 62, 67, 68, 70, 71, 75, 76; any other number
// gets the generic application-error text.
std::string DescripcionErrorVB(int number);

[[noreturn]] void Raise(int number);

// File-system failure -> run-time error number. ENOENT is 53 for a file and
// 76 when the missing part is the path (isPath).
int ErrorDesdeErrno(int err, bool isPath = false);

// Raises the error ErrorDesdeErrno(err, isPath).
[[noreturn]] void RaiseErrno(int err, bool isPath = false);

// ---- Failed operations on a named file or folder ----

// Error number of a failed operation on the file or folder `ruta`: ENOENT is
// 53, or 76 when the folder that should hold `ruta` is missing; permission
// problems (EACCES, EPERM, EROFS, EBUSY) are 75, never 70, whose handler
// text speaks of open PDF files; the rest as ErrorDesdeErrno.
int NumeroErrorArchivo(int err, const std::string& ruta);

// The cause of a failure as the user reads it (CP1252): "Permiso denegado",
// "Permiso denegado (solo lectura)" on a read-only file system, "Disco
// lleno", "Función no implementada" for a call the system lacks, otherwise
// the description of ErrorDesdeErrno(err).
std::string CausaErrno(int err);

// The system's random source refused the bytes of a key for `para` ("la
// marca de contenido"), with the error number `err`: error 5, a failure of
// the machine, whose text gives the cause in Spanish.
FalloDelSistema FalloAleatorio(const std::string& para, int err);

// A path as CP1252 text for a message (file-system names are UTF-8; bytes
// that are not valid UTF-8 are kept as they are).
std::string RutaParaMensaje(const std::string& ruta);

// Raises NumeroErrorArchivo(err, ruta) with the description
// accion & " '" & ruta & "': " & cause & ".", e.g. "No se pudo escribir el
// archivo '/d/x.txt': Disco lleno.".
[[noreturn]] void FallaArchivo(int err, const std::string& ruta, const std::string& accion);

// The usual actions.
inline constexpr const char* kNoSeEscribe = "No se pudo escribir el archivo";
inline constexpr const char* kNoSeLee = "No se pudo leer el archivo";
inline constexpr const char* kNoSeBorra = "No se pudo borrar el archivo";
inline constexpr const char* kNoSeCreaCarpeta = "No se pudo crear la carpeta";

}  // namespace zev
