// The example sets of sources 021, 025, 027, 029, 030, 032 and 033 evaluated
// with the shipped sample parameters: each consistent set ends "Archivos
// Consistentes" with its packages, each error set "Archivos Inconsistentes"
// with exactly the validator lines it was written to hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "run/reportes.h"
#include "tests/run/soporte_fuentes.h"
#include "tests/support/cambio_lectura.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const std::vector<Caso>& Casos() {
  static const std::vector<Caso> casos = {
      {"021", "99999999999", "Transporte de Carga por Carretera", "2024", "11", 8, "campo_4           5350.00",
       {
           {1, 1, 1, "Nro RUC no corresponde al transportista. Valor : 20123456786"},
           {1, 1, 15, "Codigo de Aduana no valido. Valor : 999"},
           {1, 2, 3, "El periodo tributario no debe ser mayor al Periodo de presentacion. Valor : 202501"},
           {1, 2, 8, "Tipo de comprobante no valido. Valor : 02"},
           {1, 2, 11, "Emision difiere a Periodo,usar MM/DD/YYYY. Valor : 11/12/2024-202501"},
           {1, 2, 22, "Unidad de medida no valido. Valor : XX"},
           {2, 1, 16, "Dato contiene caracteres no validos. Valor : 00A0321"},
           {2, 1, 17, "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
           {6, 2, 5, "Longitud de dato errado  (max 7). Valor : ABC-1234"},
           {7, 1, 12, "Dato no puede ser nulo."},
           {7, 1, 14, "Dato no es valor numerico. Valor : 12,50"},
       }},
      {"025", "99999999998", "Régimen de Importación Anticipada", "2024", "11", 1, "campo_14           40250.50",
       {
           {1, 1, 1, "Nro RUC no corresponde al beneficiario. Valor : 20123456786"},
           {1, 2, 14, "Para nota de credito o debito este valor debe ser negativo. Valor : 8400.00"},
           {1, 3, 7, "Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/05/2024"},
           {1, 3, 13, "codigo de Aduana no valido. Valor : 999"},
           {1, 4, 8, "Tipo de operacion no valido. Valor : 3"},
           {1, 4, 15, "Dato no es valor numerico. Valor : 410.255"},
       }},
      {"027", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 6, "campo_9           2500.00",
       {
           {1, 1, 1, "Nro RUC no corresponde a RAVARODUDE. Valor : 20123456786"},
           {1, 2, 2, "Longitud de dato errado  (max 5)."},
           {1, 2, 10, "Longitud de dato errado  (max 6,1). Valor : 12.55"},
           {3, 1, 12, "No se permiten fechas futuras."},
           {4, 1, 20, "Nro RUC invalido. Valor : 20123456789"},
           {4, 1, 25, "Dato no valido. Valor : X"},
           {5, 1, 6, "Dato no valido. Valor : Q"},
           {6, 1, 9, "Dato no puede ser nulo."},
       }},
      {"029", "99999999996", "Medios de Pago a Proveedores", "2024", "11", 2, "campo_6           13000.00",
       {
           {1, 1, 2, "Dato debe estar en blanco. "},
           {1, 2, 3, "Valor de dato no permitido : 05"},
           {1, 2, 9, "Formato de fecha inválido :13/45/2024"},
           {2, 1, 6, "Dato excede cantidad máxima de decimales. "},
           {2, 2, 3, "Proveedor no esta registrado en el archivo 001. "},
           {2, 2, 11, "Periodo inválido : 202413"},
       }},
      {"030", "99999999995", "Comprobantes de Adquisición", "2024", "11", 1, "campo_8           1250.00",
       {
           {1, 1, 2, "Nro RUC invalido. Valor : 20123456789"},
           {1, 2, 3, "Periodo no pertenece al periodo a validar. Valor : 202410"},
           {1, 2, 6, "La longitud debe ser 4 caracteres. Valor : B01"},
           {1, 3, 10, "Valor de dato no permitido : 005"},
       }},
      {"032", "20600000005", "Empresa de Prueba Uno SAC", "2024", "11", 6, "",
       {
           {1, 1, 1, "Tipo de Segmento debe de ser 01 o 02."},
           {1, 1, 6, "RUC de la SAB incorrecto."},
           {1, 2, 5, "Tipo de Operación debe de ser 'V' o 'C'."},
           {1, 2, 8, "Monto Negociado debe de tener máximo 4 decimales."},
           {3, 1, 13, "Tipo de Valor no válido."},
           {3, 1, 17, "País de Residencia no válido."},
           {4, 1, 3, "RUC de la Sociedad Agente de Bolsa debe de estar en blanco."},
           {5, 1, 5, "N° correlativo del partícipe debe de tener 10 dígitos."},
           {6, 1, 6, "Valor Cuota debe de tener máximo 6 decimales."},
       }},
      {"033", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 5, "",
       {
           {1, 1, 1, "Nro RUC invalido. Valor : 20123456789"},
           {1, 1, 5, "No es un correo con formato válido."},
           {2, 1, 2, "Nombre no puede tener 2 o más espacios en blanco juntos."},
           {2, 1, 3, "Fecha creación del Trustee debe contener el formato ddmmaaaa."},
           {3, 1, 5, "País de Residencia no válido."},
           {4, 1, 6, "Situación: Tipo de Código no válido (1-2-3)."},
           {5, 1, 7, "Tipo no debe tener espacio en blanco al inicio y final."},
       }},
  };
  return casos;
}

const Caso& CasoDe(const std::string& fuente) {
  for (const Caso& c : Casos())
    if (c.fuente == fuente) return c;
  throw std::out_of_range(fuente);
}

INSTANTIATE_TEST_SUITE_P(EjemplosGrupo2, Fuentes, ::testing::ValuesIn(Casos()), NombrePrueba);

// Source "030" also runs the duplicate check through dqvexe on the key of
// fields 2, 3, 5, 6 and 7: the error set repeats the key of line 3 in line
// 4, which the listing "duplic_" names; the consistent set has none (its
// test finds "Errores Encontrados" empty).
using Duplicados030 = EjemploFuente;

TEST_F(Duplicados030, ErrorSetListsTheRepeatedKey) {
  ASSERT_NO_FATAL_FAILURE(CompruebaErrores(CasoDe("030")));
  const std::string n = Nombre(CasoDe("030"), 1);
  const auto registros = Lineas(std::string(ZEV_SOURCE_DIR) + "/examples/030-errores/" + n);
  ASSERT_EQ(registros.size(), 4u);
  const std::string listado = prog / kErroresEncontrados + "/duplic_" + kRucEjemplos + "001.err";
  ASSERT_TRUE(ExisteArchivo(listado)) << listado;
  EXPECT_EQ(Lineas(listado), std::vector<std::string>{registros[3]});
  // The scratch files of the check do not stay in the origin.
  EXPECT_FALSE(ExisteArchivo(datos / "testdb.out"));
  EXPECT_FALSE(ExisteArchivo(datos / "testdb.db"));
}

// dqvexe reads the run's own reading of the file, fed to its standard input.
// The file changes at one read, by any reader, and is put back at the next:
// the repeated key the check would find is not in the file before or after
// it, or the one in the file is missing. The run stops naming the file, or
// ends as a run over the file that stayed.
TEST_F(Duplicados030, ChangeUndoneAtTheNextReadStopsTheRunOrIsNeverSeen) {
  const Caso& c = CasoDe("030");
  const std::string n = Nombre(c, 1);
  const std::string unica = LeeArchivo(std::string(ZEV_SOURCE_DIR) + "/examples/030/" + n);
  // Line 2 with the key of line 1 (the same size).
  std::string repetida = unica;
  const std::string linea2 = "2|10123456781|202411|11/12/2024|03|B001|0000077|";
  const size_t p = repetida.find("\r\n" + linea2);
  ASSERT_NE(p, std::string::npos);
  repetida.replace(p + 2, linea2.size(), "2|20123456786|202411|11/12/2024|01|F001|0000458|");
  ASSERT_EQ(repetida.size(), unica.size());

  Ingresa(c);
  CapturaConstancias();
  auto corre = [&](const std::string& bytes, int lectura, const std::string& cambiado, int* lecturas) {
    for (const auto& f : Listado(datos.Ruta())) fs::remove(datos / f);
    constancias.clear();
    Lista(c, c.fuente);
    EscribeArchivo(datos / n, bytes);
    ui.cajas.clear();
    ui.Espera(vbOK);
    {
      CambioEnLectura cambio(datos / n, lectura, Escribe(cambiado), Escribe(bytes));
      env.lector = &cambio;
      Ev().cmdsiguiente_Click();
      env.lector = nullptr;
      if (lecturas != nullptr) *lecturas = cambio.Lecturas();
    }
    EXPECT_EQ(ui.cajas.size(), 1u);
    return Recoge({n.substr(0, n.size() - 7) + ".zip"});
  };

  for (const bool repetidaAntes : {false, true}) {
    SCOPED_TRACE(repetidaAntes ? "repeated key removed" : "repeated key added");
    const std::string& original = repetidaAntes ? repetida : unica;
    const std::string& cambiado = repetidaAntes ? unica : repetida;
    int lecturas = 0;
    const Desenlace antes = corre(original, 0, {}, &lecturas);
    ASSERT_EQ(antes.titulo, repetidaAntes ? "Archivos Inconsistentes" : "Archivos Consistentes");
    ASSERT_EQ(corre(cambiado, 0, {}, nullptr).titulo,
              repetidaAntes ? "Archivos Consistentes" : "Archivos Inconsistentes");
    int detenidas = 0;
    for (int k = 1; k <= lecturas; ++k) {
      SCOPED_TRACE("cambio en la lectura " + std::to_string(k) + " de " + std::to_string(lecturas));
      const Desenlace r = corre(original, k, cambiado, nullptr);
      if (r.titulo == "ADVERTENCIA!!") {
        ++detenidas;
        CompruebaDetenida(r, n, {n});
        continue;
      }
      EXPECT_EQ(r.Veredicto(), antes.Veredicto());
      EXPECT_EQ(r.ocultos, std::vector<std::string>{});
    }
    EXPECT_GT(detenidas, 0);
  }
}

}  // namespace
}  // namespace zev::test
