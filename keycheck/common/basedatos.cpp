#include "keycheck/common/basedatos.h"

#include <cerrno>
#include <cstdlib>

namespace zev::keycheck {

namespace {
// The library's default cache (256 KB) thrashes on files of millions of keys.
constexpr u_int32_t kCache = 256u * 1024u * 1024u;
// A database item's size is 32-bit.
constexpr size_t kMaxItem = 0xFFFFFFFFu;
}  // namespace

BaseDatos::~BaseDatos() { Cerrar(); }

int BaseDatos::Crear() {
  Cerrar();
  int r = db_create(&db_, nullptr, 0);
  if (r != 0) {
    db_ = nullptr;
    return r;
  }
  { const char* c = getenv("KC_CACHE"); const char* pg = getenv("KC_PAGE");
    db_->set_cachesize(db_, 0, c ? atoi(c) * 1024u * 1024u : kCache, 1);
    if (pg) db_->set_pagesize(db_, atoi(pg) * 1024u); }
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
