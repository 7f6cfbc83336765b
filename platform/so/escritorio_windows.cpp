// The user's desktop session on Windows: the user locale's date items, the
// drive letters, the shell's "open", and UTF-8 text for the console.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h:
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>

#include "platform/so/escritorio.h"
#include "platform/so/windows_texto.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace zev::so {

static_assert(kSeparadorFecha == LOCALE_SDATE && kFormatoFechaCorta == LOCALE_SSHORTDATE);

namespace {

// Sets errno from the thread's last Win32 error; false, for the caller's
// return.
bool Falla() {
  errno = win::ErrnoDe(::GetLastError());
  return false;
}

// The Win32 handle under a C runtime descriptor; null when there is none.
HANDLE Manija(int fd) {
  const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// UTF-8 -> UTF-16; a sequence that is no UTF-8 becomes U+FFFD.
std::wstring DeUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring ancho(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), ancho.data(), n);
  return ancho;
}

bool EscribeEnConsola(HANDLE h, std::string_view utf8) {
  // A piece at a time, never splitting a surrogate pair.
  constexpr size_t kPieza = 8192;
  for (size_t inicio = 0; inicio < utf8.size();) {
    size_t fin = std::min(utf8.size(), inicio + kPieza);
    while (fin < utf8.size() && (static_cast<unsigned char>(utf8[fin]) & 0xC0) == 0x80) --fin;
    if (fin == inicio) fin = std::min(utf8.size(), inicio + kPieza);  // no character boundary: as it comes
    const std::wstring ancho = DeUtf8(utf8.substr(inicio, fin - inicio));
    for (size_t hecho = 0; hecho < ancho.size();) {
      DWORD escritos = 0;
      if (!::WriteConsoleW(h, ancho.data() + hecho, static_cast<DWORD>(ancho.size() - hecho), &escritos,
                           nullptr))
        return Falla();
      if (escritos == 0) {
        errno = EIO;
        return false;
      }
      hecho += escritos;
    }
    inicio = fin;
  }
  return true;
}

}  // namespace

// ---- The user's locale ----
// The items live in the user's profile (HKCU\Control Panel\International:
// sDate, sShortDate); SetLocaleInfoA changes the user's override only.

bool HayLocaleDelUsuario() { return true; }

int32_t LocaleDelUsuario() { return static_cast<int32_t>(::GetUserDefaultLCID()); }

bool LeeDatoLocale(int32_t lcid, int item, std::string& valor) {
  char buf[100];
  const int n = ::GetLocaleInfoA(static_cast<LCID>(lcid), static_cast<LCTYPE>(item), buf, sizeof buf);
  if (n <= 0) return Falla();
  std::string leido(buf, static_cast<size_t>(n - 1));  // n counts the closing null
  // A character the code page cannot hold comes as '?', and a text read so,
  // written back at exit, would spoil the user's setting: such a read fails.
  wchar_t ancho[100];
  const int m = ::GetLocaleInfoW(static_cast<LCID>(lcid), static_cast<LCTYPE>(item), ancho, 100);
  if (m <= 0) return Falla();
  bool exacto = true;
  if (win::Estrecho(std::wstring_view(ancho, static_cast<size_t>(m - 1)), &exacto) != leido || !exacto) {
    errno = EILSEQ;
    return false;
  }
  valor = std::move(leido);
  return true;
}

bool EscribeDatoLocale(int32_t lcid, int item, const std::string& valor) {
  if (valor.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  if (!::SetLocaleInfoA(static_cast<LCID>(lcid), static_cast<LCTYPE>(item), valor.c_str())) return Falla();
  // The running programs are told, as Windows' documentation of
  // SetLocaleInfo asks of its callers; a program that does not answer is
  // not waited for.
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                        SMTO_ABORTIFHUNG | SMTO_NORMAL, 200, nullptr);
  return true;
}

// ---- Drives ----

std::vector<Unidad> Unidades() {
  // A drive without its medium must fail with ERROR_NOT_READY rather than
  // ask the user through the system's box, so the program shows its own
  // message: the process-wide setting Windows recommends for every program.
  static const bool sinCaja = [] {
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
    return true;
  }();
  (void)sinCaja;

  std::wstring buf(128, L'\0');
  for (;;) {
    const DWORD n = ::GetLogicalDriveStringsW(static_cast<DWORD>(buf.size()), buf.data());
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.assign(n + 1, L'\0');
  }
  std::vector<Unidad> unidades;
  for (size_t i = 0; i < buf.size();) {
    const size_t fin = std::min(buf.find(L'\0', i), buf.size());
    const std::wstring raiz = buf.substr(i, fin - i);
    i = fin + 1;
    if (raiz.empty()) continue;
    TipoUnidad tipo = TipoUnidad::kOtra;
    switch (::GetDriveTypeW(raiz.c_str())) {  // reads no medium
      case DRIVE_NO_ROOT_DIR:
        continue;
      case DRIVE_FIXED:
        tipo = TipoUnidad::kFija;
        break;
      case DRIVE_REMOVABLE:
        tipo = TipoUnidad::kExtraible;
        break;
      case DRIVE_REMOTE:
        tipo = TipoUnidad::kRed;
        break;
      case DRIVE_CDROM:
        tipo = TipoUnidad::kOptica;
        break;
      case DRIVE_RAMDISK:
        tipo = TipoUnidad::kMemoria;
        break;
      default:
        break;
    }
    unidades.push_back({win::Estrecho(raiz), tipo});
  }
  std::sort(unidades.begin(), unidades.end(),
            [](const Unidad& a, const Unidad& b) { return a.ruta < b.ruta; });
  return unidades;
}

// ---- The shell ----

int AbreConAsociado(const std::string& destino) {
  if (destino.empty()) return ENOENT;
  std::wstring ancho = win::Ancho(destino);
  // A path that exists goes whole (the Explorer is not told of the working
  // directory); anything else (an address) as it is.
  if (::GetFileAttributesW(ancho.c_str()) != INVALID_FILE_ATTRIBUTES) {
    const DWORD n = ::GetFullPathNameW(ancho.c_str(), 0, nullptr, nullptr);
    std::wstring completa(n, L'\0');
    const DWORD m = n > 0 ? ::GetFullPathNameW(ancho.c_str(), n, completa.data(), nullptr) : 0;
    if (m > 0 && m < n) {
      completa.resize(m);
      ancho = std::move(completa);
    }
  }
  // Shell extensions may need COM on this thread (Windows' documentation
  // of ShellExecute); a thread that has it keeps it as it is.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const auto r = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", ancho.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (r > 32) return 0;
  switch (r) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case SE_ERR_ACCESSDENIED:
      return EACCES;
    case 0:
    case SE_ERR_OOM:
      return ENOMEM;
    case ERROR_BAD_FORMAT:
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
      return ENOEXEC;
    default:
      return EIO;
  }
}

// ---- Console text ----

bool EscribeTexto(int fd, std::string_view utf8) {
  const HANDLE h = Manija(fd);
  if (h == nullptr) {
    errno = EBADF;
    return false;
  }
  DWORD modo = 0;
  // A console shows characters whatever its code page; the C runtime's
  // stdio would send it bytes of the wrong code page.
  if (::GetConsoleMode(h, &modo)) return EscribeEnConsola(h, utf8);
  while (!utf8.empty()) {
    DWORD escritos = 0;
    const auto pedir = static_cast<DWORD>(std::min<size_t>(utf8.size(), 1u << 30));
    if (!::WriteFile(h, utf8.data(), pedir, &escritos, nullptr)) return Falla();
    if (escritos == 0) {
      errno = EIO;
      return false;
    }
    utf8.remove_prefix(escritos);
  }
  return true;
}

bool TerminalBorraLinea(int fd) {
  const HANDLE h = Manija(fd);
  DWORD modo = 0;
  if (h == nullptr || !::GetConsoleMode(h, &modo)) return true;  // no console: the bytes go as they are
  if ((modo & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  return ::SetConsoleMode(h, modo | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace zev::so
