// The example sets of the sources with a dedicated validator, evaluated with
// the shipped sample parameters: each consistent set ends "Archivos
// Consistentes" with its packages, each error set "Archivos Inconsistentes"
// with exactly the validator lines it was written to hold.
#include <gtest/gtest.h>

#include <vector>

#include "tests/run/soporte_fuentes.h"

namespace zev::test {
namespace {

// Builds the case table once, on the first call, inside a function-local static. That keeps it
// independent of the order in which static objects are initialised when gtest registers the
// instantiation below. Each case carries the source code, the RUC, a name, year, month, the number
// of files in the set, a further string, and its expected findings.
const std::vector<Caso>& Casos() {
  // Each finding opens with the number of its file, and every one lies between 1 and its case's
  // file count: "020" has 4 files and findings in files 1 to 4. The findings are listed in
  // ascending order of their three numbers. Their texts keep their trailing spaces and periods as
  // written: set "024" holds both "Dato no puede ser nulo." and "Dato no puede ser nulo". Editing
  // either text would change the line the comparison expects.
  static const std::vector<Caso> casos = {
      {"020", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 4, "campo_4           7902.50",
       {
           {1, 2, 7, "El parametro de Sexo es incorrecto 1 M - 2 F . Valor: 3"},
           {1, 3, 2, "Longitud no corresponde con el tipo de documento. Valor: 4123456"},
           {1, 4, 6, "La fecha no es valida. Valor: 31/02/1990"},
           {1, 4, 20, "Codigo de ubigeo no valido, el campo puede ser vacio, valor : 999999"},
           {2, 2, 4, "Codigo de regimen pensionario invalido, valor : 99"},
           {2, 3, 5, "La fecha no es valida "},
           {3, 1, 3, "El valor de categoria es incorrecto (1,2,5). Valor : 3"},
           {3, 2, 6, "Motivo de fin de periodo incorrecto. Valor : 99"},
           {4, 1, 3, "No se encontro el codigo de concepto remunerativo. Valor: 9999"},
           {4, 2, 4, "La parte entera del dato debe ser menor a 8 caracteres. Valor: 12345678.00"},
           {4, 3, 5, "La parte decimal del dato debe tener solo 2 caracteres. Valor: 2800.255"},
       }},
      {"022", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 2, "",
       {
           {1, 2, 4, "Longitud de dato errado (DNI 8) ."},
           {1, 3, 1, "Dato no puede ser nulo."},
           {1, 3, 8, "No es un correo con formato valido."},
           {1, 4, 11, "No es una fecha valida. Valor : 02/30/2024"},
           {2, 1, 3, "Longitud de dato errado (max 15) ."},
           {2, 3, 4, "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
       }},
      {"023", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 2, "campo_31           205750.50",
       {
           {1, 1, 1, "Nro RUC no corresponde a OSCE. Valor : 20123456786"},
           {1, 2, 3, "Nro RUC invalido. Valor : 20123456789"},
           {1, 3, 15, "Dato no es valor numerico valido. Valor : 85,000.00"},
           {1, 3, 20, "No es un correo con formato valido."},
           {2, 1, 3, "Longitud de dato errado. Valor : 24"},
           {2, 2, 11, "Longitud de dato errado  (max 1)."},
           {2, 2, 17, "No es una fecha valida. Valor : 13/19/2024"},
       }},
      {"024", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 1, "campo_8           25550.50",
       {
           {1, 1, 2, "Longitud de dato errado  (max 40)."},
           {1, 2, 8, "Dato no es valor numerico valido. Valor : 1.234"},
           {1, 3, 4, "Dato no puede ser nulo."},
           {1, 3, 9, "No es una fecha valida. Valor : 11/31/2024"},
           {1, 4, 8, "Dato no puede ser nulo"},
       }},
      {"026", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 2, "campo_7           1053500.00",
       {
           {1, 1, 1, "Nro RUC no corresponde al emisor. Valor : 20123456786"},
           {1, 2, 2, "Periodo invalido. Valor : 202410"},
           {1, 2, 9, "Si C8=1 , el dato no puede ser nulo."},
           {1, 3, 3, "Año invalido, no puede ser menor de 2010. Valor : 12/31/2009"},
           {1, 4, 7, "Tipo de moneda no valido. Valor : XYZ"},
           {1, 5, 8, "Valor no valido (usar 1 SI o 2 NO). Valor : 3"},
           {2, 1, 4, "Dato debe contener solo numeros."},
           {2, 2, 6, "Dato no es valor numerico. Valor : 97500.255"},
       }},
      {"028", "99999999997", "Regalías de la Actividad Minera", "2011", "10", 1, "campo_9           305201.25",
       {
           {1, 1, 1, "El número de Ruc no puede ser nulo. "},
           {1, 2, 2, "Periodo inválido : 201109"},
           {1, 3, 3, "Cadena con caracteres inválidos : CM-0098765"},
           {1, 4, 7, "Valor de Campo no permitido : 6"},
           {1, 4, 8, "Dato numérico incorrecto :12.5"},
           {1, 5, 4, "Cadena con caracteres inválidos : CONCESIÓN PEÑA BLANCA"},
       }},
      {"006", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 1, "campo_14           15814.55",
       {
           {1, 1, 1, "Nro RUC no corresponde al informante. Valor : 20123456786"},
           {1, 2, 8, "Periodo invalido o es diferente al periodo a validar. Valor : 202411"},
           {1, 2, 18, "Longitud no corresponde con el tipo de documento. Valor: 2012345678"},
           {1, 3, 3, "Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/05/2024"},
           {1, 3, 17, "No se encontro el tipo de documento. Valor: 09"},
           {1, 4, 7, "Longitud de dato errado  (max 20)."},
           {1, 4, 14, "Dato no es valor numerico valido. Valor : 487.305"},
           {1, 4, 24, "No se encontro el codigo de ubigeo. Valor: 999999"},
       }},
  };
  // Returns a reference to the static vector, which lives until the program ends, so callers may
  // keep it.
  return casos;
}

// Registers one test of the shared parameterised suite Fuentes per case, in the vector's order.
// ValuesIn copies the cases when the generator runs. The prefix "Ejemplos" has to differ from
// those used by the other files that also instantiate Fuentes ("EjemplosGrupo2", "Ejemplos031"),
// since gtest rejects two instantiations of one suite with the same prefix. NombrePrueba names
// each generated test.
INSTANTIATE_TEST_SUITE_P(Ejemplos, Fuentes, ::testing::ValuesIn(Casos()), NombrePrueba);

}  // namespace
}  // namespace zev::test
