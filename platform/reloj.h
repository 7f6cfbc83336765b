// The clock seam: dates and times in reports and package names.
#pragma once
#include <string>

namespace zev {

struct FechaHora {
  int anio = 2000, mes = 1, dia = 1;
  int hora = 0, minuto = 0, segundo = 0, milisegundo = 0;
};

class Reloj {
 public:
  virtual ~Reloj() = default;
  virtual FechaHora Ahora() const = 0;
};

class RelojSistema : public Reloj {
 public:
  FechaHora Ahora() const override;  // local time
};

// `r`, or the system clock when `r` is null.
const Reloj& RelojOSistema(const Reloj* r);

// "MM/dd/yyyy" (today as the forced short date), "DD/MM/YYYY", "HH:MM:SS",
// "DDMMYYYY", "HHMMSS".
std::string HoyCorto(const FechaHora& t);
std::string FechaReporte(const FechaHora& t);
std::string HoraReporte(const FechaHora& t);
std::string FechaNombre(const FechaHora& t);
std::string HoraNombre(const FechaHora& t);

}  // namespace zev
