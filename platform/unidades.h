// Drives, directory and file lists as the picker windows see them.
#pragma once
#include <string>
#include <vector>

namespace zev {

// The root "/" first, then the mount points of removable media under
// /media, /run/media and /mnt, sorted.
std::vector<std::string> Unidades();

// Names of the subdirectories of `dir`, sorted case-insensitively; links to
// directories are left out (a walk never follows them). Raises the errno
// error (76 for a missing directory).
std::vector<std::string> Subdirectorios(const std::string& dir);

// Names of the regular files of `dir` matching the wildcard pattern
// ("?" one character, "*" any run, case ignored), sorted case-insensitively.
// Raises like Subdirectorios.
std::vector<std::string> ArchivosQueCoinciden(const std::string& dir, const std::string& patron);

// The absolute, normalised form of a directory path, or "" when it is not
// an existing directory.
std::string DirectorioExistente(const std::string& ruta);

}  // namespace zev
