// A data file that another program changes while the run reads it: the run
// either ends as a run over one whole version of the file ends (its verdict,
// its packages, constancias and error listings), or stops with a message
// naming the file and leaves no package, no summary, no hidden file and no
// constancia of it (nor of the files whose checks read it). The change is
// made at the n-th read of the file by any thread, for every n, with and
// without the work beside the record loop, and keeps the file's size and
// times wherever it can, so that only the bytes tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "platform/so/archivos.h"
#include "platform/vb.h"
#include "tests/run/soporte_run.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const std::string k003 = Archivo016("003");
const std::string k004 = Archivo016("004");
const std::string k005 = Archivo016("005");
constexpr size_t kRegistros = 3000;  // about 350 KB: more than one read by the loop and the zip

// Runs over the example set of source "016" with one file replaced.
class CambioEnSet : public EntornoEjecucion {
 protected:
  // `alLado`: files of 64 KB and more get the work beside the record loop.
  void Prepara(bool alLado) {
    Fuente("016");
    OpcionesRecorrido o;
    o.hilos = 2;
    o.bloque = 64 << 10;
    o.minimo = alLado ? 64 << 10 : int64_t{1} << 40;
    Ev().UsaRecorrido(o);
    CapturaConstancias();
  }

  struct Corrida {
    Desenlace d;
    std::string archivo;  // the file after the run
    int lecturas = 0;     // its reads
  };

  // A whole run over the example set with file `nombre` as `bytes`; with
  // n > 0 the file becomes `cambiado` at its n-th read, and `bytes` again at
  // the next one when `deshace`.
  Corrida Corre(const std::string& nombre, const std::string& bytes, int n = 0, const std::string& cambiado = {},
                bool deshace = false) {
    for (const auto& f : Listado(datos.Ruta())) ::unlink((datos / f).c_str());
    constancias.clear();
    Datos("examples/016", "2024", "11");
    EscribeArchivo(datos / nombre, bytes);
    ui.cajas.clear();
    ui.Espera(vbOK);
    Corrida r;
    {
      CambioEnLectura cambio(datos / nombre, n, Escribe(cambiado, 0, true),
                             deshace ? Escribe(bytes, 0, true) : nullptr);
      env.lector = &cambio;
      Ev().cmdsiguiente_Click();
      env.lector = nullptr;
      r.lecturas = cambio.Lecturas();
      EXPECT_EQ(cambio.Hecho(), n > 0 && n <= r.lecturas);
    }
    EXPECT_EQ(ui.cajas.size(), 1u);
    r.d = Recoge({nombre.substr(0, nombre.size() - 7) + ".zip"});
    r.archivo = LeeArchivo(datos / nombre);
    return r;
  }
};

// A table's case `P` (with its `alLado`) over the set.
template <class P>
class CambioEnSetCon : public CambioEnSet, public ::testing::WithParamInterface<P> {
 protected:
  void SetUp() override {
    CambioEnSet::SetUp();
    if (!this->IsSkipped()) Prepara(this->GetParam().alLado);
  }
};

// ---- a change that stays ----

// What is done to file 004, the file it leaves, whether a run over that
// file finds it consistent, and whether the record loop's own reading can
// hold part of each version (the change is at both ends of the file, or
// moves its end). Such a change is made without the source's duplicate
// check, whose whole reading after the loop (or beside it, in one piece)
// would tell a torn reading too: the loop and the zip alone read the file,
// and the reading that confirms the loop's is what tells.
struct Cambio {
  const char* nombre;
  std::function<std::string(const std::string& original)> despues;
  bool consistente;
  bool desgarra;
};

// The amount of the record that ends at `fin` (its "\r\n") changed, same
// size.
void OtroMontoEn(std::string& c, size_t fin) {
  const size_t p = c.rfind(".00\r\n", fin);
  c[p - 1] = c[p - 1] == '9' ? '8' : '9';
}
// A digit of the voucher type of the record at `inicio` turned into a
// letter: an invalid record.
void InvalidaEn(std::string& c, size_t inicio) { c[inicio + kRuc016.size() + 2] = 'X'; }

// A record's amount changed (same size): still consistent, another sum.
std::string OtroMonto(const std::string& o) {
  std::string c = o;
  OtroMontoEn(c, c.size() / 2);
  return c;
}
std::string RegistroInvalido(const std::string& o) {
  std::string c = o;
  InvalidaEn(c, c.find("\r\n" + kRuc016 + "|", c.size() / 2) + 2);
  return c;
}
std::string Vacio(const std::string&) { return {}; }
std::string ConOtroRegistro(const std::string& o) { return o + Registros004(kRegistros + 1).back() + "\r\n"; }
std::string PrimeraYUltimaConOtroMonto(const std::string& o) {
  std::string c = o;
  OtroMontoEn(c, c.find("\r\n"));
  OtroMontoEn(c, c.size() - 2);
  return c;
}
std::string PrimeraYUltimaInvalidas(const std::string& o) {
  std::string c = o;
  InvalidaEn(c, 0);
  InvalidaEn(c, c.rfind("\r\n", c.size() - 3) + 2);
  return c;
}
// Cut right after the RUC of a record in the middle: its last line has too
// few fields.
std::string CortadoAlMedio(const std::string& o) {
  return o.substr(0, o.find("\r\n" + kRuc016 + "|", o.size() / 2) + 2 + kRuc016.size() + 1);
}

const Cambio kCambios[] = {
    {"Vaciado", Vacio, true, false},
    {"RegistroInvalido", RegistroInvalido, false, false},
    {"RegistroAgregado", ConOtroRegistro, true, false},
    {"MismoTamanoYFechas", OtroMonto, true, false},
    {"PrimeraYUltimaLinea", PrimeraYUltimaConOtroMonto, true, true},
    {"PrimeraYUltimaInvalidas", PrimeraYUltimaInvalidas, false, true},
    {"CortadoAlMedio", CortadoAlMedio, false, true},
};

struct Caso {
  const Cambio* cambio;
  bool alLado;  // the file is large enough for the work beside the loop
};

std::string NombreCaso(const Caso& c) {
  return std::string(c.cambio->nombre) + (c.alLado ? "AlLado" : "EnOrden") +
         (c.cambio->desgarra ? "SinDuplicados" : "");
}

void PrintTo(const Caso& c, std::ostream* os) { *os << NombreCaso(c); }

class CambioDurante : public CambioEnSetCon<Caso> {
 protected:
  void SetUp() override {
    CambioEnSetCon::SetUp();
    if (IsSkipped()) return;
    if (GetParam().cambio->desgarra) sesion.aFuente[4] = "0";  // no duplicate check
    original = Archivo004(kRegistros);
  }

  std::string original;
};

TEST_P(CambioDurante, TerminaComoConUnaVersionEnteraOSeDetiene) {
  const Caso& caso = GetParam();
  const std::string cambiado = caso.cambio->despues(original);
  ASSERT_NE(cambiado, original);

  // The two files as a run sees them whole.
  const Corrida antes = Corre(k004, original);
  ASSERT_EQ(antes.d.titulo, "Archivos Consistentes");
  ASSERT_EQ(antes.d.paquetes.size(), 6u);
  const Corrida despues = Corre(k004, cambiado);
  ASSERT_EQ(despues.d.titulo, caso.cambio->consistente ? "Archivos Consistentes" : "Archivos Inconsistentes");
  ASSERT_GT(antes.lecturas, 3);

  int detenidas = 0;
  for (int n = 1; n <= antes.lecturas; ++n) {
    SCOPED_TRACE("cambio en la lectura " + std::to_string(n) + " de " + std::to_string(antes.lecturas));
    const Corrida r = Corre(k004, original, n, cambiado);
    EXPECT_EQ(r.archivo, cambiado) << "the run changed its input";
    EXPECT_EQ(r.d.ocultos, std::vector<std::string>{});
    if (r.d.titulo == "ADVERTENCIA!!") {
      ++detenidas;
      CompruebaDetenida(r.d, k004, {k004});
      continue;
    }
    // Packed or listed: what a run over one of the two files gives, with
    // the constancias and listings of that file.
    const std::string v = r.d.Veredicto();
    EXPECT_TRUE(v == antes.d.Veredicto() || v == despues.d.Veredicto())
        << "the run ended on bytes the file never held:\n" << v;
  }
  // The readings that come after the change and see it stop the run.
  EXPECT_GT(detenidas, 0);
  if (!caso.alLado) {
    // One reading after another: a change right after the record loop has
    // read the file is seen by the readings that follow.
    const int lecturasDelRecorrido = static_cast<int>((original.size() + (256 << 10) - 1) / (256 << 10));
    const Corrida r = Corre(k004, original, lecturasDelRecorrido + 1, cambiado);
    EXPECT_EQ(r.d.titulo, "ADVERTENCIA!!");
  }
}

std::vector<Caso> Casos() {
  std::vector<Caso> v;
  for (const Cambio& c : kCambios)
    for (bool alLado : {false, true}) v.push_back({&c, alLado});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Cambios, CambioDurante, ::testing::ValuesIn(Casos()),
                         [](const auto& info) { return NombreCaso(info.param); });

// ---- a change undone at the next read ----

constexpr size_t kRegistrosDeshecho = 1000;  // about 120 KB

// File 004 of `n` records, the record in the middle of the file repeating
// the key (the first ten fields) of the one four records before it when
// `repetida`, at the same size either way.
std::string Archivo004ConClave(size_t n, bool repetida) {
  std::vector<std::string> r = Registros004(n);
  if (repetida) {
    std::vector<std::string> c = Split(r[n / 2 + 4], "|");
    c[3] = Split(r[n / 2], "|")[3];
    r[n / 2 + 4] = Join(c, "|");
  }
  std::string t;
  for (const auto& l : r) t += l + "\r\n";
  return t;
}

struct CasoDeshecho {
  const char* nombre;
  bool repetidaAntes;  // the file holds a repeated key; the change makes it hold none, or the other way
  bool alLado;
};

void PrintTo(const CasoDeshecho& c, std::ostream* os) { *os << c.nombre << (c.alLado ? "AlLado" : "EnOrden"); }

using CambioDeshecho = CambioEnSetCon<CasoDeshecho>;

// The duplicate check of file 004 (beside the loop or after it) reads the
// file with a repeated key it does not hold before or after, or the other
// way: the run stops, or ends as over the file that stayed.
TEST_P(CambioDeshecho, SeDetieneOTerminaComoConElArchivo) {
  const CasoDeshecho& caso = GetParam();
  const std::string original = Archivo004ConClave(kRegistrosDeshecho, caso.repetidaAntes);
  const std::string cambiado = Archivo004ConClave(kRegistrosDeshecho, !caso.repetidaAntes);
  ASSERT_EQ(cambiado.size(), original.size());

  const Corrida antes = Corre(k004, original);
  ASSERT_EQ(antes.d.titulo, caso.repetidaAntes ? "Archivos Inconsistentes" : "Archivos Consistentes");
  ASSERT_EQ(Corre(k004, cambiado).d.titulo,
            caso.repetidaAntes ? "Archivos Consistentes" : "Archivos Inconsistentes");

  // The readers beside each other take their turns in another order each
  // run: every read n twice, for the check's own read to be the n-th.
  int detenidas = 0;
  for (int n = 1; n <= 2 * antes.lecturas; ++n) {
    const int lectura = (n + 1) / 2;
    SCOPED_TRACE("cambio en la lectura " + std::to_string(lectura) + " de " + std::to_string(antes.lecturas));
    const Corrida r = Corre(k004, original, lectura, cambiado, true);
    if (lectura < r.lecturas) {
      EXPECT_EQ(r.archivo, original);
    }
    if (r.d.titulo == "ADVERTENCIA!!") {
      ++detenidas;
      CompruebaDetenida(r.d, k004, {k004});
      continue;
    }
    EXPECT_EQ(r.d.Veredicto(), antes.d.Veredicto());
    EXPECT_EQ(r.d.ocultos, std::vector<std::string>{});
  }
  EXPECT_GT(detenidas, 0);
}

const CasoDeshecho kCasosDeshecho[] = {
    {"ClaveRepetidaAgregada", false, false},
    {"ClaveRepetidaAgregada", false, true},
    {"ClaveRepetidaQuitada", true, false},
    {"ClaveRepetidaQuitada", true, true},
};

INSTANTIATE_TEST_SUITE_P(Duplicados, CambioDeshecho, ::testing::ValuesIn(kCasosDeshecho), [](const auto& info) {
  return std::string(info.param.nombre) + (info.param.alLado ? "AlLado" : "EnOrden");
});

// ---- integrity between the files of the set ----

// File 003 with its last record, the parent of file 005's last record, or
// without it.
struct CasoIntegridad {
  const char* nombre;
  bool padreAntes;  // the parent is there before the change
  bool alLado = false;
};

void PrintTo(const CasoIntegridad& c, std::ostream* os) { *os << c.nombre; }

using CambioIntegridad = CambioEnSetCon<CasoIntegridad>;

// File 003 changes at each of its reads, up to those of the integrity check
// at the end of the set, which come after its package was made: the run
// stops, with nothing of 003 nor of 005 (whose check read 003), or ends as
// over one whole version of 003.
TEST_P(CambioIntegridad, SeDetieneOTerminaComoConUnaVersionEntera) {
  const std::string conPadre = Ejemplo016(3);
  const std::string sinPadre = conPadre.substr(0, conPadre.rfind("\r\n", conPadre.size() - 3) + 2);
  const bool padreAntes = GetParam().padreAntes;
  const std::string& original = padreAntes ? conPadre : sinPadre;
  const std::string& cambiado = padreAntes ? sinPadre : conPadre;

  const Corrida antes = Corre(k003, original);
  const Corrida despues = Corre(k003, cambiado);
  const Corrida& conElPadre = padreAntes ? antes : despues;
  const Corrida& sinElPadre = padreAntes ? despues : antes;
  ASSERT_EQ(conElPadre.d.titulo, "Archivos Consistentes");
  ASSERT_EQ(sinElPadre.d.titulo, "Archivos Inconsistentes");
  ASSERT_EQ(sinElPadre.d.listados.count("dmsc2.txt"), 1u);

  for (int n = 1; n <= antes.lecturas; ++n) {
    SCOPED_TRACE("cambio en la lectura " + std::to_string(n) + " de " + std::to_string(antes.lecturas));
    const Corrida r = Corre(k003, original, n, cambiado);
    if (r.d.titulo == "ADVERTENCIA!!") {
      CompruebaDetenida(r.d, k003, {k003, k005});
      // Nor the reports of the integrity check (msd*.txt, dmsc*.txt) that
      // read 003, even when the change is what the check found.
      EXPECT_EQ(r.d.listados, (std::map<std::string, std::string>{}));
      continue;
    }
    const std::string v = r.d.Veredicto();
    EXPECT_TRUE(v == antes.d.Veredicto() || v == despues.d.Veredicto())
        << "the run ended on more than one version of the file:\n" << v;
    // The integrity check reads file 003 last, once every other reading of
    // it is done: a change at its first read there is seen.
    EXPECT_NE(n, antes.lecturas - 1);
  }
}

const CasoIntegridad kCasosIntegridad[] = {{"PadreQuitado", true}, {"PadreAgregado", false}};

INSTANTIATE_TEST_SUITE_P(Integridad, CambioIntegridad, ::testing::ValuesIn(kCasosIntegridad),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---- the work beside the loop ----

class AlLado : public CambioEnSet {
 protected:
  void SetUp() override {
    CambioEnSet::SetUp();
    if (IsSkipped()) return;
    Prepara(true);
  }

  // The mode of entry `entrada` of a package, as zipinfo shows it: the
  // package deciphered with openssl (its IV: the first 16 bytes).
  std::string ModoEnPaquete(const std::string& paquete, const std::string& entrada) {
    const std::string cifrado = LeeArchivo(paquete);
    const auto hex = [](const std::string& s) {
      return BytesAHex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    EscribeArchivo(trabajo / "cuerpo", cifrado.substr(16));
    std::string salida;
    EXPECT_EQ(Ejecuta("openssl enc -d -aes-256-cbc -K " + hex(kClave) + " -iv " + hex(cifrado.substr(0, 16)) +
                          " -in '" + trabajo / "cuerpo" + "' -out '" + trabajo / "plano.zip" + "' && unzip -Z '" +
                          trabajo / "plano.zip" + "' '" + entrada + "'",
                      &salida),
              0)
        << salida;
    return salida.substr(0, salida.find(' '));
  }
};

#ifndef _WIN32
// File 004's mode changes (bytes and times as they were) after the zip made
// beside the loop took its stamp, before the file is packed: the package's
// entry carries the mode the file has when it is packed.
TEST_F(AlLado, ModoCambiadoAntesDeEmpaquetarLlegaAlPaquete) {
  const std::string ruta = datos / k004;
  int archivo = -1;
  host.alSeleccionar = [&](int i) {
    archivo = i;
    if (i == 3) {
      ASSERT_EQ(::chmod(ruta.c_str(), 0644), 0);  // whatever the umask left
    }
  };
  host.alEstado = [&, previo = host.alEstado](const std::string& t) {
    if (previo) previo(t);
    if (archivo == 3 && t.rfind("Generando reportes", 0) == 0) {
      ASSERT_EQ(::chmod(ruta.c_str(), 0600), 0);
    }
  };
  const Corrida r = Corre(k004, Archivo004(kRegistrosDeshecho));
  ASSERT_EQ(r.d.titulo, "Archivos Consistentes");
  struct stat st {};
  ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
  ASSERT_EQ(st.st_mode & 07777, 0600u);
  std::string paquete;
  for (const auto& [nombre, entradas] : r.d.paquetes)
    if (entradas.count(k004) != 0) paquete = nombre;
  ASSERT_FALSE(paquete.empty());
  EXPECT_EQ(ModoEnPaquete(datos / paquete, k004), "-rw-------");
}
#else
ZEV_SOLO_POSIX_F(AlLado, ModoCambiadoAntesDeEmpaquetarLlegaAlPaquete, "permission bits")
#endif

#ifndef _WIN32
// At every read of a data file during a run with the work beside the loop,
// the origin holds the data files, the summary and finished packages: never
// a hidden file, nor a plain zip.
TEST_F(AlLado, LaCarpetaDelUsuarioNoMuestraArchivosDeTrabajo) {
  std::vector<std::string> permitidos;  // names, and package names after their digest
  for (int k = 1; k <= 5; ++k) {
    const std::string n = kRuc016 + "00" + std::to_string(k) + "202411.01.txt";
    permitidos.push_back(n);
    permitidos.push_back(n.substr(0, n.size() - 7) + ".zip");
  }
  permitidos.push_back(kRuc016 + "RepSum.txt");
  permitidos.push_back(kRuc016 + "Rep.zip");
  auto permitido = [&](const std::string& f) {
    const bool paquete = f.size() > 40 && f.find_first_not_of("0123456789abcdef") >= 40;
    return std::find(permitidos.begin(), permitidos.end(), paquete ? f.substr(40) : f) != permitidos.end();
  };
  std::mutex m;
  std::set<std::string> vistos;
  int listados = 0;
  const LectorVigilado lector([&](int) {
    std::error_code ec;
    std::vector<std::string> v;
    for (fs::directory_iterator it(datos.Ruta(), ec), fin; !ec && it != fin; it.increment(ec))
      v.push_back(it->path().filename().string());
    std::lock_guard<std::mutex> l(m);
    ++listados;
    for (const auto& f : v)
      if (!permitido(f)) vistos.insert(f);
  });
  constancias.clear();
  Datos("examples/016", "2024", "11");
  EscribeArchivo(datos / k004, Archivo004(kRegistrosDeshecho));
  ui.Espera(vbOK);
  env.lector = &lector;
  Ev().cmdsiguiente_Click();
  env.lector = nullptr;
  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  EXPECT_GT(listados, 20);
  EXPECT_EQ(vistos, std::set<std::string>{});
  EXPECT_EQ(Listado(datos.Ruta()).size(), 11u);  // five files, their packages and the summary's
}
#else
ZEV_SOLO_POSIX_F(AlLado, LaCarpetaDelUsuarioNoMuestraArchivosDeTrabajo,
                 "a file takes a hidden temporary name in its folder until it is whole where there are no "
                 "unnamed files, as on Windows")
#endif

// ---- every reading through the run's reader ----

// Reads, for each file given, the bytes of another file of the same size.
class LectorSustituto : public Lector {
 public:
  void Sustituye(const std::string& ruta, const std::string& otra) {
    so::Ficha f;
    ASSERT_EQ(so::FichaEn(ruta.c_str(), f, true), 0);
    sustitutos_.push_back({f.volumen, f.indice, std::make_unique<CierraFd>(::open(otra.c_str(), O_RDONLY))});
    ASSERT_GE(sustitutos_.back().fd->fd, 0);
  }
  ssize_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) const override {
    so::Ficha f;
    if (so::FichaDe(fd, f) == 0)
      for (const auto& s : sustitutos_)
        if (s.dev == f.volumen && s.ino == f.indice) return LectorDirecto().LeeEn(s.fd->fd, buf, n, desde);
    return LectorDirecto().LeeEn(fd, buf, n, desde);
  }

 private:
  struct Sustituto {
    uint64_t dev;  // the file's identity (Ficha)
    uint64_t ino;
    std::unique_ptr<CierraFd> fd;
  };
  std::vector<Sustituto> sustitutos_;
};

// The same bytes with one digit in the middle changed.
std::string OtroDigito(std::string s) {
  const size_t p = s.find_first_of("0123456789", s.size() / 2);
  s[p] = s[p] == '7' ? '8' : '7';
  return s;
}

struct CasoLector {
  bool alLado;
};

void PrintTo(const CasoLector& c, std::ostream* os) { *os << (c.alLado ? "AlLado" : "EnOrden"); }

using TodaLectura = CambioEnSetCon<CasoLector>;

// A run handed a reader that reads other bytes for every data file ends
// exactly as a run over those bytes on disk: every reading of a data file
// (the loop, the confirmation, the zips, the duplicate check, the integrity
// check) goes through the run's reader. One that read the file itself would
// read bytes the others did not, and stop the run.
TEST_P(TodaLectura, PasaPorElLectorDelRun) {
  auto prepara = [&] {
    for (const auto& f : Listado(datos.Ruta())) ::unlink((datos / f).c_str());
    constancias.clear();
    Datos("examples/016", "2024", "11");
    EscribeArchivo(datos / k004, Archivo004ConClave(kRegistrosDeshecho, true));
    ui.cajas.clear();
    ui.Espera(vbOK);
  };
  prepara();
  Ev().cmdsiguiente_Click();
  const Desenlace esperado = Recoge({".zip"});
  ASSERT_EQ(esperado.titulo, "Archivos Inconsistentes");
  ASSERT_EQ(esperado.listados.size(), 1u);

  prepara();
  LectorSustituto lector;
  for (const auto& f : Listado(datos.Ruta())) {
    EscribeArchivo(trabajo / f, LeeArchivo(datos / f));
    EscribeArchivo(datos / f, OtroDigito(LeeArchivo(datos / f)));
    lector.Sustituye(datos / f, trabajo / f);
  }
  env.lector = &lector;
  Ev().cmdsiguiente_Click();
  env.lector = nullptr;
  const Desenlace r = Recoge({".zip"});
  EXPECT_EQ(r.texto, esperado.texto);
  EXPECT_EQ(r.Veredicto(), esperado.Veredicto());
}

INSTANTIATE_TEST_SUITE_P(Lector, TodaLectura, ::testing::Values(CasoLector{false}, CasoLector{true}),
                         [](const auto& info) {
                           return std::string(info.param.alLado ? "AlLado" : "EnOrden");
                         });

}  // namespace
}  // namespace zev::test
