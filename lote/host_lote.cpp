/*
 * Out-of-line parts of the zev-lote host: a selection names the file for the window and the
 * progress line, a discard drops it from the report, and the package query filters by the run's
 * final list.
 */
#include "lote/host_lote.h"

#include <algorithm>

#include "platform/archivos.h"
#include "platform/entorno.h"
#include "platform/sintaxis_ruta.h"

namespace zev::lote {

void HostLote::SeleccionaArchivo(int indice) {
  // An index outside the list is ignored, so nothing is named or drawn.
  if (indice < 0 || static_cast<size_t>(indice) >= lista_.size()) return;
  Evaluando(lista_[static_cast<size_t>(indice)]);
  progreso_.Archivo(indice, static_cast<int>(lista_.size()), NombreDe(lista_[static_cast<size_t>(indice)]));
}

void HostLote::ArchivoDescartado(const std::string& ruta) {
  std::erase_if(evaluados_, [&](const InformeArchivo& a) { return a.ruta == ruta; });
}

std::vector<InformePaquete> HostLote::PaquetesQueQuedan(const std::vector<std::string>& quedan,
                                                        const std::string& cwd) const {
  std::vector<InformePaquete> v;
  for (InformePaquete p : paquetes_) {
    if (std::find(quedan.begin(), quedan.end(), p.ruta) == quedan.end()) continue;
    // Relative folders are joined to `cwd`; an empty `cwd` leaves them as told.
    if (!p.ruta.empty() && !EsRutaAbsoluta(p.ruta) && !cwd.empty()) p.ruta = UneRuta(cwd, p.ruta);
    v.push_back(std::move(p));
  }
  return v;
}

}  // namespace zev::lote
