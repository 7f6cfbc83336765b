/*
 * Builds the validator tests' context and helpers. It gives dates counted from the fixed clock and
 * the error lines tests expect. On demand it also makes a temporary program directory that holds
 * the parameter index and the ciphered sets the tables read.
 */
#include "tests/validators/contexto_prueba.h"

#include <chrono>
#include <filesystem>

#include "platform/cifrado.h"
#include "platform/fecha.h"
#include "platform/zipfile.h"

namespace zev::test {

std::string FechaDesde(const FechaHora& hoy, int dias) {
  using namespace std::chrono;
  // Adding days through sys_days carries across month and year ends: from kHoyPrueba (2025-06-16),
  // 20 days gives 07/06/2025.
  const year_month_day d{sys_days{year{hoy.anio} / hoy.mes / hoy.dia} + days{dias}};
  const Fecha f{static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                static_cast<int>(static_cast<unsigned>(d.day()))};
  return FormateaFecha(f, "mm/dd/yyyy");
}

std::string LineaEsperada(std::string_view etiqueta, int archivo, int linea, int campo,
                          std::string_view mensaje) {
  std::string s(etiqueta);
  // The file number gets one leading zero, so file 1 gives "|01|". The message follows the field
  // number directly, since the expected messages bring their own leading "|".
  s += "|0" + std::to_string(archivo) + "|" + std::to_string(linea) + "|" + std::to_string(campo);
  s += mensaje;
  return s;
}

// ctx_ takes &reloj_ as its clock; every member it is built from is declared before it, so those
// members exist first.
ContextoPrueba::ContextoPrueba(const FechaHora& hoy)
    : reloj_(hoy), ctx_{sesion_, catalogo_, tablas_, {}, {}, &reloj_} {}

const DirTemporal& ContextoPrueba::DirProgramaTemporal() {
  if (!temporal_) {
    temporal_ = std::make_unique<DirTemporal>();
    // The tables' directory becomes "prog" inside the temporary one; it is created only on the
    // first call.
    env_.dirPrograma = *temporal_ / "prog";
    std::filesystem::create_directories(env_.dirPrograma);
  }
  return *temporal_;
}

void ContextoPrueba::EscribeIndiceParametros(const std::string& contenido) {
  // The index text is written at the top of the temporary directory, outside prog, and then zipped
  // into the program directory as Prmtrs.zip.
  const std::string indice = DirProgramaTemporal() / "ParametrosZEV.txt";
  EscribeArchivo(indice, contenido);
  ASSERT_TRUE(ZipCrea(env_.Ruta("Prmtrs.zip"), {indice}, 3));
}

void ContextoPrueba::EscribeConjunto(const std::string& codigo, const std::string& contenido) {
  const std::string sub = DirProgramaTemporal() / ("set" + codigo);
  std::filesystem::create_directories(sub);
  EscribeArchivo(sub + "/TipoParametro.txt", contenido);
  ASSERT_TRUE(ZipCrea(sub + "/set.zip", {sub + "/TipoParametro.txt"}, 3));
  // The set's zip is ciphered with kClave into S<codigo>.dat, the name the index lists for the
  // set.
  ASSERT_EQ(aes_enc_file(sub + "/set.zip", env_.Ruta("S" + codigo + ".dat"), "E", kClave), 0);
}

}  // namespace zev::test
