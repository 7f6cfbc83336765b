// Whole evaluation runs on the example sets, every report compared with the
// expected files of tests/run/<case>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/campos.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "run/reportes.h"
#include "tests/run/soporte_run.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

bool Termina(const std::string& s, const std::string& fin) {
  return s.size() >= fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

std::vector<std::string> Con(const std::vector<std::string>& v, const std::string& fin) {
  std::vector<std::string> r;
  for (const auto& s : v)
    if (Termina(s, fin)) r.push_back(s);
  return r;
}

class Ejecucion : public EntornoEjecucion {
 protected:
  // Runs and checks the data files were left as they were.
  void Evalua() {
    std::map<std::string, std::string> antes;
    for (const auto& a : host.archivos)
      if (ExisteArchivo(a)) antes[a] = LeeArchivo(a);
    Ev().cmdsiguiente_Click();
    for (const auto& [ruta, bytes] : antes)
      if (ExisteArchivo(ruta)) {
        EXPECT_TRUE(LeeArchivo(ruta) == bytes) << ruta << " was changed";
      }
    EXPECT_FALSE(host.enCurso);
    EXPECT_FALSE(Ev().EnCurso());
  }

  std::vector<std::string> Nombres() const {
    std::vector<std::string> v;
    for (const auto& a : host.archivos) v.push_back(fs::path(a).filename().string());
    return v;
  }

  std::vector<std::string> Carpeta(const char* relativo) { return Listado(prog / relativo); }

  // The constancia of inconsistent information as the run wrote it, from
  // the run's final state.
  std::string Inconsistente() {
    const std::string ruta = trabajo / "inconsistente.txt";
    EscribeConstanciaInconsistente(ruta, DatosConstancia{sesion, Ev().Estado(), reloj, host.anho, host.mes});
    return LeeArchivo(ruta);
  }

  // Every package of the origin holds exactly the file its name says, and
  // no plain zip is left.
  void CompruebaPaquetes(const std::vector<std::string>& nombres, const std::string& caso) {
    const auto zips = Con(Listado(datos.Ruta()), ".zip");
    EXPECT_EQ(zips.size(), nombres.size() + 1);
    for (const auto& n : nombres) {
      const std::string digest = Sha1sum(datos / n);
      const std::string paquete = digest + n.substr(0, n.size() - 7) + ".zip";
      ASSERT_TRUE(ExisteArchivo(datos / paquete)) << paquete;
      const auto entradas = AbrePaquete(datos / paquete);
      ASSERT_EQ(entradas.size(), 1u);
      EXPECT_EQ(entradas.begin()->first, n);
      EXPECT_TRUE(entradas.begin()->second == LeeArchivo(datos / n));
      EXPECT_FALSE(ExisteArchivo(datos / (digest + ".zip")));
    }
    // The summary package: the one left.
    const std::string sumario = sesion.sRucUsuario + "RepSum.txt";
    EXPECT_FALSE(ExisteArchivo(datos / sumario));
    const std::string prefijoSumario = sesion.sRucUsuario + "Rep.zip";
    const auto sumarios = Con(zips, prefijoSumario);
    ASSERT_EQ(sumarios.size(), 1u);
    const auto entradas = AbrePaquete(datos / sumarios[0]);
    ASSERT_EQ(entradas.count(sumario), 1u);
    CompruebaEsperado(caso, sumario, entradas.at(sumario));
    EscribeArchivo(trabajo / sumario, entradas.at(sumario));
    EXPECT_EQ(sumarios[0], Sha1sum(trabajo / sumario) + prefijoSumario);
  }
};

TEST_F(Ejecucion, Set016IsConsistentAndPackaged) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  CapturaConstancias();
  ui.Espera(vbOK);
  Evalua();

  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  EXPECT_EQ(ui.cajas[0].botones, vbInformation);
  EXPECT_EQ(host.titulo, "ZEV-Programa Validador de Vanto-Copiando archivos válidos...");
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Consistente);
  EXPECT_EQ(sesion.iInconsistente, 0);
  EXPECT_EQ(Ev().Estado().lTotalErrores, 0);
  EXPECT_TRUE(Ev().Estado().Listnombre.empty());
  EXPECT_EQ(host.llamadas.front(), "Ejecutando(1)");
  EXPECT_EQ(host.llamadas.back(), "Ejecutando(0)");
  for (const char* p : {"Progreso(%)", "Progreso(25%)", "Progreso(50%)", "Progreso(75%)", "Progreso(100%)"})
    EXPECT_NE(std::find(host.llamadas.begin(), host.llamadas.end(), p), host.llamadas.end()) << p;

  // Text constancias (captured before they become PDF), then the PDFs.
  ASSERT_EQ(constancias.size(), 5u);
  for (const auto& [nombre, texto] : constancias) CompruebaEsperado("016", "Reportes_Correctos/" + nombre, texto);
  const auto correctos = Carpeta(kReportesCorrectos);
  ASSERT_EQ(correctos.size(), 5u);
  for (const auto& n : correctos) {
    EXPECT_TRUE(Termina(n, ".txt.pdf")) << n;
    std::string salida;
    EXPECT_EQ(Ejecuta("qpdf --check '" + prog / kReportesCorrectos + "/" + n + "'", &salida), 0) << salida;
    CompruebaEsperado("016", "Reportes_Correctos/" + n, LeeArchivo(prog / kReportesCorrectos + "/" + n));
  }
  EXPECT_TRUE(Carpeta(kErroresEncontrados).empty());
  EXPECT_TRUE(Carpeta(kReportesErrados).empty());

  CompruebaPaquetes(Nombres(), "016");
  EXPECT_EQ(Ev().Estado().paquetes.size(), 6u);
  // Nothing of the parameter sets is left in the program directory.
  for (const char* n : {"tp.zip", "RelacionModelos.txt", "RelacionEstruct.txt", "DuplicadoIR.txt"})
    EXPECT_FALSE(ExisteArchivo(prog / n)) << n;
}

TEST_F(Ejecucion, Set016ErroresListsEveryError) {
  Fuente("016");
  Datos("examples/016-errores", "2024", "11");
  ui.Espera(vbOK);
  Evalua();

  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Inconsistentes");
  EXPECT_EQ(ui.cajas[0].botones, vbCritical);
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Inconsistente);
  EXPECT_EQ(sesion.iInconsistente, 1);
  EXPECT_EQ(host.form2, (std::vector<std::string>{prog / "Resumen Archivos/Reportes_Correctos/",
                                                   prog / "Errores Encontrados/",
                                                   prog / "Resumen Archivos/Reportes_Errados/"}));
  EXPECT_FALSE(host.terminado);

  const auto errores = Carpeta(kErroresEncontrados);
  EXPECT_EQ(errores.size(), 6u);  // five listings and the declarations without goods
  for (const auto& n : errores) CompruebaEsperado("016-errores", "Errores_Encontrados/" + n, LeeArchivo(prog / kErroresEncontrados + "/" + n));
  CompruebaEsperado("016-errores", "Tablas_Levantadas_error.txt", Inconsistente());
  EXPECT_EQ(Carpeta(kReportesErrados), std::vector<std::string>{"Tablas_Levantadas_error.pdf"});
  CompruebaEsperado("016-errores", "Tablas_Levantadas_error.pdf",
                    LeeArchivo(prog / kReportesErrados + "/Tablas_Levantadas_error.pdf"));
  EXPECT_TRUE(Carpeta(kReportesCorrectos).empty());
  // No package, no summary left in the origin.
  EXPECT_TRUE(Con(Listado(datos.Ruta()), ".zip").empty());
  EXPECT_FALSE(ExisteArchivo(datos / "20600000005RepSum.txt"));
  EXPECT_TRUE(Ev().Estado().paquetes.empty());
}

// The duplicate and integrity checks of a test: one file "has" duplicates.
class VerificacionesDoble : public VerificacionesClave {
 public:
  explicit VerificacionesDoble(std::string prog) : prog_(std::move(prog)) {}
  std::string conDuplicados;  // file name
  std::function<void()> alVerificar;
  std::vector<std::string> verificados;
  std::string VerificaDuplicados(const std::string& n, const std::string& sfuente, const std::string&) override {
    verificados.push_back(n + "|" + sfuente);
    if (alVerificar) alVerificar();
    if (n != conDuplicados) return {};
    EscribeArchivo(prog_ + "/Errores Encontrados/duplic_" + n.substr(0, n.size() - 4) + "err", "x\r\n");
    return "20600000005" + n.substr(11, 3) + std::string(34, ' ') + "Presenta duplicados \r";
  }
  std::string VerificaDuplicadosCOA(const std::string&) override { return {}; }
  void ValidaIntegridad(const std::string&, const std::string&, const std::string&, const std::string&,
                        std::array<std::string, 9>&) override {}

 private:
  std::string prog_;
};

TEST_F(Ejecucion, ReRunAfterAnInconsistentRunBuildsItsPackages) {
  Fuente("016");
  Datos("examples/016-errores", "2024", "11");
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(sesion.iInconsistente, 1);

  Datos("examples/016", "2024", "11");
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 2u);
  EXPECT_EQ(ui.cajas[1].titulo, "Archivos Consistentes");
  EXPECT_EQ(sesion.iInconsistente, 0);
  EXPECT_TRUE(Ev().Estado().Listnombre.empty());
  EXPECT_EQ(Con(Listado(datos.Ruta()), ".zip").size(), 6u);
  EXPECT_TRUE(Carpeta(kErroresEncontrados).empty());
  EXPECT_TRUE(Carpeta(kReportesErrados).empty());
  EXPECT_EQ(Carpeta(kReportesCorrectos).size(), 5u);
}

TEST_F(Ejecucion, Set018ConsistentSummaryHoldsTheAmounts) {
  Fuente("018");
  Datos("examples/018", "2009", "04");
  CapturaConstancias();
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  ASSERT_EQ(constancias.size(), 2u);
  for (const auto& [nombre, texto] : constancias) CompruebaEsperado("018", "Reportes_Correctos/" + nombre, texto);
  CompruebaPaquetes(Nombres(), "018");
}

TEST_F(Ejecucion, DuplicatesOfTheLastFileArePointedTo) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  VerificacionesDoble dobles(prog.Ruta());
  dobles.conDuplicados = "20600000005005202411.01.txt";
  Ev().UsaVerificaciones(&dobles);
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Inconsistentes");
  EXPECT_EQ(dobles.verificados.size(), 5u);
  EXPECT_EQ(dobles.verificados[0], "20600000005001202411.01.txt|1");
  CompruebaEsperado("016-duplicados", "Tablas_Levantadas_error.txt", Inconsistente());
  EXPECT_EQ(sesion.iInconsistente, 1);
}

TEST_F(Ejecucion, EmptyListStartsNoRun) {
  Fuente("016");
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Advertencia");
  EXPECT_TRUE(host.llamadas.empty());
  EXPECT_FALSE(ExisteDirectorio(prog / kErroresEncontrados));
}

TEST_F(Ejecucion, TenthFileStopsTheRunBeforeAnything) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  for (int k = 6; k <= 10; ++k) host.archivos.push_back(datos / ("20600000005" + Cero(k, 3) + "202411.01.txt"));
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Demasiados archivos");
  EXPECT_NE(ui.cajas[0].texto.find("10"), std::string::npos);
  EXPECT_EQ(ui.cajas[0].texto.find("lineas en blanco"), std::string::npos);
  EXPECT_TRUE(host.llamadas.empty());
  EXPECT_FALSE(ExisteDirectorio(prog / kErroresEncontrados));
  EXPECT_TRUE(Con(Listado(datos.Ruta()), ".zip").empty());
}

TEST_F(Ejecucion, PressDuringARunStartsNoSecondRun) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  int anidadas = 0;
  host.alSeleccionar = [&](int i) {
    if (i != 2) return;
    ++anidadas;
    Ev().cmdsiguiente_Click();
  };
  ui.Espera(vbOK);
  Evalua();
  EXPECT_EQ(anidadas, 1);
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(std::count(host.llamadas.begin(), host.llamadas.end(), "Ejecutando(1)"), 1);
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Consistente);
}

TEST_F(Ejecucion, BlankInTheOriginEndsTheRunBeforeAnyFolder) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  host.origen = datos.Ruta() + "/con blanco";
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Directorio Origen");
  EXPECT_FALSE(ExisteDirectorio(prog / kErroresEncontrados));
}

TEST_F(Ejecucion, FuturePeriodIsRefusedAndEarlierConstanciasGo) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  const std::string futuro = datos / "20600000005002202501.01.txt";
  fs::copy_file(host.archivos[1], futuro);
  host.archivos = {host.archivos[0], futuro};
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Nombre erróneo del archivo a evaluar");
  EXPECT_EQ(ui.cajas[0].texto,
            "El periodo ingresado en el nombre del archivo es erróneo, verificar de la posición 15 a 20 en el "
            "nombre del archivo");
  EXPECT_EQ(ui.cajas[0].botones, vbExclamation);
  EXPECT_TRUE(Carpeta(kReportesCorrectos).empty());
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Detenida);
  EXPECT_EQ(host.llamadas.back(), "Ejecutando(0)");
}

TEST_F(Ejecucion, UnregisteredRucEndsTheRun) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  const std::string ajeno = datos / "20100000001001202411.01.txt";
  fs::copy_file(host.archivos[0], ajeno);
  host.archivos = {ajeno};
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Concepto incorrecto");
  EXPECT_EQ(ui.cajas[0].botones, vbCritical);
  EXPECT_FALSE(ExisteArchivo(prog / "RelacionModelos.txt"));
  EXPECT_FALSE(ExisteArchivo(prog / "tp.zip"));
}

TEST_F(Ejecucion, MissingDataFileReachesTheHandlerWithLineAndField) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  host.alSeleccionar = [&](int i) {
    if (i == 1) fs::remove(host.archivos[1]);
  };
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, DescripcionErrorVB(53));
  EXPECT_EQ(ui.cajas[0].titulo, "ADVERTENCIA!Linea: 9Campo: 12");  // file 1: 8 lines of 12 fields
  EXPECT_EQ(ui.cajas[0].botones, vbExclamation);
  EXPECT_NE(std::find(host.llamadas.begin(), host.llamadas.end(), "OcultaProgreso"), host.llamadas.end());
  EXPECT_FALSE(host.terminado);  // file 1's constancia is there
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Error);
  EXPECT_EQ(host.llamadas.back(), "Ejecutando(0)");
}

TEST_F(Ejecucion, UnwritableReportFolderEndsTheProgramWhenNoReportIsLeft) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  host.alSeleccionar = [&](int i) {
    if (i != 0) return;
    fs::remove_all(prog / kReportesCorrectos);
    EscribeArchivo(prog / kReportesCorrectos, "no es carpeta");
  };
  ui.Espera(vbOK);
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 2u);
  EXPECT_EQ(ui.cajas[0].titulo.substr(0, 19), "ADVERTENCIA!Linea: ");
  EXPECT_EQ(ui.cajas[1].texto, "Los archivos evaluados no cumplen \rcon el formato ");
  EXPECT_EQ(ui.cajas[1].titulo, "Error de Definición");
  EXPECT_TRUE(host.terminado);
}

TEST_F(Ejecucion, SubscriptErrorShowsItsOwnTextWhenItHasOne) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  VerificacionesDoble dobles(prog.Ruta());
  dobles.alVerificar = [] { throw RuntimeError(9, "Tabla DuplicadoIR.txt: el elemento 11 no existe"); };
  Ev().UsaVerificaciones(&dobles);
  ui.Espera(vbOK);
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 2u);  // then no report is left: the program ends
  EXPECT_TRUE(host.terminado);
  EXPECT_EQ(ui.cajas[0].texto, "Tabla DuplicadoIR.txt: el elemento 11 no existe");
  EXPECT_EQ(ui.cajas[0].titulo, "ADVERTENCIA!!");
}

TEST_F(Ejecucion, BlankLineOf018ShowsTheBlankLinesText) {
  Fuente("018");
  Datos("examples/018", "2009", "04");
  EscribeArchivo(host.archivos[1], "\r\n" + LeeArchivo(host.archivos[1]));
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, "El contenido del archivo no debe presentar lineas en blanco");
  EXPECT_EQ(ui.cajas[0].titulo, "ADVERTENCIA!!");
}

// A source-020 validator that flags field 3 of line 2 and records its calls.
std::vector<std::string> llamadas020;
std::string Valida020(ContextoValidador&, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                      std::vector<std::string>& aCampos) {
  llamadas020.push_back(std::to_string(nArchivo) + "/" + std::to_string(nLinea) + "/" + std::to_string(nCampo) +
                        "/" + aCampos[static_cast<size_t>(nCampo) - 1]);
  if (nLinea == 2 && nCampo == 3) return "ErrOnp|01|2|3|Campo tres inválido. Valor : " + aCampos[2];
  return {};
}

TEST_F(Ejecucion, DedicatedValidatorGetsEveryFieldAndItsLineIsListed) {
  Fuente("020");
  sesion.sRucConcepto = "99999999994";  // registered through the concept RUC
  std::string registro;
  for (int k = 1; k <= 20; ++k) registro += "v" + std::to_string(k) + "|";
  const std::string nombre = "20600000005001202411.01.txt";
  EscribeArchivo(datos / nombre, registro + "\r\n" + registro + "\r\n");
  host.archivos = {datos / nombre};
  host.origen = datos.Ruta();
  host.anho = "2024";
  host.mes = "11";
  TablaValidadores tabla = ValidadoresPorDefecto();
  tabla.porFuente = {{"020", Valida020}};
  Ev().UsaValidadores(&tabla);
  llamadas020.clear();
  ui.Espera(vbOK);
  Evalua();

  ASSERT_EQ(llamadas020.size(), 40u);  // the part after the closing "|" is not validated
  EXPECT_EQ(llamadas020.front(), "1/1/1/v1");
  EXPECT_EQ(llamadas020.back(), "1/2/20/v20");
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Inconsistentes");
  EXPECT_EQ(Ev().Estado().Listnombre,
            (std::vector<std::string>{nombre + std::string(38, ' ') + "(Algunos errores)",
                                      "Línea 2-->" + std::string(34, ' ') + "3" + std::string(17, ' ') +
                                          "Campo tres inválido. Valor : v3",
                                      "  "}));
  EXPECT_EQ(LeeArchivo(prog / kErroresEncontrados + "/error_" + nombre), registro + "\r\n");
  EXPECT_EQ(Ev().Estado().sFuenteRazonSocial, "Registro Previsional de Asegurados");
}

}  // namespace
}  // namespace zev::test
