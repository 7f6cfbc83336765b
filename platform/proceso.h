// Starting a program and waiting for it; binding a shared library by name.
#pragma once
#include <string>
#include <vector>

namespace zev {

// Starts argumentos[0] (a path; no search of PATH) with the whole vector as
// its arguments, no shell in between: every argument reaches the program
// intact, blanks and shell characters included. Standard input is the
// descriptor `entrada` when it is >= 0 (left open here), else /dev/null;
// with `silencio` standard output and error go to /dev/null too (the
// program's window is never seen). Waits for the end without a time limit
// and returns the exit code (0-255; a program ended by signal n gives
// 128 + n). A program that cannot be started raises RuntimeError with the
// error of the attempt (53 missing, 70 not permitted, ...) and the text
// "No se pudo iniciar el programa <path>". With `errores`, the program's
// standard error goes to a pipe read here until the program closes it: its
// first kMaxErrores bytes land in *errores, the rest is read and dropped.
int EjecutaProceso(const std::vector<std::string>& argumentos, bool silencio = true, int entrada = -1,
                   std::string* errores = nullptr);

// Bytes of a program's standard error that EjecutaProceso keeps.
inline constexpr size_t kMaxErrores = 4096;

// A shared library loaded for the life of the object.
class BibliotecaDinamica {
 public:
  // Loads the library at `ruta` (a path, never searched). Failure raises
  // RuntimeError 53 "No se pudo cargar la biblioteca <ruta>: <reason>".
  explicit BibliotecaDinamica(const std::string& ruta);
  ~BibliotecaDinamica();
  BibliotecaDinamica(const BibliotecaDinamica&) = delete;
  BibliotecaDinamica& operator=(const BibliotecaDinamica&) = delete;

  // Address of the export `nombre`; a missing export raises RuntimeError 453
  // "La biblioteca <ruta> no tiene la función <nombre>".
  void* Simbolo(const std::string& nombre) const;

 private:
  void* h_ = nullptr;
  std::string ruta_;
};

}  // namespace zev
