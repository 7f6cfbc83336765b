#include "tests/run/soporte_fuentes.h"

#include <filesystem>
#include <map>

#include "engine/campos.h"
#include "engine/parametros.h"
#include "engine/tablas.h"
#include "platform/codec.h"
#include "platform/comodin.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "run/reportes.h"

namespace fs = std::filesystem;

namespace zev::test {

const std::string kRucEjemplos = "20600000005";

void PrintTo(const Caso& c, std::ostream* os) { *os << c.fuente; }

namespace {

// The first `largo` characters of the message; the entry is trimmed, so a
// closing blank goes.
std::string Mensaje(const Error& e, size_t largo) {
  std::string m = e.mensaje;
  while (!m.empty() && m.back() == ' ') m.pop_back();
  return m.substr(0, largo);
}

}  // namespace

std::string LineaReporte(const Error& e) {
  return "Línea " + std::to_string(e.linea) + "-->" + std::string(34, ' ') + std::to_string(e.campo) +
         std::string(17, ' ') + Mensaje(e, 65);
}

std::string LineaReporteBF(const Error& e) {
  return "Línea " + std::to_string(e.linea) + "-->" + std::string(31, ' ') + "Campo " +
         std::to_string(e.campo) + std::string(17, ' ') + Mensaje(e, 152);
}

std::string Nombre(const Caso& c, int archivo) {
  static const char* const kActividades031[] = {"1C", "2D", "3C", "4D", "5P", "6Z", "7O", "8V"};
  if (c.fuente == "031")
    return "IQ" + std::string(kActividades031[archivo - 1]) + "_" + kRucEjemplos + ".txt";
  return kRucEjemplos + Cero(archivo, 3) + c.anho + c.mes + ".01.txt";
}

std::vector<std::string> Lineas(const std::string& ruta) {
  std::vector<std::string> v;
  LectorLineas lector(ruta);
  std::string l;
  while (lector.Leer(l)) v.push_back(l);
  return v;
}

void EjemploFuente::Ingresa(const Caso& c) {
  Fuente(c.fuente);
  sesion.sRucConcepto = c.rucConcepto;
  // The main window loads no catalogue for these.
  if (c.fuente == "028" || c.fuente == "032" || c.fuente == "033") return;
  DesempacaParametro(env, "005");
  std::vector<std::vector<std::string>> registros;
  {
    LectorItems lector(env.Ruta("TipoParametro.txt"));
    std::string item;
    while (lector.Leer(item)) registros.push_back(Split(item, "|"));
  }
  catalogo.Carga(registros);
  fs::remove(env.Ruta("TipoParametro.txt"));
  fs::remove(env.Ruta("tp.zip"));
}

void EjemploFuente::Lista(const Caso& c, const std::string& carpeta) {
  Datos("examples/" + carpeta, c.anho, c.mes);
  ASSERT_EQ(host.archivos.size(), c.archivos);
  const bool es031 = c.fuente == "031";
  const std::string patron =
      es031 ? "IQ??_" + kRucEjemplos + "*.txt" : kRucEjemplos + "???" + c.anho + c.mes + "*.txt";
  if (es031) {
    // The activity rule of the listing: an "IQ2D" file gives 2, an "IQ3C"
    // file 23 after it (3 alone). The files of transport, "IQ7O" and
    // "IQ8V", list only with an activity ticked.
    sesion.iOpcionBF = 0;
    for (const auto& a : host.archivos) {
      const std::string n = fs::path(a).filename().string();
      if (n.compare(2, 2, "2D") == 0) sesion.iOpcionBF = 2;
      if (n.compare(2, 2, "3C") == 0) sesion.iOpcionBF = sesion.iOpcionBF == 2 ? 23 : 3;
    }
    host.transporte = true;
  }
  for (size_t i = 0; i < c.archivos; ++i) {
    const std::string n = fs::path(host.archivos[i]).filename().string();
    EXPECT_EQ(n, Nombre(c, static_cast<int>(i) + 1));
    EXPECT_TRUE(CoincideComodin(n, patron)) << n;
    const std::string bytes = LeeArchivo(host.archivos[i]);
    ASSERT_GE(bytes.size(), 2u) << n;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << n;
    for (size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1))
      EXPECT_TRUE(p > 0 && bytes[p - 1] == '\r') << n << ": bare LF at byte " << p;
  }
}

void EjemploFuente::CompruebaConsistente(const Caso& c) {
  Ingresa(c);
  ASSERT_NO_FATAL_FAILURE(Lista(c, c.fuente));
  CapturaConstancias();
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  TomaConstancias();

  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Consistente);
  EXPECT_EQ(Ev().Estado().lTotalErrores, 0);
  for (const auto& l : Ev().Estado().Listnombre) ADD_FAILURE() << l;
  // The files and the summary; source "031" sends the set and its BF_
  // summary as one package.
  EXPECT_EQ(Ev().Estado().paquetes.size(), c.fuente == "031" ? 1u : c.archivos + 1);
  EXPECT_TRUE(Listado(prog / kErroresEncontrados).empty());

  // Every file has its constancia, under the name of its registration:
  // the RUC's own, or the source's where the file is registered by the
  // concept RUC ("028" always, "020" by the fallback of the run).
  ASSERT_EQ(constancias.size(), c.archivos);
  for (size_t i = 1; i <= c.archivos; ++i) {
    const std::string n = Nombre(c, static_cast<int>(i));
    ASSERT_EQ(constancias.count(n), 1u) << n;
    EXPECT_NE(constancias[n].find(c.razonSocial), std::string::npos) << n;
  }
  // The amount columns ("mto...") are totalled.
  if (!c.totales.empty()) {
    const std::string& ultima = constancias[Nombre(c, static_cast<int>(c.archivos))];
    EXPECT_NE(ultima.find(c.totales), std::string::npos) << ultima;
  }
}

void EjemploFuente::CompruebaErrores(const Caso& c) {
  Ingresa(c);
  ASSERT_NO_FATAL_FAILURE(Lista(c, c.fuente + "-errores"));
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();

  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Inconsistentes");
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Inconsistente);
  EXPECT_EQ(Ev().Estado().lTotalErrores, static_cast<int32_t>(c.errores.size()));
  EXPECT_TRUE(Ev().Estado().paquetes.empty());

  // The report lines: each file with errors, then its findings in order.
  std::vector<std::string> esperadas;
  for (size_t i = 1; i <= c.archivos; ++i) {
    const std::string n = Nombre(c, static_cast<int>(i));
    std::vector<std::string> lineas;
    std::vector<int> registros;  // faulty lines, in order, each once
    for (const Error& e : c.errores)
      if (e.archivo == static_cast<int>(i)) {
        lineas.push_back(c.fuente == "031" ? LineaReporteBF(e) : LineaReporte(e));
        if (registros.empty() || registros.back() != e.linea) registros.push_back(e.linea);
      }
    const std::string listado = prog / kErroresEncontrados + "/error_" + n;
    if (lineas.empty()) {
      EXPECT_FALSE(ExisteArchivo(listado)) << listado;
      continue;
    }
    esperadas.push_back(n + std::string(38, ' ') + "(Algunos errores)");
    esperadas.insert(esperadas.end(), lineas.begin(), lineas.end());
    esperadas.push_back("  ");
    // The error listing holds the faulty records as they stand in the file.
    const auto datos = Lineas(std::string(ZEV_SOURCE_DIR) + "/examples/" + c.fuente + "-errores/" + n);
    std::vector<std::string> faltan;
    for (int r : registros) faltan.push_back(datos.at(static_cast<size_t>(r) - 1));
    ASSERT_TRUE(ExisteArchivo(listado)) << listado;
    EXPECT_EQ(Lineas(listado), faltan) << listado;
  }
  EXPECT_EQ(Ev().Estado().Listnombre, esperadas);
}

void EjemploFuente::CompruebaEstructura(const Caso& c) {
  Fuente(c.fuente);
  TablasParametro tablas(env);
  std::map<std::string, std::vector<std::string>> estructuras;
  for (const auto& l : Lineas(std::string(ZEV_SOURCE_DIR) + "/params/RelacionEstruct.txt")) {
    const auto e = Split(Utf8ToCp1252(l));
    estructuras[e.back()] = e;
  }
  for (size_t i = 1; i <= c.archivos; ++i) {
    const std::string n = Nombre(c, static_cast<int>(i));
    SCOPED_TRACE(n);
    const auto& e = estructuras["ES" + c.fuente + Cero(static_cast<long>(i), 3)];
    ASSERT_GE(e.size(), 3u);
    ASSERT_EQ(e[0], std::to_string(e.size() - 2));
    ContextoCampo ctx{sesion, &tablas};
    int nLinea = 0;
    for (const auto& linea : Lineas(std::string(ZEV_SOURCE_DIR) + "/examples/" + c.fuente + "/" + n)) {
      ++nLinea;
      auto campos = Split(linea);
      if (c.fuente == "020") {  // records close with "|"
        ASSERT_EQ(campos.back(), "") << "line " << nLinea;
        campos.pop_back();
      }
      ASSERT_EQ(campos.size(), e.size() - 2) << "line " << nLinea;
      for (size_t k = 0; k < campos.size(); ++k) {
        ctx.iPrimerCampo = k == 0 ? 1 : 0;
        EXPECT_EQ(ValidaCampo(ctx, FormatoCampo::Analiza(e[k + 1]), Trim(campos[k])), 0)
            << "line " << nLinea << " field " << k + 1 << " " << e[k + 1] << " = " << campos[k];
      }
    }
  }
  EXPECT_TRUE(ui.cajas.empty());
}

std::string NombrePrueba(const ::testing::TestParamInfo<Caso>& info) { return "Fuente" + info.param.fuente; }

TEST_P(Fuentes, ConsistentSetIsConsistentAndPackaged) { CompruebaConsistente(GetParam()); }

TEST_P(Fuentes, ErrorSetShowsTheValidatorMessages) { CompruebaErrores(GetParam()); }

// The engine does not run the structure checks for these sources, but a
// good record must pass them too: the structures describe the files.
TEST_P(Fuentes, ConsistentRecordsPassTheirStructure) { CompruebaEstructura(GetParam()); }

}  // namespace zev::test
