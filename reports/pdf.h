// Text-to-PDF writer: turns one CP1252 text file into a PDF 1.2 document of
// text lines in one standard Type 1 font, wrapped at break characters, paged
// by a fixed number of lines or a form feed, every page numbered at its foot.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/entorno.h"
#include "platform/reloj.h"
#include "platform/ui.h"

namespace zev {

// The writer's state for one document at a time. GeneraPDF is the entry
// point.
class Module2 {
 public:
  Module2(ServiciosUI& ui, const Reloj& reloj) : ui_(ui), reloj_(reloj) {}

  // Writes `sArchivoPDF` from `sArchivoTexto`. When the text file is missing
  // or empty it shows "El archivo '<path>' no existe" (OK, default title) and
  // writes nothing. Of the texts it uses the two paths, `sClaves` (/Keywords),
  // `sTitulo` (/Title) and `sFuente` (/BaseFont); `sCreador`, `sProductor`
  // and `sAsunto` are not used (the information dictionary carries fixed
  // values). The document is written as a new file of the PDF's folder
  // that takes the target's name only when whole (ArchivoNuevo), so an old
  // file is replaced whole. A failure while writing leaves the old file
  // untouched; the naming removes it just before the link, so a link that
  // fails then (no room for the entry, a quota, an I/O error) leaves neither
  // (ArchivoNuevo::Publica). Failures raise RuntimeError: 5 for a
  // geometry that leaves no room for a line; a file that cannot be read or
  // written raises NumeroErrorArchivo's error (75 when the target or its
  // folder may not be written, 61 on a full disk, 76 when the folder is
  // missing, ...) with a text naming the file and the cause, e.g. "No se
  // pudo escribir el archivo '<pdf>': Permiso denegado."
  void GeneraPDF(const std::string& sArchivoTexto, const std::string& sArchivoPDF,
                 const std::string& sCreador, const std::string& sProductor,
                 const std::string& sClaves, const std::string& sAsunto,
                 const std::string& sTitulo, const std::string& sFuente, int16_t iTamanoFuente,
                 int16_t iRotacion, float fAncho, float fAlto);

  // The same from the bytes of the text, held by the caller: `sArchivoTexto`
  // only names them in the message for empty bytes, and nothing is read by
  // that name.
  void GeneraPDFDeContenido(std::string_view contenido, const std::string& sArchivoTexto,
                            const std::string& sArchivoPDF, const std::string& sClaves,
                            const std::string& sTitulo, const std::string& sFuente, int16_t iTamanoFuente,
                            int16_t iRotacion, float fAncho, float fAlto);

  // Page geometry from the font and the page size in inches (89 points to
  // the inch): size 12 on 8.5 x 11 gives 756 x 979 points, leading 14.4,
  // 62 lines per page, 139 characters per line. Raises 5 when the font size
  // is not positive or a page holds no line or fewer than 2 characters per
  // line, 6 when a size does not fit a 32-bit integer.
  void ConfiguraPagina(const std::string& sFuente, int16_t iTamanoFuente, int16_t iRotacion,
                       float fAncho, float fAlto);

  // Every occurrence of `buscado` replaced, scanning left to right and going
  // on after each inserted replacement; case-sensitive. An empty `buscado`
  // leaves the text unchanged.
  static std::string ReemplazaTodo(std::string_view texto, std::string_view buscado,
                                   std::string_view reemplazo);
  // True when the path names a file holding at least one byte; false when it
  // is missing, empty, not a regular file or cannot be examined.
  static bool ExisteArchivo(const std::string& ruta);

 private:
  // The document from the bytes `*contenido`, or from the file
  // `sArchivoTexto` when null.
  void Genera(const std::string_view* contenido, const std::string& sArchivoTexto,
              const std::string& sArchivoPDF, const std::string& sClaves, const std::string& sTitulo,
              const std::string& sFuente, int16_t iTamanoFuente, int16_t iRotacion, float fAncho,
              float fAlto);
  void EscribeCabecera();
  void EscribeObjetos();
  void EscribePaginas(int fdEntrada, std::string_view contenido);  // the bytes when fdEntrada < 0
  int64_t IniciaPagina();
  void TerminaPagina(int64_t inicioStream);
  void EscribePie();
  void EscribeTrailer();
  void EscribeLinea(std::string_view linea, bool final = false);
  void EscribeTexto(std::string_view texto);
  void RegistraObjeto(int32_t n);
  void Vacia();

  ServiciosUI& ui_;
  const Reloj& reloj_;

  int32_t altoPagina_ = 0;
  int32_t anchoPagina_ = 0;
  std::string fuente_;
  int64_t tamanoFuente_ = 0;  // 4 decimals
  int64_t interlineado_ = 0;  // 4 decimals
  int16_t rotacion_ = 0;
  int32_t lineasPorPagina_ = 0;
  int32_t caracteresPorLinea_ = 0;
  double xNumeroPagina_ = 0;
  int32_t yNumeroPagina_ = 25;

  int64_t bytes_ = 0;  // bytes written so far, buffer included
  int32_t objetos_ = 0;
  int32_t paginas_ = 0;
  int64_t contadorLineas_ = 0;
  std::vector<int64_t> offsets_;       // entry n - 1: where object n begins
  std::vector<int32_t> objetosPagina_;  // entry k - 1: object of page k
  std::string buffer_;

  std::string autor_, creador_, productor_, asunto_, titulo_, claves_;
  std::string entrada_, salida_;
  int fd_ = -1;  // the temporary output
};

// The entry point as the evaluation run calls it, with the program's user
// interface and clock (the system clock and console boxes when unset).
void GeneraPDF(const Entorno& env, const std::string& sArchivoTexto, const std::string& sArchivoPDF,
               const std::string& sCreador, const std::string& sProductor, const std::string& sClaves,
               const std::string& sAsunto, const std::string& sTitulo, const std::string& sFuente,
               int16_t iTamanoFuente, int16_t iRotacion, float fAncho, float fAlto);
// The same from the bytes of the text (Module2::GeneraPDFDeContenido).
void GeneraPDFDeContenido(const Entorno& env, std::string_view contenido, const std::string& sArchivoTexto,
                          const std::string& sArchivoPDF, const std::string& sClaves,
                          const std::string& sTitulo, const std::string& sFuente, int16_t iTamanoFuente,
                          int16_t iRotacion, float fAncho, float fAlto);

}  // namespace zev
