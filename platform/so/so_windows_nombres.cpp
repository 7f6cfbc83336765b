// The seam on Windows: names compared as the file system compares them, and
// paths for a library that opens files through the system's narrow (ANSI)
// calls.
#include <windows.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/so/archivos.h"
#include "platform/so/windows_texto.h"

namespace zev::so {

namespace win {

namespace {

// `w` in the code page `pagina`, when each of its characters has its own
// form there (no best fit) and the bytes read back as `w`.
bool EnPagina(std::wstring_view w, UINT pagina, std::string& s) {
  s.clear();
  if (w.empty()) return true;
  // UTF-8 takes neither the flag nor the question of a substitute.
  const bool utf8 = pagina == CP_UTF8;
  const DWORD banderas = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL sustituido = FALSE;
  BOOL* pregunta = utf8 ? nullptr : &sustituido;
  const int largo = static_cast<int>(w.size());
  const int n = ::WideCharToMultiByte(pagina, banderas, w.data(), largo, nullptr, 0, nullptr, pregunta);
  if (n <= 0 || sustituido) return false;
  s.assign(static_cast<size_t>(n), '\0');
  if (::WideCharToMultiByte(pagina, banderas, w.data(), largo, s.data(), n, nullptr, pregunta) != n ||
      sustituido)
    return false;
  const int m = ::MultiByteToWideChar(pagina, MB_ERR_INVALID_CHARS, s.data(), n, nullptr, 0);
  if (m != largo) return false;
  std::wstring vuelta(static_cast<size_t>(m), L'\0');
  ::MultiByteToWideChar(pagina, MB_ERR_INVALID_CHARS, s.data(), n, vuelta.data(), m);
  return vuelta == w;
}

bool Empieza(std::wstring_view s, std::wstring_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

// RutaEstrecha for the ANSI code page `pagina` (the system's, or a test's).
int RutaEstrechaEn(const std::string& ruta, unsigned pagina, std::string& estrecha) {
  if (EnPagina(Ancho(ruta), pagina, estrecha)) return 0;
  const std::wstring w = RutaAncha(ruta.c_str());
  if (w.empty()) return ENOENT;
  // The longest part of it that exists, by its short names; the rest, still
  // to be made, as it is.
  std::wstring corta;
  size_t corte = w.size();
  for (;;) {
    const std::wstring parte = w.substr(0, corte);
    const DWORD n = ::GetShortPathNameW(parte.c_str(), nullptr, 0);
    if (n > 0) {
      corta.assign(n, L'\0');
      const DWORD hecho = ::GetShortPathNameW(parte.c_str(), corta.data(), n);
      if (hecho > 0 && hecho < n) {
        corta.resize(hecho);
        break;
      }
    }
    const size_t barra = corte == 0 ? std::wstring::npos : w.rfind(L'\\', corte - 1);
    if (barra == std::wstring::npos || barra == 0) return ENOENT;
    corte = barra;
  }
  std::wstring resultado = corta + w.substr(corte);
  // The narrow calls take the plain form up to MAX_PATH.
  if (Empieza(resultado, L"\\\\?\\UNC\\") && resultado.size() - 6 < MAX_PATH) {
    resultado = L"\\" + resultado.substr(7);
  } else if (Empieza(resultado, L"\\\\?\\") && resultado.size() - 4 < MAX_PATH) {
    resultado = resultado.substr(4);
  }
  return EnPagina(resultado, pagina, estrecha) ? 0 : EILSEQ;
}

}  // namespace win

int RutaEstrecha(const std::string& ruta, std::string& estrecha) {
  return win::RutaEstrechaEn(ruta, ::GetACP(), estrecha);
}

bool MismoNombre(std::string_view a, std::string_view b) {
  // The system drops a name's trailing dots and blanks.
  const auto recorta = [](std::string_view s) {
    const size_t fin = s.find_last_not_of(". ");
    return fin == std::string_view::npos ? s : s.substr(0, fin + 1);
  };
  const std::wstring x = win::Ancho(recorta(a));
  const std::wstring y = win::Ancho(recorta(b));
  return ::CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace zev::so
