/*
 * Test harness for whole evaluation runs. HostDoble records what the engine tells its host, and
 * can abort a run at a chosen event. Free helpers read source rows, rewrite the encrypted
 * structure table and build synthetic records from example set 016. EntornoEjecucion prepares the
 * program copy, the session and the data folder in the order SetUp, Fuente, Datos, and creates the
 * Evaluacion lazily in Ev(). After the run, Recoge gathers the boxes, packages, constancias and
 * listings into a Desenlace for comparison.
 */
#include "tests/run/soporte_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/parametros.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "platform/zipfile.h"
#include "tests/support/paquetes.h"
#include "tests/support/programa.h"

namespace fs = std::filesystem;

namespace zev::test {

// Ejecutando(true) starts a run, so the records left by the previous run are cleared and each
// run's reports stand alone; Ejecutando(false) is only logged.
void HostDoble::Ejecutando(bool e) {
  enCurso = e;
  llamadas.push_back(e ? "Ejecutando(1)" : "Ejecutando(0)");
  if (!e) return;
  informes.clear();
  paquetes.clear();
  listadosClave.clear();
  pdfs.clear();
  descartados.clear();
}

// Each call counts one event. When detenerEn is positive and the count reaches it, the run is
// marked stopped and aborted by throwing; with detenerEn = 3, the third call and every later call
// throw.
void HostDoble::ProcesarEventos() {
  ++eventos;
  if (detenerEn > 0 && eventos >= detenerEn) {
    detenida = true;
    throw RunDetenida();
  }
}

// Statuses beginning "Analizando Linea" are only counted, which keeps the call log free of
// per-line noise. The alEstado hook sees every status, after it has been recorded.
void HostDoble::Estado(const std::string& t) {
  estado = t;
  if (t.rfind("Analizando Linea", 0) == 0)
    ++lineasEstado;
  else
    llamadas.push_back("Estado(" + t + ")");
  if (alEstado) alEstado(t);
}

// Each line of Fuentes.txt is converted to CP1252 before splitting. The last row whose second
// field equals the code wins, and an empty vector means no row matched.
std::vector<std::string> FilaFuente(const std::string& codigo) {
  std::vector<std::string> fila;
  LectorLineas lector(std::string(ZEV_SOURCE_DIR) + "/params/Fuentes.txt");
  std::string l;
  while (lector.Leer(l)) {
    const auto campos = Split(Utf8ToCp1252(l));
    if (campos.size() > 1 && campos[1] == codigo) fila = campos;
  }
  return fila;
}

// Every line containing "|" plus clave is dropped, along with blank lines, and the given line is
// appended. The table is written in CP1252 with CR LF endings, zipped and encrypted into
// prog/Prm003.dat; the plain file and the zip are then removed.
void ReemplazaEstructura(const std::string& prog, const std::string& trabajo, const std::string& clave,
                         const std::string& linea) {
  const std::string t = LeeArchivo(std::string(ZEV_SOURCE_DIR) + "/params/RelacionEstruct.txt");
  std::string nueva;
  for (const auto& l : Split(t, "\n"))
    if (l.find("|" + clave) == std::string::npos && !l.empty()) nueva += l + "\n";
  nueva += linea + "\n";
  std::string crlf;
  for (char c : Utf8ToCp1252(nueva)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::string plano = trabajo + "/RelacionEstruct.txt";
  EscribeArchivo(plano, crlf);
  const std::string zip = trabajo + "/tabla.zip";
  ASSERT_TRUE(ZipCrea(zip, {plano}));
  ASSERT_EQ(aes_enc_file(zip, prog + "/Prm003.dat", "E", kClave), 0);
  fs::remove(zip);
  fs::remove(plano);
}

// The file number is zero-padded to three digits only below 100: 4 gives "004" and 12 gives "012".
// The period is fixed at 202411.
std::string Ejemplo016(int archivo) {
  return LeeArchivo(std::string(ZEV_SOURCE_DIR) + "/examples/016/" + "20600000005" +
                    std::string(archivo < 10 ? "00" : "0") + std::to_string(archivo) + "202411.01.txt");
}

// The templates are the nonblank lines of file 4, with their CR removed. Record i copies template
// i mod count and sets its fourth field to 1000000+i, so n = 5 yields the numbers 1000000 to
// 1000004, all distinct even when templates repeat.
std::vector<std::string> Registros004(size_t n) {
  std::vector<std::string> plantillas;
  for (const auto& l : Split(Ejemplo016(4), "\n")) {
    std::string s = l;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    if (!s.empty()) plantillas.push_back(s);
  }
  std::vector<std::string> v;
  for (size_t i = 0; i < n; ++i) {
    std::vector<std::string> c = Split(plantillas[i % plantillas.size()], "|");
    const std::string num = std::to_string(1000000 + i);
    c[3] = num;
    v.push_back(Join(c, "|"));
  }
  return v;
}

// Every record, the last included, ends with CR LF.
std::string Archivo004(size_t n) {
  std::string t;
  for (const auto& r : Registros004(n)) t += r + "\r\n";
  return t;
}

// The packed sets count as built when Prm005.dat is in the binary folder.
bool EntornoEjecucion::SetsEmpaquetados() { return ExisteArchivo(std::string(ZEV_BIN_DIR) + "/Prm005.dat"); }

// The program files are copied into the scratch program folder before the environment is bound to
// the fake UI and clock.
void EntornoEjecucion::SetUp() {
  if (!SetsEmpaquetados()) GTEST_SKIP() << "the packed parameter sets are not built";
  CopiaArchivosDelPrograma(prog.Ruta());
  env = Entorno{prog.Ruta(), &ui, &reloj};
}

// An unknown code leaves the previous aFuente in place, so the assert fails only if no source was
// set before. Both RUCs get the sample RUC, and only source "016" loads the Nandina table.
void EntornoEjecucion::Fuente(const std::string& codigo) {
  if (const auto fila = FilaFuente(codigo); !fila.empty()) sesion.aFuente = fila;
  ASSERT_FALSE(sesion.aFuente.empty()) << codigo;
  sesion.sRucUsuario = "20600000005";
  sesion.sRucConcepto = "20600000005";
  if (codigo == "016") CargaNandina(env, sesion.sNandina);
}

// Every file of the source-tree folder is copied into datos, overwriting, and listed in
// host.archivos in the order Listado returns. The origin and period are given to both the host and
// the session.
void EntornoEjecucion::Datos(const std::string& carpeta, const std::string& anho, const std::string& mes) {
  host.archivos.clear();
  for (const auto& n : Listado(std::string(ZEV_SOURCE_DIR) + "/" + carpeta)) {
    fs::copy_file(std::string(ZEV_SOURCE_DIR) + "/" + carpeta + "/" + n, datos / n,
                  fs::copy_options::overwrite_existing);
    host.archivos.push_back(datos / n);
  }
  host.origen = datos.Ruta();
  host.anho = anho;
  host.mes = mes;
  sesion.sDirOrigen = datos.Ruta();
  sesion.sPeriodo = anho + mes;
}

// Only the first file of the set is kept. The evaluation gets recorrido options with minimo set to
// 2^40.
void EntornoEjecucion::Archivo001Solo() {
  Fuente("016");
  sesion.aFuente[4] = "0";  // no duplicate check
  Datos("examples/016", "2024", "11");
  host.archivos.resize(1);
  OpcionesRecorrido o;
  o.minimo = int64_t{1} << 40;
  Ev().UsaRecorrido(o);
}

// The evaluation is built on the first call from env, sesion, catalogo and host, and every later
// call reuses it.
Evaluacion& EntornoEjecucion::Ev() {
  if (!ev) ev = std::make_unique<Evaluacion>(env, sesion, catalogo, host);
  return *ev;
}

// One OK answer is queued per expected box after earlier boxes are cleared; the titles come back
// in the order the boxes appeared.
std::vector<std::string> EntornoEjecucion::TitulosDeLaEvaluacion(size_t cajas) {
  ui.cajas.clear();
  for (size_t k = 0; k < cajas; ++k) ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();
  std::vector<std::string> vistos;
  for (const Caja& c : ui.cajas) vistos.push_back(c.titulo);
  return vistos;
}

// With ZEV_ACTUALIZA_ESPERADOS set, the bytes become the new expected file and nothing is checked.
// Otherwise the file must exist and match byte for byte.
void EntornoEjecucion::CompruebaEsperado(const std::string& caso, const std::string& relativo,
                                         const std::string& bytes) {
  const std::string ruta = std::string(ZEV_SOURCE_DIR) + "/tests/run/" + caso + "/" + relativo;
  if (std::getenv("ZEV_ACTUALIZA_ESPERADOS") != nullptr) {
    fs::create_directories(fs::path(ruta).parent_path());
    EscribeArchivo(ruta, bytes);
    return;
  }
  ASSERT_TRUE(ExisteArchivo(ruta)) << ruta;
  EXPECT_TRUE(LeeArchivo(ruta) == bytes) << "differs from " << ruta;
}

std::map<std::string, std::string> EntornoEjecucion::AbrePaquete(const std::string& paquete) {
  return zev::test::AbrePaquete(paquete, trabajo / "paquete");
}

// Any existing hook is chained first. On each status beginning "Termin", every correct-report file
// not named ".zev-..." is read. Map assignment means a later such status overwrites earlier text.
void EntornoEjecucion::CapturaConstancias() {
  alFinal_ = false;
  host.alEstado = [this, previo = host.alEstado](const std::string& t) {
    if (previo) previo(t);
    if (t.rfind("Termin", 0) != 0) return;
    alFinal_ = true;
    const std::string carpeta = prog / kReportesCorrectos;
    // Where a file system has no unnamed files (Windows), one not yet named
    // waits under a hidden scratch name: it is none of the named ones.
    for (const auto& n : Listado(carpeta))
      if (n.rfind(".zev-", 0) != 0) constancias[n] = LeeArchivo(carpeta + "/" + n);
  };
}

// This acts only after the hook has seen the end. emplace keeps a constancia already read from
// disk when the evaluation reports the same name.
void EntornoEjecucion::TomaConstancias() {
  if (!alFinal_) return;
  alFinal_ = false;
  for (const auto& c : Ev().Estado().constancias) constancias.emplace(c.nombre, c.texto);
}

// The text lists the title, then each package entry with its size and SHA-1 hex, then constancias
// and listings, so two outcomes compare as one string.
std::string Desenlace::Veredicto() const {
  std::string v = titulo + "\n";
  for (const auto& [nombre, entradas] : paquetes) {
    v += "paquete " + nombre + "\n";
    for (const auto& [entrada, bytes] : entradas) {
      Sha1 sha;
      sha.Agrega(bytes.data(), bytes.size());
      v += "  " + entrada + " " + std::to_string(bytes.size()) + " " + sha.Hex() + "\n";
    }
  }
  for (const auto& [nombre, texto] : constancias) v += "constancia " + nombre + "\n" + texto;
  for (const auto& [nombre, texto] : listados) v += "listado " + nombre + "\n" + texto;
  return v;
}

// A correct report counts whether it is stored bare or with ".pdf" added.
bool Desenlace::ConConstancia(const std::string& nombre) const {
  return std::find(correctos.begin(), correctos.end(), nombre) != correctos.end() ||
         std::find(correctos.begin(), correctos.end(), nombre + ".pdf") != correctos.end();
}

// Zips are opened only when their name contains one of `abrir`; the rest are recorded with no
// entries. A file ending "RepSum.txt" or starting "BF_" marks the summary, and dot-names in datos
// or prog count as hidden leftovers.
Desenlace EntornoEjecucion::Recoge(const std::vector<std::string>& abrir) {
  TomaConstancias();
  Desenlace r;
  if (!ui.cajas.empty()) {
    r.titulo = ui.cajas.back().titulo;
    r.texto = ui.cajas.back().texto;
  }
  for (const auto& f : Listado(datos.Ruta())) {
    if (f.ends_with(".zip")) {
      const bool abre = std::any_of(abrir.begin(), abrir.end(),
                                    [&](const std::string& a) { return f.find(a) != std::string::npos; });
      r.paquetes[f] = abre ? AbrePaquete(datos / f) : std::map<std::string, std::string>{};
    }
    if (f.ends_with("RepSum.txt") || f.rfind("BF_", 0) == 0) r.sumario = true;
    if (f[0] == '.') r.ocultos.push_back(f);
  }
  for (const auto& f : Listado(prog.Ruta()))
    if (f[0] == '.') r.ocultos.push_back(f);
  r.constancias = constancias;
  r.correctos = Listado(prog / kReportesCorrectos);
  const std::string errores = prog / kErroresEncontrados;
  for (const auto& f : Listado(errores)) r.listados[f] = LeeArchivo(errores + "/" + f);
  return r;
}

// This checks a run abandoned because a file changed: the warning box, no package, no summary, no
// hidden leftovers, and no constancia for the named files.
void EntornoEjecucion::CompruebaDetenida(const Desenlace& r, const std::string& archivo,
                                         const std::vector<std::string>& sinConstancia) {
  EXPECT_EQ(r.titulo, "ADVERTENCIA!!");
  EXPECT_NE(r.texto.find(archivo + "' cambió mientras se evaluaba"), std::string::npos) << r.texto;
  EXPECT_EQ(r.paquetes.size(), 0u);
  EXPECT_FALSE(r.sumario);
  EXPECT_EQ(r.ocultos, std::vector<std::string>{});
  for (const auto& n : sinConstancia) EXPECT_FALSE(r.ConConstancia(n)) << n;
  // What the host was told agrees: a file whose reports went is taken back,
  // the listings of the others stand, no package stands, the key listings
  // told are those left.
  for (const InformeArchivo& f : host.informes) {
    // A file reported to the host counts as taken back when its path appears among the discarded
    // ones.
    const bool descartado =
        std::find(host.descartados.begin(), host.descartados.end(), f.ruta) != host.descartados.end();
    if (std::find(sinConstancia.begin(), sinConstancia.end(), f.nombre) != sinConstancia.end())
      EXPECT_TRUE(descartado) << f.nombre;
    if (!descartado && !f.listado.empty()) EXPECT_TRUE(ExisteArchivo(f.listado)) << f.listado;
  }
  for (const InformePaquete& p : host.paquetes) EXPECT_FALSE(ExisteArchivo(p.ruta)) << p.ruta;
  std::vector<std::string> claves, dejados;
  for (const InformeListadoClave& l : host.listadosClave) claves.push_back(NombreDe(l.ruta));
  for (const auto& [nombre, texto] : r.listados)
    if (nombre.rfind("error_", 0) != 0) dejados.push_back(nombre);
  // Only the told key listings are sorted, so the comparison ignores the order in which the host
  // heard of them.
  std::sort(claves.begin(), claves.end());
  EXPECT_EQ(claves, dejados);
}

}  // namespace zev::test
