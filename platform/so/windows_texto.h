// What the Windows side of the seam shares between its sources: names
// converted between the program's code page (Windows-1252) and the wide API
// (UTF-16), paths made whole for the wide API, the system's error codes as
// errno values, and the event a stop sets. Windows build only.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zev::so::win {

// CP1252 -> UTF-16, every byte one character (the five bytes CP1252 leaves
// undefined become U+0081, U+008D, U+008F, U+0090, U+009D).
std::wstring Ancho(std::string_view cp1252);
// UTF-16 -> CP1252. A character without a CP1252 form (no best fit: "ā" is
// never "a") becomes '?', which no file name can hold; `exacto`, when given,
// tells whether every character had its form.
std::string Estrecho(std::wstring_view utf16, bool* exacto = nullptr);
// A path for the wide API: CP1252 to UTF-16, '/' as '\', made absolute
// against the working folder (GetFullPathNameW: "." and ".." resolved, a
// trailing dot or blank of a name dropped, as Windows does), with the `\\?\`
// (or `\\?\UNC\`) prefix when it is too long for the plain form. A path
// already in the `\\?\` or `\\.\` form is kept as it is. Empty when it
// cannot be made (the wide API then fails it as not found).
std::wstring RutaAncha(const char* ruta);
// A GetLastError value as an errno value (platform/errors maps errno to the
// program's run-time errors): a drive not ready is ENOMEDIUM (71), a file
// another program holds open (sharing or lock violation) EBUSY (70).
int ErrnoDe(unsigned long error);
// errno = ErrnoDe(GetLastError()); returns -1, for `return FallaWin();`.
int FallaWin();

// A manual-reset event (a HANDLE) that the console stop handler sets when a
// stop arrives that must cut waits short (InstalaParada without `reinicia`):
// Bloquea's wait for a lock then ends with EINTR. Made on first use, never
// closed; once set it stays set (the program is ending).
void* EventoDeParada();

// The command line of `argumentos` (the program's name first) as the C
// runtime and CommandLineToArgvW split it again; false when the name holds a
// quote, which no such line can carry.
bool LineaDeOrdenes(const std::vector<std::string>& argumentos, std::wstring& linea);

}  // namespace zev::so::win
