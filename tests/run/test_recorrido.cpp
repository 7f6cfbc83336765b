// The record loop by blocks of lines on worker threads ends every run exactly
// as reading the file line by line does: the same boxes, listings,
// constancias, sums, packages, and the same line and field in an error's
// title, wherever the blocks are cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/parametros.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "platform/entorno.h"
#include "platform/reloj.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/zipfile.h"
#include "run/evaluacion.h"
#include "tests/run/soporte_run.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/memoria.h"
#include "tests/support/paquetes.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"
#include "tests/support/programa.h"
#include "tests/support/ruta_nativa.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

// Records every box and answers OK.
class UiAnota : public ServiciosUI {
 public:
  int MsgBox(const std::string& texto, int, const std::string& titulo) override {
    cajas.push_back(titulo + " | " + texto);
    return vbOK;
  }
  bool AbrirAsociado(const std::string&) override { return true; }
  void ProcesarEventos() override {}
  std::vector<std::string> cajas;
};

// What a run leaves: boxes, files under the program directory, the packages
// opened, the listed results and where the loop stood.
struct Foto {
  std::vector<std::string> cajas;
  std::map<std::string, std::string> informes;  // relative path -> bytes
  std::map<std::string, Entradas> paquetes;
  std::vector<std::string> listnombre;
  int fin = 0;
  int32_t lLinea = 0;
  int16_t iCampo = 0;
  std::string estado;
  std::string razonSocial;
  // What the run told of each file, its paths by name alone.
  std::vector<InformeArchivo> dichos;

  bool operator==(const Foto&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Foto& f) {
  os << "fin " << f.fin << " linea " << f.lLinea << " campo " << f.iCampo << " estado '" << f.estado
     << "' razon '" << f.razonSocial << "' " << f.listnombre.size() << " lineas de resultado\n";
  for (const auto& i : f.dichos)
    os << "  archivo " << i.nombre << ": " << i.registros << " registros, " << i.detalle.size() << " errores"
       << (i.cortado ? ", cortado" : "") << "\n";
  for (const auto& c : f.cajas) os << "  caja: " << c << "\n";
  for (const auto& [n, b] : f.informes) os << "  informe " << n << " (" << b.size() << " bytes)\n";
  for (const auto& [n, e] : f.paquetes) os << "  paquete " << n << " (" << e.size() << " entradas)\n";
  return os;
}

// One whole run in directories of its own.
class Corrida {
 public:
  Corrida(const std::string& fuente, const std::map<std::string, std::string>& archivos,
          const std::function<void(const std::string& prog, const std::string& trabajo)>& prepara) {
    CopiaArchivosDelPrograma(prog_.Ruta());
    if (prepara) prepara(prog_.Ruta(), trabajo_.Ruta());
    env_ = Entorno{prog_.Ruta(), &ui_, &reloj_};
    sesion_.aFuente = FilaFuente(fuente);
    sesion_.sRucUsuario = "20600000005";
    sesion_.sRucConcepto = "20600000005";
    sesion_.sDirOrigen = datos_.Ruta();
    sesion_.sPeriodo = "202411";
    if (fuente == "016") CargaNandina(env_, sesion_.sNandina);
    for (const auto& [nombre, bytes] : archivos) {
      EscribeArchivo(datos_ / nombre, bytes);
      host_.archivos.push_back(datos_ / nombre);
    }
    host_.origen = datos_.Ruta();
    host_.anho = "2024";
    host_.mes = "11";
  }

  // With `leeInformes` false, the reports and packages are not read back
  // (a test of the run's memory).
  Foto Evalua(const OpcionesRecorrido& o, bool leeInformes = true) {
    Evaluacion ev(env_, sesion_, catalogo_, host_);
    ev.UsaRecorrido(o);
    ev.cmdsiguiente_Click();
    Foto f;
    f.cajas = ui_.cajas;
    for (const auto& e : fs::recursive_directory_iterator(prog_.Ruta())) {
      if (!leeInformes) break;
      const std::string rel = fs::relative(e.path(), prog_.Ruta()).string();
      if (e.is_regular_file() && (rel.rfind("Errores", 0) == 0 || rel.rfind("Resumen", 0) == 0))
        f.informes[rel] = LeeArchivo(e.path().string());
    }
    for (const auto& n : Listado(datos_.Ruta()))
      if (leeInformes && n.ends_with(".zip")) f.paquetes[n] = AbrePaquete(datos_ / n, trabajo_ / "paquete");
    // Work made beside the record loop leaves nothing behind.
    for (const std::string& dir : {prog_.Ruta(), datos_.Ruta()})
      for (const auto& n : Listado(dir)) EXPECT_NE(n.rfind(".zev-", 0), 0u) << n << " left in " << dir;
    f.listnombre = ev.Estado().Listnombre;
    f.fin = static_cast<int>(ev.Estado().fin);
    f.lLinea = ev.Estado().lLinea;
    f.iCampo = ev.Estado().iCampo;
    f.estado = host_.estado;
    f.razonSocial = ev.Estado().sRazonSocial;
    for (InformeArchivo i : host_.informes) {
      i.ruta = NombreDe(i.ruta);
      i.listado = NombreDe(i.listado);
      f.dichos.push_back(std::move(i));
    }
    return f;
  }

  const std::string& Programa() const { return prog_.Ruta(); }

 private:
  DirTemporal prog_, datos_, trabajo_;
  UiAnota ui_;
  RelojFijo reloj_{FechaHora{2024, 12, 15, 9, 5, 7, 0}};
  Entorno env_;
  Sesion sesion_;
  Catalogo catalogo_;
  HostDoble host_;
};

OpcionesRecorrido LineaALinea(size_t lineaMaxima = kLineaMaxima) {
  OpcionesRecorrido o;
  o.minimo = INT64_MAX;
  o.lineaMaxima = lineaMaxima;
  return o;
}

OpcionesRecorrido EnBloques(int hilos, size_t bloque, size_t lineaMaxima = kLineaMaxima) {
  OpcionesRecorrido o;
  o.hilos = hilos;
  o.bloque = bloque;
  o.minimo = 0;
  o.lineaMaxima = lineaMaxima;
  return o;
}

using Archivos = std::map<std::string, std::string>;
using Prepara = std::function<void(const std::string&, const std::string&)>;

// The sample structures with the one of `clave` replaced by `linea`.
Prepara EstructuraPropia(const std::string& clave, const std::string& linea) {
  return [clave, linea](const std::string& prog, const std::string& trabajo) {
    ReemplazaEstructura(prog, trabajo, clave, linea);
  };
}

struct EnHilos {
  int hilos;
  size_t bloque;
};
const std::vector<EnHilos> kTodosLosBloques = {{1, 7},    {4, 7},    {1, 97},      {4, 97},
                                               {1, 1000}, {4, 1000}, {1, 1 << 16}, {4, 1 << 16}};

// Runs the set line by line, then by blocks of several sizes on 1 to 4
// threads (`bloques`), and compares every result with the first, which it
// returns.
Foto CompruebaIguales(const std::string& fuente, const Archivos& archivos, const Prepara& prepara = nullptr,
                      size_t lineaMaxima = kLineaMaxima,
                      const std::vector<EnHilos>& bloques = kTodosLosBloques) {
  const Foto base = Corrida(fuente, archivos, prepara).Evalua(LineaALinea(lineaMaxima));
  EXPECT_FALSE(base.cajas.empty());
  for (const auto [hilos, bloque] : bloques) {
    SCOPED_TRACE("bloque " + std::to_string(bloque) + ", hilos " + std::to_string(hilos));
    const Foto f = Corrida(fuente, archivos, prepara).Evalua(EnBloques(hilos, bloque, lineaMaxima));
    EXPECT_EQ(f, base) << "en bloques:\n" << f << "línea a línea:\n" << base;
  }
  return base;
}

// The example set of source 016 with file 004 replaced by `lineas`.
Archivos Set016(const std::vector<std::string>& lineas, const std::string& fin = "\r\n", bool ultimaSinFin = false) {
  Archivos a;
  for (int k : {1, 2, 3, 5}) a["20600000005" + std::string("00") + std::to_string(k) + "202411.01.txt"] = Ejemplo016(k);
  std::string t;
  for (size_t i = 0; i < lineas.size(); ++i) {
    t += lineas[i];
    if (i + 1 < lineas.size() || !ultimaSinFin) t += fin;
  }
  a["20600000005004202411.01.txt"] = t;
  return a;
}

TEST(Recorrido, SetConsistente) {
  CompruebaIguales("016", Set016(Registros004(400)));
  CompruebaIguales("016", Set016(Registros004(57), "\n", true));
}

TEST(Recorrido, ErroresDeCampoYDeCantidadSalteados) {
  std::mt19937 azar(7);
  for (int vuelta = 0; vuelta < 3; ++vuelta) {
    std::vector<std::string> v = Registros004(600);
    for (auto& l : v) {
      const unsigned r = azar() % 40;
      std::vector<std::string> c = Split(l, "|");
      if (r == 0) l.clear();                                   // blank record
      else if (r == 1) l += "|extra";                          // a field too many
      else if (r == 2) { c.pop_back(); l = Join(c, "|"); }     // a field short
      else if (r == 3) { c[11] = "12x.5"; l = Join(c, "|"); }  // a bad amount
      else if (r == 4) { c[0] = "20600000006"; l = Join(c, "|"); }
      else if (r == 5) { c[8] = "9999999999"; l = Join(c, "|"); }  // not a tariff code
      else if (r == 6) l = "\r";
    }
    SCOPED_TRACE("vuelta " + std::to_string(vuelta));
    CompruebaIguales("016", Set016(v, vuelta == 1 ? "\n" : "\r\n", vuelta == 2));
  }
}

// Repeated keys: the listing of the check made beside the record loop is the
// one the run makes after it.
TEST(Recorrido, ClavesRepetidas) {
  std::vector<std::string> v = Registros004(500);
  for (size_t i = 37; i < v.size(); i += 61) v[i] = v[i - 30];
  CompruebaIguales("016", Set016(v));
  // With a record error too, the set is not packed.
  std::vector<std::string> w = v;
  w[400] += "|de mas";
  CompruebaIguales("016", Set016(w));
}

// Past 1000 records with errors the file's loop stops at the next line:
// the stop falls on every position relative to the blocks.
TEST(Recorrido, LimiteDeErrores) {
  for (size_t antes : {0, 3, 10}) {
    std::vector<std::string> v = Registros004(1010 + antes);
    for (size_t i = antes; i < v.size(); ++i) {
      std::vector<std::string> c = Split(v[i], "|");
      c[11] = "x";
      v[i] = Join(c, "|");
    }
    SCOPED_TRACE("antes " + std::to_string(antes));
    CompruebaIguales("016", Set016(v));
  }
  // Field-count errors: a thousand of them, and the wrong count clears the
  // list of records with field errors.
  std::vector<std::string> v = Registros004(1100);
  for (size_t i = 0; i < v.size(); ++i)
    if (i % 3 != 0) v[i] += "|de mas";
    else {
      std::vector<std::string> c = Split(v[i], "|");
      c[11] = "x";
      v[i] = Join(c, "|");
    }
  CompruebaIguales("016", Set016(v));
  // The thousandth wrong count on the last line: no line follows, so no
  // stop; one line more and that line stops.
  for (size_t n : {1000, 1001}) {
    std::vector<std::string> w = Registros004(n);
    for (auto& l : w) l += "|de mas";
    CompruebaIguales("016", Set016(w));
  }
}

// A document type "06" makes the next "num_doc" column a RUC, also when that
// column is on the next line: a block that starts after such a line is
// checked again from the state the line left.
TEST(Recorrido, TipoDeDocumentoQueSigueEnLaLineaSiguiente) {
  // Column 1 is the document number, column 11 its type.
  const Prepara estructura = EstructuraPropia(
      "ES016004",
      "12|VA00150num_doc|VN00020tip_comp|VN00200num_serie|VN00200num_comp|VA10200num_decsimp|VA10200num_decsal|"
      "VA00200num_dist_desde|VA00200num_dist_hasta|VA00100cod_nandina|VA02000des_prod|CN00020tip_doc|"
      "DE00151mto_valor|ES016004");
  std::mt19937 azar(11);
  std::vector<std::string> v = Registros004(700);
  for (auto& l : v) {
    const char* docs[] = {"06", "06", "01", "07", "99"};
    const char* nums[] = {"20600000005", "12345678", "20600000006"};
    std::vector<std::string> c = Split(l, "|");
    c[0] = nums[azar() % 3];
    c[10] = docs[azar() % 5];
    l = Join(c, "|");
  }
  CompruebaIguales("016", Set016(v), estructura);
}

// Source 018 reads the business name of every record before the limit
// check: a record without it raises a run-time error at its line.
TEST(Recorrido, Fuente018SinCatalogo) {
  const Prepara estructura =
      EstructuraPropia("ES018001", "3|CN00110num_ruc|VA01000raz_social|DE00151mto_retenido|ES018001");
  auto set = [](const std::vector<std::string>& lineas) {
    std::string t;
    for (const auto& l : lineas) t += l + "\r\n";
    return Archivos{{"20600000005001202411.01.txt", t}};
  };
  std::vector<std::string> v;
  for (int i = 0; i < 300; ++i) v.push_back("20600000005|Empresa " + std::to_string(i) + "|" + std::to_string(i) + ".50");
  CompruebaIguales("018", set(v), estructura);
  // Errors of every kind, then a record with one field, which raises.
  std::vector<std::string> w = v;
  w[17] = "20600000005|Empresa|x";
  w[40] = "20600000005|Empresa|1|2";
  w[250] = "20600000005";
  CompruebaIguales("018", set(w), estructura);
  // Records of many fields more than the structure's, the last one last: each
  // listed by its count, and the last names the business.
  std::vector<std::string> y = v;
  y[60] = "20600000005|Empresa 60|" + std::string(5000, '|');
  y.push_back("20600000005|Empresa final|1.00" + std::string(5000, '|'));
  const Foto f = CompruebaIguales("018", set(y), estructura);
  EXPECT_EQ(f.razonSocial, "Empresa final");
  const auto listado = f.informes.find(test::Nativa("Errores Encontrados/error_20600000005001202411.01.txt"));
  ASSERT_NE(listado, f.informes.end());
  EXPECT_EQ(listado->second, "Linea Nro 61: " + y[60] + "\r\nLinea Nro 301: " + y.back() + "\r\n");
  // The record that raises right after the thousandth record with errors:
  // the error comes before the limit.
  std::vector<std::string> x;
  for (int i = 0; i < 1000; ++i) x.push_back("20600000005|E|x");
  x.push_back("20600000005");
  x.push_back("20600000005|E|1.00");
  CompruebaIguales("018", set(x), estructura);
}

// Lines longer than the limit (120 here): each is a line of a wrong field
// count, listed by its first bytes and said to be cut, and never held whole;
// the run goes on. Both loops give the same run, wherever the blocks fall:
// long lines anywhere (first, in a row, last without an end), one made of
// records whose line ends are lone CRs, and past them the error limit.
TEST(Recorrido, LineasMasLargasQueElLimite) {
  constexpr size_t kMaxima = 120;
  const std::vector<std::string> registros = Registros004(40);
  std::string juntos;  // records whose line ends are lone CRs: one line
  for (int i = 0; i < 5; ++i) juntos += registros[static_cast<size_t>(i)] + "\r";
  ASSERT_GT(juntos.size(), kMaxima);
  std::vector<std::string> v = registros;
  v[0] = juntos;
  v[7] = std::string(kMaxima + 1, 'x');  // one past the limit
  v[8] = std::string(5000, 'y');
  v[20] = std::string(kMaxima, 'z');  // the limit itself: a whole line
  const Foto base = CompruebaIguales("016", Set016(v), nullptr, kMaxima);
  const auto it = base.informes.find(test::Nativa("Errores Encontrados/error_20600000005004202411.01.txt"));
  ASSERT_NE(it, base.informes.end());
  const std::string cola = " ... (línea de más de 120 caracteres, cortada)\r\n";
  EXPECT_NE(it->second.find("Linea Nro 1: " + juntos.substr(0, kMaxima) + cola), std::string::npos)
      << it->second;
  EXPECT_NE(it->second.find("Linea Nro 8: " + std::string(kMaxima, 'x') + cola), std::string::npos);
  EXPECT_NE(it->second.find("Linea Nro 9: " + std::string(kMaxima, 'y') + cola), std::string::npos);
  EXPECT_NE(it->second.find("Linea Nro 21: " + std::string(kMaxima, 'z') + "\r\n"), std::string::npos);
  EXPECT_EQ(it->second.find(std::string(kMaxima + 1, 'y')), std::string::npos);
  // The constancia of inconsistent information: the file's fields are wrong.
  EXPECT_NE(std::find(base.listnombre.begin(), base.listnombre.end(),
                      "20600000005004202411.01.txt" + std::string(38, ' ') +
                          "(No cumple con la cantidad de campos)."),
            base.listnombre.end());
  // Long lines last, the very last without an end; and past a thousand of
  // them the file's loop stops.
  std::vector<std::string> w = registros;
  w.push_back(std::string(300, 'a'));
  w.push_back(std::string(300, 'b'));
  CompruebaIguales("016", Set016(w, "\r\n", true), nullptr, kMaxima);
  std::vector<std::string> x(1005, std::string(200, 'c'));
  CompruebaIguales("016", Set016(x), nullptr, kMaxima);
}

// A file of one line of 128 MiB (the records of file 004 with lone CRs for
// line ends), with the limit at 1 MiB: neither loop, nor what reads the file
// beside and after it (the zip, the duplicate checks, the tag and the
// SHA-1), holds the line. The run's peak, counted from its start in a
// process of its own, stays well below the line (a run that held it once
// would hold it and the rest): what it holds is its buffers and the key
// checks' sort budgets (counted whole under a sanitizer, touched or not).
TEST(Recorrido, UnaLineaEnormeNoLlenaLaMemoria) {
  constexpr size_t kLinea = size_t{128} << 20;
  const std::vector<std::string> registros = Registros004(50);
  std::string enorme;
  enorme.reserve(kLinea + 1000);
  for (size_t i = 0; enorme.size() < kLinea; ++i) enorme += registros[i % registros.size()] + "\r";
  Archivos archivos = Set016({});
  archivos["20600000005004202411.01.txt"] = std::move(enorme);
  for (const OpcionesRecorrido& o :
       {LineaALinea(size_t{1} << 20), EnBloques(2, 512 << 10, size_t{1} << 20)}) {
    SCOPED_TRACE(o.minimo == 0 ? "en bloques" : "línea a línea");
    Corrida corrida("016", archivos, nullptr);
    EnProcesoPropio(300, [&] {
      const PicoMemoria memoria;
      const Foto f = corrida.Evalua(o);
      ASSERT_EQ(f.dichos.size(), 5u);
      EXPECT_EQ(f.dichos[3].registros, 1);
      EXPECT_LT(memoria.Pico(), kLinea / 4 * 3) << "bytes";
    });
  }
}

// A record of file 004 whose line is `largo` bytes: its description (field
// 10) filled out past the 200 characters the structure allows, a field
// error; with `campoDeMas`, a field more, a wrong field count.
std::string RegistroDeLargo(size_t largo, bool campoDeMas = false, size_t i = 0) {
  std::vector<std::string> c = Split(Registros004(i + 1)[i], "|");
  if (campoDeMas) c.push_back("x");
  c[9].clear();
  const size_t resto = Join(c, "|").size();
  EXPECT_GT(largo, resto + 200);
  c[9] = std::string(largo - resto, 'd');
  return Join(c, "|");
}

// The report keeps of each line of the listing its first 1024 characters,
// saying when it holds less; the listing holds every line whole. Lines of
// 1023, 1024 and 1025 characters, whatever ends them (the CR of a CR LF
// right at the cut is the line's end, not its text), in both loops: a
// record with a field error is listed by its line, one with a wrong field
// count by "Linea Nro n: " and its line.
TEST(Recorrido, TextoDelInformeCortadoPasadoElKiB) {
  constexpr size_t kTexto = 1024;
  for (const bool cantidad : {false, true})
    for (const char* fin : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(cantidad ? "cantidad" : "campos") + (fin[0] == '\r' ? ", CR LF" : ", LF"));
      std::vector<std::string> v = Registros004(6);
      std::vector<std::string> listadas;  // the listing's lines, in order
      for (const size_t largo : {kTexto - 1, kTexto, kTexto + 1, 3 * kTexto}) {
        const std::string prefijo = cantidad ? "Linea Nro " + std::to_string(v.size() + 1) + ": " : "";
        v.push_back(RegistroDeLargo(largo - prefijo.size(), cantidad, v.size()));
        listadas.push_back(prefijo + v.back());
        ASSERT_EQ(listadas.back().size(), largo);
      }
      v.push_back(Registros004(1)[0]);
      const Foto base = CompruebaIguales("016", Set016(v, fin), nullptr, kLineaMaxima, {{1, 97}, {3, 1000}});
      const auto it =
          base.informes.find(test::Nativa("Errores Encontrados/error_20600000005004202411.01.txt"));
      ASSERT_NE(it, base.informes.end());
      std::string listado;
      for (const std::string& l : listadas) listado += l + "\r\n";
      EXPECT_EQ(it->second, listado);
      ASSERT_EQ(base.dichos.size(), 5u);
      const std::vector<InformeArchivo::Error>& detalle = base.dichos[3].detalle;
      ASSERT_EQ(detalle.size(), listadas.size());
      for (size_t k = 0; k < detalle.size(); ++k) {
        SCOPED_TRACE(listadas[k].size());
        EXPECT_EQ(detalle[k].linea, static_cast<int32_t>(7 + k));
        EXPECT_TRUE(detalle[k].texto == listadas[k].substr(0, kTexto));
        EXPECT_EQ(detalle[k].textoCortado, listadas[k].size() > kTexto);
      }
    }
}

// Runs the set in both loops, each in a process of its own, with the key
// checks' sort budgets made small (they are counted whole under a sanitizer,
// touched or not); once file 004's `lineas` records of long lines are all
// listed, comprueba(program directory, the run's peak counted from its
// start).
void PicoEnAmbosRecorridos(const Archivos& archivos, size_t lineas, const std::string& traza,
                           const std::function<void(const std::string& prog, size_t pico)>& comprueba) {
  for (const OpcionesRecorrido& o : {LineaALinea(), EnBloques(2, 512 << 10)}) {
    SCOPED_TRACE(traza + (o.minimo == 0 ? "en bloques" : "línea a línea"));
    Corrida corrida("016", archivos, nullptr);
    EnProcesoPropio(300, [&] {
      ::setenv("ZEV_KEYCHECK_MEMORIA", "1048576", 1);
      const PicoMemoria memoria;
      const Foto f = corrida.Evalua(o, false);
      ASSERT_EQ(f.dichos.size(), 5u);
      ASSERT_EQ(f.dichos[3].detalle.size(), lineas);
      EXPECT_TRUE(f.dichos[3].detalle.back().textoCortado);
      comprueba(corrida.Programa(), memoria.Pico());
    });
  }
}

// Lines of a megabyte, each a record with a field error or with a wrong
// field count: the listing is written as its records are found and the
// report keeps a kilobyte of each, so the run's peak stays well below what
// the listing holds (a run that held it would hold it at least once more for
// the report), in both loops.
TEST(Recorrido, LineasLargasNoLlenanLaMemoria) {
  constexpr size_t kLinea = size_t{1} << 20;
  constexpr size_t kLineas = 48;
  for (const bool cantidad : {false, true}) {
    std::vector<std::string> v;
    for (size_t i = 0; i < kLineas; ++i) v.push_back(RegistroDeLargo(kLinea, cantidad, i));
    PicoEnAmbosRecorridos(
        Set016(v), kLineas, cantidad ? "cantidad, " : "campos, ", [&](const std::string& prog, size_t pico) {
          const uintmax_t listado =
              fs::file_size(fs::path(prog) / "Errores Encontrados" / "error_20600000005004202411.01.txt");
          EXPECT_GT(listado, kLineas * kLinea);
          EXPECT_LT(pico, listado / 2) << "bytes";
        });
  }
}

// Lines of a megabyte, each a record of a million fields, a wrong field
// count: the record loop keeps of each only the fields it can use, so the
// run's peak stays well below what one of them split whole would hold (a
// string a field), in both loops.
TEST(Recorrido, CamposDeMasNoLlenanLaMemoria) {
  constexpr size_t kLinea = size_t{1} << 20;
  constexpr size_t kLineas = 8;
  const size_t entera = kLinea * sizeof(std::string);
  PicoEnAmbosRecorridos(Set016(std::vector<std::string>(kLineas, std::string(kLinea - 1, '|'))), kLineas, "",
                        [&](const std::string&, size_t pico) { EXPECT_LT(pico, entera) << "bytes"; });
}

// A line of the limit's length whose CR LF is cut by the reads, the CR the
// last byte of one read and the LF the first of the next: it ends there as
// at any CR LF, whole, in both loops (the line-by-line reader reads 256 KiB
// at a time; the blocks are read here by sizes that divide it). With a
// limit one less, the same line is cut.
TEST(Recorrido, CrLfPartidoEnElLimite) {
  constexpr size_t kLectura = size_t{256} << 10;
  std::vector<std::string> v = Registros004(2500);
  size_t hasta = 0;  // where the long line begins: its CR at kLectura - 1
  size_t n = 0;
  while (hasta + v[n].size() + 2 + 150 <= kLectura - 1) hasta += v[n++].size() + 2;
  v.resize(n);
  const size_t maxima = kLectura - 1 - hasta;
  v.push_back(std::string(maxima, 'z'));
  v.push_back(Registros004(1)[0]);
  const Archivos archivos = Set016(v);
  ASSERT_EQ(archivos.at("20600000005004202411.01.txt").substr(kLectura - 2, 3), "z\r\n");
  for (const size_t limite : {maxima, maxima - 1}) {
    SCOPED_TRACE("límite " + std::to_string(limite));
    const Foto base = CompruebaIguales("016", archivos, nullptr, limite, {{2, 4096}, {3, 1 << 16}});
    const auto it = base.informes.find(test::Nativa("Errores Encontrados/error_20600000005004202411.01.txt"));
    ASSERT_NE(it, base.informes.end());
    const std::string linea = "Linea Nro " + std::to_string(n + 1) + ": ";
    EXPECT_EQ(it->second, limite == maxima
                              ? linea + std::string(maxima, 'z') + "\r\n"
                              : linea + std::string(kMuestraLinea, 'z') + " ... (línea de más de " +
                                    std::to_string(limite) + " caracteres, cortada)\r\n");
  }
}

// Source 018 names the business of the last record read: a line longer
// than the limit is no record, and names none.
TEST(Recorrido, LineasMasLargasQueElLimiteEn018) {
  const Prepara estructura =
      EstructuraPropia("ES018001", "3|CN00110num_ruc|VA01000raz_social|DE00151mto_retenido|ES018001");
  std::string t;
  for (int i = 0; i < 60; ++i)
    t += (i % 7 == 3 ? "20600000005|Larga " + std::to_string(i) + "|" + std::string(400, '1')
                     : "20600000005|Empresa " + std::to_string(i) + "|" + std::to_string(i) + ".50") +
         "\r\n";
  t += "20600000005|Ultima|" + std::string(400, '2');
  const Foto base = CompruebaIguales("018", Archivos{{"20600000005001202411.01.txt", t}}, estructura, 200);
  EXPECT_EQ(base.razonSocial, "Empresa 58");  // lines 60 and 61 are cut
}

}  // namespace
}  // namespace zev::test
