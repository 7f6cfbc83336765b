// AES-256-CBC file cipher, SHA-1 file hash and content tags on OpenSSL,
// streaming the files in chunks so archives of any size take constant memory.
//
// Enciphered file: 16-byte random IV, then the PKCS#7-padded ciphertext.
// The output is written to a temporary file in the output's folder and renamed
// over the output only when the whole file was written, so a failure never
// leaves a partial or stale output behind. Because of that the input and the
// output may be the same path.
#include "platform/cifrado.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <new>

#include "platform/archivos.h"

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
  void Inicia() {
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1) {
      ERR_clear_error();
      throw std::bad_alloc();
    }
  }
};

Sha1::Sha1() : e_(std::make_unique<Estado>()) { e_->Inicia(); }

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

namespace {

// The process's tag key: 32 random bytes (Poly1305's r and s).
const std::array<unsigned char, 32>& ClaveMarca() {
  static const std::array<unsigned char, 32> clave = [] {
    std::array<unsigned char, 32> k{};
    if (RAND_bytes(k.data(), static_cast<int>(k.size())) != 1) {
      ERR_clear_error();
      throw std::bad_alloc();
    }
    return k;
  }();
  return clave;
}

}  // namespace

struct MarcaContenido::Estado {
  std::unique_ptr<EVP_MAC_CTX, BorraCtx> ctx;
  void Inicia() {
    static const std::unique_ptr<EVP_MAC, BorraCtx> mac(EVP_MAC_fetch(nullptr, "POLY1305", nullptr));
    if (!mac) throw std::bad_alloc();
    if (!ctx) ctx.reset(EVP_MAC_CTX_new(mac.get()));
    const auto& clave = ClaveMarca();
    if (!ctx || EVP_MAC_init(ctx.get(), clave.data(), clave.size(), nullptr) != 1) {
      ERR_clear_error();
      throw std::bad_alloc();
    }
  }
};

MarcaContenido::MarcaContenido() : e_(std::make_unique<Estado>()) { e_->Inicia(); }

MarcaContenido::~MarcaContenido() = default;

void MarcaContenido::Agrega(const void* bytes, size_t n) {
  if (n == 0) return;
  if (EVP_MAC_update(e_->ctx.get(), static_cast<const unsigned char*>(bytes), n) != 1) {
    ERR_clear_error();
    throw std::bad_alloc();
  }
}

std::string MarcaContenido::Hex() {
  unsigned char marca[16];
  size_t largo = 0;
  if (EVP_MAC_final(e_->ctx.get(), marca, &largo, sizeof marca) != 1 || largo != sizeof marca) {
    ERR_clear_error();
    throw std::bad_alloc();
  }
  e_->Inicia();
  return BytesAHex(marca, sizeof marca);
}

namespace {

// Reads a file through LeeTodo into `h` (Agrega of each piece); 0, 1 when
// it cannot be read, 2 when hashing fails.
template <class H>
int LeeArchivoEn(const std::string& ruta, H& h) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  CierraFd cierra(fd);
  std::unique_ptr<unsigned char[]> buf(new unsigned char[kBloque]);  // not zeroed
  try {
    for (;;) {
      ssize_t n = LeeTodo(fd, buf.get(), kBloque);
      if (n < 0) return 1;  // unreadable (a directory, an I/O error)
      if (n == 0) return 0;
      h.Agrega(buf.get(), static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

}  // namespace

int FileToSha(const std::string& ruta, std::array<uint8_t, 20>& digest) {
  try {
    Sha1 sha;
    const int r = LeeArchivoEn(ruta, sha);
    if (r == 0) digest = sha.Final();
    return r;
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

int ResumeArchivo(const std::string& ruta, Resumen& resumen) {
  try {
    ResumenEnCurso r;
    const int e = LeeArchivoEn(ruta, r);
    if (e == 0) resumen = r.Final();
    return e;
  } catch (const std::bad_alloc&) {
    return 2;
  }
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
