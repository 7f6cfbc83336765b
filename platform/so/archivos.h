// Files, folders, paths and descriptors: every call the program and the key
// tools make to the file system goes through here. Descriptors are ints,
// paths native byte strings; a failure is -1 (or false) with errno set, or
// the errno itself where the comment says so.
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

// What stands at a path or behind a descriptor.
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
  // Its identity: two names lead to one thing when both are equal.
  uint64_t volumen = 0;    // the device (volume) it lives on
  uint64_t indice = 0;     // its number there (inode, file index)
  uint32_t modo = 0;       // type and permission bits (kModoArchivo | 0644 ...)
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
int Abre(const char* ruta, int banderas, uint32_t modo = 0);
// The folder above the folder `carpeta` holds (kSoloRuta): its descriptor,
// or -1; the root is its own parent.
int AbrePadre(int carpeta);
int Cierra(int fd);

// ---- Reading and writing ----
// One read or write each, as the system makes it: fewer bytes than asked
// are no error; -1 with errno (EINTR included). The positioned ones (En)
// neither use nor move the file position.
int64_t Lee(int fd, void* buf, size_t n);
int64_t Escribe(int fd, const void* buf, size_t n);
int64_t LeeEn(int fd, void* buf, size_t n, uint64_t desde);
int64_t EscribeEn(int fd, const void* buf, size_t n, uint64_t en);
// Writes all `n` bytes, again after an interruption; false with errno.
bool EscribeTodo(int fd, const void* buf, size_t n);
// Copies up to `n` bytes of `origen` from `desde` (moved on by what was
// copied; the file position of `origen` is untouched) to `destino` at its
// position: the bytes copied, 0 at the end of `origen`, or -1.
int64_t Transfiere(int destino, int origen, uint64_t& desde, size_t n);

// ---- Descriptors ----
// A second descriptor of the same open file (one offset, one lock), or -1.
int Duplica(int fd);
// Sincroniza: the file's data on the disk (fdatasync); SincronizaTodo:
// its metadata too (fsync; for a folder, the names in it). EINVAL: the file
// cannot be synced.
int Sincroniza(int fd);
int SincronizaTodo(int fd);
int Trunca(int fd, uint64_t largo);
int CambiaModo(int fd, uint32_t modo);  // the permission bits of `modo`
int FichaDe(int fd, Ficha& f);
// Gives the space of [desde, desde + largo) back to the file system, the
// file's size unchanged (its bytes read as zeros); EOPNOTSUPP or ENOSYS
// where the file system cannot.
int DevuelveBloques(int fd, uint64_t desde, uint64_t largo);
// Whether `fd` was opened for writing: 1, 0, or -1.
int AbiertoParaEscritura(int fd);
// Reads of `fd`, opened with kSinEspera, wait again for their bytes.
int EsperaAlLeer(int fd);
// An exclusive lock on the open file or folder `fd`, held by that open file
// until every descriptor of it is closed or the process ends; another open
// of the same thing cannot take it meanwhile. Without `espera` a lock held
// elsewhere fails at once with EWOULDBLOCK; with it the call waits, and a
// signal cuts the wait short (EINTR). 0, or the errno (ENOLCK, EOPNOTSUPP: a
// file system without locks).
int Bloquea(int fd, bool espera);

// ---- Files and pipes without a name ----
// A new read-write file in memory, without a name: small files whose
// closing costs no file system work. -1 where the system has none.
int CreaEnMemoria();
// A pipe: extremos[0] reads, extremos[1] writes.
int Tuberia(int extremos[2]);
// The bytes a pipe holds before a write waits: AgrandaTuberia asks for at
// least `bytes` (the system may refuse: it only costs speed), Capacidad
// gives it (-1 when unknown).
int AgrandaTuberia(int fd, size_t bytes);
int CapacidadTuberia(int fd);
// Bytes waiting to be read at the read end `fd`; 0 or -1.
int PorLeer(int fd, int& bytes);

// ---- Paths ----
// What stands at `ruta`: with `seguir` its links followed (stat), else the
// path itself (lstat). 0 or -1.
int FichaEn(const char* ruta, Ficha& f, bool seguir);
// The text of the symbolic link at `ruta`, whole (`tamano`: its length, as
// FichaEn told it, if known). 0 or -1 (EINVAL: no link).
int LeeEnlace(const char* ruta, std::string& texto, size_t tamano = 0);
int Borra(const char* ruta);                  // a file or a link, never a folder
int Renombra(const char* de, const char* a);  // replacing a file at `a`
int CreaCarpeta(const char* ruta);            // all may read and write it, less the umask
// 0 when this process may write the existing `ruta`, else -1 (EACCES,
// EROFS ...).
int PuedeEscribirse(const char* ruta);
// The working folder: CambiaDirectorio to a path, VuelveADirectorio to the
// folder open at `fd` (Abre of "." with kCarpeta keeps the current one).
int CambiaDirectorio(const char* ruta);
int VuelveADirectorio(int fd);

// ---- Names for what has none ----
// Whether a file opened with kSinNombre can be given a name (Nombra).
bool NombraSinNombre();
// Gives the file without a name open at `fd` the name `ruta`, in its folder;
// EEXIST where something stands there.
int Nombra(int fd, const char* ruta);

// ---- Descriptors that paths lead to ----
// The descriptors every process starts with.
inline constexpr int kEntradaEstandar = 0;
inline constexpr int kSalidaEstandar = 1;
inline constexpr int kErrorEstandar = 2;
// A path that this process (or a library in it) opens to reach what its
// descriptor `fd` has open: the same pipe, device or file, written through
// and never truncated.
std::string RutaDeDescriptor(int fd);
// The path a program started with a standard input (Ejecuta's `entrada`)
// is given to read that input.
const char* RutaEntradaEstandar();
// Whether the folder `carpeta` lies where the system shows its processes
// (their open descriptors, folders, programs) as links: such a link is
// followed by the system alone, never by its text, and nothing can be made
// there.
bool EnSistemaDeProcesos(const std::string& carpeta);
// The descriptor of this process that the link `nombre` of the folder
// `carpeta` stands for by its place (the folder of this process's or this
// thread's descriptors, the link named by the descriptor's number); -1 when
// none. What it leads to is the caller's to prove.
int DescriptorPropioEn(const std::string& carpeta, std::string_view nombre);

// ---- Streams ----
// A stdio stream over `fd`, which it owns ("wb", "rb" ...); null with errno.
std::FILE* FlujoDe(int fd, const char* modo);
// The descriptor under a stream.
int DescriptorDe(std::FILE* f);
// Drops what `f` holds buffered and has not written: its closing writes
// nothing more.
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
// system keeps them.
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
