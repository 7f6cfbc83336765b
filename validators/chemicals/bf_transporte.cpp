// Source "031" files 7 ("IQ7O", drivers) and 8 ("IQ8V", vehicles).
#include <array>
#include <string>
#include <string_view>

#include "engine/campos.h"
#include "validators/chemicals/bf_comun.h"
#include "validators/comun.h"

namespace zev::bf {

// Dispatches on the field number: field 1 goes to OrdenDeLinea, fields 3 and 8 get their own
// tests, and every other field passes with an empty string.
std::string Archivo7(Llamada& c) {
  switch (c.nCampo) {
    case 1:
      return OrdenDeLinea(c);
    case 3: {
      // Field 3 is tested only when EsCodigo holds for field 2 and 1; otherwise any value passes.
      if (!EsCodigo(c.Campo(2), 1)) return {};
      const std::string v = c.Recortado(3);
      // The value is trimmed first, so padding blanks do not count: "1234567" fails on length, and
      // "12345678" passes if SoloCifras accepts it.
      if (v.size() != 8 || !SoloCifras(v))
        return c.Error("|El Número de documento debe tener longitud de 8 digitos numéricos");
      return {};
    }
    case 8: {
      const std::string v = c.Recortado(8);
      if (v != "S" && v != "N") return c.Error("|Solo se permite el ingreso de los valores S (SI) y N(No)");
      // Only "S" can get here, so "N" is the one value that passes field 8.
      if (v != "N")
        return c.Error(
            "|No se permiten el ingreso de conductores que tienen condena por tráfico ilícito de drogas, comercio "
            "clandestino, minería ilegal u otros delitos conexos.");
      return {};
    }
    default:
      return {};
  }
}

namespace {

// What a field required on the road route ("Carretera") asks once given.
enum class Paso { Ninguno, Largo4, Caracteres, MayorCero };

// One entry per field that is required on the road route: its number, the message for an empty
// value, and the step run on a given value.
struct Obligatorio {
  int16_t campo;
  std::string_view mensaje;  // the field is empty
  Paso paso;
};

// Searched by EnCarretera; a field outside these nine is never required by the route.
constexpr std::array<Obligatorio, 9> kCarretera = {{
    {3, "|La clase del vehículo es obligatorio para la vía de transporte:Carretera", Paso::Ninguno},
    {4, "|La marca del vehículo es obligatorio para la vía de transporte:Carretera", Paso::Ninguno},
    {5, "|El modelo del vehículo es obligatorio para la vía de transporte:Carretera", Paso::Ninguno},
    {7, "|El año de fabricacion es obligatorio para la vía de transporte:Carretera", Paso::Largo4},
    {8, "|El color es obligatorio para la vía de transporte:Carretera", Paso::Ninguno},
    {9, "|El nro.de serie es obligatorio para la vía de transporte:Carretera", Paso::Caracteres},
    {11, "|El peso neto es obligatorio para la vía de transporte:Carretera", Paso::MayorCero},
    {12, "|La carga útil es obligatoria para la vía de transporte:Carretera", Paso::Ninguno},
    {13, "|El peso bruto es obligatorio para la vía de transporte:Carretera", Paso::MayorCero},
}};

// Linear search over the nine entries; the pointer refers into the static table, so it stays valid
// for the whole run.
const Obligatorio* EnCarretera(int16_t campo) {
  for (const Obligatorio& o : kCarretera)
    if (o.campo == campo) return &o;
  return nullptr;
}

// Only the characters of the name set, a tab excluded; an empty value passes.
std::string Caracteres(const Llamada& c) {
  return CaracteresNombreValidos(c.Valor()) != 0 ? c.Error("|Caracter no Válido o TAB") : std::string();
}

// The trimmed value decides emptiness, so a field of blanks gets the entry's message. Largo4 wants
// exactly four characters ("2019" passes, "19" fails). Caracteres tests c.Valor(), not the trimmed
// copy. MayorCero fails on any value that Numero reads as 0 or less.
std::string Obligado(const Llamada& c, const Obligatorio& o) {
  const std::string v = c.Recortado(c.nCampo);
  if (v.empty()) return c.Error(o.mensaje);
  switch (o.paso) {
    case Paso::Largo4:
      return v.size() == 4 ? std::string() : c.Error(kLongitud);
    case Paso::Caracteres:
      return Caracteres(c);
    case Paso::MayorCero:
      return Numero(v) > 0 ? std::string() : c.Error("|Debe ser mayor a cero");
    case Paso::Ninguno:
      break;
  }
  return {};
}

}  // namespace

std::string Archivo8(Llamada& c) {
  const std::string via = c.Recortado(2);
  // This is a text comparison on the trimmed field, so "07" is not the road route even though it
  // falls in the numeric range.
  const bool carretera = via == "7";
  const double numeroVia = Numero(via);
  const bool viaEnRango = numeroVia >= 1 && numeroVia <= 7;

  if (c.nCampo == 1) return OrdenDeLinea(c);
  // On the road route a field from the table returns here and never reaches the switch, so field 9
  // is then required and tested by Obligado; on other routes it falls through to case 9.
  if (const Obligatorio* o = EnCarretera(c.nCampo); o != nullptr && carretera) return Obligado(c, *o);
  switch (c.nCampo) {
    case 6:
      return viaEnRango ? Caracteres(c) : std::string();
    case 9:
      // Off the road route a blank serial number is accepted.
      return viaEnRango && !EsBlanco(c.Valor()) ? Caracteres(c) : std::string();
    case 14:
      // Fields 14 and 16 are alternatives: an error comes only when both are blank.
      if (EsBlanco(c.Campo(14)) && EsBlanco(c.Campo(16)))
        return c.Error(
            "|N° de Constancia de Inscripción del Vehículo o Certificado de Habilitación Vehicular (MTC) es "
            "obligatorio cuando no se ingresa N° de Autorización RAVARODUDE");
      return {};
    case 15:
      if (!EsBlanco(c.Campo(14)) && EsBlanco(c.Campo(15)))
        return c.Error(
            "|N° de Permiso de Operación Especial para el transporte de materiales y/o residuos peligrosos "
            "(MATPEL)es obligatorio");
      return {};
    case 16:
      // Field 16 is required only when field 4, trimmed, is "2".
      if (EsBlanco(c.Campo(16)) && c.Recortado(4) == "2") return c.Error("|N° de Autorización RAVARODUDE es obligatorio");
      return {};
    default:
      return {};
  }
}

}  // namespace zev::bf
