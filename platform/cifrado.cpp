// AES-256-CBC file cipher, SHA-1 file hash and content tags on OpenSSL,
// streaming the files in chunks so archives of any size take constant memory.
//
// Enciphered file: 16-byte random IV, then the PKCS#7-padded ciphertext.
// The output is an ArchivoNuevo: named only when the whole file was written,
// so a failure never leaves a partial or stale output behind.
#include "platform/cifrado.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "comun/aleatorio.h"
#include "platform/archivos.h"
#include "platform/errors.h"
#include "platform/hilos.h"
#include "platform/so/archivos.h"

namespace zev {

namespace {

constexpr size_t kBloque = 1 << 20;  // bytes read per chunk
constexpr int kLongIv = 16;
constexpr size_t kLongClave = 32;

struct BorraCtx {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  void operator()(EVP_MAC* m) const { EVP_MAC_free(m); }
  void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};

// OpenSSL's text of the earliest error it queued; the queue is emptied.
std::string TextoOpenssl() {
  const unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return "sin detalle";
  char texto[256];
  ERR_error_string_n(e, texto, sizeof texto);
  return texto;
}

[[noreturn]] void FallaCripto(const std::string& que, const std::string& texto) {
  throw FalloDelSistema(5, "La biblioteca criptográfica " + que + ": " + texto);
}

// The MAC of the tags, fetched once; raises when the library has none.
EVP_MAC* Poly1305() {
  struct Mac {
    std::unique_ptr<EVP_MAC, BorraCtx> mac{EVP_MAC_fetch(nullptr, "POLY1305", nullptr)};
    std::string error = mac ? std::string() : TextoOpenssl();
  };
  static const Mac m;
  if (!m.mac) FallaCripto("no ofrece la marca de contenido (Poly1305)", m.error);
  return m.mac.get();
}

// The process's tag key: 32 random bytes (Poly1305's r and s). A system
// that gives none raises error 5 saying so; the key is drawn again at the
// next call.
const std::array<unsigned char, 32>& ClaveMarca() {
  static const std::array<unsigned char, 32> clave = [] {
    std::array<unsigned char, 32> k{};
    try {
      BytesAleatorios(k.data(), k.size());
    } catch (const std::system_error& e) {
      throw FalloAleatorio("la marca de contenido", e.code().value());
    }
    return k;
  }();
  return clave;
}

// A SHA-1 digest (EVP_MD) or a tag (EVP_MAC) fed piece by piece: the
// set-up, update and final of both, and their errors.
class Calculo {
 public:
  enum class Tipo { kSha1, kMarca };
  explicit Calculo(Tipo tipo) : tipo_(tipo) { Inicia(); }

  void Agrega(const void* bytes, size_t n) {
    if (n == 0) return;
    const int r = tipo_ == Tipo::kSha1
                      ? EVP_DigestUpdate(md_.get(), bytes, n)
                      : EVP_MAC_update(mac_.get(), static_cast<const unsigned char*>(bytes), n);
    if (r != 1) Falla();
  }

  // Writes the result, `n` bytes, to `salida`; starts anew.
  void Final(uint8_t* salida, size_t n) {
    unsigned char r[EVP_MAX_MD_SIZE];
    size_t largo = 0;
    int ok;
    if (tipo_ == Tipo::kSha1) {
      unsigned int l = 0;
      ok = EVP_DigestFinal_ex(md_.get(), r, &l);
      largo = l;
    } else {
      ok = EVP_MAC_final(mac_.get(), r, &largo, sizeof r);
    }
    if (ok != 1 || largo != n) Falla();
    std::copy(r, r + n, salida);
    Inicia();
  }

 private:
  void Inicia() {
    if (tipo_ == Tipo::kSha1) {
      if (!md_) md_.reset(EVP_MD_CTX_new());
      if (!md_) throw std::bad_alloc();
      if (EVP_DigestInit_ex(md_.get(), EVP_sha1(), nullptr) != 1) Falla();
    } else {
      if (!mac_) mac_.reset(EVP_MAC_CTX_new(Poly1305()));
      const auto& clave = ClaveMarca();
      if (!mac_ || EVP_MAC_init(mac_.get(), clave.data(), clave.size(), nullptr) != 1) Falla();
    }
  }

  [[noreturn]] void Falla() const {
    FallaCripto(tipo_ == Tipo::kSha1 ? "falló al calcular el resumen SHA-1"
                                     : "falló al calcular la marca de contenido",
                TextoOpenssl());
  }

  const Tipo tipo_;
  std::unique_ptr<EVP_MD_CTX, BorraCtx> md_;
  std::unique_ptr<EVP_MAC_CTX, BorraCtx> mac_;
};

// The SHA-1 of pieces of bytes handed one after another, taken on a thread
// of its own while the next piece is made, or here when none can start.
// A piece must stay as it is until the next one is handed (or Hex): its
// maker alternates two buffers.
class Sha1AlLado {
 public:
  explicit Sha1AlLado(bool enHilo) {
    if (!enHilo) return;
    try {
      hilo_ = IniciaHilo("para el resumen del paquete", [this] { Trabaja(); });
    } catch (const FalloDelSistema&) {
      // Taken here, piece by piece.
    }
  }
  ~Sha1AlLado() { Para(); }
  Sha1AlLado(const Sha1AlLado&) = delete;
  Sha1AlLado& operator=(const Sha1AlLado&) = delete;

  // Waits until the piece before is taken, then hands this one.
  void Agrega(const unsigned char* p, size_t n) {
    if (!hilo_.joinable()) {
      sha_.Agrega(p, n);
      return;
    }
    std::unique_lock<std::mutex> l(m_);
    hecho_.wait(l, [&] { return pieza_ == nullptr; });
    pieza_ = p;
    largo_ = n;
    listo_.notify_one();
  }

  // The digest of every piece; raises what failed on the thread.
  std::string Hex() {
    Para();
    if (error_) std::rethrow_exception(error_);
    return sha_.Hex();
  }

 private:
  void Trabaja() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      listo_.wait(l, [&] { return pieza_ != nullptr || fin_; });
      if (pieza_ == nullptr) return;
      if (!error_) {
        l.unlock();
        try {
          sha_.Agrega(pieza_, largo_);
        } catch (...) {
          error_ = std::current_exception();
        }
        l.lock();
      }
      pieza_ = nullptr;
      hecho_.notify_one();
    }
  }

  // Waits for the pieces handed, and for the thread.
  void Para() {
    if (!hilo_.joinable()) return;
    {
      std::lock_guard<std::mutex> l(m_);
      fin_ = true;
    }
    listo_.notify_one();
    hilo_.join();
  }

  Sha1 sha_;
  std::mutex m_;
  std::condition_variable listo_, hecho_;
  const unsigned char* pieza_ = nullptr;  // handed and not yet taken
  size_t largo_ = 0;
  bool fin_ = false;
  std::exception_ptr error_;  // written by the thread before it takes the next piece
  std::thread hilo_;          // last: started once the rest is made
};

// The cipher of both entries, into `out`; with `sha1Salida`, the SHA-1 of
// the bytes written to it, taken as they are written (beside the cipher for
// a file of more than one piece).
int Cifra(int entrada, const std::string& modo, const std::string& clave, ArchivoNuevo& out,
          FallaCifrado& falla, std::string* sha1Salida = nullptr, const Lector& lector = LectorDirecto()) {
  int cifra;
  if (modo == "E")
    cifra = 1;
  else if (modo == "D")
    cifra = 0;
  else
    return 1;
  if (clave.size() != kLongClave) return 2;

  so::Ficha f;
  if (entrada < 0 || so::FichaDe(entrada, f) != 0 || f.tipo != so::Tipo::kArchivo) return 3;

  unsigned char iv[kLongIv];
  uint64_t desde = 0;  // where the enciphered or plain bytes start
  if (cifra) {
    if (RAND_bytes(iv, kLongIv) != 1) {
      falla.cripto = TextoOpenssl();
      return 4;
    }
  } else {
    const int64_t leidos = lector.LeeEn(entrada, iv, kLongIv, 0);
    if (leidos < 0) falla.errEntrada = errno != 0 ? errno : EIO;
    if (leidos != kLongIv) return 5;  // shorter than an IV: not an enciphered file
    desde = kLongIv;
  }

  std::unique_ptr<EVP_CIPHER_CTX, BorraCtx> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                reinterpret_cast<const unsigned char*>(clave.data()), iv, cifra) != 1) {
    falla.cripto = TextoOpenssl();
    return 4;
  }

  if (out.Fd() < 0) {
    falla.errSalida = out.Error();
    return 6;
  }
  // Not zeroed: a small file touches only the pages it fills. The output
  // alternates two buffers while the SHA-1 takes the one written before.
  std::unique_ptr<char[]> ent(new char[kBloque]);
  std::unique_ptr<unsigned char[]> salidas[2] = {
      std::unique_ptr<unsigned char[]>(new unsigned char[kBloque + kLongIv]),
      std::unique_ptr<unsigned char[]>(sha1Salida != nullptr ? new unsigned char[kBloque + kLongIv]
                                                             : nullptr)};
  int siguiente = 0;
  // Made once the cipher is (its failure comes first), and gone before the
  // buffers it may be reading.
  std::optional<Sha1AlLado> sha;
  if (sha1Salida != nullptr) sha.emplace(static_cast<uint64_t>(f.tamano) > kBloque);
  auto sal = [&] {
    unsigned char* b = salidas[siguiente].get();
    if (sha) siguiente ^= 1;
    return b;
  };
  // Writes to the output, keeping the errno of a failure.
  auto escribe = [&](const unsigned char* datos, size_t n) {
    if (EscribeTodo(out.Fd(), datos, n)) {
      if (sha) sha->Agrega(datos, n);
      return true;
    }
    falla.errSalida = errno;
    return false;
  };
  // The library's failure, with its text.
  auto biblioteca = [&] {
    falla.cripto = TextoOpenssl();
    return false;
  };
  bool ok = !cifra || escribe(iv, kLongIv);
  if (ok && !RecorreArchivo(entrada, lector, ent.get(), kBloque, desde, [&](const char* p, size_t n) {
        int m = 0;
        unsigned char* b = sal();
        ok = (EVP_CipherUpdate(ctx.get(), b, &m, reinterpret_cast<const unsigned char*>(p),
                               static_cast<int>(n)) == 1 ||
              biblioteca()) &&
             escribe(b, static_cast<size_t>(m));
        return ok;
      })) {
    falla.errEntrada = errno != 0 ? errno : EIO;  // the input could not be read
    ok = false;
  }
  if (ok) {
    int m = 0;
    unsigned char* b = sal();
    // Deciphering checks the padding here: a wrong key or a damaged or
    // truncated file fails, which is the input's failure, not the library's.
    ok = (EVP_CipherFinal_ex(ctx.get(), b, &m) == 1 || (cifra && biblioteca())) &&
         escribe(b, static_cast<size_t>(m));
  }
  ERR_clear_error();
  if (ok && sha) *sha1Salida = sha->Hex();
  return ok ? 0 : 7;
}

}  // namespace

int aes_enc_fd(int entrada, const std::string& salida, const std::string& modo, const std::string& clave,
               const Lector& lector, FallaCifrado& falla) {
  falla = FallaCifrado();
  ArchivoNuevo out(salida);
  int r = Cifra(entrada, modo, clave, out, falla, nullptr, lector);
  if (r == 0 && !out.Publica()) {
    falla.errSalida = out.Error();
    r = 7;
  }
  if (falla.errSalida != 0) falla.cripto.clear();
  return r;
}

int aes_enc_fd(int entrada, const std::string& salida, const std::string& modo, const std::string& clave,
               int* errSalida, std::string* cripto) {
  FallaCifrado falla;
  const int r = aes_enc_fd(entrada, salida, modo, clave, LectorDirecto(), falla);
  if (errSalida != nullptr) *errSalida = falla.errSalida;
  if (cripto != nullptr) *cripto = std::move(falla.cripto);
  return r;
}

int aes_enc_fd(int entrada, ArchivoNuevo& salida, const std::string& modo, const std::string& clave,
               FallaCifrado* falla, std::string* sha1Salida) {
  FallaCifrado f;
  const int r = Cifra(entrada, modo, clave, salida, f, sha1Salida);
  if (falla != nullptr) *falla = std::move(f);
  return r;
}

int aes_enc_file(const std::string& entrada, const std::string& salida, const std::string& modo,
                 const std::string& clave, int* errSalida, std::string* cripto) {
  const CierraFd fd(so::Abre(entrada.c_str(), so::kLectura));
  return aes_enc_fd(fd.fd, salida, modo, clave, errSalida, cripto);
}

void ExigeMarca(const Marca& leida, const Marca& esperada, const std::string& ruta) {
  if (!(leida == esperada)) throw ArchivoCambiado(ruta);
}

void CompruebaMarca() {
  MarcaContenido m;
  const char byte = 0;
  m.Agrega(&byte, 1);
  m.Final();
}

struct Sha1::Estado : Calculo {
  Estado() : Calculo(Tipo::kSha1) {}
};

Sha1::Sha1() : e_(std::make_unique<Estado>()) {}

Sha1::~Sha1() = default;

void Sha1::Agrega(const void* bytes, size_t n) { e_->Agrega(bytes, n); }

std::array<uint8_t, 20> Sha1::Final() {
  std::array<uint8_t, 20> d{};
  e_->Final(d.data(), d.size());
  return d;
}

std::string Sha1::Hex() {
  const std::array<uint8_t, 20> d = Final();
  return BytesAHex(d.data(), d.size());
}

struct MarcaContenido::Estado : Calculo {
  Estado() : Calculo(Tipo::kMarca) {}
};

MarcaContenido::MarcaContenido() : e_(std::make_unique<Estado>()) {}

MarcaContenido::~MarcaContenido() = default;

void MarcaContenido::Agrega(const void* bytes, size_t n) { e_->Agrega(bytes, n); }

Marca MarcaContenido::Final() {
  Marca m;
  e_->Final(m.bytes.data(), m.bytes.size());
  return m;
}

int FileToSha(const std::string& ruta, std::array<uint8_t, 20>& digest) {
  const CierraFd fd(so::Abre(ruta.c_str(), so::kLectura));
  if (fd.fd < 0) return 1;
  Sha1 sha;
  std::unique_ptr<char[]> buf(new char[kBloque]);  // not zeroed
  if (!RecorreArchivo(fd.fd, LectorDirecto(), buf.get(), kBloque, 0, [&](const char* p, size_t n) {
        sha.Agrega(p, n);
        return true;
      }))
    return 1;  // unreadable (a directory, an I/O error)
  digest = sha.Final();
  return 0;
}

std::string Sha1SinSeguirEnlace(const std::string& ruta) {
  // Not held up by a FIFO standing there.
  const CierraFd fd(so::Abre(ruta.c_str(), so::kLectura | so::kSinSeguir | so::kSinEspera));
  so::Ficha f;
  if (fd.fd < 0 || so::FichaDe(fd.fd, f) != 0 || f.tipo != so::Tipo::kArchivo) return {};
  Sha1 sha;
  std::unique_ptr<char[]> buf(new char[kBloque]);  // not zeroed
  if (!RecorreArchivo(fd.fd, LectorDirecto(), buf.get(), kBloque, 0, [&](const char* p, size_t n) {
        sha.Agrega(p, n);
        return true;
      }))
    return {};
  return sha.Hex();
}

std::string BytesAHex(const uint8_t* bytes, size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 15];
  }
  return s;
}

}  // namespace zev
