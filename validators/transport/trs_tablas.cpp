// Source "021": which check unit each field of tables 1 to 8 runs, in field
// order (entry k is field k + 1). Fields past a table's end have no rule.
#include <array>
#include <cstddef>
#include <span>

#include "validators/transport/trs_unidades.h"

namespace zev::trs {

namespace {

// Each factory fills Regla's fields in order: unit, limit, limit named in the message, message,
// catalogue table. Fields left out stay zero or null, which the units read as "no override".
constexpr Regla RucT() { return {Unidad::RucT}; }
constexpr Regla Ruc() { return {Unidad::Ruc}; }
constexpr Regla Per() { return {Unidad::Per}; }
constexpr Regla Per3() { return {Unidad::Per3}; }
// A null message makes Numero fall back to its default text for a value that is not a number.
constexpr Regla NumI(uint8_t n, const char* mensaje = nullptr) { return {Unidad::NumI, n, 0, mensaje}; }
constexpr Regla NumD(uint8_t n) { return {Unidad::NumD, n}; }
// `nMensaje`: the limit the length message names, where it differs.
constexpr Regla NumIOpt(uint8_t n, uint8_t nMensaje = 0) { return {Unidad::NumIOpt, n, nMensaje}; }
constexpr Regla NumDOpt(uint8_t n) { return {Unidad::NumDOpt, n}; }
constexpr Regla Txt(uint8_t n) { return {Unidad::Txt, n}; }
constexpr Regla TxtNN(uint8_t n, uint8_t nMensaje = 0) { return {Unidad::TxtNN, n, nMensaje}; }
constexpr Regla TxtNNS(uint8_t n) { return {Unidad::TxtNNS, n}; }
constexpr Regla Dig(uint8_t n) { return {Unidad::Dig, n}; }
constexpr Regla DigOpt(uint8_t n) { return {Unidad::DigOpt, n}; }
constexpr Regla DigNN(uint8_t n) { return {Unidad::DigNN, n}; }
constexpr Regla CatDoc() { return {Unidad::CatDoc}; }
// The table code names a catalogue table in the context's parameters. CatOpt accepts an empty
// value, and CatNN reports a blank one as null.
constexpr Regla CatOpt(const char* tabla, const char* mensaje) { return {Unidad::CatOpt, 0, 0, mensaje, tabla}; }
constexpr Regla CatNN(const char* tabla, const char* mensaje) { return {Unidad::CatNN, 0, 0, mensaje, tabla}; }
// `mensajeFormato`: the message of a date that is not 10 characters long, where it differs.
constexpr Regla Fecha(const char* mensajeFormato = nullptr) { return {Unidad::Fecha, 0, 0, mensajeFormato}; }
constexpr Regla FechaOpt() { return {Unidad::FechaOpt}; }
// The emission date: besides the date test, its month and year must match field 3, and it must not
// be earlier than 5 July 2010.
constexpr Regla FechaE() { return {Unidad::FechaE}; }
// Accepts a blank value outright; any other text must pass the date test.
constexpr Regla FechaNulo() { return {Unidad::FechaNulo}; }

constexpr const char* kAduana = "|Codigo de Aduana no valido. Valor : ";
constexpr const char* kUnidadMedida = "|Unidad de medida no valido. Valor : ";

// Every table has Per at field 2 and Per3 at field 3. Per3 compares itself with field 2, and
// FechaE reads field 3 as its period, so those two positions must keep their meaning in any table.
constexpr Regla kTabla1[] = {
    RucT(),                                                  // 1
    Per(),                                                   // 2
    Per3(),                                                  // 3
    NumI(14, "|Dato no es valor numerico valido. Valor : "),  // 4
    Ruc(),                                                   // 5
    TxtNNS(60),                                              // 6
    NumD(6),                                                 // 7
    CatDoc(),                                                // 8
    TxtNN(4),                                                // 9
    TxtNN(7),                                                // 10
    FechaE(),                                                // 11
    NumIOpt(4),                                              // 12
    NumIOpt(6, 4),                                           // 13
    FechaOpt(),                                              // 14
    CatOpt("015", kAduana),                                  // 15
    NumIOpt(13),                                             // 16
    NumDOpt(14),                                             // 17
    NumDOpt(14),                                             // 18
    NumDOpt(14),                                             // 19
    NumD(14),                                                // 20
    NumD(14),                                                // 21
    CatNN("016", kUnidadMedida),                             // 22
    NumD(14),                                                // 23
    Txt(4),                                                  // 24
    DigOpt(7),                                               // 25
    FechaOpt(),                                              // 26
};

// Field 16 is plain Dig, so a blank value is not accepted outright and goes on to the numeric
// test.
constexpr Regla kTabla2[] = {
    RucT(),      // 1
    Per(),       // 2
    Per3(),      // 3
    NumI(14),    // 4
    Ruc(),       // 5
    TxtNNS(60),  // 6
    NumD(6),     // 7
    CatDoc(),    // 8
    TxtNN(4),    // 9
    TxtNN(7),    // 10
    FechaE(),    // 11
    NumD(14),    // 12
    NumD(14),    // 13
    NumD(14),    // 14
    TxtNN(4),    // 15
    Dig(7),      // 16
    Fecha(),     // 17
};

// Tables 3 and 4 share their first 13 fields.
constexpr Regla kComunes3y4[] = {
    RucT(),       // 1
    Per(),        // 2
    Per3(),       // 3
    NumI(14),     // 4
    Ruc(),        // 5
    TxtNNS(60),   // 6
    NumD(6),      // 7
    CatDoc(),     // 8
    TxtNN(4),     // 9
    TxtNN(7, 4),  // 10
    FechaE(),     // 11
    NumD(14),     // 12
    NumD(14),     // 13
};

// Concatenates two arrays at compile time so that tables 3 and 4 can share their common prefix.
// The result has N + M entries: 13 + 5 = 18 for table 3 and 13 + 4 = 17 for table 4.
template <size_t N, size_t M>
constexpr std::array<Regla, N + M> Une(const Regla (&a)[N], const Regla (&b)[M]) {
  std::array<Regla, N + M> r{};
  for (size_t i = 0; i < N; ++i) r[i] = a[i];
  for (size_t i = 0; i < M; ++i) r[N + i] = b[i];
  return r;
}

// Numbered from 14 because these entries follow the 13 shared ones.
constexpr Regla kFinTabla3[] = {
    CatNN("016", kUnidadMedida),  // 14
    NumD(14),                     // 15
    Txt(4),                       // 16
    DigOpt(7),                    // 17
    FechaNulo(),                  // 18
};
constexpr auto kTabla3 = Une(kComunes3y4, kFinTabla3);

// The message given to Fecha replaces only the format message, here with a text that drops the
// MM/DD/YYYY hint.
constexpr Regla kFinTabla4[] = {
    TxtNN(4),                                           // 14
    DigNN(7),                                           // 15
    Fecha("|Formato de fecha no es Valido. Valor : "),  // 16
    NumD(14),                                           // 17
};
constexpr auto kTabla4 = Une(kComunes3y4, kFinTabla4);

// Table 5 places FechaE at field 8, yet its period still comes from field 3.
constexpr Regla kTabla5[] = {
    RucT(),       // 1
    Per(),        // 2
    Per3(),       // 3
    NumI(14),     // 4
    CatDoc(),     // 5
    TxtNN(4),     // 6
    TxtNN(7, 4),  // 7
    FechaE(),     // 8
    Ruc(),        // 9
    TxtNNS(60),   // 10
    NumD(14),     // 11
    NumD(14),     // 12
    TxtNN(4),     // 13
    TxtNN(7),     // 14
    Txt(4),       // 15
    Txt(7),       // 16
    FechaNulo(),  // 17
};

// A field past the end of this shorter table gets no rule and passes.
constexpr Regla kTabla6[] = {
    RucT(),     // 1
    Per(),      // 2
    Per3(),     // 3
    NumI(14),   // 4
    TxtNN(7),   // 5
    TxtNN(7),   // 6
    TxtNN(14),  // 7
    CatDoc(),   // 8
    TxtNN(4),   // 9
    TxtNN(7),   // 10
    FechaE(),   // 11
};

constexpr Regla kTabla7[] = {
    RucT(),      // 1
    Per(),       // 2
    Per3(),      // 3
    TxtNNS(4),   // 4
    TxtNNS(7),   // 5
    TxtNNS(7),   // 6
    TxtNNS(7),   // 7
    TxtNNS(14),  // 8
    Fecha(),     // 9
    TxtNNS(40),  // 10
    TxtNNS(40),  // 11
    TxtNNS(40),  // 12
    TxtNNS(40),  // 13
    NumD(14),    // 14
};

// Fields 4 to 18 of table 8 are all decimal numbers of up to 14 characters.
constexpr Regla kTabla8[] = {
    RucT(),    // 1
    Per(),     // 2
    Per3(),    // 3
    NumD(14),  // 4
    NumD(14),  // 5
    NumD(14),  // 6
    NumD(14),  // 7
    NumD(14),  // 8
    NumD(14),  // 9
    NumD(14),  // 10
    NumD(14),  // 11
    NumD(14),  // 12
    NumD(14),  // 13
    NumD(14),  // 14
    NumD(14),  // 15
    NumD(14),  // 16
    NumD(14),  // 17
    NumD(14),  // 18
};

// The spans accept both the plain arrays and the std::arrays made by Une. Position i holds the
// table for file number i + 1.
constexpr std::span<const Regla> kTablas[] = {kTabla1, kTabla2, kTabla3, kTabla4,
                                              kTabla5, kTabla6, kTabla7, kTabla8};

}  // namespace

// Both numbers are 1-based. Out-of-range values return null, which Valida_TRS treats as a field
// without checks. Example: file 3, field 18 gives FechaNulo, while field 19 gives null.
const Regla* ReglaDe(int nArchivo, int nCampo) {
  if (nArchivo < 1 || nArchivo > static_cast<int>(std::size(kTablas))) return nullptr;
  const std::span<const Regla> tabla = kTablas[nArchivo - 1];
  if (nCampo < 1 || nCampo > static_cast<int>(tabla.size())) return nullptr;
  // The pointer refers to static constexpr storage, so it stays valid for the whole run of the
  // program.
  return &tabla[nCampo - 1];
}

}  // namespace zev::trs
