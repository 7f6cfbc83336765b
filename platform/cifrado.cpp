// AES-256-CBC file cipher and SHA-1 file hash on OpenSSL EVP, streaming the
// files in chunks so archives of any size take constant memory.
//
// Enciphered file: 16-byte random IV, then the PKCS#7-padded ciphertext.
// The output is written to a temporary file in the output's folder and renamed
// over the output only when the whole file was written, so a failure never
// leaves a partial or stale output behind. Because of that the input and the
// output may be the same path.
#include "platform/cifrado.h"

#include "platform/archivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <new>

namespace zev {

namespace {

constexpr size_t kBloque = 1 << 20;  // bytes read per chunk
constexpr int kLongIv = 16;
constexpr size_t kLongClave = 32;

struct BorraCtx {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

int aes_enc_file(const std::string& entrada, const std::string& salida, const std::string& modo,
                 const std::string& clave, int* errSalida) {
  if (errSalida != nullptr) *errSalida = 0;
  int cifra;
  if (modo == "E")
    cifra = 1;
  else if (modo == "D")
    cifra = 0;
  else
    return 1;
  if (clave.size() != kLongClave) return 2;

  int fdIn = ::open(entrada.c_str(), O_RDONLY | O_CLOEXEC);
  if (fdIn < 0) return 3;
  CierraFd cierraIn(fdIn);
  struct stat st {};
  if (::fstat(fdIn, &st) != 0 || !S_ISREG(st.st_mode)) return 3;

  unsigned char iv[kLongIv];
  if (cifra) {
    if (RAND_bytes(iv, kLongIv) != 1) {
      ERR_clear_error();
      return 4;
    }
  } else if (LeeTodo(fdIn, iv, kLongIv) != kLongIv) {
    return 5;  // shorter than an IV: not an enciphered file
  }

  std::unique_ptr<EVP_CIPHER_CTX, BorraCtx> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                reinterpret_cast<const unsigned char*>(clave.data()), iv, cifra) != 1) {
    ERR_clear_error();
    return 4;
  }

  std::string temporal;
  int fdOut = CreaTemporal(CarpetaDe(salida), temporal);
  if (fdOut < 0) {
    if (errSalida != nullptr) *errSalida = errno;
    return 6;
  }

  int errEscritura = 0;  // errno of the first failed write of the output
  // Writes to the output, keeping the errno of a failure.
  auto escribe = [&](const unsigned char* datos, size_t n) {
    if (EscribeTodo(fdOut, datos, n)) return true;
    errEscritura = errno;
    return false;
  };
  bool ok = true;
  {
    CierraFd cierraOut(fdOut);
    // Not zeroed: a small file touches only the pages it fills.
    std::unique_ptr<unsigned char[]> ent(new unsigned char[kBloque]), sal(new unsigned char[kBloque + kLongIv]);
    if (cifra) ok = escribe(iv, kLongIv);
    while (ok) {
      ssize_t n = LeeTodo(fdIn, ent.get(), kBloque);
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      int m = 0;
      ok = EVP_CipherUpdate(ctx.get(), sal.get(), &m, ent.get(), static_cast<int>(n)) == 1 &&
           escribe(sal.get(), static_cast<size_t>(m));
    }
    if (ok) {
      int m = 0;
      // Deciphering checks the padding here: a wrong key or a damaged or
      // truncated file fails.
      ok = EVP_CipherFinal_ex(ctx.get(), sal.get(), &m) == 1 && escribe(sal.get(), static_cast<size_t>(m));
    }
    if (::close(fdOut) != 0 && ok) {
      errEscritura = errno;
      ok = false;
    }
    cierraOut.fd = -1;
  }
  if (ok && ::rename(temporal.c_str(), salida.c_str()) != 0) {
    errEscritura = errno;
    ok = false;
  }
  if (!ok) {
    ERR_clear_error();
    ::unlink(temporal.c_str());
    if (errSalida != nullptr) *errSalida = errEscritura;
    return 7;
  }
  return 0;
}

struct Sha1::Estado {
  std::unique_ptr<EVP_MD_CTX, BorraCtx> ctx{EVP_MD_CTX_new()};
  bool ok = false;
  void Inicia() {
    ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) == 1;
    if (!ok) ERR_clear_error();
  }
};

Sha1::Sha1() : e_(std::make_unique<Estado>()) {
  e_->Inicia();
  if (!e_->ok) throw std::bad_alloc();
}

Sha1::~Sha1() = default;

void Sha1::Agrega(const void* bytes, size_t n) {
  if (n == 0) return;
  if (EVP_DigestUpdate(e_->ctx.get(), bytes, n) != 1) {
    ERR_clear_error();
    throw std::bad_alloc();
  }
}

std::array<uint8_t, 20> Sha1::Final() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(e_->ctx.get(), md, &len) != 1 || len != 20) {
    ERR_clear_error();
    throw std::bad_alloc();
  }
  std::array<uint8_t, 20> d{};
  for (size_t i = 0; i < d.size(); ++i) d[i] = md[i];
  e_->Inicia();
  return d;
}

std::string Sha1::Hex() {
  const std::array<uint8_t, 20> d = Final();
  return BytesAHex(d.data(), d.size());
}

struct Sha1AlLado::Estado {
  static constexpr size_t kPieza = size_t{256} << 10;
  static constexpr size_t kPiezas = 4;
  static constexpr size_t kEnLinea = size_t{1} << 20;  // hashed here before the thread starts

  struct Pieza {
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[kPieza]};  // not zeroed
    size_t n = 0;
  };

  Sha1 sha;
  uint64_t total = 0;  // bytes added since the start
  Pieza piezas[kPiezas];
  size_t llenando = 0;      // the piece Agrega fills (while the thread runs)
  uint64_t entregadas = 0;  // pieces handed to the thread
  uint64_t hechas = 0;      // pieces it has hashed
  bool parar = false;
  bool fallo = false;
  bool sinHilo = false;
  std::mutex m;
  std::condition_variable cv;
  std::thread hilo;

  void Trabaja() {
    std::unique_lock<std::mutex> l(m);
    for (;;) {
      cv.wait(l, [&] { return parar || hechas < entregadas; });
      if (hechas == entregadas) return;
      Pieza& p = piezas[hechas % kPiezas];
      l.unlock();
      bool ok = true;
      try {
        sha.Agrega(p.bytes.get(), p.n);
      } catch (const std::bad_alloc&) {
        ok = false;
      }
      l.lock();
      if (!ok) fallo = true;
      p.n = 0;
      ++hechas;
      cv.notify_all();
    }
  }
  // Hands the piece being filled to the thread and waits for a free one.
  void Entrega() {
    std::unique_lock<std::mutex> l(m);
    ++entregadas;
    cv.notify_all();
    cv.wait(l, [&] { return entregadas - hechas < kPiezas; });
    llenando = entregadas % kPiezas;
  }
  void Termina() {
    if (!hilo.joinable()) return;
    {
      std::lock_guard<std::mutex> l(m);
      if (piezas[llenando].n > 0) ++entregadas;
      parar = true;
    }
    cv.notify_all();
    hilo.join();
  }
};

Sha1AlLado::Sha1AlLado() : e_(std::make_unique<Estado>()) {}

Sha1AlLado::~Sha1AlLado() { e_->Termina(); }

void Sha1AlLado::Agrega(const void* bytes, size_t n) {
  Estado& e = *e_;
  const auto* p = static_cast<const unsigned char*>(bytes);
  if (!e.hilo.joinable() && (e.sinHilo || e.total + n <= Estado::kEnLinea)) {
    e.sha.Agrega(p, n);
    e.total += n;
    return;
  }
  if (!e.hilo.joinable()) {
    try {
      e.hilo = std::thread([&e] { e.Trabaja(); });
    } catch (const std::system_error&) {
      e.sinHilo = true;  // no thread to be had: hashed here
      Agrega(bytes, n);
      return;
    }
    e.llenando = 0;
  }
  e.total += n;
  while (n > 0) {
    Estado::Pieza& pieza = e.piezas[e.llenando];  // only this thread touches it until handed over
    const size_t k = std::min(n, Estado::kPieza - pieza.n);
    std::memcpy(pieza.bytes.get() + pieza.n, p, k);
    pieza.n += k;
    p += k;
    n -= k;
    if (pieza.n == Estado::kPieza) e.Entrega();
  }
}

std::string Sha1AlLado::Hex() {
  e_->Termina();
  if (e_->fallo) throw std::bad_alloc();
  std::string h = e_->sha.Hex();
  e_ = std::make_unique<Estado>();
  return h;
}

int FileToSha(const std::string& ruta, std::array<uint8_t, 20>& digest, const std::atomic<bool>* cancelar) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  CierraFd cierra(fd);
  std::unique_ptr<unsigned char[]> buf(new unsigned char[kBloque]);  // not zeroed
  try {
    Sha1 sha;
    for (;;) {
      if (cancelar != nullptr && cancelar->load(std::memory_order_relaxed)) return 3;
      ssize_t n = LeeTodo(fd, buf.get(), kBloque);
      if (n < 0) return 1;  // unreadable (a directory, an I/O error)
      if (n == 0) break;
      sha.Agrega(buf.get(), static_cast<size_t>(n));
    }
    digest = sha.Final();
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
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
