// What a run tells its host of its outcome (each file checked, each package
// named, the key listings and PDF constancias it leaves), checked against
// the listings and packages the run left; and a run the host stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/textio.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "run/host.h"
#include "tests/run/soporte_fuentes.h"
#include "tests/run/soporte_run.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

using Error = InformeArchivo::Error;
using Fin = EstadoEvaluacion::Fin;

std::set<std::string> Juego(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

class Informe : public EjemploFuente {
 protected:
  // A run expected to show the boxes of `titulos`, its verdict last.
  void Evalua(const std::vector<std::string>& titulos) {
    ASSERT_EQ(TitulosDeLaEvaluacion(titulos.size()), titulos);
  }

  std::string Errores(const std::string& nombre) const {
    return prog / kErroresEncontrados + kSeparador + nombre;
  }

  // What every run that reached its end told, against what it left.
  void CompruebaLoDicho() {
    const EstadoEvaluacion& e = Ev().Estado();
    // Every file of the list, in order, with its figures.
    ASSERT_EQ(host.informes.size(), host.archivos.size());
    for (size_t i = 0; i < host.informes.size(); ++i) {
      const InformeArchivo& f = host.informes[i];
      SCOPED_TRACE(f.nombre);
      EXPECT_EQ(f.indice, static_cast<int>(i));
      EXPECT_EQ(f.ruta, host.archivos[i]);
      EXPECT_EQ(f.nombre, fs::path(f.ruta).filename().string());
      EXPECT_EQ(f.bytes, static_cast<int64_t>(fs::file_size(f.ruta)));
      if (!f.cortado) EXPECT_EQ(f.registros, static_cast<int32_t>(Lineas(f.ruta).size()));
      CompruebaDetalle(f);
    }
    // The packages: those the run keeps, each the bytes of its file.
    std::vector<std::string> rutas;
    for (const InformePaquete& p : host.paquetes) {
      SCOPED_TRACE(p.ruta);
      rutas.push_back(p.ruta);
      ASSERT_TRUE(ExisteArchivo(p.ruta));
      EXPECT_EQ(p.sha1, Sha1sum(p.ruta));
      if (p.archivo.empty()) continue;
      // A file's package is named by the digest of the file.
      EXPECT_NE(std::find(host.archivos.begin(), host.archivos.end(), p.archivo), host.archivos.end());
      EXPECT_EQ(fs::path(p.ruta).filename().string().substr(0, 40), Sha1sum(p.archivo));
    }
    EXPECT_EQ(rutas, e.paquetes);
    // The key listings: every one left in "Errores Encontrados", with its
    // lines and the files it was made from.
    std::vector<std::string> claves;
    for (const InformeListadoClave& l : host.listadosClave) {
      SCOPED_TRACE(l.ruta);
      claves.push_back(fs::path(l.ruta).filename().string());
      ASSERT_TRUE(ExisteArchivo(l.ruta));
      EXPECT_EQ(l.lineas, static_cast<int64_t>(Lineas(l.ruta).size()));
      EXPECT_EQ(l.tipo, claves.back().rfind("duplic_", 0) == 0 ? InformeListadoClave::Tipo::kDuplicados
                                                               : InformeListadoClave::Tipo::kIntegridad);
      EXPECT_FALSE(l.archivos.empty());
      for (const std::string& a : l.archivos)
        EXPECT_NE(std::find(host.archivos.begin(), host.archivos.end(), a), host.archivos.end()) << a;
    }
    std::vector<std::string> dejados;
    for (const std::string& n : Listado(prog / kErroresEncontrados))
      if (n.rfind("error_", 0) != 0) dejados.push_back(n);
    EXPECT_EQ(Juego(claves), Juego(dejados));
    // The PDFs: those of both report folders.
    std::vector<std::string> pdfs;
    for (const char* carpeta : {kReportesCorrectos, kReportesErrados})
      for (const std::string& n : Listado(prog / carpeta)) pdfs.push_back(prog / carpeta + kSeparador + n);
    EXPECT_EQ(Juego(host.pdfs), Juego(pdfs));
    EXPECT_EQ(host.pdfs.size(), pdfs.size());
    EXPECT_TRUE(host.descartados.empty());
    // All of it before the verdict.
    EXPECT_EQ(host.dichosAlVeredicto, host.listadosClave.size() + host.paquetes.size() + host.pdfs.size());
  }

  // The file's detail holds the records of its error listing, in order.
  void CompruebaDetalle(const InformeArchivo& f) {
    const std::string listado = Errores("error_" + f.nombre);
    if (!ExisteArchivo(listado)) {
      EXPECT_EQ(f.listado, "");
      EXPECT_TRUE(f.detalle.empty());
      return;
    }
    EXPECT_EQ(f.listado, listado);
    // A record with several errors gives one each, together.
    std::vector<std::string> registros;
    for (size_t k = 0; k < f.detalle.size(); ++k)
      if (k == 0 || f.detalle[k].linea != f.detalle[k - 1].linea ||
          f.detalle[k].texto != f.detalle[k - 1].texto)
        registros.push_back(f.detalle[k].texto);
    EXPECT_EQ(registros, Lineas(listado));
    for (const Error& x : f.detalle) {
      EXPECT_GT(x.linea, 0);
      EXPECT_EQ(x.campo == 0, x.mensaje.empty()) << x.texto;
    }
  }

  // The detail of file `i` of the list.
  const std::vector<Error>& Detalle(size_t i) { return host.informes.at(i).detalle; }

  // Line n (from 1) of file `i` of the list.
  std::string Linea(size_t i, size_t n) { return Lineas(host.archivos.at(i)).at(n - 1); }
};

TEST_F(Informe, Set016Consistente) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  ASSERT_NO_FATAL_FAILURE(Evalua({"Archivos Consistentes"}));
  ASSERT_NO_FATAL_FAILURE(CompruebaLoDicho());
  for (const InformeArchivo& f : host.informes) {
    EXPECT_TRUE(f.detalle.empty());
    EXPECT_FALSE(f.cortado);
    EXPECT_GT(f.registros, 0);
  }
  // Each file's package, and the summary's before the last file's.
  std::vector<std::string> archivos;
  for (const InformePaquete& p : host.paquetes) archivos.push_back(p.archivo);
  EXPECT_EQ(archivos, (std::vector<std::string>{host.archivos[0], host.archivos[1], host.archivos[2],
                                                host.archivos[3], "", host.archivos[4]}));
  ASSERT_EQ(host.paquetes.size(), 6u);
  EXPECT_TRUE(host.paquetes[4].ruta.ends_with(sesion.sRucUsuario + "Rep.zip"));
  EXPECT_EQ(host.pdfs.size(), 5u);
  EXPECT_TRUE(host.listadosClave.empty());
}

TEST_F(Informe, Set016ConErrores) {
  Fuente("016");
  Datos("examples/016-errores", "2024", "11");
  ASSERT_NO_FATAL_FAILURE(Evalua({"Archivos Inconsistentes"}));
  ASSERT_NO_FATAL_FAILURE(CompruebaLoDicho());
  // File 001 has a record with a field too few: its listing holds that
  // record alone, its field errors dropped. Each error with its check's code.
  EXPECT_EQ(Detalle(0), (std::vector<Error>{{2, 0, "Linea Nro 2: " + Linea(0, 2), "", Error::kCampos}}));
  EXPECT_EQ(Detalle(1),
            (std::vector<Error>{{5, 8, Linea(1, 5), "Debe ser mayor al Nro Distintivo Desde", 13}}));
  // A record with two errors of one field gives both.
  EXPECT_EQ(Detalle(2),
            (std::vector<Error>{{2, 8, Linea(2, 2), "Campo Nulo", 1},
                                {4, 9, Linea(2, 4), "Debe ser Numérico sin signo", 3},
                                {4, 9, Linea(2, 4), "Monto total no debe tener comas ni puntos", 17}}));
  EXPECT_EQ(Detalle(3), (std::vector<Error>{{3, 9, Linea(3, 3), "Código de producto inválido", 24}}));
  EXPECT_EQ(Detalle(4), (std::vector<Error>{{1, 8, Linea(4, 1), "El código de moneda es inválido", 43}}));
  // Two declarations of file 001 have no goods in file 002.
  ASSERT_EQ(host.listadosClave.size(), 1u);
  EXPECT_EQ(host.listadosClave[0], (InformeListadoClave{InformeListadoClave::Tipo::kIntegridad,
                                                        Errores("msd1.txt"),
                                                        2,
                                                        {host.archivos[0], host.archivos[1]}}));
  EXPECT_TRUE(host.paquetes.empty());
  EXPECT_EQ(host.pdfs,
            std::vector<std::string>{prog / kReportesErrados + kSeparador + "Tablas_Levantadas_error.pdf"});
}

// Repeated records of file 004, found by the duplicate check in process:
// its listing, with a line for each repeated record.
TEST_F(Informe, DuplicadosDelChequeoPropio) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  std::vector<std::string> v = Registros004(300);
  for (size_t i = 40; i < v.size(); i += 50) v[i] = v[i - 30];
  std::string t;
  for (const auto& l : v) t += l + "\r\n";
  EscribeArchivo(host.archivos[3], t);
  ASSERT_NO_FATAL_FAILURE(Evalua({"Archivos Inconsistentes"}));
  ASSERT_NO_FATAL_FAILURE(CompruebaLoDicho());
  ASSERT_EQ(host.listadosClave.size(), 1u);
  EXPECT_EQ(host.listadosClave[0], (InformeListadoClave{InformeListadoClave::Tipo::kDuplicados,
                                                        Errores("duplic_20600000005004202411.01err"),
                                                        6,
                                                        {host.archivos[3]}}));
  // A file with repeated keys has no error of its records.
  EXPECT_TRUE(Detalle(3).empty());
}

// Source "030": the validator's messages, and dqvexe's listing.
TEST_F(Informe, Set030ConErroresYDuplicados) {
  Fuente("030");
  sesion.sRucConcepto = "99999999995";
  Datos("examples/030-errores", "2024", "11");
  ASSERT_NO_FATAL_FAILURE(Evalua({"Archivos Inconsistentes"}));
  ASSERT_NO_FATAL_FAILURE(CompruebaLoDicho());
  EXPECT_EQ(Detalle(0), (std::vector<Error>{
                            {1, 2, Linea(0, 1), "Nro RUC invalido. Valor : 20123456789"},
                            {2, 3, Linea(0, 2), "Periodo no pertenece al periodo a validar. Valor : 202410"},
                            {2, 6, Linea(0, 2), "La longitud debe ser 4 caracteres. Valor : B01"},
                            {3, 10, Linea(0, 3), "Valor de dato no permitido : 005"}}));
  ASSERT_EQ(host.listadosClave.size(), 1u);
  EXPECT_EQ(host.listadosClave[0], (InformeListadoClave{InformeListadoClave::Tipo::kDuplicados,
                                                        Errores("duplic_20600000005001.err"),
                                                        1,
                                                        {host.archivos[0]}}));
}

// Source "031": the set's one package holds every file and the BF_ summary.
TEST_F(Informe, Set031UnPaquete) {
  const Caso c{"031", "99999999993", "", "2024", "11", 8, "", {}};
  Ingresa(c);
  ASSERT_NO_FATAL_FAILURE(Lista(c, "031"));
  ASSERT_NO_FATAL_FAILURE(Evalua({"Archivos Consistentes"}));
  ASSERT_NO_FATAL_FAILURE(CompruebaLoDicho());
  ASSERT_EQ(host.paquetes.size(), 1u);
  EXPECT_EQ(host.paquetes[0].archivo, "");
  // Named by the digest of the BF_ summary it holds.
  EXPECT_EQ(fs::path(host.paquetes[0].ruta).filename().string().find("_IQ_" + sesion.sRucUsuario + "_1_"),
            40u);
  EXPECT_EQ(host.pdfs.size(), 8u);
}

// File 004 of `n` records, each with a bad amount from record `desde` on.
std::string Archivo004Errado(size_t n, size_t desde) {
  std::vector<std::string> v = Registros004(n);
  std::string t;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i >= desde) {
      std::vector<std::string> c = Split(v[i], "|");
      c[11] = "x";
      v[i] = Join(c, "|");
    }
    t += v[i] + "\r\n";
  }
  return t;
}

// Past 1000 records with errors the file is cut: its detail is its listing's
// thousand records; line by line and by blocks alike.
TEST_F(Informe, ArchivoCortado) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  EscribeArchivo(host.archivos[3], Archivo004Errado(1200, 5));
  std::vector<InformeArchivo> antes;
  for (const bool bloques : {false, true}) {
    SCOPED_TRACE(bloques ? "por bloques" : "línea a línea");
    OpcionesRecorrido o;
    o.minimo = bloques ? 0 : INT64_MAX;
    o.hilos = 3;
    o.bloque = 1000;
    Ev().UsaRecorrido(o);
    ASSERT_NO_FATAL_FAILURE(Evalua({"Información", "Archivos Inconsistentes"}));
    const InformeArchivo& f = host.informes.at(3);
    EXPECT_TRUE(f.cortado);
    // The thousandth record with errors is line 1005; the loop stops at the next.
    EXPECT_EQ(f.registros, 1006);
    ASSERT_GE(f.detalle.size(), 1000u);
    EXPECT_EQ(f.detalle.front().linea, 6);
    EXPECT_EQ(f.detalle.back().linea, 1005);
    EXPECT_EQ(f.detalle.back().campo, 12);
    ASSERT_NO_FATAL_FAILURE(CompruebaDetalle(f));
    EXPECT_EQ(Lineas(f.listado).size(), 1000u);
    if (!bloques)
      antes = host.informes;
    else
      EXPECT_EQ(host.informes, antes);
  }
}

// ---- a stop ----

class Detencion : public Informe {
 protected:
  // Files of the program directory a run's scratch could leave.
  static bool EsTemporal(const std::string& n) {
    return n.rfind("testdb", 0) == 0 || n.rfind("kmx", 0) == 0 || n.rfind("__db.", 0) == 0 || n == "tp.zip" ||
           n.ends_with(".txt") || n[0] == '.';
  }

  // A run stopped at the n-th call of ProcesarEventos: no box, nothing of
  // the run left for submission, no scratch, no hidden file.
  void CorreDetenida(int n) {
    SCOPED_TRACE("detenida en el evento " + std::to_string(n));
    ui.cajas.clear();
    for (const auto& f : Listado(datos.Ruta()))
      if (std::find(nombres_.begin(), nombres_.end(), f) == nombres_.end()) fs::remove(datos / f);
    host.eventos = 0;
    host.detenida = false;
    host.detenerEn = n;
    Ev().cmdsiguiente_Click();
    host.detenerEn = 0;
    EXPECT_TRUE(ui.cajas.empty());
    EXPECT_EQ(Ev().Estado().fin, Fin::Detenida);
    EXPECT_FALSE(Ev().EnCurso());
    EXPECT_FALSE(host.enCurso);
    EXPECT_EQ(host.llamadas.back(), "Ejecutando(0)");
    EXPECT_TRUE(Ev().Estado().paquetes.empty());
    // The origin holds the data files alone.
    EXPECT_EQ(Listado(datos.Ruta()), nombres_);
    for (const auto& f : Listado(prog.Ruta()))
      EXPECT_FALSE(EsTemporal(f)) << f << " left in the program directory";
    for (const char* carpeta : {kErroresEncontrados, kReportesCorrectos, kReportesErrados})
      for (const auto& f : Listado(prog / carpeta)) EXPECT_NE(f[0], '.') << f << " left in " << carpeta;
    // Told and left agree: no package stands, every listing told is there
    // and every key listing there was told; a constancia stands only for a
    // file told without errors.
    for (const InformePaquete& p : host.paquetes) EXPECT_FALSE(ExisteArchivo(p.ruta)) << p.ruta;
    std::vector<std::string> claves, dejados;
    for (const InformeListadoClave& l : host.listadosClave)
      claves.push_back(fs::path(l.ruta).filename().string());
    for (const std::string& f : Listado(prog / kErroresEncontrados))
      if (f.rfind("error_", 0) != 0) dejados.push_back(f);
    EXPECT_EQ(Juego(claves), Juego(dejados));
    for (const InformeArchivo& f : host.informes)
      if (!f.listado.empty()) EXPECT_TRUE(ExisteArchivo(f.listado)) << f.listado;
    for (const std::string& c : Listado(prog / kReportesCorrectos)) {
      const auto informe = std::find_if(host.informes.begin(), host.informes.end(),
                                        [&](const InformeArchivo& f) { return f.nombre == c; });
      ASSERT_NE(informe, host.informes.end()) << c;
      EXPECT_TRUE(informe->detalle.empty()) << c;
    }
    EXPECT_TRUE(host.pdfs.empty());
  }

  // A whole run first, for the calls of ProcesarEventos at the start of
  // each file (`inicios`) and in all (`total`).
  void Cuenta() {
    nombres_ = Listado(datos.Ruta());
    inicios_.clear();
    host.alSeleccionar = [this](int) { inicios_.push_back(host.eventos); };
    host.eventos = 0;
    ui.Espera(vbOK);
    Ev().cmdsiguiente_Click();
    total_ = host.eventos;
    host.alSeleccionar = nullptr;
    ASSERT_EQ(ui.cajas.size(), 1u);
    ASSERT_EQ(inicios_.size(), host.archivos.size());
  }

  std::vector<std::string> nombres_;  // the data files of the origin
  std::vector<int> inicios_;
  int total_ = 0;
};

// Line by line: a stop at the first call, at each file's start, within a
// file and in its report's lines.
TEST_F(Detencion, LineaALinea) {
  Fuente("016");
  Datos("examples/016-errores", "2024", "11");
  OpcionesRecorrido o;
  o.minimo = INT64_MAX;
  Ev().UsaRecorrido(o);
  ASSERT_NO_FATAL_FAILURE(Cuenta());
  std::set<int> en{1, total_};
  for (const int inicio : inicios_)
    for (const int d : {0, 1, 3}) en.insert(std::min(inicio + d, total_));
  for (const int n : en) ASSERT_NO_FATAL_FAILURE(CorreDetenida(n));
}

// A consistent set whose packages wait for its last file: stopped there,
// none is named, and the constancias of the files proven stay.
TEST_F(Detencion, AntesDeNombrarLosPaquetes) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  ASSERT_NO_FATAL_FAILURE(Cuenta());
  ASSERT_NO_FATAL_FAILURE(CorreDetenida(inicios_.back() + 1));
  EXPECT_EQ(host.informes.size(), 4u);
  EXPECT_EQ(Listado(prog / kReportesCorrectos).size(), 4u);
  EXPECT_TRUE(host.paquetes.empty());
}

// A large file read by blocks on worker threads, with the zip and the
// duplicate check beside the loop: the stop ends the loop, the threads and
// the work beside it, leaving nothing.
TEST_F(Detencion, PorBloques) {
  Fuente("016");
  Datos("examples/016", "2024", "11");
  EscribeArchivo(host.archivos[3], Archivo004(6000));
  OpcionesRecorrido o;
  o.hilos = 4;
  o.bloque = 4096;
  o.minimo = 64 << 10;
  Ev().UsaRecorrido(o);
  ASSERT_NO_FATAL_FAILURE(Cuenta());
  const int inicio = inicios_[3], fin = inicios_[4];
  ASSERT_GT(fin - inicio, 20);  // a call per block
  for (const int n : {inicio + 1, inicio + 2, (inicio + fin) / 2, fin - 1, fin})
    ASSERT_NO_FATAL_FAILURE(CorreDetenida(n));
}

#ifndef _WIN32
// dqvexe ends in failure once a stop is asked for (the signal that asked
// for it reached the tool too): the run ends as stopped, no error box, no
// scratch left; without the stop the same failure is an error, that of the
// check of the file (never a missing output, nor the folders' check that
// blames the data).
TEST_F(Detencion, VerificadorQueFallaAlDetenerse) {
  Fuente("030");
  sesion.sRucConcepto = "99999999995";
  Datos("examples/030", "2024", "11");
  nombres_ = Listado(datos.Ruta());
  EscribeArchivo(prog / "dqvexe", "#!/bin/sh\nexit 130\n");
  ASSERT_EQ(::chmod((prog / "dqvexe").c_str(), 0755), 0);

  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo.rfind("ADVERTENCIA!", 0), 0u) << ui.cajas[0].titulo;
  EXPECT_EQ(ui.cajas[0].texto, "El verificador de duplicados no pudo revisar el archivo '" +
                                   datos / nombres_[0] + "' (código 130)");
  EXPECT_FALSE(host.terminado);
  EXPECT_EQ(Ev().Estado().fin, Fin::Error);

  ui.cajas.clear();
  host.detenida = true;
  Ev().cmdsiguiente_Click();
  EXPECT_TRUE(ui.cajas.empty());
  EXPECT_EQ(Ev().Estado().fin, Fin::Detenida);
  EXPECT_EQ(Listado(datos.Ruta()), nombres_);
  for (const auto& f : Listado(prog.Ruta())) EXPECT_FALSE(EsTemporal(f)) << f;
  EXPECT_TRUE(host.informes.empty());
}
#else
ZEV_SOLO_POSIX_F(Detencion, VerificadorQueFallaAlDetenerse, "permission bits")
#endif

}  // namespace
}  // namespace zev::test
