// A path of the program (native bytes: CP1252 on Windows) as
// std::filesystem takes it, and back. On Windows the library reads and
// writes narrow names in encodings of its own (neither is CP1252, nor is one
// the other's inverse): every path crosses through these two.
#pragma once
#include <filesystem>
#include <string>

namespace zev {

std::filesystem::path RutaFs(const std::string& ruta);
std::string RutaDeFs(const std::filesystem::path& ruta);

}  // namespace zev
