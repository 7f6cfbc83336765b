// The field validators of the dedicated sources.
//
// Contract: a validator is called once per field of every record whose field
// count is right, in field order (nCampo from 1; the value is aCampos[nCampo
// - 1]); it may rewrite elements of aCampos for the later fields of the same
// record. It returns the error line: "" when the field passed (also for a
// file or field number it has no rule for), otherwise tag "|" file part "|"
// nLinea "|" nCampo followed by a message that begins with "|" and holds no
// further "|". It shows nothing and reports nothing else.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/catalogo.h"
#include "engine/sesion.h"
#include "validators/chemicals/estado_bf.h"
#include "validators/group2/estado_osng.h"
#include "validators/securities/estado_valores.h"
#include "platform/reloj.h"

namespace zev {

class TablasParametro;

// State the second-group validators keep across the calls of one run: the
// providers of source "029" file 1, which its file 2 looks up.
//
// The table reads as an array indexed by line (0 to the last line file 1
// reached), every element a provider; a line that stored nothing reads as a
// provider of empty texts. Only the lines that stored something take room.
struct EstadoGrupo2 {
  struct Proveedor {
    std::string sTipo;     // column 1, trimmed: provider kind
    std::string sTipoDoc;  // column 3, trimmed: document type
    std::string sNroDoc;   // column 4, trimmed: document number
  };
  int32_t lUltProveedor = 0;  // last line whose column 1 was stored

  // File 1 is at line nLinea (0 or more): the table ends there, the lines
  // after it are dropped.
  void Redimensiona(int32_t nLinea);
  // The element of line nLinea, for writing; the table ends there, as
  // after Redimensiona(nLinea).
  Proveedor& Elemento(int32_t nLinea);
  // The element of a line (empty texts for a line that stored nothing).
  const Proveedor& ProveedorEn(int32_t nLinea) const;

  // First line (1 to lUltProveedor, within the table) whose document type
  // and number are these, 0 when none.
  int32_t BuscaProveedor(const std::string& sTipoDoc, const std::string& sNroDoc);

  // Room taken: the lines stored, and the bytes held by the table and its
  // index.
  size_t Entradas() const { return aProveedores.size(); }
  size_t BytesReservados() const;

 private:
  struct Entrada {
    int32_t nLinea;
    Proveedor p;
  };
  std::vector<Entrada> aProveedores;  // the lines that stored something, by line
  int64_t nElementos_ = 0;            // the table reads as lines 0 to nElementos_ - 1
  std::vector<uint32_t> orden_;       // entries of lines from 1, by type, number and line
  int64_t lPrimerVacio_ = 1;          // first line from 1 that stored nothing
  bool indiceVigente_ = false;
};

// What a validator reads besides the record. The run builds one per run, so
// anything a validator keeps across the files of a set (a table filled by
// file 1 and read by file 2) belongs here and is cleared with the run.
struct ContextoValidador {
  const Sesion& sesion;              // sRucUsuario, sPeriodo, iOpcionBF
  const Catalogo& aTipoParametro;    // catalogue of the window
  TablasParametro& tablas;           // ValidaParametro, BuscaTipoParametro
  std::vector<std::string> aParametro;  // row found last by BuscaTipoParametro
  EstadoGrupo2 grupo2{};               // source "029"
  const Reloj* reloj = nullptr;        // "today"; the system clock when null
  EstadoOsng osng{};                   // source "027"
  EstadoBF bf{};                       // source "031"
  EstadoValores valores{};             // sources "032" and "033"

  const Reloj& RelojActivo() const;
};

// Sources "006", "020" to "030".
using Validador4 = std::string (*)(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                                   std::vector<std::string>& aCampos);
// Sources "032" and "033": one per file number.
using Validador3 = std::string (*)(ContextoValidador& ctx, int32_t nLinea, int16_t nCampo,
                                   std::vector<std::string>& aCampos);
// Source "031": also the related record and the two component counters.
using ValidadorBF = std::string (*)(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                                    std::vector<std::string>& aCampos, std::string& sRelacionado,
                                    int16_t& iValorInicialBF, int16_t& iContadorBF);

// The validators, one source per file under validators/. A source whose
// checks are not written yet lets every field pass.
std::string Valida_ELEC(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);     // 006
std::string Valida_ONP(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);      // 020
std::string Valida_TRS(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);      // 021
std::string Valida_NTR(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);      // 022
std::string Valida_OSCE(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);     // 023
std::string Valida_PRO(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);      // 024
std::string Valida_RAN(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);      // 025
std::string Valida_SEAE(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);     // 026
std::string Valida_OSNG(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);     // 027
std::string Valida_RMIN(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);     // 028
std::string Valida_MEDPAGO(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);  // 029
std::string Valida_COA(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&);      // 030
std::string Valida_BF_Campo(ContextoValidador&, int16_t, int32_t, int16_t, std::vector<std::string>&,
                            std::string&, int16_t&, int16_t&);                                      // 031
std::string Valida_SMV1(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);  // 032 file 1
std::string Valida_SMV2(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);
std::string Valida_SMV3(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);
std::string Valida_SMV4(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);
std::string Valida_SMV5(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);
std::string Valida_SMV6(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);
std::string Valida_TRUST1(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);  // 033 format 1
std::string Valida_TRUST2(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);
std::string Valida_TRUST3(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);
std::string Valida_TRUST4(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);
std::string Valida_TRUST5(ContextoValidador&, int32_t, int16_t, std::vector<std::string>&);

// The first of entries 0 to count - 1 whose first "|" field equals `clave`
// exactly, else "". A count beyond the table reads only the table.
std::string BuscaRegistro(const std::vector<std::string>& tabla, int16_t cuenta, const std::string& clave);

}  // namespace zev
