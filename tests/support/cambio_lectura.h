// Readers for tests, handed in where a program reads a file: one that runs
// a function before every read, one that changes a file at its n-th read,
// and ones that read nothing or fail at the n-th read.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/archivos.h"

namespace zev::test {

// Reads as the direct reader does, calling antes(fd) first, on the thread
// that reads.
class LectorVigilado : public Lector {
 public:
  explicit LectorVigilado(std::function<void(int fd)> antes) : antes_(std::move(antes)) {}
  ssize_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) const override;

 private:
  std::function<void(int fd)> antes_;
};

// Changes a file while a program reads it through this reader: at the n-th
// read of the file, by any thread, before that read is made. The file is
// changed in place and its modification time put back, so that its name,
// inode and times say nothing of the change. Reads of other files go by
// untouched. A test hands it to what reads: the Entorno of a whole run
// (`env.lector`), an ArchivoDelRun, or the function under test.
class CambioEnLectura : public LectorVigilado {
 public:
  // `cambia` gets the file open for writing. A file that does not exist yet
  // is followed by its name: its reads count from when it appears. With
  // `deshace`, the read after the n-th (n + 1) finds the file as `deshace`
  // leaves it: a change that lasts one read.
  CambioEnLectura(const std::string& ruta, int n, std::function<void(int fd)> cambia,
                  std::function<void(int fd)> deshace = nullptr);
  CambioEnLectura(const CambioEnLectura&) = delete;
  CambioEnLectura& operator=(const CambioEnLectura&) = delete;

  int Lecturas() const { return lecturas_; }  // reads of the file so far
  bool Hecho() const { return hecho_; }

 private:
  void AntesDeLeer(int fd);

  std::string ruta_;
  int n_;
  std::function<void(int)> cambia_, deshace_;
  std::mutex m_;
  std::thread::id lector_;  // of the n-th read
  std::atomic<int> lecturas_{0};
  std::atomic<bool> hecho_{false};
};

// Reads as the direct reader does but for the n-th read of the file at
// `ruta` (by any thread, counted from 1), which reads nothing, as a read of
// the file emptied for that read alone and put back at once would.
class CeroEnLectura : public Lector {
 public:
  CeroEnLectura(const std::string& ruta, int n) : CeroEnLectura(ruta, n, 0) {}
  ssize_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) const override;

  int Lecturas() const { return lecturas_; }  // reads of the file so far
  bool Hecho() const { return lecturas_ >= n_; }

 protected:
  // With `error`, the n-th read fails with it instead.
  CeroEnLectura(const std::string& ruta, int n, int error) : ruta_(ruta), n_(n), error_(error) {}

 private:
  std::string ruta_;
  int n_;
  int error_;
  mutable std::atomic<int> lecturas_{0};
};

// The same, but the n-th read fails with `error`, as a read of a damaged
// disk does (EIO).
class FallaEnLectura : public CeroEnLectura {
 public:
  FallaEnLectura(const std::string& ruta, int n, int error) : CeroEnLectura(ruta, n, error) {}
};

// Whether `fd` has open the file that is at `ruta` now (its device and
// inode, or volume and file index).
bool DeLaRuta(int fd, const std::string& ruta);

// A `cambia` that writes `bytes` at `desde`; a file that was longer than
// `desde` + `bytes` keeps its tail unless `corta`.
std::function<void(int fd)> Escribe(std::string bytes, long desde = 0, bool corta = false);

}  // namespace zev::test
