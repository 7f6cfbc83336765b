// Submission packages: the file digest, the plain zip and the enciphered
// package named after the digest.
//
// Every failure (a file that cannot be read, a zip or a cipher that cannot be
// written) raises a RuntimeError whose description names the file; nothing
// half-made is left behind and `sRutaZip` never names a package that was not
// written. Permission problems raise 75, as every file failure of the run
// does.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lectura.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"

namespace zev {

// Compression level of the plain zip.
inline constexpr int kNivelZip = 3;

// Paths are joined with UneRuta (platform/entorno.h): D & "/" & name, no
// second "/" after a D of exactly "/" (or ending in "/").

// The bytes of one file to pack: a data file of the run (read from its start
// through the run's descriptor and proven against the bytes the run fixed),
// or bytes the run holds (the summaries it wrote), with the time and mode
// their entry carries.
struct ContenidoPaquete {
  const ArchivoDelRun* archivo = nullptr;
  const std::string* bytes = nullptr;  // when there is no archivo
  SelloArchivo sello;
};

// What the packaging reads of the main window and the run, and where it
// leaves the package path.
struct ContextoPaquete {
  std::string sDirOrigen;      // origin directory D, as in the origin box
  // Folder of the files to pack when it is not D (a file listed from a
  // subdirectory); empty: D. The package is written in D either way.
  std::string sDirArchivos;
  std::string sFuente;         // source code (field 1 of aFuente), e.g. "031"
  int16_t iInconsistente = 0;  // non-zero: no package is built
  // File names (no directory) of the set; for source "031" the run's extra
  // file follows the set's files, at index iNroArchivos.
  std::array<std::string, 9> aArchivos;
  // Folder of each entry of aArchivos when it is not the one the package is
  // made from (a set listed from several folders); empty: that one.
  std::array<std::string, 9> aCarpetas;
  int16_t iNroArchivos = 0;
  // What each file to pack holds, as the run read it: for source "031" each
  // entry of aArchivos, for every other source `contenido`, the one file
  // packed. A file is never read again by its name.
  std::array<ContenidoPaquete, 9> aContenidos;
  ContenidoPaquete contenido;
  std::string sRutaZip;        // full path of the package built last
  // A plain zip of exactly `lista` (the files ListaInclusion names), made
  // beforehand as Comprime makes it and holding the bytes the run read of
  // them: its descriptor, which the packaging then owns, or -1 when there is
  // none. Unset: every zip is made here.
  std::function<int(const std::vector<std::string>& lista)> zipHecho;
  // Where the package, once enciphered, is written to the disk while the
  // run goes on; null: when it is named.
  Sincronizador* sincronizador = nullptr;
};

// SHA-1 of a file as 40 lowercase hexadecimal characters. The path is used
// as given. A file that cannot be read raises 53 (missing), 76 (missing
// folder), 57 (read error) or 75 (anything else: no permission, a folder).
std::string HashArchivo(const std::string& ruta);

// File name (no directory) of the package of `Nom_archivo` with digest
// `scod_hash`: source "031" H & "_" & N & ".zip", every other source H & N
// without its last 7 characters & ".zip". A digest that is not 40 lowercase
// hexadecimal characters raises 5, and so does a name of 7 characters or
// fewer outside "031" (its package would be the plain zip the caller
// deletes); a name holding "/" raises 52.
std::string NombrePaquete(const std::string& sFuente, const std::string& scod_hash, const std::string& Nom_archivo);

// Files the plain zip holds: source "031" aCarpetas(i), or rutaori when that
// is empty, & "/" & aArchivos(i) for i from 0 to iNroArchivos inclusive (an
// index past 8 or below 0 raises 9); every other source the single file
// rutaori & "/" & sArchZip.
std::vector<std::string> ListaInclusion(const ContextoPaquete& ctx, const std::string& rutaori,
                                        const std::string& sArchZip);

// Creates the plain zip (deflate level 3, entries by file name) holding
// ListaInclusion(rutaori, sArchZip), each with the bytes ctx gives for it,
// as an unnamed file in the origin directory D (in memory when small, or
// when D's file system has no unnamed files), and returns its descriptor,
// which the caller owns: nothing of it is ever named, so nothing of it can
// be replaced or left behind. A file ctx gives nothing for raises 5. The zip
// gets a second attempt when the first fails; when that fails too, a write
// of the zip that failed raises its cause (61 for a full disk, "Disco
// lleno"), any other failure 76 (missing origin) or 75. An entry whose
// bytes are not those the run read of its file raises ArchivoCambiado
// naming the file. `sDirExt` and `scod_hash` are kept for the callers'
// argument list and not used.
int Comprime(const ContextoPaquete& ctx, const std::string& rutaori, const std::string& sArchZip,
             const std::string& sDirExt, const std::string& scod_hash);

// A package enciphered whole into an unnamed file of the origin directory,
// not yet named: Publica names it, and one dropped unnamed leaves nothing.
class PaquetePendiente {
 public:
  // On the disk before it has a name: a power cut leaves no empty package.
  explicit PaquetePendiente(const std::string& ruta) : ruta_(ruta), archivo_(ruta) { archivo_.AlDisco(); }
  PaquetePendiente(const PaquetePendiente&) = delete;
  PaquetePendiente& operator=(const PaquetePendiente&) = delete;

  const std::string& Ruta() const { return ruta_; }  // the name it takes
  ArchivoNuevo& Archivo() { return archivo_; }
  // SHA-1 of the package's bytes, taken as they were written; "" until
  // PreparaPaquete has enciphered it.
  const std::string& Sha1() const { return sha1_; }
  void FijaSha1(std::string sha1) { sha1_ = std::move(sha1); }
  // Names the package, replacing a file of that name. A failure (a full
  // disk, a folder at its name) raises the write error naming the package
  // and its cause (61 full disk, 75 otherwise), leaving nothing.
  void Publica();

 private:
  std::string ruta_;
  ArchivoNuevo archivo_;
  std::string sha1_;
};

// EncriptaFiles up to the naming: the package NombrePaquete enciphered (AES,
// key kClave, mode "E") from the plain zip Comprime made, read through its
// descriptor, into a PaquetePendiente the caller names, which holds the
// SHA-1 of the bytes enciphered into it. With iInconsistente
// non-zero nothing is built and null is returned; otherwise ctx.sRutaZip is
// emptied. Any failure raises a RuntimeError and leaves nothing: a write of
// the package that fails its write error naming it (61 full disk, 75
// otherwise), a failure of the cryptographic library error 5 with the
// library's own text.
std::unique_ptr<PaquetePendiente> PreparaPaquete(ContextoPaquete& ctx, const std::string& scod_hash,
                                                 const std::string& Nom_archivo);

// Builds the package as PreparaPaquete does, names it in the origin
// directory and sets ctx.sRutaZip to its path. With iInconsistente non-zero
// nothing is built and sRutaZip keeps its value. On any failure a
// RuntimeError is raised, sRutaZip is emptied, and no package is left
// behind.
void EncriptaFiles(ContextoPaquete& ctx, const std::string& scod_hash, const std::string& Nom_archivo);

}  // namespace zev
