// Removal of an earlier output by its path: the program's own names in its
// own folders (reports, listings, packages, scratch files), which another
// program may have put something else under.
#pragma once
#include <string>

namespace zev {

// What QuitaSalida found at a path.
enum class Quitada {
  kQuitada,      // a regular file or a symbolic link, removed
  kNoHabia,      // nothing there
  kNoEsArchivo,  // a folder, FIFO, device or socket: left as it is
  kFallo,        // the removal failed; errno says why
};

// Removes the earlier output at `ruta` when it is a regular file or a
// symbolic link (the link itself, never what it names). A folder, FIFO,
// device or socket there is never unlinked: what to make of it is the
// caller's to say.
Quitada QuitaSalida(const std::string& ruta);

}  // namespace zev
