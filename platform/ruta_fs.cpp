/*
 * Turns program paths into std::filesystem paths and back, on Windows through UTF-8 and elsewhere
 * byte for byte.
 */
#include "platform/ruta_fs.h"

#include <string_view>

#include "platform/codec.h"

namespace zev {

#ifdef _WIN32

std::filesystem::path RutaFs(const std::string& ruta) {
  const std::string utf8 = Cp1252ToUtf8(ruta);
  // A u8string makes the library read these bytes as UTF-8, not in its narrow encoding.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string RutaDeFs(const std::filesystem::path& ruta) {
  const std::u8string utf8 = ruta.u8string();
  return Utf8ToCp1252(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

#else

std::filesystem::path RutaFs(const std::string& ruta) { return std::filesystem::path(ruta); }
std::string RutaDeFs(const std::filesystem::path& ruta) { return ruta.string(); }

#endif

}  // namespace zev
