// PDF 1.2 writer. Lines end with a single CR, except "stream", which ends
// with CR LF as readers require. Output is collected in a buffer, counted
// byte by byte for the cross-reference table, and written in blocks to a
// temporary file that replaces the target once the document is complete.
#include "reports/pdf.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "comun/rutas.h"
#include "platform/archivos.h"
#include "platform/errors.h"
#include "platform/so/archivos.h"
#include "platform/vb.h"

namespace zev {

namespace {

// EscribeLinea and EscribeTexto test this only after appending, so a block written by Vacia can
// exceed it by up to one line.
constexpr size_t kBloqueSalida = 512000;  // flush once the buffer holds more
// The size of LectorCR's read buffer when it reads from a file; bytes in memory need no buffer.
constexpr size_t kBloqueEntrada = 1 << 20;
// The cross-reference entries have a fixed ten-digit offset field, so EscribeTrailer raises 6 for
// any object that starts beyond it rather than write a wider entry.
constexpr int64_t kMaxOffsetXref = 9999999999LL;  // ten digits

// 24 bytes hold any int64_t in decimal, sign included (at most 20 characters), so to_chars cannot
// run out of room here.
std::string Num(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Fixed point with 4 decimals, trailing zeros dropped: 144000 -> "14.4".
std::string Decimal4(int64_t v) {
  std::string s;
  // The sign is written first and the digits come from the magnitude, so -144000 gives "-14.4".
  if (v < 0) {
    s.push_back('-');
    v = -v;
  }
  s += Num(v / 10000);
  int64_t frac = v % 10000;
  if (frac != 0) {
    // The four fraction digits are filled from the right, which keeps leading zeros: 10500 gives
    // frac 500, digits "0500", trimmed to "05", so "1.05".
    char d[4];
    for (int i = 3; i >= 0; --i) {
      d[i] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    int n = 4;
    while (d[n - 1] == '0') --n;
    s.push_back('.');
    s.append(d, static_cast<size_t>(n));
  }
  return s;
}

// n / d rounded to the nearest integer, halves to even; d > 0.
int64_t DivideRedondeaPar(int64_t n, int64_t d) {
  // C++ division truncates toward zero, so a negative remainder is moved into [0, d) to make q the
  // floor: -7/2 gives q -3, r -1, then q -4, r 1, and the tie keeps the even -4.
  int64_t q = n / d, r = n % d;
  if (r < 0) {
    --q;
    r += d;
  }
  if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
  return q;
}

// Rounds half to even after a floor: 8.5 x 89 = 756.5 has floor 756, which is even, so it stays
// 756. Non-finite values and values outside int32 raise 6.
int32_t RedondeaPar(double v) {
  if (!std::isfinite(v)) Raise(6);
  double piso = std::floor(v);
  double resto = v - piso;
  // fmod keeps the sign of piso, so an odd negative floor gives -1, which is still nonzero and
  // counts as odd.
  if (resto > 0.5 || (resto == 0.5 && std::fmod(piso, 2.0) != 0.0)) piso += 1.0;
  if (piso < std::numeric_limits<int32_t>::min() || piso > std::numeric_limits<int32_t>::max()) Raise(6);
  return static_cast<int32_t>(piso);
}

// Characters after which EscribePaginas may end a wrapped piece. It tests them on escaped text,
// and none of them is a backslash or '(', so a cut just after one never separates a backslash from
// the character it escapes.
bool EsCorte(char c) {
  switch (c) {
    case '*': case '&': case '^': case '%': case '$': case '#': case ',': case '.': case ' ':
    case ';': case '<': case '=': case '>': case '[': case ']': case ')': case '}': case '!':
    case '"':
      return true;
    default:
      return false;
  }
}

// "\" -> "\\", then "(" -> "\(", then ")" -> "\)", in one pass.
void Escapa(std::string_view s, std::string& out) {
  // The output is cleared so that EscribePaginas can reuse one string for every line.
  out.clear();
  out.reserve(s.size() + 8);
  for (char c : s) {
    if (c == '\\' || c == '(' || c == ')') out.push_back('\\');
    out.push_back(c);
  }
}

// The overload used for the information dictionary's values.
std::string Escapa(std::string_view s) {
  std::string out;
  Escapa(s, out);
  return out;
}

// Reads lines that end at a CR, optionally followed by an LF; a last line
// without an end still counts. A lone LF stays in the line. The lines come
// from an open file, or from bytes in memory when `fd` < 0.
class LectorCR {
 public:
  // `ruta_` keeps a reference to the path, so that string must outlive the reader; EscribePaginas
  // passes the member entrada_.
  LectorCR(int fd, const std::string& ruta, std::string_view contenido)
      : fd_(fd), ruta_(ruta), contenido_(contenido) {
    if (fd_ >= 0) buf_.resize(kBloqueEntrada);
  }

  // Returns false only when the input is exhausted and nothing was appended. For "a\r\nb" the
  // first call yields "a" and sets saltaLF_. The second skips the LF, appends "b", hits the end
  // and still returns true. The third returns false.
  bool Leer(std::string& linea) {
    linea.clear();
    bool algo = false;
    for (;;) {
      if (pos_ == len_ && !Llenar()) return algo;
      // saltaLF_ survives a refill, so a CR at the end of one block and an LF at the start of the
      // next still make a single line end.
      if (saltaLF_) {
        saltaLF_ = false;
        if (datos_[pos_] == '\n') {
          ++pos_;
          continue;
        }
      }
      const char* ini = datos_ + pos_;
      const void* cr = std::memchr(ini, '\r', len_ - pos_);
      if (cr != nullptr) {
        size_t n = static_cast<size_t>(static_cast<const char*>(cr) - ini);
        linea.append(ini, n);
        pos_ += n + 1;
        saltaLF_ = true;
        return true;
      }
      // With no CR in the block, its rest is kept and the loop refills, so a line can span several
      // blocks.
      linea.append(ini, len_ - pos_);
      pos_ = len_;
      algo = true;
    }
  }

 private:
  bool Llenar() {
    pos_ = 0;
    if (fd_ < 0) {
      // The bytes in memory, once.
      datos_ = contenido_.data();
      len_ = contenido_.size();
      // Emptying the view makes the next call return false, which ends the memory input after one
      // pass.
      contenido_ = {};
      return len_ > 0;
    }
    int64_t n = LeeTodoEn(fd_, buf_.data(), buf_.size(), leido_);
    // A negative count raises the file error for errno, naming the input path; zero means end of
    // file.
    if (n < 0) FallaArchivo(errno, ruta_, kNoSeLee);
    leido_ += static_cast<uint64_t>(n);
    datos_ = buf_.data();
    len_ = static_cast<size_t>(n);
    return n > 0;
  }

  int fd_;
  const std::string& ruta_;
  std::string_view contenido_;  // what is left to give of the bytes in memory
  std::vector<char> buf_;
  const char* datos_ = nullptr;  // the bytes being read
  size_t pos_ = 0, len_ = 0;
  uint64_t leido_ = 0;  // offset of the next read
  bool saltaLF_ = false;
};

}  // namespace

std::string Module2::ReemplazaTodo(std::string_view texto, std::string_view buscado,
                                   std::string_view reemplazo) {
  std::string out(texto);
  // An empty pattern would be found at every position and never advance the loop.
  if (buscado.empty()) return out;
  size_t pos = 0;
  while ((pos = out.find(buscado, pos)) != std::string::npos) {
    out.replace(pos, buscado.size(), reemplazo);
    // The scan resumes after the inserted text, so a replacement that contains the pattern is not
    // searched again: replacing "a" with "aa" in "aa" gives "aaaa".
    pos += reemplazo.size();
  }
  return out;
}

bool Module2::ExisteArchivo(const std::string& ruta) {
  if (ruta.empty()) return false;
  const Nombrado n = QueNombra(ruta);
  return (n.clase == Nombrado::Clase::kArchivo || n.clase == Nombrado::Clase::kDescriptor) &&
         n.tipo == so::Tipo::kArchivo && n.tamano > 0;
}

void Module2::ConfiguraPagina(const std::string& sFuente, int16_t iTamanoFuente, int16_t iRotacion,
                              float fAncho, float fAlto) {
  // Inches become points at 89 per inch, rounded half to even: 11 x 89 = 979.
  int32_t alto = RedondeaPar(static_cast<double>(fAlto) * 89.0);
  int32_t ancho = RedondeaPar(static_cast<double>(fAncho) * 89.0);
  // Checked before the size is used as a divisor below.
  if (iTamanoFuente <= 0) Raise(5);
  const int64_t tamano = iTamanoFuente;

  std::string minus = LCase(sFuente);
  // Average characters per point of width for each point of font size, in tenths: 1.5 for Courier,
  // 2.0 for Arial, 2.2 for any other font.
  int64_t factorDecimas = minus == "courier" ? 15 : minus == "arial" ? 20 : 22;
  // Leading is size x 1.2: in tenths of a point, size x 12.
  int64_t lineas = DivideRedondeaPar((static_cast<int64_t>(alto) - 89) * 10, tamano * 12);
  // For size 12 on 8.5 x 11: lines = (979 - 89) x 10 / 144 = 61.8, giving 62; characters = 756 x
  // 22 / 120 = 138.6, giving 139.
  int64_t caracteres = DivideRedondeaPar(static_cast<int64_t>(ancho) * factorDecimas, tamano * 10);
  if (lineas > std::numeric_limits<int32_t>::max() || caracteres > std::numeric_limits<int32_t>::max())
    Raise(6);
  // A page must hold a line, and a wrapped piece must keep an escape pair whole.
  if (lineas < 1 || caracteres < 2) Raise(5);

  // Members change only after every check has passed, so a raise leaves the previous geometry
  // unchanged.
  altoPagina_ = alto;
  anchoPagina_ = ancho;
  fuente_ = sFuente;
  // Both are kept with four decimals for Decimal4: size 12 is stored as 120000 and printed "12";
  // the leading 144000 prints "14.4".
  tamanoFuente_ = tamano * 10000;
  interlineado_ = tamano * 12000;
  rotacion_ = iRotacion;
  lineasPorPagina_ = static_cast<int32_t>(lineas);
  caracteresPorLinea_ = static_cast<int32_t>(caracteres);
  // The page number is centred on the width (378 for a 756-point page) and set 25 points above the
  // bottom edge.
  xNumeroPagina_ = ancho / 2.0;
  yNumeroPagina_ = 25;

  // The per-document counters start from zero here, because Genera calls this first for each
  // document.
  bytes_ = 0;
  objetos_ = 0;
  paginas_ = 0;
  contadorLineas_ = 0;
  offsets_.clear();
  objetosPagina_.clear();
  buffer_.clear();
}

void Module2::Vacia() {
  if (buffer_.empty()) return;
  // bytes_ is left untouched because it already counted these bytes when they were buffered.
  if (!EscribeTodo(fd_, buffer_.data(), buffer_.size())) FallaArchivo(errno, salida_, kNoSeEscribe);
  buffer_.clear();
}

void Module2::EscribeLinea(std::string_view linea, bool final) {
  buffer_.append(linea);
  buffer_.push_back('\r');
  // The +1 is the CR, so bytes_ keeps equal to the true file offset for the cross-reference table.
  bytes_ += static_cast<int64_t>(linea.size()) + 1;
  // `final` forces out the last bytes so that the file is complete before it is published.
  if (buffer_.size() > kBloqueSalida || final) Vacia();
}

// T* moves down one leading and Tj shows the string. For "abc" the call adds 4 + 3 + 7 = 14 bytes
// to bytes_.
void Module2::EscribeTexto(std::string_view texto) {
  static constexpr std::string_view kIni = "T* (";
  static constexpr std::string_view kFin = "\r\n) Tj\r";
  buffer_.append(kIni);
  buffer_.append(texto);
  buffer_.append(kFin);
  bytes_ += static_cast<int64_t>(kIni.size() + texto.size() + kFin.size());
  if (buffer_.size() > kBloqueSalida) Vacia();
}

// Object numbers start at 1. The table grows with zeros, so entries 2 and 3 stay 0 until
// EscribeTrailer registers them.
void Module2::RegistraObjeto(int32_t n) {
  if (offsets_.size() < static_cast<size_t>(n)) offsets_.resize(static_cast<size_t>(n), 0);
  offsets_[static_cast<size_t>(n) - 1] = bytes_;
}

// Both lines go through EscribeLinea so their bytes count toward object 1's offset.
void Module2::EscribeCabecera() {
  EscribeLinea("%PDF-1.2");
  EscribeLinea("%\xE2\xE3\xCF\xD3");
}

void Module2::EscribeObjetos() {
  const FechaHora t = reloj_.Ahora();
  const std::string fecha = Cero(t.anio, 4) + Cero(t.mes, 2) + Cero(t.dia, 2) + Cero(t.hora, 2) +
                            Cero(t.minuto, 2) + Cero(t.segundo, 2);
  // objetos_ always ends at the highest number written, so IniciaPagina numbers the first page
  // object 7.
  objetos_ = 1;
  RegistraObjeto(1);
  EscribeLinea("1 0 obj");
  EscribeLinea("<<");
  // Escaped so that a parenthesis or backslash in a value cannot end the string early.
  EscribeLinea("/Author (" + Escapa(autor_) + ")");
  EscribeLinea("/CreationDate (D:" + fecha + ")");
  EscribeLinea("/Creator (" + Escapa(creador_) + ")");
  EscribeLinea("/Producer (" + Escapa(productor_) + ")");
  EscribeLinea("/Title (" + Escapa(titulo_) + ")");
  EscribeLinea("/Subject (" + Escapa(asunto_) + ")");
  EscribeLinea("/Keywords (" + Escapa(claves_) + ")");
  EscribeLinea(">>");
  EscribeLinea("endobj");
  // 2 and 3 are the catalog and the page tree, written last.
  objetos_ = 4;
  RegistraObjeto(4);
  EscribeLinea("4 0 obj");
  EscribeLinea("<<");
  EscribeLinea("/Type /Font");
  EscribeLinea("/Subtype /Type1");
  EscribeLinea("/Name /F1");
  // The font uses encoding object 5 (WinAnsi), which matches the CP1252 text.
  EscribeLinea("/Encoding 5 0 R");
  EscribeLinea("/BaseFont /" + fuente_);
  EscribeLinea(">>");
  EscribeLinea("endobj");

  objetos_ = 5;
  RegistraObjeto(5);
  EscribeLinea("5 0 obj");
  EscribeLinea("<<");
  EscribeLinea("/Type /Encoding");
  EscribeLinea("/BaseEncoding /WinAnsiEncoding");
  EscribeLinea(">>");
  EscribeLinea("endobj");

  // Every page names this resource dictionary with /Resources 6 0 R.
  objetos_ = 6;
  RegistraObjeto(6);
  EscribeLinea("6 0 obj");
  EscribeLinea("<<");
  EscribeLinea("  /Font << /F1 4 0 R >>");
  EscribeLinea("  /ProcSet [ /PDF /Text ]");
  EscribeLinea(">>");
  EscribeLinea("endobj");
}

// Writes page object p, then opens its content stream p + 1, whose /Length refers to object p + 2
// that TerminaPagina writes once the size is known. Pages take 7-8-9, 10-11-12 and so on. Returns
// the offset of the stream's first data byte.
int64_t Module2::IniciaPagina() {
  const int32_t p = objetos_ + 1;
  objetos_ = p;
  RegistraObjeto(p);
  ++paginas_;
  objetosPagina_.push_back(p);
  EscribeLinea(Num(p) + " 0 obj");
  EscribeLinea("<<");
  EscribeLinea("/Type /Page");
  EscribeLinea("/Parent 3 0 R");
  EscribeLinea("/Resources 6 0 R");
  EscribeLinea("/Contents " + Num(p + 1) + " 0 R");
  // Set to p + 1 so that TerminaPagina's objetos_ + 1 lands on p + 2, the number /Length refers
  // to.
  objetos_ = p + 1;
  EscribeLinea("/Rotate " + Num(rotacion_));
  EscribeLinea(">>");
  EscribeLinea("endobj");

  RegistraObjeto(p + 1);
  EscribeLinea(Num(p + 1) + " 0 obj");
  EscribeLinea("<<");
  EscribeLinea("/Length " + Num(p + 2) + " 0 R");
  EscribeLinea(">>");
  // The keyword "stream" must end with CR LF or LF, never a lone CR.
  buffer_.append("stream\r\n");
  // Eight bytes: "stream", CR and LF.
  bytes_ += 8;
  const int64_t inicio = bytes_;
  EscribeLinea("BT");
  EscribeLinea("/F1 " + Decimal4(tamanoFuente_) + " Tf");
  // The first baseline is 50 points in from the left and 40 below the top: 939 on a 979-point
  // page.
  EscribeLinea("1 0 0 1 50 " + Num(static_cast<int64_t>(altoPagina_) - 40) + " Tm");
  EscribeLinea(Decimal4(interlineado_) + " TL");
  return inicio;
}

void Module2::EscribePie() {
  EscribeLinea("1 0 0 1 " + CStr(xNumeroPagina_) + " " + Num(yNumeroPagina_) + " Tm");
  std::string numero(1, '(');
  numero += Num(paginas_);
  numero += ") Tj";
  EscribeLinea(numero);
  EscribeLinea("/F1 " + Decimal4(tamanoFuente_) + " Tf");
}

void Module2::TerminaPagina(int64_t inicioStream) {
  EscribeLinea("ET");
  // Measured before "endstream", so the length counts the data through ET's CR.
  const int64_t largo = bytes_ - inicioStream;
  EscribeLinea("endstream");
  EscribeLinea("endobj");
  const int32_t n = objetos_ + 1;
  objetos_ = n;
  RegistraObjeto(n);
  EscribeLinea(Num(n) + " 0 obj");
  // The length object holds a bare integer.
  EscribeLinea(Num(largo));
  EscribeLinea("endobj");
  contadorLineas_ = 0;
}

void Module2::EscribePaginas(int fdEntrada, std::string_view contenido) {
  LectorCR lector(fdEntrada, entrada_, contenido);
  const int64_t porPagina = lineasPorPagina_;
  const size_t porLinea = static_cast<size_t>(caracteresPorLinea_);
  // The search back for a break character stops at half a line: 139 per line gives 69. Since
  // ConfiguraPagina ensures at least 2 per line, minimo is at least 1.
  const size_t minimo = porLinea / 2 < 1 ? 1 : porLinea / 2;

  int64_t inicio = IniciaPagina();
  // Starts at -1 so the first line read brings the counter to 0. A page then holds counts 0 to
  // porPagina - 1, which is 62 lines for 62.
  contadorLineas_ = -1;
  std::string linea, texto;
  auto saltaPagina = [&] {
    EscribePie();
    TerminaPagina(inicio);
    inicio = IniciaPagina();
  };

  while (lector.Leer(linea)) {
    ++contadorLineas_;
    // A form feed anywhere in a line starts a new page before that line is written.
    if (contadorLineas_ >= porPagina || linea.find('\f') != std::string::npos) saltaPagina();
    Escapa(Trim(linea), texto);
    const std::string_view t(texto);
    // While a later form feed is still in the rest of the line, each piece written is followed by
    // a new page.
    const size_t ultimoFF = t.rfind('\f');
    size_t pos = 0;
    while (t.size() - pos > porLinea) {
      size_t largo = porLinea;
      size_t j = porLinea;
      while (j >= minimo && !EsCorte(t[pos + j - 1])) --j;
      if (j >= minimo) {
        largo = j;
      } else {
        // A cut between "\" and the character it escapes would break the
        // string operand: keep the pair for the next piece.
        size_t barras = 0;
        while (barras < largo && t[pos + largo - 1 - barras] == '\\') ++barras;
        // With no break character the cut falls at porLinea, and an odd run of backslashes at the
        // end means the last one escapes the next character. Stepping back one moves that pair
        // whole to the next piece, while an even run such as "\\" is already whole pairs.
        if (barras % 2 != 0) --largo;
      }
      EscribeTexto(t.substr(pos, largo));
      pos += largo;
      ++contadorLineas_;
      if (contadorLineas_ >= porPagina || (ultimoFF != std::string_view::npos && ultimoFF >= pos))
        saltaPagina();
      if (t.size() - pos <= porLinea) ++contadorLineas_;
    }
    // The rest, or the whole line when it fits, becomes the last piece. An empty line is still
    // written, so it still moves down one line.
    EscribeTexto(t.substr(pos));
  }
  // The page opened last is always closed, so every document has at least one page.
  EscribePie();
  TerminaPagina(inicio);
}

// The catalog and page tree come last because /Count and /Kids are known only once all pages are
// written.
void Module2::EscribeTrailer() {
  RegistraObjeto(2);
  EscribeLinea("2 0 obj");
  EscribeLinea("<<");
  EscribeLinea("/Type /Catalog");
  EscribeLinea("/Pages 3 0 R");
  EscribeLinea(">>");
  EscribeLinea("endobj");

  RegistraObjeto(3);
  EscribeLinea("3 0 obj");
  EscribeLinea("<<");
  EscribeLinea("/Type /Pages");
  EscribeLinea("/Count " + Num(paginas_));
  EscribeLinea("/MediaBox [ 0 0 " + Num(anchoPagina_) + " " + Num(altoPagina_) + " ]");
  std::string hijos = "/Kids [ ";
  hijos.reserve(hijos.size() + objetosPagina_.size() * 10 + 1);
  for (int32_t p : objetosPagina_) {
    hijos += Num(p);
    hijos += " 0 R ";
  }
  hijos += "]";
  EscribeLinea(hijos);
  EscribeLinea(">>");
  EscribeLinea("endobj");

  // startxref must give the offset of the "xref" keyword, so it is taken before that line is
  // written.
  const int64_t xref = bytes_;
  EscribeLinea("xref");
  // One subsection from 0, since every number from 1 to objetos_ has been registered.
  EscribeLinea("0 " + Num(static_cast<int64_t>(objetos_) + 1));
  EscribeLinea("0000000000 65535 f ");
  for (int32_t n = 1; n <= objetos_; ++n) {
    const int64_t off = offsets_[static_cast<size_t>(n) - 1];
    if (off > kMaxOffsetXref) Raise(6);
    // Ten digits, a space, five digits, a space, "n", a space and the CR make each entry 20 bytes
    // long.
    EscribeLinea(Cero(static_cast<long>(off), 10) + " 00000 n ");
  }
  EscribeLinea("trailer");
  EscribeLinea("<<");
  EscribeLinea("/Size " + Num(static_cast<int64_t>(objetos_) + 1));
  EscribeLinea("/Root 2 0 R");
  EscribeLinea("/Info 1 0 R");
  EscribeLinea(">>");
  EscribeLinea("startxref");
  EscribeLinea(Num(xref));
  EscribeLinea("%%EOF", true);
}

void Module2::GeneraPDF(const std::string& sArchivoTexto, const std::string& sArchivoPDF,
                        const std::string& /*sCreador*/, const std::string& /*sProductor*/,
                        const std::string& sClaves, const std::string& /*sAsunto*/,
                        const std::string& sTitulo, const std::string& sFuente, int16_t iTamanoFuente,
                        int16_t iRotacion, float fAncho, float fAlto) {
  if (!ExisteArchivo(sArchivoTexto)) {
    ui_.MsgBoxCodigo("texto_pdf_inexistente", "El archivo '" + sArchivoTexto + "' no existe", vbOKOnly, "");
    return;
  }
  // A null pointer makes Genera read the text from its file.
  Genera(nullptr, sArchivoTexto, sArchivoPDF, sClaves, sTitulo, sFuente, iTamanoFuente, iRotacion, fAncho,
         fAlto);
}

void Module2::GeneraPDFDeContenido(std::string_view contenido, const std::string& sArchivoTexto,
                                   const std::string& sArchivoPDF, const std::string& sClaves,
                                   const std::string& sTitulo, const std::string& sFuente,
                                   int16_t iTamanoFuente, int16_t iRotacion, float fAncho, float fAlto) {
  if (contenido.empty()) {
    ui_.MsgBoxCodigo("texto_pdf_inexistente", "El archivo '" + sArchivoTexto + "' no existe", vbOKOnly, "");
    return;
  }
  Genera(&contenido, sArchivoTexto, sArchivoPDF, sClaves, sTitulo, sFuente, iTamanoFuente, iRotacion, fAncho,
         fAlto);
}

// Geometry is checked first, so a bad font size or page size raises before any file is opened.
void Module2::Genera(const std::string_view* contenido, const std::string& sArchivoTexto,
                     const std::string& sArchivoPDF, const std::string& sClaves, const std::string& sTitulo,
                     const std::string& sFuente, int16_t iTamanoFuente, int16_t iRotacion, float fAncho,
                     float fAlto) {
  ConfiguraPagina(sFuente, iTamanoFuente, iRotacion, fAncho, fAlto);
  autor_ = "ruko";
  creador_ = "Deruved AVU r1.0";
  productor_.clear();
  asunto_ = "Vanto";
  titulo_ = sTitulo;
  claves_ = sClaves;
  entrada_ = sArchivoTexto;
  salida_ = sArchivoPDF;

  // A target that may not be written (a read-only file) is not replaced; a
  // link there is replaced as it stands, what it names untouched.
  if (QueHayEn(salida_) == EnRuta::kArchivo && so::PuedeEscribirse(salida_.c_str()) != 0)
    FallaArchivo(errno, salida_, kNoSeEscribe);

  CierraFd entrada(-1);
  if (contenido == nullptr) {
    entrada = CierraFd(so::Abre(entrada_.c_str(), so::kLectura));
    if (entrada.fd < 0) FallaArchivo(errno, entrada_, kNoSeLee);
  }

  ArchivoNuevo salida(salida_);
  if (salida.Fd() < 0) FallaArchivo(salida.Error(), salida_, kNoSeEscribe);
  fd_ = salida.Fd();
  // On any failure the descriptor is forgotten and buffered bytes are dropped, so the next
  // document on this object does not write them; then the error goes on.
  try {
    EscribeCabecera();
    EscribeObjetos();
    EscribePaginas(entrada.fd, contenido != nullptr ? *contenido : std::string_view());
    EscribeTrailer();
  } catch (...) {
    fd_ = -1;
    buffer_.clear();
    throw;
  }
  // Cleared before publishing because the descriptor belongs to salida.
  fd_ = -1;
  if (!salida.Publica()) FallaArchivo(salida.Error(), salida_, kNoSeEscribe);
}

void GeneraPDF(const Entorno& env, const std::string& sArchivoTexto, const std::string& sArchivoPDF,
               const std::string& sCreador, const std::string& sProductor, const std::string& sClaves,
               const std::string& sAsunto, const std::string& sTitulo, const std::string& sFuente,
               int16_t iTamanoFuente, int16_t iRotacion, float fAncho, float fAlto) {
  UiConsola consola;
  // consola is declared before m, so it lives as long as m whenever it stands in for the missing
  // interface.
  Module2 m(env.ui != nullptr ? *env.ui : static_cast<ServiciosUI&>(consola), env.RelojActivo());
  m.GeneraPDF(sArchivoTexto, sArchivoPDF, sCreador, sProductor, sClaves, sAsunto, sTitulo, sFuente,
              iTamanoFuente, iRotacion, fAncho, fAlto);
}

void GeneraPDFDeContenido(const Entorno& env, std::string_view contenido, const std::string& sArchivoTexto,
                          const std::string& sArchivoPDF, const std::string& sClaves,
                          const std::string& sTitulo, const std::string& sFuente, int16_t iTamanoFuente,
                          int16_t iRotacion, float fAncho, float fAlto) {
  UiConsola consola;
  Module2 m(env.ui != nullptr ? *env.ui : static_cast<ServiciosUI&>(consola), env.RelojActivo());
  m.GeneraPDFDeContenido(contenido, sArchivoTexto, sArchivoPDF, sClaves, sTitulo, sFuente, iTamanoFuente,
                         iRotacion, fAncho, fAlto);
}

}  // namespace zev
