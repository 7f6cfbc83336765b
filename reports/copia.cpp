// Copy of the packages to the chosen destination.
//
// The new packages are copied first and the replaced ones removed after, so
// a copy that fails on a full or write-protected drive leaves the packages
// that were there before; a destination that is the origin folder itself is
// refused before anything is deleted; every package of the RUC is handled,
// however many there are.
#include "reports/copia.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <set>

#include "comun/rutas.h"
#include "platform/archivos.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/archivos.h"
#include "platform/unidades.h"
#include "platform/vb.h"

namespace zev {

namespace {

[[noreturn]] void FallaErrno(int err, bool esRuta) { Raise(ErrorDesdeErrno(err, esRuta)); }

// Writes a copy of `origen` into `destino` as a new file that takes the
// name of `origen` only when published. Raises on failure, leaving nothing.
std::unique_ptr<ArchivoNuevo> CopiaSinNombre(const std::string& origen, const std::string& destino) {
  const int entrada = so::Abre(origen.c_str(), so::kLectura);
  if (entrada < 0) FallaErrno(errno, false);
  CierraFd cierraEntrada(entrada);
  so::Ficha f;
  if (so::FichaDe(entrada, f) != 0) FallaErrno(errno, false);
  if (f.tipo != so::Tipo::kArchivo) Raise(53);

  auto salida = std::make_unique<ArchivoNuevo>(UneRuta(destino, NombreDe(origen)));
  if (salida->Fd() < 0) FallaErrno(salida->Error(), true);
  if (const int err = CopiaContenido(entrada, salida->Fd()); err != 0) FallaErrno(err, false);
  // A removable drive must hold the bytes before the copy is reported.
  if (so::SincronizaTodo(salida->Fd()) != 0 && errno != EINVAL) FallaErrno(errno, false);
  return salida;
}

}  // namespace

std::string PatronPaquetes(const std::string& sFuente, const std::string& sRuc) {
  return std::string(sFuente == "031" ? 44 : 40, '?') + sRuc + "*.zip";
}

std::vector<std::string> ListaPaquetes(const std::string& dir, const std::string& sFuente,
                                       const std::string& sRuc) {
  std::vector<std::string> rutas;
  for (const std::string& n : ArchivosQueCoinciden(dir, PatronPaquetes(sFuente, sRuc)))
    rutas.push_back(UneRuta(dir, n));
  return rutas;
}

std::string MensajeErrorCopia(int error, const std::string& sDestino) {
  const std::string D = Trim(sDestino);
  switch (error) {
    case 5:
      return "Llamada a función equivocada.\nSiga correctamente los pasos que se le indica.";
    case 53:
      return "Archivo no existente.\nIntente nuevamente por favor.";
    case 57:
      return "Driver está protegido contra escritura.\n"
             "Retire el disquete , desprotéjalo y colóquelo en el driver .";
    case 61:
      return "El disquete del Driver " + D + " está lleno.\n" +
             "Retire el disquete y cámbielo por otro disquete en blanco.";
    case 68:
      return "Driver " + D + " seleccionado no está disponible.\n" + "Está seleccionando un driver que no existe.";
    case 70:
      return "El disquete " + D + " está protegido contra escritura. \n" +
             "Verifique la correcta disposición del disquete.";
    case 71:
      return "El disquete no está listo.Verifique";
    case 76:
      return "Ruta de Directorio no encontrado en Driver:" + D + "\n" + "Verifique el correcto colocado del disquete.";
    default:
      return "Error tecnico: " + std::string(error >= 0 ? " " : "") + std::to_string(error) + "\n" +
             DescripcionErrorVB(error) + "\n" + "Intente nuevamente por favor.";
  }
}

void CopiaArchivos(const std::vector<std::string>& origenes, const std::string& destino) {
  // Every copy is written whole before any takes its name; those not
  // published are discarded.
  std::vector<std::unique_ptr<ArchivoNuevo>> hechos;
  for (const std::string& origen : origenes) hechos.push_back(CopiaSinNombre(origen, destino));
  for (auto& h : hechos)
    if (!h->Publica()) FallaErrno(h->Error(), false);
  // Make the new names last too; a drive that cannot sync a folder is fine.
  const int dir = so::Abre(destino.c_str(), so::kLectura | so::kCarpeta);
  if (dir >= 0) {
    so::SincronizaTodo(dir);
    so::Cierra(dir);
  }
}

ResultadoCopia CopiaPaquetes(const PedidoCopia& p, ServiciosUI& ui) {
  ResultadoCopia r;
  if (Trim(p.sCajaDestino).empty()) {
    ui.MsgBox("Debe seleccionar la unidad del medio magnético, presione Buscar", vbExclamation, "Advertencia");
    return r;
  }
  if (p.iDestino != 1 || Trim(p.sDestinoSel).empty()) {
    ui.MsgBox("Debes seleccionar la unidad donde se grabarán archivos a presentar", vbInformation, "Aviso");
    return r;
  }
  const std::string& destino = p.sDestinoSel;
  const std::string canonicaDestino = DirectorioExistente(destino);
  if (!canonicaDestino.empty() && canonicaDestino == DirectorioExistente(p.sDirOrigen)) {
    ui.MsgBox("La carpeta destino " + Trim(destino) +
                  " es la carpeta origen de los archivos validados. Seleccione otra unidad o carpeta donde "
                  "grabar los archivos a presentar.",
              vbExclamation, "Advertencia");
    return r;
  }

  // The origin's packages: nothing to copy is said as such, never as a copy.
  try {
    r.paquetes = ListaPaquetes(p.sDirOrigen, p.sFuente, p.sRucUsuario);
  } catch (const RuntimeError& e) {
    ui.MsgBox("No se pudo leer la carpeta origen " + p.sDirOrigen + ": " + e.Description(), vbCritical,
              kTituloErrorCopia);
    return r;
  }
  if (r.paquetes.empty()) {
    ui.MsgBox("No se encontraron archivos válidos del Ruc " + p.sRucUsuario + " en la carpeta origen " +
                  p.sDirOrigen,
              vbExclamation, "Advertencia");
    return r;
  }

  int error = 0;
  try {
    const std::vector<std::string> existentes = ListaPaquetes(destino, p.sFuente, p.sRucUsuario);
    if (!existentes.empty()) {
      const int respuesta = ui.MsgBox("Ya existen archivos válidos para este Ruc grabados en la Unidad " + destino +
                                          " . Desea reemplazarlos? ",
                                      vbYesNo, "ADVERTENCIA!!");
      if (respuesta != vbYes) {
        ui.MsgBox("No se grabaron en la unidad indicada los archivos recientemente validados", vbInformation,
                  "AVISO");
        return r;
      }
    }
    CopiaArchivos(r.paquetes, destino);
    // The replaced set goes only now; a name just copied is a new package.
    std::set<std::string> nuevos;
    for (const std::string& ruta : r.paquetes) nuevos.insert(NombreDe(ruta));
    for (const std::string& ruta : existentes)
      if (nuevos.count(NombreDe(ruta)) == 0) BorraSinSeguirEnlaces(ruta);
  } catch (const RuntimeError& e) {
    error = e.Number();
  } catch (const std::bad_alloc&) {
    error = 7;
  }
  if (error != 0) {
    ui.MsgBox(MensajeErrorCopia(error, destino), vbCritical, kTituloErrorCopia);
    return r;
  }
  ui.MsgBox("Se copiaron satisfactoriamente los archivos válidos en la Unidad " + destino, vbInformation, "");
  r.copiada = true;
  return r;
}

CarpetasResultados CarpetasDeResultados(const std::string& dirPrograma) {
  return {UneRuta(dirPrograma, "Resumen Archivos" ZEV_SEPARADOR "Reportes_Correctos" ZEV_SEPARADOR),
          UneRuta(dirPrograma, "Errores Encontrados" ZEV_SEPARADOR),
          UneRuta(dirPrograma, "Resumen Archivos" ZEV_SEPARADOR "Reportes_Errados" ZEV_SEPARADOR)};
}

bool CarpetaConArchivos(const std::string& carpeta) {
  try {
    return !ArchivosQueCoinciden(carpeta, "*").empty();
  } catch (const RuntimeError&) {
    return false;
  }
}

}  // namespace zev
