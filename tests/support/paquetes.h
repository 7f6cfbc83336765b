// Opens what the program packs with the independent command-line tools, so
// tests never check our archives with our own code.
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

}  // namespace zev::test
