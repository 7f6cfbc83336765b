// The locks of an evaluation as both front ends take them and tell the user
// of them: the program directory's, held from start to exit (the run's
// scratch names live there), and the data folder's, held from the listing
// to the end of the evaluation (the run writes its packages and summary
// there; the window holds it through the copy step, which reads them).
#pragma once
#include <optional>
#include <string>

#include "platform/cerrojo.h"
#include "run/aviso.h"

namespace zev {

enum class CarpetaBloqueada { kPrograma, kDatos };

// Another evaluation holds the folder (codes "directorio_ocupado",
// "datos_ocupados").
Aviso AvisoOcupada(CarpetaBloqueada cual, const std::string& dir);
// The folder could not be locked for the cause `error`, an errno
// ("sin_cerrojo").
Aviso AvisoSinCerrojo(CarpetaBloqueada cual, const std::string& dir, int error);

// Whether a data folder that could not be locked for `error` is the
// listing's to tell (missing, no folder, unreadable): its walk then finds
// nothing the run could write beside, and says why.
bool LoDiceElListado(int error);

// The box of what CerrojoDirectorio::Toma answered (`error`: its Error()):
// none when taken, or when the data folder's failure is the listing's to
// tell.
std::optional<Aviso> AvisoDeCerrojo(CarpetaBloqueada cual, const std::string& dir,
                                    CerrojoDirectorio::Estado estado, int error);

// The data folder's lock, beside the program directory's: where both are
// one folder the program directory's serves (a second lock on it from this
// process would fail against the first).
class CerrojoDatos {
 public:
  // Takes the lock on `datos` (as CerrojoDirectorio::Toma), giving back the
  // one held before.
  CerrojoDirectorio::Estado Toma(const std::string& datos, const CerrojoDirectorio& programa, bool espera);
  // Held, or served by the program directory's.
  bool Tomado() const { return servido_ || cerrojo_.Tomado(); }
  // Whether the folder `datos` leads to is the one locked.
  bool Cubre(const std::string& datos, const CerrojoDirectorio& programa) const {
    return servido_ ? programa.Cubre(datos) : cerrojo_.Cubre(datos);
  }
  int Error() const { return cerrojo_.Error(); }
  void Suelta();

 private:
  CerrojoDirectorio cerrojo_;
  bool servido_ = false;
};

}  // namespace zev
