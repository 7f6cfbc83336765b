// Source "031": what the rules of its eight files share. Internal to the
// validator of this source.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "validators/validador.h"

namespace zev::bf {

// One call of Valida_BF_Campo: the arguments, the field reads and the error
// line.
struct Llamada {
  ContextoValidador& ctx;
  int16_t nArchivo;
  int32_t nLinea;
  int16_t nCampo;
  const std::vector<std::string>& aCampos;
  const std::string& sRelacionado;
  int16_t& nOrdenInsumo;
  int16_t& nComponente;

  // Field n (from 1) as received; "" past the end of the record.
  const std::string& Campo(int n) const;
  // Field n with the blanks at both ends removed.
  std::string Recortado(int n) const;
  // The field under test.
  const std::string& Valor() const { return Campo(nCampo); }

  // Error line of the field under test: the message (which begins with "|"),
  // followed by field `campoValor` as received when it is not 0.
  std::string Error(std::string_view mensaje, int campoValor = 0) const {
    return ErrorEn(nCampo, mensaje, campoValor);
  }
  // The same, reported on field `campo`.
  std::string ErrorEn(int campo, std::string_view mensaje, int campoValor = 0) const;
  // The message followed by the field under test.
  std::string ErrorValor(std::string_view mensaje) const { return Error(mensaje, nCampo); }

  bool HayRelacionado() const { return !sRelacionado.empty(); }
  // Field n (from 1) of the related record as stored; "" past its end.
  const std::string& Relacionado(int n) const;

  // BuscaTipoParametro on the catalogue of set "006": true when a row of
  // `tabla` holds `clave` in column `columna`; the row is then in
  // ctx.aParametro.
  bool BuscaFila(std::string_view tabla, std::string_view clave, int16_t columna) const;
  // Column k (from 1) of the row found last; "" past its end.
  const std::string& Columna(int k) const;

  int16_t iOpcionBF() const { return ctx.sesion.iOpcionBF; }
  // The set holds an "IQ2D" file / an "IQ3C" file.
  bool HayArchivo2() const { return iOpcionBF() == 2 || iOpcionBF() == 23; }
  bool HayArchivo3() const { return iOpcionBF() == 3 || iOpcionBF() == 23; }
};

// Value of the number a text begins with (0 when none).
double Numero(std::string_view s);
// The trimmed text is a numeral of value `codigo`. A text that is no numeral
// (the empty one included) matches no code.
bool EsCodigo(std::string_view s, double codigo);
// The trimmed text is empty or digits only.
bool SoloCifras(std::string_view s);

// Order number "F###" / "N###": the first character as received is `letra`
// and the trimmed value from its second character on, trimmed again, is
// empty or digits only.
bool FormatoOrden(std::string_view v, char letra);
// The number of an order number: the value of its digits after the letter.
double NumeroOrden(std::string_view v);

// Controlled-good codes "046", "047", "048" (sodium and potassium cyanide,
// mercury), which have rules of their own.
bool EsCianuroOMercurio(std::string_view codigoRecortado);

// The rules of each file.
std::string Archivo1(Llamada& c);
std::string Archivo2(Llamada& c);
std::string Archivo3(Llamada& c);
std::string Archivo4(Llamada& c);
std::string Archivo5(Llamada& c);
std::string Archivo6(Llamada& c);
std::string Archivo7(Llamada& c);
std::string Archivo8(Llamada& c);

// Messages several files share.
inline constexpr std::string_view kFormatoF = "|Número de orden incorrecto, debe seguir el formato F###:";
inline constexpr std::string_view kSinSigno = "|Debe ser Numérico sin signo: ";
inline constexpr std::string_view kOrdenLinea =
    "|Número de orden incorrecto, debe ser ascendente y no duplicado: ";
inline constexpr std::string_view kLongitud = "|Longitud Incorrecta";

// "Número de orden" equal to the line number: digits only, value nLinea
// (files 6, 7, 8).
std::string OrdenDeLinea(const Llamada& c);

}  // namespace zev::bf
