// Source "031" files 3 ("IQ3C", non-controlled goods numbered "N###") and 4
// ("IQ4D", composition of mixtures).
#include <cmath>
#include <string>
#include <string_view>

#include "platform/vb.h"
#include "validators/chemicals/bf_comun.h"

namespace zev::bf {

// A file-3 record needs field 1 of the form "N###" numbered as its line, and field 2 with the
// numeric value 2.
std::string Archivo3(Llamada& c) {
  switch (c.nCampo) {
    case 1: {
      const std::string& v = c.Valor();
      if (!FormatoOrden(v, 'N')) return c.ErrorValor("|Número de orden incorrecto, debe seguir el formato N###:");
      if (NumeroOrden(v) != c.nLinea)
        return c.ErrorValor("|Número de orden incorrecto, debe ser ascendente y no duplicado:");
      return {};
    }
    case 2:
      if (!EsCodigo(c.Valor(), 2)) return c.Error("|Se debe ingresar el código con valor '2', no fiscalizado");
      return {};
    default:
      return {};
  }
}

namespace {

// Field 1: the mixture or coefficient, a record of file 1 ("F###") or of
// file 3 ("N###").
std::string OrdenMezcla(const Llamada& c) {
  const std::string& v = c.Valor();
  // At most one of the two can hold, since they test different first characters.
  const bool n = FormatoOrden(v, 'N'), f = FormatoOrden(v, 'F');
  if (!n && !f) return c.ErrorValor("|Número de orden incorrecto, debe seguir el formato F### o N###:");
  // An "N###" record is accepted once file 3 is in the set and its related record exists; no type
  // check follows.
  if (n) {
    if (!c.HayArchivo3()) return c.Error("|Archivo que debe ser enviado: IQ3C_###########. ");
    if (!c.HayRelacionado())
      return c.ErrorValor("|El nro. de orden no se encuentra en el archivo IQ3C_###########.txt:");
    return {};
  }
  if (!c.HayRelacionado()) return c.ErrorValor("|El nro. de orden no se encuentra en el archivo IQ1C_###########.txt:");
  const std::string& tipo = c.Relacionado(2);
  // The type is compared as stored, untrimmed. Types 1 and 2 are rejected; types 4 and 5 also need
  // file 2 in the set.
  if (tipo == "1" || tipo == "2")
    return c.ErrorValor("|El nro. de orden no corresponde a un tipo de bien Disolvente o Mezcla: ");
  if ((tipo == "4" || tipo == "5") && !c.HayArchivo2())
    return c.Error("|Archivo que debe ser enviado: IQ2D_###########.");
  return {};
}

// Field 2: a component, a record of file 1 other than the mixture itself.
std::string OrdenComponente(const Llamada& c) {
  if (!FormatoOrden(c.Valor(), 'F')) return c.ErrorValor(kFormatoF);
  if (!c.HayRelacionado())
    return c.ErrorValor(
        "|El nro. de orden de los componentes que conforman las mezclas no se encuentran en IQ1C_###########.txt:");
  // The mixture of field 1 is compared trimmed with field 1 of the related record as stored.
  if (c.Recortado(1) == c.Relacionado(1))
    return c.ErrorValor("|El nro.de orden de un componente no puede ser el mismo que el del coef.Insumo-producto:");
  return {};
}

// Field 9: the total net content equals the sum of fields 3 to 8, rounded to
// 15 significant digits.
std::string ContenidoNeto(const Llamada& c) {
  double suma = 0;
  for (int k = 3; k <= 8; ++k) suma += Numero(c.Recortado(k));
  // Converting the sum to text and back rounds away binary noise, so 0.1 + 0.2 compares equal to a
  // declared 0.3. A non-finite sum is compared as it is.
  const double redondeada = std::isfinite(suma) ? Val(CStr(suma)) : suma;
  // The comparison is exact once rounded, so any difference in the last kept digit reports an
  // error.
  if (Numero(c.Recortado(9)) != redondeada)
    return c.ErrorValor("|El Contenido neto total ingresado no corresponde a la sumatoria de los ítems:");
  return {};
}

}  // namespace

std::string Archivo4(Llamada& c) {
  switch (c.nCampo) {
    case 1:
      return OrdenMezcla(c);
    case 2:
      return OrdenComponente(c);
    case 3: case 4: case 5: case 6: case 7: case 8:
      // Only a negative value fails; a blank field reads as 0 and passes.
      if (Numero(c.Recortado(c.nCampo)) < 0)
        return c.ErrorValor("|La cantidad de la mezcla debe ser mayor o igual a 0:");
      return {};
    case 9:
      return ContenidoNeto(c);
    default:
      return {};
  }
}

}  // namespace zev::bf
