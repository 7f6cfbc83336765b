/*
 * Tests the PDF writer of Module2, which turns a CR LF text file into a PDF. Each test writes a
 * text into a temporary folder, has the fixture or the free GeneraPDF make the PDF, and then
 * checks it three ways: by its own bytes (cross-reference offsets and stream lengths), by the text
 * operands as written in the content streams, and, through the shell tools qpdf, pdftotext and
 * pdfinfo, by what a reader sees. The tests cover page geometry, paging, wrapping at break
 * characters, escaping, and failures to read the text or write the PDF. A fixed clock keeps the
 * creation date stable, so one document can be compared byte for byte with a golden file.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "reports/pdf.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"
#include "tests/support/reloj_fijo.h"
#include "tests/support/ui_guion.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::Ejecuta;
using test::ErrorDe;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;
using test::RelojFijo;

// The fixed instant behind every document; the golden's /CreationDate (D:20240315093005) is built
// from it.
const FechaHora kAhora{2024, 3, 15, 9, 30, 5};
// Rewritten from the test's output when ZEV_GRABA_GOLDEN is set in the environment; otherwise it
// is only read.
const std::string kGolden = std::string(ZEV_SOURCE_DIR) + "/tests/reports/pdf/constancia.txt.pdf";

// With the evaluation run's arguments.
void Genera(Module2& m, const std::string& txt, const std::string& pdf, int16_t tamano = 12) {
  // Only the text, the PDF and the font size vary between callers; the font is Times-Roman and the
  // page is 8.5 by 11.
  m.GeneraPDF(txt, pdf, "Ruko", "PDF-ruko v1.0", "VANTO", "Resúmen", "Vizodudor Erira", "Times-Roman",
              tamano, 0, 8.5f, 11.0f);
}

// Quotes for a POSIX shell: each embedded quote closes the quoted span, adds an escaped quote and
// reopens it, so a'b becomes 'a'\''b'.
std::string Comillas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// Reads the run of decimal digits starting at pos and stops at the first non-digit; with no digit
// there it returns 0, and it reads no sign.
long Numero(const std::string& b, size_t pos) {
  long v = 0;
  while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') v = v * 10 + (b[pos++] - '0');
  return v;
}

// The file checked on its own bytes and by qpdf: every xref entry points at
// its "n 0 obj" line, startxref at "xref", every stream's length object
// counts the bytes between "stream" CR LF and "endstream". Returns the bytes.
std::string VerificaPdf(const std::string& ruta) {
  SCOPED_TRACE(ruta);
  const std::string b = LeeArchivo(ruta);
#ifndef _WIN32  // no qpdf there: the checks of its own bytes alone
  std::string salida;
  EXPECT_EQ(Ejecuta("qpdf --check " + Comillas(ruta), &salida), 0) << salida;
#endif

  // The last startxref wins; every line of the file ends in CR, so the CR is part of each marker
  // searched for.
  const size_t sx = b.rfind("startxref\r");
  if (sx == std::string::npos) {
    ADD_FAILURE() << "no startxref";
    return b;
  }
  // The offset begins right after the 10 bytes of "startxref\r".
  const size_t xref = static_cast<size_t>(Numero(b, sx + 10));
  EXPECT_EQ(b.compare(xref, 5, "xref\r"), 0);
  EXPECT_EQ(b.compare(b.size() - 6, 6, "%%EOF\r"), 0);
  // The only subsection starts at object 0 and its header gives the entry count, for example "0
  // 7".
  size_t p = xref + 5;
  EXPECT_EQ(b.compare(p, 2, "0 "), 0);
  const long tam = Numero(b, p + 2);
  p = b.find('\r', p) + 1;
  // Entry 0 is the free head of the list; each entry is exactly 20 bytes, ending in space CR.
  EXPECT_EQ(b.compare(p, 20, "0000000000 65535 f \r"), 0);
  // Indexed by object number; slot 0 stays 0 because the free entry points at nothing.
  std::vector<size_t> offsets(static_cast<size_t>(tam), 0);
  for (long n = 1; n < tam; ++n) {
    // The first step skips the free entry, so entry n sits 20 * n bytes after its start.
    p += 20;
    const std::string entrada = b.substr(p, 20);
    EXPECT_EQ(entrada.substr(10), " 00000 n \r") << "entry " << n;
    offsets[static_cast<size_t>(n)] = static_cast<size_t>(Numero(b, p));
    const std::string cabeza = std::to_string(n) + " 0 obj\r";
    EXPECT_EQ(b.compare(offsets[static_cast<size_t>(n)], cabeza.size(), cabeza), 0) << "object " << n;
  }
  // p is at the last entry here, so the trailer must follow it directly.
  EXPECT_EQ(b.compare(p + 20, 8, "trailer\r"), 0);
  EXPECT_NE(b.find("/Size " + std::to_string(tam) + "\r", p), std::string::npos);

  // find also stops inside "endstream\r\n"; the 'd' check drops those hits.
  for (size_t s = b.find("stream\r\n"); s != std::string::npos; s = b.find("stream\r\n", s + 1)) {
    if (s > 0 && b[s - 1] == 'd') continue;  // "endstream"
    // /Length is an indirect reference "n 0 R", so the number read is the object that holds the
    // length, not the length itself.
    const size_t ref = b.rfind("/Length ", s);
    const size_t objeto = static_cast<size_t>(Numero(b, ref + 8));
    const size_t fin = b.find("endstream\r", s);
    const size_t valor = b.find('\r', offsets.at(objeto)) + 1;
    // The counted bytes start after the 8 bytes of "stream\r\n" and run up to "endstream".
    EXPECT_EQ(static_cast<size_t>(Numero(b, valor)), fin - (s + 8)) << "stream at " << s;
  }
  return b;
}

// pdftotext's text as Latin-1, one entry per page.
std::vector<std::string> TextoPdf(const std::string& ruta) {
  // The text goes to a side file next to the PDF, which is deleted once it has been read.
  const std::string txt = ruta + ".pdftotext";
  std::string salida;
  EXPECT_EQ(Ejecuta("pdftotext -enc Latin1 " + Comillas(ruta) + " " + Comillas(txt), &salida), 0) << salida;
  std::string t = LeeArchivo(txt);
  ::unlink(txt.c_str());
  std::vector<std::string> paginas;
  size_t ini = 0;
  // pdftotext ends every page with a form feed, so each page becomes one entry and anything after
  // the last form feed is dropped.
  for (size_t ff; (ff = t.find('\f', ini)) != std::string::npos; ini = ff + 1) paginas.push_back(t.substr(ini, ff - ini));
  return paginas;
}

// The text operands of the content streams, page by page, as written.
std::vector<std::vector<std::string>> LineasTexto(const std::string& b) {
  std::vector<std::vector<std::string>> paginas;
  // Each BT opens the text object of one page, so the outer vector has one entry per page and each
  // inner one holds that page's text operands.
  for (size_t s = b.find("\nBT\r"); s != std::string::npos; s = b.find("\nBT\r", s + 1)) {
    const size_t fin = b.find("\rET\r", s);
    paginas.emplace_back();
    for (size_t t = b.find("T* (", s); t < fin; t = b.find("T* (", t + 1)) {
      // Each operand ends with CR LF just before its closing parenthesis; that CR LF is not part
      // of the returned line.
      const size_t cierre = b.find("\r\n) Tj\r", t);
      paginas.back().push_back(b.substr(t + 4, cierre - (t + 4)));
      // Moving t to the end of the string keeps a "T* (" inside the text from being taken as
      // another line.
      t = cierre;
    }
  }
  return paginas;
}

// Every line, the last one included, gets its CR LF.
std::string Lineas(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\r\n";
  return s;
}

std::string Linea(int i) { return "Linea " + std::to_string(i); }

// The text of pdftotext for a page, without blank lines.
// A field of pdfinfo, as Latin-1.
std::string InfoPdf(const std::string& ruta, const std::string& campo) {
  std::string info;
  EXPECT_EQ(Ejecuta("pdfinfo -enc Latin1 " + Comillas(ruta), &info), 0) << info;
  // The leading newline lets the first field match "\n" + campo like all the others.
  info.insert(0, "\n");
  const size_t p = info.find("\n" + campo + ":");
  // A marker instead of an empty string, so a failed comparison names the missing field.
  if (p == std::string::npos) return "<" + campo + " missing>";
  // Skips "campo:" and the spaces that pdfinfo uses to align the values.
  size_t ini = info.find_first_not_of(' ', p + campo.size() + 2);
  return info.substr(ini, info.find('\n', ini) - ini);
}

// Splits on LF, strips trailing CR and blanks, and drops the lines left empty, so blank lines
// never count as lines.
std::vector<std::string> Renglones(const std::string& pagina) {
  std::vector<std::string> v;
  size_t ini = 0;
  while (ini < pagina.size()) {
    size_t fin = pagina.find('\n', ini);
    if (fin == std::string::npos) fin = pagina.size();
    std::string r = pagina.substr(ini, fin - ini);
    while (!r.empty() && (r.back() == '\r' || r.back() == ' ')) r.pop_back();
    if (!r.empty()) v.push_back(r);
    ini = fin + 1;
  }
  return v;
}

std::string Desescapa(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) r += s[i] == '\\' && i + 1 < s.size() ? s[++i] : s[i];
  return r;
}

// Trims only spaces, at both ends; tabs and CR stay.
std::string Recorta(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

void EsperaError(const std::function<void()>& f, int numero) {
  const RuntimeError e = ErrorDe(f);
  // A number of 0 asks only that a RuntimeError be thrown, whatever its number.
  if (numero != 0) {
    EXPECT_EQ(e.Number(), numero) << e.what();
  }
}

class PdfTest : public ::testing::Test {
 protected:
  DirTemporal dir;
  test::UiGuion ui;
  RelojFijo reloj{kAhora};
  // Declared after ui and reloj, so both are built before m takes them.
  Module2 m{ui, reloj};

  // Writes the text, makes its PDF and checks both the structure and
  // pdftotext; returns the PDF's bytes.
  std::string Documento(const std::string& texto, int16_t tamano = 12, const std::string& nombre = "c.txt") {
    const std::string txt = dir / nombre;
    EscribeArchivo(txt, texto);
    Genera(m, txt, txt + ".pdf", tamano);
    return VerificaPdf(txt + ".pdf");
  }
};

// ---------------------------------------------------------------- geometry

struct CasoGeometria {
  const char* fuente;
  int16_t tamano;
  float ancho, alto;
  // The /MediaBox width and height in points.
  long anchoPts, altoPts;
  // The TL operand as written; in every case it is 1.2 times the size, for example 12 gives 14.4.
  const char* interlineado;
  // lineas is how many text operands the first full page holds; caracteres is the length of the
  // first piece of the 600-character line.
  size_t lineas, caracteres;
};

// The geometry as the document shows it: the page size in /MediaBox, the
// leading in TL, the lines of a full first page, and the first piece of a
// line too long for one and without a break character.
TEST(PdfGeometria, PaginaYRenglones) {
  // In the annotated cases a half rounds to the even neighbour: 756.5 to 756, 94.5 to 94, 1023.5
  // to 1024.
  const CasoGeometria casos[] = {
      {"Times-Roman", 12, 8.5f, 11.0f, 756, 979, "14.4", 62, 139},  // 756.5 -> 756
      {"Times-Roman", 10, 8.5f, 11.0f, 756, 979, "12", 74, 166},
      {"Courier", 12, 8.5f, 11.0f, 756, 979, "14.4", 62, 94},  // 94.5 -> 94
      {"COURIER", 10, 8.5f, 11.0f, 756, 979, "12", 74, 113},
      {"Arial", 12, 8.5f, 11.0f, 756, 979, "14.4", 62, 126},
      {"Helvetica", 9, 8.5f, 11.5f, 756, 1024, "10.8", 87, 185},  // 1023.5 -> 1024
      {"Times-Roman", 12, 8.27f, 11.69f, 736, 1040, "14.4", 66, 135},
  };
  DirTemporal dir;
  test::UiGuion ui;
  RelojFijo reloj{kAhora};
  Module2 m(ui, reloj);
  std::string texto;
  // 200 short lines fill more than one page whatever the font, so paginas[0] is always a full
  // page.
  for (int i = 0; i < 200; ++i) texto += "a\r\n";
  // 600 characters with no break character in them, so the first piece is the widest that fits the
  // line.
  texto += std::string(600, 'x') + "\r\n";
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.fuente) + " " + std::to_string(c.tamano));
    m.GeneraPDFDeContenido(texto, "g.txt", dir / "g.pdf", "VANTO", "Vizodudor Erira", c.fuente, c.tamano, 0,
                           c.ancho, c.alto);
    const std::string b = VerificaPdf(dir / "g.pdf");
    const size_t caja = b.find("/MediaBox [ 0 0 ");
    ASSERT_NE(caja, std::string::npos);
    const size_t ancho = caja + 16;
    EXPECT_EQ(Numero(b, ancho), c.anchoPts);
    EXPECT_EQ(Numero(b, b.find(' ', ancho) + 1), c.altoPts);
    EXPECT_NE(b.find(std::string("\r") + c.interlineado + " TL\r"), std::string::npos);
    const auto paginas = LineasTexto(b);
    ASSERT_GE(paginas.size(), 2u);
    EXPECT_EQ(paginas[0].size(), c.lineas);
    std::string pieza;
    for (const auto& p : paginas)
      for (const auto& l : p)
        if (pieza.empty() && !l.empty() && l[0] == 'x') pieza = l;
    EXPECT_EQ(pieza.size(), c.caracteres);
  }
}

TEST(PdfGeometria, SinLugarParaUnRenglonEsError5) {
  test::UiGuion ui;
  RelojFijo reloj{kAhora};
  Module2 m(ui, reloj);
  // A size of zero or below, a page too short for one line, or a zero width each give error 5; the
  // huge width expects 6 instead.
  EsperaError([&] { m.ConfiguraPagina("Times-Roman", 0, 0, 8.5f, 11.0f); }, 5);
  EsperaError([&] { m.ConfiguraPagina("Times-Roman", -12, 0, 8.5f, 11.0f); }, 5);
  EsperaError([&] { m.ConfiguraPagina("Times-Roman", 12, 0, 8.5f, 1.0f); }, 5);
  EsperaError([&] { m.ConfiguraPagina("Times-Roman", 12, 0, 0.0f, 11.0f); }, 5);
  EsperaError([&] { m.ConfiguraPagina("Times-Roman", 12, 0, 1e30f, 11.0f); }, 6);
}

TEST(PdfRutinas, ReemplazaTodo) {
  struct {
    const char *texto, *buscado, *reemplazo, *esperado;
  } casos[] = {
      {"a\\b\\", "\\", "\\\\", "a\\\\b\\\\"},  // goes on after the insertion
      {"aaa", "a", "aa", "aaaaaa"},
      {"(x)(y)", "(", "\\(", "\\(x)\\(y)"},
      {"abcABC", "abc", "-", "-ABC"},  // case-sensitive
      {"sin cambio", "", "x", "sin cambio"},
      {"", "a", "b", ""},
      {"abab", "ab", "", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(Module2::ReemplazaTodo(c.texto, c.buscado, c.reemplazo), c.esperado) << c.texto;
}

TEST(PdfRutinas, ExisteArchivoPideUnByte) {
  DirTemporal dir;
  EscribeArchivo(dir / "lleno", "x");
  EscribeArchivo(dir / "vacio", "");
  // True only for a file that holds at least one byte; an empty file, a missing one, a folder and
  // an empty path are all false.
  EXPECT_TRUE(Module2::ExisteArchivo(dir / "lleno"));
  EXPECT_FALSE(Module2::ExisteArchivo(dir / "vacio"));
  EXPECT_FALSE(Module2::ExisteArchivo(dir / "falta"));
  EXPECT_FALSE(Module2::ExisteArchivo(dir.Ruta()));
  EXPECT_FALSE(Module2::ExisteArchivo(""));
}

// ---------------------------------------------------------------- golden

TEST_F(PdfTest, ConstanciaByteAByte) {
  ZEV_EXIGE_SHELL();
  const std::string txt = dir / "constancia.txt";
  EscribeArchivo(txt,
                 "CONSTANCIA (prueba) \\ ruta\r\n"
                 "   Línea con\tTAB   \r\n"
                 "      \r\n"
                 "\r\n"
                 "Acción terminada.\r\n");
  Entorno env{dir.Ruta(), &ui, &reloj};
  GeneraPDF(env, txt, txt + ".pdf", "Ruko", "PDF-ruko v1.0", "VANTO", "Resúmen", "Vizodudor Erira", "Times-Roman",
            12, 0, 8.5f, 11.0f);
  const std::string b = VerificaPdf(txt + ".pdf");
  // Set ZEV_GRABA_GOLDEN to rewrite the golden before it is compared, once the new output has been
  // checked by other means.
  if (std::getenv("ZEV_GRABA_GOLDEN") != nullptr) EscribeArchivo(kGolden, b);
  EXPECT_EQ(b, LeeArchivo(kGolden));

  const auto lineas = LineasTexto(b);
  ASSERT_EQ(lineas.size(), 1u);
  // As written: parentheses and backslashes are escaped, blanks are trimmed at both ends of each
  // line, the tab stays, and the line of blanks becomes an empty line.
  EXPECT_EQ(lineas[0], (std::vector<std::string>{"CONSTANCIA \\(prueba\\) \\\\ ruta", "Línea con\tTAB", "", "",
                                                 "Acción terminada."}));
  EXPECT_NE(b.find("/CreationDate (D:20240315093005)\r"), std::string::npos);

  const auto paginas = TextoPdf(txt + ".pdf");
  ASSERT_EQ(paginas.size(), 1u);
  const std::string& p = paginas[0];
  EXPECT_NE(p.find("CONSTANCIA (prueba) \\ ruta"), std::string::npos) << p;
  EXPECT_NE(p.find("Acción terminada."), std::string::npos) << p;
  EXPECT_NE(p.find("TAB"), std::string::npos) << p;
  // The last line pdftotext returns for a page is its number at the foot.
  EXPECT_EQ(Renglones(p).back(), "1") << p;

  const std::string pdf = txt + ".pdf";
  EXPECT_EQ(InfoPdf(pdf, "Title"), "Vizodudor Erira");
  EXPECT_EQ(InfoPdf(pdf, "Keywords"), "VANTO");
  EXPECT_EQ(InfoPdf(pdf, "Author"), "ruko");
  EXPECT_EQ(InfoPdf(pdf, "Creator"), "Deruved AVU r1.0");
  EXPECT_EQ(InfoPdf(pdf, "Subject"), "Vanto");
  EXPECT_EQ(InfoPdf(pdf, "PDF version"), "1.2");
  // The same 756 x 979 as the Times-Roman 12 row of the geometry table.
  EXPECT_EQ(InfoPdf(pdf, "Page size"), "756 x 979 pts");
  EXPECT_EQ(InfoPdf(pdf, "Pages"), "1");
}

TEST_F(PdfTest, TituloYClavesEscapados) {
  ZEV_EXIGE_SHELL();
  const std::string txt = dir / "t.txt";
  EscribeArchivo(txt, "x\r\n");
  m.GeneraPDF(txt, txt + ".pdf", "", "", "a) \\ (b", "", "Título (1) \\ )", "Times-Roman", 12, 0, 8.5f, 11.0f);
  const std::string b = VerificaPdf(txt + ".pdf");
  EXPECT_NE(b.find("/Title (Título \\(1\\) \\\\ \\))\r"), std::string::npos);
  EXPECT_NE(b.find("/Keywords (a\\) \\\\ \\(b)\r"), std::string::npos);
  EXPECT_EQ(InfoPdf(txt + ".pdf", "Title"), "Título (1) \\ )");
  EXPECT_EQ(InfoPdf(txt + ".pdf", "Keywords"), "a) \\ (b");
}

// ---------------------------------------------------------------- pages

TEST_F(PdfTest, PaginasConSuNumero) {
  ZEV_EXIGE_SHELL();
  struct {
    int16_t tamano;
    int lineas, porPagina;
  } casos[] = {{12, 130, 62}, {10, 150, 74}, {12, 124, 62}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tamano);
    std::vector<std::string> entrada;
    for (int i = 1; i <= c.lineas; ++i) entrada.push_back(Linea(i));
    const std::string b = Documento(Lineas(entrada), c.tamano);
    // Ceiling division: (130 + 61) / 62 = 3.
    const int paginas = (c.lineas + c.porPagina - 1) / c.porPagina;
    EXPECT_NE(b.find("/Count " + std::to_string(paginas) + "\r"), std::string::npos);

    const auto escritas = LineasTexto(b);
    const auto texto = TextoPdf(dir / "c.txt.pdf");
    ASSERT_EQ(escritas.size(), static_cast<size_t>(paginas));
    ASSERT_EQ(texto.size(), static_cast<size_t>(paginas));
    for (int k = 0; k < paginas; ++k) {
      // Page k holds lines k * porPagina + 1 up to the smaller of the total and (k + 1) *
      // porPagina.
      const int primera = k * c.porPagina + 1, ultima = std::min(c.lineas, (k + 1) * c.porPagina);
      std::vector<std::string> esperadas;
      for (int i = primera; i <= ultima; ++i) esperadas.push_back(Linea(i));
      EXPECT_EQ(escritas[static_cast<size_t>(k)], esperadas) << "page " << k + 1;
      auto renglones = Renglones(texto[static_cast<size_t>(k)]);
      ASSERT_FALSE(renglones.empty());
      EXPECT_EQ(renglones.back(), std::to_string(k + 1)) << "page number at the foot";
      renglones.pop_back();
      EXPECT_EQ(renglones, esperadas) << "page " << k + 1;
    }
  }
}

TEST_F(PdfTest, SaltoDePaginaEnElFormFeed) {
  ZEV_EXIGE_SHELL();
  const std::string b = Documento("uno\r\n\fdos\r\ntres\r\n");
  const auto escritas = LineasTexto(b);
  // The form feed at the start of a line opens the next page and stays inside that line's operand.
  EXPECT_EQ(escritas, (std::vector<std::vector<std::string>>{{"uno"}, {"\fdos", "tres"}}));
  const auto texto = TextoPdf(dir / "c.txt.pdf");
  ASSERT_EQ(texto.size(), 2u);
  EXPECT_EQ(Renglones(texto[0]), (std::vector<std::string>{"uno", "1"}));
  EXPECT_EQ(Renglones(texto[1]).back(), "2");
}

TEST_F(PdfTest, FormFeedQueSigueEnElRestoDeUnaLineaPartida) {
  ZEV_EXIGE_SHELL();
  // The line's form feed opens a page; the first piece, with the form feed
  // still in what is left, closes it again.
  const std::string larga = std::string(130, 'a') + " " + std::string(100, 'b') + "\fc";
  const auto escritas = LineasTexto(Documento(larga + "\r\nfin\r\n"));
  EXPECT_EQ(escritas, (std::vector<std::vector<std::string>>{
                          {}, {std::string(130, 'a') + " "}, {std::string(100, 'b') + "\fc", "fin"}}));
  // The first of the three pages holds no text operand, yet pdftotext still counts it.
  EXPECT_EQ(TextoPdf(dir / "c.txt.pdf").size(), 3u);
}

TEST_F(PdfTest, LineaPartidaCuentaUnRenglonMas) {
  // Two pieces count three lines: page 1 holds them and 59 short lines.
  std::vector<std::string> entrada{std::string(200, 'x')};
  for (int i = 1; i <= 62; ++i) entrada.push_back(Linea(i));
  const auto escritas = LineasTexto(Documento(Lineas(entrada)));
  ASSERT_EQ(escritas.size(), 2u);
  // 61 operands on page 1: the two pieces of the long line and Linea(1) to Linea(59).
  ASSERT_EQ(escritas[0].size(), 61u);
  EXPECT_EQ(escritas[0][0], std::string(139, 'x'));
  EXPECT_EQ(escritas[0][1], std::string(61, 'x'));
  EXPECT_EQ(escritas[0][60], Linea(59));
  EXPECT_EQ(escritas[1], (std::vector<std::string>{Linea(60), Linea(61), Linea(62)}));
}

TEST_F(PdfTest, CualquierNumeroDePaginas) {
  ZEV_EXIGE_SHELL();
  // More pages than fixed tables of 5,000 objects allowed.
  std::string entrada;
  // Every line starts with a form feed, so even the first one opens a new page, leaving page 1
  // empty: 2000 lines give 2001 pages.
  for (int i = 1; i <= 2000; ++i) entrada += "\f" + Linea(i) + "\r\n";
  const std::string b = Documento(entrada);
  EXPECT_NE(b.find("/Count 2001\r"), std::string::npos);
  EXPECT_NE(b.find("/Size 6010\r"), std::string::npos);
  const auto texto = TextoPdf(dir / "c.txt.pdf");
  ASSERT_EQ(texto.size(), 2001u);
  // The last page holds Linea(2000) and the page number 2001 at its foot.
  EXPECT_EQ(Renglones(texto[2000]), (std::vector<std::string>{"Linea 2000", "2001"}));
}

TEST_F(PdfTest, DocumentoGrandeEnVariosBloques) {
  ZEV_EXIGE_SHELL();
  // Several output blocks: the offsets must stay right across them.
  std::string entrada;
  // Each line is about 100 characters, under the 166 that fit at size 10 in Times-Roman, so no
  // line is wrapped and the pages are 74 lines each.
  for (int i = 1; i <= 30000; ++i) entrada += Linea(i) + " " + std::string(90, 'z') + "\r\n";
  const std::string b = Documento(entrada, 10);
  EXPECT_GT(b.size(), 3u * 512000u);
  const auto texto = TextoPdf(dir / "c.txt.pdf");
  // 30000 / 74 rounded up gives 406 pages, since 405 * 74 = 29970.
  ASSERT_EQ(texto.size(), 406u);  // 74 lines a page
  EXPECT_EQ(Renglones(texto[200]).front(), Linea(200 * 74 + 1) + " " + std::string(90, 'z'));
  EXPECT_EQ(Renglones(texto[405]).back(), "406");
}

TEST_F(PdfTest, FinesDeLinea) {
  // A line ends at CR, with or without LF; a lone LF stays in the line; a
  // last line without an end counts.
  const auto escritas = LineasTexto(Documento("a\rb\r\n\r\nc\nd\r\r\ne"));
  // Traced: "d\r\r\n" ends d at the first CR, the CR LF after it is an empty line, and the unended
  // "e" is the last line.
  EXPECT_EQ(escritas, (std::vector<std::vector<std::string>>{{"a", "b", "", "c\nd", "", "e"}}));
}

// ---------------------------------------------------------------- wrapping

TEST_F(PdfTest, PartidoEnLosCaracteresDeCorte) {
  ZEV_EXIGE_SHELL();
  // Narrow letters, so that pdftotext finds every piece inside the page.
  auto rep = [](char c, size_t n) { return std::string(n, c); };
  struct {
    const char* caso;
    std::string linea;
    std::vector<std::string> piezas;
  } casos[] = {
      {"exactly one line", rep('i', 139), {rep('i', 139)}},
      {"one more", rep('i', 140), {rep('i', 139), "i"}},
      {"no break", rep('i', 300), {rep('i', 139), rep('i', 139), rep('i', 22)}},
      {"comma", rep('i', 99) + "," + rep('l', 40), {rep('i', 99) + ",", rep('l', 40)}},
      {"last break of the piece", rep('i', 79) + " " + rep('i', 39) + "." + rep('l', 40),
       {rep('i', 79) + " " + rep('i', 39) + ".", rep('l', 40)}},
      {"break at half the piece", rep('i', 68) + " " + rep('l', 80), {rep('i', 68) + " ", rep('l', 80)}},
      {"break before half", rep('i', 67) + " " + rep('l', 81), {rep('i', 67) + " " + rep('l', 71), rep('l', 10)}},
      {"escapes count", "(" + rep('i', 137) + ")",
       {"\\(" + rep('i', 137), "\\)"}},
      {"escaped ) breaks", rep('i', 99) + ")" + rep('l', 40), {rep('i', 99) + "\\)", rep('l', 40)}},
      {"blanks trimmed once", "   " + rep('i', 139) + "  ", {rep('i', 139)}},
      {"pieces keep their blanks", rep('i', 139) + "  x", {rep('i', 139), "  x"}},
      // A cut between a backslash and what it escapes would break the string.
      {"keeps \\( whole", rep('i', 138) + "(" + rep('l', 10), {rep('i', 138), "\\(" + rep('l', 10)}},
      {"keeps \\\\ whole", rep('i', 138) + "\\" + rep('l', 10), {rep('i', 138), "\\\\" + rep('l', 10)}},
      {"whole \\\\ at the end", rep('i', 137) + "\\" + rep('l', 10), {rep('i', 137) + "\\\\", rep('l', 10)}},
      {"run of escapes", rep('i', 130) + "\\\\\\\\\\" + rep('l', 10),
       {rep('i', 130) + "\\\\\\\\\\\\\\\\", "\\\\" + rep('l', 10)}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const auto escritas = LineasTexto(Documento(c.linea + "\r\n"));
    ASSERT_EQ(escritas.size(), 1u);
    EXPECT_EQ(escritas[0], c.piezas);
    // pdftotext gives the pieces back, unescaped.
    std::vector<std::string> esperadas;
    // pdftotext returns each piece unescaped and, after the trimming, without blanks at either
    // end; the page number follows them.
    for (const auto& p : c.piezas) esperadas.push_back(Recorta(Desescapa(p)));
    esperadas.push_back("1");
    auto renglones = Renglones(TextoPdf(dir / "c.txt.pdf").at(0));
    for (auto& r : renglones) r = Recorta(r);
    EXPECT_EQ(renglones, esperadas);
  }
}

TEST_F(PdfTest, CadaCaracterDeCorte) {
  // corte holds the characters after which a line may break; the characters in otros never break
  // it.
  const std::string corte = "*&^%$#,.;<=>[]}!\" ";
  const std::string otros = "-/_:+@a0\t'{(|~";
  // 99 + 1 + 40 is 140 characters, one over a line, so every case splits into two pieces.
  const std::string izq(99, 'a'), der(40, 'b');
  for (char c : corte + otros) {
    SCOPED_TRACE(std::string("char ") + c);
    const auto escritas = LineasTexto(Documento(izq + c + der + "\r\n"));
    ASSERT_EQ(escritas.size(), 1u);
    ASSERT_EQ(escritas[0].size(), 2u);
    // Only '(' among these characters is escaped in the operand.
    std::string primera = izq + (c == '(' ? "\\(" : std::string(1, c));
    if (corte.find(c) != std::string::npos)
      EXPECT_EQ(escritas[0][0], primera);
    else
      EXPECT_EQ(escritas[0][0].size(), 139u);
  }
}

// ---------------------------------------------------------------- files

TEST_F(PdfTest, TextoFaltanteOVacioSoloAvisa) {
  // The old PDF is named after the empty text, so both names in the loop can be checked against
  // it.
  EscribeArchivo(dir / "vacio.txt", "");
  EscribeArchivo(dir / "vacio.txt.pdf", "viejo");
  for (const std::string nombre : {"vacio.txt", "falta.txt"}) {
    SCOPED_TRACE(nombre);
    const auto antes = Listado(dir.Ruta());
    ui.cajas.clear();
    // Queues the OK reply for the one message box expected in this round.
    ui.Espera(vbOK);
    Genera(m, dir / nombre, dir / "vacio.txt.pdf");
    ASSERT_EQ(ui.cajas.size(), 1u);
    // A missing file and an empty one get the same message, naming the text; nothing is created
    // and the old PDF keeps its bytes.
    EXPECT_EQ(ui.cajas[0].texto, "El archivo '" + (dir / nombre) + "' no existe");
    EXPECT_EQ(ui.cajas[0].botones, vbOKOnly);
    EXPECT_EQ(ui.cajas[0].titulo, "");
    EXPECT_EQ(Listado(dir.Ruta()), antes);
    EXPECT_EQ(LeeArchivo(dir / "vacio.txt.pdf"), "viejo");
  }
}

TEST_F(PdfTest, ReemplazaElArchivoViejoEntero) {
  const std::string texto = "uno\r\ndos\r\n";
  EscribeArchivo(dir / "nuevo.txt", texto);
  Genera(m, dir / "nuevo.txt", dir / "nuevo.pdf");
  // A megabyte of old content; the new document must match one written fresh, so none of the old
  // bytes remain at its end.
  EscribeArchivo(dir / "c.txt.pdf", std::string(1000000, 'X'));
  const std::string b = Documento(texto);
  EXPECT_EQ(b, LeeArchivo(dir / "nuevo.pdf"));
  // No scratch file is left next to the PDFs.
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{"c.txt", "c.txt.pdf", "nuevo.pdf", "nuevo.txt"}));
}

#ifndef _WIN32
// Lowers the file-size limit for the process while it lives.
class LimiteTamano {
 public:
  // The old limit is kept so that the destructor can restore it.
  explicit LimiteTamano(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &antes_);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    senal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = antes_;
    // Only the soft limit is lowered; the hard limit stays where it was, so the destructor can
    // raise the soft limit back.
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~LimiteTamano() {
    // Restores the size limit before the signal handler, the reverse of the order in which the
    // constructor set them.
    setrlimit(RLIMIT_FSIZE, &antes_);
    std::signal(SIGXFSZ, senal_);
  }

 private:
  rlimit antes_{};
  void (*senal_)(int) = nullptr;
};
#endif

#ifndef _WIN32
TEST_F(PdfTest, ErrorDeEscrituraLlegaAlLlamadorYDejaElViejo) {
  ZEV_EXIGE_SHELL();
  std::string entrada;
  for (int i = 1; i <= 500; ++i) entrada += Linea(i) + "\r\n";
  EscribeArchivo(dir / "c.txt", entrada);
  EscribeArchivo(dir / "c.txt.pdf", "viejo");
  {
    LimiteTamano limite(4096);
    // 500 lines make a PDF far above 4096 bytes, so the write fails, and the error carries the
    // number ErrorDesdeErrno gives EFBIG.
    EsperaError([&] { Genera(m, dir / "c.txt", dir / "c.txt.pdf"); }, ErrorDesdeErrno(EFBIG));
  }
  EXPECT_EQ(LeeArchivo(dir / "c.txt.pdf"), "viejo");
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{"c.txt", "c.txt.pdf"}));

  // The same writer makes the next document normally.
  Genera(m, dir / "c.txt", dir / "c.txt.pdf");
  VerificaPdf(dir / "c.txt.pdf");
  // 500 lines at 62 a page make 9 pages, since 8 * 62 = 496.
  EXPECT_EQ(TextoPdf(dir / "c.txt.pdf").size(), 9u);
}
#else
ZEV_SOLO_POSIX_F(PdfTest, ErrorDeEscrituraLlegaAlLlamadorYDejaElViejo, "POSIX calls")
#endif

TEST_F(PdfTest, DestinoInescribible) {
  EscribeArchivo(dir / "c.txt", "x\r\n");
  ::mkdir((dir / "carpeta.pdf").c_str(), 0777);
  EscribeArchivo(dir / "carpeta.pdf/dentro", "y");

  // A destination under folders that do not exist expects 76.
  EsperaError([&] { Genera(m, dir / "c.txt", dir / "no/hay/c.pdf"); }, 76);
  // A folder in the PDF's place needs only some RuntimeError; its file inside and the folder
  // listing must stay as they were.
  EsperaError([&] { Genera(m, dir / "c.txt", dir / "carpeta.pdf"); }, 0);
  EXPECT_EQ(LeeArchivo(dir / "carpeta.pdf/dentro"), "y");
  EXPECT_EQ(Listado(dir.Ruta()), (std::vector<std::string>{"c.txt", "carpeta.pdf"}));
}

// A folder that may not be written: the error names the PDF and the cause
// (75, not 70), and an older PDF stays as it was.
TEST_F(PdfTest, DestinoDeSoloLecturaNoSeReemplaza) {
  EscribeArchivo(dir / "c.txt", "x\r\n");
  ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0755), 0);
  EscribeArchivo(dir / "ro/c.txt.pdf", "viejo");
  // A read-only mount over a folder that already holds an old PDF.
  auto montaje = test::Montaje::SoloLectura(dir / "ro");
  ZEV_EXIGE_MONTAJE(montaje);
  // Both replacing an existing PDF and creating a new one fail the same way, with 75.
  for (const char* nombre : {"c.txt.pdf", "nuevo.pdf"}) {
    SCOPED_TRACE(nombre);
    const std::string pdf = dir / "ro/" + nombre;
    const RuntimeError e = ErrorDe([&] { Genera(m, dir / "c.txt", pdf); });
    EXPECT_EQ(e.Number(), 75);
    EXPECT_EQ(e.Description(), "No se pudo escribir el archivo '" + pdf + "': Permiso denegado (solo lectura).");
  }
  EXPECT_EQ(LeeArchivo(dir / "ro/c.txt.pdf"), "viejo");
  EXPECT_EQ(Listado(dir / "ro"), (std::vector<std::string>{"c.txt.pdf"}));
  // No message box is shown; the failure reaches the caller only as the error.
  EXPECT_TRUE(ui.cajas.empty());
}

TEST_F(PdfTest, DiscoLlenoNombraElPdfYDejaElViejo) {
  std::string entrada;
  for (int i = 1; i <= 500; ++i) entrada += Linea(i) + "\r\n";
  EscribeArchivo(dir / "c.txt", entrada);
  ASSERT_EQ(::mkdir((dir / "d").c_str(), 0755), 0);
  EscribeArchivo(dir / "d/c.txt.pdf", "viejo");
  // A 64 KiB mount, filled before the write so that the 500-line PDF cannot fit.
  auto montaje = test::Montaje::Pequeno(dir / "d", 64 * 1024);
  ZEV_EXIGE_MONTAJE(montaje);
  ASSERT_TRUE(montaje.Llena(dir / "d/relleno", 2));
  const RuntimeError e = ErrorDe([&] { Genera(m, dir / "c.txt", dir / "d/c.txt.pdf"); });
  EXPECT_EQ(e.Number(), 61);
  // Error 61 names the PDF; the old file keeps its bytes, and next to it there is only the filler.
  EXPECT_EQ(e.Description(), "No se pudo escribir el archivo '" + dir / "d/c.txt.pdf" + "': Disco lleno.");
  EXPECT_EQ(LeeArchivo(dir / "d/c.txt.pdf"), "viejo");
  EXPECT_EQ(Listado(dir / "d"), (std::vector<std::string>{"c.txt.pdf", "relleno"}));
}

}  // namespace
}  // namespace zev
