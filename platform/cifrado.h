// Stand-ins for the outside file cipher and file hash, and the content tags
// readings of a file are compared by.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zev {

class ArchivoNuevo;
class Lector;

// The fixed 32-character key text of the parameter sets and packages.
inline constexpr const char* kClave = "79420975126371165374849316155184";

// AES file cipher: mode "E" enciphers `entrada` into `salida`, mode "D"
// deciphers. AES-256-CBC, the key is the 32 bytes of the key text, the file is
// a random 16-byte IV followed by the PKCS#7-padded ciphertext. Result 0 on
// success (the output written whole); any failure (unreadable input, bad
// mode or key length, wrong key or damaged input, unwritable output) returns
// non-zero and leaves no output file behind: the output is written without
// a name and named `salida` only when complete (replacing a file of that
// name), so the input and the output may be the same path. When the failure
// was writing the output (a full disk, no permission, ...) `*errSalida`
// (when given) receives its errno; it is 0 for every other outcome. When
// the cryptographic library failed, `*cripto` (when given) receives its
// own text; it is empty for every other outcome.
int aes_enc_file(const std::string& entrada, const std::string& salida, const std::string& modo,
                 const std::string& clave, int* errSalida = nullptr, std::string* cripto = nullptr);
// The same reading the open file `entrada` from its start through LeeTodoEn
// (its file position is neither used nor changed).
int aes_enc_fd(int entrada, const std::string& salida, const std::string& modo, const std::string& clave,
               int* errSalida = nullptr, std::string* cripto = nullptr);

// Why a cipher call failed, beyond its result.
struct FallaCifrado {
  int errSalida = 0;   // errno of the failed write of the output
  int errEntrada = 0;  // errno of the failed read of the input (EIO, ...)
  std::string cripto;  // the cryptographic library's own text, when it failed
};
// The same as aes_enc_fd above, reading `entrada` through `lector`; on
// failure `falla` says whether the input could not be read, the output
// could not be written, or the cryptographic library failed (with its
// text); all empty for an input that is no enciphered file of this key.
int aes_enc_fd(int entrada, const std::string& salida, const std::string& modo, const std::string& clave,
               const Lector& lector, FallaCifrado& falla);
// The same writing into `salida`, which the caller names (Publica) or
// discards: nothing is named here. Results as above; on failure `*falla`
// (when given) says whether the output could not be written or the
// cryptographic library failed, with its text. With `sha1Salida`, on
// success it receives the SHA-1 (40 lowercase hexadecimal characters) of
// the bytes written to `salida`, taken as they are written.
int aes_enc_fd(int entrada, ArchivoNuevo& salida, const std::string& modo, const std::string& clave,
               FallaCifrado* falla = nullptr, std::string* sha1Salida = nullptr);

// A content tag: 16 bytes.
struct Marca {
  std::array<uint8_t, 16> bytes{};
  bool operator==(const Marca&) const = default;
};

// The one comparison of a reading's tag with the tag expected of it: a
// difference raises ArchivoCambiado(ruta).
void ExigeMarca(const Marca& leida, const Marca& esperada, const std::string& ruta);

// Checks that content tags can be made here; raises FalloDelSistema 5
// saying why when not: the cryptographic library does not provide them, or
// the system gives no random bytes for their key. The program calls it at
// start.
void CompruebaMarca();

// SHA-1 of bytes given piece by piece. A failure of the cryptographic
// library raises FalloDelSistema 5 naming what failed and the library's
// text.
class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;

  void Agrega(const void* bytes, size_t n);
  // The digest of everything added, as 40 lowercase hexadecimal characters;
  // the object starts anew afterwards.
  std::string Hex();
  std::array<uint8_t, 20> Final();

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

// A keyed 128-bit tag of bytes given piece by piece: Poly1305 under a key
// drawn at random once per process. Two readings of a file read the same
// bytes when their tags are equal; a change goes unseen with a chance below
// one in 2^60 for any file under a terabyte, whatever the change, since the
// key never leaves the process. Several times cheaper than SHA-1. Failures
// raise as Sha1's.
class MarcaContenido {
 public:
  MarcaContenido();
  ~MarcaContenido();
  MarcaContenido(const MarcaContenido&) = delete;
  MarcaContenido& operator=(const MarcaContenido&) = delete;

  void Agrega(const void* bytes, size_t n);
  // The tag of everything added; the object starts anew afterwards.
  Marca Final();

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

// What identifies the bytes of one reading of a file: their SHA-1, which
// names a package, and their tag, which other readings are compared by.
struct Resumen {
  std::string sha1;  // 40 lowercase hexadecimal characters
  Marca marca;
  bool operator==(const Resumen&) const = default;
};

// The SHA-1 and the tag of bytes given piece by piece, fed once.
class ResumenEnCurso {
 public:
  void Agrega(const void* bytes, size_t n) {
    sha_.Agrega(bytes, n);
    marca_.Agrega(bytes, n);
  }
  // Both of everything added; the object starts anew afterwards.
  Resumen Final() { return {sha_.Hex(), marca_.Final()}; }

 private:
  Sha1 sha_;
  MarcaContenido marca_;
};

// SHA-1 of a file, the one file digest of the platform. Returns 0 and fills
// `digest` on success, non-zero when the file cannot be read (digest left as
// it was); a failure of the cryptographic library raises as Sha1's.
int FileToSha(const std::string& ruta, std::array<uint8_t, 20>& digest);

// SHA-1 of the regular file at `ruta` itself (a link there is not
// followed), read through one descriptor, as 40 lowercase hexadecimal
// characters; "" where there is no regular file or it cannot be read. A
// failure of the cryptographic library raises as Sha1's.
std::string Sha1SinSeguirEnlace(const std::string& ruta);

// Lowercase hexadecimal characters, high nibble first.
std::string BytesAHex(const uint8_t* bytes, size_t n);

}  // namespace zev
