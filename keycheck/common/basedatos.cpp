#include "keycheck/common/basedatos.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "comun/rutas.h"
#include "keycheck/common/sigpipe.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/archivos.h"

namespace zev::keycheck {

namespace {
// Pages being filled and the path down to them; the tools insert in key order.
constexpr u_int32_t kCache = 4u * 1024u * 1024u;
// Large pages make a large database filled in key order smaller and faster
// to fill; a small one takes the file system's usual page, so that its few
// pages stay small.
constexpr u_int32_t kPagina = 64u * 1024u;
constexpr u_int32_t kPaginaPequena = 4u * 1024u;
constexpr uint64_t kDatosGrandes = uint64_t{16} << 20;
constexpr size_t kLote = size_t{1} << 20;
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
// The databases are scratch files their caller deletes: closing writes
// every page to the file, but forcing the pages to the disk buys nothing.
// The library calls this instead of fsync (for the whole process).
int SinSincronizar(int) { return 0; }
// The database the library has just made at `ruta`, with its identity, for
// its removal: nothing (kNada) where it is not proven.
Nombrado Identidad(DB* db, const std::string& ruta) {
#ifndef _WIN32
  // The file the library has open.
  int fd = -1;
  if (db->fd(db, &fd) == 0) return NombraArchivo(fd, ruta);
  return Nombrado();
#else
  // The library works with handles of its own there (DB->fd gives 0, the
  // standard input): the file at `ruta`, once proven the one it made by the
  // file index that begins the file ID it stored as it made it.
  u_int8_t id[DB_FILE_ID_LEN] = {};
  DB_MPOOLFILE* mpf = db->get_mpf(db);
  if (mpf == nullptr || mpf->get_fileid(mpf, id) != 0) return Nombrado();
  const int fd = so::Abre(ruta.c_str(), so::kLectura);
  if (fd < 0) return Nombrado();
  Nombrado n = NombraArchivo(fd, ruta);
  so::Cierra(fd);
  uint32_t bajo = 0;
  uint32_t alto = 0;
  std::memcpy(&bajo, id, sizeof bajo);
  std::memcpy(&alto, id + sizeof bajo, sizeof alto);
  if (n.error != 0 || n.nodo != ((uint64_t{alto} << 32) | bajo)) return Nombrado();
  return n;
#endif
}
std::atomic<std::FILE*> destinoMensajes{stderr};
// The library's messages, as it prints them itself, each under
// RetieneSigpipe (a standard error whose reader is gone ends no one); or
// dropped (ImprimeMensajesDeBase).
void Imprime(const DB_ENV*, const char* prefijo, const char* mensaje) {
  std::FILE* f = destinoMensajes.load(std::memory_order_relaxed);
  if (f == nullptr) return;
  if (prefijo != nullptr)
    Avisa(f, "%s: %s\n", prefijo, mensaje);
  else
    Avisa(f, "%s\n", mensaje);
}
}  // namespace

void ImprimeMensajesDeBase(std::FILE* destino) { destinoMensajes.store(destino, std::memory_order_relaxed); }

BaseDatos::~BaseDatos() { Cerrar(); }

int BaseDatos::Crear(uint64_t datos) {
  static std::once_flag una;
  std::call_once(una, [] { db_env_set_func_fsync(SinSincronizar); });
  Cerrar();
  int r = db_create(&db_, nullptr, 0);
  if (r != 0) {
    db_ = nullptr;
    return r;
  }
  db_->set_errcall(db_, Imprime);  // before anything it may report
  db_->set_cachesize(db_, 0, kCache, 1);
  db_->set_pagesize(db_, datos >= kDatosGrandes ? kPagina : kPaginaPequena);
  db_->set_bt_compare(db_, ComparaBytes);
  return 0;
}

int BaseDatos::Abrir(const std::string& archivo, const Nombrado& n) {
  // The file a link names, in that file's folder, where the library makes
  // it under a provisional name and renames it: the link stays. Made anew:
  // what stands there now is no earlier database, which went.
  hecha_ = Nombrado();
  int r = PuedeSerBase(n) ? 0 : n.error != 0 ? n.error : EEXIST;
  if (const EnRuta hay = QueHayEn(n.ruta); r == 0 && hay != EnRuta::kNada && hay != EnRuta::kFalla)
    r = EEXIST;
  if (r != 0) {
    db_->err(db_, r, "%s", archivo.c_str());
    return r;
  }
  // The library opens files by the system's narrow names.
  std::string estrecha;
  if (r = so::RutaEstrecha(n.ruta, estrecha); r != 0) {
    db_->err(db_, r, "%s", archivo.c_str());
    return r;
  }
  // One left by a run that was killed while creating would make the library
  // wait for ever for its maker; anything but a file or a link there stays,
  // and so the database is not made.
  const std::string provisional = NombreProvisional(n.ruta);
  switch (BorraSinSeguirEnlaces(provisional)) {
    case Quitada::kQuitada:
    case Quitada::kNoHabia:
      break;
    case Quitada::kNoEsArchivo:
      errno = EEXIST;
      [[fallthrough]];
    case Quitada::kFallo: {
      r = errno;
      db_->err(db_, r, "%s", provisional.c_str());
      return r;
    }
  }
  r = db_->open(db_, nullptr, estrecha.c_str(), nullptr, DB_BTREE, DB_CREATE, 0664);
  if (r != 0) {
    db_->err(db_, r, "%s", archivo.c_str());
    BorraSinSeguirEnlaces(provisional);
    return r;
  }
  hecha_ = Identidad(db_, n.ruta);
  return 0;
}

int BaseDatos::Poner(std::string_view clave, std::string_view dato) {
  if (clave.size() > kMaxItem || dato.size() > kMaxItem) return EINVAL;
  DBT k{};
  k.data = const_cast<char*>(clave.data());
  k.size = static_cast<u_int32_t>(clave.size());
  DBT d{};
  d.data = const_cast<char*>(dato.data());
  d.size = static_cast<u_int32_t>(dato.size());
  return db_->put(db_, nullptr, &k, &d, DB_NOOVERWRITE);
}

int BaseDatos::Cerrar() {
  if (db_ == nullptr) return 0;
  int r = db_->close(db_, 0);
  db_ = nullptr;
  return r;
}

void BaseDatos::Informa(int codigo, const char* texto) { db_->err(db_, codigo, "%s", texto); }

std::string NombreProvisional(const std::string& archivo) {
  const size_t barra = UltimoSeparador(archivo);
  const size_t nombre = barra == std::string::npos ? 0 : barra + 1;
  return archivo.substr(0, nombre) + "__db." + archivo.substr(nombre);
}

void BorraBase(const Nombrado& n) {
  if (!PuedeSerBase(n)) return;
  BorraSiguiendoEnlaces(n);
  BorraSinSeguirEnlaces(NombreProvisional(n.ruta));
}

Cargador::Cargador(BaseDatos& db) : db_(db) {
  for (Lote& l : lotes_) {
    l.buf.reset(new char[kLote]);
    Inicia(l);
  }
}

Cargador::~Cargador() { poniendo_.Aguarda(); }

void Cargador::Inicia(Lote& l) {
  l.dbt = DBT{};
  l.dbt.data = l.buf.get();
  l.dbt.ulen = static_cast<u_int32_t>(kLote);
  l.dbt.flags = DB_DBT_USERMEM;
  DB_MULTIPLE_WRITE_INIT(l.pos, &l.dbt);
  l.cuenta = 0;
}

int Cargador::PonLote(Lote& l) {
  DB* db = db_.db_;
  const int r = db->put(db, nullptr, &l.dbt, nullptr, DB_MULTIPLE_KEY);
  if (r != 0) db_.Informa(r, "DB->put");
  return r;
}

// Hands the filling buffer to the loading thread and starts the other one.
int Cargador::Entrega() {
  Lote& l = lotes_[activo_];
  if (l.cuenta == 0) return 0;
  int e = poniendo_.Lanza([this, &l] { return PonLote(l); });
  if (e != 0) return e;
  activo_ ^= 1;
  // Lanza waited for the job that used this one.
  Inicia(lotes_[activo_]);
  return 0;
}

int Cargador::Pon(std::string_view clave, std::string_view dato) {
  if (clave.size() + dato.size() < kLote) {
    for (int intento = 0; intento < 2; ++intento) {
      Lote& l = lotes_[activo_];
      void* antes = l.pos;
      DB_MULTIPLE_KEY_WRITE_NEXT(l.pos, &l.dbt, const_cast<char*>(clave.data()), clave.size(),
                                 const_cast<char*>(dato.data()), dato.size());
      if (l.pos != nullptr) {
        ++l.cuenta;
        return 0;
      }
      l.pos = antes;  // no room: the buffer is as it was
      if (l.cuenta == 0) break;
      if (int r = Entrega(); r != 0) return r;
    }
  }
  // Larger than a buffer: on its own, once the handle is free.
  if (int r = Entrega(); r != 0) return r;
  if (int r = poniendo_.Espera(); r != 0) return r;
  int r = db_.Poner(clave, dato);
  if (r != 0) db_.Informa(r, "DB->put");
  return r;
}

int Cargador::Vacia() {
  // The last buffer goes in here: nothing is left to overlap its put with,
  // and the thread has no more work.
  if (int r = poniendo_.Cierra(); r != 0) return r;
  Lote& l = lotes_[activo_];
  if (l.cuenta == 0) return 0;
  const int r = PonLote(l);
  Inicia(l);
  return r;
}

}  // namespace zev::keycheck
