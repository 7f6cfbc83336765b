// Every example set through the real zev-lote process and through the
// window's run (its sign-in, listing and evaluation with the window's host
// double), each against the oracle: what the set gives, kept under
// tests/lote_proceso/esperado/<case>/ and reviewed by hand against
// examples/README.md, which names every deliberate error of each set:
//   resultado.json        the exit status and verdict, every box (title,
//                         text, code) in order, each listed file with its
//                         verdict, the names left in the program directory
//                         and the data folder, each package's entries;
//   listados/<name>       each listing of "Errores Encontrados", byte for
//                         byte;
//   constancias/<path>.txt the text of each PDF constancia;
//   paquetes/<entry>      a package's entry that is not a data file of the
//                         set as it was given.
// The dates and times a run writes (the PDFs' heading, names, summaries) are
// masked.
// ZEV_REGENERA_ESPERADO=1 writes the oracle from zev-lote's run instead of
// comparing with it: by hand only, once the product's outputs are meant to
// change, then reviewed again (never in CI).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "platform/codec.h"
#include "platform/locale.h"
#include "platform/ui.h"
#include "run/ingreso.h"
#include "run/listado.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/run/soporte_run.h"
#include "tests/support/paquetes.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

struct Ejemplo {
  std::string nombre;   // of the test
  std::string carpeta;  // under examples/
  std::string fuente;
  std::vector<std::string> opciones;    // the period, the activities
  int estado;                           // zev-lote's exit status
  std::string destino;                  // the data folder's name ("" the test's data folder itself)
  std::vector<nlohmann::json> codigos;  // the code of each box, in order
  std::function<void(const std::string&)> cambia = {};  // changes the copy of the set in the data folder
};

const char* const kVeredictos[] = {"consistente", "inconsistente", "rechazado"};

void PrintTo(const Ejemplo& e, std::ostream* os) { *os << e.nombre; }

std::vector<Ejemplo> Tabla() {
  std::vector<Ejemplo> v;
  const std::vector<std::string> periodo{"--periodo", "2024/11"};
  const std::vector<nlohmann::json> consistente{"consistente"}, inconsistente{"inconsistente"};
  for (const char* f :
       {"006", "016", "020", "021", "022", "023", "024", "025", "026", "027", "030", "032", "033"}) {
    v.push_back({std::string("f") + f, f, f, periodo, 0, "", consistente});
    v.push_back(
        {std::string("f") + f + "_errores", std::string(f) + "-errores", f, periodo, 1, "", inconsistente});
  }
  v.push_back({"f018", "018", "018", {"--periodo", "2009/04"}, 0, "", consistente});
  v.push_back({"f018_sin_periodo", "018", "018", {}, 0, "", consistente});
  // A file with a record of a wrong field count lists only those records:
  // with its line 2 whole again, the other errors of file 001 of the set
  // are listed.
  v.push_back({"f016_errores_linea_2_completa", "016-errores", "016", periodo, 1, "", inconsistente,
               [](const std::string& dir) {
                 const std::string n = Archivo016("001");
                 std::vector<std::string> lineas = LineasDe(LeeArchivo(dir + "/" + n));
                 lineas[1] = LineasDe(Ejemplo016(1))[1];
                 std::string texto;
                 for (const auto& l : lineas) texto += l + "\r\n";
                 EscribeArchivo(dir + "/" + n, texto);
               }});
  v.push_back({"f028", "028", "028", {"--periodo", "2011/10"}, 0, "", consistente});
  v.push_back({"f028_errores", "028-errores", "028", {"--periodo", "2011/10"}, 1, "", inconsistente});
  v.push_back({"f031", "031", "031", {"--transporte"}, 0, "", consistente});
  v.push_back({"f031_errores", "031-errores", "031", {"--transporte"}, 1, "", inconsistente});
  // Not offered at sign-in: refused with the codes that are.
  v.push_back({"f029", "029", "029", periodo, 2, "", {"fuente_no_ofrecida"}});
  v.push_back({"f029_errores", "029-errores", "029", periodo, 2, "", {"fuente_no_ofrecida"}});
  // A gate of the run: a data folder whose name holds a blank.
  v.push_back({"f016_carpeta_con_blanco", "016", "016", periodo, 2, "datos 016", {"directorio_con_blancos"}});
  return v;
}

// One box as the oracle holds it: its code as the window is given it ("61",
// "consistente"; "" none).
struct Caja {
  std::string titulo, texto, codigo;  // UTF-8
};

// Every box, answered as nobody would differently: Yes, or OK.
class UiRegistro : public ServiciosUI {
 public:
  std::vector<Caja> cajas;
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
    return MsgBoxCodigo({}, texto, botones, titulo);
  }
  int MsgBoxCodigo(std::string_view codigo, const std::string& texto, int botones,
                   const std::string& titulo) override {
    cajas.push_back({Cp1252ToUtf8(titulo.empty() ? std::string(kTituloPrograma) : titulo),
                     Cp1252ToUtf8(texto), std::string(codigo)});
    return (botones & 7) == vbYesNo || (botones & 7) == vbYesNoCancel ? vbYes : vbOK;
  }
  bool AbrirAsociado(const std::string&) override { return false; }
  void ProcesarEventos() override {}
};

// A date and time a run writes into a name or an entry ("ddmmaaaa_hhmmss",
// "ddmmaaaa|hhmmss").
std::string SinFechaHora(const std::string& s) {
  static const std::regex fecha("(^|[^0-9])[0-9]{8}([_|])[0-9]{6}(?![0-9])");
  return std::regex_replace(s, fecha, "$1########$2######");
}

// A name without its date and time, and without the SHA-1 it then carries
// of an entry that holds them.
std::string NombreSinFechaHora(const std::string& s) {
  static const std::regex sha("^[0-9a-f]{40}(?=.*#)");
  return std::regex_replace(SinFechaHora(s), sha, "<sha1>");
}

// The text of a PDF with the date and the time of its heading masked (a
// line of one word and the date or the time); a date of the data stays.
// Windows has no pdftotext: there a PDF is compared by its name alone (the
// same runs on Linux compare its text).
std::string TextoPdf(const std::string& pdf) {
#ifdef _WIN32
  static_cast<void>(pdf);
  return {};
#else
  std::string texto;
  EXPECT_EQ(Ejecuta("pdftotext -layout '" + pdf + "' -", &texto), 0) << texto;
  static const std::regex fechaHora(
      "^(\\S+\\s+)([0-9]{2}/[0-9]{2}/[0-9]{4}|[0-9]{2}:[0-9]{2}:[0-9]{2})\\s*$");
  std::string r;
  for (const auto& l : LineasDe(texto)) r += std::regex_replace(l, fechaHora, "$1<fecha u hora>") + "\n";
  return r;
#endif
}

template <class M>
std::vector<std::string> Claves(const M& m) {
  std::vector<std::string> v;
  for (const auto& [k, _] : m) v.push_back(k);
  return v;
}

// What a run wrote where no date or time is written into it.
struct Escrito {
  std::vector<std::string> nombres;             // every file left under the program directory
  std::map<std::string, std::string> listados;  // "Errores Encontrados": name -> bytes
  std::map<std::string, std::string> pdfs;      // relative path -> text
  std::map<std::string, Entradas> paquetes;     // in the data folder: name -> entries
  std::vector<std::string> datos;               // the names of the data folder
};

Escrito Escritos(const std::string& prog, const std::string& datos, const std::string& trabajo) {
  std::set<std::string> delPrograma;
  for (const auto& n : Listado(ZEV_BIN_DIR)) delPrograma.insert(n);
  Escrito e;
  for (auto it = fs::recursive_directory_iterator(prog); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), prog).generic_string();
    if (it.depth() == 0 && delPrograma.count(rel) != 0) continue;
    if (it->is_directory()) continue;
    e.nombres.push_back(rel);
    if (it->path().parent_path().filename() == kErroresEncontrados)
      e.listados[rel] = LeeArchivo(it->path().string());
    if (it->path().extension() == ".pdf") e.pdfs[rel] = TextoPdf(it->path().string());
  }
  std::sort(e.nombres.begin(), e.nombres.end());
  for (const auto& n : Listado(datos)) {
    e.datos.push_back(NombreSinFechaHora(n));
    if (!n.ends_with(".zip")) continue;
    Entradas entradas;
    for (const auto& [entrada, bytes] : AbrePaquete(datos + "/" + n, trabajo + "/paquete"))
      entradas[NombreSinFechaHora(entrada)] = SinFechaHora(bytes);
    e.paquetes[NombreSinFechaHora(n)] = entradas;
  }
  std::sort(e.datos.begin(), e.datos.end());
  return e;
}

// What one front end's run of a set told and left, as the oracle holds it.
struct Corrida {
  int estado = -1;
  std::vector<Caja> cajas;
  std::vector<std::pair<std::string, std::string>> archivos;  // each listed file: name, verdict
  Escrito escrito;
};

// Files by their path relative to a folder: name -> bytes.
using Arbol = std::map<std::string, std::string>;

std::string CarpetaEsperada(const Ejemplo& c) {
  return std::string(ZEV_SOURCE_DIR) + "/tests/lote_proceso/esperado/" + c.nombre;
}

// The oracle's files of a run of the set of `c`.
Arbol ArbolDe(const Ejemplo& c, const Corrida& r) {
  const std::string ejemplo = std::string(ZEV_SOURCE_DIR) + "/examples/" + c.carpeta + "/";
  Arbol a;
  nlohmann::ordered_json j;
  j["estado"] = r.estado;
  j["veredicto"] = r.estado >= 0 && r.estado <= 2 ? kVeredictos[r.estado] : "?";
  j["cajas"] = nlohmann::ordered_json::array();
  for (const Caja& k : r.cajas)
    j["cajas"].push_back({{"titulo", k.titulo}, {"texto", k.texto}, {"codigo", k.codigo}});
  j["archivos"] = nlohmann::ordered_json::array();
  for (const auto& [nombre, veredicto] : r.archivos) j["archivos"].push_back(nombre + " " + veredicto);
  j["programa"] = r.escrito.nombres;
  j["datos"] = r.escrito.datos;
  j["paquetes"] = nlohmann::ordered_json::object();
  for (const auto& [paquete, entradas] : r.escrito.paquetes) {
    auto& p = j["paquetes"][paquete];
    p = nlohmann::ordered_json::object();
    for (const auto& [entrada, bytes] : entradas) {
      if (ExisteArchivo(ejemplo + entrada) && LeeArchivo(ejemplo + entrada) == bytes) {
        p[entrada] = "el archivo de datos";
        continue;
      }
      const std::string ruta = "paquetes/" + entrada;
      EXPECT_EQ(a.count(ruta), 0u) << "two packages hold " << entrada;
      a[ruta] = bytes;
      p[entrada] = ruta;
    }
  }
  a["resultado.json"] = j.dump(1) + "\n";
  for (const auto& [nombre, bytes] : r.escrito.listados)
    a["listados/" + fs::path(nombre).filename().string()] = bytes;
  for (const auto& [ruta, texto] : r.escrito.pdfs) {
    const std::string rel = fs::relative(ruta, kResumenArchivos).generic_string();
    a["constancias/" + rel.substr(0, rel.size() - 4) + ".txt"] = texto;
  }
  return a;
}

Arbol LeeArbol(const std::string& dir) {
  Arbol a;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file())
      a[fs::relative(it->path(), dir).generic_string()] = LeeArchivo(it->path().string());
  return a;
}

bool RegeneraEsperado() { return std::getenv("ZEV_REGENERA_ESPERADO") != nullptr; }

// The run of one front end (`lado`) against the oracle of `c`; with
// ZEV_REGENERA_ESPERADO set, zev-lote's run becomes it.
void ComparaConOraculo(const Ejemplo& c, const Corrida& r, const char* lado, bool regenera = false) {
  const Arbol obtenido = ArbolDe(c, r);
  const std::string dir = CarpetaEsperada(c);
  if (regenera) {
    fs::remove_all(dir);
    for (const auto& [rel, bytes] : obtenido) {
      fs::create_directories(fs::path(dir + "/" + rel).parent_path());
      EscribeArchivo(dir + "/" + rel, bytes);
    }
    return;
  }
  const Arbol esperado = LeeArbol(dir);
  ASSERT_FALSE(esperado.empty()) << dir << " holds nothing (ZEV_REGENERA_ESPERADO=1 writes it)";
  SCOPED_TRACE(lado);
  EXPECT_EQ(Claves(obtenido), Claves(esperado));
  for (const auto& [rel, bytes] : esperado) {
    const auto o = obtenido.find(rel);
#ifdef _WIN32
    if (rel.starts_with("constancias/")) continue;  // no text read (TextoPdf)
#endif
    if (o != obtenido.end()) {
      EXPECT_EQ(o->second, bytes) << dir << "/" << rel;
    }
  }
}

class Ejemplos : public EntornoEjecucion, public ::testing::WithParamInterface<Ejemplo> {
 protected:
  void SetUp() override {
    EntornoEjecucion::SetUp();
    if (IsSkipped()) return;
    PreparaPrograma(progLote.Ruta());
    env.ui = &registro;
    env.reloj = nullptr;  // the system's, as zev-lote's
  }

  // The window's sign-in, listing and "&Evaluar" over `dir`, through the
  // rules both front ends call, with the window's host double.
  void CorreVentana(const Ejemplo& c, const std::string& dir) {
    std::string nombre;
    for (const FuenteOfrecida& f : FuentesOfrecidas(env))
      if (f.codigo == c.fuente) nombre = f.nombre;
    ASSERT_FALSE(nombre.empty()) << c.fuente;
    const ResultadoIngreso r = Ingresa(env, nombre, kRuc016, sesion);
    ASSERT_TRUE(r.aceptado);
    AlmacenLocale locale;
    ASSERT_FALSE(VerificaConfigRegional(&locale, sesion));
    CargaTablas(env, sesion, catalogo);

    PedidoListado p;
    p.directorio = dir;
    p.extension = ".txt";
    if (const auto fijo = QueMuestra(sesion).periodoFijo) {
      p.anho = fijo->first;
      p.mes = fijo->second;
    }
    for (size_t i = 0; i + 1 < c.opciones.size(); ++i)
      if (c.opciones[i] == "--periodo") {
        p.anho = c.opciones[i + 1].substr(0, 4);
        p.mes = c.opciones[i + 1].substr(5, 2);
      }
    p.transporte = std::find(c.opciones.begin(), c.opciones.end(), "--transporte") != c.opciones.end();
    const ResultadoListado l = Lista(p, sesion, &registro);
    ASSERT_TRUE(l.evaluable);
    ASSERT_FALSE(l.aviso);
    host.archivos = l.lista;
    host.origen = p.directorio;
    host.anho = p.anho;
    host.mes = p.mes;
    host.transporte = p.transporte;
    Ev().cmdsiguiente_Click();
  }

  // What the window's run told: its boxes, and each listed file with its
  // verdict (inconsistent when its listing or a key check's names it).
  Corrida CorridaVentana(const std::string& dir) {
    using Fin = EstadoEvaluacion::Fin;
    const Fin fin = Ev().Estado().fin;
    Corrida r;
    r.estado = fin == Fin::Consistente ? 0 : fin == Fin::Inconsistente ? 1 : fin == Fin::Detenida ? 2 : -1;
    r.cajas = registro.cajas;
    for (size_t i = 0; i < host.archivos.size(); ++i) {
      const auto a = std::find_if(host.informes.begin(), host.informes.end(),
                                  [&](const InformeArchivo& f) { return f.indice == static_cast<int>(i); });
      bool errado = a != host.informes.end() && !a->detalle.empty();
      for (const InformeListadoClave& l : host.listadosClave)
        errado =
            errado || std::find(l.archivos.begin(), l.archivos.end(), host.archivos[i]) != l.archivos.end();
      r.archivos.emplace_back(NombreDe(host.archivos[i]), a == host.informes.end() ? "no_evaluado"
                                                          : errado                 ? "inconsistente"
                                                                                   : "consistente");
    }
    r.escrito = Escritos(prog.Ruta(), dir, trabajo.Ruta());
    return r;
  }

  DirTemporal progLote;
  UiRegistro registro;
};

// A box of the report as the window is given it.
Caja CajaDe(const nlohmann::json& m) {
  const nlohmann::json& c = m["codigo"];
  return {m["titulo"], m["texto"],
          c.is_string()   ? c.get<std::string>()
          : c.is_number() ? std::to_string(c.get<int>())
                          : std::string()};
}

TEST_P(Ejemplos, ComoLaVentana) {
  const Ejemplo& c = GetParam();
  const std::string dir = c.destino.empty() ? datos.Ruta() : datos / c.destino;
  auto copia = [&] {
    CopiaEjemplo(c.carpeta, dir);
    if (c.cambia) c.cambia(dir);
  };
  copia();
  const Fotos antes({dir, progLote.Ruta()});
  const bool ofrecida = c.fuente != "029";

  // The window's run first, in the same data folder, which is then put back.
  if (ofrecida && !RegeneraEsperado()) {
    ASSERT_NO_FATAL_FAILURE(CorreVentana(c, dir));
    ComparaConOraculo(c, CorridaVentana(dir), "ventana");
    fs::remove_all(dir);
    copia();
  }

  std::vector<std::string> args{"--ruc", kRuc016, "--fuente", c.fuente};
  args.insert(args.end(), c.opciones.begin(), c.opciones.end());
  const std::string informe = trabajo / "informe.json";
  args.insert(args.end(), {"--informe", informe, dir});
  Proceso lote(progLote / kLote, args, trabajo.Ruta());
  EXPECT_EQ(lote.Espera(), c.estado) << lote.Errores();
  EXPECT_EQ(lote.Salida(), "");
  const std::vector<std::string> lineas = LineasDe(lote.Errores());

  const nlohmann::json j = InformeCon(informe, kVeredictos[c.estado], c.estado);
  CompruebaInforme(j, dir, progLote.Ruta());
  EXPECT_EQ(j["fuente"]["codigo"], c.fuente);
  if (ofrecida) {
    std::string nombre;
    for (const FuenteOfrecida& f : FuentesOfrecidas(env))
      if (f.codigo == c.fuente) nombre = f.nombre;
    EXPECT_EQ(j["fuente"]["nombre"], Cp1252ToUtf8(nombre));
  } else {
    EXPECT_TRUE(j["fuente"]["nombre"].is_null());
  }
  EXPECT_EQ(Mensajes(j), lineas);
  // Each box with its code; none comes while a file is evaluated.
  EXPECT_EQ(Codigos(j), c.codigos);
  EXPECT_EQ(ArchivosDeMensajes(j), std::vector<std::string>(c.codigos.size()));

  Corrida r;
  r.estado = j["codigo_salida"];
  for (const auto& m : j["mensajes"]) r.cajas.push_back(CajaDe(m));
  for (const auto& a : j["archivos"]) r.archivos.emplace_back(a["nombre"], a["veredicto"]);
  r.escrito = Escritos(progLote.Ruta(), dir, trabajo.Ruta());
  // What is compared is there.
  EXPECT_EQ(r.escrito.paquetes.empty(), c.estado != 0);
  EXPECT_EQ(r.escrito.listados.empty(), c.estado != 1);
  EXPECT_EQ(r.escrito.pdfs.empty(), c.estado == 2);
  ComparaConOraculo(c, r, "zev-lote", RegeneraEsperado());

  if (!ofrecida) {
    EXPECT_EQ(antes.Cambios(), "");
    return;
  }
  // The list the run was given: the set's files, sorted.
  std::vector<std::string> listados;
  for (const auto& a : j["archivos"]) listados.push_back(a["nombre"]);
  EXPECT_EQ(listados, Listado(std::string(ZEV_SOURCE_DIR) + "/examples/" + c.carpeta));
  EXPECT_EQ(Ocultos(dir), std::vector<std::string>{});
  EXPECT_EQ(Ocultos(progLote.Ruta()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lote, Ejemplos, ::testing::ValuesIn(Tabla()),
                         [](const ::testing::TestParamInfo<Ejemplo>& i) { return i.param.nombre; });

}  // namespace
}  // namespace zev::test
