// What a path names, as the kernel tells it, and what may be removed or
// replaced there: the one rule of the program and the key tools.
//
// Two ways of taking a path:
// - the program's own names (reports, listings, packages, scratch files):
//   what stands at the path itself, a link there not followed; a link is
//   the program's to remove, never what it names.
// - a path the user names to a key tool (an output, a report, a database):
//   followed through its links, so that a link stays a link and the regular
//   file it names is the one made, replaced or removed. A link that lives
//   on /proc (a descriptor: /dev/stdout, /dev/fd/N, /proc/self/fd/N) is
//   recognised by the file system it is on and never followed by its text:
//   it is written through the descriptor, never truncated or removed.
#pragma once
#include <sys/types.h>

#include <string>

namespace zev {

// A FIFO or a character or block device: written into by opening it, never
// removed or replaced.
bool EsFlujo(mode_t modo);

// What stands at a path itself (lstat: a link there is not followed).
enum class EnRuta {
  kNada,     // nothing
  kArchivo,  // a regular file
  kEnlace,   // a symbolic link, whatever it names
  kFlujo,    // a FIFO or a device
  kCarpeta,  // a folder
  kOtra,     // a socket
  kFalla,    // it cannot be told (lstat failed other than ENOENT): errno
};
EnRuta QueHayEn(const std::string& ruta);

// What a path names through its links, as a key tool takes a path the user
// names to it.
struct Nombrado {
  enum class Clase {
    kNada,        // nothing: a file to make at `ruta` (a dangling link: the file it would make)
    kArchivo,     // a regular file at `ruta`
    kFlujo,       // a FIFO or a device: opened as it stands and written into
    kDescriptor,  // a link of /proc: written through `descriptor`; see below
    kOtra,        // a folder or a socket: never touched (`error`: EISDIR, ENXIO)
    kFalla,       // a path that cannot be followed: `error` says why (ELOOP ...)
  };
  Clase clase = Clase::kFalla;
  // kNada and kArchivo: the file's own path, its links followed (each link's
  // text taken against the link's folder); else the path as given.
  std::string ruta;
  // kDescriptor: the descriptor of this process the path leads to, to be
  // written through (a dup of it shares its offset and its O_APPEND). -1
  // where the link is of /proc but no descriptor of this process (another
  // process's, or one that cannot be proven ours): the path is then opened
  // for writing as it stands, appending, never truncating.
  int descriptor = -1;
  // kArchivo, kFlujo and kDescriptor: what the path leads to (stat), to
  // tell two paths of one file or FIFO apart from two of different ones;
  // `modo` its type.
  dev_t dispositivo = 0;
  ino_t nodo = 0;
  mode_t modo = 0;
  int error = 0;

  // Whether it leads to the same existing file, FIFO or device as `otro`.
  bool MismoQue(const Nombrado& otro) const;
};
// Only the last component is followed by hand, up to 40 links (ELOOP past
// them); folders on the way are the system's to resolve.
Nombrado QueNombra(const std::string& ruta);

// True when both paths lead to one existing file (stat, links followed).
bool MismoArchivo(const std::string& a, const std::string& b);

// Whether a key tool may make its database at what `n` names: nothing or a
// regular file, through its links. A FIFO, a device, a descriptor, a folder,
// a socket or a path that cannot be followed may not be one, and stays.
bool PuedeSerBase(const Nombrado& n);

// What a removal found at a path.
enum class Quitada {
  kQuitada,      // removed
  kNoHabia,      // nothing there
  kNoEsArchivo,  // a folder, FIFO, device, descriptor or socket: left as it is
  kFallo,        // the removal failed: errno says why
};

// The program's own names: removes what stands at `ruta` when it is a
// regular file or a symbolic link (the link itself, never what it names).
Quitada BorraSinSeguirEnlaces(const std::string& ruta);

// A path the user names: removes the regular file it names through its
// links (which stay). A link that cannot be followed is kFallo with errno.
Quitada BorraSiguiendoEnlaces(const std::string& ruta);

// Whether a new file may take the name `ruta` in place of what stands there
// (a link not followed): nothing, a regular file or a link may give way. A
// folder is EISDIR, a FIFO, device or socket EEXIST; false with errno.
bool PuedeReemplazarse(const std::string& ruta);

}  // namespace zev
