// What the user's desktop session offers: the date items of the user's
// locale, the drives, opening a folder or a page the way the shell does,
// and text for the console.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zev::so {

// ---- The user's locale: its date items ----
// The items, by the numbers of the system's own calls: the date separator
// and the short-date format.
enum : int { kSeparadorFecha = 29, kFormatoFechaCorta = 31 };

// Whether the system keeps these items for its user, so that every program
// of the user reads what is written (Windows: the user's regional
// settings). Where it does not (POSIX), the program keeps them in-process
// and the three calls below fail.
bool HayLocaleDelUsuario();
// The identifier of the user's default locale (GetUserDefaultLCID); 0 where
// there is none.
int32_t LocaleDelUsuario();
// Reads `item` of locale `lcid` (GetLocaleInfoA into a buffer of 100
// characters: text of the ANSI code page, CP1252 on a Spanish system, as
// given, blanks included); false, `valor` untouched, when the read fails,
// and (EILSEQ) when the text is not exactly its CP1252 form (written back,
// it would not be the user's own).
bool LeeDatoLocale(int32_t lcid, int item, std::string& valor);
// Writes `item` for the user (SetLocaleInfoA; it changes the user's
// settings, never the system's defaults, and the running programs are told
// with WM_SETTINGCHANGE); false when the write fails.
bool EscribeDatoLocale(int32_t lcid, int item, const std::string& valor);

// ---- Drives ----
enum class TipoUnidad { kFija, kExtraible, kRed, kOptica, kMemoria, kOtra };

struct Unidad {
  std::string ruta;  // "/media/usb", or "E:\" on Windows
  TipoUnidad tipo;
};

// The places a user picks a drive from. POSIX: first the root "/" (fixed),
// then the mount points (a device other than the parent's) directly under
// /media, /media/<user>, /run/media/<user> and /mnt (removable), in no
// order. Windows: every drive letter the system has (GetLogicalDriveStringsW),
// in letter order, as "X:\", with its kind (GetDriveTypeW); a drive whose
// medium is missing (an empty card reader) is listed all the same.
std::vector<Unidad> Unidades();

// A drive without its medium (an empty card reader or floppy drive) fails
// its listing with ENOMEDIUM (Windows: ERROR_NOT_READY; archivos.h names the
// number where the C runtime has none), which the program shows as error 71.

// ---- The shell ----
// Opens `destino` (a folder, a file, or an address with a scheme such as
// "https://...") with the application the user associated with it, as the
// shell's "open" does (Windows: ShellExecuteW; the Explorer for a folder,
// the default browser for a page). A path is CP1252 and may be relative to
// the working directory. 0 when it was started; an errno when the shell
// refused (ENOENT: nothing at that path; ENOEXEC: no application for it);
// ENOSYS where the system has no such call of its own (POSIX: the
// desktop's toolkit opens it).
int AbreConAsociado(const std::string& destino);

// ---- Console text ----
// Writes all of `utf8` to `fd` as UTF-8 text: to a console as its
// characters (Windows: WriteConsoleW of the UTF-16 form, whatever the
// console's code page), to anything else (a pipe, a file) as its very bytes,
// line ends untouched. False, with errno, when it could not be written
// (EPIPE: a pipe whose reader is gone).
bool EscribeTexto(int fd, std::string_view utf8);
// Whether the terminal at `fd` carries out "\x1b[K" (erase to the end of the
// line). POSIX: yes. Windows: when the console takes virtual-terminal
// processing, which is then turned on for it.
bool TerminalBorraLinea(int fd);

}  // namespace zev::so
