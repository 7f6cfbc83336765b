// Field validator of source "029": providers (file 1) and payments (file 2).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb.h"
#include "tests/validators/contexto_prueba.h"
#include "validators/validador.h"

namespace zev {
namespace {

// A kind "1" provider (column 1) whose document is type "06" number "20600000005". Column 2 is
// blank because kind 1 refuses a value there with M7.
const std::vector<std::string> kProveedor1 = {"1",      "",       "06",     "20600000005", "Proveedor SA", "123456",
                                              "ABC123", "CTA001", "01/15/2020", "100.50",  "0",  "15",
                                              "1",      "",       "3",      "2"};
// A kind "2" provider: column 2 is bank code "0001" from the first run of table "005", and columns
// 5 to 7 are empty as kind 2 requires.
const std::vector<std::string> kProveedor2 = {"2",  "0001", "01",         "12345678", "",  "",  "",  "CTA002",
                                              "02/01/2020", "1",  "2", "3", "2", "1234567890123", "7", "1"};
// A payment naming kProveedor1's document in columns 1 and 2. Column 3 is filled because a kind 1
// provider refuses it empty, and column 11 is a year-first period.
const std::vector<std::string> kPago = {"06",   "20600000005", "ABC123", "OP001", "02/10/2020", "10.00",
                                        "5",    "0.50",        "",       "",      "202002",     "1"};

class MedPagoTest : public test::PruebaValidador {
 protected:
  MedPagoTest() {
    // Table "005" has "0001" and "0002" in its first run and "0003" after a row of "007". The
    // kind-dependent tests show "0003" is refused.
    catalogo_.Carga({{"003", "01", "DNI"}, {"005", "0001", "Banco A"}, {"005", "0002", "Banco B"},
                     {"007", "X", "Otro"}, {"005", "0003", "Banco C"}});
  }

  // The error line of field nCampo of `registro` with that field set to `valor`.
  std::string Campo(int16_t nArchivo, std::vector<std::string> registro, int16_t nCampo, const std::string& valor,
                    int32_t nLinea = 1) {
    // The record is taken by value, so the shared constants stay untouched. A field number outside
    // the record changes nothing.
    if (nCampo >= 1 && static_cast<size_t>(nCampo) <= registro.size()) registro[nCampo - 1] = valor;
    campos_ = std::move(registro);
    // ctx_ carries the providers stored by earlier file-1 calls (ctx_.grupo2), so the result for
    // file 2 column 3 depends on what the same test validated before.
    return Valida_MEDPAGO(ctx_, nArchivo, nLinea, nCampo, campos_);
  }

  // Every field of a record, in order, as the run does; the error lines found.
  std::vector<std::string> Registro(int16_t nArchivo, int32_t nLinea, std::vector<std::string> registro) {
    std::vector<std::string> errores;
    // Validates columns 1 to size() in order, as a run over one line would. The file-1 calls also
    // store the provider that later payment lookups find.
    for (size_t k = 0; k < registro.size(); ++k) {
      std::string e = Valida_MEDPAGO(ctx_, nArchivo, nLinea, static_cast<int16_t>(k + 1), registro);
      if (!e.empty()) errores.push_back(e);
    }
    return errores;
  }

  // A provider record of the given kind and document.
  static std::vector<std::string> Proveedor(const std::string& tipo, const std::string& tipoDoc,
                                            const std::string& nroDoc) {
    // Kind "2" starts from kProveedor2 so its bank code and blank columns 5 to 7 fit that kind.
    // Any other kind starts from kProveedor1.
    std::vector<std::string> r = tipo == "2" ? kProveedor2 : kProveedor1;
    r[0] = tipo;
    r[2] = tipoDoc;
    r[3] = nroDoc;
    return r;
  }

  // Column 3 of a payment naming that document.
  std::string Pago3(const std::string& tipoDoc, const std::string& nroDoc, const std::string& valor) {
    std::vector<std::string> r = kPago;
    r[0] = tipoDoc;
    r[1] = nroDoc;
    return Campo(2, r, 3, valor, 4);
  }

  static std::string Linea(int archivo, int campo, const std::string& mensaje, int linea = 1) {
    return test::LineaEsperada("ErrMEDPAGO", archivo, linea, campo, mensaje);
  }
};

const std::string M1 = "|Dato no puede ser vacio. ";
const std::string M2 = "|Dato excede longitud maxima: ";
const std::string M3 = "|Dato debe contener solo números : ";
const std::string M4 = "|Dato con caracteres inválidos: ";
// Ends with ":" and no space, so the value follows it directly. M1, M7, M9 and M10 quote no value
// at all.
const std::string M5 = "|Formato de fecha inválido :";
const std::string M6 = "|Valor de dato no permitido : ";
const std::string M7 = "|Dato debe estar en blanco. ";
const std::string M8 = "|Periodo inválido : ";
const std::string M9 = "|Proveedor no esta registrado en el archivo 001. ";
const std::string M10 = "|Dato excede cantidad máxima de decimales. ";

struct Caso {
  int16_t campo;
  std::string valor;
  std::string mensaje;  // "" when the field passes
};

TEST_F(MedPagoTest, ValidRecordsPass) {
  EXPECT_TRUE(Registro(1, 1, kProveedor1).empty());
  EXPECT_TRUE(Registro(1, 2, kProveedor2).empty());
  EXPECT_TRUE(Registro(2, 1, kPago).empty());
}

TEST_F(MedPagoTest, ProviderColumnsOfKindOne) {
  // Lengths are measured on trimmed text in some columns and on untrimmed text in others. Column 1
  // rejects "12" for length, yet " 1" passes length and is refused as a value, since listed values
  // are compared untrimmed. Column 2 of kind 1 accepts four blanks, but five fail on length before
  // the blank test. Column 7 trims before the character test, and non-ASCII letters fail. Column
  // 10 gives M10 for three decimals and M3 for commas or signs. Column 16 refuses "a" as a value
  // rather than as a non-number.
  const std::vector<Caso> casos = {
      {1, "2", ""},
      {1, "", M1},
      {1, "  ", M1},
      {1, "12", M2 + "12"},
      {1, "a", M3 + "a"},
      {1, " 1", M6 + " 1"},  // listed values compared with the untrimmed text
      {1, "3", M6 + "3"},
      {2, "", ""},
      {2, "0001", M7},
      {2, "    ", ""},
      {2, "     ", M2 + "     "},
      {3, "06", ""},
      {3, "00", ""},
      {3, "", M1},
      {3, "05", M6 + "05"},
      {3, "6 ", M6 + "6 "},
      {3, " 06", M2 + " 06"},
      {4, std::string(15, '9'), ""},
      {4, std::string(16, '9'), M2 + std::string(16, '9')},
      {4, " ", M1},
      {4, " " + std::string(15, '9'), M2 + " " + std::string(15, '9')},  // untrimmed length
      {5, "", M1},
      {5, std::string(80, 'a'), ""},
      {5, std::string(81, 'a'), M2 + std::string(81, 'a')},
      {6, "", M1},
      {6, "1234567", M2 + "1234567"},
      {7, "", M1},
      {7, " AbC123 ", ""},
      {7, "ABC-12", M4 + "ABC-12"},
      {7, "ABC 12", M4 + "ABC 12"},
      {7, "ÑANDU", M4 + "ÑANDU"},
      {7, "ABCDEFGHIJK", M2 + "ABCDEFGHIJK"},
      {7, " ABCDEFGHIJ", M2 + " ABCDEFGHIJ"},
      {8, "", M1},
      {8, "ABCDEFGHIJ ", M2 + "ABCDEFGHIJ "},
      {8, "AB.1", M4 + "AB.1"},
      {8, "ABCDEFGHIJK", M2 + "ABCDEFGHIJK"},
      {9, "", M1},
      {9, "13/01/2020", M5 + "13/01/2020"},
      {9, "02/30/2020", M5 + "02/30/2020"},
      {9, "1/15/2020", M5 + "1/15/2020"},
      {9, "ab/01/2020", M5 + "ab/01/2020"},
      {10, "", M1},
      {10, "0.5", ""},
      {10, "1.234", M10},
      {10, "1,5", M3 + "1,5"},
      {10, "-5", M3 + "-5"},
      {10, "abc", M3 + "abc"},
      {11, "123456789012.45", ""},
      {10, "123456789012345 ", ""},  // trimmed length
      {11, "1234567890123.45", M2 + "1234567890123.45"},
      {12, " 1 ", ""},
      {13, " 1", ""},
      {13, "3", ""},
      {13, "", M1},
      {13, "12", M2 + "12"},
      {13, "a", M3 + "a"},
      {13, "4", M6 + "4"},
      {14, "", ""},
      {14, "  ", ""},
      {14, "  " + std::string(13, 'x'), ""},
      {14, std::string(14, 'x'), M2 + std::string(14, 'x')},
      {15, "7", ""},
      {15, " 7", ""},
      {15, "0", M6 + "0"},
      {15, "8", M6 + "8"},
      {15, "", M1},
      {15, "-", M3 + "-"},
      {16, "1", ""},
      {16, " 1 ", ""},
      {16, "3", M6 + "3"},
      {16, "a", M6 + "a"},
      {16, "12", M2 + "12"},
      {16, "", M1},
      {17, "anything", ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Campo(1, kProveedor1, c.campo, c.valor), c.mensaje.empty() ? "" : Linea(1, c.campo, c.mensaje))
        << "field " << c.campo << " value '" << c.valor << "'";
  }
}

TEST_F(MedPagoTest, ColumnsThatDependOnTheProviderKind) {
  struct CasoClase {
    std::string tipo;
    int16_t campo;
    std::string valor;
    std::string mensaje;
  };
  // The kind comes from column 1, trimmed, so " 1" acts as kind 1 and needs column 5. Kind "2"
  // needs column 2 filled with a four-character code from the first run of table "005", compared
  // untrimmed. It also needs columns 5 to 7 blank, where blanks alone pass. Kind "3" only checks
  // column 2's length and leaves column 5 optional.
  const std::vector<CasoClase> casos = {
      {"2", 2, "", M1},
      {"2", 2, "  ", M1},
      {"2", 2, "0001", ""},
      {"2", 2, "0002", ""},
      {"2", 2, "0003", M6 + "0003"},  // only the first block of table "005" is read
      {"2", 2, " 001", M6 + " 001"},
      {"2", 2, "00001", M2 + "00001"},
      {"3", 2, "ABCD", ""},  // a kind that is neither: only the length
      {"3", 2, "ABCDE", M2 + "ABCDE"},
      {"2", 5, "", ""},
      {"2", 5, "X", M7},
      {"2", 6, "1", M7},
      {"2", 7, " A", M7},
      {"2", 7, "  ", ""},
      {"3", 5, "", ""},
      {" 1", 5, "", M1},  // the kind is read trimmed
  };
  for (const CasoClase& c : casos) {
    std::vector<std::string> r = kProveedor2;
    r[0] = c.tipo;
    EXPECT_EQ(Campo(1, r, c.campo, c.valor), c.mensaje.empty() ? "" : Linea(1, c.campo, c.mensaje))
        << "kind '" << c.tipo << "' field " << c.campo << " value '" << c.valor << "'";
  }
}

TEST_F(MedPagoTest, WithoutTable005AnyCodeOfKindTwoPasses) {
  // With no rows of table "005", kind 2 accepts any code, as "ZZZZ" shows.
  catalogo_.Carga({{"003", "01", "DNI"}});
  // A separate context built from the fixture's session, catalogue and tables, used for this one
  // call.
  ContextoValidador ctx{sesion_, catalogo_, tablas_, {}};
  std::vector<std::string> r = kProveedor2;
  r[1] = "ZZZZ";
  EXPECT_EQ(Valida_MEDPAGO(ctx, 1, 1, 2, r), "");
}

TEST_F(MedPagoTest, DateIsRewrittenMonthFirstAndMessagesShowTheTextAtEntry) {
  // A "-" date is written back month first with "/".
  EXPECT_EQ(Campo(1, kProveedor1, 9, "01-15-2020"), "");
  EXPECT_EQ(campos_[8], "01/15/2020");
  // A date that fails still has its first two pieces swapped in the record, while the message
  // quotes the text as it came in.
  EXPECT_EQ(Campo(2, kPago, 5, "13/01/2020"), Linea(2, 5, M5 + "13/01/2020"));
  EXPECT_EQ(campos_[4], "01/13/2020");
}

TEST_F(MedPagoTest, PaymentColumns) {
  Registro(1, 1, kProveedor1);  // provider "06" "20600000005", kind 1
  // Column 1 and column 2 trim before checking (" 06" passes, and a blank plus 15 digits fits).
  // Column 3 measures trimmed length, but column 4 measures untrimmed length. Column 9 is
  // optional, yet still limited to two decimals. Column 11 accepts "199001", so it is not compared
  // with the session period.
  const std::vector<Caso> casos = {
      {1, "", M1},
      {1, " 06", ""},
      {1, "123", M2 + "123"},
      {1, "05", M6 + "05"},
      {2, "", M1},
      {2, std::string(16, '1'), M2 + std::string(16, '1')},
      {2, " " + std::string(15, '1'), ""},  // trimmed length
      {3, "ABC123", ""},
      {3, "", M1},
      {3, "ABC-1", M4 + "ABC-1"},
      {3, "ABCDEFGHIJK", M2 + "ABCDEFGHIJK"},
      {3, " ABCDEFGHIJ", ""},
      {4, "", M1},
      {4, "ABCDEFGHIJK", M2 + "ABCDEFGHIJK"},
      {4, "A-1", M4 + "A-1"},
      {4, " ABCDEFGHIJ", M2 + " ABCDEFGHIJ"},  // untrimmed length
      {5, "", M1},
      {5, "12/31/2019", ""},
      {5, "02/30/2020", M5 + "02/30/2020"},
      {6, "", M1},
      {6, "1234567.89", ""},
      {6, "12345678901", M2 + "12345678901"},
      {6, "1234567890 ", ""},
      {7, "1.234", M10},
      {8, "1,5", M3 + "1,5"},
      {9, "", ""},
      {9, "   ", ""},
      {9, "1.5", ""},
      {9, "1.555", M10},
      {10, "12345678.90", M2 + "12345678.90"},
      {10, "-1", M3 + "-1"},
      {11, "", M1},
      {11, "199001", ""},
      {11, "202013", M8 + "202013"},
      {11, "20201", M8 + "20201"},
      {11, "2020011", M2 + "2020011"},
      {11, " 202002", M8 + " 202002"},  // the length is trimmed, the period is not
      {12, "2", ""},
      {12, " 2", ""},
      {12, "3", M6 + "3"},
      {12, "", M1},
      {13, "anything", ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Campo(2, kPago, c.campo, c.valor, 4), c.mensaje.empty() ? "" : Linea(2, c.campo, c.mensaje, 4))
        << "field " << c.campo << " value '" << c.valor << "'";
  }
}

TEST_F(MedPagoTest, PaymentWithoutProvidersFailsColumnThree) {
  // No file-1 call has stored a provider in this fixture, so any document gets M9.
  EXPECT_EQ(Pago3("06", "20600000005", "ABC123"), Linea(2, 3, M9, 4));
}

TEST_F(MedPagoTest, PaymentFindsItsProviderByTrimmedDocument) {
  Registro(1, 1, Proveedor("1", "06", "20600000005"));
  Registro(1, 2, Proveedor("2", "01", "12345678"));
  EXPECT_EQ(Pago3(" 06 ", " 20600000005", "ABC123"), "");
  EXPECT_EQ(Pago3("06", "20600000005", ""), Linea(2, 3, M1, 4));
  // Kind 2 wants column 3 empty and refuses "X" with M7, while kind 1 refuses empty with M1.
  EXPECT_EQ(Pago3("01", "12345678", ""), "");
  EXPECT_EQ(Pago3("01", "12345678", "X"), Linea(2, 3, M7, 4));
  // Type and number must match on the same provider; crossing them finds nothing.
  EXPECT_EQ(Pago3("06", "12345678", "X"), Linea(2, 3, M9, 4));
  EXPECT_EQ(Pago3("01", "20600000005", "X"), Linea(2, 3, M9, 4));
}

TEST_F(MedPagoTest, FirstProviderOfADocumentWins) {
  // Two providers share a document; the lookup returns the lower line, so the kind 2 rules apply.
  Registro(1, 1, Proveedor("2", "01", "111"));
  Registro(1, 2, Proveedor("1", "01", "111"));
  EXPECT_EQ(Pago3("01", "111", ""), "");  // kind 2: blank
  EXPECT_EQ(Pago3("01", "111", "X"), Linea(2, 3, M7, 4));
}

TEST_F(MedPagoTest, ProviderIsRegisteredEvenWithInvalidColumns) {
  // " 05" fails column 3 and the 16 characters fail column 4, yet the trimmed values are stored
  // and a payment naming them finds the provider.
  std::vector<std::string> r = Proveedor("1", " 05", "ABCDEFGHIJKLMNOP");  // both columns fail
  EXPECT_EQ(Registro(1, 1, r).size(), 2u);
  EXPECT_EQ(Pago3("05", "ABCDEFGHIJKLMNOP", "ABC"), "");
}

TEST_F(MedPagoTest, ProviderOnLaterLine) {
  for (int32_t l = 1; l <= 5; ++l) Registro(1, l, Proveedor("1", "06", "1000" + std::to_string(l)));
  EXPECT_EQ(Pago3("06", "10005", "X1"), "");
  EXPECT_EQ(Pago3("06", "10006", "X1"), Linea(2, 3, M9, 4));
}

TEST_F(MedPagoTest, ANewFileOneReplacesTheProviders) {
  for (int32_t l = 1; l <= 3; ++l) Registro(1, l, Proveedor("1", "06", "1000" + std::to_string(l)));
  EXPECT_EQ(Pago3("06", "10003", "X"), "");
  Registro(1, 1, Proveedor("2", "06", "10001"));  // a shorter file 1
  EXPECT_EQ(Pago3("06", "10003", "X"), Linea(2, 3, M9, 4));
  EXPECT_EQ(Pago3("06", "10001", "X"), Linea(2, 3, M7, 4));
}

TEST_F(MedPagoTest, FieldBeyondTheColumnsStillResizesTheProviders) {
  for (int32_t l = 1; l <= 3; ++l) Registro(1, l, Proveedor("1", "06", "1000" + std::to_string(l)));
  std::vector<std::string> r = kProveedor1;
  r.push_back("x");
  EXPECT_EQ(Valida_MEDPAGO(ctx_, 1, 1, 17, r), "");
  EXPECT_EQ(Pago3("06", "10001", "X"), "");
  EXPECT_EQ(Pago3("06", "10003", "X"), Linea(2, 3, M9, 4));
}

TEST_F(MedPagoTest, ALineThatStoredNothingReadsAsAnEmptyProvider) {
  // Lines 1 and 2 never reached the validator (a record with a wrong field
  // count); a payment naming no document finds line 1, a provider of no kind.
  Registro(1, 3, Proveedor("1", "06", "10003"));
  EXPECT_EQ(ctx_.grupo2.BuscaProveedor("", ""), 1);
  EXPECT_EQ(Pago3(" ", "", "X"), "");
  EXPECT_EQ(Pago3("", "", ""), "");
  EXPECT_EQ(Pago3("06", "10003", ""), Linea(2, 3, M1, 4));
  // With every line stored, the empty document is unknown.
  Registro(1, 1, Proveedor("2", "01", "10001"));
  Registro(1, 2, Proveedor("2", "01", "10002"));
  Registro(1, 3, Proveedor("1", "06", "10003"));
  EXPECT_EQ(ctx_.grupo2.BuscaProveedor("", ""), 0);
  EXPECT_EQ(Pago3("", "", "X"), Linea(2, 3, M9, 4));
  // A stored provider with empty document fields is found at its own line.
  std::vector<std::string> r = Proveedor("2", "", "");
  Registro(1, 4, r);
  EXPECT_EQ(ctx_.grupo2.BuscaProveedor("", ""), 4);
  EXPECT_EQ(Pago3("", "", "X"), Linea(2, 3, M7, 4));
}

TEST_F(MedPagoTest, AProviderFarDownTakesTheRoomOfOne) {
  // Entradas counts stored providers and BytesReservados the memory held for them. Both stay small
  // even when a provider's line number is in the hundreds of millions or at INT32_MAX.
  const EstadoGrupo2& g = ctx_.grupo2;
  const std::vector<std::pair<int32_t, std::string>> lejanos = {{100'000'000, "777"}, {INT32_MAX, "778"}};
  for (size_t k = 0; k < lejanos.size(); ++k) {
    const auto& [linea, nro] = lejanos[k];
    SCOPED_TRACE(linea);
    Registro(1, linea, Proveedor("2", "01", nro));
    EXPECT_EQ(g.Entradas(), k + 1);
    EXPECT_EQ(ctx_.grupo2.BuscaProveedor("01", nro), linea);
    EXPECT_EQ(Pago3("01", nro, "X"), Linea(2, 3, M7, 4));
    EXPECT_EQ(Pago3("", "", "X"), "");  // line 1 stored nothing
    EXPECT_LT(g.BytesReservados(), 1024u);
  }
  // The next file 1 starts over at line 1.
  Registro(1, 1, Proveedor("1", "06", "1"));
  EXPECT_EQ(g.Entradas(), 1u);
  EXPECT_EQ(Pago3("01", "777", "X"), Linea(2, 3, M9, 4));
  EXPECT_EQ(Pago3("06", "1", "X"), "");
}

TEST_F(MedPagoTest, RoomFollowsTheProvidersStored) {
  const EstadoGrupo2& g = ctx_.grupo2;
  // A thousand providers, one every 1000 lines; memory must stay under 512 bytes per provider
  // instead of growing with the highest line.
  for (int32_t l = 1; l <= 1000; ++l) Registro(1, l * 1000, Proveedor("1", "06", std::to_string(l)));
  EXPECT_EQ(g.Entradas(), 1000u);
  EXPECT_EQ(Pago3("06", "1000", "X"), "");
  EXPECT_LT(g.BytesReservados(), 1000u * 512);
  // Fields that store nothing add nothing.
  std::vector<std::string> r = kProveedor1;
  r.push_back("x");
  // Fields 2, 5 and 17 store no provider data. At a line above all stored ones they neither add
  // entries nor drop any.
  for (int16_t campo : {2, 5, 17}) Valida_MEDPAGO(ctx_, 1, 2'000'000, campo, r);
  EXPECT_EQ(g.Entradas(), 1000u);
  EXPECT_EQ(Pago3("06", "1000", "X"), "");
}

// The provider table as a plain array indexed by line, every line an element
// whether or not it stored anything: what the validator's table must answer.
struct TablaDensa {
  struct Elemento {
    std::string sTipo, sTipoDoc, sNroDoc;
  };
  // Element j holds the trimmed kind, type and number that file-1 calls stored for line j.
  std::vector<Elemento> a;
  // Line of the last column-1 call; searches stop there.
  int32_t lUlt = 0;

  // A file-1 call for field `campo` of line `linea` holding `texto`.
  void Llamada(int32_t linea, int16_t campo, const std::string& texto) {
    if (linea < 0) return;
    // Every call resizes to its own line, shrinking when a lower line arrives, the way a new file
    // 1 drops later lines.
    a.resize(static_cast<size_t>(linea) + 1);
    Elemento& e = a[static_cast<size_t>(linea)];
    // Only column 1 moves lUlt, so a line whose column 1 was never validated can lie beyond the
    // search.
    if (campo == 1) e.sTipo = Trim(texto), lUlt = linea;
    if (campo == 3) e.sTipoDoc = Trim(texto);
    if (campo == 4) e.sNroDoc = Trim(texto);
  }
  int32_t Busca(const std::string& tipoDoc, const std::string& nroDoc) const {
    for (int32_t j = 1; j <= lUlt && static_cast<size_t>(j) < a.size(); ++j)
      if (a[static_cast<size_t>(j)].sTipoDoc == tipoDoc && a[static_cast<size_t>(j)].sNroDoc == nroDoc)
        return j;
    return 0;
  }
};

// Random file-1 calls (lines out of order, skipped, repeated, shrinking; some
// fields only) between payment lookups: every lookup finds the line and kind
// the plain array finds.
TEST_F(MedPagoTest, LookupsAnswerAsAnArrayByLineDoes) {
  // The pools mix blanks, empty text and leading spaces, so trimming and empty-slot matches are
  // exercised.
  const std::vector<std::string> tipos = {"1", "2", "3", "", " 1"};
  const std::vector<std::string> tiposDoc = {"01", "06", " 06", "", " "};
  const std::vector<std::string> nros = {"1", "2", " 2 ", ""};
  // Fields 1, 3 and 4 appear twice to be drawn more often. Fields 2 and 17 store nothing but still
  // resize the table.
  const std::vector<int16_t> camposArchivo1 = {1, 1, 2, 3, 3, 4, 4, 17};
  for (unsigned semilla = 1; semilla <= 40; ++semilla) {
    // A fresh context for each seed, so providers from one seed never reach another. The fixed
    // seed makes each failing run repeatable.
    ContextoPrueba c;
    TablaDensa modelo;
    std::mt19937 g(semilla);
    auto uno = [&](const auto& v) { return v[g() % v.size()]; };
    int32_t linea = 1;
    for (int paso = 0; paso < 400; ++paso) {
      const unsigned r = g() % 10;
      if (r < 6) {
        const unsigned salto = g() % 8;
        linea = salto == 0   ? 1
                : salto == 1 ? static_cast<int32_t>(g() % 12)
                : salto == 2 ? linea + 3
                             : linea + 1;
        std::vector<std::string> registro = kProveedor1;
        registro[0] = uno(tipos);
        registro[2] = uno(tiposDoc);
        registro[3] = uno(nros);
        // Half the time a whole record is validated. Otherwise a single field is validated, with
        // the record grown to 17 columns so field 17 exists.
        if (g() % 2) {
          for (int16_t campo = 1; campo <= 16; ++campo) {
            Valida_MEDPAGO(c.ctx_, 1, linea, campo, registro);
            modelo.Llamada(linea, campo, registro[static_cast<size_t>(campo - 1)]);
          }
        } else {
          const int16_t campo = uno(camposArchivo1);
          registro.resize(17);
          Valida_MEDPAGO(c.ctx_, 1, linea, campo, registro);
          modelo.Llamada(linea, campo, registro[static_cast<size_t>(campo - 1)]);
        }
      } else {
        std::vector<std::string> pago = kPago;
        pago[0] = uno(tiposDoc);
        pago[1] = uno(nros);
        const int32_t j = modelo.Busca(Trim(pago[0]), Trim(pago[1]));
        // ASSERT ends the test at the first divergence, since every later step would build on a
        // table in a different state.
        ASSERT_EQ(
            c.ctx_.grupo2.BuscaProveedor(Trim(pago[0]), Trim(pago[1])), j)
            << "seed " << semilla << " step " << paso;
        // The kind decides column 3: kind "1" refuses an empty value, kind "2" refuses "X", and
        // any other kind accepts both.
        const std::string tipo = j == 0 ? "" : modelo.a[static_cast<size_t>(j)].sTipo;
        pago[2] = "";
        EXPECT_EQ(Valida_MEDPAGO(c.ctx_, 2, 7, 3, pago), j == 0        ? Linea(2, 3, M9, 7)
                                                         : tipo == "1" ? Linea(2, 3, M1, 7)
                                                                       : "")
            << "seed " << semilla << " step " << paso;
        pago[2] = "X";
        EXPECT_EQ(Valida_MEDPAGO(c.ctx_, 2, 7, 3, pago), j == 0        ? Linea(2, 3, M9, 7)
                                                         : tipo == "2" ? Linea(2, 3, M7, 7)
                                                                       : "")
            << "seed " << semilla << " step " << paso;
      }
    }
  }
}

TEST_F(MedPagoTest, OtherFilesAndFieldsPass) {
  // Files 0, 3 and 29 accept every field, even when all are empty.
  for (int16_t archivo : {0, 3, 29}) {
    std::vector<std::string> vacio(16, "");
    for (int16_t campo = 1; campo <= 16; ++campo) EXPECT_EQ(Valida_MEDPAGO(ctx_, archivo, 1, campo, vacio), "");
  }
  std::vector<std::string> corto = {"1"};
  // File 2 ignores field 40 even though the record has one column.
  EXPECT_EQ(Valida_MEDPAGO(ctx_, 2, 1, 40, corto), "");
  // A field past the end of the record reads as an empty text.
  EXPECT_EQ(Valida_MEDPAGO(ctx_, 1, 1, 3, corto), Linea(1, 3, M1));
  // Column 2 reads as empty and no provider was stored, so the payment lookup finds nothing.
  EXPECT_EQ(Valida_MEDPAGO(ctx_, 2, 1, 3, corto), Linea(2, 3, M9));
}

}  // namespace
}  // namespace zev
