// The seams every part of the program reaches through: the program
// directory, the clock, the user-interface services and the reader of the
// run's data files and parameter archives.
#pragma once
#include <string>

#include "platform/archivos.h"
#include "platform/reloj.h"
#include "platform/ui.h"

namespace zev {

// Directory of the running executable, without a trailing separator (a
// root keeps its own: "/", "C:\").
std::string DirectorioEjecutable();

// The working directory of the process, in the program's encoding; "" when
// the system cannot tell it.
std::string DirectorioDeTrabajo();

// Joins a directory and a name with the system's separator (kSeparador of
// platform/sintaxis_ruta.h); a directory that ends in a separator, or a
// name that begins with one, gets no second one; on Windows "C:" and "x"
// give "C:x".
std::string UneRuta(const std::string& dir, const std::string& nombre);

// True when a regular file (or a link to one) exists at the path.
bool ExisteArchivo(const std::string& ruta);
bool ExisteDirectorio(const std::string& ruta);

struct Entorno {
  std::string dirPrograma;  // no trailing separator
  ServiciosUI* ui = nullptr;
  const Reloj* reloj = nullptr;
  const Lector* lector = nullptr;

  std::string Ruta(const std::string& nombre) const { return UneRuta(dirPrograma, nombre); }
  // The injected clock, or the system clock when none was set.
  const Reloj& RelojActivo() const;
  // The injected reader of the run's data files and of the parameter
  // archives of the program directory, or the direct one.
  const Lector& LectorActivo() const { return lector != nullptr ? *lector : LectorDirecto(); }
};

}  // namespace zev
