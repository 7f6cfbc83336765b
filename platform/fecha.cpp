// Numeric date recognition and date formatting; no allocation while reading.
#include "platform/fecha.h"

namespace zev {

namespace {

constexpr bool EsDigito(char c) { return c >= '0' && c <= '9'; }
constexpr bool EsSeparador(char c) { return c == '/' || c == '-' || c == '.'; }

// One run of digits starting at i (at most `max` digits kept; a longer run
// is reported by its length so the caller refuses it).
struct Numero {
  int valor = 0;
  std::size_t largo = 0;
};

Numero LeeDigitos(std::string_view s, std::size_t& i) {
  Numero n;
  while (i < s.size() && EsDigito(s[i])) {
    // Only the first four digits are added up, so valor cannot overflow. largo keeps counting, so
    // "12345" reports 5 digits and is refused.
    if (n.largo < 4) n.valor = n.valor * 10 + (s[i] - '0');
    ++n.largo;
    ++i;
  }
  return n;
}

std::optional<Fecha> SiValida(int anio, int mes, int dia) {
  Fecha f{anio, mes, dia};
  if (FechaValida(f)) return f;
  return std::nullopt;
}

void PoneCifras(std::string& r, int v, int ancho) {
  char buf[8];
  int n = 0;
  // A negative value is printed as zero.
  unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
  do {
    buf[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u > 0 && n < 8);
  // Pads with leading zeros up to ancho but never cuts a wider number: 5 with ancho 2 gives "05",
  // 123 gives "123".
  for (int k = n; k < ancho; ++k) r.push_back('0');
  while (n > 0) r.push_back(buf[--n]);
}

constexpr char Minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool Empieza(std::string_view s, std::size_t i, std::string_view token) {
  // Callers keep i no greater than s.size(), so the subtraction cannot wrap.
  if (s.size() - i < token.size()) return false;
  for (std::size_t k = 0; k < token.size(); ++k) {
    // Only the text is lowercased, so tokens must be given in lower case. They then match "YYYY"
    // as well as "yyyy".
    if (Minuscula(s[i + k]) != token[k]) return false;
  }
  return true;
}

}  // namespace

bool EsBisiesto(int anio) { return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0; }

int DiasDelMes(int anio, int mes) {
  static constexpr int kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mes < 1 || mes > 12) return 0;
  if (mes == 2 && EsBisiesto(anio)) return 29;
  return kDias[mes - 1];
}

bool FechaValida(const Fecha& f) {
  // A two-digit year must already be expanded by the caller, since years below 100 fail here.
  if (f.anio < 100 || f.anio > 9999) return false;
  if (f.mes < 1 || f.mes > 12) return false;
  return f.dia >= 1 && f.dia <= DiasDelMes(f.anio, f.mes);
}

std::optional<Fecha> ReconoceFecha(std::string_view texto) {
  std::size_t ini = 0, fin = texto.size();
  while (ini < fin && texto[ini] == ' ') ++ini;
  while (fin > ini && texto[fin - 1] == ' ') --fin;
  std::string_view s = texto.substr(ini, fin - ini);
  if (s.size() < 5 || s.size() > 10) return std::nullopt;  // "1/1/00" .. "2020/12/25"; longer is no date

  std::size_t i = 0;
  Numero a = LeeDigitos(s, i);
  if (a.largo == 0 || i >= s.size() || !EsSeparador(s[i])) return std::nullopt;
  // The separator is remembered so the second one must be the same: "1/2-2020" is refused.
  char sep = s[i++];
  Numero b = LeeDigitos(s, i);
  if (b.largo == 0 || i >= s.size() || s[i] != sep) return std::nullopt;
  ++i;
  Numero c = LeeDigitos(s, i);
  if (c.largo == 0 || i != s.size()) return std::nullopt;

  if (a.largo == 4) {  // yyyy/mm/dd
    if (b.largo > 2 || c.largo > 2) return std::nullopt;
    return SiValida(a.valor, b.valor, c.valor);
  }
  if (a.largo > 2 || b.largo > 2 || (c.largo != 2 && c.largo != 4)) return std::nullopt;
  int anio = c.valor;
  // The pivot is at 30: "1/2/29" gives 2029 and "1/2/30" gives 1930.
  if (c.largo == 2) anio += anio < 30 ? 2000 : 1900;
  if (auto f = SiValida(anio, a.valor, b.valor)) return f;
  // "25/12/2020" fails as month 25, so it is retried as day 25 of month 12. Mixed lengths such as
  // "5/12/2020" get no retry.
  if (a.largo == 2 && b.largo == 2 && c.largo == 4) return SiValida(anio, b.valor, a.valor);  // dd/mm/yyyy
  return std::nullopt;
}

std::string FormateaFecha(const Fecha& f, std::string_view patron) {
  std::string r;
  r.reserve(patron.size() + 2);
  std::size_t i = 0;
  while (i < patron.size()) {
    // "yyyy" is tried before the two-letter tokens. A lone "y" or "m" is copied as a literal.
    if (Empieza(patron, i, "yyyy")) {
      PoneCifras(r, f.anio, 4);
      i += 4;
    } else if (Empieza(patron, i, "mm")) {
      PoneCifras(r, f.mes, 2);
      i += 2;
    } else if (Empieza(patron, i, "dd")) {
      PoneCifras(r, f.dia, 2);
      i += 2;
    } else {
      r.push_back(patron[i++]);
    }
  }
  return r;
}

}  // namespace zev
