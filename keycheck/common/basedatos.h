// One Berkeley DB btree file, as both key tools use it: created if missing,
// no environment, keys and data as raw bytes.
#pragma once
#include <db.h>

#include <string>
#include <string_view>

namespace zev::keycheck {

class BaseDatos {
 public:
  BaseDatos() = default;
  ~BaseDatos();
  BaseDatos(const BaseDatos&) = delete;
  BaseDatos& operator=(const BaseDatos&) = delete;

  // Creates the handle (db_create); 0 or the library's error code.
  int Crear();
  // Opens `archivo` as a btree, creating it with mode 0664. A failure is
  // reported through the handle's error method and returned.
  int Abrir(const std::string& archivo);
  // Stores (clave, dato) unless the key exists: 0, DB_KEYEXIST or an error.
  int Poner(std::string_view clave, std::string_view dato);
  // 0 when the key is stored, DB_NOTFOUND when not, otherwise an error.
  int Busca(std::string_view clave);
  // Calls f(clave, dato) for every record in key order; f returns false to
  // stop. 0 at the end of the walk, -1 when f stopped it, or a cursor error.
  template <class F>
  int Recorre(F&& f);
  // Closes the handle; 0 or the close error. A closed handle closes as 0.
  int Cerrar();
  // Reports through the handle's error method ("DB->put", a file name ...).
  void Informa(int codigo, const char* texto);

 private:
  static DBT Dbt(std::string_view s);
  DB* db_ = nullptr;
};

template <class F>
int BaseDatos::Recorre(F&& f) {
  DBC* cursor = nullptr;
  int r = db_->cursor(db_, nullptr, &cursor, 0);
  if (r != 0) return r;
  DBT clave{};
  DBT dato{};
  while ((r = cursor->get(cursor, &clave, &dato, DB_NEXT)) == 0) {
    if (!f(std::string_view(static_cast<const char*>(clave.data), clave.size),
           std::string_view(static_cast<const char*>(dato.data), dato.size))) {
      r = -1;
      break;
    }
  }
  if (r == DB_NOTFOUND) r = 0;
  int rc = cursor->close(cursor);
  return r != 0 ? r : rc;
}

}  // namespace zev::keycheck
