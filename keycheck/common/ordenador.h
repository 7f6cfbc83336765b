// Records (key, data, number) handed back in key order, the btree's order
// (bytes, a shorter key first), and within one key in the order they were
// added. They are sorted in memory within a budget; past it, sorted runs go
// to a temporary file beside the databases and are merged, as they pile up
// and at the end. The temporary file is unlinked as soon as it is made, so
// no way out of the program can leave it behind; what the merge has read of
// it goes back to the file system as the merge goes on, so that the runs
// and what is filled from the merge need together little more disk than
// what is filled. Long records cost no more memory than short ones: a
// record that a batch has no room left for starts the next batch, one
// larger than the write buffer is written as it is, and the data of one
// larger than a run's read buffer stays in the run until it is handed out
// or merged, read then into one buffer of the sort's own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keycheck/common/segundo_plano.h"

namespace zev::keycheck {

struct Registro {
  std::string_view clave;
  std::string_view dato;
  uint64_t numero = 0;
};

// Memory one sort may hold, in bytes: 64 MB, or the value of the environment
// variable ZEV_KEYCHECK_MEMORIA. Only the tests and the benchmarks set it
// (the tests to a few kilobytes, so that small files go through the
// temporary runs and the merge). The batches being filled and written take
// the budget; the merge's read buffers share the half the batches leave
// free, each of at least 4 KiB (256 KiB for 64 runs, whatever the budget).
// Runs are merged as they are written, 64 of one level into one of the
// next, so that however long the input, at most 63 runs of each level are
// held: the memory does not grow with the input at any budget, and the
// budget has no floor (a small one costs time only). dqvexe as a whole
// stays within the budget, its sixteenth and a fixed base of 14 MB
// (keycheck/dqvexe/dqvexe.cpp); RovCheckData within the budget and a fixed
// base of 26 MB (keycheck/rovelink/rovelink.h).
size_t PresupuestoOrden();

class Ordenador {
 public:
  // What is done with a record that a run leaves out.
  using Descarte = std::function<void(const Registro&)>;

  // Temporary files are made in `directorio` ("" for the current one). With
  // `descarte`, a caller that needs only the first record of each key: a
  // record whose key the run being written holds already is not written but
  // handed to `descarte` (on the thread that writes the run; the records are
  // handed out only after every run is written). The records still handed out are
  // the first of their key in every run, so the first of each key overall
  // is always among them.
  Ordenador(std::string directorio, size_t presupuesto, Descarte descarte = nullptr);
  ~Ordenador();
  Ordenador(const Ordenador&) = delete;
  Ordenador& operator=(const Ordenador&) = delete;

  // Adds a record whose data is `dato` followed by `sufijo`. False on a
  // failure (Error()).
  bool Agrega(std::string_view clave, std::string_view dato, std::string_view sufijo, uint64_t numero);
  // Ends the adding, and the thread that wrote the runs; then Siguiente
  // hands the records out. With `liberar`, records still in memory join the
  // temporary file when it holds runs already, so that another sort can use
  // the memory. A thread that cannot be made raises HiloNoIniciado, from
  // Agrega or Termina.
  bool Termina(bool liberar = false);
  // The next record in order; false at the end or on a failure (Error()).
  // The views stay valid until the next call.
  bool Siguiente(Registro& r);
  // 0, or the errno of the first failure (the temporary file, memory, an
  // item larger than 4 GB).
  int Error() const { return error_; }
  // Directory of the temporary file, for messages.
  const std::string& Directorio() const { return directorio_; }

  class Lote;
  class ArchivoCorridas;
  class Fuente;
  class Mezclador;

 private:
  // A sorted run: where it lies in the temporary file, and bytes every key
  // of it starts with.
  struct Corrida {
    uint64_t inicio;
    uint64_t fin;
    std::string comun;
    unsigned nivel;  // merges it went through as the input was read
  };
  class EnMemoria;
  class DeArchivo;

  bool Despacha();
  int Vuelca(Lote& lote);
  int Compacta(Lote& lote);
  int MezclaUltimas(size_t n);
  bool Reduce(size_t vias);
  size_t TamanoEscritura() const;
  size_t TamanoLectura(size_t vias) const;
  bool Falla(int error);

  std::string directorio_;
  size_t presupuesto_;
  Descarte descarte_;
  int error_ = 0;
  bool terminado_ = false;

  // Records come into `activo_`; a full batch is sorted and written as a
  // run by `volcador_` while the next one fills.
  std::unique_ptr<Lote> activo_;
  std::unique_ptr<Lote> enVolcado_;
  SegundoPlano volcador_;

  // Sorted runs in the temporary file, in the order they were written.
  std::unique_ptr<ArchivoCorridas> temporal_;
  std::vector<Corrida> corridas_;

  // The final merge.
  std::vector<std::unique_ptr<Fuente>> fuentes_;
  std::unique_ptr<Mezclador> mezclador_;
  // The data of the record being handed out or merged, where it is larger
  // than a run's read buffer.
  std::vector<char> grande_;
};

}  // namespace zev::keycheck
