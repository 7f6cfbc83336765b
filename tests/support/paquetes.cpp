#include "tests/support/paquetes.h"

#include <gtest/gtest.h>

#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace zev::test {

namespace {

std::string Hex(const std::string& s) { return BytesAHex(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

}  // namespace

Entradas AbreZip(const std::string& zip, const std::string& trabajo) {
  Ejecuta("rm -rf '" + trabajo + "'");
  std::string salida;
  EXPECT_EQ(Ejecuta("unzip -q '" + zip + "' -d '" + trabajo + "'", &salida), 0) << salida;
  Entradas entradas;
  if (ExisteDirectorio(trabajo))
    for (const auto& n : Listado(trabajo)) entradas[n] = LeeArchivo(trabajo + "/" + n);
  Ejecuta("rm -rf '" + trabajo + "'");
  return entradas;
}

Entradas AbrePaquete(const std::string& paquete, const std::string& trabajo) {
  const std::string cifrado = LeeArchivo(paquete);
  EXPECT_GE(cifrado.size(), 32u);
  if (cifrado.size() < 32) return {};
  Ejecuta("rm -rf '" + trabajo + "'");
  ::mkdir(trabajo.c_str(), 0755);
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

}  // namespace zev::test
