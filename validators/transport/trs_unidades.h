// Source "021": the field rules of its eight tables, as data. Each field runs
// one check unit with its parameters; the units themselves live in trs.cpp.
#pragma once
#include <cstdint>

namespace zev::trs {

enum class Unidad : uint8_t {
  RucT,      // carrier RUC: not blank, valid, the signed-in RUC
  Ruc,       // any valid RUC, not blank
  Per,       // presentation period "YYYYMM"
  Per3,      // tax period: Per, and not above field 2
  NumI,      // whole number, required
  NumD,      // number with an optional point, required
  NumIOpt,   // NumI, blank passes
  NumDOpt,   // NumD, blank passes
  Txt,       // length only
  TxtNN,     // length, then not blank
  TxtNNS,    // TxtNN with the length message carrying no value
  Dig,       // length, then digits (empty fails)
  DigOpt,    // length, blank passes, then digits
  DigNN,     // length, not blank (message without full stop), then digits
  CatDoc,    // voucher type: catalogue "003" and one of nine codes
  CatOpt,    // catalogue lookup unless empty
  CatNN,     // catalogue lookup, a blank value reported as null
  Fecha,     // mandatory date, not in the future
  FechaOpt,  // Fecha, an empty text passes
  FechaE,    // emission date: Fecha, in the month of field 3, from 5 July 2010
  FechaNulo, // Fecha, a blank text passes
};

struct Regla {
  Unidad unidad;
  uint8_t limite = 0;          // length limit of the length test
  uint8_t limiteMensaje = 0;   // limit the length message names (0: `limite`)
  const char* mensaje = nullptr;  // the unit's own message when it differs (numeric, catalogue, date step 5)
  const char* tabla = nullptr;    // catalogue table code
};

// Rule of field `nCampo` (from 1) of table `nArchivo`; nullptr when the table
// or the field has none.
const Regla* ReglaDe(int nArchivo, int nCampo);

}  // namespace zev::trs
