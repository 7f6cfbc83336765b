// Stand-in for the outside zip libraries.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

namespace zev {

// What one entry of an archive was made of.
struct EntradaZip {
  std::string marca;  // MarcaContenido of its bytes as they went in
  time_t mtime = 0;   // the file's modification time and mode, which the entry carries
  mode_t modo = 0;
};

// Creates `archivo` (replacing an existing file) holding the given files,
// each entry named by its file name alone, deflated at `nivel`. True when the
// archive was written whole; on failure (or when `*cancelar` turns true while
// writing) no archive is left behind. Each file is read once, through
// LeeTodoEn; `entradas`, when given, receives what went into each entry, in
// the order of `rutas`.
bool ZipCrea(const std::string& archivo, const std::vector<std::string>& rutas, int nivel = 3,
             const std::atomic<bool>* cancelar = nullptr, std::vector<EntradaZip>* entradas = nullptr);

// Whether an entry made now from `ruta` would carry the time and mode `e`
// carries.
bool MismoSello(const EntradaZip& e, const std::string& ruta);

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
