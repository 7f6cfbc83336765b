// Source "031" files 1 ("IQ1C", controlled products) and 2 ("IQ2D",
// components of the solvents and mixtures of file 1).
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/vb.h"
#include "validators/chemicals/bf_comun.h"

namespace zev::bf {

namespace {

constexpr std::string_view kCodigoBien1 =
    "|El código del bien fiscalizado ingresado no es correcto.Verifique tabla de Parámetros 04";
constexpr std::string_view kMezclaVacio =
    "|Si el producto es 'Mezcla' o 'Disolvente' o 'Combustible' o insumo de minería el campo debe estar vacío.";
constexpr std::string_view kCianuroVacio =
    "|Para Disolventes, Mezclas, Combustibles o Insumos de minería (CIANURO DE SODIO, CIANURO DE POTASIO Y "
    "MERCURIO) el campo debe estar vacío.";
constexpr std::string_view kUnidad =
    "|El código de unidad de medida es incorrecta,verifique el tipo de producto.Tabla de parámetros 11";
constexpr std::string_view kMin100 = "|La concentración que ingreso debe ser menor o igual que 100% : ";
constexpr std::string_view kMinMax = "|La concentración min. debe ser menor o igual a la concentración max. : ";
constexpr std::string_view kMax100 = "|La concentración max. debe ser menor o igual que 100% :";
constexpr std::string_view kMaxMin = "|La concentración max. debe ser mayor o igual a la concentración min. :";

// Product type of a file-1 record, compared as a number.
struct Tipo {
  std::string texto;  // trimmed
  // Compares as numbers, so "01" and " 1" both match 1, unlike case 2 below, which compares text.
  bool Es(double codigo) const { return EsCodigo(texto, codigo); }
  bool EsUnoDe(std::initializer_list<double> codigos) const {
    return std::any_of(codigos.begin(), codigos.end(), [&](double k) { return Es(k); });
  }
};

// Field 9, minimum concentration, of a type-1 product.
std::string ConcentracionMinima(const Llamada& c) {
  const std::string codigo = c.Recortado(3);
  // An unknown code returns no error here; field 3 reports it.
  if (!c.BuscaFila("001", codigo, 2)) return {};  // field 3 reports the code
  const double min = Numero(c.Recortado(9)), max = Numero(c.Recortado(10));
  std::string error;
  // Code of inputs 1: above the concentration in aqueous solution (column
  // 11); 2: above the catalogue's concentration (column 9).
  auto limites = [&](std::string_view mensajeColumna, int columna) {
    // Only the first failing check sets `error`: over 100, then not above the catalogue column,
    // then above the maximum.
    if (min > 100)
      error = c.Error(kMin100, 9);
    else if (Numero(c.Columna(columna)) >= min)
      error = c.Error(mensajeColumna, 9);
    else if (max < min)
      error = c.Error(kMinMax, 9);
  };
  const std::string insumo = c.Recortado(4);
  // Any input code other than 1 or 2 skips the limit checks.
  if (EsCodigo(insumo, 1))
    limites("|La concentración min. debe ser mayor a la concentración en solución acuosa:", 11);
  else if (EsCodigo(insumo, 2))
    limites("|La concentración mín. debe ser mayor a la concentración de la Tabla Parámetros 04.(Col N°9):", 9);
  // For cyanide or mercury, this message replaces any earlier one whenever the field is not blank.
  if (EsCianuroOMercurio(codigo) && !c.Recortado(9).empty()) error = c.Error(kCianuroVacio);
  return error;
}

// Field 10, maximum concentration, of a type-1 product.
std::string ConcentracionMaxima(const Llamada& c) {
  const double min = Numero(c.Recortado(9)), max = Numero(c.Recortado(10));
  std::string error;
  // The checks are exclusive; max over 100 is reported before min over max.
  if (max > 100)
    error = c.Error(kMax100, 10);
  else if (min > max)
    error = c.Error(kMaxMin, 10);
  // As at field 9, this message takes precedence for codes "046" to "048".
  if (EsCianuroOMercurio(c.Recortado(3)) && !c.Recortado(10).empty()) error = c.Error(kCianuroVacio);
  return error;
}

}  // namespace

std::string Archivo1(Llamada& c) {
  const std::string v = c.Recortado(c.nCampo);
  // The type is read from trimmed field 2 and compared numerically for every field.
  const Tipo tipo{c.Recortado(2)};
  switch (c.nCampo) {
    case 1:
      if (!FormatoOrden(c.Valor(), 'F')) return c.ErrorValor(kFormatoF);
      if (NumeroOrden(c.Valor()) != c.nLinea)
        return c.ErrorValor("|Número de orden incorrecto, debe ser ascendente y no duplicado:");
      return {};
    case 2:
      // Case 2 compares the text itself, so "03" is not caught as type 3.
      if (v == "3") return c.Error("|Tipo de producto es maquinarias, no se encuentra vigente");
      if ((v == "4" || v == "5") && !c.HayArchivo2())
        return c.Error(
            "|Tipo de producto es disolvente o mezcla, debe enviarlo en el archivo IQ2D_###########.txt");
      return {};
    case 3:
      // Types 1 and 2 need the code in table "001"; types 4 and 5 need the field empty.
      if (tipo.EsUnoDe({1, 2})) return c.BuscaFila("001", v, 2) ? std::string() : c.Error(kCodigoBien1);
      if (tipo.EsUnoDe({4, 5}) && !v.empty())
        return c.Error("|No se permiten valores en este campo porque que se trata de un Disolvente o Mezcla.");
      return {};
    case 4:
      if (tipo.Es(1)) {
        const bool especial = EsCianuroOMercurio(c.Recortado(3));
        // Cyanide and mercury need field 4 empty, while other type-1 codes need exactly "1" or
        // "2".
        if (especial) return v.empty() ? std::string() : c.Error(kMezclaVacio);
        if (v != "1" && v != "2") return c.Error("|Si el tipo de producto es Insumo solo deberá tener códigos '1' o '2'");
        return {};
      }
      if (tipo.EsUnoDe({2, 4, 5}) && !v.empty()) return c.Error(kMezclaVacio);
      return {};
    case 5:
      if (tipo.Es(2)) {
        if (!v.empty())
          return c.Error(
              "|Declaró bienes del tipo Combustible ó insumo de minería, no debería ingresar un valor en este campo");
      } else if (tipo.Es(1)) {
        if (EsCianuroOMercurio(c.Recortado(3)) && !v.empty())
          return c.Error(
              "|Para Disolventes, Mezclas, Combustibles o insumo de minería, no debería ingresar un valor en este "
              "campo");
      } else if (tipo.EsUnoDe({4, 5})) {
        // The value is read by Numero, so only its leading number is compared with 9.
        if (v.empty() || Numero(v) > 9)
          return c.Error("|El código del tipo de grado no es correcto. Verifique Tabla de Parámetros 05");
      }
      return {};
    case 8:
      // Types 1, 4 and 5 need "KG" and type 2 needs "GAL". Other types accept any unit.
      if (tipo.EsUnoDe({1, 4, 5})) return v == "KG" ? std::string() : c.Error(kUnidad);
      if (tipo.Es(2)) return v == "GAL" ? std::string() : c.Error(kUnidad);
      return {};
    case 9:
    case 10:
      // For types 2, 4 and 5 both fields must be empty. Type 1 goes to the limit checks of the
      // field under test.
      if (tipo.EsUnoDe({2, 4, 5})) return v.empty() ? std::string() : c.Error(kCianuroVacio);
      if (tipo.Es(1)) return c.nCampo == 9 ? ConcentracionMinima(c) : ConcentracionMaxima(c);
      return {};
    default:
      return {};
  }
}

namespace {

// The counters are 16-bit; an order number past their range counts as the
// last one they hold.
int16_t Contador(double k) { return static_cast<int16_t>(std::clamp(k, 0.0, 32767.0)); }

// Field 1 of file 2: the product, then the component number (reported on
// field 2), which runs 1, 2, 3 ... within one product.
std::string OrdenComponente(Llamada& c) {
  const std::string& v = c.Valor();
  if (!FormatoOrden(v, 'F')) return c.ErrorValor(kFormatoF);
  if (!c.HayRelacionado())
    return c.ErrorValor("|El nro. de orden ingresado no se encuentra en la estructura de insumos: ");
  const std::string& tipo = c.Relacionado(2);
  if (tipo == "1" || tipo == "2")
    return c.ErrorValor("|El nro. de orden no es un tipo de bien declarado como disolvente o Mezclas: ");
  // Types other than 1, 2, 4 and 5 are accepted without touching the counters.
  if (tipo != "5" && tipo != "4") return {};

  // For example "F040000" reads 40000 and becomes 32767.
  const int16_t k = Contador(NumeroOrden(v));
  // A higher product number starts a new product with component 1. The same number keeps counting.
  // A lower number also restarts, so the lines after the error count from it.
  if (k > c.nOrdenInsumo) {
    c.nComponente = 1;
    c.nOrdenInsumo = k;
  } else if (k < c.nOrdenInsumo) {
    c.nComponente = 1;
    c.nOrdenInsumo = k;
    return c.ErrorValor("|Número de orden incorrecto, debe ser ascendente :");
  }

  // The component number is field 2. Its errors are reported there, followed by field 2's value.
  const int campo2 = c.nCampo + 1;
  const std::string componente = c.Recortado(2);
  if (!SoloCifras(componente)) return c.ErrorEn(campo2, "|Debe ser Numérico sin signo:", 2);
  // For example, lines F003/1, F003/2 and F003/3 pass; F005/1 then restarts, while F005/2 fails.
  if (Numero(componente) != c.nComponente)
    return c.ErrorEn(campo2, "|Número de orden de componentes del insumo debe ser ascendente y correlativo:", 2);
  // The counter stops at 32767 instead of overflowing.
  if (c.nComponente < 32767) ++c.nComponente;
  return {};
}

}  // namespace

std::string Archivo2(Llamada& c) {
  constexpr std::string_view k100 = "|La concentración que ingreso debe ser menor que 100% :";
  switch (c.nCampo) {
    case 1:
      return OrdenComponente(c);
    case 3:
      if (!c.BuscaFila("001", c.Recortado(3), 2))
        return c.Error("|El código del bien fiscalizado ingresado no es correcto.Verifique tabla Parámetros 04");
      return {};
    case 4: {
      // With no related record, or a related type other than 4 or 5, the minimum is not checked.
      if (!c.HayRelacionado()) return {};
      const std::string& tipo = c.Relacionado(2);
      if (!EsCodigo(tipo, 5) && !EsCodigo(tipo, 4)) return {};
      const double min = Numero(c.Recortado(4));
      // The limit is strict: 100 itself fails.
      if (min >= 100) return c.Error(k100, 4);
      if (Numero(c.Recortado(5)) < min)
        return c.Error("|La concentración min. debería ser menor o igual a la concentración max.:", 4);
      return {};
    }
    case 5: {
      const double max = Numero(c.Recortado(5));
      // Unlike field 4, field 5 is checked for any type and must lie in [0, 100).
      if (max < 0 || max >= 100) return c.Error(k100, 5);
      if (Numero(c.Recortado(4)) > max) return c.Error(kMaxMin, 5);
      return {};
    }
    default:
      return {};
  }
}

}  // namespace zev::bf
