// The file half of the seam on Windows. Descriptors are the C runtime's
// over Win32 handles (_open_osfhandle, binary, never inherited); every name
// goes through the wide API (windows_texto.h). Where Windows differs from
// what archivos.h promises on POSIX, archivos.h says what it keeps.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/so/archivos.h"
#include "platform/so/windows_texto.h"

namespace zev::so {

namespace {

using win::Ancho;
using win::ErrnoDe;
using win::Estrecho;
using win::FallaWin;
using win::RutaAncha;

constexpr DWORD kCompartido = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One system call moves at most this much (ReadFile and WriteFile count in
// DWORDs).
constexpr size_t kMaxLlamada = size_t{1} << 30;

// The identities of what has no file index: a device is told by its name, a
// pipe by its handle. Volume serial numbers are 32 bits: these never clash.
constexpr uint64_t kVolumenDispositivo = (uint64_t{1} << 63) | 1;
constexpr uint64_t kVolumenTuberia = (uint64_t{1} << 63) | 2;

// The pseudo-folder of this process's descriptors: "<descriptor>/N" is
// descriptor N to whoever opens it through this seam. '<' and '>' are in no
// Windows file name, so no file is ever mistaken for one.
constexpr std::string_view kCarpetaDescriptores = "<descriptor>";

// Seconds since 1970 from a FILETIME (100 ns since 1601).
int64_t Segundos(const FILETIME& t) {
  const uint64_t v = (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  return (static_cast<int64_t>(v) - 116444736000000000LL) / 10000000LL;
}

HANDLE Manija(int fd) {
  const intptr_t h = ::_get_osfhandle(fd);
  if (h == -1 || h == -2) {
    errno = EBADF;
    return INVALID_HANDLE_VALUE;
  }
  return reinterpret_cast<HANDLE>(h);
}

// FNV-1a over a device's normalised name.
uint64_t Huella(std::wstring_view s) {
  uint64_t h = 1469598103934665603ULL;
  for (const wchar_t c : s) {
    h ^= static_cast<uint64_t>(::towupper(c));
    h *= 1099511628211ULL;
  }
  return h;
}

bool Empieza(std::wstring_view s, std::wstring_view p) {
  if (s.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (::towupper(s[i]) != ::towupper(p[i])) return false;
  return true;
}

// ---- What descriptors carry beyond their handle ----
// The identity of a device or pipe descriptor (from its name where Abre
// opened one, kept by Duplica), and the lock file of a folder Bloquea
// locked. Each entry remembers its handle: a descriptor closed behind the
// seam's back (fclose of a stream) and reused is not taken for the old one.
struct Extra {
  HANDLE manija = INVALID_HANDLE_VALUE;
  bool conIdentidad = false;
  Ficha ficha;
  HANDLE cerrojo = INVALID_HANDLE_VALUE;  // a folder's lock file, locked
  bool bloqueado = false;                 // a file locked through this descriptor
};

std::mutex& MutexExtras() {
  static std::mutex m;
  return m;
}
std::unordered_map<int, Extra>& Extras() {
  static std::unordered_map<int, Extra> e;
  return e;
}

// The entry of `fd` if it is still the descriptor it was made for.
bool ExtraDe(int fd, HANDLE h, Extra& e) {
  const std::lock_guard<std::mutex> l(MutexExtras());
  const auto it = Extras().find(fd);
  if (it == Extras().end() || it->second.manija != h) return false;
  e = it->second;
  return true;
}

// Changes the entry of `fd` over `h` (a fresh one if it was another
// handle's) by `cambia`.
template <class F>
void CambiaExtra(int fd, HANDLE h, F&& cambia) {
  const std::lock_guard<std::mutex> l(MutexExtras());
  Extra& e = Extras()[fd];
  if (e.manija != h) e = Extra{};
  e.manija = h;
  cambia(e);
}

void PonIdentidad(int fd, HANDLE h, const Ficha& f) {
  CambiaExtra(fd, h, [&](Extra& e) {
    e.conIdentidad = true;
    e.ficha = f;
  });
}

// Drops the entry of `fd`, closing a lock file it held.
void QuitaExtra(int fd) {
  HANDLE cerrojo = INVALID_HANDLE_VALUE;
  {
    const std::lock_guard<std::mutex> l(MutexExtras());
    const auto it = Extras().find(fd);
    if (it == Extras().end()) return;
    cerrojo = it->second.cerrojo;
    Extras().erase(it);
  }
  if (cerrojo != INVALID_HANDLE_VALUE) ::CloseHandle(cerrojo);
}

// A descriptor over `h`, which it owns; -1 (h closed) when the C runtime
// has no room.
int Descriptor(HANDLE h) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    ::CloseHandle(h);
    errno = EMFILE;
    return -1;
  }
  QuitaExtra(fd);  // a stale entry of a descriptor closed elsewhere
  return fd;
}

// ---- What a path names, told without opening it ----
enum class Espacio {
  kArchivo,      // a file, folder or anything the file system holds: opened to be told
  kTuberia,      // \\.\pipe\name
  kDispositivo,  // \\.\NUL, \\.\COM1, \\.\CONOUT$ ...
  kVolumen,      // \\.\C:, \\.\PhysicalDrive0 ...
};

struct Clase {
  Espacio espacio = Espacio::kArchivo;
  std::wstring nombre;  // the device's name after the prefix (NUL, COM1, pipe\x)
};

// GetFullPathNameW has turned the reserved names (CON, NUL, COM1, LPT1,
// with any extension, in any folder, in any case, as the system reads them)
// into \\.\NAME; the device namespace holds pipes and volumes too.
Clase Clasifica(const std::wstring& w) {
  Clase c;
  if (!Empieza(w, L"\\\\.\\") && !Empieza(w, L"\\\\?\\")) return c;
  const std::wstring resto = w.substr(4);
  const size_t barra = resto.find(L'\\');
  const std::wstring primero = resto.substr(0, barra);
  const bool hayMas = barra != std::wstring::npos && barra + 1 < resto.size();
  if (Empieza(primero, L"pipe") && primero.size() == 4 && hayMas) {
    c.espacio = Espacio::kTuberia;
    c.nombre = resto;
    return c;
  }
  if (hayMas || barra != std::wstring::npos) {
    // A path below a drive, a share or a volume; \\.\GLOBALROOT\... leads
    // anywhere in the object space: a device, never opened to be told.
    if (Empieza(primero, L"GLOBALROOT") && primero.size() == 10) {
      c.espacio = Espacio::kDispositivo;
      c.nombre = resto;
    }
    return c;
  }
  c.nombre = primero;
  const bool unidad = primero.size() == 2 && primero[1] == L':';
  if (unidad || Empieza(primero, L"Volume{") || Empieza(primero, L"PhysicalDrive") ||
      Empieza(primero, L"Harddisk") || Empieza(primero, L"CdRom") || Empieza(primero, L"Tape")) {
    c.espacio = Espacio::kVolumen;
    return c;
  }
  c.espacio = Espacio::kDispositivo;
  return c;
}

bool EsConsola(std::wstring_view n) {
  for (const wchar_t* c : {L"CON", L"CONIN$", L"CONOUT$"})
    if (n.size() == std::wcslen(c) && Empieza(n, c)) return true;
  return false;
}

// What a device or pipe path names: 0, or -1 with errno (ENOENT: none).
int FichaDeEspacio(const Clase& c, Ficha& f) {
  f = Ficha{};
  f.modo = 0020666;
  if (c.espacio == Espacio::kTuberia) {
    // Waiting for an instance connects to none; a pipe that exists but is
    // busy is still there.
    const std::wstring ruta = L"\\\\.\\" + c.nombre;
    if (!::WaitNamedPipeW(ruta.c_str(), 1)) {
      const DWORD e = ::GetLastError();
      if (e == ERROR_FILE_NOT_FOUND || e == ERROR_BAD_PATHNAME || e == ERROR_INVALID_NAME) {
        errno = ENOENT;
        return -1;
      }
    }
    f.tipo = Tipo::kTuberia;
    f.modo = 0010666;
    f.volumen = kVolumenTuberia;
    f.indice = Huella(c.nombre);
    return 0;
  }
  // A name the system defines (QueryDosDevice: NUL, COM1, C:,
  // PhysicalDrive0 ...), or the console.
  if (!EsConsola(c.nombre) && !Empieza(c.nombre, L"GLOBALROOT") && !Empieza(c.nombre, L"Volume{")) {
    wchar_t destino[512];
    if (::QueryDosDeviceW(c.nombre.c_str(), destino, 512) == 0 &&
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      errno = ENOENT;
      return -1;
    }
  }
  f.tipo = c.espacio == Espacio::kVolumen ? Tipo::kBloques : Tipo::kCaracteres;
  if (f.tipo == Tipo::kBloques) f.modo = 0060660;
  f.volumen = kVolumenDispositivo;
  f.indice = Huella(c.nombre);
  return 0;
}

// ---- What an open handle is ----
Tipo TipoDeAtributos(DWORD atributos, DWORD etiqueta, bool enlace) {
  if (enlace && (atributos & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(etiqueta))
    return Tipo::kEnlace;
  return (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Tipo::kCarpeta : Tipo::kArchivo;
}

uint32_t ModoDe(Tipo t, DWORD atributos) {
  switch (t) {
    case Tipo::kCarpeta:
      return 0040755;
    case Tipo::kEnlace:
      return 0120777;
    default:
      // The read-only attribute is the only permission a file carries here.
      return (atributos & FILE_ATTRIBUTE_READONLY) != 0 ? 0100444 : 0100644;
  }
}

// The reparse tag of what `h` has open (0: none).
DWORD EtiquetaDe(HANDLE h, DWORD atributos) {
  if ((atributos & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
  FILE_ATTRIBUTE_TAG_INFO t{};
  return ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &t, sizeof t) ? t.ReparseTag : 0;
}

// GetFileInformationByHandle, or where the volume cannot be asked through
// the handle (Wine's handles of a redirected standard input or output) the
// same facts one by one. False with GetLastError set.
bool Informacion(HANDLE h, BY_HANDLE_FILE_INFORMATION& i) {
  if (!::GetFileInformationByHandle(h, &i)) {
    const DWORD e = ::GetLastError();
    // FILE_ID_INFO (Windows 8 and later).
    struct {
      ULONGLONG VolumeSerialNumber;
      BYTE Identifier[16];
    } id{};
    constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);
    FILE_STANDARD_INFO st{};
    FILE_BASIC_INFO b{};
    if (!::GetFileInformationByHandleEx(h, kFileIdInfo, &id, sizeof id) ||
        !::GetFileInformationByHandleEx(h, FileStandardInfo, &st, sizeof st) ||
        !::GetFileInformationByHandleEx(h, FileBasicInfo, &b, sizeof b)) {
      ::SetLastError(e);
      return false;
    }
    uint64_t bajo = 0;
    uint64_t alto = 0;
    std::memcpy(&bajo, id.Identifier, sizeof bajo);
    std::memcpy(&alto, id.Identifier + sizeof bajo, sizeof alto);
    // The 32-bit serial number is the low half of the 64-bit one; an NTFS
    // file's 128-bit identifier is its 64-bit index.
    i.dwVolumeSerialNumber = static_cast<DWORD>(id.VolumeSerialNumber);
    i.nFileIndexHigh = static_cast<DWORD>((bajo ^ alto) >> 32);
    i.nFileIndexLow = static_cast<DWORD>(bajo ^ alto);
    i.dwFileAttributes = b.FileAttributes;
    i.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.EndOfFile.QuadPart) >> 32);
    i.nFileSizeLow = static_cast<DWORD>(st.EndOfFile.QuadPart);
    i.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(b.LastWriteTime.QuadPart);
    i.ftLastWriteTime.dwHighDateTime =
        static_cast<DWORD>(static_cast<uint64_t>(b.LastWriteTime.QuadPart) >> 32);
  }
  return true;
}

// What the file-system object open at `h` is; `enlace`: a link there is
// told as one (opened with FILE_FLAG_OPEN_REPARSE_POINT).
int FichaDeArchivo(HANDLE h, Ficha& f, bool enlace) {
  BY_HANDLE_FILE_INFORMATION i{};
  if (!Informacion(h, i)) return FallaWin();
  f.tipo = TipoDeAtributos(i.dwFileAttributes, EtiquetaDe(h, i.dwFileAttributes), enlace);
  f.volumen = i.dwVolumeSerialNumber;
  f.indice = (uint64_t{i.nFileIndexHigh} << 32) | i.nFileIndexLow;
  f.modo = ModoDe(f.tipo, i.dwFileAttributes);
  f.tamano = static_cast<int64_t>((uint64_t{i.nFileSizeHigh} << 32) | i.nFileSizeLow);
  f.modificado = Segundos(i.ftLastWriteTime);
  return 0;
}

// What is open at `fd` (its handle `h`).
int FichaDeManija(int fd, HANDLE h, Ficha& f) {
  f = Ficha{};
  const DWORD tipo = ::GetFileType(h);
  if (tipo == FILE_TYPE_DISK) return FichaDeArchivo(h, f, false);
  if (tipo == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return FallaWin();
  Extra e;
  if (ExtraDe(fd, h, e) && e.conIdentidad) {
    f = e.ficha;
    return 0;
  }
  if (tipo == FILE_TYPE_CHAR) {
    DWORD modo = 0;
    f.tipo = Tipo::kCaracteres;
    f.modo = 0020666;
    f.volumen = kVolumenDispositivo;
    // Every console handle is the console; another device is told apart by
    // its handle alone.
    f.indice = ::GetConsoleMode(h, &modo) ? Huella(L"CON") : reinterpret_cast<uintptr_t>(h);
  } else if (tipo == FILE_TYPE_PIPE) {
    f.tipo = Tipo::kTuberia;
    f.modo = 0010666;
    f.volumen = kVolumenTuberia;
    f.indice = reinterpret_cast<uintptr_t>(h);
  } else {
    f.tipo = Tipo::kOtro;
    f.volumen = kVolumenDispositivo;
    f.indice = reinterpret_cast<uintptr_t>(h);
  }
  return 0;
}

// ---- Descriptors that paths lead to ----
// The descriptor "<descriptor>/N" stands for; -1 when the path is no such
// name (`es` tells whether it is of that folder at all).
int DescriptorDeRuta(std::string_view ruta, bool& es) {
  es = ruta.size() > kCarpetaDescriptores.size() &&
       ruta.substr(0, kCarpetaDescriptores.size()) == kCarpetaDescriptores &&
       ruta[kCarpetaDescriptores.size()] == '/';
  if (!es) return -1;
  const std::string_view n = ruta.substr(kCarpetaDescriptores.size() + 1);
  int fd = -1;
  const auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), fd);
  if (ec != std::errc() || p != n.data() + n.size() || n.empty() || fd < 0) return -1;
  const intptr_t h = ::_get_osfhandle(fd);
  return h == -1 || h == -2 ? -1 : fd;  // -2: a standard descriptor without a handle
}

// ---- Opening ----
DWORD Acceso(int banderas) {
  DWORD a = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  if ((banderas & kSoloRuta) != 0) return a;
  const int modo = banderas & 03;
  if (modo == kLectura || modo == kLecturaEscritura) a |= GENERIC_READ;
  if (modo == kEscritura || modo == kLecturaEscritura) {
    // Appending: only the end of the file may be written, whatever the
    // position (the system ignores it for such a handle).
    a |= (banderas & kAnade) != 0 ? (FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA | READ_CONTROL)
                                  : GENERIC_WRITE;
  }
  return a;
}

DWORD Disposicion(int banderas) {
  const bool crea = (banderas & kCrea) != 0;
  const bool trunca = (banderas & kTrunca) != 0 && (banderas & 03) != kLectura;
  if (crea && (banderas & kExclusiva) != 0) return CREATE_NEW;
  if (crea && trunca) return CREATE_ALWAYS;
  if (crea) return OPEN_ALWAYS;
  if (trunca) return TRUNCATE_EXISTING;
  return OPEN_EXISTING;
}

int AbreDispositivo(const std::wstring& w, const Clase& c, int banderas) {
  Ficha f;
  if (FichaDeEspacio(c, f) != 0) return -1;
  if ((banderas & kCarpeta) != 0) {
    errno = ENOTDIR;
    return -1;
  }
  if ((banderas & kExclusiva) != 0 && (banderas & kCrea) != 0) {
    errno = EEXIST;
    return -1;
  }
  // Written into as it stands: never created, never truncated.
  DWORD acceso = SYNCHRONIZE;
  const int modo = banderas & 03;
  if (modo == kLectura || modo == kLecturaEscritura) acceso |= GENERIC_READ;
  if (modo == kEscritura || modo == kLecturaEscritura) acceso |= GENERIC_WRITE;
  const std::wstring ruta = c.espacio == Espacio::kTuberia ? L"\\\\.\\" + c.nombre : w;
  const HANDLE h = ::CreateFileW(ruta.c_str(), acceso, kCompartido, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FallaWin();
  const int fd = Descriptor(h);
  if (fd >= 0) PonIdentidad(fd, h, f);
  return fd;
}

// The path the system knows the open `h` by (\\?\C:\... or
// \\?\UNC\...); false with GetLastError set.
bool RutaFinal(HANDLE h, std::wstring& ruta) {
  ruta.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(h, ruta.data(), static_cast<DWORD>(ruta.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return false;
    if (n < ruta.size()) {
      ruta.resize(n);
      return true;
    }
    ruta.assign(n + 1, L'\0');
  }
}

}  // namespace

int Abre(const char* ruta, int banderas, uint32_t) {
  if ((banderas & kSinNombre) == kSinNombre) {
    errno = EOPNOTSUPP;
    return -1;
  }
  bool propio = false;
  if (const int fd = DescriptorDeRuta(ruta, propio); propio) {
    if (fd < 0) {
      errno = ENOENT;
      return -1;
    }
    return Duplica(fd);
  }
  const std::wstring w = RutaAncha(ruta);
  if (w.empty()) {
    errno = ENOENT;
    return -1;
  }
  const Clase c = Clasifica(w);
  if (c.espacio != Espacio::kArchivo) return AbreDispositivo(w, c, banderas);

  const DWORD disposicion = Disposicion(banderas);
  const bool sinSeguir = (banderas & kSinSeguir) != 0;
  if (sinSeguir && (disposicion == CREATE_ALWAYS || disposicion == TRUNCATE_EXISTING)) {
    // Truncating a link would truncate it as it stands: told first.
    Ficha f;
    if (FichaEn(ruta, f, false) == 0 && f.tipo == Tipo::kEnlace) {
      errno = ELOOP;
      return -1;
    }
  }
  DWORD marcas = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS;
  if (sinSeguir) marcas |= FILE_FLAG_OPEN_REPARSE_POINT;
  const HANDLE h =
      ::CreateFileW(w.c_str(), Acceso(banderas), kCompartido, nullptr, disposicion, marcas, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    // A folder opened for writing, or made anew where one stands.
    if (e == ERROR_ACCESS_DENIED && (banderas & 03) != kLectura) {
      const DWORD a = ::GetFileAttributesW(w.c_str());
      if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = (banderas & kExclusiva) != 0 && (banderas & kCrea) != 0 ? EEXIST : EISDIR;
        return -1;
      }
    }
    ::SetLastError(e);
    return FallaWin();
  }
  BY_HANDLE_FILE_INFORMATION i{};
  if (!Informacion(h, i)) {
    // A device reached by a path of the file system's (GLOBALROOT ...).
    if (::GetFileType(h) != FILE_TYPE_DISK) return Descriptor(h);
    const int e = ErrnoDe(::GetLastError());
    ::CloseHandle(h);
    errno = e;
    return -1;
  }
  const bool carpeta = (i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  int error = 0;
  if (sinSeguir &&
      TipoDeAtributos(i.dwFileAttributes, EtiquetaDe(h, i.dwFileAttributes), true) == Tipo::kEnlace)
    error = ELOOP;
  else if ((banderas & kCarpeta) != 0 && !carpeta)
    error = ENOTDIR;
  else if (carpeta && (banderas & 03) != kLectura && (banderas & kSoloRuta) == 0)
    error = EISDIR;
  if (error != 0) {
    ::CloseHandle(h);
    errno = error;
    return -1;
  }
  return Descriptor(h);
}

int AbrePadre(int carpeta) {
  const HANDLE h = Manija(carpeta);
  if (h == INVALID_HANDLE_VALUE) return -1;
  std::wstring ruta;
  if (!RutaFinal(h, ruta)) return FallaWin();
  // \\?\C:\a\b -> \\?\C:\a; the root (\\?\C:\, \\?\UNC\server\share\) is its
  // own parent.
  while (!ruta.empty() && ruta.back() == L'\\') ruta.pop_back();
  size_t raiz = ruta.size();
  if (Empieza(ruta, L"\\\\?\\UNC\\")) {
    const size_t servidor = ruta.find(L'\\', 8);
    raiz =
        servidor == std::wstring::npos ? ruta.size() : std::min(ruta.size(), ruta.find(L'\\', servidor + 1));
  } else if (Empieza(ruta, L"\\\\?\\")) {
    raiz = std::min(ruta.size(), ruta.find(L'\\', 4));
  }
  const size_t barra = ruta.find_last_of(L'\\');
  std::wstring padre = barra != std::wstring::npos && barra >= raiz ? ruta.substr(0, barra) : ruta;
  if (padre.size() <= raiz) padre += L'\\';
  const HANDLE p = ::CreateFileW(padre.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kCompartido, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (p == INVALID_HANDLE_VALUE) return FallaWin();
  return Descriptor(p);
}

int Cierra(int fd) {
  if (Manija(fd) == INVALID_HANDLE_VALUE) return -1;
  QuitaExtra(fd);
  return ::_close(fd);
}

// ---- Reading and writing ----

int64_t Lee(int fd, void* buf, size_t n) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD leidos = 0;
  if (!::ReadFile(h, buf, static_cast<DWORD>(std::min(n, kMaxLlamada)), &leidos, nullptr)) {
    const DWORD e = ::GetLastError();
    // A pipe whose writer is gone, or the end of a file: the end.
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
    if (e == ERROR_MORE_DATA) return leidos;
    return FallaWin();
  }
  return leidos;
}

int64_t Escribe(int fd, const void* buf, size_t n) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD escritos = 0;
  if (!::WriteFile(h, buf, static_cast<DWORD>(std::min(n, kMaxLlamada)), &escritos, nullptr))
    return FallaWin();
  return escritos;
}

int ErrorDeEscritura(int err) {
  if (err != EINVAL) return err;
  const unsigned long causa = _doserrno;
  return causa == ERROR_NO_DATA || causa == ERROR_BROKEN_PIPE ? EPIPE : err;
}

namespace {

// A read or write at `en` that leaves the file position where it was: the
// system moves it for a handle opened for synchronous I/O, so it is put
// back. Not atomic with another thread's Lee or Escribe on the same
// descriptor (no caller mixes them across threads).
int64_t EnPosicion(int fd, void* buf, size_t n, uint64_t en, bool escribe) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    errno = ESPIPE;
    return -1;
  }
  LARGE_INTEGER antes{};
  if (!::SetFilePointerEx(h, LARGE_INTEGER{}, &antes, FILE_CURRENT)) return FallaWin();
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(en);
  o.OffsetHigh = static_cast<DWORD>(en >> 32);
  DWORD hechos = 0;
  const DWORD pedido = static_cast<DWORD>(std::min(n, kMaxLlamada));
  const BOOL ok =
      escribe ? ::WriteFile(h, buf, pedido, &hechos, &o) : ::ReadFile(h, buf, pedido, &hechos, &o);
  const DWORD e = ok ? NO_ERROR : ::GetLastError();
  ::SetFilePointerEx(h, antes, nullptr, FILE_BEGIN);
  if (!ok) {
    if (!escribe && e == ERROR_HANDLE_EOF) return 0;
    errno = ErrnoDe(e);
    return -1;
  }
  return hechos;
}

}  // namespace

int64_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) { return EnPosicion(fd, buf, n, desde, false); }

int64_t EscribeEn(int fd, const void* buf, size_t n, uint64_t en) {
  return EnPosicion(fd, const_cast<void*>(buf), n, en, true);
}

int64_t Transfiere(int destino, int origen, uint64_t& desde, size_t n) {
  constexpr size_t kPieza = size_t{1} << 20;
  std::unique_ptr<char[]> buf(new char[std::min(n, kPieza)]);
  const int64_t r = LeeEn(origen, buf.get(), std::min(n, kPieza), desde);
  if (r <= 0) return r;
  if (!EscribeTodo(destino, buf.get(), static_cast<size_t>(r))) return -1;
  desde += static_cast<uint64_t>(r);
  return r;
}

// ---- Descriptors ----

int Duplica(int fd) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  Ficha f;
  const DWORD tipo = ::GetFileType(h);
  const bool identidad = tipo != FILE_TYPE_DISK && FichaDeManija(fd, h, f) == 0;
  HANDLE otro = nullptr;
  // Not inheritable, as every descriptor of the seam (the C runtime's _dup
  // would make an inheritable one).
  if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &otro, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
    return FallaWin();
  const int nuevo = Descriptor(otro);
  if (nuevo >= 0 && identidad) PonIdentidad(nuevo, otro, f);
  return nuevo;
}

namespace {

int Vuelca(int fd) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  // A pipe's flush waits for its reader, a console has nothing to flush:
  // neither can be synced.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    errno = EINVAL;
    return -1;
  }
  if (::FlushFileBuffers(h)) return 0;
  const DWORD e = ::GetLastError();
  // A folder, or a file opened for reading: nothing written through it to
  // flush (a name given by MoveFileExW with MOVEFILE_WRITE_THROUGH is on
  // the disk when the call returns).
  if (e == ERROR_ACCESS_DENIED || e == ERROR_INVALID_HANDLE || e == ERROR_INVALID_FUNCTION) {
    BY_HANDLE_FILE_INFORMATION i{};
    if (Informacion(h, i) && (i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
    errno = EINVAL;
    return -1;
  }
  errno = ErrnoDe(e);
  return -1;
}

}  // namespace

int Sincroniza(int fd) { return Vuelca(fd); }

int SincronizaTodo(int fd) { return Vuelca(fd); }

int Trunca(int fd, uint64_t largo) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FILE_END_OF_FILE_INFO fin{};
  fin.EndOfFile.QuadPart = static_cast<LONGLONG>(largo);
  if (!::SetFileInformationByHandle(h, FileEndOfFileInfo, &fin, sizeof fin)) return FallaWin();
  return 0;
}

int CambiaModo(int fd, uint32_t modo) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FILE_BASIC_INFO b{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &b, sizeof b)) return FallaWin();
  const DWORD antes = b.FileAttributes;
  if ((modo & 0222) == 0)
    b.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  else
    b.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (b.FileAttributes == antes) return 0;
  if (b.FileAttributes == 0) b.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // Only the attributes change: zero times are left as they are.
  b.CreationTime.QuadPart = b.LastAccessTime.QuadPart = b.LastWriteTime.QuadPart = b.ChangeTime.QuadPart = 0;
  if (!::SetFileInformationByHandle(h, FileBasicInfo, &b, sizeof b)) return FallaWin();
  return 0;
}

int FichaDe(int fd, Ficha& f) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return FichaDeManija(fd, h, f);
}

int DevuelveBloques(int fd, uint64_t, uint64_t) {
  if (Manija(fd) == INVALID_HANDLE_VALUE) return -1;
  // Only a sparse file gives space back, and making one costs more than
  // the callers save.
  errno = EOPNOTSUPP;
  return -1;
}

namespace {

// The access rights a handle was opened with, as the system keeps them
// (NtQueryInformationFile's FileAccessInformation, documented for drivers
// and callable from user mode): it holds for every handle, inherited ones
// and those another module of the process opened included.
bool AccesoDe(HANDLE h, ACCESS_MASK& acceso) {
  struct Estado {
    LONG status;
    ULONG_PTR informacion;
  };
  using Consulta = LONG(WINAPI*)(HANDLE, Estado*, void*, ULONG, int);
  static const auto consulta = reinterpret_cast<Consulta>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  constexpr int kFileAccessInformation = 8;
  if (consulta == nullptr) return false;
  Estado io{};
  ULONG a = 0;
  if (consulta(h, &io, &a, sizeof a, kFileAccessInformation) < 0) return false;
  acceso = a;
  return true;
}

}  // namespace

int AbiertoParaEscritura(int fd) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  ACCESS_MASK a = 0;
  if (AccesoDe(h, a)) return (a & (FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE)) != 0 ? 1 : 0;
  // A console handle of older systems: its input is read, its output written.
  DWORD eventos = 0;
  DWORD modo = 0;
  if (::GetConsoleMode(h, &modo)) return ::GetNumberOfConsoleInputEvents(h, &eventos) ? 0 : 1;
  return FallaWin();
}

int EsperaAlLeer(int fd) { return Manija(fd) == INVALID_HANDLE_VALUE ? -1 : 0; }

namespace {

// A lock far beyond any data: a mandatory lock of Windows refuses reads and
// writes of its range to every other handle, and the file's bytes must stay
// readable.
constexpr DWORD kCerrojoBajo = 0xFFFFFFFE;
constexpr DWORD kCerrojoAlto = 0x7FFFFFFF;

// Takes the lock of `h`, waiting (and giving up with EINTR when a stop
// arrives) or not. 0 or the errno.
int TomaCerrojo(HANDLE h, bool espera) {
  for (;;) {
    OVERLAPPED o{};
    o.Offset = kCerrojoBajo;
    o.OffsetHigh = kCerrojoAlto;
    if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) return 0;
    const DWORD e = ::GetLastError();
    if (e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING) {
      const int r = ErrnoDe(e);
      return r == EINVAL || r == EACCES ? ENOLCK : r;
    }
    if (!espera) return EWOULDBLOCK;
    if (::WaitForSingleObject(static_cast<HANDLE>(win::EventoDeParada()), 100) == WAIT_OBJECT_0) return EINTR;
  }
}

// The folder where the lock files of folders live: the user's local
// application data (or temporary folder), never the folder locked.
std::wstring CarpetaDeCerrojos() {
  std::wstring base(MAX_PATH, L'\0');
  DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), static_cast<DWORD>(base.size()));
  if (n == 0 || n >= base.size()) n = ::GetTempPathW(static_cast<DWORD>(base.size()), base.data());
  if (n == 0 || n >= base.size()) return {};
  base.resize(n);
  while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  std::wstring ruta = base + L"\\ZEV";
  ::CreateDirectoryW(ruta.c_str(), nullptr);
  ruta += L"\\cerrojos";
  ::CreateDirectoryW(ruta.c_str(), nullptr);
  return ruta;
}

// The lock of a folder: LockFileEx cannot lock a folder's handle, so the
// folder's lock is that of a file of its own, named by the folder's identity
// (volume serial number and file index) under CarpetaDeCerrojos. The file is
// never the evidence of a lock: it stays once made, and only its lock,
// which the system drops when the handle closes or the process ends, counts.
int BloqueaCarpeta(int fd, HANDLE carpeta, bool espera) {
  {
    Extra e;
    if (ExtraDe(fd, carpeta, e) && e.cerrojo != INVALID_HANDLE_VALUE) return 0;  // held already
  }
  Ficha f;
  if (FichaDeArchivo(carpeta, f, false) != 0) return errno;
  const std::wstring dir = CarpetaDeCerrojos();
  if (dir.empty()) return ENOLCK;
  wchar_t nombre[64];
  std::swprintf(nombre, 64, L"\\%08llx-%016llx.cerrojo", static_cast<unsigned long long>(f.volumen),
                static_cast<unsigned long long>(f.indice));
  const std::wstring ruta = dir + nombre;
  const HANDLE h =
      ::CreateFileW(ruta.c_str(), GENERIC_READ | GENERIC_WRITE, kCompartido, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ErrnoDe(::GetLastError());
  if (const int r = TomaCerrojo(h, espera); r != 0) {
    ::CloseHandle(h);
    return r;
  }
  CambiaExtra(fd, carpeta, [&](Extra& e) { e.cerrojo = h; });
  return 0;
}

}  // namespace

int Bloquea(int fd, bool espera) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  BY_HANDLE_FILE_INFORMATION i{};
  if (::GetFileType(h) != FILE_TYPE_DISK || !Informacion(h, i)) return ENOLCK;
  if ((i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return BloqueaCarpeta(fd, h, espera);
  // A second lock of the same range through one handle would fail against
  // the first: the lock held is told here.
  if (Extra e; ExtraDe(fd, h, e) && e.bloqueado) return 0;
  if (const int r = TomaCerrojo(h, espera); r != 0) return r;
  CambiaExtra(fd, h, [](Extra& e) { e.bloqueado = true; });
  return 0;
}

// ---- Files and pipes without a name ----

int CreaEnMemoria() {
  // A temporary file that the system keeps in its cache where it can and
  // deletes when the last handle goes (the process's end included).
  wchar_t dir[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, dir);
  if (n == 0 || n > MAX_PATH) return FallaWin();
  static LONG contador = 0;
  for (int intento = 0; intento < 100; ++intento) {
    wchar_t nombre[96];
    std::swprintf(nombre, 96, L"zev-%lu-%lu-%lu.tmp", ::GetCurrentProcessId(),
                  static_cast<unsigned long>(::InterlockedIncrement(&contador)), ::GetTickCount());
    const std::wstring ruta = std::wstring(dir) + nombre;
    const HANDLE h = ::CreateFileW(ruta.c_str(), GENERIC_READ | GENERIC_WRITE, kCompartido, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return Descriptor(h);
    if (::GetLastError() != ERROR_FILE_EXISTS) return FallaWin();
  }
  errno = EEXIST;
  return -1;
}

int Tuberia(int extremos[2]) {
  HANDLE lectura = nullptr;
  HANDLE escritura = nullptr;
  if (!::CreatePipe(&lectura, &escritura, nullptr, 1 << 16)) return FallaWin();
  extremos[0] = Descriptor(lectura);
  if (extremos[0] < 0) {
    ::CloseHandle(escritura);
    return -1;
  }
  extremos[1] = Descriptor(escritura);
  if (extremos[1] < 0) {
    const int e = errno;
    ::_close(extremos[0]);
    errno = e;
    return -1;
  }
  // Both ends are one pipe.
  Ficha f;
  f.tipo = Tipo::kTuberia;
  f.modo = 0010600;
  f.volumen = kVolumenTuberia;
  f.indice = reinterpret_cast<uintptr_t>(lectura);
  PonIdentidad(extremos[0], lectura, f);
  PonIdentidad(extremos[1], escritura, f);
  return 0;
}

// A pipe's buffer is fixed when it is made; what it holds before a write
// waits is the system's to decide.
int AgrandaTuberia(int fd, size_t) {
  if (Manija(fd) == INVALID_HANDLE_VALUE) return -1;
  errno = EINVAL;
  return -1;
}

int CapacidadTuberia(int fd) {
  if (Manija(fd) == INVALID_HANDLE_VALUE) return -1;
  errno = EINVAL;
  return -1;
}

int PorLeer(int fd, int& bytes) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD hay = 0;
  if (!::PeekNamedPipe(h, nullptr, 0, nullptr, &hay, nullptr)) {
    if (::GetLastError() != ERROR_BROKEN_PIPE) return FallaWin();
    hay = 0;  // its writer is gone: nothing more comes
  }
  bytes = static_cast<int>(std::min<DWORD>(hay, 0x7fffffff));
  return 0;
}

// ---- Paths ----

namespace {
int FichaEnAncha(const std::wstring& w, Ficha& f, bool seguir);
}  // namespace

int FichaEn(const char* ruta, Ficha& f, bool seguir) {
  bool propio = false;
  if (const int fd = DescriptorDeRuta(ruta, propio); propio) {
    if (fd < 0) {
      errno = ENOENT;
      return -1;
    }
    if (seguir) return FichaDe(fd, f);
    // The name of a descriptor is a link the system follows by itself.
    f = Ficha{};
    f.tipo = Tipo::kEnlace;
    f.modo = 0120500;
    f.volumen = kVolumenDispositivo;
    f.indice = static_cast<uint64_t>(fd);
    return 0;
  }
  return FichaEnAncha(RutaAncha(ruta), f, seguir);
}

namespace {

int FichaEnAncha(const std::wstring& w, Ficha& f, bool seguir) {
  if (w.empty()) {
    errno = ENOENT;
    return -1;
  }
  const Clase c = Clasifica(w);
  if (c.espacio != Espacio::kArchivo) return FichaDeEspacio(c, f);
  const HANDLE h =
      ::CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, kCompartido, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | (seguir ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  if (h == INVALID_HANDLE_VALUE) return FallaWin();
  f = Ficha{};
  int r = 0;
  if (::GetFileType(h) == FILE_TYPE_DISK) {
    r = FichaDeArchivo(h, f, !seguir);
  } else {
    r = FichaDeManija(-1, h, f);
  }
  const int e = errno;
  ::CloseHandle(h);
  errno = e;
  return r;
}

// The reparse data of a symbolic link or a junction.
struct DatosEnlace {
  ULONG etiqueta;
  USHORT largoDatos;
  USHORT reservado;
  USHORT sustitutoDesde;
  USHORT sustitutoLargo;
  USHORT mostradoDesde;
  USHORT mostradoLargo;
};

}  // namespace

int LeeEnlace(const char* ruta, std::string& texto, size_t) {
  bool propio = false;
  if (DescriptorDeRuta(ruta, propio); propio) {
    // Followed by the system alone, never by a text.
    errno = EINVAL;
    return -1;
  }
  const std::wstring w = RutaAncha(ruta);
  const HANDLE h = ::CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, kCompartido, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FallaWin();
  std::vector<unsigned char> buf(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD n = 0;
  const BOOL ok = ::DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buf.data(),
                                    static_cast<DWORD>(buf.size()), &n, nullptr);
  const DWORD e = ok ? NO_ERROR : ::GetLastError();
  ::CloseHandle(h);
  if (!ok) {
    errno = ErrnoDe(e == ERROR_INVALID_FUNCTION || e == ERROR_NOT_A_REPARSE_POINT ? ERROR_NOT_A_REPARSE_POINT
                                                                                  : e);
    return -1;
  }
  DatosEnlace d{};
  std::memcpy(&d, buf.data(), sizeof d);
  size_t inicio = 0;
  bool relativo = false;
  if (d.etiqueta == IO_REPARSE_TAG_SYMLINK) {
    ULONG marcas = 0;
    std::memcpy(&marcas, buf.data() + sizeof d, sizeof marcas);
    relativo = (marcas & SYMLINK_FLAG_RELATIVE) != 0;
    inicio = sizeof d + sizeof marcas;
  } else if (d.etiqueta == IO_REPARSE_TAG_MOUNT_POINT) {
    inicio = sizeof d;
  } else {
    errno = EINVAL;
    return -1;
  }
  // The name the system substitutes (\??\C:\dest for an absolute one).
  if (inicio + d.sustitutoDesde + d.sustitutoLargo > n) {
    errno = EINVAL;
    return -1;
  }
  std::wstring destino(d.sustitutoLargo / sizeof(wchar_t), L'\0');
  std::memcpy(destino.data(), buf.data() + inicio + d.sustitutoDesde, d.sustitutoLargo);
  if (!relativo && Empieza(destino, L"\\??\\UNC\\"))
    destino = L"\\\\" + destino.substr(8);
  else if (!relativo && Empieza(destino, L"\\??\\"))
    destino = destino.substr(4);
  bool exacto = true;
  std::string t = Estrecho(destino, &exacto);
  if (!exacto) {
    errno = EILSEQ;  // a name the program's texts cannot spell
    return -1;
  }
  // '/' for '\'; an absolute destination with a drive in its literal form
  // (//?/C:/...), so that it begins with '/', as an absolute path does for
  // the callers.
  std::replace(t.begin(), t.end(), '\\', '/');
  if (!relativo && t.size() >= 2 && t[1] == ':') t = "//?/" + t;
  texto = std::move(t);
  return 0;
}

int Borra(const char* ruta) {
  const std::wstring w = RutaAncha(ruta);
  if (::DeleteFileW(w.c_str())) return 0;
  const DWORD e = ::GetLastError();
  if (e == ERROR_ACCESS_DENIED) {
    // A link to a folder is removed as a folder is; a folder itself never.
    Ficha f;
    if (FichaEn(ruta, f, false) == 0) {
      if (f.tipo == Tipo::kEnlace) return ::RemoveDirectoryW(w.c_str()) ? 0 : FallaWin();
      if (f.tipo == Tipo::kCarpeta) {
        errno = EISDIR;
        return -1;
      }
    }
  }
  errno = ErrnoDe(e);
  return -1;
}

namespace {

// The system's own form of a wide path (\??\C:\..., \??\UNC\...), which
// a rename through a handle takes.
std::wstring RutaNt(const std::wstring& w) {
  if (Empieza(w, L"\\\\?\\") || Empieza(w, L"\\\\.\\")) return L"\\??\\" + w.substr(4);
  if (Empieza(w, L"\\\\")) return L"\\??\\UNC\\" + w.substr(2);
  return L"\\??\\" + w;
}

// `de` renamed to `a` with POSIX semantics (Windows 10 and later, NTFS): a
// file at `a` that is open, shared for deletion, is replaced as on POSIX.
// False with GetLastError set.
bool RenombraPosix(const std::wstring& de, const std::wstring& a) {
  const HANDLE h = ::CreateFileW(de.c_str(), DELETE | SYNCHRONIZE, kCompartido, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // FILE_RENAME_INFO with its flags (REPLACE_IF_EXISTS | POSIX_SEMANTICS).
  struct Nombre {
    DWORD marcas;
    HANDLE raiz;
    DWORD largo;
    WCHAR texto[1];
  };
  const std::wstring nt = RutaNt(a);
  const size_t tam = offsetof(Nombre, texto) + (nt.size() + 1) * sizeof(WCHAR);
  std::vector<uint64_t> buf((tam + 7) / 8);
  auto* n = reinterpret_cast<Nombre*>(buf.data());
  n->marcas = 0x1 | 0x2;
  n->raiz = nullptr;
  n->largo = static_cast<DWORD>(nt.size() * sizeof(WCHAR));
  std::memcpy(n->texto, nt.c_str(), (nt.size() + 1) * sizeof(WCHAR));
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  const BOOL ok = ::SetFileInformationByHandle(h, kFileRenameInfoEx, n, static_cast<DWORD>(tam));
  const DWORD e = ::GetLastError();
  ::CloseHandle(h);
  ::SetLastError(e);
  return ok != FALSE;
}

// Where the system renames no file over one that is open (before Windows
// 10, FAT, Wine), the open file at `a` is moved aside under a hidden name
// in its folder, `de` takes its name, and the old one goes as its last
// handle closes; a failure puts it back. A file another program holds
// without sharing deletion cannot be moved: its error stays.
bool RenombraApartando(const std::wstring& de, const std::wstring& a) {
  static std::atomic<unsigned> contador{0};
  const size_t barra = a.find_last_of(L'\\');
  if (barra == std::wstring::npos) return false;
  wchar_t nombre[64];
  std::swprintf(nombre, 64, L".zev-%lu-%u.old", ::GetCurrentProcessId(), contador.fetch_add(1));
  const std::wstring aparte = a.substr(0, barra + 1) + nombre;
  if (!::MoveFileExW(a.c_str(), aparte.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
  if (!::MoveFileExW(de.c_str(), a.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD e = ::GetLastError();
    ::MoveFileExW(aparte.c_str(), a.c_str(), MOVEFILE_WRITE_THROUGH);
    ::SetLastError(e);
    return false;
  }
  ::DeleteFileW(aparte.c_str());
  return true;
}

}  // namespace

int Renombra(const char* de, const char* a) {
  const std::wstring origen = RutaAncha(de);
  const std::wstring destino = RutaAncha(a);
  if (::MoveFileExW(origen.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  const DWORD e = ::GetLastError();
  if (e == ERROR_ACCESS_DENIED) {
    const DWORD atributos = ::GetFileAttributesW(destino.c_str());
    if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (atributos & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      errno = EISDIR;
      return -1;
    }
    // A file open somewhere: replaced as on POSIX where every handle of it
    // shares deletion (the program's own do); a read-only one stays.
    if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_READONLY) == 0) {
      if (RenombraPosix(origen, destino)) return 0;
      if (const DWORD p = ::GetLastError(); p == ERROR_SHARING_VIOLATION) {
        errno = ErrnoDe(p);
        return -1;
      }
      if (RenombraApartando(origen, destino)) return 0;
      if (const DWORD p = ::GetLastError(); p == ERROR_SHARING_VIOLATION) {
        errno = ErrnoDe(p);
        return -1;
      }
    }
  }
  errno = ErrnoDe(e);
  return -1;
}

int CreaCarpeta(const char* ruta) {
  const std::wstring w = RutaAncha(ruta);
  return ::CreateDirectoryW(w.c_str(), nullptr) ? 0 : FallaWin();
}

int PuedeEscribirse(const char* ruta) {
  const std::wstring w = RutaAncha(ruta);
  const Clase c = Clasifica(w);
  if (c.espacio != Espacio::kArchivo) {
    Ficha f;
    return FichaDeEspacio(c, f);
  }
  const DWORD atributos = ::GetFileAttributesW(w.c_str());
  if (atributos == INVALID_FILE_ATTRIBUTES) return FallaWin();
  const bool carpeta = (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!carpeta && (atributos & FILE_ATTRIBUTE_READONLY) != 0) {
    errno = EACCES;
    return -1;
  }
  // What the system says to an open for writing, which changes nothing:
  // its permissions, and a program that holds the file and shares no writes.
  const HANDLE h = ::CreateFileW(w.c_str(), carpeta ? FILE_ADD_FILE : FILE_WRITE_DATA, kCompartido, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FallaWin();
  ::CloseHandle(h);
  return 0;
}

namespace {

// A path without its literal prefix: \\?\UNC\server\share\x ->
// \\server\share\x; \\?\C:\x -> C:\x.
std::wstring SinPrefijoLiteral(const std::wstring& w) {
  if (Empieza(w, L"\\\\?\\UNC\\")) return L"\\\\" + w.substr(8);
  if (Empieza(w, L"\\\\?\\")) return w.substr(4);
  return w;
}

// The working folder takes no literal (\\?\) form short of MAX_PATH: the
// plain one there.
int CambiaA(const std::wstring& w) {
  const std::wstring plano = SinPrefijoLiteral(w);
  return ::SetCurrentDirectoryW((plano.size() < MAX_PATH ? plano : w).c_str()) ? 0 : FallaWin();
}

}  // namespace

int CambiaDirectorio(const char* ruta) { return CambiaA(RutaAncha(ruta)); }

int VuelveADirectorio(int fd) {
  const HANDLE h = Manija(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  std::wstring ruta;
  if (!RutaFinal(h, ruta)) return FallaWin();
  return CambiaA(ruta);
}

int RutaDeCarpeta(const char* ruta, std::string& completa) {
  std::wstring w = RutaAncha(ruta);
  if (w.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (Clasifica(w).espacio != Espacio::kArchivo) {
    errno = ENOTDIR;
    return -1;
  }
  const HANDLE h = ::CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, kCompartido, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FallaWin();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool leida = ::GetFileInformationByHandle(h, &info);
  const DWORD error = ::GetLastError();
  ::CloseHandle(h);
  if (!leida) {
    errno = ErrnoDe(error);
    return -1;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    errno = ENOTDIR;
    return -1;
  }
  w = SinPrefijoLiteral(w);
  // A root ends with '\' ("C:\", "\\server\share\"), nothing else does.
  size_t raiz = w.size() >= 2 && w[1] == L':' ? 2 : 0;
  if (Empieza(w, L"\\\\")) {
    const size_t servidor = w.find(L'\\', 2);
    raiz = servidor == std::wstring::npos ? w.size() : std::min(w.size(), w.find(L'\\', servidor + 1));
  }
  while (w.size() > raiz + 1 && w.back() == L'\\') w.pop_back();
  if (w.size() == raiz) w += L'\\';
  completa = Estrecho(w);
  return 0;
}

// ---- Names for what has none ----

// Windows has no file without a name: ArchivoNuevo takes a hidden name in
// the folder and renames it when whole.
bool NombraSinNombre() { return false; }

int Nombra(int, const char*) {
  errno = EOPNOTSUPP;
  return -1;
}

// ---- Descriptors that paths lead to ----

std::string RutaDeDescriptor(int fd) { return std::string(kCarpetaDescriptores) + "/" + std::to_string(fd); }

const char* RutaEntradaEstandar() {
  static const std::string ruta = RutaDeDescriptor(kEntradaEstandar);
  return ruta.c_str();
}

bool EnSistemaDeProcesos(const std::string& carpeta) { return carpeta == kCarpetaDescriptores; }

int DescriptorPropioEn(const std::string& carpeta, std::string_view nombre) {
  if (carpeta != kCarpetaDescriptores) return -1;
  bool propio = false;
  return DescriptorDeRuta(std::string(kCarpetaDescriptores) + "/" + std::string(nombre), propio);
}

// ---- Streams ----

std::FILE* FlujoDe(int fd, const char* modo) {
  std::string m = modo;
  if (m.find('b') == std::string::npos) m += 'b';
  return ::_fdopen(fd, m.c_str());
}

std::FILE* AbreFlujo(const char* ruta, const char* modo) {
  const std::string_view m = modo;
  const bool mas = m.find('+') != std::string_view::npos;
  int banderas = 0;
  switch (m.empty() ? 'r' : m[0]) {
    case 'w':
      banderas = (mas ? kLecturaEscritura : kEscritura) | kCrea | kTrunca;
      break;
    case 'a':
      banderas = (mas ? kLecturaEscritura : kEscritura) | kCrea | kAnade;
      break;
    default:
      banderas = mas ? kLecturaEscritura : kLectura;
  }
  const int fd = Abre(ruta, banderas, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = FlujoDe(fd, modo);
  if (f == nullptr) {
    const int e = errno;
    Cierra(fd);
    errno = e;
  }
  return f;
}

int DescriptorDe(std::FILE* f) { return ::_fileno(f); }

// The C runtime cannot drop a stream's buffer: the descriptor under the
// stream is turned to the null device, where the closing's flush goes.
void DescartaPendiente(std::FILE* f) {
  const int fd = ::_fileno(f);
  if (fd < 0) return;
  const HANDLE nulo = ::CreateFileW(L"NUL", GENERIC_WRITE, kCompartido, nullptr, OPEN_EXISTING, 0, nullptr);
  if (nulo == INVALID_HANDLE_VALUE) return;
  const int otro = ::_open_osfhandle(reinterpret_cast<intptr_t>(nulo), _O_BINARY | _O_NOINHERIT);
  if (otro < 0) {
    ::CloseHandle(nulo);
    return;
  }
  QuitaExtra(fd);
  ::_dup2(otro, fd);
  ::_close(otro);
}

// ---- Folders ----

namespace {

struct Listado {
  HANDLE busqueda = INVALID_HANDLE_VALUE;
  std::wstring carpeta;  // the folder's wide path, with its final '\'
  WIN32_FIND_DATAW datos{};
  bool pendiente = false;  // `datos` holds an entry not handed out yet
};

// Ends the listing `d` holds, if any.
void Libera(void*& d) {
  auto* l = static_cast<Listado*>(std::exchange(d, nullptr));
  if (l == nullptr) return;
  if (l->busqueda != INVALID_HANDLE_VALUE) ::FindClose(l->busqueda);
  delete l;
}

}  // namespace

ListaCarpeta::~ListaCarpeta() { Libera(d_); }

int ListaCarpeta::Abre(const std::string& ruta) {
  Libera(d_);
  auto l = std::make_unique<Listado>();
  l->carpeta = RutaAncha(ruta.c_str());
  if (l->carpeta.empty()) return ENOENT;
  if (l->carpeta.back() != L'\\') l->carpeta += L'\\';
  const std::wstring patron = l->carpeta + L"*";
  l->busqueda = ::FindFirstFileExW(patron.c_str(), FindExInfoBasic, &l->datos, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (l->busqueda == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    const DWORD a = ::GetFileAttributesW(l->carpeta.substr(0, l->carpeta.size() - 1).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return ErrnoDe(e == ERROR_FILE_NOT_FOUND ? ::GetLastError() : e);
    if ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;  // a file is no folder to list
    // An empty drive root has not even "." and "..".
    if (e != ERROR_FILE_NOT_FOUND) return ErrnoDe(e);
  } else {
    l->pendiente = true;
  }
  d_ = l.release();
  return 0;
}

bool ListaCarpeta::Siguiente(std::string& nombre, Tipo& tipo) {
  auto* l = static_cast<Listado*>(d_);
  errno = 0;
  if (l == nullptr || l->busqueda == INVALID_HANDLE_VALUE) return false;
  for (;;) {
    if (!l->pendiente) {
      if (!::FindNextFileW(l->busqueda, &l->datos)) {
        const DWORD e = ::GetLastError();
        errno = e == ERROR_NO_MORE_FILES ? 0 : ErrnoDe(e);
        return false;
      }
    }
    l->pendiente = false;
    const std::wstring_view n = l->datos.cFileName;
    if (n == L"." || n == L"..") continue;
    // A name without a CP1252 form is given by the short (8.3) name the
    // volume keeps for it, which leads to the same file; where it keeps
    // none, with a '?' where its character was: no file can have that
    // name, so whatever looks it up or opens it fails (ENOENT), and never
    // reaches another file.
    bool exacto = true;
    nombre = Estrecho(n, &exacto);
    if (!exacto) {
      const std::wstring largo = l->carpeta + std::wstring(n);
      wchar_t corto[MAX_PATH];
      const DWORD k = ::GetShortPathNameW(largo.c_str(), corto, MAX_PATH);
      const std::wstring_view c = k > 0 && k < MAX_PATH ? std::wstring_view(corto, k) : std::wstring_view();
      const size_t barra = c.find_last_of(L'\\');
      bool cortoExacto = false;
      const std::string alias =
          barra == std::wstring_view::npos ? std::string() : Estrecho(c.substr(barra + 1), &cortoExacto);
      if (cortoExacto && !alias.empty()) nombre = alias;
    }
    const DWORD a = l->datos.dwFileAttributes;
    tipo = TipoDeAtributos(a, l->datos.dwReserved0, true);
    return true;
  }
}

int ListaCarpeta::FichaDeEntrada(const std::string& nombre, Ficha& f, bool seguir) const {
  const auto* l = static_cast<const Listado*>(d_);
  if (l == nullptr) {
    errno = EBADF;
    return -1;
  }
  // Wildcards are in no name, and FindFirstFile would read them as such:
  // the entry is looked at by its path.
  if (nombre.find_first_of("?*") != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  return FichaEnAncha(l->carpeta + Ancho(nombre), f, seguir);
}

}  // namespace zev::so
