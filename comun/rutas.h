// What a path names, as the kernel tells it, and what may be removed or
// replaced there: the one rule of the program and the key tools.
//
// Two ways of taking a path:
// - the program's own names (reports, listings, packages, scratch files):
//   what stands at the path itself, a link there not followed; a link is
//   the program's to remove, never what it names.
// - a path the user names to a key tool (an input, an output, a report, a
//   database): followed through its links, so that a link stays a link and
//   the regular file it names is the one made, replaced or removed. A link
//   that lives on /proc (a descriptor: /dev/stdout, /dev/fd/N,
//   /proc/self/fd/N) is recognised by the file system it is on and never
//   followed by its text: it is written through the descriptor, never
//   truncated or removed.
// A tool classifies each such path once, as it starts (QueNombra), and hands
// that answer to every later step; a step that looks at the path again
// before an irreversible act compares what is there with the identity it
// was handed (EstaEn, EsLoNombrado, BorraSiguiendoEnlaces) rather than
// classifying anew.
#pragma once
#include <cstdint>
#include <string>

#include "comun/llamadas.h"
#include "platform/so/archivos.h"

namespace zev {

// Folder of a path: "." when it has none, "/" for a file at the root.
std::string CarpetaDe(const std::string& ruta);

// A FIFO or a character or block device: written into by opening it, never
// removed or replaced.
using so::EsFlujo;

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
// With `modo`, the permission bits of what stands there; with `tamano`, its
// size (a link's own).
EnRuta QueHayEn(const std::string& ruta, uint32_t* modo = nullptr, int64_t* tamano = nullptr);

// What a path names through its links, as a key tool takes a path the user
// names to it: the one answer each later step is handed.
struct Nombrado {
  enum class Clase {
    kNada,        // nothing: a file to make at `ruta` (a dangling link: the file it would make)
    kArchivo,     // a regular file at `ruta`
    kFlujo,       // a FIFO or a device: opened as it stands and written into
    kDescriptor,  // a link of /proc (so::EnSistemaDeProcesos), or a descriptor itself: see `descriptor`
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
  // Its identity: for kArchivo, kFlujo, kDescriptor and kOtra what the path
  // leads to (stat); for kNada the folder the file would be made in (0 and
  // 0 where that folder cannot be looked at). `tipo`, `modo` and `tamano`
  // are those of what it leads to (kOtro and 0 for kNada).
  uint64_t dispositivo = 0;
  uint64_t nodo = 0;
  so::Tipo tipo = so::Tipo::kOtro;
  uint32_t modo = 0;
  int64_t tamano = 0;
  int error = 0;
};
// Only the last component is followed by hand, up to 40 links (ELOOP past
// them); folders on the way are the system's to resolve.
Nombrado QueNombra(const std::string& ruta);
// The open descriptor `fd` of this process, as QueNombra gives a path that
// leads to it (kDescriptor; kFalla with `error` where it cannot be looked
// at).
Nombrado NombraDescriptor(int fd);
// The regular file open at `fd` that a tool made and named `ruta`, as
// QueNombra would answer for it (kArchivo, the identity `fd` has): what a
// run that fails removes (BorraSiguiendoEnlaces).
Nombrado NombraArchivo(int fd, const std::string& ruta);

// Whether two answers lead to one existing thing (a file, FIFO, device,
// folder or socket), or name one file yet to be made (one folder, one name).
bool MismoDestino(const Nombrado& a, const Nombrado& b);
// Whether the open descriptor `fd` is what `n` named (its identity; for a
// FIFO or device, one still): a path opened since the answer may lead
// elsewhere, a descriptor be closed and reused.
bool EsLoNombrado(int fd, const Nombrado& n);
// Whether what stands at `ruta` itself (a link not followed) is what `n`
// led to: a name the run is about to give or remove is that file's.
bool EstaEn(const Nombrado& n, const std::string& ruta);

// Whether a key tool may make its database at what `n` names: nothing or a
// regular file, through its links. A FIFO, a device, a descriptor, a folder,
// a socket or a path that cannot be followed may not be one, and stays.
bool PuedeSerBase(const Nombrado& n);

// What a removal found at a path.
enum class Quitada {
  kQuitada,      // removed
  kNoHabia,      // nothing there
  kNoEsArchivo,  // a folder, FIFO, device, descriptor or socket, or for a path
                 // the user names no longer the file named: left as it is
  kFallo,        // the removal failed: errno says why
};

// The program's own names: removes what stands at `ruta` when it is a
// regular file or a symbolic link (the link itself, never what it names),
// through `llamadas`.
Quitada BorraSinSeguirEnlaces(const std::string& ruta, const LlamadasArchivo& llamadas = LlamadasDirectas());

// A path the user names, as QueNombra answered for it: removes the regular
// file it named if that very file (its identity) still stands at its path,
// else kNoEsArchivo (what took its place stays); the links to it stay.
// kNada is kNoHabia without a look: what came there since is not the run's.
// A path that could not be followed is kFallo with its errno.
Quitada BorraSiguiendoEnlaces(const Nombrado& n);

// A file's or folder's identity: its device and inode.
struct Identidad {
  uint64_t dispositivo = 0;
  uint64_t nodo = 0;
  bool operator==(const Identidad&) const = default;
};
// What `ruta` leads to, its links followed (stat); false, with errno, when
// it cannot be looked at.
bool IdentidadDe(const std::string& ruta, Identidad& id);
// Whether the folder `carpeta` (its links followed) is the folder `raiz` or
// lies below it: its parent folders, as the kernel goes up them (".."),
// pass through `raiz`. A folder that cannot be looked at lies nowhere.
bool DentroDe(const std::string& carpeta, const Identidad& raiz);
// Whether `n` leads to a regular file: the file, or a descriptor of one.
bool LlevaAArchivo(const Nombrado& n);
// Whether what `n` names takes writes: for a descriptor of this process,
// whether it was opened for writing (false with EBADF when for reading
// only); true for anything else, whose opening says what fails.
bool AdmiteEscritura(const Nombrado& n);
// Makes the folder `ruta` where nothing stands; true when a folder (not a
// link to one) stands there then; false with errno (EEXIST: something
// else stands there).
bool CreaCarpetaPropia(const std::string& ruta);

// Whether a new file may take the name `ruta` in place of what stands there
// (a link not followed): nothing, a regular file or a link may give way. A
// folder is EISDIR, a FIFO, device or socket EEXIST; false with errno.
bool PuedeReemplazarse(const std::string& ruta);

}  // namespace zev
