// Files that take their name only when whole, and scratch files that never
// have one: the one way the program and the key tools make a file.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "comun/rutas.h"

namespace zev {

// A hidden name in `carpeta` that no file is likely to have, new at every
// call: ".zev-<12 hexadecimal digits>.tmp".
std::string RutaOculta(const std::string& carpeta);

// Writes all n bytes; false, with errno set, on error.
using so::EscribeTodo;

// A new read-write file without a name in `dir`, gone when it is closed or
// the process ends: O_TMPFILE, or where the file system has none a hidden
// file made with O_EXCL and unlinked at once (a process killed in between
// leaves it empty). A hidden file that cannot be unlinked is closed and
// fails: -1 with errno on failure, never a file that has a name.
int CreaSinNombre(const std::string& dir, const LlamadasArchivo& llamadas = LlamadasDirectas());

// Writes whole files' data to the disk (fdatasync) on a thread of its own,
// one after another in the order they are handed in, while the caller goes
// on: ArchivoNuevo::AlDisco hands one in, Publica waits for it. The thread
// starts with the first file; where it cannot start, Entrega hands back
// nothing and each file is synced when it is named.
class Sincronizador {
 public:
  // One file's sync, owned together by the Sincronizador and the file that
  // waits for it: either may go first.
  class Pedido {
   public:
    // Waits for the sync and gives what it returned, errno set as it left
    // it; a sync dropped by a Sincronizador that stopped gives -1 with
    // ECANCELED.
    int Espera();

   private:
    friend class Sincronizador;
    void Termina(int resultado, int error);

    std::mutex mutex_;
    std::condition_variable cambio_;
    bool hecho_ = false;
    int resultado_ = 0;
    int error_ = 0;
    int fd_ = -1;  // a descriptor of the file's own, closed once synced or dropped
  };

  explicit Sincronizador(const LlamadasArchivo& llamadas = LlamadasDirectas()) : llamadas_(&llamadas) {}
  // Stops without syncing what is still to sync: the sync in progress
  // finishes, those not started are dropped (their descriptors closed), and
  // the thread ends.
  ~Sincronizador();
  Sincronizador(const Sincronizador&) = delete;
  Sincronizador& operator=(const Sincronizador&) = delete;

  // Syncs the file `fd` (through a descriptor of its own) after those handed
  // in before; null where it cannot (no descriptor, no thread).
  std::shared_ptr<Pedido> Entrega(int fd);

 private:
  void Trabaja();

  const LlamadasArchivo* llamadas_;  // Sincroniza and Cierra
  std::mutex mutex_;
  std::condition_variable cambio_;
  std::deque<std::shared_ptr<Pedido>> cola_;
  bool termina_ = false;
  bool sinHilo_ = false;  // its thread could not start
  std::thread hilo_;
};

// A file being written that takes its name only when complete. It is made
// without a name in the folder of `destino` (O_TMPFILE), or where the file
// system has none under a hidden name there (RutaOculta); until Publica
// nothing is seen at `destino`, and a process killed meanwhile leaves
// nothing (with O_TMPFILE) or a hidden file.
class ArchivoNuevo {
 public:
  explicit ArchivoNuevo(std::string destino, const LlamadasArchivo& llamadas = LlamadasDirectas());
  // Discards the file unless it was published.
  ~ArchivoNuevo();
  ArchivoNuevo(const ArchivoNuevo&) = delete;
  ArchivoNuevo& operator=(const ArchivoNuevo&) = delete;

  int Fd() const { return fd_; }        // -1 when it could not be made
  int Error() const { return error_; }  // errno of the failure, 0 if none

  // Publica writes the file's data to the disk first (fdatasync), so that
  // a power cut cannot leave it empty or partial under its name. With a
  // Sincronizador the file, which must be whole, is handed to it now and
  // Publica waits for its sync; a sync the Sincronizador dropped as it
  // stopped fails Publica (ECANCELED).
  void AlDisco(Sincronizador* sincronizador = nullptr);

  // Closes the file and gives it the name `destino`, replacing a file (or a
  // link) of that name, never a folder, a device, a pipe or a socket
  // (EISDIR, EEXIST), however late it took the name. An unnamed file takes
  // the name once the file it replaces is gone; an unnamed file that the
  // file system will not link is copied to a hidden file first. False, with
  // Error() set, on failure: nothing of the new file is left, and the file
  // it would replace stays, except where the link itself fails once that
  // file is removed (no room for the entry, a quota, an I/O error): then
  // neither is left.
  bool Publica();

 private:
  void Descarta();
  bool Enlaza();
  bool CopiaAOculto();

  std::string destino_;
  const LlamadasArchivo* llamadas_;
  std::string oculto_;  // the name it has before Publica renames it, if any
  int fd_ = -1;
  int error_ = 0;
  bool alDisco_ = false;
  std::shared_ptr<Sincronizador::Pedido> pedido_;  // its sync, handed to a Sincronizador
};

}  // namespace zev
