// A data file cut into blocks of whole lines that worker threads check while
// the calling thread takes the results in file order.
#pragma once
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/hilos.h"
#include "platform/textio.h"

namespace zev {

// Whole lines of a file, each with its end as read (LF or CR LF); the file's
// last line may have none. A line whose text is longer than the limit
// (`maxima`) is never held whole: the block it begins in ends with what was
// read of it (`sigue`), and the blocks after it hold the rest of its bytes
// (`sigueDe`), up to its end, and no line.
struct BloqueLineas {
  int32_t primera = 0;  // number of its first line (lines counted from 1)
  int32_t lineas = 0;   // lines that begin in it
  std::string texto;    // its bytes, as read
  // Bytes at the start of `texto` that go on a line begun in an earlier
  // block, longer than the limit: no line of this block.
  size_t sigueDe = 0;
  // Its last line goes on in the next block: one longer than the limit.
  bool sigue = false;
  // A line of it is longer than the limit.
  bool cortadas = false;
  // The limit of a line's text, and the bytes given of a longer line.
  size_t maxima = SIZE_MAX / 4;
  size_t muestra = 0;
  // What failed after these lines (a read, the tag); no block follows.
  std::exception_ptr fallo;

  // Calls f(line without its end, cut) for every line that begins in the
  // block, in order, while f returns true; of a line longer than the limit
  // (cut) f is given its first `muestra` bytes.
  template <class F>
  void PorLinea(F&& f) const {
    std::string_view resto(texto);
    resto.remove_prefix(sigueDe);
    while (!resto.empty()) {
      const size_t nl = resto.find('\n');
      std::string_view linea = resto.substr(0, nl);
      bool cortada;
      if (nl != std::string_view::npos) {
        if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        resto.remove_prefix(nl + 1);
        cortada = linea.size() > maxima;
      } else {
        resto = {};  // the last line without an end; a lone CR there stays
        cortada = sigue || linea.size() > maxima;
      }
      if (cortada) linea = linea.substr(0, muestra);
      if (!f(linea, cortada)) return;
    }
  }
};

// Reads an open file descriptor from its start (at an offset of its own,
// through `lector`) block by block on `hilos` threads, each calling
// trabajo(block, its result) on the blocks it read; Siguiente hands the
// blocks and their results to the caller in file order. At most a fixed
// number of blocks are in memory at once, and a block is read only while
// those read and not yet given back hold fewer bytes than that number of
// blocks of `tamanoBloque` (or when none is held): long lines make blocks
// longer, never more memory in flight. `trabajo` must not throw. With
// `marca`, every byte read is added to it, in file order, as it is read.
// With `enOrden`, every block is also handed, in file order, to
// enOrden(block) on a thread of its own; a block's memory is read into
// again only once both the caller and it are done with it. What fails on
// the threads reaches the caller: a read or the tag in the block after which
// it failed (a read names the file `ruta`), enOrden in EsperaEnOrden. A
// thread that cannot be started stops those started and raises
// HiloNoIniciado's error. A line whose text is longer than `lineaMaxima` is
// never held whole (BloqueLineas): the memory stays within the blocks in
// flight, and one of about the limit. A block's memory is kept for the next
// ones up to two blocks of `tamanoBloque`; a longer one's goes as soon as
// it is given back.
template <class R>
class LineasEnParalelo {
 public:
  using Trabajo = std::function<void(const BloqueLineas&, R&)>;
  using EnOrden = std::function<void(const BloqueLineas&)>;

  LineasEnParalelo(int fd, const Lector& lector, int hilos, Trabajo trabajo, size_t tamanoBloque,
                   MarcaContenido* marca = nullptr, EnOrden enOrden = nullptr, std::string ruta = {},
                   size_t lineaMaxima = SIZE_MAX / 4)
      : fd_(fd),
        lector_(lector),
        ruta_(std::move(ruta)),
        tamano_(tamanoBloque),
        maxima_(lineaMaxima),
        muestra_(std::min(kMuestraLinea, lineaMaxima)),
        trabajo_(std::move(trabajo)),
        marca_(marca),
        enOrden_(std::move(enOrden)) {
    const int n = hilos < 1 ? 1 : hilos;
    ranuras_.resize(static_cast<size_t>(2 * n));
    presupuesto_ = ranuras_.size() * tamano_;
    for (auto& r : ranuras_) r = std::make_unique<Ranura>();
    hilos_.reserve(static_cast<size_t>(n));
    try {
      for (int i = 0; i < n; ++i) hilos_.emplace_back([this] { Trabaja(); });
      if (enOrden_) observador_ = std::thread([this] { Observa(); });
    } catch (...) {
      // The threads already running stop before the error leaves: none is
      // left running, nor destroyed unjoined.
      Detiene();
      throw HiloNoIniciado("para revisar el archivo por partes");
    }
  }

  ~LineasEnParalelo() { Detiene(); }

  // Once Siguiente has returned false: waits until enOrden has had every
  // block read and raises what it raised, if anything. Called before that,
  // it would wait for ever: that misuse throws std::logic_error instead.
  void EsperaEnOrden() {
    {
      std::lock_guard<std::mutex> l(m_);
      if (!terminado_) throw std::logic_error("LineasEnParalelo: EsperaEnOrden antes del último bloque");
    }
    if (observador_.joinable()) observador_.join();
    if (falloEnOrden_) std::rethrow_exception(falloEnOrden_);
  }

  // Stops the threads, leaving the blocks unread; Leidos is final afterwards.
  void Detiene() {
    {
      std::lock_guard<std::mutex> l(m_);
      parar_ = true;
    }
    cvLectores_.notify_all();
    cvObservador_.notify_all();
    for (auto& h : hilos_)
      if (h.joinable()) h.join();
    if (observador_.joinable()) observador_.join();
  }

  // Bytes read from the file so far (all of them are in `marca`).
  uint64_t Leidos() {
    std::lock_guard<std::mutex> l(m_);
    return desde_;
  }

  // Whether a read found the end of the file (returned 0): the bytes read
  // are then all the file held for this reading.
  bool VioElFin() {
    std::lock_guard<std::mutex> l(m_);
    return finVisto_;
  }

  LineasEnParalelo(const LineasEnParalelo&) = delete;
  LineasEnParalelo& operator=(const LineasEnParalelo&) = delete;

  // The next block in file order and its result (valid until the next call);
  // false after the last block.
  bool Siguiente(const BloqueLineas*& bloque, R*& resultado) {
    std::unique_lock<std::mutex> l(m_);
    if (entregados_ > liberados_) {
      // The block handed out before is done with: its slot can be read again.
      ranuras_[Indice(liberados_)]->lista = false;
      const uint64_t antes = Devueltos();
      ++liberados_;
      Devuelve(antes);
      cvLectores_.notify_all();
    }
    Ranura& r = *ranuras_[Indice(entregados_)];
    cvListos_.wait(l, [&] { return r.lista || (fin_ && entregados_ >= leidos_ && enLectura_ == 0); });
    if (!r.lista) {
      terminado_ = true;
      return false;
    }
    ++entregados_;
    bloque = &r.bloque;
    resultado = &r.resultado;
    return true;
  }

 private:
  struct Ranura {
    BloqueLineas bloque;
    R resultado;
    bool lista = false;  // checked and not yet given back by the caller
    size_t bytes = 0;    // of the block read into it, while in flight
  };

  size_t Indice(uint64_t n) const { return static_cast<size_t>(n % ranuras_.size()); }
  // Blocks whose slots may be read into again, under the lock.
  uint64_t Devueltos() const { return enOrden_ ? std::min(liberados_, observados_) : liberados_; }
  // Whether a worker may read the next block, under the lock: a slot is free
  // and the blocks in flight leave room, or there are none.
  bool PuedeLeer() const {
    const uint64_t devueltos = Devueltos();
    return leidos_ < devueltos + ranuras_.size() && (leidos_ == devueltos || enVuelo_ < presupuesto_);
  }
  // Under the lock, once Devueltos() has moved on from `antes`: the blocks
  // given back leave the bytes in flight, and one longer than two blocks
  // gives its memory back.
  void Devuelve(uint64_t antes) {
    for (uint64_t k = antes, fin = Devueltos(); k < fin; ++k) {
      Ranura& r = *ranuras_[Indice(k)];
      enVuelo_ -= r.bytes;
      r.bytes = 0;
      if (r.bloque.texto.capacity() > 2 * tamano_) std::string().swap(r.bloque.texto);
    }
  }

  // Hands the blocks read to enOrden in file order, until the last one.
  void Observa() {
    for (;;) {
      Ranura* r;
      {
        std::unique_lock<std::mutex> l(m_);
        cvObservador_.wait(l, [&] { return parar_ || observados_ < leidos_ || fin_; });
        if (parar_ || observados_ >= leidos_) return;
        r = ranuras_[Indice(observados_)].get();
      }
      // After a failure the blocks still go by, unseen, so that reading
      // goes on to the end the caller waits for.
      if (!falloEnOrden_) {
        try {
          enOrden_(r->bloque);
        } catch (...) {
          falloEnOrden_ = std::current_exception();
        }
      }
      {
        std::lock_guard<std::mutex> l(m_);
        const uint64_t antes = Devueltos();
        ++observados_;
        Devuelve(antes);
      }
      cvLectores_.notify_all();
    }
  }

  void Trabaja() {
    for (;;) {
      Ranura* r;
      {
        std::unique_lock<std::mutex> l(m_);
        // A slot is free once the caller (and enOrden) have given back the
        // block it held.
        cvLectores_.wait(l, [&] { return parar_ || fin_ || PuedeLeer(); });
        if (parar_ || fin_) return;
        r = ranuras_[Indice(leidos_)].get();
        if (!Lee(r->bloque)) {
          fin_ = true;
          cvListos_.notify_all();
          cvLectores_.notify_all();
          cvObservador_.notify_all();
          return;
        }
        r->bytes = r->bloque.texto.size();
        enVuelo_ += r->bytes;
        ++leidos_;
        ++enLectura_;
      }
      cvObservador_.notify_all();
      trabajo_(r->bloque, r->resultado);
      {
        std::lock_guard<std::mutex> l(m_);
        --enLectura_;
        r->lista = true;
      }
      cvListos_.notify_all();
    }
  }

  // Reads up to `tamano_` more bytes at the end of b.texto, adding them to
  // the tag; false, with eof_ set, at the end of the file or on a failure
  // (b.fallo).
  bool LeeMas(BloqueLineas& b) {
    const size_t antes = b.texto.size();
    b.texto.resize(antes + tamano_);
    const int64_t n = lector_.LeeEn(fd_, b.texto.data() + antes, tamano_, desde_);
    try {
      if (n < 0) FallaArchivo(errno != 0 ? errno : EIO, ruta_, kNoSeLee);
      if (n > 0 && marca_ != nullptr) marca_->Agrega(b.texto.data() + antes, static_cast<size_t>(n));
    } catch (...) {
      b.fallo = std::current_exception();
    }
    if (n <= 0 || b.fallo) {
      b.texto.resize(antes);
      eof_ = true;
      finVisto_ = n == 0 && !b.fallo;
      return false;
    }
    desde_ += static_cast<uint64_t>(n);
    b.texto.resize(antes + static_cast<size_t>(n));
    return true;
  }

  // The next block, in file order, under the lock: whole lines of at least
  // `tamano_` bytes where the file has them, or the rest of a line longer
  // than the limit. False at the end of the file.
  bool Lee(BloqueLineas& b) {
    if (eof_ && resto_.empty()) return false;
    b.texto.swap(resto_);
    resto_.clear();
    // Room for two blocks, so that blocks of short lines are read into the
    // same memory; a carry that held a longer line gives its memory back.
    if (resto_.capacity() > 2 * tamano_) std::string().swap(resto_);
    if (b.texto.capacity() < 2 * tamano_) b.texto.reserve(2 * tamano_);
    b.fallo = nullptr;
    b.primera = siguienteLinea_;
    b.sigueDe = 0;
    b.sigue = false;
    b.cortadas = false;
    b.maxima = maxima_;
    b.muestra = muestra_;
    if (largaEnCurso_) return SigueLarga(b);
    // Where the line without an end yet begins (the bytes that followed a
    // long line's end may hold whole lines).
    size_t cola = TrasElUltimoFin(b.texto, 0, 0);
    while (!eof_) {
      const size_t antes = b.texto.size();
      if (!LeeMas(b)) break;
      cola = TrasElUltimoFin(b.texto, antes, cola);
      // More than the limit and a CR without an end: the block ends in it.
      if (b.texto.size() - cola > maxima_ && b.texto.size() - cola - maxima_ > 1) {
        b.sigue = b.cortadas = largaEnCurso_ = true;
        break;
      }
      if (b.texto.size() >= tamano_ && cola > antes) break;
    }
    if (!b.sigue && (!eof_ || b.fallo)) {
      // The bytes after the last line end wait for the next block; after a
      // failure they are never handed out.
      if (!b.fallo) resto_.assign(b.texto, cola, std::string::npos);
      b.texto.resize(cola);
    }
    int32_t n = 0;
    size_t ini = 0;  // of the line
    for (size_t p = b.texto.find('\n'); p != std::string::npos; ini = p + 1, p = b.texto.find('\n', ini)) {
      ++n;
      if (p - ini > maxima_ && p - ini - (b.texto[p - 1] == '\r' ? 1 : 0) > maxima_) b.cortadas = true;
    }
    if (ini < b.texto.size()) {
      ++n;  // the last line without an end
      if (b.texto.size() - ini > maxima_) b.cortadas = true;
    }
    b.lineas = n;
    siguienteLinea_ += n;
    if (b.fallo) fin_ = true;  // nothing is read after a failure
    return n > 0 || b.fallo != nullptr;
  }

  // Where the bytes after the last LF of t[desde..] begin; `previa` when
  // they hold none.
  static size_t TrasElUltimoFin(const std::string& t, size_t desde, size_t previa) {
#if defined(__GLIBC__)
    const void* nl = memrchr(t.data() + desde, '\n', t.size() - desde);
    return nl == nullptr ? previa : static_cast<size_t>(static_cast<const char*>(nl) - t.data()) + 1;
#else
    const size_t nl = std::string_view(t).substr(desde).rfind('\n');
    return nl == std::string_view::npos ? previa : desde + nl + 1;
#endif
  }

  // The next piece of a line longer than the limit, begun in an earlier
  // block: its bytes up to its end, at most about a block of them; what
  // follows its end waits for the next block.
  bool SigueLarga(BloqueLineas& b) {
    b.lineas = 0;
    while (b.texto.size() < tamano_) {
      const size_t antes = b.texto.size();
      if (!LeeMas(b)) {
        largaEnCurso_ = false;
        break;
      }
      if (const void* nl = std::memchr(b.texto.data() + antes, '\n', b.texto.size() - antes)) {
        const size_t fin = static_cast<size_t>(static_cast<const char*>(nl) - b.texto.data()) + 1;
        resto_.assign(b.texto, fin, std::string::npos);
        b.texto.resize(fin);
        largaEnCurso_ = false;
        break;
      }
    }
    b.sigueDe = b.texto.size();
    if (b.fallo) fin_ = true;
    return !b.texto.empty() || b.fallo != nullptr;
  }

  const int fd_;
  const Lector& lector_;
  const std::string ruta_;
  const size_t tamano_;
  const size_t maxima_;     // of a line's text
  const size_t muestra_;    // bytes given of a longer line
  size_t presupuesto_ = 0;  // bytes of the blocks in flight before another is read
  Trabajo trabajo_;
  MarcaContenido* const marca_;  // fed under m_
  const EnOrden enOrden_;
  std::vector<std::unique_ptr<Ranura>> ranuras_;
  std::vector<std::thread> hilos_;
  std::thread observador_;

  std::mutex m_;
  std::condition_variable cvLectores_, cvListos_, cvObservador_;
  uint64_t leidos_ = 0;      // blocks read
  uint64_t entregados_ = 0;  // blocks handed to the caller
  uint64_t liberados_ = 0;   // blocks the caller has given back
  uint64_t observados_ = 0;  // blocks enOrden has had
  int enLectura_ = 0;        // blocks read and still being checked
  size_t enVuelo_ = 0;       // bytes of the blocks read and not yet given back
  bool fin_ = false;         // no block follows the ones read
  bool parar_ = false;
  bool eof_ = false;
  bool finVisto_ = false;            // a read returned 0
  bool terminado_ = false;           // Siguiente has returned false
  uint64_t desde_ = 0;               // offset of the next read
  std::exception_ptr falloEnOrden_;  // written by the observer alone
  std::string resto_;
  bool largaEnCurso_ = false;  // the next bytes go on a line longer than the limit
  int32_t siguienteLinea_ = 1;
};

}  // namespace zev
