// Stand-ins for the outside file cipher and file hash.
#pragma once
#include <atomic>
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

// SHA-1 of bytes given piece by piece, computed on a thread of its own once
// they pass a first megabyte, so that the thread that reads them goes on
// meanwhile. Agrega copies the bytes (waiting while a few pieces are still
// being hashed); Hex waits for all of them. Memory: about 1 MiB.
class Sha1AlLado {
 public:
  Sha1AlLado();
  ~Sha1AlLado();
  Sha1AlLado(const Sha1AlLado&) = delete;
  Sha1AlLado& operator=(const Sha1AlLado&) = delete;

  void Agrega(const void* bytes, size_t n);
  // The digest of everything added; the object starts anew afterwards.
  std::string Hex();

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

// SHA-1 of a file. Returns 0 and fills `digest` on success, non-zero when the
// file cannot be read or `*cancelar` turned true while reading (digest left
// as it was).
int FileToSha(const std::string& ruta, std::array<uint8_t, 20>& digest,
              const std::atomic<bool>* cancelar = nullptr);

// 40 lowercase hexadecimal characters, high nibble first.
std::string BytesAHex(const uint8_t* bytes, size_t n);

}  // namespace zev
