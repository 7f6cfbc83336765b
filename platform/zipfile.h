// Stand-in for the outside zip libraries.
#pragma once
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"

namespace zev {

// One entry of a new archive, named `nombre`: the bytes of the open file
// `fd` (read from its start through `lector`, the direct one when null, its
// position untouched) or, when `fd` < 0, the bytes in memory `bytes`. It
// carries the time and mode of `sello`, as an entry made from a file carries
// that file's. The name is this system's (on Windows CP1252, which the
// archive holds in UTF-8).
struct EntradaNueva {
  std::string nombre;
  int fd = -1;
  std::string_view bytes;
  SelloArchivo sello;
  const Lector* lector = nullptr;
};

// Writes a new archive into `destino` (an open, empty, read-write
// descriptor, e.g. from CreaSinNombre or an ArchivoNuevo) holding
// `entradas` in order, deflated at `nivel`: byte for byte the archive libzip
// writes to a file from files of those bytes, times and modes. True when the
// archive was written whole and every entry read to its end; `marcas` then
// receives the tag of each entry's bytes as they went in, in order. False on
// any failure, when `*cancelar` turns true while writing, for no entries or
// for two of one name; `destino` is then left empty, and `*errSalida` (when
// given) receives the errno of a write to `destino` that failed (ENOSPC,
// EIO, ...), 0 for every other failure. A failure of the cryptographic
// library (a tag) is raised.
bool ZipEscribe(int destino, const std::vector<EntradaNueva>& entradas, int nivel = 3,
                const std::atomic<bool>* cancelar = nullptr, std::vector<Marca>* marcas = nullptr,
                int* errSalida = nullptr);

// Creates `archivo` (replacing an existing file) holding the given files,
// each entry named by its file name alone, deflated at `nivel`, as
// ZipEscribe writes them. True when the archive was written whole; on
// failure no new archive is left behind, and an existing one stays as it
// was unless the naming itself fails (ArchivoNuevo::Publica).
bool ZipCrea(const std::string& archivo, const std::vector<std::string>& rutas, int nivel = 3);

// Extracts every file entry of `archivo` into `destino` under its base name
// alone (never a folder, never "..", never an absolute path; on Windows a
// name the archive flags as UTF-8 in CP1252, the others as stored), replacing
// existing files. Entries whose base name is empty, "." or ".." are skipped.
// The archive is read through `lector`. Returns the number of files
// written, or -1 when the archive is missing, is no archive (a damaged
// entry stops the extraction with -1; anything but a file there is never
// waited on), cannot be read, or an entry cannot be written into
// `destino`. When an entry cannot be written `*errSalida` (when given)
// receives the errno of the write (ENOSPC, EACCES, EROFS, ...); when the
// archive could not be opened (but for its missing) or read, `*errEntrada`
// (when given) receives that errno (EIO, EACCES, ...); each is left 0 for
// every other failure. The entry being written is never left half-made;
// entries extracted before it stay.
int ZipExtraePlano(const std::string& archivo, const std::string& destino, int* errSalida = nullptr,
                   const Lector& lector = LectorDirecto(), int* errEntrada = nullptr);

}  // namespace zev
