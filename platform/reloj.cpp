/*
 * Reads the system clock as local calendar time and prints such times as fixed-width digits. Ahora
 * splits the present into whole seconds and a remainder, turns the seconds into local fields
 * through so::HoraLocal, and leaves FechaHora's defaults when that fails. Every formatter goes
 * through Tres, which writes three zero-padded numbers with optional separators. RelojOSistema
 * yields the caller's clock or one shared system clock.
 */
#include "platform/reloj.h"

#include <chrono>
#include <ctime>

#include "platform/so/sistema.h"

namespace zev {

namespace {

// Appends `v` in decimal, zero-padded to at least `ancho` digits.
void Digitos(std::string& s, long long v, int ancho) {
  unsigned long long u;
  if (v < 0) {
    s += '-';
    // Negating in unsigned arithmetic keeps the most negative value from overflowing.
    u = 0ULL - static_cast<unsigned long long>(v);
  } else {
    u = static_cast<unsigned long long>(v);
  }
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  // The sign comes before the padding, so -5 at width 2 gives "-05".
  for (int i = n; i < ancho; ++i) s += '0';
  while (n > 0) s += buf[--n];
}

std::string Tres(int a, int anchoA, char sep1, int b, int anchoB, char sep2, int c, int anchoC) {
  std::string s;
  s.reserve(12);
  Digitos(s, a, anchoA);
  // A zero separator writes nothing, so FechaNombre of day 5, month 7, year 987 gives "05070987".
  if (sep1) s += sep1;
  Digitos(s, b, anchoB);
  if (sep2) s += sep2;
  Digitos(s, c, anchoC);
  return s;
}

}  // namespace

FechaHora RelojSistema::Ahora() const {
  const auto ahora = std::chrono::system_clock::now().time_since_epoch();
  const auto seg = std::chrono::duration_cast<std::chrono::seconds>(ahora);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(ahora - seg).count();
  std::tm local{};
  FechaHora t;
  if (!so::HoraLocal(static_cast<std::time_t>(seg.count()), local)) return t;
  t.anio = local.tm_year + 1900;
  t.mes = local.tm_mon + 1;
  t.dia = local.tm_mday;
  t.hora = local.tm_hour;
  t.minuto = local.tm_min;
  t.segundo = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  t.milisegundo = static_cast<int>(nanos / 1000000);
  return t;
}

std::string HoyCorto(const FechaHora& t) { return Tres(t.mes, 2, '/', t.dia, 2, '/', t.anio, 4); }
std::string FechaReporte(const FechaHora& t) { return Tres(t.dia, 2, '/', t.mes, 2, '/', t.anio, 4); }
std::string HoraReporte(const FechaHora& t) { return Tres(t.hora, 2, ':', t.minuto, 2, ':', t.segundo, 2); }
std::string FechaNombre(const FechaHora& t) { return Tres(t.dia, 2, 0, t.mes, 2, 0, t.anio, 4); }
std::string HoraNombre(const FechaHora& t) { return Tres(t.hora, 2, 0, t.minuto, 2, 0, t.segundo, 2); }

const Reloj& RelojOSistema(const Reloj* r) {
  static const RelojSistema sistema;
  // A caller's clock must outlive the returned reference.
  return r != nullptr ? *r : sistema;
}

}  // namespace zev
