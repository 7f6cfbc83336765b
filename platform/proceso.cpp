/*
 * Starts external programs and loads shared libraries, turning each failure into a RuntimeError.
 * EjecutaProceso checks the path with so::FichaEn before calling so::Ejecuta, so a missing program
 * or a folder gets NoSeInicia's message. BibliotecaDinamica loads in its constructor and keeps the
 * handle until its destructor. Simbolo looks up exports on that handle.
 */
#include "platform/proceso.h"

#include <cerrno>

#include "platform/errors.h"
#include "platform/so/archivos.h"
#include "platform/so/procesos.h"

namespace zev {

namespace {

[[noreturn]] void NoSeInicia(const std::string& programa, int err) {
  std::string texto = "No se pudo iniciar el programa " + programa;
  // With err 0 no cause is appended, and the number falls to 75.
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

  // The system reports a program that cannot start, but a folder or a file
  // without the execute bit deserve the same clear message before anything
  // starts.
  so::Ficha f;
  if (so::FichaEn(programa.c_str(), f, true) != 0) NoSeInicia(programa, errno);
  // A folder is reported as EACCES, which is error 70.
  if (f.tipo == so::Tipo::kCarpeta) NoSeInicia(programa, EACCES);

  int codigo = 0;
  bool iniciado = false;
  if (const int err = so::Ejecuta(argumentos, silencio, entrada, errores, kMaxErrores, codigo, iniciado);
      err != 0) {
    if (!iniciado) NoSeInicia(programa, err);
    // Once the program has started, the failure is raised without the program's name.
    RaiseErrno(err);  // the child is no longer ours to wait for
  }
  return codigo;
}

BibliotecaDinamica::BibliotecaDinamica(const std::string& ruta) : ruta_(ruta) {
  so::Ficha f;
  if (so::FichaEn(ruta.c_str(), f, true) != 0) {
    // errno is saved before building the message, since building strings may change it.
    const int err = errno;
    throw RuntimeError(ErrorDesdeErrno(err), "No se pudo cargar la biblioteca " + ruta + ": " +
                                                 DescripcionErrorVB(ErrorDesdeErrno(err)));
  }
  std::string error;
  h_ = so::CargaBiblioteca(ruta, error);
  if (h_ == nullptr)
    throw RuntimeError(48, "No se pudo cargar la biblioteca " + ruta + (error.empty() ? "" : ": " + error));
}

BibliotecaDinamica::~BibliotecaDinamica() {
  if (h_ != nullptr) so::DescargaBiblioteca(h_);
}

void* BibliotecaDinamica::Simbolo(const std::string& nombre) const {
  void* p = so::SimboloDe(h_, nombre.c_str());
  if (p == nullptr) throw RuntimeError(453, "La biblioteca " + ruta_ + " no tiene la función " + nombre);
  return p;
}

}  // namespace zev
