// Names, paths and errors for the Windows side of the seam.
#include "platform/so/windows_texto.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/so/archivos.h"

namespace zev::so::win {

namespace {

// The code page used for every conversion in this file, both ways, so a name read back with
// Estrecho matches the bytes given to Ancho.
constexpr UINT kCp1252 = 1252;

// Codes MinGW's headers may lack.
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif
#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L
#endif
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

// The plain form of a path stops short of MAX_PATH: a folder's name leaves
// room for an 8.3 name in it (CreateDirectoryW's limit).
constexpr size_t kLargoPlano = MAX_PATH - 12;

// True when s begins with p; substr clamps to s's length, so a shorter s compares unequal rather
// than throwing.
bool Empieza(std::wstring_view s, std::wstring_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

// Two passes through MultiByteToWideChar: the first, with no buffer, returns the count of wide
// characters; the second fills a string of that size. If the sizing call fails, n is 0 and the
// result is empty.
std::wstring Ancho(std::string_view cp1252) {
  if (cp1252.empty()) return {};
  const int n = ::MultiByteToWideChar(kCp1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  if (n > 0) ::MultiByteToWideChar(kCp1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), w.data(), n);
  return w;
}

// Converts with WideCharToMultiByte in two passes like Ancho, with WC_NO_BEST_FIT_CHARS and "?" as
// the default character, so any character without an exact Windows-1252 form shows up in
// sustituido.
std::string Estrecho(std::wstring_view utf16, bool* exacto) {
  if (exacto != nullptr) *exacto = true;
  if (utf16.empty()) return {};
  BOOL sustituido = FALSE;
  const int n = ::WideCharToMultiByte(kCp1252, WC_NO_BEST_FIT_CHARS, utf16.data(),
                                      static_cast<int>(utf16.size()), nullptr, 0, "?", &sustituido);
  std::string s(static_cast<size_t>(n), '\0');
  // Cleared again so only the filling pass decides sustituido, not whatever the sizing pass left
  // in it.
  sustituido = FALSE;
  if (n > 0)
    ::WideCharToMultiByte(kCp1252, WC_NO_BEST_FIT_CHARS, utf16.data(), static_cast<int>(utf16.size()),
                          s.data(), n, "?", &sustituido);
  // A non-empty input that converts to nothing counts as inexact too, so callers never take an
  // empty result for a good one.
  if (exacto != nullptr) *exacto = sustituido == FALSE && n > 0;
  return s;
}

// A null path is taken as empty and yields an empty result.
std::wstring RutaAncha(const char* ruta) {
  std::wstring w = Ancho(ruta != nullptr ? ruta : "");
  if (w.empty()) return {};
  // Already whole: the literal form (no '/' there is a separator) and the
  // devices' namespace (pipes' names may hold '/').
  if (Empieza(w, L"\\\\?\\") || Empieza(w, L"\\\\.\\")) return w;
  // Slashes become backslashes before the second prefix test, so "//?/C:/x" is recognised as the
  // literal form once it reads "\\?\C:\x".
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  if (Empieza(w, L"\\\\?\\") || Empieza(w, L"\\\\.\\")) return w;
  // The first buffer is at least MAX_PATH characters, and 64 more than the input, since a relative
  // path usually grows when the working folder is put in front of it.
  std::wstring completa(std::max<size_t>(w.size() + 64, MAX_PATH), L'\0');
  for (;;) {
    const DWORD n =
        ::GetFullPathNameW(w.c_str(), static_cast<DWORD>(completa.size()), completa.data(), nullptr);
    // A failed resolution yields an empty path, which the wide API then reports as not found.
    if (n == 0) return {};
    if (n < completa.size()) {
      completa.resize(n);
      break;
    }
    // When the buffer is too small, GetFullPathNameW returns the size it needs including the null.
    // For example, a 300-character result in a 260 buffer returns 301; the retry with 301 returns
    // 300, which is below 301, so the loop ends.
    completa.assign(n, L'\0');  // n counts the final null
  }
  // Below kLargoPlano (248) the plain form is kept: a 247-character path stays as it is, a
  // 248-character one gets the prefix. Device and literal forms are never prefixed again.
  if (completa.size() < kLargoPlano || Empieza(completa, L"\\\\.\\") || Empieza(completa, L"\\\\?\\"))
    return completa;
  // A network path drops its two leading backslashes under the UNC prefix: "\\host\share\f"
  // becomes "\\?\UNC\host\share\f".
  if (Empieza(completa, L"\\\\")) return L"\\\\?\\UNC\\" + completa.substr(2);
  return L"\\\\?\\" + completa;
}

// Groups system errors by what the caller can do about them; any code not listed falls to the
// default and becomes EINVAL.
int ErrnoDe(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;

    // Nothing there, or a name no file can have.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_NO_MORE_FILES:
    case ERROR_ENVVAR_NOT_FOUND:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_STOPPED_ON_SYMLINK:
      return ELOOP;
    case ERROR_NOT_A_REPARSE_POINT:
    case ERROR_INVALID_REPARSE_DATA:
    case ERROR_REPARSE_TAG_INVALID:
      return EINVAL;

    // Refused.
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_FAIL_I24:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_DELETE_PENDING:
    case ERROR_ELEVATION_REQUIRED:
    case ERROR_FILE_READ_ONLY:
    case ERROR_INVALID_ACCESS:
      return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD:
      return EPERM;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    // Held by another program: a sharing or lock violation (the program
    // tells EBUSY as it tells EACCES, "permission denied").
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
    case ERROR_PATH_BUSY:
    case ERROR_BUSY:
    case ERROR_NETWORK_BUSY:
    case ERROR_PIPE_BUSY:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_LOCK_FAILED:
    case ERROR_NOT_LOCKED:
    case ERROR_SHARING_BUFFER_EXCEEDED:
      return ENOLCK;
    case ERROR_POSSIBLE_DEADLOCK:
      return EDEADLK;

    // Space.
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DISK_QUOTA_EXCEEDED:
      return EDQUOT;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;

    // Drives and devices.
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_MEDIA_CHANGED:
    case ERROR_WRONG_DISK:
      // Drive-readiness and media errors all map to ENOMEDIUM, so the program can tell an absent
      // disk apart from a missing file.
      return ENOMEDIUM;
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_REM_NOT_LIST:
      return ENODEV;
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_OUT_OF_PAPER:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
    case ERROR_OPEN_FAILED:
    case ERROR_IO_DEVICE:
    case ERROR_DISK_OPERATION_FAILED:
    case ERROR_FILE_CORRUPT:
    case ERROR_DISK_CORRUPT:
    case ERROR_FILE_INVALID:
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_HANDLE_EOF:
      return EIO;

    // Pipes: the other end is gone (a read there is the end instead).
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_PIPE_LISTENING:
    case ERROR_IO_PENDING:
      // Both a pipe that has no client yet and an operation still in progress report EAGAIN,
      // meaning try again later.
      return EAGAIN;
    case ERROR_SEEK_ON_DEVICE:
      return ESPIPE;

    // Handles, memory, resources.
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_DIRECT_ACCESS_HANDLE:
      return EBADF;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_ARENA_TRASHED:
    case ERROR_INVALID_BLOCK:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_NO_SYSTEM_RESOURCES:
      return ENOMEM;
    case ERROR_NO_PROC_SLOTS:
    case ERROR_MAX_THRDS_REACHED:
    case ERROR_NESTING_NOT_ALLOWED:
      return EAGAIN;
    case ERROR_BAD_ENVIRONMENT:
      return E2BIG;
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_EXE_MARKED_INVALID:
      return ENOEXEC;
    case ERROR_WAIT_NO_CHILDREN:
    case ERROR_CHILD_NOT_COMPLETE:
      return ECHILD;
    case ERROR_NOACCESS:
      return EFAULT;
    case ERROR_OPERATION_ABORTED:
      return EINTR;
    case ERROR_TIMEOUT:
    case WAIT_TIMEOUT:
      return ETIMEDOUT;
    case ERROR_NO_UNICODE_TRANSLATION:
      return EILSEQ;
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;

    case ERROR_NOT_SUPPORTED:
    case ERROR_SYMLINK_NOT_SUPPORTED:
      return EOPNOTSUPP;
    case ERROR_CALL_NOT_IMPLEMENTED:
      return ENOSYS;
    default:
      return EINVAL;  // ERROR_INVALID_FUNCTION, ERROR_INVALID_PARAMETER ...
  }
}

// Reads GetLastError at once, so it has to be called right after the failing call, before anything
// else can overwrite the last error.
int FallaWin() {
  errno = ErrnoDe(::GetLastError());
  return -1;
}

void* EventoDeParada() {
  // Created once, on the first call, as a function-local static whose initialisation C++ makes
  // thread-safe: manual reset, not signalled at first, without a name. If creation fails, every
  // call returns null.
  static const HANDLE evento = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return evento;
}

}  // namespace zev::so::win
