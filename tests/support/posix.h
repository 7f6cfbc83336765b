// The POSIX calls tests make fixtures with (open, write, mkdir, setenv ...),
// also on Windows: there the C runtime's own, and for those it lacks a
// stand-in that does the same. What a system without them cannot do (links,
// FIFOs, permission bits, signals, fork) stays out: the tests that need it
// run on POSIX alone (ZEV_SOLO_POSIX).
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>
#include <ctime>

#ifndef _WIN32
#include <unistd.h>
#else
#include <direct.h>
#include <io.h>

#include <cstdint>

#include "platform/so/archivos.h"

// Descriptors not inherited by programs started meanwhile.
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif

// A folder; Windows keeps no permission bits.
inline int mkdir(const char* ruta, int /*modo*/) { return ::_mkdir(ruta); }
inline int setenv(const char* nombre, const char* valor, int reemplaza) {
  if (!reemplaza && std::getenv(nombre) != nullptr) return 0;
  return ::_putenv_s(nombre, valor) == 0 ? 0 : -1;
}
inline int unsetenv(const char* nombre) { return ::_putenv_s(nombre, "") == 0 ? 0 : -1; }
inline std::tm* localtime_r(const std::time_t* t, std::tm* local) {
  return ::localtime_s(local, t) == 0 ? local : nullptr;
}
inline std::tm* gmtime_r(const std::time_t* t, std::tm* utc) {
  return ::gmtime_s(utc, t) == 0 ? utc : nullptr;
}
inline ssize_t pread(int fd, void* buf, size_t n, int64_t desde) {
  return static_cast<ssize_t>(zev::so::LeeEn(fd, buf, n, static_cast<uint64_t>(desde)));
}
inline ssize_t pwrite(int fd, const void* buf, size_t n, int64_t en) {
  return static_cast<ssize_t>(zev::so::EscribeEn(fd, buf, n, static_cast<uint64_t>(en)));
}
inline int ftruncate(int fd, int64_t largo) { return zev::so::Trunca(fd, static_cast<uint64_t>(largo)); }
inline int fsync(int fd) { return zev::so::SincronizaTodo(fd); }
#endif

// A case that needs what only a POSIX system has: on Windows it is built as
// a case that skips with `motivo`, so that the listing still shows it (the
// file includes gtest).
#define ZEV_SOLO_POSIX(suite, caso, motivo) \
  TEST(suite, caso) { GTEST_SKIP() << "POSIX only: " << motivo; }
#define ZEV_SOLO_POSIX_F(fixture, caso, motivo) \
  TEST_F(fixture, caso) { GTEST_SKIP() << "POSIX only: " << motivo; }
