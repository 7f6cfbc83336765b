// Drives, directory and file lists as the picker windows see them.
#pragma once
#include <string>
#include <vector>

namespace zev {

// The root "/" first, then the mount points (a device other than the
// parent's) directly under /media, /media/<user>, /run/media/<user> and
// /mnt, sorted like the lists below. On Windows every drive letter, "C:\"
// style, in letter order (so::Unidades).
std::vector<std::string> Unidades();

// Paths as the picker holds them (absolute and normalised, as
// DirectorioExistente gives them), in the system's own form ("/media/usb",
// "C:\Datos", a share's "\\servidor\recurso\Datos"):
// whether `ruta` is a root ("/", "C:\", "\\servidor\recurso\");
bool EsRaiz(const std::string& ruta);
// the folder above `ruta` (a root stays itself);
std::string CarpetaSuperior(const std::string& ruta);
// whether `ruta` lies on the drive `unidad` (one of Unidades(): "/" holds
// every path, "/media/usb" itself and what is below it; a share's path lies
// on no drive letter).
bool EnUnidad(const std::string& unidad, const std::string& ruta);

// Names of the subdirectories of `dir`, sorted case-insensitively; links to
// directories are left out (a walk never follows them). Raises the errno
// error (76 for a missing directory, 70 when it cannot be read).
// Names are native bytes; they are compared as text (on POSIX a UTF-8 name
// as its CP1252 form; on Windows names are CP1252), ties broken by their
// bytes, so the order is total.
std::vector<std::string> Subdirectorios(const std::string& dir);

// Names of the regular files of `dir` (a link to one counts) matching the
// wildcard pattern ("?" one character, "*" any run, case ignored; on POSIX
// a UTF-8 name is matched in its CP1252 form), sorted as Subdirectorios
// sorts.
// Raises like Subdirectorios.
std::vector<std::string> ArchivosQueCoinciden(const std::string& dir, const std::string& patron);

// The canonical form of a directory path (absolute, links resolved), or ""
// when it is not an existing directory. A share's path ("\\servidor\recurso\x",
// "//servidor/recurso/x") as the system names the folder (so::RutaDeCarpeta).
std::string DirectorioExistente(const std::string& ruta);

}  // namespace zev
