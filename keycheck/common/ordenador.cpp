#include "keycheck/common/ordenador.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "comun/archivo_nuevo.h"
#include "platform/so/archivos.h"

namespace zev::keycheck {

namespace {

constexpr size_t kPresupuesto = size_t{64} << 20;
// Runs merged at once; more are merged in passes, keeping their order.
constexpr size_t kVias = 64;
constexpr size_t kEscritura = size_t{1} << 20;
constexpr size_t kEscrituraMinima = size_t{4} << 10;
// A run's read buffer: its share of the memory the batches leave during
// the merge, within these sizes.
constexpr size_t kLecturaMinima = size_t{4} << 10;
constexpr size_t kLecturaMaxima = size_t{128} << 10;
// Batches from this size on are sorted and written on another thread.
constexpr size_t kLoteAparte = size_t{256} << 10;
// How far ahead scattered records are fetched.
constexpr size_t kAdelanto = 16;
// Groups smaller than this are sorted by comparison.
constexpr size_t kRadixMinimo = 256;

// A record in a run: four numbers, each in 7-bit groups (low first, the high
// bit set on all but the last), then the bytes. The key is stored as the
// bytes after those it shares with the key before it in the run: keys of a
// sorted run share long prefixes.
//   bytes shared with the previous key, key bytes that follow, data bytes,
//   record number; key bytes; data bytes
constexpr size_t kMaxVarint = 10;
constexpr size_t kMaxCabecera = 4 * kMaxVarint;

char* PonVarint(char* p, uint64_t v) {
  if (v < 0x80) {
    *p = static_cast<char>(v);
    return p + 1;
  }
  while (v >= 0x80) {
    *p++ = static_cast<char>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

// Reads a number from [p, fin); null when it does not end there.
const char* LeeVarint(const char* p, const char* fin, uint64_t& v) {
  if (p != fin && static_cast<unsigned char>(*p) < 0x80) {
    v = static_cast<unsigned char>(*p);
    return p + 1;
  }
  v = 0;
  for (int desplazamiento = 0; p != fin && desplazamiento < 64; desplazamiento += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    v |= uint64_t{b & 0x7Fu} << desplazamiento;
    if (b < 0x80) return p;
  }
  return nullptr;
}

// Palabra and Comun read 8 key bytes as one number: the first byte is the
// lowest one.
static_assert(std::endian::native == std::endian::little, "the key words assume a little-endian machine");

// Up to 8 bytes as a big-endian number, zeros after the last: numbers
// compare as the bytes do.
uint64_t Palabra(std::string_view bytes) {
  unsigned char b[8] = {};
  std::memcpy(b, bytes.data(), std::min<size_t>(bytes.size(), 8));
  uint64_t w;
  std::memcpy(&w, b, 8);
  return __builtin_bswap64(w);
}

size_t Comun(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return i + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Bytes all keys of a sorted sequence start with (at most 64), from its
// first and last key.
std::string ComunDe(std::string_view primera, std::string_view ultima) {
  return std::string(primera.substr(0, std::min<size_t>(Comun(primera, ultima), 64)));
}

// How many bytes every one of these prefixes shares.
size_t ComunATodas(const std::vector<const std::string*>& comunes) {
  if (comunes.empty()) return 0;
  size_t n = comunes[0]->size();
  for (const std::string* c : comunes) n = std::min(n, Comun(*comunes[0], *c));
  return n;
}

}  // namespace

size_t PresupuestoOrden() {
  if (const char* v = std::getenv("ZEV_KEYCHECK_MEMORIA")) {
    char* fin = nullptr;
    unsigned long long n = std::strtoull(v, &fin, 10);
    if (fin != v && *fin == '\0' && n > 0) return static_cast<size_t>(n);
  }
  return kPresupuesto;
}

// Records in memory and, once sorted, their order.
class Ordenador::Lote {
 public:
  explicit Lote(size_t capacidad) : capacidad_(capacidad) {}

  void Agrega(std::string_view clave, std::string_view dato, std::string_view sufijo, uint64_t numero) {
    if (entradas_.empty() && claves_.capacity() == 0) {
      // Reserved, not touched: memory is taken only as the records come.
      datos_.reserve(capacidad_);
      claves_.reserve(capacidad_ / 2);
      entradas_.reserve(capacidad_ / 64);
    }
    entradas_.push_back({claves_.size(), datos_.size(), static_cast<uint32_t>(clave.size()),
                         static_cast<uint32_t>(dato.size() + sufijo.size()), numero});
    claves_.insert(claves_.end(), clave.begin(), clave.end());
    datos_.insert(datos_.end(), dato.begin(), dato.end());
    datos_.insert(datos_.end(), sufijo.begin(), sufijo.end());
  }
  bool Lleno() const {
    return claves_.size() + datos_.size() + entradas_.size() * kPorEntrada >= capacidad_ ||
           entradas_.size() == UINT32_MAX;
  }
  // Whether a record of `bytes` bytes (key and data) fits in what the batch
  // leaves of its room: one that does not starts the next batch, so that a
  // batch of long lines never outgrows the memory it reserved.
  bool Cabe(size_t bytes) const {
    return claves_.size() + datos_.size() + bytes + (entradas_.size() + 1) * kPorEntrada <= capacidad_;
  }
  bool Vacio() const { return entradas_.empty(); }
  size_t Tamano() const { return orden_.size(); }

  // Sorts by the key's bytes 8 at a time, each group of equal words then by
  // the next 8 bytes; equal keys keep the order they came in.
  void Ordena();
  // The k-th record in order (after Ordena).
  Registro En(size_t k) const {
    const Entrada& e = entradas_[orden_[k]];
    return {std::string_view(claves_.data() + e.clave, e.largoClave),
            std::string_view(datos_.data() + e.dato, e.largoDato), e.numero};
  }
  // Bytes every key starts with (after Ordena).
  std::string Comun() const;
  // Records are read in sorted order, scattered over memory: asks for the
  // entry and the bytes of records a little ahead of the k-th.
  void Anticipa(size_t k) const {
    if (k + 2 * kAdelanto < orden_.size()) __builtin_prefetch(&entradas_[orden_[k + 2 * kAdelanto]]);
    if (k + kAdelanto < orden_.size()) {
      const Entrada& e = entradas_[orden_[k + kAdelanto]];
      __builtin_prefetch(claves_.data() + e.clave);
      for (uint32_t b = 0; b < e.largoDato && b < 256; b += 64)
        __builtin_prefetch(datos_.data() + e.dato + b);
    }
  }
  // Empties the batch, keeping its memory for the next one.
  void Vacia() {
    claves_.clear();
    datos_.clear();
    entradas_.clear();
    orden_.clear();
  }
  // Memory the sort alone needed.
  void SueltaAuxiliares() {
    std::vector<Item>().swap(items_);
    std::vector<Item>().swap(auxiliar_);
  }
  // All its memory, for a merge to use; the next record reserves it again.
  void Suelta() {
    Vacia();
    SueltaAuxiliares();
    std::vector<char>().swap(claves_);
    std::vector<char>().swap(datos_);
    std::vector<Entrada>().swap(entradas_);
    std::vector<uint32_t>().swap(orden_);
  }

 private:
  struct Entrada {
    uint64_t clave;  // offset in claves_
    uint64_t dato;   // offset in datos_
    uint32_t largoClave;
    uint32_t largoDato;
    uint64_t numero;
  };
  // A key's next 8 bytes, big-endian, then how many bytes were left (at
  // most 9) and the entry: sorting these sorts the keys 8 bytes a time.
  struct Item {
    uint64_t palabra;
    uint64_t restoEntrada;
  };
  // Memory an entry takes besides its bytes, the sort's included.
  static constexpr size_t kPorEntrada = sizeof(Entrada) + 2 * sizeof(Item) + sizeof(uint32_t);

  void Carga(Item& it, size_t prof) const {
    const Entrada& e = entradas_[it.restoEntrada & 0xFFFFFFFFu];
    const size_t resto = e.largoClave - prof;
    it.palabra = Palabra(std::string_view(claves_.data() + e.clave + prof, resto));
    it.restoEntrada = (uint64_t{std::min<size_t>(resto, 9)} << 32) | (it.restoEntrada & 0xFFFFFFFFu);
  }
  static bool MismoGrupo(const Item& a, const Item& b) {
    return a.palabra == b.palabra && (a.restoEntrada >> 32) == (b.restoEntrada >> 32);
  }
  void OrdenaPorDigitos(Item* a, Item* z);

  size_t capacidad_;
  std::vector<char> claves_;
  std::vector<char> datos_;
  std::vector<Entrada> entradas_;
  std::vector<Item> items_;
  std::vector<Item> auxiliar_;
  std::vector<uint32_t> orden_;
};

std::string Ordenador::Lote::Comun() const {
  return orden_.empty() ? std::string() : ComunDe(En(0).clave, En(orden_.size() - 1).clave);
}

// Sorts items by (word, bytes left) keeping the order of equal ones: one
// stable counting pass per byte, from the least significant, skipping the
// bytes all items share.
void Ordenador::Lote::OrdenaPorDigitos(Item* a, Item* z) {
  const size_t m = static_cast<size_t>(z - a);
  auxiliar_.resize(std::max(auxiliar_.size(), m));
  // Digit 0: bytes left; digits 1-8: the word's bytes, least significant first.
  auto digito = [](const Item& it, int d) -> size_t {
    return d == 0 ? static_cast<size_t>(it.restoEntrada >> 32)
                  : static_cast<size_t>((it.palabra >> (8 * (d - 1))) & 0xFF);
  };
  uint32_t cuenta[9][256] = {};
  for (const Item* p = a; p != z; ++p) {
    ++cuenta[0][p->restoEntrada >> 32];
    uint64_t w = p->palabra;
    for (int d = 1; d <= 8; ++d, w >>= 8) ++cuenta[d][w & 0xFF];
  }
  Item* origen = a;
  Item* destino = auxiliar_.data();
  for (int d = 0; d <= 8; ++d) {
    uint32_t* c = cuenta[d];
    if (c[digito(*a, d)] == m) continue;  // every item has this byte
    uint32_t suma = 0;
    for (size_t b = 0; b < 256; ++b) {
      uint32_t k = c[b];
      c[b] = suma;
      suma += k;
    }
    for (const Item* p = origen; p != origen + m; ++p) destino[c[digito(*p, d)]++] = *p;
    std::swap(origen, destino);
  }
  if (origen != a) std::copy(origen, origen + m, a);
}

void Ordenador::Lote::Ordena() {
  const size_t n = entradas_.size();
  items_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    items_[i].restoEntrada = i;
    Carga(items_[i], 0);
  }
  struct Tramo {
    size_t desde;
    size_t hasta;
    size_t prof;
  };
  std::vector<Tramo> pila;
  if (n > 1) pila.push_back({0, n, 0});
  while (!pila.empty()) {
    const Tramo t = pila.back();
    pila.pop_back();
    Item* a = items_.data() + t.desde;
    Item* z = items_.data() + t.hasta;
    if (t.prof > 0) {
      for (Item* p = a; p != z; ++p) {
        const size_t quedan = static_cast<size_t>(z - p);
        if (quedan > kAdelanto)
          __builtin_prefetch(claves_.data() + entradas_[p[kAdelanto].restoEntrada & 0xFFFFFFFFu].clave +
                             t.prof);
        if (quedan > 2 * kAdelanto)
          __builtin_prefetch(&entradas_[p[2 * kAdelanto].restoEntrada & 0xFFFFFFFFu]);
        Carga(*p, t.prof);
      }
    }
    if (static_cast<size_t>(z - a) >= kRadixMinimo) {
      OrdenaPorDigitos(a, z);
    } else if (!std::all_of(a + 1, z, [&](const Item& it) { return MismoGrupo(it, *a); })) {
      // (A group of equal words keeps its entries in order: nothing to do.)
      std::sort(a, z, [](const Item& x, const Item& y) {
        return x.palabra != y.palabra ? x.palabra < y.palabra : x.restoEntrada < y.restoEntrada;
      });
    }
    for (Item* g = a; g != z;) {
      Item* h = g + 1;
      while (h != z && MismoGrupo(*h, *g)) ++h;
      if (h - g > 1 && (g->restoEntrada >> 32) > 8)
        pila.push_back(
            {static_cast<size_t>(g - items_.data()), static_cast<size_t>(h - items_.data()), t.prof + 8});
      g = h;
    }
  }
  orden_.resize(n);
  for (size_t i = 0; i < n; ++i) orden_[i] = static_cast<uint32_t>(items_[i].restoEntrada & 0xFFFFFFFFu);
}

// A key rebuilt record by record: the first bytes kept, the rest replaced.
class ClaveVariable {
 public:
  void Pon(size_t comun, std::string_view resto) {
    if (comun + resto.size() > bytes_.size())
      bytes_.resize(std::max(comun + resto.size(), 2 * bytes_.size()));
    if (!resto.empty()) std::memcpy(bytes_.data() + comun, resto.data(), resto.size());
    largo_ = comun + resto.size();
  }
  std::string_view Vista() const { return {bytes_.data(), largo_}; }

 private:
  std::vector<char> bytes_ = std::vector<char>(256);
  size_t largo_ = 0;
};

// The sorted runs: a temporary file unlinked as soon as it is made, written
// through a buffer.
class Ordenador::ArchivoCorridas {
 public:
  // With `descarte`, a record whose key the current run holds already is
  // handed to it instead of being written. `escritura`: the buffer's size.
  ArchivoCorridas(const Descarte* descarte, size_t escritura)
      : buf_(escritura), descarte_(descarte != nullptr && *descarte ? descarte : nullptr) {}
  ~ArchivoCorridas() {
    if (fd_ >= 0) so::Cierra(fd_);
  }
  int Crea(const std::string& directorio) {
    fd_ = CreaSinNombre(directorio.empty() ? std::string(".") : directorio);
    return fd_ < 0 ? errno : 0;
  }
  // The records that follow make a new run.
  void IniciaCorrida() {
    anterior_.Pon(0, {});
    primera_ = true;
  }
  int Escribe(const Registro& r) {
    const size_t comun = Comun(anterior_.Vista(), r.clave);
    if (descarte_ != nullptr && !primera_ && comun == r.clave.size() && comun == anterior_.Vista().size()) {
      (*descarte_)(r);
      return 0;
    }
    primera_ = false;
    const std::string_view resto = r.clave.substr(comun);
    const size_t total = kMaxCabecera + resto.size() + r.dato.size();
    if (usado_ + total > buf_.size()) {
      if (int e = Vacia(); e != 0) return e;
    }
    char cabecera[kMaxCabecera];
    char* p = total <= buf_.size() ? buf_.data() + usado_ : cabecera;
    char* const inicio = p;
    p = PonVarint(p, comun);
    p = PonVarint(p, resto.size());
    p = PonVarint(p, r.dato.size());
    p = PonVarint(p, r.numero);
    if (inicio == cabecera) {
      // A record larger than the buffer is written as it is, never copied.
      for (const std::string_view pieza :
           {std::string_view(cabecera, static_cast<size_t>(p - cabecera)), resto, r.dato})
        if (int e = EscribeTodo(pieza.data(), pieza.size()); e != 0) return e;
    } else {
      if (!resto.empty()) std::memcpy(p, resto.data(), resto.size());
      p += resto.size();
      if (!r.dato.empty()) std::memcpy(p, r.dato.data(), r.dato.size());
      p += r.dato.size();
      usado_ = static_cast<size_t>(p - buf_.data());
    }
    anterior_.Pon(comun, resto);
    return 0;
  }
  int Vacia() {
    int e = EscribeTodo(buf_.data(), usado_);
    usado_ = 0;
    return e;
  }
  uint64_t Tamano() const { return escrito_ + usado_; }
  int fd() const { return fd_; }

 private:
  int EscribeTodo(const char* p, size_t n) {
    while (n > 0) {
      const int64_t w = so::Escribe(fd_, p, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      p += w;
      n -= static_cast<size_t>(w);
      escrito_ += static_cast<uint64_t>(w);
    }
    return 0;
  }

  int fd_ = -1;
  uint64_t escrito_ = 0;
  std::vector<char> buf_;
  size_t usado_ = 0;
  ClaveVariable anterior_;  // the last key written in the current run
  bool primera_ = true;     // nothing written in the current run yet
  const Descarte* descarte_;
};

// Where merged records come from: the sorted records in memory or a run.
class Ordenador::Fuente {
 public:
  virtual ~Fuente() = default;
  // Moves to the next record; false at the end or on a failure (error).
  virtual bool Avanza() = 0;
  // The current record's data, where Avanza left it in the run (a record
  // larger than the source's buffer), read into `lugar`: before the record
  // is handed out, and before the next Avanza. False on a failure (error).
  virtual bool Completa(std::vector<char>& /*lugar*/) { return true; }
  Registro actual;
  int error = 0;
};

class Ordenador::EnMemoria : public Ordenador::Fuente {
 public:
  explicit EnMemoria(const Lote& lote) : lote_(lote) {}
  bool Avanza() override {
    if (k_ == lote_.Tamano()) return false;
    lote_.Anticipa(k_);
    actual = lote_.En(k_++);
    return true;
  }

 private:
  const Lote& lote_;
  size_t k_ = 0;
};

// A run read in order. What has been read of it goes back to the file
// system as the reading goes on (where the file system can give it back),
// so that a merge needs hardly more disk than what it writes.
class Ordenador::DeArchivo : public Ordenador::Fuente {
 public:
  DeArchivo(int fd, Corrida c, size_t tamano)
      : fd_(fd), pos_(c.inicio), fin_(c.fin), liberado_(Bloque(c.inicio + kBloque - 1)), buf_(tamano) {}
  bool Avanza() override {
    if (ini_ == lleno_ && pos_ == fin_) {
      Devuelve(0);
      return false;
    }
    uint64_t comun = 0;
    uint64_t resto = 0;
    uint64_t largoDato = 0;
    uint64_t numero = 0;
    if (lleno_ - ini_ < kMaxCabecera &&
        !Asegura(static_cast<size_t>(std::min<uint64_t>(kMaxCabecera, Quedan()))))
      return false;
    const char* p = buf_.data() + ini_;
    const char* fin = buf_.data() + lleno_;
    if ((p = LeeVarint(p, fin, comun)) == nullptr || (p = LeeVarint(p, fin, resto)) == nullptr ||
        (p = LeeVarint(p, fin, largoDato)) == nullptr || (p = LeeVarint(p, fin, numero)) == nullptr ||
        comun > clave_.Vista().size() || resto > UINT32_MAX || largoDato > UINT32_MAX) {
      error = EIO;  // not a run this program wrote
      return false;
    }
    const size_t cabecera = static_cast<size_t>(p - (buf_.data() + ini_));
    const size_t total = cabecera + static_cast<size_t>(resto + largoDato);
    // A record larger than the buffer leaves its data in the run, for
    // Completa: the buffer holds no more than its header and key.
    const bool enBuffer = total <= buf_.size();
    const size_t aqui = enBuffer ? total : cabecera + static_cast<size_t>(resto);
    if (!Asegura(aqui)) return false;
    p = buf_.data() + ini_ + cabecera;
    clave_.Pon(static_cast<size_t>(comun), std::string_view(p, static_cast<size_t>(resto)));
    actual.clave = clave_.Vista();
    actual.dato = enBuffer ? std::string_view(p + resto, static_cast<size_t>(largoDato)) : std::string_view();
    actual.numero = numero;
    ini_ += aqui;
    largoPendiente_ = 0;
    if (!enBuffer) {
      if (largoDato > Quedan()) {
        error = EIO;  // a run cut short
        return false;
      }
      // The data's place in the run; the bytes of it already read are passed.
      desdePendiente_ = pos_ - (lleno_ - ini_);
      largoPendiente_ = largoDato;
      const uint64_t leidos = std::min<uint64_t>(largoDato, lleno_ - ini_);
      ini_ += static_cast<size_t>(leidos);
      pos_ += largoDato - leidos;
    }
    return true;
  }

  bool Completa(std::vector<char>& lugar) override {
    if (largoPendiente_ == 0) return true;
    lugar.resize(static_cast<size_t>(largoPendiente_));
    for (size_t hecho = 0; hecho < lugar.size();) {
      const int64_t r = so::LeeEn(fd_, lugar.data() + hecho, lugar.size() - hecho, desdePendiente_ + hecho);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        error = r < 0 ? errno : EIO;
        return false;
      }
      hecho += static_cast<size_t>(r);
    }
    actual.dato = std::string_view(lugar.data(), lugar.size());
    largoPendiente_ = 0;
    return true;
  }

 private:
  static constexpr uint64_t kBloque = 4096;
  // What is read of a run goes back once this much more of it is read.
  static constexpr uint64_t kDevolucion = uint64_t{64} << 10;
  static uint64_t Bloque(uint64_t offset) { return offset / kBloque * kBloque; }

  uint64_t Quedan() const { return (lleno_ - ini_) + (fin_ - pos_); }

  // Gives back the whole blocks of the run before the bytes still to be
  // handed out. Only this run's own bytes are touched; a file system that
  // cannot punch holes keeps them until the file is closed, and another
  // failure is tried again with the next blocks.
  void Devuelve(uint64_t minimo = kDevolucion) {
    const uint64_t leido = Bloque(pos_ - (lleno_ - ini_));
    if (leido <= liberado_ || leido < liberado_ + minimo) return;
    if (so::DevuelveBloques(fd_, liberado_, leido - liberado_) == 0)
      liberado_ = leido;
    else if (errno == EOPNOTSUPP || errno == ENOSYS)
      liberado_ = UINT64_MAX / 2;  // never: not tried again
  }

  // At least n bytes of the run from ini_ on in the buffer.
  bool Asegura(size_t n) {
    if (lleno_ - ini_ >= n) return true;
    Devuelve();
    std::memmove(buf_.data(), buf_.data() + ini_, lleno_ - ini_);
    lleno_ -= ini_;
    ini_ = 0;
    if (buf_.size() < n) buf_.resize(n);
    while (lleno_ < n) {
      size_t pide = static_cast<size_t>(std::min<uint64_t>(buf_.size() - lleno_, fin_ - pos_));
      if (pide == 0) {
        error = EIO;  // a run cut short
        return false;
      }
      const int64_t r = so::LeeEn(fd_, buf_.data() + lleno_, pide, pos_);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        error = r < 0 ? errno : EIO;
        return false;
      }
      lleno_ += static_cast<size_t>(r);
      pos_ += static_cast<uint64_t>(r);
    }
    return true;
  }

  int fd_;
  uint64_t pos_;
  uint64_t fin_;
  uint64_t liberado_;  // the run's blocks before this are given back
  std::vector<char> buf_;
  size_t ini_ = 0;
  size_t lleno_ = 0;
  ClaveVariable clave_;  // the current key
  // The current record's data left in the run: its offset and length.
  uint64_t desdePendiente_ = 0;
  uint64_t largoPendiente_ = 0;
};

// Merges sources: the smallest key first, on equal keys the earlier source.
// A tree of losers: each record costs one comparison per level. Every key
// starts with the `comun` bytes; the 8 bytes after them, kept as a number,
// decide most comparisons.
class Ordenador::Mezclador {
 public:
  Mezclador(std::vector<Fuente*> fuentes, size_t comun)
      : fuentes_(std::move(fuentes)), comun_(comun), cabezas_(fuentes_.size()), vivas_(fuentes_.size()) {}

  // Reads the first record of every source; false on a failure (error).
  bool Inicia(int& error) {
    const size_t k = fuentes_.size();
    for (size_t i = 0; i < k; ++i) {
      if (!Avanza(i, error)) return false;
    }
    perdedores_.assign(std::max<size_t>(k, 1), 0);
    if (k > 0) perdedores_[0] = Juega(1);
    return true;
  }
  // The source holding the next record; its record stays valid until the
  // next call. Null at the end or on a failure (error).
  Fuente* Siguiente(int& error) {
    if (fuentes_.empty()) return nullptr;
    if (pendiente_) {
      size_t gana = perdedores_[0];
      if (!Avanza(gana, error)) return nullptr;
      for (size_t nodo = (gana + fuentes_.size()) / 2; nodo > 0; nodo /= 2) {
        if (Menor(perdedores_[nodo], gana)) std::swap(perdedores_[nodo], gana);
      }
      perdedores_[0] = gana;
    }
    pendiente_ = true;
    return vivas_[perdedores_[0]] ? fuentes_[perdedores_[0]] : nullptr;
  }

 private:
  bool Avanza(size_t i, int& error) {
    Fuente* f = fuentes_[i];
    vivas_[i] = f->Avanza();
    if (!vivas_[i]) {
      if (f->error != 0) error = f->error;
      return f->error == 0;
    }
    cabezas_[i] = Palabra(f->actual.clave.substr(comun_));
    return true;
  }
  // Winner of the subtree under `nodo` (leaves are nodes k .. 2k-1); the
  // loser of each match stays in its node.
  size_t Juega(size_t nodo) {
    const size_t k = fuentes_.size();
    if (nodo >= k) return nodo - k;
    size_t a = Juega(2 * nodo);
    size_t b = Juega(2 * nodo + 1);
    if (Menor(b, a)) std::swap(a, b);
    perdedores_[nodo] = b;
    return a;
  }
  // Whether source a's record goes before source b's; a source that ended
  // goes after every other.
  bool Menor(size_t a, size_t b) const {
    if (vivas_[a] != vivas_[b]) return vivas_[a];
    if (!vivas_[a]) return a < b;
    if (cabezas_[a] != cabezas_[b]) return cabezas_[a] < cabezas_[b];
    int c = fuentes_[a]->actual.clave.substr(comun_).compare(fuentes_[b]->actual.clave.substr(comun_));
    return c < 0 || (c == 0 && a < b);
  }

  std::vector<Fuente*> fuentes_;
  size_t comun_;
  std::vector<uint64_t> cabezas_;
  std::vector<char> vivas_;
  std::vector<size_t> perdedores_;  // [0] the winner
  bool pendiente_ = false;
};

// Half the budget per batch: one fills while the other is written.
Ordenador::Ordenador(std::string directorio, size_t presupuesto, Descarte descarte)
    : directorio_(std::move(directorio)),
      presupuesto_(std::max<size_t>(presupuesto, 2)),
      descarte_(std::move(descarte)),
      activo_(std::make_unique<Lote>(presupuesto_ / 2)) {}

// The batch being written uses the temporary file: wait for it first.
Ordenador::~Ordenador() { volcador_.Aguarda(); }

bool Ordenador::Falla(int error) {
  if (error_ == 0) error_ = error;
  return false;
}

bool Ordenador::Agrega(std::string_view clave, std::string_view dato, std::string_view sufijo,
                       uint64_t numero) {
  if (error_ != 0) return false;
  if (clave.size() > UINT32_MAX || dato.size() + sufijo.size() > UINT32_MAX) return Falla(EOVERFLOW);
  if (!activo_->Vacio() && !activo_->Cabe(clave.size() + dato.size() + sufijo.size()) && !Despacha())
    return false;
  activo_->Agrega(clave, dato, sufijo, numero);
  return !activo_->Lleno() || Despacha();
}

// The full batch is sorted and written as a run; false on a failure.
bool Ordenador::Despacha() {
  // The full batch is sorted and written by another thread; the one written
  // before it takes the records that come next.
  if (!temporal_) {
    temporal_ = std::make_unique<ArchivoCorridas>(&descarte_, TamanoEscritura());
    if (int e = temporal_->Crea(directorio_); e != 0) return Falla(e);
  }
  // A small batch is written here: handing it to another thread would cost
  // more than it saves.
  if (presupuesto_ / 2 < kLoteAparte) {
    if (int e = Vuelca(*activo_); e != 0) return Falla(e);
    return true;
  }
  if (int e = volcador_.Espera(); e != 0) return Falla(e);
  if (!enVolcado_) enVolcado_ = std::make_unique<Lote>(presupuesto_ / 2);
  std::swap(activo_, enVolcado_);
  if (int e = volcador_.Lanza([this] { return Vuelca(*enVolcado_); }); e != 0) return Falla(e);
  return true;
}

// Sorts the batch and writes it as the next run of the temporary file;
// 0 or the errno of the failure.
int Ordenador::Vuelca(Lote& lote) {
  lote.Ordena();
  const uint64_t inicio = temporal_->Tamano();
  temporal_->IniciaCorrida();
  for (size_t k = 0; k < lote.Tamano(); ++k) {
    lote.Anticipa(k);
    if (int e = temporal_->Escribe(lote.En(k)); e != 0) return e;
  }
  corridas_.push_back({inicio, temporal_->Tamano(), lote.Comun(), 0});
  lote.Vacia();
  return Compacta(lote);
}

// Every kVias runs of one level are merged into one run of the next level
// as soon as they are written: however long the input, at most kVias - 1
// runs of each level are held, and each record is written once a level, as
// merge passes at the end would write it. The merge takes the memory of
// the batch just written.
int Ordenador::Compacta(Lote& lote) {
  while (corridas_.size() >= kVias && corridas_[corridas_.size() - kVias].nivel == corridas_.back().nivel) {
    lote.Suelta();
    if (int e = MezclaUltimas(kVias); e != 0) return e;
  }
  return 0;
}

// Merges the last `n` runs, the smallest, into one run at the end of the
// temporary file; 0 or the errno of the failure.
int Ordenador::MezclaUltimas(size_t n) {
  if (int e = temporal_->Vacia(); e != 0) return e;
  const size_t desde = corridas_.size() - n;
  std::vector<std::unique_ptr<Fuente>> fuentes;
  std::vector<Fuente*> punteros;
  std::vector<const std::string*> comunes;
  for (size_t i = desde; i < corridas_.size(); ++i) {
    fuentes.push_back(std::make_unique<DeArchivo>(temporal_->fd(), corridas_[i], TamanoLectura(kVias)));
    punteros.push_back(fuentes.back().get());
    comunes.push_back(&corridas_[i].comun);
  }
  const size_t comun = ComunATodas(comunes);
  Mezclador m(std::move(punteros), comun);
  int e = 0;
  if (!m.Inicia(e)) return e;
  const uint64_t inicio = temporal_->Tamano();
  temporal_->IniciaCorrida();
  while (Fuente* f = m.Siguiente(e)) {
    if (!f->Completa(grande_)) return f->error;
    if (int w = temporal_->Escribe(f->actual); w != 0) return w;
  }
  if (e != 0) return e;
  Corrida nueva{inicio, temporal_->Tamano(), corridas_[desde].comun.substr(0, comun),
                corridas_[desde].nivel + 1};
  fuentes.clear();
  corridas_.resize(desde);
  corridas_.push_back(std::move(nueva));
  return 0;
}

// A small budget writes through a smaller buffer.
size_t Ordenador::TamanoEscritura() const {
  return std::clamp(presupuesto_ / 4, kEscrituraMinima, kEscritura);
}

size_t Ordenador::TamanoLectura(size_t vias) const {
  return std::clamp(presupuesto_ / (2 * std::max<size_t>(vias, 1)), kLecturaMinima, kLecturaMaxima);
}

// Merges the last runs, the smallest, until at most `vias` are left; runs
// stay in order, so equal keys keep theirs.
bool Ordenador::Reduce(size_t vias) {
  while (corridas_.size() > vias) {
    if (int e = MezclaUltimas(std::min(kVias, corridas_.size() - vias + 1)); e != 0) return Falla(e);
  }
  if (int e = temporal_->Vacia(); e != 0) return Falla(e);
  return true;
}

bool Ordenador::Termina(bool liberar) {
  if (terminado_) return error_ == 0;
  terminado_ = true;
  if (error_ != 0) return false;
  // No batch is written on another thread from now on.
  if (int e = volcador_.Cierra(); e != 0) return Falla(e);
  enVolcado_.reset();
  if (liberar && temporal_ && !activo_->Vacio()) {
    if (int e = Vuelca(*activo_); e != 0) return Falla(e);
  }
  if (activo_->Vacio()) {
    activo_.reset();
  } else {
    activo_->Ordena();
    activo_->SueltaAuxiliares();
  }
  // The records in memory are one more source, the last in order.
  if (temporal_ && !Reduce(activo_ ? kVias - 1 : kVias)) return false;
  std::vector<Fuente*> punteros;
  std::vector<const std::string*> comunes;
  for (const Corrida& c : corridas_) {
    fuentes_.push_back(std::make_unique<DeArchivo>(temporal_->fd(), c, TamanoLectura(corridas_.size())));
    punteros.push_back(fuentes_.back().get());
    comunes.push_back(&c.comun);
  }
  std::string comunMemoria;
  if (activo_) {
    fuentes_.push_back(std::make_unique<EnMemoria>(*activo_));
    punteros.push_back(fuentes_.back().get());
    comunMemoria = activo_->Comun();
    comunes.push_back(&comunMemoria);
  }
  mezclador_ = std::make_unique<Mezclador>(std::move(punteros), ComunATodas(comunes));
  int e = 0;
  if (!mezclador_->Inicia(e)) return Falla(e);
  return true;
}

bool Ordenador::Siguiente(Registro& r) {
  if (!terminado_ && !Termina()) return false;
  if (error_ != 0 || !mezclador_) return false;
  int e = 0;
  Fuente* f = mezclador_->Siguiente(e);
  if (f == nullptr) {
    if (e != 0) return Falla(e);
    // All handed out: the temporary file and the memory go now.
    mezclador_.reset();
    fuentes_.clear();
    temporal_.reset();
    activo_.reset();
    return false;
  }
  if (!f->Completa(grande_)) return Falla(f->error);
  r = f->actual;
  return true;
}

}  // namespace zev::keycheck
