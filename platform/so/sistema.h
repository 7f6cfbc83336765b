// What the system tells of the running process and its user: the terminal,
// random bytes, the local time, the user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zev::so {

// ---- The process ----
// The name of the running program's file, as a path (empty when the system
// cannot tell). Windows: GetModuleFileNameW, long paths too, with "/"
// between its parts and without "\\?\"; a name with a character
// Windows-1252 lacks is given by its short form, or empty without one.
std::string RutaDelEjecutable();
// The number the system knows this process by.
uint64_t IdProceso();
// Makes the C library give freed memory back to the system soon: blocks of
// 1 MiB or more mapped on their own, the heap trimmed past 4 MiB free
// (platform/memoria.h says why). Nothing where the library does so anyway
// (Windows: the process heap maps large blocks on their own and gives free
// pages back by itself).
void MemoriaDevueltaAlLiberar();

// ---- Terminal ----
// Whether `fd` is a terminal (a console; on Windows GetConsoleMode: the
// null device is none).
bool EsTerminal(int fd);
// The columns of the terminal at `fd`; 0 when it is none or cannot tell.
// Windows: the width of the console's window.
int AnchoTerminal(int fd);

// ---- Randomness, time, user ----
// Fills `n` bytes at `destino` from the system's cryptographic random
// source, waiting for it to be seeded. A system that cannot give them
// throws std::system_error with its errno and the name of the call
// (Windows: BCryptGenRandom, EIO).
void BytesAleatorios(void* destino, size_t n);
// `t` as the user's local date and time; false when it cannot be told.
// Windows: the C runtime's (its TZ when set, else the system's zone).
bool HoraLocal(std::time_t t, std::tm& local);
// How far the user's local time at `t` stands east of UTC, in seconds
// (summer time included); 0 when it cannot be told.
long DesfaseLocal(std::time_t t);
// The login name of the user running the program ("" when unknown;
// Windows: GetUserNameW, a character Windows-1252 lacks as '?').
std::string NombreDeUsuario();

}  // namespace zev::so
