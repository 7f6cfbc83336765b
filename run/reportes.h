// Text reports of the evaluation run: the lines of the result list built from
// error entries, the constancia of a consistent file and the constancia of
// inconsistent information.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sesion.h"
#include "platform/reloj.h"
#include "platform/textio.h"
#include "run/estado.h"

namespace zev {

// As many blanks as `CAMPO` has characters.
std::string RellenaBlancos(std::string_view CAMPO);

// What an error entry says of its field.
struct DetalleEntrada {
  int32_t campo = 0;    // the field number it names (from 1); 0 when none
  std::string mensaje;  // the error's description: the validator's message, or the code's text
  int16_t codigo = 0;   // a generic entry's error code (1-55); 0 for a validator's entry
};

// Appends to `lineas` the result-list lines of one error entry of a file of
// source `fuente`: a validator entry ("Err..|0n|line|field|message") or a
// generic one ("line-field-code"); with `detalle`, fills it from the same
// reading of the entry. A generic entry without its three parts raises 9.
void LineasEntradaError(std::string_view fuente, std::string_view entrada, std::vector<std::string>& lineas,
                        DetalleEntrada* detalle = nullptr);

// "campo_" k, 11 blanks, the sum as "####0.00".
std::string LineaMonto(int k, double suma);

// What the constancias print besides the run state.
struct DatosConstancia {
  const Sesion& sesion;
  const EstadoEvaluacion& estado;
  const Reloj& reloj;
  std::string anho, mes;  // the period boxes
};

// Writes the constancia of the consistent file estado.sNombreArchivo, whose
// structure is `aEstructura` (entry 0 the column count, entries 1..nCampos the
// columns) and which held `lLinea` lines, into `salida` (left open).
void EscribeConstancia(EscritorReporte& salida, const DatosConstancia& d, const std::vector<std::string>& aEstructura,
                       int nCampos, int32_t lLinea);

// Writes the constancia of inconsistent information (named on return) and
// gives its bytes.
std::string EscribeConstanciaInconsistente(const std::string& ruta, const DatosConstancia& d);

}  // namespace zev
