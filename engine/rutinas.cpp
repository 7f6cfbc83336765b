/*
 * Field checks built on 1-based substring and search helpers: FechaJuliana turns a recognised date
 * into year * 1000 + day of year, the period functions reorder and range-check six-digit periods,
 * ValidaNumero scans a trimmed number character by character, and ValidaCaracteres tests every
 * byte against a class table built at compile time. ValidaPeriodo relies on ValidaCaracteres to
 * admit only digits before Val reads the parts.
 */
#include "engine/rutinas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/fecha.h"
#include "platform/vb.h"

namespace zev {

namespace {

// Days of the year before month m, at index m - 1 (index 12 = whole year).
constexpr int kDiasComun[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDiasBisiesto[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};


// Characters from position `inicio` (from 1), at most `largo`, "" past the end.
std::string_view Trozo(std::string_view s, size_t inicio, size_t largo) {
  // inicio must be at least 1; inicio = size + 1 or more gives "", so Trozo("abc", 4, 1) is empty
  // and Trozo("202403", 5, 2) is "03".
  if (inicio > s.size()) return {};
  return s.substr(inicio - 1, largo);
}

// Position (from 1) of the first `c` in `s`, 0 when absent.
long Posicion(std::string_view s, char c) {
  const size_t p = s.find(c);
  return p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
}

// Character classes of ValidaCaracteres, in the order of its flags.
constexpr const char* kClases[7] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÚÜ",
    "abcdefghijklmnopqrstuvwxyzáéíóúü",
    "0123456789",
    "!¡*{}[]()¿?@#|=_-+/\\%&,;:.Ç¬~$><",
    "€¥£$",
    "Ç",
    " ",
};

// Each class must hold one byte per character, so that every character marks exactly one entry of
// kClaseDe; a multi-byte source encoding changes these sizes and stops the build.
static_assert(sizeof("ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÚÜ") == 33, "single-byte classes");
static_assert(sizeof("!¡*{}[]()¿?@#|=_-+/\\%&,;:.Ç¬~$><") == 33, "single-byte classes");
static_assert(sizeof("€¥£$") == 5, "single-byte classes");

// For every byte, one bit per class that holds it (bit i = flag i + 2).
constexpr std::array<uint8_t, 256> ConstruyeClases() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 7; ++i) {
    for (const char* p = kClases[i]; *p != '\0'; ++p) {
      // A byte listed in several classes gets one bit for each of them.
      t[static_cast<unsigned char>(*p)] |= static_cast<uint8_t>(1u << i);
    }
  }
  return t;
}

constexpr std::array<uint8_t, 256> kClaseDe = ConstruyeClases();

}  // namespace

int32_t FechaJuliana(std::string& fecha, const std::string& formato, std::string& separador) {
  // The default separator is written back before any check, so it stays even when the result is 0.
  if (separador.empty()) separador.assign(1, '/');
  if (fecha.size() != 10) return 0;
  const std::optional<Fecha> f = ReconoceFecha(fecha);
  if (!f) return 0;

  const int anio = f->anio;
  const int* tabla = (anio % 4 == 0) ? kDiasBisiesto : kDiasComun;

  // fecha is rewritten before the layout and separator checks, so it keeps the new layout even
  // when a later step returns 0.
  fecha = FormateaFecha(*f, formato);

  const std::string_view texto = fecha;
  const std::string_view s = separador;
  const bool mesPrimero = formato == "mm" + separador + "dd" + separador + "yyyy";
  const bool diaPrimero = !mesPrimero && formato == "dd" + separador + "mm" + separador + "yyyy";
  double mes = 0;
  double dia = 0;
  if (mesPrimero) {
    mes = Val(Trozo(texto, 1, 2));
    dia = Val(Trozo(texto, 4, 2));
  } else if (diaPrimero) {
    dia = Val(Trozo(texto, 1, 2));
    mes = Val(Trozo(texto, 4, 2));
  } else {
    return 0;
  }
  // Only an odd separator could leave something other than a month here.
  if (!(mes >= 1 && mes <= 12) || !(dia >= 0 && dia <= 99)) return 0;
  // Example: "15/03/2024" in "dd/mm/yyyy" gives mes 3 and dia 15; 2024 % 4 == 0 picks
  // kDiasBisiesto, whose entry 2 is 60, so the day is 75 and the result 2024075.
  const int diaDelAnio = tabla[static_cast<int>(mes) - 1] + static_cast<int>(dia);

  // Positions 3 and 6 only hold the whole separator when it is one character long.
  if (Trozo(texto, 3, 1) == s && Trozo(texto, 6, 1) == s) {
    return static_cast<int32_t>(anio) * 1000 + diaDelAnio;
  }
  return 0;
}

std::string ConviertePeriodo(std::string_view periodo, std::string_view desde, std::string_view hacia) {
  std::string_view primero;
  std::string_view segundo;
  // Example: "202403" from "YYYYMM" to "MMYYYY" joins "03" and "2024" into "032024"; a shorter
  // period yields shorter pieces, not an error.
  if (desde == "YYYYMM" && hacia == "MMYYYY") {
    primero = Trozo(periodo, 5, 2);
    segundo = Trozo(periodo, 1, 4);
  } else if (desde == "YYYYMM" && hacia == "YYYYMM") {
    primero = Trozo(periodo, 1, 4);
    segundo = Trozo(periodo, 5, 2);
  } else if (desde == "MMYYYY" && hacia == "YYYYMM") {
    primero = Trozo(periodo, 3, 4);
    segundo = Trozo(periodo, 1, 2);
  } else if (desde == "MMYYYY" && hacia == "MMYYYY") {
    primero = Trozo(periodo, 1, 2);
    segundo = Trozo(periodo, 3, 4);
  } else {
    return {};
  }
  std::string r;
  r.reserve(primero.size() + segundo.size());
  r.append(primero);
  r.append(segundo);
  return r;
}

bool ValidaPeriodo(std::string_view periodo, std::string_view formato, bool /*bandera*/) {
  if (formato != "YYYYMM" && formato != "MMYYYY") return false;
  if (periodo.size() != 6) return false;
  if (!ValidaCaracteres(periodo, false, false, true, false, false, false, false)) return false;
  double anio;
  double mes;
  if (formato == "YYYYMM") {
    anio = Val(periodo.substr(0, 4));
    mes = Val(periodo.substr(4, 2));
  } else {
    anio = Val(periodo.substr(2, 4));
    mes = Val(periodo.substr(0, 2));
  }
  return anio >= 1950 && anio <= 2100 && mes >= 1 && mes <= 12;
}

bool ValidaNumero(std::string_view texto, bool punto, bool coma, int16_t maxDecimales, bool menos) {
  bool resultado = true;
  bool sigue = true;
  const std::string_view recortado = TrimVista(texto);
  const long largo = static_cast<long>(recortado.size());
  // Positions in the text as given, lengths of the trimmed text.
  const long posPunto = Posicion(texto, '.');
  const long posComa = Posicion(texto, ',');

  // A point or comma that ends the trimmed text fails, e.g. "12." has largo 3 and posPunto 3.
  if (posPunto == largo || posComa == largo) {
    resultado = false;
    sigue = false;
  }

  bool admiteMenos = menos;
  bool admitePunto = false;
  if (sigue && punto) {
    admitePunto = true;
    // Digits after the point are counted as largo - posPunto: "1.234" with at most 2 decimals
    // gives 5 - 2 = 3 and fails; maxDecimales of 0 or less sets no limit.
    if (maxDecimales > 0 && posPunto > 0 && largo - posPunto > maxDecimales) {
      resultado = false;
      sigue = false;
    }
  }
  const bool admiteComa = coma;
  const bool menosAlInicio = Posicion(texto, '-') == 1;

  bool vioPunto = false;
  bool vioComa = false;
  char previo = '\0';  // none before the first character
  for (size_t i = 0; sigue && i < recortado.size(); ++i) {
    const char c = recortado[i];
    const bool admitido = (c >= '0' && c <= '9') || (c == '-' && admiteMenos) ||
                          (c == '.' && admitePunto) || (c == ',' && admiteComa);
    if (!admitido) {
      resultado = false;
      sigue = false;
      break;
    }
    if (c == '.') {
      if (vioPunto) {
        resultado = false;
        sigue = false;
        break;
      }
      vioPunto = true;
    }
    if (c == ',') {
      if (vioComa) {
        resultado = false;
        sigue = false;
        break;
      }
      vioComa = true;
    }
    // A comma may come before the point but not after it or beside it: "1,234.5" passes while
    // "1.234,5" fails.
    if ((previo == '.' && c == ',') || (previo == ',' && c == '.') || (c == ',' && vioPunto)) {
      resultado = false;
      sigue = false;
      break;
    }
    // Every '-' sets the result to whether the untrimmed text starts with '-', so "-5" passes and
    // "5-" fails; later characters can still turn it false.
    if (admiteMenos && c == '-') resultado = menosAlInicio;
    previo = c;
  }
  return resultado;
}

bool ValidaCaracteres(std::string_view texto, bool mayusculas, bool minusculas, bool digitos,
                      bool signos, bool monedas, bool cedilla, bool blanco) {
  // Flag order matches kClases, so flag i becomes bit i of the table; an empty text gives true.
  const unsigned permitidas = (mayusculas ? 1u : 0u) | (minusculas ? 2u : 0u) | (digitos ? 4u : 0u) |
                              (signos ? 8u : 0u) | (monedas ? 16u : 0u) | (cedilla ? 32u : 0u) |
                              (blanco ? 64u : 0u);
  for (const char c : texto) {
    if ((kClaseDe[static_cast<unsigned char>(c)] & permitidas) == 0) return false;
  }
  return true;
}

}  // namespace zev
