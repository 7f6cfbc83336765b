#include "run/ingreso.h"

#include <algorithm>
#include <iterator>

#include "engine/parametros.h"
#include "engine/ruc.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "platform/vb.h"

namespace zev {

namespace {

constexpr const char* kTemporal = "tp.zip";
constexpr const char* kFuentes = "Fuentes.txt";
constexpr const char* kModelos = "RelacionModelos.txt";
constexpr const char* kCatalogo = "TipoParametro.txt";

constexpr const char* kTituloAviso = "AVISO!";
constexpr const char* kTituloAdvertencia = "Advertencia";

const std::string& Campo(const std::vector<std::string>& campos, size_t k) {
  static const std::string vacio;
  return k < campos.size() ? campos[k] : vacio;
}

// The first 11 characters of the registration key are the admitted RUC.
bool RucDeClave(const std::string& clave, const std::string& ruc) { return Left(clave, 11) == ruc; }

// Unpacks one set for reading; "tp.zip" and the deciphered table are removed
// when the reading ends, also when it ends with an error, so no plain copy of
// a table stays in the program directory.
class TablaTemporal {
 public:
  TablaTemporal(const Entorno& env, const char* codigo, const char* tabla)
      : ruta_(env.Ruta(tabla)), borra_({env.Ruta(kTemporal), ruta_}) {
    DesempacaParametro(env, codigo);
  }

  const std::string& Ruta() const { return ruta_; }

 private:
  std::string ruta_;
  BorraSinSeguirEnlacesAlSalir borra_;  // also when the unpacking raises
};

// Sources whose catalogue table the main window loads.
bool CargaCatalogo(const std::string& fuente) {
  static constexpr const char* kFuentesCatalogo[] = {"006", "020", "021", "022", "023", "024",
                                                     "025", "026", "027", "029", "030", "031"};
  return std::any_of(std::begin(kFuentesCatalogo), std::end(kFuentesCatalogo),
                     [&](const char* f) { return fuente == f; });
}

// "TipoParametro.txt" of set "005": one record per delimited item; a short
// record gets empty columns.
void CargaTipoParametro(const Entorno& env, Catalogo& aTipoParametro) {
  TablaTemporal tabla(env, "005", kCatalogo);
  std::vector<std::vector<std::string>> registros;
  LectorItems lector(tabla.Ruta());
  std::string item;
  while (lector.Leer(item)) registros.push_back(Split(item, "|"));
  aTipoParametro.Carga(registros);
}

// The pseudo-RUC of a source whose concept RUC is not the typed one.
std::string RucConceptoFijo(const std::string& codigo) {
  static constexpr const char* kTabla[][2] = {{"021", "99999999999"}, {"025", "99999999998"},
                                              {"028", "99999999997"}, {"029", "99999999996"},
                                              {"030", "99999999995"}, {"031", "99999999993"}};
  for (const auto& fila : kTabla)
    if (codigo == fila[0]) return fila[1];
  return "99999999994";
}

ResultadoIngreso Rechazo(const char* texto, int botones, const char* titulo, bool vaciaRuc,
                         ResultadoIngreso::Foco foco, const char* codigo) {
  ResultadoIngreso r;
  r.aviso = Aviso{texto, botones, titulo, codigo};
  r.vaciaRuc = vaciaRuc;
  r.foco = foco;
  return r;
}

}  // namespace

std::vector<FuenteOfrecida> FuentesOfrecidas(const Entorno& env) {
  std::vector<FuenteOfrecida> fuentes;
  TablaTemporal tabla(env, "001", kFuentes);
  LectorLineas lector(tabla.Ruta());
  std::string linea;
  while (lector.Leer(linea)) {
    const std::vector<std::string> campos = Split(linea);
    if (Campo(campos, 1) == "029") continue;  // never offered
    fuentes.push_back({campos[0], Campo(campos, 1)});
  }
  return fuentes;
}

bool Arranca(ServiciosUI* ui, const std::function<bool()>& bloquea, const std::function<bool()>& ingresa,
             void (*compruebaMarca)()) {
  if (!bloquea()) return false;
  // Without the content tag no package could be proven to hold what was
  // checked: said once, before anything else.
  try {
    compruebaMarca();
  } catch (const RuntimeError& e) {
    AvisoQueTermina(e).Muestra(ui);
    return false;
  }
  return ingresa();
}

Aviso AvisoQueTermina(const RuntimeError& e) {
  return {e.Description(), vbCritical, "", std::to_string(e.Number())};
}

ResultadoIngreso Ingresa(const Entorno& env, const std::string& fuente, const std::string& ruc,
                         Sesion& sesion) {
  using Foco = ResultadoIngreso::Foco;
  BorraTemporalesIngreso(env);
  if (fuente.empty())
    return Rechazo("Debe ingresar el Concepto que se va a evaluar", vbInformation, kTituloAviso, false,
                   Foco::kFuente, "sin_fuente");
  if (Trim(ruc).empty() || !ValidaRUC(ruc))
    return Rechazo("RUC inválido, por favor verifique ", vbInformation, kTituloAviso, true, Foco::kRuc,
                   "ruc_invalido");

  std::string linea;

  // Source code: the last line with the chosen name.
  std::string codigo;
  {
    TablaTemporal tabla(env, "001", kFuentes);
    LectorLineas lector(tabla.Ruta());
    while (lector.Leer(linea)) {
      const std::vector<std::string> campos = Split(linea);
      if (campos[0] == fuente) codigo = Campo(campos, 1);
    }
  }

  // Concept RUC and its registration.
  const bool rucTecleado = codigo == "032" || codigo == "016" || codigo == "018";
  const std::string rucConcepto = rucTecleado ? Trim(ruc) : RucConceptoFijo(codigo);
  bool concepto = false;
  {
    TablaTemporal tabla(env, "002", kModelos);
    LectorLineas lector(tabla.Ruta());
    while (lector.Leer(linea)) {
      if (codigo == "032") {
        concepto = true;
        break;
      }
      const std::vector<std::string> campos = Split(linea);
      if (campos[0] == codigo && RucDeClave(Campo(campos, 2), rucConcepto)) concepto = true;
    }
  }
  if (!concepto)
    return Rechazo("El Ruc del concepto no es valido, verifique por favor", vbCritical, kTituloAdvertencia,
                   true, Foco::kNinguno, "ruc_no_registrado");

  // The chosen source's row: the first line with the chosen name.
  std::vector<std::string> fila;
  {
    TablaTemporal tabla(env, "001", kFuentes);
    LectorLineas lector(tabla.Ruta());
    while (lector.Leer(linea)) {
      fila = Split(linea);
      if (fila[0] == fuente) break;
    }
  }

  // Registration scan. Strict: a line of the source that does not admit the
  // RUC refuses only when it is the table's last line; the end of the table
  // without one admits the sign-in.
  const std::string codigoFila = Campo(fila, 1);
  const bool estricto = Campo(fila, 2) == "1";
  bool registrado = false;
  {
    TablaTemporal tabla(env, "002", kModelos);
    LectorLineas lector(tabla.Ruta());
    while (lector.Leer(linea)) {
      const std::vector<std::string> campos = Split(linea);
      if (campos[0] != codigoFila) continue;
      if (RucDeClave(Campo(campos, 2), rucConcepto)) {
        registrado = true;
        break;
      }
      if (estricto && lector.Fin())
        return Rechazo("El Ruc ingresado no es válido, verifique por favor", vbCritical, kTituloAdvertencia,
                       true, Foco::kNinguno, "ruc_no_admitido");
    }
  }

  sesion.sRucUsuario = ruc;
  sesion.sRucConcepto = rucConcepto;
  sesion.aFuente = std::move(fila);
  ResultadoIngreso r;
  r.aceptado = true;
  r.registrado = registrado;
  return r;
}

bool CierraIngreso(const ResultadoIngreso& r, const std::function<bool()>& cargaPrincipal,
                   const std::function<void()>& configura) {
  if (r.registrado && !cargaPrincipal()) return false;
  configura();
  return !r.registrado;
}

void BorraTemporalesIngreso(const Entorno& env) {
  for (const char* nombre : {kTemporal, kFuentes, kModelos}) EliminaArchivo(env.Ruta(nombre));
}

std::optional<Aviso> VerificaConfigRegional(AlmacenLocale* locale, Sesion& sesion) {
  if (locale == nullptr) return std::nullopt;
  const Aviso error{"Error al leer la configuración del sistema", vbCritical, "Error",
                    "configuracion_regional"};
  const int32_t lcid = locale->GetUserDefaultLCID();

  std::string separador;
  if (!locale->GetLocaleInfo(lcid, LOCALE_SDATE, separador)) return error;
  bool correcto = Trim(separador) == "/";

  std::string formato;
  if (!locale->GetLocaleInfo(lcid, LOCALE_SSHORTDATE, formato)) return error;
  formato = Trim(formato);
  sesion.sFormatoFecha = formato;
  if (formato.find("MM/dd/yyyy") == std::string::npos) correcto = false;

  if (!correcto) {
    if (!locale->SetLocaleInfo(lcid, LOCALE_SDATE, "/")) return std::nullopt;
    locale->SetLocaleInfo(lcid, LOCALE_SSHORTDATE, "MM/dd/yyyy");
  }
  sesion.lLCID = lcid;
  sesion.bLocaleGuardado = true;
  return std::nullopt;
}

void RestauraConfigRegional(AlmacenLocale* locale, const Sesion& sesion) {
  if (locale == nullptr || !sesion.bLocaleGuardado) return;
  locale->SetLocaleInfo(sesion.lLCID, LOCALE_SSHORTDATE, sesion.sFormatoFecha);
}

VistaPrincipal QueMuestra(const Sesion& sesion) {
  VistaPrincipal v;
  const std::string& fuente = sesion.Fuente(1);
  if (fuente == "018") v.periodoFijo = std::make_pair(std::string("2009"), std::string("04"));
  v.actividades = fuente == "031";
  return v;
}

void CargaTablas(const Entorno& env, Sesion& sesion, Catalogo& aTipoParametro) {
  const std::string fuente = sesion.Fuente(1);
  if (fuente == "016") CargaNandina(env, sesion.sNandina);
  sesion.iInconsistente = 0;
  if (CargaCatalogo(fuente)) CargaTipoParametro(env, aTipoParametro);
}

}  // namespace zev
