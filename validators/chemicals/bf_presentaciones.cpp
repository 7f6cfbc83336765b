// Source "031" file 5 ("IQ5P", presentations of the products of file 1).
#include <string>
#include <string_view>

#include "engine/catalogo.h"
#include "platform/vb.h"
#include "validators/chemicals/bf_comun.h"

namespace zev::bf {

namespace {

constexpr std::string_view kSoloSN = "|Solo se admiten valores S(SI) o N(NO).";

// Product type of the related record (file 1, field 2, as stored).
enum class Clase { Combustible, Insumo, Otra };  // "2"; "1", "4", "5"; any other

// The type is compared as stored, so " 2" or "02" counts as Otra.
Clase ClaseDe(const std::string& tipo) {
  if (tipo == "2") return Clase::Combustible;
  if (tipo == "1" || tipo == "4" || tipo == "5") return Clase::Insumo;
  return Clase::Otra;
}

// Characters 3 and 4 of a catalogue column read "SI".
bool MarcaSi(const std::string& columna) { return Mid(columna, 3, 2) == "SI"; }

// Fields 4 and 5: commercial and physical unit.
std::string Unidad(const Llamada& c, Clase clase, std::string_view mensajeGal, std::string_view tabla,
                   std::string_view mensajeTabla) {
  // A fuel needs exactly "GAL". An input is looked up in the given table. Any other class is
  // accepted.
  const std::string v = c.Recortado(c.nCampo);
  if (clase == Clase::Combustible) return v == "GAL" ? std::string() : c.Error(mensajeGal);
  // The window's copy of the catalogue of set "005" answers as ValidaParametro.
  if (clase == Clase::Insumo && !c.ctx.aTipoParametro.EnTabla(tabla, v)) return c.Error(mensajeTabla);
  return {};
}

// Field 11: "S" only for products fit for domestic use.
std::string UsoDomestico(const Llamada& c) {
  // Only "S" or "N" are admitted. "N", or a field 1 that does not start with "F" as received, ends
  // the check without error.
  const std::string v = c.Recortado(11);
  if (v != "S" && v != "N") return c.Error(kSoloSN);
  if (v == "N" || c.Campo(1).substr(0, 1) != "F") return {};

  // `permitido` starts false, so an "S" with no related record, or of a type not handled below, is
  // rejected.
  bool permitido = false, masDe4Kg = false, combustible = false;
  if (c.HayRelacionado()) {
    const std::string& tipo = c.Relacionado(2);
    const std::string& codigo = c.Relacionado(3);
    const double n = Numero(c.Recortado(8));
    // Type 1 with code "001" is allowed without any catalogue check.
    if (tipo == "1" && codigo == "001") permitido = true;
    if (tipo == "1" && (codigo == "009" || codigo == "014" || codigo == "022")) {
      // The code needs its catalogue row, "SI" in column 13 and a net quantity (field 8) no
      // greater than column 15. A failed lookup leaves the product not allowed.
      if (c.BuscaFila("001", codigo, 2) && MarcaSi(c.Columna(13)) && n <= Numero(c.Columna(15))) permitido = true;
    } else if (tipo == "4") {
      // For type 4, a quantity of 4 or more sets `masDe4Kg`, which chooses the message that names
      // the 4 kg limit.
      if (n < 4)
        permitido = true;
      else
        masDe4Kg = true;
    } else if (tipo == "5") {
      // Type 5 is allowed up to 50 inclusive.
      if (n <= 50) permitido = true;
    } else if (tipo == "2") {
      combustible = true;
    }
  }
  std::string error;
  if (!permitido)
    error = c.Error(masDe4Kg ? "|El producto no cumple para ser considerado como uso doméstico, la cantidad neta debe "
                               "ser menor a 4kg "
                             : "|El producto no cumple para ser considerado como uso doméstico.");
  // For a fuel, this message replaces the generic one set just above, since `permitido` is still
  // false.
  if (combustible) error = c.Error("|Para el Tipo de Producto 'Combustible' el valor por defecto es 'N'.");
  return error;
}

// Field 12: "S" only for products fit for artisanal use.
std::string UsoArtesanal(const Llamada& c) {
  const std::string v = c.Recortado(12);
  if (v != "S" && v != "N") return c.Error(kSoloSN);
  // Unlike field 11, an "S" with no related record passes here.
  if (v == "N" || c.Campo(1).substr(0, 1) != "F" || !c.HayRelacionado()) return {};

  bool permitido = false, fueraDeLimites = false;
  const std::string& codigo = c.Relacionado(3);
  // Only type "1" with code "005", a catalogue row with "SI" in column 17, and field 4 of the
  // related record equal to "1" can be allowed. Every other "S" gets the generic message.
  if (c.Relacionado(2) == "1" && codigo == "005" && c.BuscaFila("001", codigo, 2) && MarcaSi(c.Columna(17)) &&
      c.Relacionado(4) == "1") {
    // Field 10 of the related record is checked against column 14, and field 8 against column 15.
    // Failing either sets `fueraDeLimites`, which chooses the message that states the limits.
    if (Numero(c.Relacionado(10)) <= Numero(c.Columna(14)) && Numero(c.Recortado(8)) <= Numero(c.Columna(15)))
      permitido = true;
    else
      fueraDeLimites = true;
  }
  if (permitido) return {};
  return c.Error(fueraDeLimites ? "|El producto no cumple requisitos para considerarse de uso artesanal. Concentracion "
                                  "debe ser menor igual a 65% y la unidad de control menor igual a 1.391"
                                : "|El producto no debe ser considerado como uso artesanal.");
}

}  // namespace

std::string Archivo5(Llamada& c) {
  // The trimmed field under test, shared by the cases of both switches.
  const std::string v = c.Recortado(c.nCampo);
  switch (c.nCampo) {
    case 1:
      if (!FormatoOrden(c.Valor(), 'F')) return c.ErrorValor(kFormatoF);
      if (!c.HayRelacionado())
        return c.ErrorValor("|El nro. de orden de insumos no se encuentra en la estructura de insumos: ");
      return {};
    case 2:
      return EsCodigo(v, c.nLinea) ? std::string() : c.ErrorValor(kOrdenLinea);
    case 8: {
      const std::string u = c.Recortado(4);
      // Only when both units are the same "KG" or "GAL" must the quantity be 1. Then "1.00" passes
      // and "2" fails.
      if (u == c.Recortado(5) && (u == "KG" || u == "GAL") && Numero(v) != 1)
        return c.Error(
            "|Código de la unid. comerc. coincide con el código de la unid. fis. entonces el valor debe ser 1.00");
      return {};
    }
    case 10:
      // An empty tariff item is admitted; otherwise it must have 10 characters and be found in
      // table "003".
      if (v.empty()) return {};
      if (v.size() != 10) return c.Error(kLongitud);
      if (!c.BuscaFila("003", v, 4))
        return c.Error("|La partida arancelaria no existe y no es vigente.Verificar Parámetros 15");
      return {};
    case 11:
      return UsoDomestico(c);
    case 12:
      return UsoArtesanal(c);
    default:
      break;
  }

  // Fields 4 to 7 and 9 depend on the product; field 1 reports a missing one.
  if (!c.HayRelacionado()) return {};
  const Clase clase = ClaseDe(c.Relacionado(2));
  switch (c.nCampo) {
    case 4:
      return Unidad(c, clase, "|Para el tipo de bien Combustible se debe ingresar como unidad de medida: GAL", "028",
                    "|Código de unidad comercial no corresponde en la tabla Parámetros 07");
    case 5:
      return Unidad(c, clase, "|Para el tipo de bien Combustible se debe ingresar como unidad de medida GAL", "029",
                    "|Código de unidad fisica no corresponde en la tabla Parámetros 08");
    case 6:
      if (clase == Clase::Combustible && Numero(v) != 1)
        return c.Error("|Para el tipo de bien Combustible se debe ingresar 1 como valor por defecto");
      return {};
    case 7:
      // An input needs a weight. When field 9 is "KG", the weight must not be below the net
      // quantity in field 8.
      if (clase == Clase::Insumo) {
        if (v.empty()) return c.Error("|Solo para el tipo de bien Combustible se puede ingresar un espacio vacío");
        if (c.Recortado(9) == "KG" && Numero(c.Recortado(8)) > Numero(v))
          return c.Error("|El Peso bruto de la presentación es menor a la cantidad neta");
      } else if (clase == Clase::Combustible && !v.empty()) {
        return c.Error("|No debe ingresar valores para el tipo de producto Combustible");
      }
      return {};
    case 9:
      // Class Otra accepts any unit here.
      if (clase == Clase::Insumo && v != "KG")
        return c.Error(
            "|La unidad de medida no es correcta, al ser de tipo insumo,disolvente o mezcla debe ingresar KG");
      if (clase == Clase::Combustible && v != "GAL")
        return c.Error("|La unidad de medida no es correcta, al ser de tipo combustible debe ingresar GAL");
      return {};
    default:
      return {};
  }
}

}  // namespace zev::bf
