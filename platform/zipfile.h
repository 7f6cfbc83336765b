// Stand-in for the outside zip libraries.
#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace zev {

// Creates `archivo` (replacing an existing file) holding the given files,
// each entry named by its file name alone, deflated at `nivel`. True when the
// archive was written whole; on failure (or when `*cancelar` turns true while
// writing) no archive is left behind.
bool ZipCrea(const std::string& archivo, const std::vector<std::string>& rutas, int nivel = 3,
             const std::atomic<bool>* cancelar = nullptr);

// Extracts every file entry of `archivo` into `destino` under its base name
// alone (never a folder, never "..", never an absolute path), replacing
// existing files. Entries whose base name is empty, "." or ".." are skipped.
// Returns the number of files written, or -1 when the archive cannot be
// opened or read (a damaged entry stops the extraction with -1) or an entry
// cannot be written into `destino`. In that last case `*errSalida` (when
// given) receives the errno of the write (ENOSPC, EACCES, EROFS, ...); it
// is left 0 for every other failure. The entry being written is never left
// half-made; entries extracted before it stay.
int ZipExtraePlano(const std::string& archivo, const std::string& destino, int* errSalida = nullptr);

}  // namespace zev
