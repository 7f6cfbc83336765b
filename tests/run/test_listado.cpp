// The rules of "&Ver Archivos" without a window: the gates of the boxes in
// their order, the walk with RecorridoDirecto, the checks of the names and
// the whole listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/sesion.h"
#include "platform/errors.h"
#include "platform/unidades.h"
#include "run/listado.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/plazo.h"
#include "tests/support/ruta_nativa.h"
#include "tests/support/ui_guion.h"

namespace fs = std::filesystem;

namespace zev {
namespace {

using test::DirTemporal;

const std::string kRuc = "20600000005";

std::string Nombre(const std::string& numero, const std::string& periodo) {
  return kRuc + numero + periodo + ".01.txt";
}

std::vector<std::string> NombresDe(const cNombres& col) {
  std::vector<std::string> r;
  for (const auto& n : col.Nombres()) r.push_back(n->Nombre);
  return r;
}

class ListadoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raiz = DirectorioExistente(datos.Ruta());
    ASSERT_FALSE(raiz.empty());
    Fuente("016");
  }
  void Fuente(const std::string& codigo) {
    sesion.aFuente = {"F", codigo, "1"};
    sesion.sRucUsuario = kRuc;
  }
  std::string R(const std::string& rel) const { return raiz + kSeparador + test::Nativa(rel); }
  void Archivo(const std::string& rel) {
    fs::create_directories(fs::path(R(rel)).parent_path());
    test::EscribeArchivo(R(rel), "x");
  }
  // root/A/A1, root/A and root/B with one file of the period each, root
  // with two; files of another RUC or period, and a zip in A.
  void Arbol() {
    Archivo("A/A1/" + Nombre("011", "202411"));
    Archivo("A/" + Nombre("001", "202411"));
    Archivo("A/p.zip");
    Archivo("B/" + Nombre("002", "202411"));
    Archivo("B/" + Nombre("003", "202410"));
    Archivo(Nombre("004", "202411"));
    Archivo(Nombre("005", "202411"));
    Archivo("20123456786006202411.01.txt");
  }
  // "&Ver Archivos" of the origin for period 2024/11 and ".txt".
  PedidoListado Pedido(bool subcarpetas) const {
    PedidoListado p;
    p.directorio = datos.Ruta();
    p.anho = "2024";
    p.mes = "11";
    p.extension = ".txt";
    p.subcarpetas = subcarpetas;
    return p;
  }
  // A walk without a window whose `detener` counts the steps it is asked
  // at and runs `enPaso` at each.
  RecorridoDirecto Recorrido(std::function<bool(int)> enPaso = {}) {
    return RecorridoDirecto(&ui, PatronDatos(sesion.Fuente(1), kRuc, "2024", "11"), [this, enPaso] {
      ++pasos;
      return enPaso ? enPaso(pasos) : false;
    });
  }

  DirTemporal datos;
  std::string raiz;
  Sesion sesion;
  test::UiGuion ui;
  int pasos = 0;
};

// ---- The boxes ----

struct Gate {
  const char* nombre;
  std::string fuente, directorio, anho, mes;
  const char* texto;                 // nullptr: passes
  std::string sDirOrigen, sPeriodo;  // after the call
};

TEST_F(ListadoTest, GatesOfTheBoxesInTheirOrder) {
  const char* kSinDir = "Debe indicar el directorio donde se encuentran los archivos a evaluar";
  const char* kEnhe =
      "El nombre del directorio que contiene los archivos a procesar presenta un carácter no permitido "
      "(ñ).\rPor "
      "favor modifique el nombre del directorio o copie los archivos en otro directorio para poder generar "
      "su "
      "envío  VANTO.";
  const char* kSinPeriodo = "Debe ingresar el periodo a validar";
  const char* k028 =
      "No es un periodo válido para esta fuente. Solo se permiten periodos (201110, 201111, 201112) y 201104 "
      "definido como 4to Trimestre de 2011";
  const std::vector<Gate> casos = {
      {"blank directory, before the period", "016", "  ", "", "", kSinDir, "antes", "antes"},
      {"ñ in a parent, stored first", "016", "/d/año/x", "", "", kEnhe, "/d/año/x", "antes"},
      {"Ñ as UTF-8, before the period", "016", "/d/A\xC3\x91O", "", "", kEnhe, "/d/A\xC3\x91O", "antes"},
      {"no month", "016", " /d ", "2024", "", kSinPeriodo, " /d ", "antes"},
      {"no year", "016", "/d", "", "11", kSinPeriodo, "/d", "antes"},
      {"028 another period, stored first", "028", "/d", "2011", "09", k028, "/d", "201109"},
      {"028 fourth quarter", "028", "/d", "2011", "04", nullptr, "/d", "201104"},
      {"any period of another source", "016", "/d", "24", "x", nullptr, "/d", "24x"},
      {"031 takes no period", "031", "/d", "", "", nullptr, "/d", "antes"},
  };
  for (const Gate& c : casos) {
    SCOPED_TRACE(c.nombre);
    Fuente(c.fuente);
    sesion.sDirOrigen = sesion.sPeriodo = "antes";
    PedidoListado p;
    p.directorio = c.directorio;
    p.anho = c.anho;
    p.mes = c.mes;
    const std::optional<Aviso> a = CompruebaPedido(p, sesion);
    EXPECT_EQ(a.has_value(), c.texto != nullptr);
    if (a) {
      EXPECT_EQ(a->texto, c.texto);
      EXPECT_EQ(a->titulo, "Advertencia");
      EXPECT_EQ(a->botones, vbExclamation);
    }
    EXPECT_EQ(sesion.sDirOrigen, c.sDirOrigen);
    EXPECT_EQ(sesion.sPeriodo, c.sPeriodo);
  }
}

TEST(PatronDatosTest, PerSource) {
  EXPECT_EQ(PatronDatos("031", kRuc, "2024", "11"), "IQ??_" + kRuc + "*.txt");
  EXPECT_EQ(PatronDatos("030", kRuc, "2024", "11"), kRuc + "???202411.01.txt");
  EXPECT_EQ(PatronDatos("033", kRuc, "", ""), kRuc + "???.01.txt");
  EXPECT_EQ(PatronDatos("016", kRuc, "2024", "1"), kRuc + "???20241*.txt");
  EXPECT_EQ(EstadoRecorrido("/d", ""), "Procesando los directorios de /d");
  EXPECT_EQ(EstadoRecorrido("/d", ".txt"), "Procesando los directorios de /d\r\ncon la extensión: .txt");
}

// ---- The walk ----

TEST_F(ListadoTest, DirectoryAsListedAndItsErrors) {
  Archivo("b/x");
  Archivo("C/x");
  Archivo("a/x");
  const DirectorioListado d = LeeDirectorio(datos.Ruta() + "/b/..");
  EXPECT_EQ(d.ruta, raiz);
  EXPECT_EQ(d.subdirectorios, (std::vector<std::string>{R("a"), R("b"), R("C")}));
  EXPECT_EQ(LeeDirectorio("/").ruta, test::RaizDeTrabajo());
  for (const std::string& mala : {R("falta"), R("a/x"), std::string()}) {
    try {
      LeeDirectorio(mala);
      ADD_FAILURE() << mala << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 76) << mala;
    }
  }
}

// Subdirectories first, the last one first, depth first, then the
// directory's own files; a step is asked before each subdirectory and
// each file.
TEST_F(ListadoTest, WalkOrderAndSteps) {
  Arbol();
  struct Caso {
    std::string ext;
    std::vector<std::string> nombres;
    int pasos;
  };
  const std::vector<Caso> casos = {
      {".txt",
       {R("B/" + Nombre("002", "202411")), R("A/A1/" + Nombre("011", "202411")),
        R("A/" + Nombre("001", "202411")), R(Nombre("004", "202411")), R(Nombre("005", "202411"))},
       8},
      {"", {R("B/"), R("A/A1/"), R("A/"), raiz + kSeparador}, 3},
      {"*.zip", {R("A/p.zip")}, 4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ext);
    pasos = 0;
    RecorridoDirecto r = Recorrido();
    cNombres col;
    RecorreDirectorios(r, col, datos.Ruta(), c.ext);
    EXPECT_EQ(NombresDe(col), c.nombres);
    EXPECT_EQ(pasos, c.pasos);
    EXPECT_EQ(ui.eventos, pasos);  // events let run at each step too
    ui.eventos = 0;
    EXPECT_FALSE(r.Cancelado());
    EXPECT_EQ(r.RutaLista(), raiz);  // climbed back
  }
  EXPECT_TRUE(ui.cajas.empty());
}

// `detener` at step k: the names found so far, then the start itself, unless
// the stop came in the last files (the walk itself then completes).
TEST_F(ListadoTest, DetenerStopsTheWalkAtItsStep) {
  const std::string a1 = Nombre("001", "202411"), b1 = Nombre("002", "202411"), b2 = Nombre("003", "202411"),
                    r1 = Nombre("004", "202411");
  Archivo("A/" + a1);
  Archivo("B/" + b1);
  Archivo("B/" + b2);
  Archivo(r1);
  const std::string s = datos.Ruta();
  struct Caso {
    int paso;  // steps: 1 before B, 2 b1, 3 b2, 4 before A, 5 a1, 6 r1
    std::vector<std::string> nombres;
  };
  const std::vector<Caso> casos = {
      {1, {s}},
      {3, {R("B/" + b1), s}},
      {4, {R("B/" + b1), R("B/" + b2), s}},
      {5, {R("B/" + b1), R("B/" + b2)}},
      {6, {R("B/" + b1), R("B/" + b2), R("A/" + a1)}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.paso);
    pasos = 0;
    RecorridoDirecto r = Recorrido([&](int n) { return n == c.paso; });
    cNombres col;
    RecorreDirectorios(r, col, s, ".txt");
    EXPECT_EQ(NombresDe(col), c.nombres);
    EXPECT_TRUE(r.Cancelado());
    EXPECT_EQ(pasos, c.paso);  // never asked again once stopped
  }
}

TEST_F(ListadoTest, ErrorsOfTheWalkAreShownThroughItsBoxes) {
  Arbol();
  // B goes between listing the root and entering it: the walk stops with
  // its box, and the start is appended.
  RecorridoDirecto r = Recorrido([&](int n) {
    if (n == 1) fs::remove_all(R("B"));
    return false;
  });
  cNombres col;
  ui.Espera();
  RecorreDirectorios(r, col, datos.Ruta(), "");
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, "ERROR: 76, " + DescripcionErrorVB(76));
  EXPECT_EQ(ui.cajas[0].titulo, "RecorrerDir");
  EXPECT_EQ(ui.cajas[0].botones, vbCritical);
  EXPECT_EQ(NombresDe(col), std::vector<std::string>{datos.Ruta()});

  // One directory that is missing: its box, nothing raised.
  ui.Espera();
  cNombres uno;
  EXPECT_FALSE(ListaDirectorio(r, uno, R("falta"), ".txt"));
  ASSERT_EQ(ui.cajas.size(), 2u);
  EXPECT_EQ(ui.cajas[1].texto, DescripcionErrorVB(76));
  EXPECT_EQ(ui.cajas[1].titulo, "Advertencia");
  EXPECT_EQ(ui.cajas[1].botones, vbExclamation);
  EXPECT_TRUE(uno.Nombres().empty());

  // The tree of a missing directory raises.
  EXPECT_THROW(RecorreDirectorios(r, uno, R("falta"), ".txt"), RuntimeError);
}

// A walk without a window that removes `victimas` once the list shows
// `disparador` (its subdirectories read): folders vanishing at that moment.
class RecorridoQueBorra : public RecorridoDirecto {
 public:
  RecorridoQueBorra(ServiciosUI* ui, std::string patron, std::string disparador,
                    std::vector<std::string> victimas)
      : RecorridoDirecto(ui, std::move(patron)),
        disparador_(std::move(disparador)),
        victimas_(std::move(victimas)) {}
  void IrA(const std::string& ruta) override {
    RecorridoDirecto::IrA(ruta);
    if (hecho_ || RutaLista() != disparador_) return;
    hecho_ = true;
    for (const auto& v : victimas_) fs::remove_all(v);
  }

 private:
  std::string disparador_;
  std::vector<std::string> victimas_;
  bool hecho_ = false;
};

// A folder removed after its parent was listed and before its own walk: one
// the walk enters next stops it with the window's box, keeping the files
// found before (never the start folder itself among them); one that goes
// while a sibling is walked is no longer in the list the walk reads again
// as it climbs back: the others are walked, each once. Never a crash or a
// hang.
TEST_F(ListadoTest, FolderVanishingDuringTheWalk) {
  const std::string c = R("C/" + Nombre("003", "202411")), b = R("B/" + Nombre("002", "202411")),
                    a1 = R("A/A1/" + Nombre("011", "202411")), a = R("A/" + Nombre("001", "202411")),
                    r = R(Nombre("004", "202411"));
  struct Caso {
    const char* nombre;
    std::string disparador;
    std::vector<std::string> victimas;
    std::vector<std::string> nombres;
    bool caja;
  };
  const std::vector<Caso> casos = {
      {"the next one, once the root is listed", raiz, {R("C")}, {}, true},
      {"a nested one, once its parent is listed", R("A"), {R("A/A1")}, {c, b}, true},
      {"one not yet walked, while a sibling is", R("C"), {R("A")}, {c, b, r}, false},
      {"one between the walked one and the next", R("C"), {R("B")}, {c, a1, a, r}, false},
      {"two, leaving the list shorter than the count", R("C"), {R("A"), R("B")}, {c, r}, false},
      {"one already walked", R("A"), {R("B")}, {c, b, a1, a, r}, false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    fs::remove_all(datos.Ruta());
    fs::create_directories(datos.Ruta());
    for (const std::string& f : {c, b, a1, a, r}) Archivo(fs::relative(f, raiz).string());
    ui.cajas.clear();  // on Windows every case runs in this process
    test::EnProcesoPropio(20, [&] {
      if (k.caja) ui.Espera();
      RecorridoQueBorra recorrido(&ui, PatronDatos("016", kRuc, "2024", "11"), k.disparador, k.victimas);
      cNombres col;
      EXPECT_EQ(RecorreDirectorios(recorrido, col, datos.Ruta(), ".txt"), !k.caja);
      EXPECT_EQ(NombresDe(col), k.nombres);
      EXPECT_FALSE(recorrido.Cancelado());
      ASSERT_EQ(ui.cajas.size(), k.caja ? 1u : 0u);
      if (k.caja) {
        EXPECT_EQ(ui.cajas[0].texto, "ERROR: 76, " + DescripcionErrorVB(76));
        EXPECT_EQ(ui.cajas[0].titulo, "RecorrerDir");
        EXPECT_EQ(ui.cajas[0].botones, vbCritical);
      }
    });
  }
}

// The same through the whole listing with subfolders, as both front ends
// make it. A sibling gone while another is walked: each file once, and the
// list may be evaluated. The next one to enter gone: the walk's box, then
// nothing found, and never the data folder as a data file to evaluate; a
// walk stopped so after it found files lists them, not to be evaluated.
TEST_F(ListadoTest, ListaWithSubfoldersWhenOneVanishes) {
  const std::string kNada =
      "No se encontraron archivos a validar para el Ruc y periodo ingresado, por favor verificar";
  struct Caso {
    const char* nombre;
    int paso;             // steps: 1 before B, 2 its file, 3 before A, ...
    std::string victima;  // removed at that step
    std::vector<std::string> lista;
    bool evaluable, caja;
    std::string aviso;
  };
  const std::vector<Caso> casos = {
      {"a sibling while another is walked",
       2,
       "A",
       {"B/" + Nombre("002", "202411"), Nombre("004", "202411"), Nombre("005", "202411")},
       true,
       false,
       ""},
      {"the next one to enter", 1, "B", {}, false, true, kNada},
      {"the next one, once files were found", 3, "A", {"B/" + Nombre("002", "202411")}, false, true, ""},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    fs::remove_all(datos.Ruta());
    fs::create_directories(datos.Ruta());
    Arbol();
    const PedidoListado p = Pedido(true);
    ui.cajas.clear();  // on Windows every case runs in this process
    pasos = 0;
    test::EnProcesoPropio(20, [&] {
      if (k.caja) ui.Espera();
      const ResultadoListado l = Lista(p, sesion, &ui, [&] {
        if (++pasos == k.paso) fs::remove_all(R(k.victima));
        return false;
      });
      ASSERT_EQ(ui.cajas.size(), k.caja ? 1u : 0u);
      if (k.caja) {
        EXPECT_EQ(ui.cajas[0].texto, "ERROR: 76, " + DescripcionErrorVB(76));
        EXPECT_EQ(ui.cajas[0].titulo, "RecorrerDir");
      }
      std::vector<std::string> esperada;
      for (const auto& n : k.lista) esperada.push_back(R(n));
      EXPECT_EQ(l.lista, esperada);
      EXPECT_EQ(l.evaluable, k.evaluable);
      EXPECT_EQ(l.aviso.has_value(), !k.aviso.empty());
      if (l.aviso) {
        EXPECT_EQ(l.aviso->texto, k.aviso);
      }
      EXPECT_FALSE(l.detenido);
    });
  }
}

// ---- The "031" activity rule ----

TEST(ValidaActividadesTest, Source031ActivityRule) {
  const std::string r = "_" + kRuc + ".txt";
  auto nombres = [&](std::initializer_list<const char*> prefijos) {
    std::vector<std::string> v;
    for (const char* p : prefijos) v.push_back(std::string("IQ") + p + r);
    return v;
  };
  const std::string kFaltan = "Archivo(s) que deben ser enviados(s):";
  const std::string kTituloNombre = "Nombre erróneo del archivo a evaluar";
  struct Caso {
    const char* nombre;
    std::vector<std::string> archivos;
    bool transporte, servicio;
    int16_t error, opcion;
    std::string mensaje, titulo;  // empty: no box
  };
  const std::vector<Caso> casos = {
      {"base set", nombres({"1C", "4D", "5P"}), false, false, 0, 0, "", ""},
      {"with 2D and 3C", nombres({"1C", "2D", "3C", "4D", "5P"}), false, false, 0, 23, "", ""},
      {"3C before 2D", nombres({"3C", "1C", "4D", "2D", "5P"}), false, false, 0, 23, "", ""},
      {"2D alone", nombres({"1C", "2D", "5P"}), false, false, 0, 2, "", ""},
      {"3C alone", nombres({"1C", "3C", "4D", "5P"}), false, false, 0, 3, "", ""},
      {"lower case", {"iq1c" + r, "Iq5p" + r, "IQ2d" + r}, false, false, 0, 2, "", ""},
      {"5P before 1C", nombres({"5P", "1C"}), false, false, 0, 0, "", ""},
      {"3C without 4D", nombres({"1C", "3C", "5P"}), false, false, 2, 3, kFaltan + "|IQ4D_" + kRuc + ".txt",
       "Archivos incorrectos"},
      {"1C missing", nombres({"4D", "5P"}), false, false, 2, 0, "Archivos obligatorios no enviados",
       "Archivos incorrectos"},
      {"5P missing", nombres({"1C"}), true, false, 2, 0, "Archivos obligatorios no enviados",
       "Archivos incorrectos"},
      {"only Serv.Transporte waives the base", nombres({"1C"}), false, true, 0, 0, "", ""},
      {"wrong prefixes", nombres({"1C", "9X", "5P", "zz"}), false, false, 2, 0,
       "Los siguientes prefijos son incorrectos:|IQ9X|IQzz", kTituloNombre},
      {"7O without a box", nombres({"1C", "5P", "7O"}), false, false, 3, 0,
       "Debe seleccionar alguna de las actividades para validar los archivos con prefijos IQ7O e IQ8V",
       kTituloNombre},
      {"7O needs 8V", nombres({"1C", "5P", "7O"}), true, false, 2, 0, kFaltan + "|IQ8V_" + kRuc + ".txt",
       "Archivos incorrectos"},
      {"8V needs 7O", nombres({"1C", "5P", "8V"}), false, true, 2, 0, kFaltan + "|IQ7O_" + kRuc + ".txt",
       "Archivos incorrectos"},
      {"7O then 8V", nombres({"1C", "5P", "7O", "8V"}), true, true, 0, 0, "", ""},
      {"8V then 7O", nombres({"8V", "1C", "5P", "7O"}), true, false, 0, 0, "", ""},
      {"no files", {}, false, false, 2, 0, "Archivos obligatorios no enviados", "Archivos incorrectos"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    int16_t error = -1;
    std::optional<Aviso> aviso = Aviso{"previo", vbOKOnly, "", ""};
    const int16_t opcion = Valida_actividades(c.archivos, static_cast<int16_t>(c.archivos.size()),
                                              c.transporte, c.servicio, error, aviso);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(opcion, c.opcion);
    ASSERT_EQ(aviso.has_value(), !c.mensaje.empty());
    if (aviso) {
      EXPECT_EQ(aviso->texto, c.mensaje);
      EXPECT_EQ(aviso->titulo, c.titulo);
      EXPECT_EQ(aviso->botones, vbExclamation);
    }
  }
}

TEST(BuscarArchivoTest, LooksAtTheFirstCountNames) {
  const std::vector<std::string> v = {"IQ1C_x.txt", "iq4d_x.txt", "IQ"};
  EXPECT_EQ(Buscar_archivo(v, 3, "4D"), 0);
  EXPECT_EQ(Buscar_archivo(v, 1, "4D"), 1);
  EXPECT_EQ(Buscar_archivo(v, 3, "5P"), 1);
  EXPECT_EQ(Buscar_archivo(v, 9, "1C"), 0);  // a count past the list is cut
}

// ---- The whole listing ----

struct CasoLista {
  const char* nombre;
  std::string fuente = "016";
  std::vector<std::string> archivos{};  // under the origin
  std::string directorio{};             // "" = the origin
  std::string mes = "11";
  std::string extension = ".txt";
  bool subcarpetas = false;
  bool transporte = false;
  std::vector<std::string> lista{};  // relative to the origin
  bool evaluable = false;
  bool vaciaLista = false;
  bool fijaActividades = false;
  std::string aviso{};  // "" = none
  int botones = 0;
  const char* cajaDelRecorrido = nullptr;  // a box the walk shows through `ui`
};

TEST_F(ListadoTest, ListaAnswers) {
  const std::string n1 = Nombre("001", "202411"), n2 = Nombre("002", "202411"), n3 = Nombre("003", "202410");
  const std::string kNada =
      "No se encontraron archivos a validar para el Ruc y periodo ingresado, por favor verificar";
  const std::string kPeriodos = "Está intentando validar archivo(s) con diferente periodo, por favor revisar";
  // Files 001 to 005 of the period, then one of another: the sixth, or
  // the seventh after a sixth of the period.
  std::vector<std::string> sexto;
  for (const char* k : {"001", "002", "003", "004", "005"}) sexto.push_back(Nombre(k, "202411"));
  std::vector<std::string> septimo = sexto;
  septimo.push_back(Nombre("006", "202411"));
  sexto.push_back(Nombre("006", "202410"));
  septimo.push_back(Nombre("007", "202410"));
  auto iq = [](const char* p) { return std::string("IQ") + p + "_" + kRuc + ".txt"; };
  const std::vector<std::string> set031 = {iq("1C"), iq("2D"), iq("3C"), iq("4D"), iq("5P")};
  const std::vector<std::string> par031 = {iq("1C"), iq("5P"), iq("7O"), iq("8V")};
  const std::vector<CasoLista> casos = {
      {.nombre = "one directory",
       .archivos = {n2, n1, "sub/" + n1, "otro.txt"},
       .lista = {n1, n2},
       .evaluable = true},
      {.nombre = "the tree",
       .archivos = {n1, "sub/" + n2},
       .subcarpetas = true,
       .lista = {"sub/" + n2, n1},
       .evaluable = true},
      {.nombre = "no extension: the directory itself",
       .directorio = "falta",
       .extension = " ",
       .lista = {"falta"},
       .evaluable = true},
      {.nombre = "different periods keep the list",
       .archivos = {n1, n2, n3},
       .mes = "1",
       .lista = {n1, n2, n3},
       .aviso = kPeriodos,
       .botones = vbCritical},
      // The periods of the first six files are compared, no further.
      {.nombre = "a sixth file of another period",
       .archivos = sexto,
       .mes = "1",
       .lista = sexto,
       .aviso = kPeriodos,
       .botones = vbCritical},
      {.nombre = "a seventh file of another period",
       .archivos = septimo,
       .mes = "1",
       .lista = septimo,
       .evaluable = true},
      {.nombre = "nothing found", .archivos = {n3, "otro.txt"}, .aviso = kNada, .botones = vbInformation},
      {.nombre = "a missing directory: its box, then nothing found",
       .directorio = "falta",
       .aviso = kNada,
       .botones = vbInformation,
       .cajaDelRecorrido = "Advertencia"},
      {.nombre = "a missing tree: skipped",
       .directorio = "falta",
       .subcarpetas = true,
       .aviso = kNada,
       .botones = vbInformation},
      {.nombre = "031 accepted",
       .fuente = "031",
       .archivos = set031,
       .lista = set031,
       .evaluable = true,
       .fijaActividades = true},
      {.nombre = "031 refused empties the list",
       .fuente = "031",
       .archivos = {iq("1C")},
       .vaciaLista = true,
       .aviso = "Archivos obligatorios no enviados",
       .botones = vbExclamation},
      {.nombre = "031 pair without an activity",
       .fuente = "031",
       .archivos = {iq("1C"), iq("5P"), iq("7O")},
       .vaciaLista = true,
       .aviso =
           "Debe seleccionar alguna de las actividades para validar los archivos con prefijos IQ7O e IQ8V",
       .botones = vbExclamation},
      {.nombre = "031 pair with an activity",
       .fuente = "031",
       .archivos = par031,
       .transporte = true,
       .lista = par031,
       .evaluable = true,
       .fijaActividades = true},
  };
  for (const CasoLista& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove_all(datos.Ruta());
    fs::create_directories(datos.Ruta());
    for (const auto& a : c.archivos) Archivo(a);
    Fuente(c.fuente);
    PedidoListado p;
    p.directorio = c.directorio.empty() ? " " + datos.Ruta() + " " : R(c.directorio);
    p.anho = "2024";
    p.mes = c.mes;
    p.extension = c.extension;
    p.subcarpetas = c.subcarpetas;
    p.transporte = c.transporte;
    ui.cajas.clear();
    if (c.cajaDelRecorrido != nullptr) ui.Espera();
    const ResultadoListado r = Lista(p, sesion, &ui);
    std::vector<std::string> esperada;
    for (const auto& n : c.lista) esperada.push_back(R(n));
    EXPECT_EQ(r.lista, esperada);
    EXPECT_EQ(r.evaluable, c.evaluable);
    EXPECT_EQ(r.vaciaLista, c.vaciaLista);
    EXPECT_EQ(r.fijaActividades, c.fijaActividades);
    EXPECT_FALSE(r.detenido);
    EXPECT_EQ(r.aviso.has_value(), !c.aviso.empty());
    if (r.aviso) {
      EXPECT_EQ(r.aviso->texto, c.aviso);
      EXPECT_EQ(r.aviso->botones, c.botones);
    }
    EXPECT_EQ(ui.cajas.size(), c.cajaDelRecorrido != nullptr ? 1u : 0u);
    if (c.cajaDelRecorrido != nullptr && !ui.cajas.empty()) {
      EXPECT_EQ(ui.cajas[0].titulo, c.cajaDelRecorrido);
    }
  }
}

TEST_F(ListadoTest, ListaStoresWhatTheWindowStores) {
  Fuente("031");
  for (const char* p : {"1C", "2D", "4D", "5P"}) Archivo(std::string("IQ") + p + "_" + kRuc + ".txt");
  sesion.sPeriodo = "previo";
  PedidoListado p;
  p.directorio = datos.Ruta();
  p.extension = ".txt";
  const ResultadoListado r = Lista(p, sesion, &ui);
  EXPECT_TRUE(r.evaluable);
  EXPECT_EQ(sesion.iOpcionBF, 2);
  EXPECT_EQ(sesion.sDirOrigen, datos.Ruta());
  EXPECT_EQ(sesion.sPeriodo, "previo");
}

TEST_F(ListadoTest, ListaRefusedByTheBoxesWalksNothing) {
  Arbol();
  PedidoListado p;
  p.directorio = datos.Ruta();
  p.extension = ".txt";
  p.subcarpetas = true;
  const ResultadoListado r = Lista(p, sesion, &ui, [this] { return ++pasos, false; });
  ASSERT_TRUE(r.aviso.has_value());
  EXPECT_EQ(r.aviso->texto, "Debe ingresar el periodo a validar");
  EXPECT_TRUE(r.lista.empty());
  EXPECT_FALSE(r.evaluable);
  EXPECT_EQ(pasos, 0);
  EXPECT_EQ(ui.eventos, 0);
}

// Stopped by `detener`: nothing but `detenido`, in the tree and in one
// directory alike.
TEST_F(ListadoTest, ListaStoppedByDetener) {
  Arbol();
  for (const bool subcarpetas : {true, false}) {
    SCOPED_TRACE(subcarpetas);
    const PedidoListado p = Pedido(subcarpetas);
    pasos = 0;
    const ResultadoListado r = Lista(p, sesion, &ui, [this] { return ++pasos == 2; });
    EXPECT_TRUE(r.detenido);
    EXPECT_TRUE(r.lista.empty());
    EXPECT_FALSE(r.aviso.has_value());
    EXPECT_FALSE(r.evaluable);
    EXPECT_EQ(pasos, 2);
  }
  EXPECT_TRUE(ui.cajas.empty());
}

}  // namespace
}  // namespace zev
