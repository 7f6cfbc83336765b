// Stand-ins for the outside file cipher and file hash.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zev {

// The fixed 32-character key text of the parameter sets and packages.
inline constexpr const char* kClave = "79420975126371165374849316155184";

// AES file cipher: mode "E" enciphers `entrada` into `salida`, mode "D"
// deciphers. AES-256-CBC, the key is the 32 bytes of the key text, the file is
// a random 16-byte IV followed by the PKCS#7-padded ciphertext. Result 0 on
// success (the output written whole); any failure (unreadable input, bad
// mode or key length, wrong key or damaged input, unwritable output) returns
// non-zero and leaves no output file behind. When the failure was writing the
// output (a full disk, no permission, ...) `*errSalida` (when given) receives
// its errno; it is 0 for every other outcome.
int aes_enc_file(const std::string& entrada, const std::string& salida,
                 const std::string& modo, const std::string& clave, int* errSalida = nullptr);

// SHA-1 of bytes given piece by piece.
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
// key never leaves the process. Several times cheaper than SHA-1.
class MarcaContenido {
 public:
  MarcaContenido();
  ~MarcaContenido();
  MarcaContenido(const MarcaContenido&) = delete;
  MarcaContenido& operator=(const MarcaContenido&) = delete;

  void Agrega(const void* bytes, size_t n);
  // The tag of everything added, as 32 lowercase hexadecimal characters; the
  // object starts anew afterwards.
  std::string Hex();

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

// What identifies the bytes of one reading of a file: their SHA-1, which
// names a package, and their tag, which other readings are compared by.
struct Resumen {
  std::string sha1;   // 40 lowercase hexadecimal characters
  std::string marca;  // MarcaContenido's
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
  Resumen Final() { return {sha_.Hex(), marca_.Hex()}; }

 private:
  Sha1 sha_;
  MarcaContenido marca_;
};

// The Resumen of a file in one reading (through LeeTodo). 0 on success,
// non-zero when the file cannot be read.
int ResumeArchivo(const std::string& ruta, Resumen& resumen);

// SHA-1 of a file. Returns 0 and fills `digest` on success, non-zero when the
// file cannot be read (digest left as it was).
int FileToSha(const std::string& ruta, std::array<uint8_t, 20>& digest);

// 40 lowercase hexadecimal characters, high nibble first.
std::string BytesAHex(const uint8_t* bytes, size_t n);

}  // namespace zev
