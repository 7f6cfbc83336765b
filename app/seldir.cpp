/*
 * Defines the SelDir facades. Each call takes the picker window's shared instance and runs a
 * listing or walk over it through a RecorridoVentana, or shows it modally. It then copies the
 * window's cancel flag into mCancelar. A QPointer taken before the work shows whether the window
 * was unloaded meanwhile, and in that case the facade counts as cancelled. Only SelectDir and
 * SelectDir2 are instantiated.
 */
#include "app/seldir.h"

#include <QPointer>

#include "app/aplicacion.h"
#include "app/selectdir.h"
#include "platform/entorno.h"
#include "platform/vb.h"

namespace zev {

template <class Ventana>
bool SelDirDe<Ventana>::Directorio(cNombres& colDir, const std::string& sDir, const std::string& sExt) {
  Ventana& v = Ventana::Instancia(app_);
  QPointer<Ventana> vivo(&v);
  bool listado = false;
  {
    // The walk is closed, and its hold on the window released, before the flag is read below.
    RecorridoVentana r(v);
    listado = ListaDirectorio(r, colDir, sDir, sExt);
  }
  // When the listing failed, mCancelar keeps its previous value.
  if (listado) mCancelar = vivo ? v.Cancelado() : true;
  return listado;
}

template <class Ventana>
bool SelDirDe<Ventana>::Directorios(cNombres& colDir, const std::string& sDir,
                                    const std::optional<std::string>& vExt) {
  Ventana& v = Ventana::Instancia(app_);
  QPointer<Ventana> vivo(&v);
  bool listado = false;
  {
    RecorridoVentana r(v);
    listado = RecorreDirectorios(r, colDir, sDir, vExt.value_or(""));
  }
  // A window unloaded during the walk counts as a cancelled one.
  mCancelar = vivo ? v.Cancelado() : true;
  return listado;
}

template <class Ventana>
std::string SelDirDe<Ventana>::Seleccionar(const std::optional<std::string>& vDirInicial,
                                           const std::optional<std::string>&) {
  std::string inicio;
  if (vDirInicial) {
    inicio = *vDirInicial;
  } else {
    // With no starting directory given, the picker opens at the process's working directory.
    inicio = DirectorioDeTrabajo();
  }
  Ventana& v = Ventana::Instancia(app_);
  QPointer<Ventana> vivo(&v);
  v.Directorio(Trim(inicio));
  v.MuestraModal();
  if (!vivo) {
    mCancelar = true;
    return "";
  }
  // The result is read before Descargar deletes the window.
  std::string resultado = v.Cancelado() ? std::string() : v.Directorio();
  mCancelar = v.Cancelado();
  // Unloading clears the shared instance, so the next call builds a fresh window.
  v.Descargar();
  return resultado;
}

template <class Ventana>
void SelDirDe<Ventana>::Cancelar(bool valor) {
  // The window's flag is set too, so a walk in progress sees the cancel through Sigue.
  Ventana::Instancia(app_).Cancelado(valor);
  mCancelar = valor;
}

template class SelDirDe<SelectDir>;
template class SelDirDe<SelectDir2>;

}  // namespace zev
