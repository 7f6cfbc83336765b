/*
 * Turns error numbers and system errno values into RuntimeError exceptions whose descriptions are
 * Spanish CP1252 text. DescripcionErrorVB gives the text for each number, and ErrorDesdeErrno maps
 * errno to a number. For a failure on a named path, NumeroErrorArchivo and CausaErrno refine the
 * number and the cause before FallaArchivo throws. Each exception keeps the CP1252 text in
 * Description(), while what() holds the UTF-8 conversion of it.
 */
#include "platform/errors.h"

#include <cerrno>

#include "platform/archivos.h"
#include "platform/codec.h"
#include "platform/so/archivos.h"

namespace zev {

// Takes the text from DescripcionErrorVB, so a number missing from that table still gets the
// generic application-error description.
RuntimeError::RuntimeError(int number) : RuntimeError(number, DescripcionErrorVB(number)) {}

// what() carries the UTF-8 form, readable in logs and test output.
RuntimeError::RuntimeError(int number, const std::string& description)
    : std::runtime_error(Cp1252ToUtf8(description)), number_(number), description_(description) {}

// The message shows the path through RutaParaMensaje, but ruta_ keeps the path's bytes exactly as
// given.
ArchivoCambiado::ArchivoCambiado(const std::string& ruta, std::vector<std::string> afectados)
    : RuntimeError(75,
                   "El archivo '" + RutaParaMensaje(ruta) +
                       "' cambió mientras se evaluaba: no se empaqueta. Vuelva a evaluar los archivos cuando "
                       "ningún otro programa lo esté modificando."),
      ruta_(ruta),
      afectados_(std::move(afectados)) {}

std::string DescripcionErrorVB(int number) {
  switch (number) {
    case 5: return "Llamada a procedimiento o argumento no válido";
    case 6: return "Desbordamiento";
    case 7: return "Memoria insuficiente";
    case 9: return "Subíndice fuera del intervalo";
    case 11: return "División por cero";
    case 13: return "No coinciden los tipos";
    case 52: return "Nombre o número de archivo incorrecto";
    case 53: return "No se encontró el archivo";
    case 55: return "El archivo ya está abierto";
    case 57: return "Error de E/S de dispositivo";
    case 58: return "El archivo ya existe";
    case 61: return "Disco lleno";
    case 62: return "La entrada sobrepasa el final del archivo";
    case 67: return "Demasiados archivos";
    case 68: return "Dispositivo no disponible";
    case 70: return "Permiso denegado";
    case 71: return "El disco no está listo";
    case 75: return "Error de acceso a la ruta o el archivo";
    case 76: return "No se encontró la ruta de acceso";
    default: return "Error definido por la aplicación o por el objeto";
  }
}

void Raise(int number) { throw RuntimeError(number); }

int ErrorDesdeErrno(int err, bool isPath) {
  switch (err) {
    // The caller decides the number: with isPath a missing path is 76, otherwise 53.
    case ENOENT: return isPath ? 76 : 53;
    case ENOTDIR: return 76;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY: return 70;
    case ENOSPC:
    case EDQUOT: return 61;
    case EIO: return 57;
    case ENODEV:
    case ENXIO: return 68;
#ifdef ENOMEDIUM
    // Guarded because not every system defines ENOMEDIUM.
    case ENOMEDIUM: return 71;
#endif
    case ENOMEM: return 7;
    // Any errno not listed, including 0, becomes 75.
    default: return 75;
  }
}

void RaiseErrno(int err, bool isPath) { Raise(ErrorDesdeErrno(err, isPath)); }

int NumeroErrorArchivo(int err, const std::string& ruta) {
  if (err == ENOENT) {
    // The containing folder is checked to tell which part is missing. For "/d/x.txt" with no
    // folder "/d", the result is 76. If "/d" exists but is not a folder, or cannot be read, the
    // result is also 76. Only an existing folder gives 53.
    so::Ficha f;
    const std::string carpeta = CarpetaDe(ruta);
    return ErrorDesdeErrno(ENOENT,
                           !(so::FichaEn(carpeta.c_str(), f, true) == 0 && f.tipo == so::Tipo::kCarpeta));
  }
  const int n = ErrorDesdeErrno(err);
  // Only the errno values that map to 70 are changed. ENOTDIR keeps 76.
  return n == 70 ? 75 : n;
}

std::string CausaErrno(int err) {
  // Checked before the general mapping, which would give only the plain 70 text.
  if (err == EROFS) return DescripcionErrorVB(70) + " (solo lectura)";
  if (err == ENOSYS) return "Función no implementada";
  return DescripcionErrorVB(ErrorDesdeErrno(err));
}

FalloDelSistema FalloAleatorio(const std::string& para, int err) {
  return FalloDelSistema(5,
                         "El sistema no da números aleatorios para " + para + ": " + CausaErrno(err) + ".");
}

std::string RutaParaMensaje(const std::string& ruta) { return EsUtf8Valido(ruta) ? Utf8ToCp1252(ruta) : ruta; }

void FallaArchivo(int err, const std::string& ruta, const std::string& accion) {
  // The number and the text can differ. EACCES gives number 75 but the cause "Permiso denegado".
  const int numero = NumeroErrorArchivo(err, ruta);
  // ENOENT names the missing piece: the file (53) or its folder (76).
  const std::string causa = err == ENOENT ? DescripcionErrorVB(numero) : CausaErrno(err);
  throw RuntimeError(numero, accion + " '" + RutaParaMensaje(ruta) + "': " + causa + ".");
}

}  // namespace zev
