// Facades over the picker windows: SelDir drives SelectDir, SelDir2 drives
// SelectDir2, through the window's shared instance.
#pragma once
#include <optional>
#include <string>

#include "app/nombres.h"

namespace zev {

struct Aplicacion;

template <class Ventana>
class SelDirDe {
 public:
  explicit SelDirDe(Aplicacion& app) : app_(app) {}
  // ListaDirectorio and RecorreDirectorios of run/listado.h over the
  // window's shared instance; then Cancelar reads the window's flag (a
  // window gone counts as cancelled; after an error's box it is not read).
  // False when an error stopped the listing (its box shown).
  bool Directorio(cNombres& colDir, const std::string& sDir, const std::string& sExt);
  bool Directorios(cNombres& colDir, const std::string& sDir, const std::optional<std::string>& vExt = {});
  // Shows the picker modally; the chosen directory, or "" when cancelled.
  std::string Seleccionar(const std::optional<std::string>& vDirInicial = {},
                          const std::optional<std::string>& vExt = {});
  bool Cancelar() const { return mCancelar; }
  void Cancelar(bool valor);

 private:
  Aplicacion& app_;
  bool mCancelar = false;
};

class SelectDir;
class SelectDir2;
using SelDir = SelDirDe<SelectDir>;
using SelDir2 = SelDirDe<SelectDir2>;

extern template class SelDirDe<SelectDir>;
extern template class SelDirDe<SelectDir2>;

}  // namespace zev
