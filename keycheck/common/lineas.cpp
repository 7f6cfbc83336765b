/*
 * Reads a stdio file as lines through one growing buffer, and builds each line's key from chosen
 * "|"-separated columns. Leer hands out views into the buffer: a partial line is moved to the
 * buffer's start and more is read behind it, and the buffer grows until the line fits. A line past
 * the record limit is passed over by Salta. Armar takes a single forward walk when the columns are
 * ascending and distinct, and otherwise splits the fields first.
 */
#include "keycheck/common/lineas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace zev::keycheck {

bool LectorCrudo::Leer(std::string_view& linea) {
  cortada_ = false;
  for (;;) {
    const char* inicio = buf_.get() + ini_;
    // Starting at visto_ skips bytes already searched for a line feed on an earlier pass, so a
    // long line is scanned once rather than once per block.
    if (const void* lf = std::memchr(inicio + visto_, '\n', fin_ - ini_ - visto_)) {
      const size_t n = static_cast<size_t>(static_cast<const char*>(lf) - inicio) + 1;
      linea = std::string_view(inicio, n);
      ini_ += n;
      visto_ = 0;
      if (MasLargaQueUnRegistro(linea)) {
        cortada_ = true;
        linea = {};
      }
      return true;
    }
    // Everything buffered has now been searched, so the next search starts only at the newly read
    // bytes.
    visto_ = fin_ - ini_;
    if (final_) {
      if (fin_ == ini_) return false;
      linea = std::string_view(inicio, fin_ - ini_);  // a last line without an end
      ini_ = fin_;
      visto_ = 0;
      if (MasLargaQueUnRegistro(linea)) {
        cortada_ = true;
        linea = {};
      }
      return true;
    }
    // More than any record's text and a CR, without an end.
    if (visto_ > kLineaMaxima + 1) return Salta(linea);
    // The line goes on past the block: keep its start, read more behind it.
    std::memmove(buf_.get(), inicio, fin_ - ini_);
    fin_ -= ini_;
    ini_ = 0;
    // Growing happens only when the line already fills the whole buffer. It doubles each time,
    // capped at room for a too-long line plus one block, so the limit check above triggers before
    // memory grows further.
    if (fin_ == tamano_) {
      // Up to what holds a line past the limit.
      const size_t mayor = std::min(2 * tamano_, kLineaMaxima + 2 + kInicial);
      std::unique_ptr<char[]> nuevo(new char[mayor]);
      std::memcpy(nuevo.get(), buf_.get(), fin_);
      buf_ = std::move(nuevo);
      tamano_ = mayor;
    }
    const size_t leidos = std::fread(buf_.get() + fin_, 1, tamano_ - fin_, f_);
    // Zero bytes without an error means end of file: the next pass hands out the unterminated
    // rest, or returns false if nothing is left.
    if (leidos == 0) {
      if (std::ferror(f_)) return false;
      final_ = true;
    }
    fin_ += leidos;
  }
}

// The buffer holds only the unwanted line, so each block is overwritten whole. Reading stops just
// past the first line feed. At end of file it still returns true with an empty, cut line, so
// callers count it.
bool LectorCrudo::Salta(std::string_view& linea) {
  cortada_ = true;
  linea = {};
  for (;;) {
    ini_ = fin_ = visto_ = 0;
    const size_t leidos = std::fread(buf_.get(), 1, tamano_, f_);
    if (leidos == 0) {
      if (std::ferror(f_)) return false;
      final_ = true;
      return true;
    }
    fin_ = leidos;
    if (const void* lf = std::memchr(buf_.get(), '\n', leidos)) {
      ini_ = static_cast<size_t>(static_cast<const char*>(lf) - buf_.get()) + 1;
      return true;
    }
  }
}

// "a\r\n" and "a\n" both give "a"; a "\r" not followed by "\n" is kept as text.
std::string_view SinFinDeLinea(std::string_view linea) {
  if (!linea.empty() && linea.back() == '\n') {
    linea.remove_suffix(1);
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
  }
  return linea;
}

ConstructorClave::ConstructorClave(std::vector<int> columnas) : columnas_(std::move(columnas)) {
  // For example, columns {3,1} need 4 fields.
  for (int c : columnas_) necesarios_ = std::max(necesarios_, static_cast<size_t>(c) + 1);
  // Any neighbouring pair that is not strictly ascending disables the fast path: {1,3} uses it,
  // {3,1} and {2,2} do not.
  enOrden_ =
      std::adjacent_find(columnas_.begin(), columnas_.end(), std::greater_equal<int>()) == columnas_.end();
  if (!enOrden_) campos_.reserve(necesarios_);
}

bool ConstructorClave::Armar(std::string_view contenido, std::string& clave) {
  clave.clear();
  if (enOrden_) return ArmarEnOrden(contenido, clave);
  campos_.clear();
  size_t pos = 0;
  // Only the fields up to the highest chosen column are split; the rest of the line is never
  // scanned.
  while (campos_.size() < necesarios_) {
    size_t fin = contenido.find('|', pos);
    if (fin == std::string_view::npos) {
      campos_.push_back(contenido.substr(pos));
      break;
    }
    campos_.push_back(contenido.substr(pos, fin - pos));
    pos = fin + 1;
  }
  bool lleno = false;
  for (size_t i = 0; i < columnas_.size(); ++i) {
    if (i > 0) clave += kSeparadorClave;
    size_t c = static_cast<size_t>(columnas_[i]);
    if (c < campos_.size()) {
      clave += campos_[c];
      lleno = lleno || !campos_[c].empty();
    }
  }
  return lleno;
}

// Columns in ascending order, each once: the fields are taken as the line
// is walked, once.
bool ConstructorClave::ArmarEnOrden(std::string_view contenido, std::string& clave) {
  const char* const fin = contenido.data() + contenido.size();
  // The start of field `campo`; null past the last field.
  const char* p = contenido.data();
  size_t campo = 0;
  auto barra = [fin](const char* desde) {
    return static_cast<const char*>(std::memchr(desde, '|', fin - desde));
  };
  bool lleno = false;
  for (size_t i = 0; i < columnas_.size(); ++i) {
    if (i > 0) clave += kSeparadorClave;
    // When the line runs out, p becomes null and later columns add only separators. For example,
    // "a|b" with columns {0,2} gives "a|", and lleno is true.
    for (const size_t c = static_cast<size_t>(columnas_[i]); campo < c && p != nullptr; ++campo) {
      const char* b = barra(p);
      p = b != nullptr ? b + 1 : nullptr;
    }
    if (p == nullptr) continue;
    const char* b = barra(p);
    const char* finCampo = b != nullptr ? b : fin;
    clave.append(p, static_cast<size_t>(finCampo - p));
    lleno = lleno || finCampo != p;
    p = b != nullptr ? b + 1 : nullptr;
    ++campo;
  }
  return lleno;
}

}  // namespace zev::keycheck
