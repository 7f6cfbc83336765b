/*
 * Opens what the program writes, for tests to compare: a zip's entries by name, a package
 * deciphered with AES-256-CBC under kClave and then unzipped, and a file's SHA-1 in hex. On POSIX
 * systems the unzip, openssl and sha1sum commands do the work in a scratch folder; on Windows
 * libzip and OpenSSL's EVP calls do it. Failures add test failures and give back what could be
 * read, often an empty map.
 */
#include "tests/support/paquetes.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <openssl/evp.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#endif

#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace zev::test {

namespace {

// Used only by the shell path, which passes key and IV to openssl as hex.
[[maybe_unused]] std::string Hex(const std::string& s) {
  return BytesAHex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace

#ifndef _WIN32
Entradas AbreZip(const std::string& zip, const std::string& trabajo) {
  // Empties the work folder first so entries left by an earlier call are not listed.
  Ejecuta("rm -rf '" + trabajo + "'");
  std::string salida;
  EXPECT_EQ(Ejecuta("unzip -q '" + zip + "' -d '" + trabajo + "'", &salida), 0) << salida;
  Entradas entradas;
  // When unzip fails the folder may not exist, and the result stays empty.
  if (ExisteDirectorio(trabajo))
    for (const auto& n : Listado(trabajo)) entradas[n] = LeeArchivo(trabajo + "/" + n);
  Ejecuta("rm -rf '" + trabajo + "'");
  return entradas;
}

Entradas AbrePaquete(const std::string& paquete, const std::string& trabajo) {
  const std::string cifrado = LeeArchivo(paquete);
  // A package is a 16-byte IV followed by the ciphertext; 32 bytes is the IV plus one AES block.
  EXPECT_GE(cifrado.size(), 32u);
  if (cifrado.size() < 32) return {};
  Ejecuta("rm -rf '" + trabajo + "'");
  ::mkdir(trabajo.c_str(), 0755);
  // Only the bytes after the IV go to openssl; the IV is passed on the command line.
  EscribeArchivo(trabajo + "/cuerpo", cifrado.substr(16));
  std::string salida;
  EXPECT_EQ(Ejecuta("openssl enc -d -aes-256-cbc -K " + Hex(kClave) + " -iv " + Hex(cifrado.substr(0, 16)) +
                        " -in '" + trabajo + "/cuerpo' -out '" + trabajo + "/plano.zip'",
                    &salida),
            0)
      << salida;
  Entradas entradas = AbreZip(trabajo + "/plano.zip", trabajo + "/x");
  Ejecuta("rm -rf '" + trabajo + "'");
  return entradas;
}

std::string Sha1sum(const std::string& ruta) {
  std::string salida;
  EXPECT_EQ(Ejecuta("sha1sum '" + ruta + "'", &salida), 0) << salida;
  // sha1sum prints the 40 hex digits of the digest first, then the file name.
  return salida.substr(0, 40);
}
#else
Entradas AbreZip(const std::string& zip, const std::string&) {
  Entradas entradas;
  int error = 0;
  zip_t* z = zip_open(zip.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(z, nullptr) << zip << ": libzip error " << error;
  if (z == nullptr) return entradas;
  for (zip_int64_t i = 0, n = zip_get_num_entries(z, 0); i < n; ++i) {
    zip_stat_t st;
    // An entry whose stat or open fails is reported and skipped; the rest are still read.
    zip_file_t* f = zip_stat_index(z, i, 0, &st) == 0 ? zip_fopen_index(z, i, 0) : nullptr;
    EXPECT_NE(f, nullptr) << zip << " entry " << i;
    if (f == nullptr) continue;
    std::string bytes(st.size, '\0');
    EXPECT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size)) << st.name;
    zip_fclose(f);
    entradas[st.name] = bytes;
  }
  zip_discard(z);
  return entradas;
}

Entradas AbrePaquete(const std::string& paquete, const std::string& trabajo) {
  const std::string cifrado = LeeArchivo(paquete);
  EXPECT_GE(cifrado.size(), 32u);
  if (cifrado.size() < 32) return {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> c(EVP_CIPHER_CTX_new(),
                                                                    EVP_CIPHER_CTX_free);
  // CBC output is never longer than its input, so the ciphertext's size is room enough; the real
  // size is set after decryption.
  std::string plano(cifrado.size(), '\0');
  int n = 0, fin = 0;
  // The first 16 bytes serve as IV and the rest is deciphered; the final step fails when the
  // padding is wrong, as it is with a wrong key.
  const bool ok =
      EVP_DecryptInit_ex(c.get(), EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(kClave),
                         reinterpret_cast<const unsigned char*>(cifrado.data())) == 1 &&
      EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(plano.data()), &n,
                        reinterpret_cast<const unsigned char*>(cifrado.data()) + 16,
                        static_cast<int>(cifrado.size() - 16)) == 1 &&
      EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(plano.data()) + n, &fin) == 1;
  EXPECT_TRUE(ok) << paquete << " does not decipher";
  if (!ok) return {};
  plano.resize(static_cast<size_t>(n + fin));
  std::error_code ec;
  std::filesystem::remove_all(trabajo, ec);
  // The plain zip goes to disk because AbreZip opens a path.
  std::filesystem::create_directories(trabajo);
  EscribeArchivo(trabajo + "/plano.zip", plano);
  Entradas entradas = AbreZip(trabajo + "/plano.zip", trabajo + "/x");
  std::filesystem::remove_all(trabajo, ec);
  return entradas;
}

std::string Sha1sum(const std::string& ruta) {
  const std::string bytes = LeeArchivo(ruta);
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha1(), nullptr), 1);
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    static const char kCifras[] = "0123456789abcdef";
    // High nibble first, in lower-case digits, as sha1sum prints them.
    hex += kCifras[d[i] >> 4];
    hex += kCifras[d[i] & 15];
  }
  return hex;
}
#endif

}  // namespace zev::test
