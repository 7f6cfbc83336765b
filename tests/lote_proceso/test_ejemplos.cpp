// Every example set through the real zev-lote process, against a run of the
// window's host double over the same set: the same boxes, status, listings,
// report folders, packages and constancias, and a report that agrees with
// what was left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "lote/consola.h"
#include "platform/codec.h"
#include "platform/locale.h"
#include "run/ingreso.h"
#include "run/listado.h"
#include "tests/lote_proceso/proceso.h"
#include "tests/run/soporte_run.h"
#include "tests/support/paquetes.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

struct Ejemplo {
  std::string nombre;   // of the test
  std::string carpeta;  // under examples/
  std::string fuente;
  std::vector<std::string> opciones;  // the period, the activities
  int estado;                         // zev-lote's exit status
  std::string destino;                // the data folder's name ("" the test's data folder itself)
};

const char* const kVeredictos[] = {"consistente", "inconsistente", "rechazado"};

void PrintTo(const Ejemplo& e, std::ostream* os) { *os << e.nombre; }

std::vector<Ejemplo> Tabla() {
  std::vector<Ejemplo> v;
  const std::vector<std::string> periodo{"--periodo", "2024/11"};
  for (const char* f :
       {"006", "016", "020", "021", "022", "023", "024", "025", "026", "027", "030", "032", "033"}) {
    v.push_back({std::string("f") + f, f, f, periodo, 0, ""});
    v.push_back({std::string("f") + f + "_errores", std::string(f) + "-errores", f, periodo, 1, ""});
  }
  v.push_back({"f018", "018", "018", {"--periodo", "2009/04"}, 0, ""});
  v.push_back({"f018_sin_periodo", "018", "018", {}, 0, ""});
  v.push_back({"f028", "028", "028", {"--periodo", "2011/10"}, 0, ""});
  v.push_back({"f028_errores", "028-errores", "028", {"--periodo", "2011/10"}, 1, ""});
  v.push_back({"f031", "031", "031", {"--transporte"}, 0, ""});
  v.push_back({"f031_errores", "031-errores", "031", {"--transporte"}, 1, ""});
  // Not offered at sign-in: refused with the codes that are.
  v.push_back({"f029", "029", "029", periodo, 2, ""});
  v.push_back({"f029_errores", "029-errores", "029", periodo, 2, ""});
  // A gate of the run: a data folder whose name holds a blank.
  v.push_back({"f016_carpeta_con_blanco", "016", "016", periodo, 2, "datos 016"});
  return v;
}

// Every box, answered as nobody would differently: Yes, or OK.
class UiRegistro : public ServiciosUI {
 public:
  std::vector<std::string> lineas;
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
    lineas.push_back(lote::LineaCaja(titulo, texto));
    return (botones & 7) == vbYesNo || (botones & 7) == vbYesNoCancel ? vbYes : vbOK;
  }
  bool AbrirAsociado(const std::string&) override { return false; }
  void ProcesarEventos() override {}
};

// A date and time a run writes into a name or an entry ("ddmmaaaa_hhmmss",
// "ddmmaaaa|hhmmss"),
// and the SHA-1 a name then carries of such an entry.
std::string SinFechaHora(const std::string& s) {
  static const std::regex fecha("(^|[^0-9])[0-9]{8}([_|])[0-9]{6}(?![0-9])");
  static const std::regex sha("^[0-9a-f]{40}(?=.*#)");
  return std::regex_replace(std::regex_replace(s, fecha, "$1########$2######"), sha, "<sha1>");
}

// The text of a PDF with the lines that end in a date or a time masked.
std::string TextoPdf(const std::string& pdf) {
  std::string texto;
  EXPECT_EQ(Ejecuta("pdftotext -layout '" + pdf + "' -", &texto), 0) << texto;
  static const std::regex fechaHora("([0-9]{2}/[0-9]{2}/[0-9]{4}|[0-9]{2}:[0-9]{2}:[0-9]{2})\\s*$");
  std::string r;
  for (const auto& l : LineasDe(texto)) r += (std::regex_search(l, fechaHora) ? "<fecha u hora>" : l) + "\n";
  return r;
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
    const std::string rel = fs::relative(it->path(), prog).string();
    if (it.depth() == 0 && delPrograma.count(rel) != 0) continue;
    if (it->is_directory()) continue;
    e.nombres.push_back(rel);
    if (it->path().parent_path().filename() == kErroresEncontrados) e.listados[rel] = LeeArchivo(it->path());
    if (it->path().extension() == ".pdf") e.pdfs[rel] = TextoPdf(it->path());
  }
  std::sort(e.nombres.begin(), e.nombres.end());
  for (const auto& n : Listado(datos)) {
    e.datos.push_back(SinFechaHora(n));
    if (!n.ends_with(".zip")) continue;
    Entradas entradas;
    for (const auto& [entrada, bytes] : AbrePaquete(datos + "/" + n, trabajo + "/paquete"))
      entradas[SinFechaHora(entrada)] = SinFechaHora(bytes);
    e.paquetes[SinFechaHora(n)] = entradas;
  }
  std::sort(e.datos.begin(), e.datos.end());
  return e;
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

  DirTemporal progLote;
  UiRegistro registro;
};

TEST_P(Ejemplos, ComoLaVentana) {
  const Ejemplo& c = GetParam();
  const std::string dir = c.destino.empty() ? datos.Ruta() : datos / c.destino;
  CopiaEjemplo(c.carpeta, dir);
  const Fotos antes({dir, progLote.Ruta()});
  const bool ofrecida = c.fuente != "029";

  // The window's run first, in the same data folder, which is then put back.
  Escrito ventana;
  if (ofrecida) {
    ASSERT_NO_FATAL_FAILURE(CorreVentana(c, dir));
    using Fin = EstadoEvaluacion::Fin;
    const Fin fin = Ev().Estado().fin;
    EXPECT_EQ(fin, c.estado == 0 ? Fin::Consistente : c.estado == 1 ? Fin::Inconsistente : Fin::Detenida);
    ventana = Escritos(prog.Ruta(), dir, trabajo.Ruta());
    // What is compared is there.
    EXPECT_EQ(ventana.paquetes.empty(), c.estado != 0);
    EXPECT_EQ(ventana.listados.empty(), c.estado != 1);
    EXPECT_EQ(ventana.pdfs.empty(), c.estado == 2);
    fs::remove_all(dir);
    CopiaEjemplo(c.carpeta, dir);
  }

  std::vector<std::string> args{"--ruc", kRuc016, "--fuente", c.fuente};
  args.insert(args.end(), c.opciones.begin(), c.opciones.end());
  const std::string informe = trabajo / "informe.json";
  args.insert(args.end(), {"--informe", informe, dir});
  Proceso lote(progLote / "zev-lote", args, trabajo.Ruta());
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

  if (!ofrecida) {
    EXPECT_EQ(lineas,
              std::vector<std::string>{Cp1252ToUtf8(
                  "zev-lote: La fuente '029' no es una de las que ofrece el ingreso; se ofrecen: 006, 016, "
                  "018, 020, 021, 022, 023, 024, 025, 026, 027, 028, 030, 031, 032, 033.")});
    EXPECT_EQ(antes.Cambios(), "");
    return;
  }

  // The list the run was given: the set's files, sorted.
  std::vector<std::string> listados;
  for (const auto& a : j["archivos"]) listados.push_back(a["nombre"]);
  EXPECT_EQ(listados, Listado(std::string(ZEV_SOURCE_DIR) + "/examples/" + c.carpeta));

  const Escrito lote_ = Escritos(progLote.Ruta(), dir, trabajo.Ruta());
  EXPECT_EQ(lineas, registro.lineas);
  EXPECT_EQ(lote_.nombres, ventana.nombres);
  EXPECT_EQ(Claves(lote_.listados), Claves(ventana.listados));
  for (const auto& [n, texto] : ventana.listados) {
    const auto l = lote_.listados.find(n);
    EXPECT_TRUE(l == lote_.listados.end() || l->second == texto) << n;
  }
  EXPECT_EQ(lote_.pdfs, ventana.pdfs);
  EXPECT_EQ(lote_.datos, ventana.datos);
  EXPECT_EQ(Claves(lote_.paquetes), Claves(ventana.paquetes));
  for (const auto& [n, entradas] : ventana.paquetes) {
    const auto p = lote_.paquetes.find(n);
    if (p == lote_.paquetes.end()) continue;
    EXPECT_EQ(Claves(p->second), Claves(entradas)) << n;
    for (const auto& [e, bytes] : entradas) {
      const auto b = p->second.find(e);
      EXPECT_TRUE(b == p->second.end() || b->second == bytes) << n << " " << e;
    }
  }
  EXPECT_EQ(Ocultos(dir), std::vector<std::string>{});
  EXPECT_EQ(Ocultos(progLote.Ruta()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lote, Ejemplos, ::testing::ValuesIn(Tabla()),
                         [](const ::testing::TestParamInfo<Ejemplo>& i) { return i.param.nombre; });

}  // namespace
}  // namespace zev::test
