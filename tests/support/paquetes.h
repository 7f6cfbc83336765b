// Opens what the program packs with the independent command-line tools, so
// tests never check our archives with our own code. Windows has none of
// them: there the libraries they are built on (OpenSSL's libcrypto,
// libzip) open it, still apart from the program's code.
#pragma once
#include <map>
#include <string>

namespace zev::test {

using Entradas = std::map<std::string, std::string>;  // entry name -> bytes

// Unzips `zip` with unzip into the scratch folder `trabajo` (replaced and
// removed afterwards) and returns its entries.
Entradas AbreZip(const std::string& zip, const std::string& trabajo);
// Deciphers a package with openssl (its first 16 bytes are the IV, the key
// the program's key text) and unzips it; `trabajo` as above.
Entradas AbrePaquete(const std::string& paquete, const std::string& trabajo);
// The SHA-1 of a file's bytes in hex, as sha1sum gives it.
std::string Sha1sum(const std::string& ruta);

}  // namespace zev::test
