// Parameter sets: an index "ParametrosZEV.txt" inside "Prmtrs.zip" maps a
// three-digit set code to an enciphered archive in the program directory; a
// lookup deciphers it into "tp.zip", which its reader unzips, reads and
// deletes.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/entorno.h"

namespace zev {

// Deciphers the set `codigo` into "tp.zip" of the program directory. An
// older "tp.zip" and index are always removed first (DespejaTemporal: what
// is no file there raises 75), so a code missing from the index leaves none
// behind. A missing index raises 53. A file that cannot be
// written into the program directory raises as Descomprime and
// DesencriptaArchivo do, leaving neither the index nor "tp.zip" behind.
void ExtraeParametro(const Entorno& env, const std::string& codigo);

// Deciphers the archive at `ruta` into "tp.zip", reading it through the
// environment's reader. Returns 0, or 53 when the archive is missing or is
// no archive of this key (nothing is shown; the caller goes on). A failure
// that is not the archive's raises: "tp.zip" that cannot be written (a full
// disk, no permission) NumeroErrorArchivo's error (61, 75, ...) with the
// text "No se pudo escribir el archivo '<dir>/tp.zip': <cause>."; an
// archive that cannot be read (a disk error, no permission) its error (57,
// 75, ...) with "No se pudo leer el archivo '<ruta>': <cause>."; anything
// but a file there 75 (as AbreLectura); the cryptographic library its
// FalloDelSistema 5 with the library's text. No part of "tp.zip" is left.
int DesencriptaArchivo(const Entorno& env, const std::string& ruta);

// Extracts every entry of dir/archivo flat into `destino`, replacing files;
// `archivo` receives the full archive path. The archive is read through the
// environment's reader. When it is missing or is no archive it shows the
// unzip message and returns "False"; on success (an empty archive included)
// returns `destino`. A failure that is not the archive's shows nothing and
// raises NumeroErrorArchivo's error: an entry that cannot be written (a
// full disk, a read-only folder: 61, 75, ...) with the text "No se pudo
// descomprimir el archivo '<archivo>' en la carpeta '<destino>': <cause>.",
// no part of that entry left; an archive that cannot be read (a disk
// error, no permission: 57, 75, ...) with "No se pudo leer el archivo
// '<archivo>': <cause>.".
std::string Descomprime(const Entorno& env, const std::string& dir, std::string& archivo,
                        const std::string& destino);

// Removes the program's own file at `ruta` (BorraSinSeguirEnlaces): a
// regular file, or a link itself and never what it names; a folder, FIFO,
// device or socket there stays. Errors ignored.
void EliminaArchivo(const std::string& ruta);

// Readies a scratch name of the program directory before a tool or an
// unpacking is given it: a regular file or a link there goes (the link
// itself, never followed). A folder, FIFO, device or socket there stays and
// raises 75 naming it ("No se puede crear el archivo temporal: '<ruta>' no
// es un archivo. Quítelo y vuelva a intentarlo."), rather than a tool
// waiting on it for ever. A removal that fails for another cause is
// ignored: the write that follows says why it fails.
void DespejaTemporal(const std::string& ruta);

// Removes the program's own files at `rutas` as EliminaArchivo does when
// the scope ends, also when an error leaves it.
class BorraSinSeguirEnlacesAlSalir {
 public:
  explicit BorraSinSeguirEnlacesAlSalir(std::vector<std::string> rutas) : rutas_(std::move(rutas)) {}
  ~BorraSinSeguirEnlacesAlSalir();
  // Keeps them.
  void Olvida() { rutas_.clear(); }
  BorraSinSeguirEnlacesAlSalir(const BorraSinSeguirEnlacesAlSalir&) = delete;
  BorraSinSeguirEnlacesAlSalir& operator=(const BorraSinSeguirEnlacesAlSalir&) = delete;

 private:
  std::vector<std::string> rutas_;
};

// Appends every line of the file followed by "-" to `lista`, letting
// window events run before each line. A file that cannot be opened or read
// raises its error (53 for a missing one, as LectorLineas); what was
// appended stays.
void LeeArchivoTexto(const Entorno& env, const std::string& ruta, std::string& lista);

// Appends to `sNandina` the list of "NANDINA.zip" (the extracted text is
// deleted, also on error). A list that cannot be had raises, leaving
// `sNandina` as it was: a missing or damaged archive shows the unzip
// message, then the missing text raises 53; an archive that cannot be read
// or a text that cannot be written or read raises as Descomprime and
// LeeArchivoTexto do; what is no file at the text's name raises 75
// (DespejaTemporal). A table that failed to load is never checked against.
void CargaNandina(const Entorno& env, std::string& sNandina);

// Unpacks the set: removes a stale copy of the set's table (DespejaTemporal:
// what is no file there raises 75), ExtraeParametro,
// then Descomprime of "tp.zip" into the program directory, after which the
// set's table lies there. When either step raises, "tp.zip" and the table
// are removed before the error goes on.
void DesempacaParametro(const Entorno& env, const std::string& codigo);

}  // namespace zev
