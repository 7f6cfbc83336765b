#include "keycheck/common/basedatos.h"

#include <cerrno>
#include <cstring>

namespace zev::keycheck {

namespace {
// The library's default cache (256 KB) thrashes on files of millions of keys.
constexpr u_int32_t kCache = 128u * 1024u * 1024u;
// A database item's size is 32-bit.
constexpr size_t kMaxItem = 0xFFFFFFFFu;
// The library's own order (bytes, shorter first), compared with memcmp
// rather than byte by byte: keys of one file share long prefixes.
int ComparaBytes(DB*, const DBT* a, const DBT* b) {
  size_t n = a->size < b->size ? a->size : b->size;
  int c = n == 0 ? 0 : std::memcmp(a->data, b->data, n);
  if (c != 0) return c;
  return a->size < b->size ? -1 : a->size > b->size ? 1 : 0;
}
}  // namespace

BaseDatos::~BaseDatos() { Cerrar(); }

int BaseDatos::Crear() {
  Cerrar();
  int r = db_create(&db_, nullptr, 0);
  if (r != 0) {
    db_ = nullptr;
    return r;
  }
  db_->set_cachesize(db_, 0, kCache, 1);
  db_->set_bt_compare(db_, ComparaBytes);
  return 0;
}

int BaseDatos::Abrir(const std::string& archivo) {
  int r = db_->open(db_, nullptr, archivo.c_str(), nullptr, DB_BTREE, DB_CREATE, 0664);
  if (r != 0) db_->err(db_, r, "%s", archivo.c_str());
  return r;
}

DBT BaseDatos::Dbt(std::string_view s) {
  DBT d{};
  d.data = const_cast<char*>(s.data());
  d.size = static_cast<u_int32_t>(s.size());
  return d;
}

int BaseDatos::Poner(std::string_view clave, std::string_view dato) {
  if (clave.size() > kMaxItem || dato.size() > kMaxItem) return EINVAL;
  DBT k = Dbt(clave);
  DBT d = Dbt(dato);
  return db_->put(db_, nullptr, &k, &d, DB_NOOVERWRITE);
}

int BaseDatos::Busca(std::string_view clave) {
  if (clave.size() > kMaxItem) return EINVAL;
  DBT k = Dbt(clave);
  DBT d{};
  d.flags = DB_DBT_PARTIAL;  // only whether it is there: no data copied
  return db_->get(db_, nullptr, &k, &d, 0);
}

int BaseDatos::Cerrar() {
  if (db_ == nullptr) return 0;
  int r = db_->close(db_, 0);
  db_ = nullptr;
  return r;
}

void BaseDatos::Informa(int codigo, const char* texto) { db_->err(db_, codigo, "%s", texto); }

}  // namespace zev::keycheck
