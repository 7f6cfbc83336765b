// The example sets of source "031" (controlled chemical goods, the eight
// activity files "IQ1C" to "IQ8V") evaluated with the shipped sample
// parameters: the consistent set ends "Archivos Consistentes" with one
// package holding the set and its BF_ summary, the error set "Archivos
// Inconsistentes" with exactly the validator lines it was written to hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/vb.h"
#include "run/reportes.h"
#include "tests/run/soporte_fuentes.h"

namespace zev::test {
namespace {

const Caso& Caso031() {
  static const Caso caso = {
      "031", "99999999993", "Razón Social          :    --", "2024", "11", 8, "",
      {
          {1, 1, 8,
           "El código de unidad de medida es incorrecta,verifique el tipo de producto.Tabla de "
           "parámetros 11"},
          {1, 2, 10, "La concentración max. debe ser menor o igual que 100% :150"},
          {1, 3, 4,
           "Si el producto es 'Mezcla' o 'Disolvente' o 'Combustible' o insumo de minería el campo "
           "debe estar vacío."},
          {1, 6, 2, "Tipo de producto es maquinarias, no se encuentra vigente"},
          {1, 7, 1, "Número de orden incorrecto, debe ser ascendente y no duplicado:F008"},
          {1, 7, 3,
           "El código del bien fiscalizado ingresado no es correcto.Verifique tabla de Parámetros 04"},
          {2, 2, 2, "Número de orden de componentes del insumo debe ser ascendente y correlativo:3"},
          {2, 3, 1, "El nro. de orden no es un tipo de bien declarado como disolvente o Mezclas: F001"},
          {2, 4, 4, "La concentración min. debería ser menor o igual a la concentración max.:15"},
          {2, 4, 5, "La concentración max. debe ser mayor o igual a la concentración min. :10"},
          {2, 5, 3, "El código del bien fiscalizado ingresado no es correcto.Verifique tabla Parámetros 04"},
          {3, 2, 1, "Número de orden incorrecto, debe ser ascendente y no duplicado:N3"},
          {3, 2, 2, "Se debe ingresar el código con valor '2', no fiscalizado"},
          {4, 1, 9, "El Contenido neto total ingresado no corresponde a la sumatoria de los ítems:82.50"},
          {4, 2, 2,
           "El nro.de orden de un componente no puede ser el mismo que el del coef.Insumo-producto:F004"},
          {4, 3, 1, "El nro. de orden no se encuentra en el archivo IQ3C_###########.txt:N009"},
          {4, 4, 1, "El nro. de orden no corresponde a un tipo de bien Disolvente o Mezcla: F001"},
          {5, 1, 4, "Código de unidad comercial no corresponde en la tabla Parámetros 07"},
          {5, 2, 10, "Longitud Incorrecta"},
          // F002 of file 1 declares a maximum concentration of 150.
          {5, 3, 12,
           "El producto no cumple requisitos para considerarse de uso artesanal. Concentracion debe "
           "ser menor igual a 65% y la unidad de control menor igual a 1.391"},
          {5, 4, 7, "No debe ingresar valores para el tipo de producto Combustible"},
          {5, 4, 11, "Para el Tipo de Producto 'Combustible' el valor por defecto es 'N'."},
          {5, 5, 11,
           "El producto no cumple para ser considerado como uso doméstico, la cantidad neta debe ser "
           "menor a 4kg "},
          {5, 6, 2, "Número de orden incorrecto, debe ser ascendente y no duplicado: 7"},
          {5, 6, 10, "La partida arancelaria no existe y no es vigente.Verificar Parámetros 15"},
          {6, 1, 5,
           "La cantidad ingresada debe ser menor o igual a la cant. ingresada en la estructura de insumos"},
          {6, 2, 3,
           "Los establecimientos ingresados no se encuentran en la zona geográfica bajo régimen especial"},
          {6, 3, 4, "El nro. de orden de insumos no se encuentra en la estructura de insumos: F009"},
          {6, 3, 5, "Las cantidades de las existencias deberá ser mayor a cero"},
          {7, 1, 3, "El Número de documento debe tener longitud de 8 digitos numéricos"},
          {7, 2, 8,
           "No se permiten el ingreso de conductores que tienen condena por tráfico ilícito de drogas, "
           "comercio clandestino, minería ilegal u otros delitos conexos."},
          {7, 3, 1, "Número de orden incorrecto, debe ser ascendente y no duplicado: 4"},
          {8, 1, 7, "Longitud Incorrecta"},
          {8, 1, 8, "El color es obligatorio para la vía de transporte:Carretera"},
          {8, 1, 9, "Caracter no Válido o TAB"},
          {8, 2, 11, "Debe ser mayor a cero"},
          {8, 2, 15,
           "N° de Permiso de Operación Especial para el transporte de materiales y/o residuos peligrosos "
           "(MATPEL)es obligatorio"},
          {8, 2, 16, "N° de Autorización RAVARODUDE es obligatorio"},
      }};
  return caso;
}

INSTANTIATE_TEST_SUITE_P(Ejemplos031, Fuentes, ::testing::Values(Caso031()), NombrePrueba);

using Ejemplos031 = EjemploFuente;

constexpr const char* kResumenBF = "BF_20600000005_15122024_090507.C01";

// The consistent set: each file has its line in the BF_ summary, which the
// version record closes with the ticked activity "Transporte"; one package,
// named after the summary's digest, holds the eight files and the summary.
TEST_F(Ejemplos031, ConsistentSetSendsOnePackageWithItsSummary) {
  const Caso& c = Caso031();
  std::string resumen;
  host.alEstado = [&](const std::string& t) {
    if (t.rfind("Termin", 0) == 0 && ExisteArchivo(datos / kResumenBF))
      resumen = LeeArchivo(datos / kResumenBF);
  };
  ASSERT_NO_FATAL_FAILURE(CompruebaConsistente(c));

  std::string esperado;
  for (int i = 1; i <= 8; ++i) {
    const std::string n = Nombre(c, i);
    const auto registros = Lineas(std::string(ZEV_SOURCE_DIR) + "/examples/031/" + n);
    esperado +=
        Sha1sum(datos / n) + "_" + n + "_15122024_090507|" + std::to_string(registros.size()) + "|\r\n";
    EXPECT_NE(constancias[n].find("RUC                   :    20600000005"), std::string::npos) << n;
  }
  ASSERT_EQ(resumen.substr(0, esperado.size()), esperado);
  const std::string ver = resumen.substr(esperado.size());
  EXPECT_EQ(ver.substr(0, 4), "VER|");
  const std::string cola = "|15122024|090507|1|I09\r\n";
  ASSERT_GE(ver.size(), cola.size());
  EXPECT_EQ(ver.substr(ver.size() - cola.size()), cola);
  EXPECT_EQ(ver.find("\r\n"), ver.size() - 2);  // one version record, the last line

  EscribeArchivo(trabajo / kResumenBF, resumen);
  const std::string paquete = Sha1sum(trabajo / kResumenBF) + "_IQ_20600000005_1_15122024_090507.zip";
  ASSERT_EQ(Ev().Estado().paquetes.size(), 1u);
  EXPECT_EQ(Listado(datos.Ruta()).size(), 9u);  // the set and its package
  ASSERT_TRUE(ExisteArchivo(datos / paquete)) << paquete;
  const auto entradas = AbrePaquete(datos / paquete);
  ASSERT_EQ(entradas.size(), 9u);
  for (int i = 1; i <= 8; ++i) {
    const std::string n = Nombre(c, i);
    ASSERT_EQ(entradas.count(n), 1u) << n;
    EXPECT_TRUE(entradas.at(n) == LeeArchivo(datos / n)) << n;
  }
  EXPECT_TRUE(entradas.at(kResumenBF) == resumen);
  EXPECT_FALSE(ExisteArchivo(datos / kResumenBF));
}

// The error set: the constancia of inconsistent information sums up the
// findings per file; nothing is packaged and the BF_ summary goes.
TEST_F(Ejemplos031, ErrorSetSumsUpItsFindingsPerFile) {
  const Caso& c = Caso031();
  ASSERT_NO_FATAL_FAILURE(CompruebaErrores(c));
  std::map<int, int> porArchivo;
  for (const Error& e : c.errores) ++porArchivo[e.archivo];
  ASSERT_EQ(porArchivo.size(), 8u);  // every file holds findings

  const std::string ruta = trabajo / "inconsistente.txt";
  EscribeConstanciaInconsistente(ruta, DatosConstancia{sesion, Ev().Estado(), reloj, host.anho, host.mes});
  const std::string texto = LeeArchivo(ruta);
  EXPECT_NE(texto.find("RUC                   :    20600000005\r\n"), std::string::npos);
  for (const auto& [archivo, cuenta] : porArchivo) {
    const std::string linea = Nombre(c, archivo) + std::string(12, ' ') + std::to_string(cuenta) + "\r\n";
    EXPECT_NE(texto.find(linea), std::string::npos) << linea;
  }
  EXPECT_FALSE(ExisteArchivo(datos / kResumenBF));
  EXPECT_EQ(Listado(datos.Ruta()).size(), 8u);  // no package
}

// A record of another field count than its file's, added last to a file of
// the consistent set that relates its records to those of file 1 or 3 by
// fields 1, 1 and 2, or 4: with those fields (and many more), it is listed
// by its count; without one, the run stops at its line with error 9.
struct Agregado {
  const char* nombre;
  int archivo;
  std::string linea;
  bool error9;
};
void PrintTo(const Agregado& a, std::ostream* os) { *os << a.nombre; }

class Relacionados031 : public EjemploFuente, public ::testing::WithParamInterface<Agregado> {};

TEST_P(Relacionados031, CantidadErradaOError9) {
  const Agregado& p = GetParam();
  const Caso& c = Caso031();
  Ingresa(c);
  ASSERT_NO_FATAL_FAILURE(Lista(c, "031"));
  const std::string ruta = host.archivos.at(static_cast<size_t>(p.archivo) - 1);
  std::string bytes = LeeArchivo(ruta);
  const int32_t linea = static_cast<int32_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  bytes += p.linea + "\r\n";
  EscribeArchivo(ruta, bytes);
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();

  ASSERT_EQ(ui.cajas.size(), 1u);
  const std::string listado = prog / kErroresEncontrados + "/error_" + Nombre(c, p.archivo);
  if (p.error9) {
    EXPECT_EQ(ui.cajas[0].titulo, "ADVERTENCIA!!");
    EXPECT_EQ(ui.cajas[0].texto, "El contenido del archivo no debe presentar lineas en blanco");
    EXPECT_EQ(Ev().Estado().lLinea, linea);
    EXPECT_FALSE(ExisteArchivo(listado));
    return;
  }
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Inconsistentes");
  EXPECT_EQ(Lineas(listado), std::vector<std::string>{"Linea Nro " + std::to_string(linea) + ": " + p.linea});
}

INSTANTIATE_TEST_SUITE_P(
    Ejemplos031, Relacionados031,
    ::testing::Values(Agregado{"Archivo2", 2, "F001|" + std::string(3000, '|'), false},
                      Agregado{"Archivo4", 4, "F001|F002" + std::string(3000, '|'), false},
                      Agregado{"Archivo4SinCampo2", 4, "F001", true},
                      Agregado{"Archivo6", 6, "F001|x|x|F009" + std::string(3000, '|'), false},
                      Agregado{"Archivo6SinCampo4", 6, "F001|x|x", true}),
    [](const ::testing::TestParamInfo<Agregado>& i) { return std::string(i.param.nombre); });

// The lookups of the validator read catalogue table "002" (establishments)
// and "003" (tariff headings) at column 4 of set "006": a shorter row of
// either table would end the run with run-time error 9 on any code it does
// not hold.
TEST(Catalogo031, LookupTablesHoldTheColumnTheyAreReadAt) {
  size_t filas = 0;
  for (const auto& l : Lineas(std::string(ZEV_SOURCE_DIR) + "/params/TipoParametro.txt")) {
    const auto f = Split(Utf8ToCp1252(l));
    if (f[0] != "002" && f[0] != "003") continue;
    ++filas;
    EXPECT_GE(f.size(), 4u) << l;
  }
  EXPECT_GT(filas, 0u);
}

}  // namespace
}  // namespace zev::test
