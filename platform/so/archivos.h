// Files, folders, paths and descriptors: every call the program and the key
// tools make to the file system goes through here. Descriptors are ints,
// paths native byte strings; a failure is -1 (or false) with errno set, or
// the errno itself where the comment says so.
//
// On Windows descriptors are the C runtime's over Win32 handles (binary,
// never inheritable), paths are CP1252 turned into UTF-16 for the wide API
// ('/' or '\' between parts, made absolute, `\\?\` past MAX_PATH), and the
// system's errors arrive as errno values (a sharing or lock violation is
// EBUSY, a drive not ready ENOMEDIUM). Files are opened sharing reading,
// writing and deletion, as POSIX lets any process do: a file the program
// holds can be renamed or removed, while a file another program holds
// without sharing deletion refuses both (EBUSY or EACCES). "Windows:" below
// says where a promise is kept otherwise than on POSIX.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Errors the Windows C library has no number for: a drive without its disk
// or not ready, a quota exceeded.
#if defined(_WIN32)
#ifndef ENOMEDIUM
#define ENOMEDIUM 160
#endif
#ifndef EDQUOT
#define EDQUOT 161
#endif
#endif

namespace zev::so {

// What stands at a path or behind a descriptor. Windows: a symbolic link
// or a junction is kEnlace; the reserved device names (CON, NUL, COM1,
// LPT1 ... with any extension, in any folder, as the system reads them)
// and the device namespace (\\.\X) are kCaracteres, a volume (\\.\C:)
// kBloques, \\.\pipe\X kTuberia.
enum class Tipo : uint8_t {
  kArchivo,     // a regular file
  kCarpeta,     // a folder
  kEnlace,      // a symbolic link (only where a link is not followed)
  kTuberia,     // a FIFO or a pipe
  kCaracteres,  // a character device (a terminal, the null device, a port)
  kBloques,     // a block device
  kSocket,
  kOtro,
  kDesconocido,  // (ListaCarpeta alone) not told by the listing: FichaDeEntrada tells
};

// A FIFO, a pipe or a device: written into by opening it, never removed or
// replaced.
inline bool EsFlujo(Tipo t) { return t == Tipo::kTuberia || t == Tipo::kCaracteres || t == Tipo::kBloques; }

// The bits of a mode word (`Ficha::modo`): the file type as POSIX encodes it
// and the permissions.
inline constexpr uint32_t kModoTipo = 0170000;
inline constexpr uint32_t kModoArchivo = 0100000;
inline constexpr uint32_t kEscrituraDueno = 0200;

// What the system knows of a file, a folder or anything else.
struct Ficha {
  Tipo tipo = Tipo::kOtro;
  // Its identity: two names lead to one thing when both are equal. Windows:
  // the volume serial number and the file index, so that hard links, 8.3
  // names and names differing in case or in a trailing dot or blank compare
  // equal; a device by its name (every name of NUL is one), a pipe by its
  // handle (kept by Duplica, shared by Tuberia's two ends).
  uint64_t volumen = 0;  // the device (volume) it lives on
  uint64_t indice = 0;   // its number there (inode, file index)
  // Type and permission bits (kModoArchivo | 0644 ...). Windows: 0100644
  // (0100444 read-only), 0040755 for a folder, 0120777 for a link.
  uint32_t modo = 0;
  int64_t tamano = 0;      // bytes (a link's own)
  int64_t modificado = 0;  // last change of its bytes, in seconds since 1970 (UTC)
};

// ---- Opening ----
// Flags of Abre, or'ed: the seam's own, with Linux's values so that the
// POSIX side hands them on as they are. Whatever the flags, the descriptor
// is never inherited by a program started meanwhile.
inline constexpr int kLectura = 0;
inline constexpr int kEscritura = 01;
inline constexpr int kLecturaEscritura = 02;
inline constexpr int kCrea = 0100;            // made when missing
inline constexpr int kExclusiva = 0200;       // with kCrea: fails (EEXIST) when something stands there
inline constexpr int kSinTerminal = 0400;     // a terminal opened never becomes the process's own
inline constexpr int kTrunca = 01000;         // emptied as it opens
inline constexpr int kAnade = 02000;          // every write goes to the end
inline constexpr int kSinEspera = 04000;      // a FIFO without its other end does not hold the open up
inline constexpr int kCarpeta = 0200000;      // fails (ENOTDIR) unless it is a folder
inline constexpr int kSinSeguir = 0400000;    // a symbolic link at the path itself fails it (ELOOP)
inline constexpr int kSoloRuta = 010000000;   // a folder held for its identity and its parent, not read
inline constexpr int kSinNombre = 020200000;  // a new file without a name in the folder the path names

// Opens `ruta` (`modo`: the permissions of a file it makes, less the
// umask); the descriptor, or -1. A file system without files that have no
// name fails kSinNombre with EOPNOTSUPP, EISDIR or EINVAL.
// Windows: CreateFileW; `modo` is not used (CambiaModo sets read-only);
// kSinNombre always fails (EOPNOTSUPP); kSinTerminal and kSinEspera change
// nothing (a pipe's open never waits); kAnade opens for appending alone, the
// position ignored by every write. A device or pipe is opened as it stands,
// never created or truncated. RutaDeDescriptor's names open a duplicate of
// that descriptor (one position), never truncated.
int Abre(const char* ruta, int banderas, uint32_t modo = 0);
// The folder above the folder `carpeta` holds (kSoloRuta): its descriptor,
// or -1; the root is its own parent. Windows: by the folder's final path
// (GetFinalPathNameByHandleW); a drive's or a share's root is the root.
int AbrePadre(int carpeta);
int Cierra(int fd);

// ---- Reading and writing ----
// One read or write each, as the system makes it: fewer bytes than asked
// are no error; -1 with errno (EINTR included). The positioned ones (En)
// neither use nor move the file position. Windows: a read of a pipe whose
// writer is gone is the end (0); the positioned ones fail a pipe or device
// with ESPIPE, and put back the position the system moves for them, which
// another thread's Lee or Escribe on the same descriptor meanwhile would see
// (no caller does that).
int64_t Lee(int fd, void* buf, size_t n);
int64_t Escribe(int fd, const void* buf, size_t n);
int64_t LeeEn(int fd, void* buf, size_t n, uint64_t desde);
int64_t EscribeEn(int fd, const void* buf, size_t n, uint64_t en);
// Writes all `n` bytes, again after an interruption; false with errno.
bool EscribeTodo(int fd, const void* buf, size_t n);
// The errno a write through a stdio stream failed with, as the program
// tells it: `err` itself; Windows: a write into a pipe whose reader is gone
// (ERROR_NO_DATA or ERROR_BROKEN_PIPE, in the C runtime's _doserrno), which
// the C runtime gives as EINVAL, is EPIPE.
int ErrorDeEscritura(int err);
// Copies up to `n` bytes of `origen` from `desde` (moved on by what was
// copied; the file position of `origen` is untouched) to `destino` at its
// position: the bytes copied, 0 at the end of `origen`, or -1.
int64_t Transfiere(int destino, int origen, uint64_t& desde, size_t n);

// ---- Descriptors ----
// A second descriptor of the same open file (one offset, one lock), or -1.
// Windows: DuplicateHandle, not inheritable.
int Duplica(int fd);
// Sincroniza: the file's data on the disk (fdatasync); SincronizaTodo:
// its metadata too (fsync; for a folder, the names in it). EINVAL: the file
// cannot be synced. Windows: FlushFileBuffers for both; a folder has
// nothing to sync (0: Renombra writes a name through before it returns); a
// pipe, a device or a file opened for reading alone gives EINVAL.
int Sincroniza(int fd);
int SincronizaTodo(int fd);
int Trunca(int fd, uint64_t largo);
// The permission bits of `modo`. Windows: only whether it may be written,
// as the read-only attribute.
int CambiaModo(int fd, uint32_t modo);
int FichaDe(int fd, Ficha& f);
// Gives the space of [desde, desde + largo) back to the file system, the
// file's size unchanged (its bytes read as zeros); EOPNOTSUPP or ENOSYS
// where the file system cannot. Windows: EOPNOTSUPP (only sparse files
// give space back).
int DevuelveBloques(int fd, uint64_t desde, uint64_t largo);
// Whether `fd` was opened for writing: 1, 0, or -1. Windows: the access the
// handle holds (FileAccessInformation), whoever opened it.
int AbiertoParaEscritura(int fd);
// Reads of `fd`, opened with kSinEspera, wait again for their bytes.
// Windows: nothing to do.
int EsperaAlLeer(int fd);
// An exclusive lock on the open file or folder `fd`, held by that open file
// until every descriptor of it is closed or the process ends; another open
// of the same thing cannot take it meanwhile. Without `espera` a lock held
// elsewhere fails at once with EWOULDBLOCK; with it the call waits, and a
// signal cuts the wait short (EINTR). 0, or the errno (ENOLCK, EOPNOTSUPP: a
// file system without locks).
// Windows: LockFileEx on one byte far past any data (the file's bytes stay
// readable to all); a stop that cuts waits short (InstalaParada without
// `reinicia`) ends the wait with EINTR. A folder's handle takes no lock: its
// lock is that of a file of its own under %LOCALAPPDATA%\ZEV\cerrojos, named
// by the folder's volume serial number and file index, which is never the
// evidence of a lock by its existence: only the lock on it counts, and the
// system drops it when the descriptor closes or the process ends. So two
// programs of one user on one machine see each other's locks; programs of
// other users, or of other machines on a shared folder, do not.
// The lock goes with the descriptor that took it (not with a duplicate).
int Bloquea(int fd, bool espera);

// ---- Files and pipes without a name ----
// A new read-write file in memory, without a name: small files whose
// closing costs no file system work. -1 where the system has none.
// Windows: a temporary file in the user's temporary folder that the system
// keeps in its cache where it can and deletes as the descriptor closes or
// the process ends (FILE_FLAG_DELETE_ON_CLOSE).
int CreaEnMemoria();
// A pipe: extremos[0] reads, extremos[1] writes.
int Tuberia(int extremos[2]);
// The bytes a pipe holds before a write waits: AgrandaTuberia asks for at
// least `bytes` (the system may refuse: it only costs speed), Capacidad
// gives it (-1 when unknown). Windows: a pipe's buffer is fixed when it is
// made (64 KiB asked): both -1 (EINVAL).
int AgrandaTuberia(int fd, size_t bytes);
int CapacidadTuberia(int fd);
// Bytes waiting to be read at the read end `fd`; 0 or -1.
int PorLeer(int fd, int& bytes);

// ---- Paths ----
// What stands at `ruta`: with `seguir` its links followed (stat), else the
// path itself (lstat). 0 or -1. Windows: a device or a pipe is told by its
// name, never opened (opening a pipe connects to it, a port may wait); a
// name of neither that does not exist is ENOENT.
int FichaEn(const char* ruta, Ficha& f, bool seguir);
// The text of the symbolic link at `ruta`, whole (`tamano`: its length, as
// FichaEn told it, if known). 0 or -1 (EINVAL: no link). Windows: a
// symbolic link's or junction's destination with '/' between its parts; an
// absolute one in the literal form //?/C:/... (or //server/share/...), so
// that it begins with '/' as an absolute path does for the callers.
int LeeEnlace(const char* ruta, std::string& texto, size_t tamano = 0);
// A file or a link, never a folder (EISDIR). Windows: DeleteFileW; a file
// still open (shared for deletion) loses its name as its last handle goes.
int Borra(const char* ruta);
// Replacing a file at `a`. Windows: MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH), on one volume (EXDEV). A target open in this
// program (or anywhere, shared for deletion) is replaced as on POSIX: by a
// rename with POSIX semantics, or where the system has none by moving it
// aside under a hidden name first (gone as its last handle closes). A
// target another program holds without sharing deletion, or a read-only
// one, refuses it (EBUSY or EACCES) and stays as it was.
int Renombra(const char* de, const char* a);
int CreaCarpeta(const char* ruta);  // all may read and write it, less the umask
// 0 when this process may write the existing `ruta`, else -1 (EACCES,
// EROFS ...). Windows: a read-only file may not; else what an open for
// writing that changes nothing answers (a program holding it unshared: EBUSY).
int PuedeEscribirse(const char* ruta);
// The working folder: CambiaDirectorio to a path, VuelveADirectorio to the
// folder open at `fd` (Abre of "." with kCarpeta keeps the current one).
int CambiaDirectorio(const char* ruta);
int VuelveADirectorio(int fd);
// The whole path of the existing folder `ruta` (absolute, "." and ".."
// resolved) in `completa`: 0, or -1 with errno (ENOTDIR where something
// else stands there). POSIX: realpath (links resolved). Windows:
// GetFullPathNameW's form, plain ("C:\x", "\\servidor\recurso\x", '/' as
// '\'; a root, and only a root, ends with '\': "C:\", "\\servidor\recurso\"),
// the folder opened to prove it one (links are left as named: a share's
// are the server's to follow); a device's or a pipe's path is ENOTDIR.
int RutaDeCarpeta(const char* ruta, std::string& completa);

// ---- Names for what has none ----
// Whether a file opened with kSinNombre can be given a name (Nombra).
// Windows: false (Nombra fails with EOPNOTSUPP).
bool NombraSinNombre();
// Gives the file without a name open at `fd` the name `ruta`, in its folder;
// EEXIST where something stands there.
int Nombra(int fd, const char* ruta);

// ---- Names and paths as the system takes them ----
// `ruta` as a library takes it that opens files through the system's narrow
// calls (Berkeley DB): 0, or the errno. POSIX: `ruta` itself. Windows: those
// calls read a name in the ANSI code page, which is Windows-1252 on some
// systems only: `ruta` in that code page where each of its characters has
// its form there; else made absolute, the part of it that exists by its 8.3
// short names (GetShortPathNameW), the rest as it is; EILSEQ where a
// character still has no form there (in a name yet to be made, or on a
// volume that keeps no short names), so that no other file is ever named.
int RutaEstrecha(const std::string& ruta, std::string& estrecha);
// Whether two names of entries of one folder name one entry. POSIX: the
// same bytes. Windows: the same but for case (as NTFS compares them) and for
// trailing dots and blanks, which the system drops.
bool MismoNombre(std::string_view a, std::string_view b);

// ---- Descriptors that paths lead to ----
// The descriptors every process starts with.
inline constexpr int kEntradaEstandar = 0;
inline constexpr int kSalidaEstandar = 1;
inline constexpr int kErrorEstandar = 2;
// A path that this process (or a library in it) opens to reach what its
// descriptor `fd` has open: the same pipe, device or file, written through
// and never truncated.
// Windows has no such paths: "<descriptor>/N", which no file can have for
// its name, is descriptor N to the seam of any program of ZEV (Abre, FichaEn,
// EnSistemaDeProcesos, DescriptorPropioEn read it), in this process or in a
// program started with it as its standard input (N = 0).
std::string RutaDeDescriptor(int fd);
// The path a program started with a standard input (Ejecuta's `entrada`)
// is given to read that input. Windows: "<descriptor>/0".
const char* RutaEntradaEstandar();
// Whether the folder `carpeta` lies where the system shows its processes
// (their open descriptors, folders, programs) as links: such a link is
// followed by the system alone, never by its text, and nothing can be made
// there. Windows: only "<descriptor>".
bool EnSistemaDeProcesos(const std::string& carpeta);
// The descriptor of this process that the link `nombre` of the folder
// `carpeta` stands for by its place (the folder of this process's or this
// thread's descriptors, the link named by the descriptor's number); -1 when
// none. What it leads to is the caller's to prove.
int DescriptorPropioEn(const std::string& carpeta, std::string_view nombre);

// ---- Streams ----
// A stdio stream over `fd`, which it owns ("wb", "rb" ...); null with errno.
std::FILE* FlujoDe(int fd, const char* modo);
// fopen of `ruta` ("rb" ...); null with errno. Windows: through Abre (wide
// names, long paths, RutaDeDescriptor's names), always binary.
std::FILE* AbreFlujo(const char* ruta, const char* modo);
// The descriptor under a stream.
int DescriptorDe(std::FILE* f);
// Drops what `f` holds buffered and has not written: its closing writes
// nothing more. Windows: the descriptor under `f` is turned to the null
// device (the C runtime cannot drop a buffer), so `f` must be closed next.
void DescartaPendiente(std::FILE* f);
// fwrite of `n` bytes without taking the stream's lock, for a stream one
// thread alone writes (called per line: inline, the C library's own; the
// Windows C runtime the program links, msvcrt, has no unlocked fwrite).
inline size_t EscribeEnFlujo(const void* p, size_t n, std::FILE* f) {
#if defined(__GLIBC__)
  return ::fwrite_unlocked(p, 1, n, f);
#else
  return std::fwrite(p, 1, n, f);
#endif
}

// ---- Folders ----
// A folder's entries, one after another (no "." or ".."), in the order the
// system keeps them. Windows: FindFirstFileExW; a name without a CP1252 form
// is given as the file's 8.3 name, or where the volume keeps none with '?'
// for each character without one: such a name leads to no file (ENOENT),
// never to another.
class ListaCarpeta {
 public:
  ListaCarpeta() = default;
  ~ListaCarpeta();
  ListaCarpeta(const ListaCarpeta&) = delete;
  ListaCarpeta& operator=(const ListaCarpeta&) = delete;

  // 0, or the errno of a folder that cannot be read.
  int Abre(const std::string& ruta);
  // The next entry: its name, and what it is, a link not followed
  // (kDesconocido where the listing does not tell). False at the end (errno
  // 0) or on a failure (errno set).
  bool Siguiente(std::string& nombre, Tipo& tipo);
  // What the entry `nombre` is, its link followed or not. 0 or -1.
  int FichaDeEntrada(const std::string& nombre, Ficha& f, bool seguir) const;

 private:
  void* d_ = nullptr;
};

}  // namespace zev::so
