// Feeds the bytes of an open file to another reader through a pipe: a child
// program's standard input, or a library that opens a path in this process.
#pragma once
#include <atomic>
#include <exception>
#include <string>
#include <thread>

#include "platform/archivos.h"
#include "platform/cifrado.h"

namespace zev {

class Alimentador {
 public:
  // Makes a pipe (close-on-exec at both ends) and starts a thread that reads
  // `fd` from offset 0 to its end in large pieces through `lector`, tags
  // each piece and writes it to the pipe, then closes the write end; a file
  // that fits in the pipe is put in it here, with no thread. `fd`
  // stays open and its position untouched; `ruta` names it in errors. A pipe
  // or thread that cannot be made raises RuntimeError naming `ruta`.
  Alimentador(int fd, std::string ruta, const Lector& lector = LectorDirecto());
  // As Termina, swallowing its errors.
  ~Alimentador();
  Alimentador(const Alimentador&) = delete;
  Alimentador& operator=(const Alimentador&) = delete;

  // The read end, for a child's standard input.
  int Lectura() const { return lectura_; }
  // A path of the read end (so::RutaDeDescriptor), for a library that opens
  // a path.
  std::string RutaLectura() const;

  struct Fin {
    bool completo;  // the whole file went into the pipe and the reader took it all
    Marca marca;    // tag of the bytes that went into it
  };
  // Once the reader is done: closes the read end held here (a reader that
  // stopped early makes the next write fail: the feeding ends, it never
  // hangs), waits for the thread and tells what went. A read error of the
  // file raises its file error naming `ruta`; any other error of the thread
  // is raised here too.
  Fin Termina();

 private:
  bool DeUnaVez();
  void Alimenta();

  const int fd_;
  const std::string ruta_;
  const Lector& lector_;
  int lectura_ = -1;
  int escritura_ = -1;  // owned by the thread once it runs
  std::thread hilo_;
  bool completo_ = false;
  std::atomic<bool> escrito_{false};  // every byte of the file is in the pipe
  Marca marca_;
  std::exception_ptr error_;
};

}  // namespace zev
