#include "lote/host_lote.h"

#include <algorithm>

#include "platform/archivos.h"

namespace zev::lote {

void HostLote::SeleccionaArchivo(int indice) {
  if (indice < 0 || static_cast<size_t>(indice) >= lista_.size()) return;
  Evaluando(lista_[static_cast<size_t>(indice)]);
  progreso_.Archivo(indice, static_cast<int>(lista_.size()), NombreDe(lista_[static_cast<size_t>(indice)]));
}

void HostLote::ArchivoDescartado(const std::string& ruta) {
  std::erase_if(evaluados_, [&](const InformeArchivo& a) { return a.ruta == ruta; });
}

}  // namespace zev::lote
