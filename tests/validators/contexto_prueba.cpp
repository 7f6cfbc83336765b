#include "tests/validators/contexto_prueba.h"

#include <chrono>

#include "platform/fecha.h"

namespace zev::test {

std::string FechaDesde(const FechaHora& hoy, int dias) {
  using namespace std::chrono;
  const year_month_day d{sys_days{year{hoy.anio} / hoy.mes / hoy.dia} + days{dias}};
  const Fecha f{static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                static_cast<int>(static_cast<unsigned>(d.day()))};
  return FormateaFecha(f, "mm/dd/yyyy");
}

std::string LineaEsperada(std::string_view etiqueta, int archivo, int linea, int campo,
                          std::string_view mensaje) {
  std::string s(etiqueta);
  s += "|0" + std::to_string(archivo) + "|" + std::to_string(linea) + "|" + std::to_string(campo);
  s += mensaje;
  return s;
}

ContextoPrueba::ContextoPrueba(const FechaHora& hoy)
    : reloj_(hoy), ctx_{sesion_, catalogo_, tablas_, {}, {}, &reloj_} {}

}  // namespace zev::test
