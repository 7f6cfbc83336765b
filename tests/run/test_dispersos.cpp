// Sets listed with "Examinar los directorios por debajo del seleccionado":
// the files of one set lie in the origin folder and in its subfolders. Each
// file is read, checked, hashed and packed from the folder it was listed in,
// the packages land in the origin folder, and the run gives the same
// packages as the same files listed from one folder. A run that stops takes
// back the packages and the summary it left in the origin folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "run/verificaciones.h"
#include "tests/run/soporte_fuentes.h"
#include "tests/support/paquetes.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

using Paquetes = std::map<std::string, Entradas>;  // package name -> its entries

// Every file under `raiz` (relative paths), subfolders included.
std::vector<std::string> Arbol(const std::string& raiz) {
  std::vector<std::string> v;
  for (const auto& e : fs::recursive_directory_iterator(raiz))
    if (e.is_regular_file()) v.push_back(fs::relative(e.path(), raiz).generic_string());
  std::sort(v.begin(), v.end());
  return v;
}

class Dispersos : public EjemploFuente {
 protected:
  // Moves the listed files into subfolders of the origin: file k goes to
  // `carpetas[k]` ("" keeps it in the origin). The list is then given in
  // the order of `orden` (indexes into the former list), as the walk gives
  // it: the files of a subfolder before those of its parent, the last
  // subfolder first.
  void Reparte(const std::vector<std::string>& carpetas, const std::vector<size_t>& orden) {
    ASSERT_EQ(carpetas.size(), host.archivos.size());
    std::vector<std::string> movidos;
    for (size_t k = 0; k < carpetas.size(); ++k) {
      const std::string n = fs::path(host.archivos[k]).filename().string();
      std::string ruta = host.archivos[k];
      if (!carpetas[k].empty()) {
        fs::create_directories(datos / carpetas[k]);
        ruta = datos / (carpetas[k] + "/" + n);
        fs::rename(host.archivos[k], ruta);
      }
      movidos.push_back(ruta);
    }
    host.archivos.clear();
    for (size_t k : orden) host.archivos.push_back(movidos[k]);
  }

  // A consistent run of the listed files; the packages it left in the
  // origin, opened.
  Paquetes EvaluaConsistente() {
    ui.Espera(vbOK);
    Ev().cmdsiguiente_Click();
    EXPECT_EQ(ui.cajas.size(), 1u);
    for (const auto& c : ui.cajas) EXPECT_EQ(c.titulo, "Archivos Consistentes") << c.texto;
    ui.cajas.clear();
    EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Consistente);
    // Every constancia became a PDF.
    for (const auto& n : Listado(prog / kReportesCorrectos)) EXPECT_TRUE(n.ends_with(".txt.pdf")) << n;
    Paquetes p;
    for (const auto& n : Listado(host.origen))
      if (n.ends_with(".zip")) p[n] = AbrePaquete(host.origen + "/" + n);
    return p;
  }

  // The same files, in the same list order, copied into one fresh folder and
  // evaluated from there; the listing is then given back.
  Paquetes EnUnaCarpeta() {
    const std::vector<std::string> lista = host.archivos;
    const std::string origen = host.origen;
    host.archivos.clear();
    for (const auto& ruta : lista) {
      const std::string copia = unica / fs::path(ruta).filename().string();
      fs::copy_file(ruta, copia);
      host.archivos.push_back(copia);
    }
    host.origen = unica.Ruta();
    Paquetes p = EvaluaConsistente();
    host.archivos = lista;
    host.origen = origen;
    return p;
  }

  void ComparaPaquetes(const Paquetes& dispersos, const Paquetes& juntos, size_t cuantos) {
    EXPECT_EQ(juntos.size(), cuantos);
    ASSERT_EQ(dispersos.size(), juntos.size());
    for (const auto& [nombre, entradas] : juntos) {
      ASSERT_EQ(dispersos.count(nombre), 1u) << nombre;
      const Entradas& otras = dispersos.at(nombre);
      ASSERT_EQ(otras.size(), entradas.size()) << nombre;
      for (const auto& [entrada, bytes] : entradas) {
        ASSERT_EQ(otras.count(entrada), 1u) << nombre << ": " << entrada;
        EXPECT_TRUE(otras.at(entrada) == bytes) << nombre << ": " << entrada;
      }
    }
  }

  DirTemporal unica;
};

// The set of the acceptance pass: files 001 and 002 in A, 003 in B, 004 and
// 005 in the origin. Integrity relation 2 joins 003 (in B) and 005 (in the
// origin).
TEST_F(Dispersos, Set016SpreadOverSubfoldersPacksAsFromOneFolder) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  ASSERT_NO_FATAL_FAILURE(Reparte({"A", "A", "B", "", ""}, {2, 0, 1, 3, 4}));
  const Paquetes juntos = EnUnaCarpeta();
  const Paquetes dispersos = EvaluaConsistente();
  ComparaPaquetes(dispersos, juntos, 6);  // five files and the summary

  // In the tree: the set, where it was, and the packages in the origin
  // only; no summary, no plain zip.
  std::vector<std::string> esperado = {"A/20600000005001202411.01.txt", "A/20600000005002202411.01.txt",
                                       "B/20600000005003202411.01.txt", "20600000005004202411.01.txt",
                                       "20600000005005202411.01.txt"};
  for (const auto& [n, e] : dispersos) esperado.push_back(n);
  std::sort(esperado.begin(), esperado.end());
  EXPECT_EQ(Arbol(datos.Ruta()), esperado);
  EXPECT_TRUE(Listado(prog / kErroresEncontrados).empty());
}

// Activities 1 to 4 in B, 5 to 8 in A: the walk lists B's files first, so the
// set keeps its order.
TEST_F(Dispersos, Set031SpreadOverTwoSubfoldersPacksAsFromOneFolder) {
  Caso c;
  c.fuente = "031";
  c.rucConcepto = "99999999993";
  c.anho = "2024";
  c.mes = "11";
  c.archivos = 8;
  Ingresa(c);
  ASSERT_NO_FATAL_FAILURE(Lista(c, "031"));
  ASSERT_NO_FATAL_FAILURE(Reparte({"B", "B", "B", "B", "A", "A", "A", "A"}, {0, 1, 2, 3, 4, 5, 6, 7}));
  const Paquetes juntos = EnUnaCarpeta();
  const Paquetes dispersos = EvaluaConsistente();
  ComparaPaquetes(dispersos, juntos, 1);  // the set and its BF_ summary
  ASSERT_EQ(dispersos.size(), 1u);
  EXPECT_EQ(dispersos.begin()->second.size(), 9u);

  std::vector<std::string> esperado = {dispersos.begin()->first};
  for (size_t k = 0; k < 8; ++k) esperado.push_back((k < 4 ? "B/" : "A/") + Nombre(c, static_cast<int>(k) + 1));
  std::sort(esperado.begin(), esperado.end());
  EXPECT_EQ(Arbol(datos.Ruta()), esperado);
}

// A run that stops after some files were packed (a run-time error, or a
// refused file name) leaves in the origin tree only the data files: the
// packages of the unfinished set and its summary go. The reports under the
// program directory stay.
TEST_F(Dispersos, StoppedRunTakesBackItsPackagesAndSummary) {
  struct Caso {
    const char* nombre;
    std::string texto, titulo;  // of the first message; the title's start
    bool constancias;           // the text constancias of the files before stay
  };
  const Caso casos[] = {
      {"error", DescripcionErrorVB(53), "ADVERTENCIA!Linea: ", true},
      {"nombre",
       "El número que indica el archivo a validar es incorrecto, verificar de la posición 12 a 14 en el nombre del "
       "archivo ",
       "Nombre erróneo del archivo a evaluar ", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove_all(datos.Ruta());
    fs::create_directories(datos.Ruta());
    Fuente("016");
    Datos("examples/016", "2024", "11");
    ASSERT_NO_FATAL_FAILURE(Reparte({"A", "A", "B", "", ""}, {2, 0, 1, 3, 4}));
    std::vector<std::string> quedan = Arbol(datos.Ruta());
    if (c.nombre == std::string("error")) {
      // The last file goes while the run is under way, after four packages.
      host.alSeleccionar = [&](int i) {
        if (i == 4) fs::remove(host.archivos[4]);
      };
      std::erase(quedan, "20600000005005202411.01.txt");
    } else {
      // A file number past the set's five is refused at the fourth file.
      const std::string ajeno = datos / "20600000005009202411.01.txt";
      fs::copy_file(host.archivos[3], ajeno);
      host.archivos[3] = ajeno;
      quedan.insert(quedan.begin() + 2, "20600000005009202411.01.txt");
      host.alSeleccionar = nullptr;
    }
    ev.reset();
    ui.cajas.clear();
    ui.Espera(vbOK);
    Ev().cmdsiguiente_Click();

    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_EQ(ui.cajas[0].texto, c.texto);
    EXPECT_EQ(ui.cajas[0].titulo.substr(0, c.titulo.size()), c.titulo);
    EXPECT_EQ(Arbol(datos.Ruta()), quedan);
    EXPECT_TRUE(Ev().Estado().paquetes.empty());
    EXPECT_EQ(Listado(prog / kReportesCorrectos).size(), c.constancias ? 4u : 0u);
    EXPECT_FALSE(host.terminado);
  }
}

// The folder of a file of the set as the listing gave it; a name the list
// does not hold lies in the origin.
TEST(RutaDeListado, ByNameThenLetterCaseElseOrigin) {
  const std::vector<std::string> listados = {"/o/B/x003.txt", "/o/A/X001.TXT", "/o/a/x001.txt", "/o/x004.txt"};
  struct Caso {
    const char* nombre;
    std::string ruta;
  };
  const Caso casos[] = {
      {"x003.txt", "/o/B/x003.txt"},
      {"x001.txt", "/o/a/x001.txt"},
      {"X001.TXT", "/o/A/X001.TXT"},
      {"X003.TXT", "/o/B/x003.txt"},
      {"x004.txt", "/o/x004.txt"},
      {"x005.txt", std::string("/o") + kSeparador + "x005.txt"},  // joined by the program
  };
  for (const Caso& c : casos) EXPECT_EQ(RutaDeListado(listados, "/o", c.nombre), c.ruta) << c.nombre;
  EXPECT_EQ(RutaDeListado({}, "/", "x.txt"), "/x.txt");
}

}  // namespace
}  // namespace zev::test
