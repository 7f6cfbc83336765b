/*
 * Turns what zev-lote gathered into its JSON report: each data file, package, constancia,
 * key-check listing and box becomes one object, with CP1252 texts converted to UTF-8 and native
 * paths passed through TextoNativo. ConstruyeInforme assembles the whole object in the schema's
 * key order, which ordered_json keeps as inserted. TextoInforme serializes it with two-space
 * indentation. Per-file verdicts are derived here from the run's reports.
 */
#include "lote/informe.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "lote/salida.h"
#include "platform/archivos.h"
#include "platform/codec.h"
#include "platform/so/sistema.h"

namespace zev::lote {

namespace {

using Json = nlohmann::ordered_json;

// An absent value becomes JSON null rather than an empty string.
Json Opcional(const std::optional<std::string>& v) { return v ? Json(TextoNativo(*v)) : Json(nullptr); }

// A package is named by the last component of its path; its SHA-1 is written as told.
Json Paquete(const InformePaquete& p) {
  return Json{{"nombre", TextoNativo(NombreDe(p.ruta))}, {"ruta", TextoNativo(p.ruta)}, {"sha1", p.sha1}};
}

// A listing error's code: the check's error code, "campos" for a record
// with a wrong field count, null where the check gives none.
Json CodigoDetalle(int16_t codigo) {
  if (codigo == InformeArchivo::Error::kCampos) return "campos";
  // Any other code not above zero counts as none.
  return codigo > 0 ? Json(codigo) : Json(nullptr);
}

// A box's code: its error number as a number, its rule's key as a string,
// null where it has none.
Json CodigoMensaje(const std::string& codigo) {
  if (codigo.empty()) return nullptr;
  int numero = 0;
  const char* fin = codigo.data() + codigo.size();
  const auto [donde, error] = std::from_chars(codigo.data(), fin, numero);
  // Only a code consumed whole as a decimal int becomes a number: "105" gives 105, while "105a",
  // or digits too large for an int, stay a string.
  return error == std::errc() && donde == fin ? Json(numero) : Json(codigo);
}

Json Detalle(const std::vector<InformeArchivo::Error>& errores) {
  Json detalle = Json::array();
  // Field numbers not above zero become null; texts and messages are CP1252 converted to UTF-8,
  // and an empty message is null.
  for (const InformeArchivo::Error& e : errores)
    detalle.push_back({{"linea", e.linea},
                       {"campo", e.campo > 0 ? Json(e.campo) : Json(nullptr)},
                       {"codigo", CodigoDetalle(e.codigo)},
                       {"texto", Cp1252ToUtf8(e.texto)},
                       {"texto_cortado", e.textoCortado},
                       {"mensaje", e.mensaje.empty() ? Json(nullptr) : Json(Cp1252ToUtf8(e.mensaje))}});
  return detalle;
}

// What the run told of the listed file at `indice`, or null.
const InformeArchivo* Evaluado(const DatosInforme& d, size_t indice) {
  // Matched by the list index the run told, not by path; if an index was told twice, the first
  // entry wins.
  const auto a = std::find_if(d.evaluados.begin(), d.evaluados.end(), [&](const InformeArchivo& e) {
    return static_cast<size_t>(e.indice) == indice;
  });
  return a != d.evaluados.end() ? &*a : nullptr;
}

Json Archivo(const DatosInforme& d, size_t indice) {
  const std::string& ruta = d.archivos[indice];
  const InformeArchivo* a = Evaluado(d, indice);
  Json paquete = nullptr;
  // When several packages name this file, the last one in the run's order is reported.
  for (const InformePaquete& p : d.paquetes)
    if (!p.archivo.empty() && p.archivo == ruta) paquete = Paquete(p);
  // A key-check listing that includes this exact path marks the file inconsistent even when its
  // own listing had no errors.
  const bool conListadoClave =
      std::any_of(d.listadosClave.begin(), d.listadosClave.end(), [&](const auto& l) {
        return std::find(l.archivos.begin(), l.archivos.end(), ruta) != l.archivos.end();
      });
  const char* veredicto = a == nullptr                             ? "no_evaluado"
                          : !a->detalle.empty() || conListadoClave ? "inconsistente"
                                                                   : "consistente";
  return Json{
      {"nombre", TextoNativo(NombreDe(ruta))},
      {"ruta", TextoNativo(ruta)},
      {"bytes", a != nullptr ? Json(a->bytes) : Json(nullptr)},
      {"registros", a != nullptr ? Json(a->registros) : Json(nullptr)},
      {"cortado", a != nullptr && a->cortado},
      {"veredicto", veredicto},
      {"errores", a != nullptr ? a->detalle.size() : 0},
      {"detalle", a != nullptr ? Detalle(a->detalle) : Json::array()},
      {"listado", a != nullptr && !a->listado.empty() ? Json(TextoNativo(a->listado)) : Json(nullptr)},
      {"paquete", paquete}};
}

}  // namespace

std::string TextoNativo(const std::string& bytes) {
  // Valid UTF-8 includes plain ASCII, which therefore passes unchanged.
  return EsUtf8Valido(bytes) ? bytes : Cp1252ToUtf8(bytes);
}

std::string InstanteIso(std::time_t t) {
  std::tm local{};
  so::HoraLocal(t, local);
  char fecha[32];
  std::strftime(fecha, sizeof fecha, "%Y-%m-%dT%H:%M:%S", &local);
  // The offset is divided by 60 into minutes and printed with its sign apart: -18000 gives -300,
  // so 300 / 60 = 5 and 300 % 60 = 0, written "-05:00".
  const long desfase = so::DesfaseLocal(t) / 60;
  const long absoluto = desfase < 0 ? -desfase : desfase;
  char zona[32];
  std::snprintf(zona, sizeof zona, "%c%02ld:%02ld", desfase < 0 ? '-' : '+', absoluto / 60, absoluto % 60);
  return std::string(fecha) + zona;
}

Json ConstruyeInforme(const DatosInforme& d) {
  // Each box's code goes through CodigoMensaje, and an empty archivo becomes null.
  Json mensajes = Json::array();
  for (const Mensaje& m : d.mensajes)
    mensajes.push_back({{"titulo", Cp1252ToUtf8(m.titulo)},
                        {"texto", Cp1252ToUtf8(m.texto)},
                        {"codigo", CodigoMensaje(m.codigo)},
                        {"archivo", m.archivo.empty() ? Json(nullptr) : Json(TextoNativo(m.archivo))}});
  Json archivos = Json::array();
  // Files are reported in list order, including those the run never told of.
  for (size_t i = 0; i < d.archivos.size(); ++i) archivos.push_back(Archivo(d, i));
  Json paquetes = Json::array(), previos = Json::array();
  for (const InformePaquete& p : d.paquetes) paquetes.push_back(Paquete(p));
  // Packages the run made and packages already in the data folder go to separate arrays.
  for (const InformePaquete& p : d.paquetesPrevios) previos.push_back(Paquete(p));
  Json constancias = Json::array();
  for (const std::string& c : d.constancias) constancias.push_back(TextoNativo(c));
  Json clave = Json::array();
  for (const InformeListadoClave& l : d.listadosClave) {
    Json nombres = Json::array();
    for (const std::string& a : l.archivos) nombres.push_back(TextoNativo(NombreDe(a)));
    // Any listing type other than kDuplicados is written as "integridad".
    clave.push_back({{"tipo", l.tipo == InformeListadoClave::Tipo::kDuplicados ? "duplicados" : "integridad"},
                     {"listado", TextoNativo(l.ruta)},
                     {"lineas", l.lineas},
                     {"archivos", nombres}});
  }
  Json fuente = nullptr;
  // Without a source code the fuente key is null; with one, the catalogue name may still be null.
  if (d.fuente)
    fuente = {{"codigo", TextoNativo(*d.fuente)},
              {"nombre", d.nombreFuente ? Json(Cp1252ToUtf8(*d.nombreFuente)) : Json(nullptr)}};
  // Both veredicto and codigo_salida come from the exit status d.salida.
  return Json{{"version", d.version},
              {"ruc", Opcional(d.ruc)},
              {"fuente", fuente},
              {"periodo", Opcional(d.periodo)},
              {"directorio", Opcional(d.directorio)},
              {"inicio", InstanteIso(d.inicio)},
              {"fin", InstanteIso(d.fin)},
              {"veredicto", VeredictoDe(d.salida)},
              {"codigo_salida", d.salida},
              {"mensajes", mensajes},
              {"archivos", archivos},
              {"paquetes", paquetes},
              {"paquetes_previos", previos},
              {"constancias", constancias},
              {"verificaciones_clave", clave}};
}

std::string TextoInforme(const DatosInforme& d) {
  // With error_handler_t::replace, a string that is not valid UTF-8 is written with U+FFFD in
  // place of its bad bytes instead of making dump throw; ensure_ascii is false, so other text
  // stays UTF-8.
  return ConstruyeInforme(d).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace zev::lote
