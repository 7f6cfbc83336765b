// Paths the user names to the key tools (outputs, reports, databases): what
// they name, their symbolic links followed by hand, so that a link stays a
// link and only the regular file it names is made, replaced or removed.
#pragma once
#include <string>

namespace zev::keycheck {

// The path a chain of symbolic links at `ruta` ends in: each link's text,
// taken against the link's folder when relative, up to the first path that
// is no link or names nothing (a dangling link gives the file it would
// make). Only the last component is followed: folders on the way are the
// system's to resolve. False, with errno, past 40 links (ELOOP) or when a
// link cannot be read.
bool ResuelveEnlaces(const std::string& ruta, std::string& final);

// What a path names, as an output or a database takes it.
struct Nombrado {
  enum class Clase {
    kNada,     // nothing: a file to make at `ruta`
    kArchivo,  // a regular file at `ruta`
    kFlujo,    // a FIFO or a device: written into, never removed or replaced
    kOtra,     // something else (a folder, a socket): never touched
    kFalla,    // a path that cannot be followed: `error` says why
  };
  Clase clase = Clase::kFalla;
  // kNada and kArchivo: the file's own path, links followed; else the
  // path as given.
  std::string ruta;
  int error = 0;  // kOtra and kFalla: EISDIR, ENXIO (a socket), ELOOP ...
};
// A link that the system follows elsewhere than its text says (a link of
// /proc to a file no longer there) names no file: kFalla.
Nombrado QueNombra(const std::string& ruta);

// True when both paths name one existing file.
bool MismoArchivo(const std::string& a, const std::string& b);

// Removes the regular file at `ruta` itself (a link there is not
// followed, nor removed); true when it is gone or nothing was there. False,
// with errno EEXIST, for anything but a regular file, which stays.
bool BorraRegular(const std::string& ruta);

// Removes the regular file a path names (through its links, which stay);
// true when it is gone or was never there. False for anything else (a
// FIFO, a device, a folder ...), which stays as it is.
bool BorraArchivo(const std::string& ruta);

}  // namespace zev::keycheck
