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
// cannot tell).
std::string RutaDelEjecutable();
// The number the system knows this process by.
uint64_t IdProceso();
// Makes the C library give freed memory back to the system soon: blocks of
// 1 MiB or more mapped on their own, the heap trimmed past 4 MiB free
// (platform/memoria.h says why). Nothing where the library does so anyway.
void MemoriaDevueltaAlLiberar();

// ---- Terminal ----
// Whether `fd` is a terminal (a console).
bool EsTerminal(int fd);
// The columns of the terminal at `fd`; 0 when it is none or cannot tell.
int AnchoTerminal(int fd);

// ---- Randomness, time, user ----
// Fills `n` bytes at `destino` from the system's cryptographic random
// source, waiting for it to be seeded. A system that cannot give them
// throws std::system_error with its errno and the name of the call.
void BytesAleatorios(void* destino, size_t n);
// `t` as the user's local date and time; false when it cannot be told.
bool HoraLocal(std::time_t t, std::tm& local);
// How far the user's local time at `t` stands east of UTC, in seconds
// (summer time included); 0 when it cannot be told.
long DesfaseLocal(std::time_t t);
// The login name of the user running the program ("" when unknown).
std::string NombreDeUsuario();

}  // namespace zev::so
