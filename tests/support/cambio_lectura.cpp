/*
 * Makes reads of one file go wrong on purpose. LectorVigilado runs a hook before each direct read.
 * CambioEnLectura uses that hook to count reads of the file at ruta_, to write to the file just
 * before read n and, if deshace_ is set, to undo the write before read n+1. CeroEnLectura makes
 * read n of that file return 0 or fail with error_. Escribe builds the writers that do the
 * changing.
 */
#include "tests/support/cambio_lectura.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/so/archivos.h"
#include "tests/support/posix.h"

namespace zev::test {

// The descriptor and the path name the same file when their device and inode match (on Windows,
// their volume and index). A lookup that fails counts as a different file.
bool DeLaRuta(int fd, const std::string& ruta) {
#ifndef _WIN32
  struct stat a {};
  struct stat b {};
  return ::fstat(fd, &a) == 0 && ::stat(ruta.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
#else
  // MinGW's stat tells no file index: the seam's identity.
  so::Ficha leido, f;
  return so::FichaDe(fd, leido) == 0 && so::FichaEn(ruta.c_str(), f, true) == 0 &&
         leido.volumen == f.volumen && leido.indice == f.indice;
#endif
}

ssize_t LectorVigilado::LeeEn(int fd, void* buf, size_t n, uint64_t desde) const {
  antes_(fd);
  return LectorDirecto().LeeEn(fd, buf, n, desde);
}

CambioEnLectura::CambioEnLectura(const std::string& ruta, int n, std::function<void(int fd)> cambia,
                                 std::function<void(int fd)> deshace)
    : LectorVigilado([this](int fd) { AntesDeLeer(fd); }),
      ruta_(ruta),
      n_(n),
      cambia_(std::move(cambia)),
      deshace_(std::move(deshace)) {}

void CambioEnLectura::AntesDeLeer(int fd) {
#ifndef _WIN32
  struct stat leido {
  }, st{};
  if (::fstat(fd, &leido) != 0 || ::stat(ruta_.c_str(), &st) != 0 || leido.st_dev != st.st_dev ||
      leido.st_ino != st.st_ino)
    return;
#else
  if (!DeLaRuta(fd, ruta_)) return;
#endif
  std::lock_guard<std::mutex> l(m_);
  // The count is kept under m_, so threads that read at once each get their own number. With n_ =
  // 2, read 2 changes the file, read 3 undoes the change if deshace_ is set, and every other read
  // is left alone.
  const int k = ++lecturas_;
  const bool cambia = k == n_;
  if (!cambia && !(k == n_ + 1 && deshace_)) return;
  if (cambia) {
    lector_ = std::this_thread::get_id();
  } else if (lector_ != std::this_thread::get_id()) {
    // Read n, on another thread, may not be made yet: it is given the time
    // to be made before the file is put back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
#ifdef _WIN32
  std::error_code ec;
  const auto modificado = std::filesystem::last_write_time(ruta_, ec);
  ASSERT_FALSE(ec) << ruta_;
#endif
  const int w = ::open(ruta_.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(w, 0) << ruta_;
  (cambia ? cambia_ : deshace_)(w);
  ::close(w);
#ifndef _WIN32
  // The access and modification times read before the write are put back, so the change leaves no
  // trace in the file's times.
  const timespec tiempos[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, ruta_.c_str(), tiempos, 0), 0);
#else
  std::filesystem::last_write_time(ruta_, modificado, ec);
  ASSERT_FALSE(ec) << ruta_;
#endif
  if (cambia) hecho_ = true;
}

ssize_t CeroEnLectura::LeeEn(int fd, void* buf, size_t n, uint64_t desde) const {
#ifndef _WIN32
  struct stat leido {
  }, st{};
  const bool suyo = ::fstat(fd, &leido) == 0 && ::stat(ruta_.c_str(), &st) == 0 &&
                    leido.st_dev == st.st_dev && leido.st_ino == st.st_ino;
#else
  const bool suyo = DeLaRuta(fd, ruta_);
#endif
  // Reads of other files are not counted. Read n looks like end of file when error_ is 0;
  // otherwise it returns -1 with errno set to error_.
  if (suyo && ++lecturas_ == n_) {
    if (error_ == 0) return 0;
    errno = error_;
    return -1;
  }
  return LectorDirecto().LeeEn(fd, buf, n, desde);
}

std::function<void(int fd)> Escribe(std::string bytes, long desde, bool corta) {
  return [bytes = std::move(bytes), desde, corta](int fd) {
    // pwrite writes at `desde` without moving the descriptor's offset. With `corta`, the file then
    // ends right after the bytes written.
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), desde), static_cast<ssize_t>(bytes.size()));
    if (corta) {
      ASSERT_EQ(::ftruncate(fd, desde + static_cast<off_t>(bytes.size())), 0);
    }
  };
}

}  // namespace zev::test
