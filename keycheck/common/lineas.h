// Lines and keys of "|"-separated data files, as both key tools read them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comun/linea_maxima.h"

namespace zev::keycheck {

// Joins the key fields; it cannot occur inside a field, so keys ("A","")
// and ("","A") differ.
inline constexpr char kSeparadorClave = '|';

// Reads a file line by line, each line with its own end ("\n", "\r\n", or
// none for a last line without one). The file is read in large blocks;
// lines are handed out as views into the block. A line whose text is longer
// than any record (zev::kLineaMaxima) is read past, never held whole: it is
// handed out empty, and Cortada() tells it. The reader's memory stays
// within about that limit and a block.
class LectorCrudo {
 public:
  explicit LectorCrudo(std::FILE* f) : f_(f), buf_(new char[kInicial]), tamano_(kInicial) {}
  LectorCrudo(const LectorCrudo&) = delete;
  LectorCrudo& operator=(const LectorCrudo&) = delete;

  // Next line; valid until the next call. False at the end of the file or
  // on a read error (then Error() is true).
  bool Leer(std::string_view& linea);
  bool Error() const { return std::ferror(f_) != 0; }
  // Whether the line Leer gave last was longer than any record.
  bool Cortada() const { return cortada_; }

 private:
  static constexpr size_t kInicial = size_t{1} << 20;
  // Reads past the line at ini_, longer than any record, to its end.
  bool Salta(std::string_view& linea);

  std::FILE* f_;
  std::unique_ptr<char[]> buf_;  // not zeroed: a small file touches only what it fills
  size_t tamano_;
  size_t ini_ = 0;    // start of the next line
  size_t fin_ = 0;    // end of the bytes read
  size_t visto_ = 0;  // bytes after ini_ known to hold no line feed
  bool final_ = false;
  bool cortada_ = false;
};

// The line without its end ("\n" or "\r\n").
std::string_view SinFinDeLinea(std::string_view linea);

// Builds the key of a line from chosen columns (0-based, in the given
// order, repeats allowed). Fields are the "|"-separated pieces of the line
// without its end, the text after the last "|" included; a column past the
// last field reads as an empty field.
class ConstructorClave {
 public:
  explicit ConstructorClave(std::vector<int> columnas);

  // Key of `contenido` (a line without its end) into `clave`: the fields
  // joined with kSeparadorClave. True when at least one of them is not empty.
  bool Armar(std::string_view contenido, std::string& clave);

 private:
  bool ArmarEnOrden(std::string_view contenido, std::string& clave);

  std::vector<int> columnas_;
  bool enOrden_ = false;   // ascending, each once
  size_t necesarios_ = 0;  // fields to split: highest column + 1
  std::vector<std::string_view> campos_;
};

// Reads `f` line by line and calls cada(linea, clave, lleno, n) for every
// line: the line as read, its key from `columnas`, whether a key field has
// text, its 0-based number. A line longer than any record is counted and
// not handed to cada. Stops when cada returns false. False on a read error.
template <class F>
bool RecorreLineas(std::FILE* f, const std::vector<int>& columnas, F&& cada) {
  LectorCrudo lector(f);
  ConstructorClave constructor(columnas);
  std::string clave;
  std::string_view linea;
  for (uint64_t n = 0; lector.Leer(linea); ++n) {
    if (lector.Cortada()) continue;
    const bool lleno = constructor.Armar(SinFinDeLinea(linea), clave);
    if (!cada(linea, std::string_view(clave), lleno, n)) break;
  }
  return !lector.Error();
}

// Owns a stdio file: closed when the object goes.
class ArchivoStdio {
 public:
  explicit ArchivoStdio(std::FILE* f) : f_(f) {}
  ~ArchivoStdio() { Cerrar(); }
  ArchivoStdio(const ArchivoStdio&) = delete;
  ArchivoStdio& operator=(const ArchivoStdio&) = delete;
  std::FILE* get() const { return f_; }
  // False when the close failed.
  bool Cerrar() {
    bool ok = f_ == nullptr || std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
  }

 private:
  std::FILE* f_;
};

}  // namespace zev::keycheck
