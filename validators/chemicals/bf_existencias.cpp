// Source "031" file 6 ("IQ6Z", stocks in establishments of the zone under
// special regime).
#include <string>
#include <string_view>

#include "platform/vb.h"
#include "validators/chemicals/bf_comun.h"

namespace zev::bf {

namespace {

// Field 4: an input of file 1 covered by the special-regime zone.
std::string OrdenInsumo(const Llamada& c) {
  if (!FormatoOrden(c.Valor(), 'F')) return c.ErrorValor(kFormatoF);
  if (!c.HayRelacionado())
    return c.ErrorValor("|El nro. de orden de insumos no se encuentra en la estructura de insumos: ");
  const std::string& tipo = c.Relacionado(2);
  if (!EsCodigo(tipo, 1) && !EsCodigo(tipo, 2)) return {};
  // Column 5 of the good's row: "0" first means outside the zone.
  if (!c.BuscaFila("001", Trim(c.Relacionado(3)), 2) || c.Columna(5).substr(0, 1) == "0")
    return c.Error("|El nro. de orden de insumos no está considerada bajo zona de régimen especial");
  return {};
}

// Field 5: more than zero and at most the quantity of the file-1 record;
// checked only when field 4 has the "F###" form.
std::string Existencias(const Llamada& c) {
  if (!FormatoOrden(c.Campo(4), 'F')) return {};
  const double cantidad = Numero(c.Recortado(5));
  if (!(cantidad > 0)) return c.Error("|Las cantidades de las existencias deberá ser mayor a cero");
  if (c.HayRelacionado() && Numero(Trim(c.Relacionado(11))) < cantidad)
    return c.Error("|La cantidad ingresada debe ser menor o igual a la cant. ingresada en la estructura de insumos");
  return {};
}

}  // namespace

std::string Archivo6(Llamada& c) {
  switch (c.nCampo) {
    case 1:
      return OrdenDeLinea(c);
    case 3: {
      const std::string v = c.Recortado(3);
      if (!SoloCifras(v)) return c.ErrorValor(kSinSigno);
      if (v.size() != 6) return c.Error(kLongitud);
      if (!c.BuscaFila("002", v, 4))
        return c.Error(
            "|Los establecimientos ingresados no se encuentran en la zona geográfica bajo régimen especial");
      return {};
    }
    case 4:
      return OrdenInsumo(c);
    case 5:
      return Existencias(c);
    default:
      return {};
  }
}

}  // namespace zev::bf
