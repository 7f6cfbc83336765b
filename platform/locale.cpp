/*
 * Date settings come from the environment's locale name, or from the system's user settings. The
 * default constructor picks one of four fixed rows of separator and short format. The DelUsuario
 * constructor does the same, then sends reads and writes to the so:: calls when the system keeps
 * user settings. GetLocaleInfo and SetLocaleInfo answer only the two date items.
 */
#include "platform/locale.h"

#include <cstdlib>
#include <string_view>

#include "platform/so/escritorio.h"

namespace zev {

namespace {

// Date settings by locale name (language[_TERRITORY][.codeset][@modifier]).
// The first row that applies wins:
//   C, POSIX or no locale at all   "/"  "MM/dd/yyyy"
//   territory US (en_US, es_US)    "/"  "M/d/yyyy"
//   language de                    "."  "dd.MM.yyyy"
//   anything else (es, pt, fr, ...) "/"  "dd/MM/yyyy"
struct AjusteFecha {
  const char* separador;
  const char* formatoCorto;
};

constexpr AjusteFecha kPosix{"/", "MM/dd/yyyy"};
constexpr AjusteFecha kEstadosUnidos{"/", "M/d/yyyy"};
constexpr AjusteFecha kAleman{".", "dd.MM.yyyy"};
constexpr AjusteFecha kDiaPrimero{"/", "dd/MM/yyyy"};

bool IgualSinCaso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

AjusteFecha AjusteDeLocale(std::string_view nombre) {
  // Drop the codeset and modifier, then split language and territory.
  nombre = nombre.substr(0, nombre.find_first_of(".@"));
  const size_t guion = nombre.find('_');
  const std::string_view idioma = nombre.substr(0, guion);
  const std::string_view territorio =
      guion == std::string_view::npos ? std::string_view() : nombre.substr(guion + 1);
  // A name such as "_US" has an empty language and so also gets the POSIX row.
  if (idioma.empty() || idioma == "C" || idioma == "POSIX") return kPosix;
  // Territory is checked before language, so "de_US" gets the US row, not the German one.
  if (IgualSinCaso(territorio, "US")) return kEstadosUnidos;
  if (IgualSinCaso(idioma, "de")) return kAleman;
  return kDiaPrimero;
}

// The locale that rules dates: the first non-empty of LC_ALL, LC_TIME, LANG.
std::string_view LocaleDelEntorno() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* valor = std::getenv(variable);
    // An empty variable is skipped: LC_ALL="" falls through to LC_TIME.
    if (valor != nullptr && *valor != '\0') return valor;
  }
  return {};
}

}  // namespace

AlmacenLocale::AlmacenLocale() {
  const AjusteFecha ajuste = AjusteDeLocale(LocaleDelEntorno());
  separador_ = ajuste.separador;
  formatoCorto_ = ajuste.formatoCorto;
}

// The item numbers are passed to the so:: calls unchanged, so both sets of constants must agree.
static_assert(int{LOCALE_SDATE} == int{so::kSeparadorFecha} &&
              int{LOCALE_SSHORTDATE} == int{so::kFormatoFechaCorta});

AlmacenLocale::AlmacenLocale(DelUsuario) : AlmacenLocale() {
  // Without system settings the object stays in-process, with the seeded values and the default
  // lcid_.
  if (!so::HayLocaleDelUsuario()) return;
  delSistema_ = true;
  lcid_ = so::LocaleDelUsuario();
}

bool AlmacenLocale::GetLocaleInfo(int32_t lcid, int item, std::string& valor) const {
  if (delSistema_) {
    // lcid is not compared with lcid_ here; any identifier goes to the system.
    return (item == LOCALE_SDATE || item == LOCALE_SSHORTDATE) && so::LeeDatoLocale(lcid, item, valor);
  }
  // The in-process store answers only for its own identifier.
  if (lcid != lcid_) return false;
  switch (item) {
    case LOCALE_SDATE:
      valor = separador_;
      return true;
    case LOCALE_SSHORTDATE:
      valor = formatoCorto_;
      return true;
    default:
      return false;
  }
}

bool AlmacenLocale::SetLocaleInfo(int32_t lcid, int item, const std::string& valor) {
  if (delSistema_) {
    return (item == LOCALE_SDATE || item == LOCALE_SSHORTDATE) && so::EscribeDatoLocale(lcid, item, valor);
  }
  if (lcid != lcid_) return false;
  switch (item) {
    case LOCALE_SDATE:
      // Changes only this object's copy. The environment is not touched.
      separador_ = valor;
      return true;
    case LOCALE_SSHORTDATE:
      formatoCorto_ = valor;
      return true;
    default:
      return false;
  }
}

}  // namespace zev
