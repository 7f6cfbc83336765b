// A verdict only over tables and results that are whole: a parameter table
// that cannot be had stops the run with its error (never a check against an
// empty one); a machine that fails is told as such, never followed by the
// folders' check that blames the data; the verdict, the report's figures
// and its packages come from what the run itself found, read and named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/catalogo.h"
#include "engine/sesion.h"
#include "platform/vb.h"
#include "run/ingreso.h"
#include "tests/run/soporte_run.h"
#include "tests/support/borrado_rechazado.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"
#include "tests/support/vigia_disco.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

using Fin = EstadoEvaluacion::Fin;

const char* const kMsgUnzip = "¡Ha ocurrido un error al descomprimir. Reintente la operación!.";

std::string NoSeLee(const std::string& ruta) {
  return "No se pudo leer el archivo '" + ruta + "': Error de E/S de dispositivo.";
}

class Tablas : public EntornoEjecucion {
 protected:
  // A run expected to show one box per title of `titulos`, each beginning
  // with it.
  void Evalua(const std::vector<std::string>& titulos) {
    std::vector<std::string> vistos = TitulosDeLaEvaluacion(titulos.size());
    for (size_t k = 0; k < vistos.size() && k < titulos.size(); ++k)
      if (vistos[k].rfind(titulos[k], 0) == 0) vistos[k] = titulos[k];
    ASSERT_EQ(vistos, titulos) << (ui.cajas.empty() ? std::string() : ui.cajas.back().texto);
  }

  // The packages, summaries and hidden files the run left in the origin.
  std::vector<std::string> Envio() const {
    std::vector<std::string> v;
    for (const auto& n : Listado(datos.Ruta()))
      if (n.ends_with(".zip") || n.ends_with("RepSum.txt") || n[0] == '.') v.push_back(n);
    return v;
  }
};

// ---- a table the main window loads ----

// One rule for every table the main window loads: one that cannot be had
// whole raises its error (after the unzip message for a missing archive;
// with its cause, and no message, for a disk that cannot be read), and the
// session keeps no part of it.
TEST_F(Tablas, LaCargaDeUnaTablaQueFallaLevantaSuError) {
  struct Caso {
    const char* nombre;
    const char* fuente;
    const char* archivo;  // of the program directory
    bool ilegible;        // its first read fails (EIO); else it is missing
  };
  const Caso casos[] = {
      {"NandinaFalta", "016", "NANDINA.zip", false},
      {"NandinaIlegible", "016", "NANDINA.zip", true},
      {"CatalogoFalta", "020", "Prm005.dat", false},
      {"CatalogoIlegible", "020", "Prm005.dat", true},
  };
  const std::string guardado = trabajo / "guardado";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ui.cajas.clear();
    // MinGW's std::filesystem copies over no existing file.
    fs::remove(guardado);
    fs::copy_file(prog / c.archivo, guardado);
    FallaEnLectura falla(prog / c.archivo, 1, EIO);
    if (c.ilegible) {
      env.lector = &falla;
    } else {
      fs::remove(prog / c.archivo);
      ui.Espera(vbOK);
    }
    Sesion s;
    s.aFuente = {"F", c.fuente};
    Catalogo catalogo;
    try {
      CargaTablas(env, s, catalogo);
      ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), c.ilegible ? 57 : 53);
      EXPECT_EQ(e.Description(), c.ilegible ? NoSeLee(prog / c.archivo) : DescripcionErrorVB(53));
    }
    env.lector = nullptr;
    ASSERT_EQ(ui.cajas.size(), c.ilegible ? 0u : 1u);
    if (!c.ilegible) {
      EXPECT_EQ(ui.cajas[0].texto, kMsgUnzip);
    }
    EXPECT_EQ(s.sNandina, "");
    EXPECT_FALSE(catalogo.Cargado());
    for (const char* n : {"tp.zip", "TipoParametro.txt", "NANDINA.txt", "ParametrosZEV.txt"})
      EXPECT_FALSE(fs::exists(prog / n)) << n;
    fs::remove(prog / c.archivo);
    fs::copy_file(guardado, prog / c.archivo);
  }
}

// ---- a table the run reads ----

// A disk that fails while the run unpacks a parameter set is the machine's
// failure: its one box names the archive and the cause; no "Error de
// Definición" follows, nothing is left to submit, the program goes on.
TEST_F(Tablas, UnConjuntoIlegibleDuranteLaEvaluacionEsFalloDeLaMaquina) {
  struct Caso {
    const char* archivo;
    int lectura;  // its read that fails
  };
  const Caso casos[] = {{"Prmtrs.zip", 1}, {"Prm002.dat", 1}, {"Prm003.dat", 2}, {"Prm004.dat", 1}};
  Fuente("016");
  Datos("examples/016", "2024", "11");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.archivo);
    ev.reset();
    host.terminado = false;
    FallaEnLectura falla(prog / c.archivo, c.lectura, EIO);
    env.lector = &falla;
    Evalua({"ADVERTENCIA!Linea: "});
    env.lector = nullptr;
    EXPECT_TRUE(falla.Hecho());
    EXPECT_EQ(ui.cajas[0].texto, NoSeLee(prog / c.archivo));
    EXPECT_FALSE(host.terminado);
    EXPECT_EQ(Ev().Estado().fin, Fin::Error);
    EXPECT_EQ(Envio(), std::vector<std::string>{});
    for (const char* n : {"tp.zip", "RelacionModelos.txt", "RelacionEstruct.txt", "DuplicadoIR.txt"})
      EXPECT_FALSE(fs::exists(prog / n)) << n;
  }
}

// ---- the verdict ----

#ifndef _WIN32
// An empty duplicates listing that cannot be removed changes nothing the
// run found: the consistent set stays consistent, with its packages, and the
// listing is no key listing of the run.
TEST_F(Tablas, ElVeredictoNoDependeDeUnListadoQueNoSePudoBorrar) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  const BorradoRechazado rechazo(
      [](const std::string& ruta) { return ruta.find("/Errores Encontrados/duplic_") != std::string::npos; },
      EPERM);
  Evalua({"Archivos Consistentes"});
  EXPECT_GT(rechazo.Rechazados(), 0);
  EXPECT_EQ(Ev().Estado().fin, Fin::Consistente);
  EXPECT_EQ(sesion.iInconsistente, 0);
  EXPECT_EQ(host.paquetes.size(), 6u);  // five files and the summary
  EXPECT_TRUE(host.listadosClave.empty());
  EXPECT_FALSE(Listado(prog / kErroresEncontrados).empty());  // the listings stand, empty
}
#else
ZEV_SOLO_POSIX_F(Tablas, ElVeredictoNoDependeDeUnListadoQueNoSePudoBorrar,
                 "C library calls replaced by symbol interposition")
#endif

// ---- what the report tells ----

#ifndef _WIN32
// A file changed once its reading was proven: the report gives the bytes
// the run read, which its package holds, not what the file holds later.
TEST_F(Tablas, LosBytesDelInformeSonLosLeidos) {
  Fuente("018");
  Datos("examples/018", "2009", "04");
  const std::string archivo = host.archivos[0];
  const std::string original = LeeArchivo(archivo);
  const std::string constancia = prog / kReportesCorrectos + "/" + NombreDe(archivo);
  bool cortado = false;
  VigiaDisco vigia([&](const std::string& ruta) {
    if (ruta != constancia || cortado) return;
    cortado = ::truncate(archivo.c_str(), static_cast<off_t>(original.size() / 2)) == 0;
  });
  Evalua({"Archivos Consistentes"});
  ASSERT_TRUE(cortado);
  ASSERT_EQ(host.informes.size(), 2u);
  EXPECT_EQ(host.informes[0].bytes, static_cast<int64_t>(original.size()));
  const auto paquete = std::find_if(host.paquetes.begin(), host.paquetes.end(),
                                    [&](const InformePaquete& p) { return p.archivo == archivo; });
  ASSERT_NE(paquete, host.paquetes.end());
  const auto entradas = AbrePaquete(paquete->ruta);
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas.begin()->second.size(), original.size());
}
#else
ZEV_SOLO_POSIX_F(Tablas, LosBytesDelInformeSonLosLeidos, "C library calls replaced by symbol interposition")
#endif

#ifndef _WIN32
// Files of one name and content listed from two folders give one package
// name: the run names it and tells it once, and names nothing over it.
TEST_F(Tablas, CadaPaqueteSeDiceUnaVez) {
  Fuente("018");
  Datos("examples/018", "2009", "04");
  std::vector<std::string> lista;
  for (const char* sub : {"a", "b"}) {
    fs::create_directories(datos / sub);
    for (const std::string& a : host.archivos) {
      const std::string ruta = datos / (std::string(sub) + "/" + NombreDe(a));
      fs::copy_file(a, ruta);
      lista.push_back(ruta);
    }
  }
  for (const std::string& a : host.archivos) fs::remove(a);
  host.archivos = lista;
  VigiaDisco vigia;
  Evalua({"Archivos Consistentes"});
  std::vector<std::string> rutas;
  for (const InformePaquete& p : host.paquetes) {
    rutas.push_back(p.ruta);
    ASSERT_TRUE(ExisteArchivo(p.ruta)) << p.ruta;
    EXPECT_EQ(p.sha1, Sha1sum(p.ruta));
  }
  EXPECT_EQ(rutas.size(), 3u);  // two files' and the summary's
  EXPECT_EQ(std::set<std::string>(rutas.begin(), rutas.end()).size(), rutas.size());
  EXPECT_EQ(rutas, Ev().Estado().paquetes);
  size_t zips = 0;
  for (const VigiaDisco::Nombrado& n : vigia.Nombrados())
    zips += n.ruta.rfind(datos.Ruta(), 0) == 0 && n.ruta.ends_with(".zip") ? 1 : 0;
  EXPECT_EQ(zips, 3u);  // none named over another
}
#else
ZEV_SOLO_POSIX_F(Tablas, CadaPaqueteSeDiceUnaVez, "C library calls replaced by symbol interposition")
#endif

#ifndef _WIN32
// The key listings a run leaves are told once, also when it fails after
// telling them (a constancia's PDF that cannot be written) or before (the
// integrity check of the last file).
TEST_F(Tablas, LosListadosDeClaveSeDicenUnaVezTrasUnFallo) {
  struct Caso {
    const char* nombre;
    std::function<void()> prepara;
  };
  const Caso casos[] = {
      {"TrasDecirlos",
       [&] { fs::create_directories(prog / kReportesCorrectos + "/" + Archivo016("005") + ".pdf"); }},
      {"AntesDeDecirlos", [&] { ASSERT_EQ(::mkfifo((prog / "kmxpadre.db").c_str(), 0600), 0); }},
  };
  Fuente("016");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ev.reset();
    fs::remove_all(prog / "Resumen Archivos");
    fs::remove(prog / "kmxpadre.db");
    Datos("examples/016", "2024", "11");
    // The first record again: file 001 has duplicates.
    const std::string primero = host.archivos[0];
    const std::string texto = LeeArchivo(primero);
    EscribeArchivo(primero, texto + texto.substr(0, texto.find('\n') + 1));
    c.prepara();
    Evalua({"ADVERTENCIA!"});
    ASSERT_EQ(host.listadosClave.size(), 1u) << ui.cajas[0].texto;
    EXPECT_EQ(NombreDe(host.listadosClave[0].ruta), "duplic_20600000005001202411.01err");
    EXPECT_EQ(Ev().Estado().fin, Fin::Error);
  }
}
#else
ZEV_SOLO_POSIX_F(Tablas, LosListadosDeClaveSeDicenUnaVezTrasUnFallo, "FIFOs, sockets and devices in a folder")
#endif

// ---- the key checks' own messages ----

// The integrity library meets a full disk: the box names the database and
// the cause in Spanish; standard error carries nothing of the library's.
TEST_F(Tablas, LaBaseDeDatosLlenaSeDiceSoloEnLaCaja) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  auto m = Montaje::Pequeno(prog.Ruta(), Ocupado(prog.Ruta()) + (1 << 20));
  ZEV_EXIGE_MONTAJE(m);
  bool lleno = false;
  host.alSeleccionar = [&](int i) {
    if (i == 4) lleno = m.Llena(prog / "relleno");
  };
  testing::internal::CaptureStderr();
  Evalua({"ADVERTENCIA!"});
  const std::string errores = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(lleno);
  EXPECT_EQ(ui.cajas[0].texto, "No se pudo escribir el archivo '" + prog / "kmxpadre.db" + "': Disco lleno.");
  EXPECT_EQ(errores, "");
  EXPECT_FALSE(host.terminado);
}

}  // namespace
}  // namespace zev::test
