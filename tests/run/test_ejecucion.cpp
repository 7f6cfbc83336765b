// Whole evaluation runs on the example sets, every report compared with the
// expected files of tests/run/<case>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <new>

#include "engine/campos.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "run/reportes.h"
#include "tests/run/soporte_run.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

std::vector<std::string> Con(const std::vector<std::string>& v, const std::string& fin) {
  std::vector<std::string> r;
  for (const auto& s : v)
    if (s.ends_with(fin)) r.push_back(s);
  return r;
}

// Hidden files left in a folder.
std::vector<std::string> Ocultos(const std::string& carpeta) {
  std::vector<std::string> v;
  for (const auto& n : Listado(carpeta))
    if (n[0] == '.') v.push_back(n);
  return v;
}

class Ejecucion : public EntornoEjecucion {
 protected:
  // Runs and checks the data files were left as they were.
  void Evalua() {
    std::map<std::string, std::string> antes;
    for (const auto& a : host.archivos)
      if (ExisteArchivo(a)) antes[a] = LeeArchivo(a);
    Ev().cmdsiguiente_Click();
    TomaConstancias();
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

  // The data file `nombre` holding `bytes`, the only one listed, period
  // 2024-11.
  void UnArchivo(const std::string& nombre, const std::string& bytes) {
    EscribeArchivo(datos / nombre, bytes);
    host.archivos = {datos / nombre};
    host.origen = datos.Ruta();
    host.anho = "2024";
    host.mes = "11";
  }

  // A run that must end consistent; its text constancias (n of them) match
  // those of tests/run/<caso>/Reportes_Correctos.
  void EvaluaConsistente(const std::string& caso, size_t n) {
    CapturaConstancias();
    ui.Espera(vbOK);
    Evalua();
    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
    ASSERT_EQ(constancias.size(), n);
    for (const auto& [nombre, texto] : constancias) CompruebaEsperado(caso, "Reportes_Correctos/" + nombre, texto);
  }

  // Source 020, registered through the concept RUC, checked by `v`.
  void Fuente020(Validador4 v) {
    Fuente("020");
    sesion.sRucConcepto = "99999999994";
    tabla = ValidadoresPorDefecto();
    tabla.porFuente = {{"020", v}};
    Ev().UsaValidadores(&tabla);
  }
  TablaValidadores tabla;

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
  ZEV_EXIGE_SHELL();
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
    EXPECT_TRUE(n.ends_with(".txt.pdf")) << n;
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
  ASSERT_NO_FATAL_FAILURE(EvaluaConsistente("018", 2));
  CompruebaPaquetes(Nombres(), "018");
}

// The summary is packed from the bytes the run wrote: another program that
// writes a file under its name while the run goes on changes that file, not
// the package; the run's own summary takes the name at the set's end and
// goes once packed.
TEST_F(Ejecucion, SummaryChangedByAnotherProgramIsPackedAsWritten) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  const std::string sumario = datos / "20600000005RepSum.txt";
  auto paqueteDelSumario = [&] {
    for (const auto& z : Con(Listado(datos.Ruta()), "Rep.zip")) {
      const auto entradas = AbrePaquete(datos / z);
      return entradas.count("20600000005RepSum.txt") != 0 ? entradas.at("20600000005RepSum.txt") : std::string();
    }
    return std::string();
  };
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  const std::string escrito = paqueteDelSumario();
  ASSERT_NE(escrito.find("Total de lineas en archivo: "), std::string::npos) << escrito;
  for (const auto& z : Con(Listado(datos.Ruta()), ".zip")) fs::remove(datos / z);

  host.alSeleccionar = [&](int i) {
    if (i != 3) return;
    EXPECT_FALSE(ExisteArchivo(sumario));  // not named before the set is done
    EscribeArchivo(sumario, "XTotal de lineas en archivo: ajeno = 1\r\n");
  };
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  host.alSeleccionar = nullptr;
  ASSERT_EQ(ui.cajas.size(), 2u);
  EXPECT_EQ(ui.cajas[1].titulo, "Archivos Consistentes");
  EXPECT_TRUE(paqueteDelSumario() == escrito);
  EXPECT_FALSE(ExisteArchivo(sumario));
}

TEST_F(Ejecucion, FileListedFromASubdirectoryIsPackagedIntoTheOrigin) {
  Fuente("018");
  Datos("examples/018", "2009", "04");
  const std::string movido = fs::path(host.archivos[1]).filename().string();
  const std::string ruta = datos / ("sub/" + movido);
  fs::create_directories(datos / "sub");
  fs::rename(host.archivos[1], ruta);
  host.archivos[1] = ruta;
  ASSERT_NO_FATAL_FAILURE(EvaluaConsistente("018", 2));
  const std::string paquete = Sha1sum(ruta) + movido.substr(0, movido.size() - 7) + ".zip";
  ASSERT_TRUE(ExisteArchivo(datos / paquete)) << paquete;
  const auto entradas = AbrePaquete(datos / paquete);
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas.begin()->first, movido);
  EXPECT_TRUE(entradas.begin()->second == LeeArchivo(ruta));
  EXPECT_EQ(Con(Listado(datos.Ruta()), ".zip").size(), 3u);  // two files and the summary
}

TEST_F(Ejecucion, SetListedFromASubdirectoryGetsItsKeyChecksAndPackages) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  fs::create_directories(datos / "sub");
  for (auto& a : host.archivos) {
    const std::string ruta = datos / ("sub/" + fs::path(a).filename().string());
    fs::rename(a, ruta);
    a = ruta;
  }
  ASSERT_NO_FATAL_FAILURE(EvaluaConsistente("016", 5));
  EXPECT_EQ(Con(Listado(datos.Ruta()), ".zip").size(), 6u);  // five files and the summary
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

#ifndef _WIN32
// A pipe left in a report folder, which the run empties at its start: it is
// never removed (another program may read it), and the run stops with a
// message naming it, before any file is evaluated; its reports would
// otherwise be judged beside it.
TEST_F(Ejecucion, PipeInAReportFolderIsNeverRemoved) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  for (const char* carpeta : {kErroresEncontrados, kReportesCorrectos, kReportesErrados, kResumenArchivos}) {
    SCOPED_TRACE(carpeta);
    ASSERT_TRUE(fs::create_directories(prog / carpeta) || fs::is_directory(prog / carpeta));
    const std::string tubo = prog / carpeta + "/" + Nombres()[0];
    ASSERT_EQ(::mkfifo(tubo.c_str(), 0644), 0);
    EscribeArchivo(prog / carpeta + "/anterior.txt", "x");
    ui.cajas.clear();
    ui.Espera(vbOK);
    host.llamadas.clear();
    Evalua();
    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_NE(ui.cajas[0].texto.find("'" + tubo + "' no es un archivo"), std::string::npos)
        << ui.cajas[0].texto;
    EXPECT_FALSE(host.terminado);
    EXPECT_EQ(std::count_if(host.llamadas.begin(), host.llamadas.end(),
                            [](const std::string& l) { return l.rfind("SeleccionaArchivo", 0) == 0; }),
              0);
    struct stat st {};
    ASSERT_EQ(::lstat(tubo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::unlink(tubo.c_str()), 0);
  }
}
#else
ZEV_SOLO_POSIX_F(Ejecucion, PipeInAReportFolderIsNeverRemoved, "FIFOs, sockets and devices in a folder")
#endif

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

TEST_F(Ejecucion, HandlerMessageByErrorNumber) {
  struct Caso {
    RuntimeError error;
    std::string texto, titulo;
    bool revisaCarpetas;  // a file or device failure skips the folders' check
  };
  const std::string enLinea = "ADVERTENCIA!Linea: 9Campo: 12";  // end of file 1: 8 lines of 12 fields
  const Caso casos[] = {
      {RuntimeError(70), DescripcionErrorVB(70), "ADVERTENCIA!!", false},
      {RuntimeError(70, "No se puede escribir el PDF"), "No se puede escribir el PDF", "ADVERTENCIA!!", false},
      {RuntimeError(9), "El contenido del archivo no debe presentar lineas en blanco", "ADVERTENCIA!!", true},
      {RuntimeError(13), DescripcionErrorVB(13), enLinea, true},
      {RuntimeError(61, "Disco lleno al escribir X"), "Disco lleno al escribir X", enLinea, false},
      {RuntimeError(75, "No se pudo escribir X: Permiso denegado."), "No se pudo escribir X: Permiso denegado.",
       enLinea, false},
      {RuntimeError(57), DescripcionErrorVB(57), enLinea, false},
      {RuntimeError(53), DescripcionErrorVB(53), enLinea, true},
      // The machine's memory: the zip made in memory that could not be written.
      {RuntimeError(7), DescripcionErrorVB(7), enLinea, false},
      {RuntimeError(7, "No se pudo crear el archivo comprimido en memoria: Memoria insuficiente."),
       "No se pudo crear el archivo comprimido en memoria: Memoria insuficiente.", enLinea, false},
  };
  Fuente("016");
  Datos("examples/016", "2024", "11");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.error.Number());
    VerificacionesDoble dobles(prog.Ruta());
    dobles.alVerificar = [&] { throw c.error; };
    ev.reset();
    Ev().UsaVerificaciones(&dobles);
    ui.cajas.clear();
    host.llamadas.clear();
    host.terminado = false;
    ui.Espera(vbOK);
    if (c.revisaCarpetas) ui.Espera(vbOK);
    Evalua();
    ASSERT_EQ(ui.cajas.size(), c.revisaCarpetas ? 2u : 1u);
    EXPECT_EQ(ui.cajas[0].texto, c.texto);
    EXPECT_EQ(ui.cajas[0].titulo, c.titulo);
    EXPECT_EQ(ui.cajas[0].botones, vbExclamation);
    EXPECT_NE(std::find(host.llamadas.begin(), host.llamadas.end(), "OcultaProgreso"), host.llamadas.end());
    EXPECT_EQ(host.terminado, c.revisaCarpetas);
    if (!c.revisaCarpetas) continue;
    // Nothing was written yet, so the final check ends the program.
    EXPECT_EQ(ui.cajas[1].texto, "Los archivos evaluados no cumplen \rcon el formato ");
    EXPECT_EQ(ui.cajas[1].titulo, "Error de Definición");
    EXPECT_EQ(ui.cajas[1].botones, vbExclamation);
  }
}

// Memory that runs out anywhere in the run is the machine's: its box, and
// no folders' check that would blame the data and end the program.
TEST_F(Ejecucion, MemoryThatRunsOutIsNoErrorOfDefinition) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  VerificacionesDoble dobles(prog.Ruta());
  dobles.alVerificar = [] { throw std::bad_alloc(); };
  Ev().UsaVerificaciones(&dobles);
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].texto, DescripcionErrorVB(7));
  EXPECT_FALSE(host.terminado);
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
  Fuente020(Valida020);
  std::string registro;
  for (int k = 1; k <= 20; ++k) registro += "v" + std::to_string(k) + "|";
  const std::string nombre = "20600000005001202411.01.txt";
  UnArchivo(nombre, registro + "\r\n" + registro + "\r\n");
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
  EXPECT_EQ(Ev().Estado().sFuenteRazonSocial, "Empresa de Prueba Uno SAC");
}

// A source-020 validator that flags every field of the given numbers.
int camposConError = 0;  // fields 1..n of every line fail
long llamadasLimite = 0;
std::string Valida020Limite(ContextoValidador&, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                            std::vector<std::string>&) {
  ++llamadasLimite;
  if (nCampo > camposConError) return {};
  return "ErrOnp|0" + std::to_string(nArchivo) + "|" + std::to_string(nLinea) + "|" + std::to_string(nCampo) +
         "|Falla";
}

TEST_F(Ejecucion, ErrorLimitsCutTheFileShortBeforeItsEndCalls) {
  std::string correcto;
  for (int k = 1; k <= 20; ++k) correcto += "v" + std::to_string(k) + "|";
  struct Caso {
    const char* caso;
    int campos;             // faulty fields per line
    std::string linea;      // every line of the file
    long llamadas;          // validator calls made
    size_t listnombre;      // lines of the file in the result list
    size_t listado;         // lines of its error listing
  };
  const Caso casos[] = {
      // 1000 faulty records listed: line 1001 is not validated.
      {"records", 1, correcto, 1000L * 20, 1000 + 2, 1000},
      // More than 1000 entries: 51 lines of 20 make 1020, line 52 stops.
      {"entries", 20, correcto, 51L * 20, 1020 + 2, 51},
      // 1000 records with a wrong field count.
      {"count", 0, "a|b", 0, 2, 1000},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ev.reset();
    Fuente020(Valida020Limite);
    const std::string nombre = "20600000005001202411.01.txt";
    std::string datosArchivo;
    for (int k = 0; k < 1200; ++k) datosArchivo += c.linea + "\r\n";
    UnArchivo(nombre, datosArchivo);
    VerificacionesDoble dobles(prog.Ruta());
    Ev().UsaVerificaciones(&dobles);
    camposConError = c.campos;
    llamadasLimite = 0;
    ui.cajas.clear();
    ui.Espera(vbOK);
    ui.Espera(vbOK);
    Evalua();
    ASSERT_EQ(ui.cajas.size(), 2u);
    EXPECT_EQ(ui.cajas[0].texto, "Archivos Superaron los 1000 Registros con error\rSe detendrá la validación para "
                                 "\rel archivo : " + nombre);
    EXPECT_EQ(ui.cajas[0].titulo, "Información");
    EXPECT_EQ(ui.cajas[0].botones, vbInformation);
    EXPECT_EQ(ui.cajas[1].titulo, "Archivos Inconsistentes");
    EXPECT_EQ(llamadasLimite, c.llamadas);
    EXPECT_TRUE(dobles.verificados.empty());  // no duplicate check for a file cut short
    EXPECT_EQ(Ev().Estado().Listnombre.size(), c.listnombre);
    EXPECT_EQ(Split(LeeArchivo(prog / kErroresEncontrados + "/error_" + nombre), "\r\n").size(), c.listado + 1);
  }
}

// Source 031: what the validator was handed on the first field of each line.
struct LlamadaBF {
  int16_t nArchivo;
  int32_t nLinea;
  std::string sRelacionado;
  int16_t iValorInicialBF, iContadorBF, iOpcionBF;
  size_t contexto;  // rows the run's validator context held
};
std::vector<LlamadaBF> llamadasBF;
std::string errorBF;  // "archivo/linea/campo" the validator flags

std::string ValidaBF(ContextoValidador& ctx, int16_t nArchivo, int32_t nLinea, int16_t nCampo,
                     std::vector<std::string>& aCampos, std::string& sRelacionado, int16_t& iValorInicialBF,
                     int16_t& iContadorBF) {
  if (nCampo == 1) {
    llamadasBF.push_back({nArchivo, nLinea, sRelacionado, iValorInicialBF, iContadorBF, ctx.sesion.iOpcionBF,
                          ctx.aParametro.size()});
    ctx.aParametro.push_back(aCampos[0]);
    ++iContadorBF;
  }
  if (errorBF == std::to_string(nArchivo) + "/" + std::to_string(nLinea) + "/" + std::to_string(nCampo))
    return "ErrBF|0" + std::to_string(nArchivo) + "|" + std::to_string(nLinea) + "|" + std::to_string(nCampo) +
           "|Valor no permitido: " + aCampos[static_cast<size_t>(nCampo) - 1];
  return {};
}

class Ejecucion031 : public Ejecucion {
 protected:
  static constexpr const char* kIQ1 = "IQ1C_20600000005.txt";
  static constexpr const char* kIQ2 = "IQ2D_20600000005.txt";
  static constexpr const char* kBF = "BF_20600000005_15122024_090507.C01";

  void SetUp() override {
    Ejecucion::SetUp();
    if (IsSkipped()) return;
    Fuente("031");
    sesion.sRucConcepto = "99999999993";
    sesion.iOpcionBF = 2;
    EscribeConjunto();
    sesion.sDirOrigen = datos.Ruta();
    sesion.sPeriodo = "202411";
    tabla = ValidadoresPorDefecto();
    tabla.bf = ValidaBF;
    Ev().UsaValidadores(&tabla);
    llamadasBF.clear();
    errorBF.clear();
    // The BF_ summary as it stands when the last file is done.
    host.alEstado = [this](const std::string& t) {
      if (t.rfind("Termin", 0) == 0 && ExisteArchivo(datos / kBF)) resumenBF = LeeArchivo(datos / kBF);
    };
  }

  // Activity 1: products; activity 2: components of products F007 and F002.
  void EscribeConjunto() {
    EscribeArchivo(datos / kIQ1, "F001|1|a|b|c|d|e|f|g|h|i\r\nF007|5|a|b|c|d|e|f|g|h|i\r\nF002|4|a|b|c|d|e|f|g|h|i\r\n");
    UnArchivo(kIQ2, "F007|x|y|z|w\r\nF002|x|y|z|w\r\nF009|x|y|z|w\r\n");
    host.archivos = {datos / kIQ1, datos / kIQ2};
  }

  std::string resumenBF;
};

TEST_F(Ejecucion031, RecordStoreAndCountersReachTheValidator) {
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(llamadasBF.size(), 6u);
  // File 1 sees no related record; its counters start at 1 and keep what the
  // validator leaves in them.
  EXPECT_EQ(llamadasBF[0].nArchivo, 1);
  EXPECT_EQ(llamadasBF[0].sRelacionado, "");
  EXPECT_EQ(llamadasBF[0].iContadorBF, 1);
  EXPECT_EQ(llamadasBF[2].iContadorBF, 3);
  EXPECT_EQ(llamadasBF[0].iOpcionBF, 2);
  // File 2: the record of file 1 its first field names; the counters start
  // again, the first one from the number of line 1's first field.
  EXPECT_EQ(llamadasBF[3].nArchivo, 2);
  EXPECT_EQ(llamadasBF[3].nLinea, 1);
  EXPECT_EQ(llamadasBF[3].sRelacionado, "F007|5|a|b|c|d|e|f|g|h|i");
  EXPECT_EQ(llamadasBF[3].iValorInicialBF, 7);
  EXPECT_EQ(llamadasBF[3].iContadorBF, 1);
  EXPECT_EQ(llamadasBF[4].sRelacionado, "F002|4|a|b|c|d|e|f|g|h|i");
  EXPECT_EQ(llamadasBF[5].sRelacionado, "");
  EXPECT_EQ(llamadasBF[5].iValorInicialBF, 7);
  // What a validator keeps in its context lasts from file 1 to file 2 ...
  EXPECT_EQ(llamadasBF[3].contexto, 3u);
  // ... and not into the next run.
  llamadasBF.clear();
  ui.Espera(vbOK);
  Evalua();
  ASSERT_FALSE(llamadasBF.empty());
  EXPECT_EQ(llamadasBF[0].contexto, 0u);
}

TEST_F(Ejecucion031, ConsistentSetIsPackagedWithItsBFSummary) {
  host.transporte = true;
  host.servTransporte = true;
  ASSERT_NO_FATAL_FAILURE(EvaluaConsistente("031", 2));

  // The summary: one line per file, closed by the version record.
  const std::string tiempo = "_15122024_090507|";
  const std::string esperado = Sha1sum(datos / kIQ1) + "_" + kIQ1 + tiempo + "3|\r\n" + Sha1sum(datos / kIQ2) + "_" +
                               kIQ2 + tiempo + "3|\r\n";
  ASSERT_EQ(resumenBF.substr(0, esperado.size()), esperado);
  const std::string ver = resumenBF.substr(esperado.size());
  EXPECT_EQ(ver.substr(0, 4), "VER|");
  EXPECT_TRUE(ver.ends_with("|15122024|090507|2|I09|I11\r\n")) << ver;
  EXPECT_EQ(Ev().Estado().aArchivos[2], kBF);

  // One package, named after the summary's digest, holding the set and the
  // summary; no summary, plain zip or RepSum left in the origin.
  EscribeArchivo(trabajo / kBF, resumenBF);
  const std::string dBF = Sha1sum(trabajo / kBF);
  const auto zips = Con(Listado(datos.Ruta()), ".zip");
  ASSERT_EQ(zips, std::vector<std::string>{dBF + "_IQ_20600000005_1_15122024_090507.zip"});
  const auto entradas = AbrePaquete(datos / zips[0]);
  ASSERT_EQ(entradas.size(), 3u);
  EXPECT_TRUE(entradas.at(kIQ1) == LeeArchivo(datos / kIQ1));
  EXPECT_TRUE(entradas.at(kIQ2) == LeeArchivo(datos / kIQ2));
  EXPECT_TRUE(entradas.at(kBF) == resumenBF);
  EXPECT_FALSE(ExisteArchivo(datos / kBF));
  EXPECT_FALSE(ExisteArchivo(datos / "20600000005RepSum.txt"));
}

#ifndef _WIN32
// The set's package reads every file again at the end: a file changed
// there stops the run, and no constancia of the set was named before that
// reading (nor is one of the changed file or of those after it).
TEST_F(Ejecucion031, ConstanciasWaitForThePackagesReading) {
  std::atomic<bool> alFinal = false, hecho = false;
  std::vector<std::string> vistos;  // constancias named at the package's reading
  host.alEstado = [&](const std::string& t) { alFinal = alFinal || t.rfind("Termin", 0) == 0; };
  const LectorVigilado vigilado([&](int fd) {
    if (!alFinal || !test::DeLaRuta(fd, datos / kIQ1) || hecho.exchange(true)) return;
    vistos = Listado(prog / kReportesCorrectos);
    EscribeArchivo(datos / kIQ1,
                   "F001|1|a|b|c|d|e|f|g|h|j\r\nF007|5|a|b|c|d|e|f|g|h|i\r\nF002|4|a|b|c|d|e|f|g|h|i\r\n");
  });
  env.lector = &vigilado;
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  env.lector = nullptr;
  ASSERT_TRUE(hecho);
  EXPECT_EQ(vistos, std::vector<std::string>{});
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_NE(ui.cajas[0].texto.find(std::string(kIQ1) + "' cambió mientras se evaluaba"), std::string::npos)
      << ui.cajas[0].texto;
  EXPECT_EQ(Listado(prog / kReportesCorrectos), std::vector<std::string>{});
  EXPECT_EQ(Con(Listado(datos.Ruta()), ".zip"), std::vector<std::string>{});
}
#else
ZEV_SOLO_POSIX_F(Ejecucion031, ConstanciasWaitForThePackagesReading, "inodes and file times of POSIX stat")
#endif

TEST_F(Ejecucion031, VersionRecordTailFollowsTheActivityBoxes) {
  struct Caso {
    bool c12, c13;
    const char* cola;
  };
  const Caso casos[] = {{true, false, "|1|I09"}, {false, true, "|1|I11"}, {true, true, "|2|I09|I11"}, {false, false, "|0"}};
  for (const auto& c : casos) {
    host.transporte = c.c12;
    host.servTransporte = c.c13;
    resumenBF.clear();
    ui.Espera(vbOK);
    Evalua();
    const size_t p = resumenBF.rfind("VER|");
    ASSERT_NE(p, std::string::npos);
    EXPECT_TRUE(resumenBF.ends_with(std::string("|15122024|090507") + c.cola + "\r\n")) << resumenBF.substr(p);
    for (const auto& z : Con(Listado(datos.Ruta()), ".zip")) fs::remove(datos / z);
  }
}

// A file of the set that changed after its checks, before the set is packed:
// the run stops naming it, with no package, no summary and no constancia of
// it nor of the files after it, whose checks looked up its records.
TEST_F(Ejecucion031, FileChangedBeforeTheSetIsPackedStopsTheRun) {
  struct Caso {
    const char* archivo;
    std::vector<std::string> quedan;  // constancias
  };
  const Caso casos[] = {{kIQ1, {}}, {kIQ2, {kIQ1}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.archivo);
    EscribeConjunto();
    ui.Espera(vbOK);
    {
      // Read by the record loop, again after it, then by the set's zip.
      CambioEnLectura cambio(datos / c.archivo, 3, Escribe("F00X"));
      env.lector = &cambio;
      Ev().cmdsiguiente_Click();
      env.lector = nullptr;
      EXPECT_TRUE(cambio.Hecho());
    }
    ASSERT_EQ(ui.cajas.size(), 1u);
    EXPECT_EQ(ui.cajas[0].titulo, "ADVERTENCIA!!");
    EXPECT_NE(ui.cajas[0].texto.find(std::string(c.archivo) + "' cambió mientras se evaluaba"), std::string::npos)
        << ui.cajas[0].texto;
    EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Error);
    EXPECT_TRUE(Con(Listado(datos.Ruta()), ".zip").empty());
    EXPECT_FALSE(ExisteArchivo(datos / kBF));
    EXPECT_EQ(Carpeta(kReportesCorrectos), c.quedan);
    EXPECT_EQ(Ocultos(datos.Ruta()), std::vector<std::string>{});
    EXPECT_EQ(Ocultos(prog.Ruta()), std::vector<std::string>{});
    ui.cajas.clear();
  }
}

// The BF_ summary is packed from the bytes the run wrote: another program
// that writes a file under its name while the run goes on changes that
// file, not the package nor its name.
TEST_F(Ejecucion031, SummaryChangedByAnotherProgramIsPackedAsWritten) {
  ui.Espera(vbOK);
  Evalua();
  const auto zips = Con(Listado(datos.Ruta()), ".zip");
  ASSERT_EQ(zips.size(), 1u);
  const std::string escrito = AbrePaquete(datos / zips[0]).at(kBF);
  ASSERT_TRUE(escrito.starts_with(Sha1sum(datos / kIQ1))) << escrito;
  fs::remove(datos / zips[0]);

  host.alSeleccionar = [&](int i) {
    if (i != 1) return;
    EXPECT_FALSE(ExisteArchivo(datos / kBF));  // not named before the set is done
    EscribeArchivo(datos / kBF, "Xajeno|1|\r\n");
  };
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 2u);
  EXPECT_EQ(ui.cajas[1].titulo, "Archivos Consistentes");
  ASSERT_EQ(Con(Listado(datos.Ruta()), ".zip"), zips);
  const auto entradas = AbrePaquete(datos / zips[0]);
  ASSERT_EQ(entradas.count(kBF), 1u);
  EXPECT_TRUE(entradas.at(kBF) == escrito);
  EXPECT_FALSE(ExisteArchivo(datos / kBF));
}

TEST_F(Ejecucion031, ErrorInTheSetLeavesNoPackageAndListsTheSummary) {
  errorBF = "2/2/1";
  ui.Espera(vbOK);
  Evalua();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Inconsistentes");
  CompruebaEsperado("031-errores", "Tablas_Levantadas_error.txt", Inconsistente());
  // The summary of file 1 was written but never closed nor packaged.
  EXPECT_EQ(resumenBF, Sha1sum(datos / kIQ1) + "_" + kIQ1 + "_15122024_090507|3|\r\n");
  EXPECT_FALSE(ExisteArchivo(datos / kBF));
  EXPECT_TRUE(Con(Listado(datos.Ruta()), ".zip").empty());
}

}  // namespace
}  // namespace zev::test
