// One Berkeley DB btree file, as both key tools use it: created if missing,
// no environment, keys and data as raw bytes. The tools fill it in key
// order, so a small cache holds the pages being written.
#pragma once
#include <db.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comun/rutas.h"
#include "keycheck/common/segundo_plano.h"

namespace zev::keycheck {

// Where Berkeley DB's own messages go: what a handle's error method reports
// (BaseDatos::Abrir, Informa) and the library's failures inside a call
// ("BDB0137 write: ...", in English). Standard error unless a tool asks
// otherwise; null drops them: every failure they tell comes back as a
// result with its cause, which the caller tells in its own words.
void ImprimeMensajesDeBase(std::FILE* destino);

class BaseDatos {
 public:
  BaseDatos() = default;
  ~BaseDatos();
  BaseDatos(const BaseDatos&) = delete;
  BaseDatos& operator=(const BaseDatos&) = delete;

  // Creates the handle (db_create) for a database filled from about `datos`
  // bytes of input; 0 or the library's error code.
  int Crear(uint64_t datos);
  // Makes the database `n` named (zev::QueNombra, as the tool started) and
  // opens it as a btree, mode 0664: where zev::PuedeSerBase allows (a
  // regular file or nothing, through its links, which stay: the file they
  // name is the database), and where nothing stands now, the earlier one
  // removed (zev::BorraSiguiendoEnlaces): what came there since (a FIFO, a
  // file of someone else's) stays and fails it. A failure is reported
  // through the handle's error method (naming `archivo`, the path as the
  // tool was given it) and returned, and leaves no provisional file
  // (NombreProvisional) behind.
  int Abrir(const std::string& archivo, const Nombrado& n);
  // The database made by Abrir, with its identity (kNada before): what a
  // run that fails removes (BorraBase).
  const Nombrado& Hecha() const { return hecha_; }
  // Stores (clave, dato) unless the key exists: 0, DB_KEYEXIST or an error.
  int Poner(std::string_view clave, std::string_view dato);
  // Writes what the cache holds and closes the handle; 0 or the close
  // error. A closed handle closes as 0.
  int Cerrar();
  // Reports through the handle's error method ("DB->put", a file name ...).
  void Informa(int codigo, const char* texto);

 private:
  friend class Cargador;
  DB* db_ = nullptr;
  Nombrado hecha_;
};

// The name under which the library makes a new database until it is set
// up: "__db." before the file name, in the same folder. A failed write can
// leave it, and while it exists a new database of that name cannot be made.
std::string NombreProvisional(const std::string& archivo);

// Removes a database file and its provisional name: the regular file `n`
// named, if that file still stands at its path (its links stay), and a
// file or link at the provisional name in its folder; nothing else, and
// nothing at all where no database could be made (zev::PuedeSerBase).
void BorraBase(const Nombrado& n);

// Closes and removes the database it made, and its provisional name, when
// the object goes, unless Conserva was called: a failed run leaves no
// database.
class DescartaBase {
 public:
  explicit DescartaBase(BaseDatos& db) : db_(db) {}
  ~DescartaBase() {
    if (conservar_) return;
    db_.Cerrar();
    if (db_.Hecha().clase == Nombrado::Clase::kArchivo) BorraBase(db_.Hecha());
  }
  DescartaBase(const DescartaBase&) = delete;
  DescartaBase& operator=(const DescartaBase&) = delete;
  void Conserva() { conservar_ = true; }

 private:
  BaseDatos& db_;
  bool conservar_ = false;
};

// Puts records into a database thousands at a time (one bulk put per
// buffer), on another thread while the next buffer fills. Keys must be new:
// the tools put each key once, in key order. The database handle is the
// loader's until Vacia returns.
class Cargador {
 public:
  explicit Cargador(BaseDatos& db);
  ~Cargador();
  Cargador(const Cargador&) = delete;
  Cargador& operator=(const Cargador&) = delete;

  // 0, or a put error (already reported through the handle). A thread
  // that cannot be made raises HiloNoIniciado.
  int Pon(std::string_view clave, std::string_view dato);
  // Puts what is buffered and waits for it, the thread ended; 0 or the
  // first error.
  int Vacia();

 private:
  struct Lote {
    std::unique_ptr<char[]> buf;  // kLote bytes, touched only as they fill
    DBT dbt{};
    void* pos = nullptr;
    size_t cuenta = 0;
  };
  void Inicia(Lote& l);
  // One bulk put of the buffer; 0 or its error (reported).
  int PonLote(Lote& l);
  int Entrega();

  BaseDatos& db_;
  Lote lotes_[2];
  int activo_ = 0;
  SegundoPlano poniendo_;
};

}  // namespace zev::keycheck
