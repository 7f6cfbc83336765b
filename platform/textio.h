// Text files as the system reads and writes them: byte for byte, CP1252,
// CR LF written, LF or CR LF read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "comun/linea_maxima.h"
#include "platform/archivos.h"

namespace zev {

class ResumenEnCurso;

// Opens a file for reading and returns its descriptor (the caller closes
// it), never waiting: a missing file raises 53 (76 when the folder is
// missing), a folder 75; a FIFO, device or socket raises 75 with a text
// naming it and what it is, and stays as it is; other failures raise
// NumeroErrorArchivo's error with a text naming the file.
int AbreLectura(const std::string& ruta);

// Reads a file line by line. LF or CR LF ends a line; a last line without an
// end still counts; a lone CR stays in the line. Buffered: suited to files of
// millions of lines; reads go through a Lector at an offset of the
// reader's own. Lines may be limited (Limita): one longer is read past.
class LectorLineas {
 public:
  // The file at `ruta`, opened as AbreLectura opens it and closed with the
  // reader.
  explicit LectorLineas(const std::string& ruta);
  // The open file `fd` from its start, read through `lector`; its file
  // position is neither used nor changed, and it is not closed here. `ruta`
  // names it in errors. With `resumen`, every byte read is added to it, in
  // file order.
  LectorLineas(int fd, std::string ruta, ResumenEnCurso* resumen = nullptr,
               const Lector& lector = LectorDirecto());
  ~LectorLineas();
  LectorLineas(const LectorLineas&) = delete;
  LectorLineas& operator=(const LectorLineas&) = delete;

  // False at the end of the file (line left empty). A read error raises
  // NumeroErrorArchivo's error with a text naming the file.
  bool Leer(std::string& linea);
  bool Fin();
  // From now on a line whose text is longer than `maxima` bytes is never
  // held whole: Leer gives its first min(muestra, maxima) bytes, reads past
  // the rest up to its end (every byte still goes to `resumen`), and
  // Cortada is true until the next Leer. The reader's memory stays within
  // about `maxima` and a block.
  void Limita(size_t maxima, size_t muestra);
  // Whether the line Leer gave last was longer than the limit.
  bool Cortada() const { return cortada_; }
  // Bytes read from the file so far, read ahead of the lines included (all
  // of them went into `resumen`).
  uint64_t Leidos() const { return leido_; }

 private:
  bool Llenar();
  // The line at pos_, whose unread bytes hold no LF and are more than the
  // limit: its sample into `linea`, the rest read past.
  bool Salta(std::string& linea);
  int fd_ = -1;
  const Lector* lector_;
  bool propio_ = false;  // opened here
  std::string ruta_;
  ResumenEnCurso* resumen_ = nullptr;
  uint64_t leido_ = 0;  // offset of the next read
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
  size_t maxima_ = SIZE_MAX / 4;  // no limit
  size_t muestra_ = 0;
  bool cortada_ = false;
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

 private:
  LectorLineas lineas_;
  std::string linea_;
  size_t pos_ = 0;
  bool hayLinea_ = false;
};

// Writes a report text file: CR LF line ends, bytes as given. Items of one
// line written through Linea({...}) go into 14-column print zones: after each
// item but the last, blanks up to the start of the next zone (columns 1, 15,
// 29, ...); a TAB counts as one column. The file is written without a name
// in the folder of `ruta` (an ArchivoNuevo) and takes that name, replacing a
// file of that name, only at Cerrar: until then nothing is seen at `ruta`,
// and a writer destroyed without Cerrar leaves nothing. A file it replaces
// keeps its mode, as one rewritten in place would. A destination that is a
// folder, a device or a pipe is refused (ArchivoNuevo::Publica).
// Every failure (open, write, naming) raises NumeroErrorArchivo's error
// (permission 75, full disk 61, missing folder 76) with the text "No se pudo
// escribir el archivo '<ruta>': <cause>."
class EscritorReporte {
 public:
  // With `copia`, every byte written to the file is appended to *copia too.
  explicit EscritorReporte(const std::string& ruta, std::string* copia = nullptr);
  ~EscritorReporte();
  EscritorReporte(const EscritorReporte&) = delete;
  EscritorReporte& operator=(const EscritorReporte&) = delete;

  void Linea(std::string_view texto = {});
  void Linea(std::initializer_list<std::string_view> zonas);
  // Text without a line end (VB "Print #n, x;").
  void Texto(std::string_view texto);
  // Cerrar writes the file's data to the disk before it takes its name.
  void AlDisco();
  // Writes what is buffered and takes the seal: the file is whole, and
  // nothing more may be written to it. Raises as above on failure, and the
  // file is discarded.
  void Completa();
  // Completa, then names the file; raises as above on failure, leaving
  // nothing new at `ruta` (ArchivoNuevo::Publica says when the file it
  // replaces goes too). A second call does nothing.
  void Cerrar();
  // After Completa, the file's time and mode as the last write left them.
  const SelloArchivo& Sello() const { return sello_; }

 private:
  void Escribir(std::string_view s);
  void Vacia(int fd);                      // writes the buffer to `fd`
  void EscribeEn(int fd, std::string_view s);
  void Completa(ArchivoNuevo& archivo);
  std::unique_ptr<ArchivoNuevo> archivo_;  // null once closed
  std::string buffer_;
  int64_t columna_ = 0;  // characters written since the line began (a long has 32 bits on Windows)
  std::string ruta_;
  std::string* copia_ = nullptr;
  SelloArchivo sello_;
  bool alDisco_ = false;
  bool completo_ = false;
};

}  // namespace zev
