// Text files as the system reads and writes them: byte for byte, CP1252,
// CR LF written, LF or CR LF read.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zev {

class ResumenEnCurso;

// Reads a file line by line. LF or CR LF ends a line; a last line without an
// end still counts; a lone CR stays in the line. Buffered: suited to files of
// millions of lines; reads go through LeeTodo. Opening a missing file raises
// 53 (76 when the folder is missing); other failures raise
// NumeroErrorArchivo's error with a text naming the file. With `resumen`,
// every byte read is added to it, in file order.
class LectorLineas {
 public:
  explicit LectorLineas(const std::string& ruta, ResumenEnCurso* resumen = nullptr);
  ~LectorLineas();
  LectorLineas(const LectorLineas&) = delete;
  LectorLineas& operator=(const LectorLineas&) = delete;

  // False at the end of the file (line left empty).
  bool Leer(std::string& linea);
  bool Fin();

 private:
  bool Llenar();
  int fd_ = -1;
  ResumenEnCurso* resumen_ = nullptr;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
};

// Reads delimited items: an item ends at the first comma or at the end of
// the line; leading blanks are skipped; an item that begins with a double
// quote runs to the closing double quote (quotes removed) and may hold
// commas, and what follows the closing quote up to the next comma or line
// end is dropped. A blank line is one empty item. Opens as LectorLineas.
class LectorItems {
 public:
  explicit LectorItems(const std::string& ruta);
  bool Leer(std::string& item);  // false at the end of the file
  bool Fin();

 private:
  LectorLineas lineas_;
  std::string linea_;
  size_t pos_ = 0;
  bool hayLinea_ = false;
};

// Writes a report text file: CR LF line ends, bytes as given. Items of one
// line written through Linea({...}) go into 14-column print zones: after each
// item but the last, blanks up to the start of the next zone (columns 1, 15,
// 29, ...); a TAB counts as one column. Every failure (open, write, close)
// raises NumeroErrorArchivo's error (permission 75, full disk 61, missing
// folder 76) with the text "No se pudo escribir el archivo '<ruta>': <cause>."
class EscritorReporte {
 public:
  enum class Modo { Crear, Anexar };
  explicit EscritorReporte(const std::string& ruta, Modo modo = Modo::Crear);
  ~EscritorReporte();
  EscritorReporte(const EscritorReporte&) = delete;
  EscritorReporte& operator=(const EscritorReporte&) = delete;

  void Linea(std::string_view texto = {});
  void Linea(std::initializer_list<std::string_view> zonas);
  // Text without a line end (VB "Print #n, x;").
  void Texto(std::string_view texto);
  void Cerrar();  // flushes; raises as above on failure

 private:
  void Escribir(std::string_view s);
  std::FILE* f_ = nullptr;
  long columna_ = 0;  // characters written since the line began
  std::string ruta_;
};

// Places items in 14-column print zones (without the line end).
std::string EnZonas(std::initializer_list<std::string_view> zonas);

// Whole file as bytes; raises like LectorLineas.
std::string LeeArchivoCompleto(const std::string& ruta);

}  // namespace zev
