#include "engine/duplicados.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "comun/causa.h"
#include "comun/rutas.h"
#include "engine/parametros.h"
#include "keycheck/rovelink/rovelink.h"
#include "platform/alimentador.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/duplicado.h"
#include "platform/errors.h"
#include "platform/proceso.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/archivos.h"
#include "platform/so/procesos.h"
#include "platform/textio.h"
#include "platform/vb.h"

namespace zev {

// The key-integrity library, loaded once and kept.
class EnlaceRovelink {
 public:
  explicit EnlaceRovelink(const std::string& ruta)
      : lib_(ruta),
        fn_(reinterpret_cast<RovCheckDataFn>(lib_.Simbolo("RovCheckData"))),
        falla_(reinterpret_cast<RovCheckFallaFn>(lib_.Simbolo("RovCheckFalla"))) {}
  int32_t RovCheckData(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                       const std::string& e, const std::string& f) const {
    return fn_(a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str(), f.c_str());
  }
  // Why the last call of this thread failed: its errno (0 when nothing the
  // system gave failed it) and the file at fault, as the call named it.
  int32_t Falla(std::string& archivo) const {
    std::vector<char> buf(4096, '\0');
    const int32_t error = falla_(buf.data(), static_cast<uint32_t>(buf.size()));
    archivo.assign(buf.data());
    return error;
  }

 private:
  BibliotecaDinamica lib_;
  RovCheckDataFn fn_;
  RovCheckFallaFn falla_;
};

void EstadoDuplicados::Limpia() {
  for (int k = 1; k <= 9; ++k) Integridad(k).clear();
  sMsgDuplicados.clear();
  listados.clear();
  origenes.clear();
  lineas.clear();
  duplicadoIR.reset();
}

void EstadoDuplicados::Anota(const std::string& listado, std::vector<std::string> rutas, int64_t nLineas) {
  listados.push_back(listado);
  origenes.push_back(std::move(rutas));
  lineas.push_back(nLineas);
}

void EstadoDuplicados::Olvida(const std::string& listado) {
  const auto it = std::find(listados.rbegin(), listados.rend(), listado);
  if (it == listados.rend()) return;
  const auto k = static_cast<size_t>(listados.rend() - it) - 1;
  listados.erase(listados.begin() + static_cast<std::ptrdiff_t>(k));
  if (k < origenes.size()) origenes.erase(origenes.begin() + static_cast<std::ptrdiff_t>(k));
  if (k < lineas.size()) lineas.erase(lineas.begin() + static_cast<std::ptrdiff_t>(k));
}

std::vector<std::string> EstadoDuplicados::ListadosDe(const std::string& ruta) const {
  std::vector<std::string> v;
  for (size_t k = 0; k < listados.size() && k < origenes.size(); ++k)
    if (std::find(origenes[k].begin(), origenes[k].end(), ruta) != origenes[k].end())
      v.push_back(listados[k]);
  return v;
}

std::string& EstadoDuplicados::Integridad(int k) {
  std::array<std::string*, 9> s{&sIntegridad1, &sIntegridad2, &sIntegridad3, &sIntegridad4, &sIntegridad5,
                                &sIntegridad6, &sIntegridad7, &sIntegridad8, &sIntegridad9};
  if (k < 1 || k > 9) Raise(9);
  return *s[static_cast<size_t>(k - 1)];
}

namespace {

constexpr const char* kTablaDuplicados = "DuplicadoIR.txt";
// 34 blanks between the file number and the text.
constexpr const char* kPresentaDuplicados = "                                  Presenta duplicados \r";

// Runs with the program directory as the working directory (where the
// library leaves its databases) and restores the former one.
class EnDirectorio {
 public:
  explicit EnDirectorio(const std::string& dir) {
    previo_ = so::Abre(".", so::kLectura | so::kCarpeta);
    if (so::CambiaDirectorio(dir.c_str()) != 0) {
      const int err = errno;
      if (previo_ >= 0) so::Cierra(previo_);
      RaiseErrno(err, true);
    }
  }
  ~EnDirectorio() {
    if (previo_ >= 0) {
      if (so::VuelveADirectorio(previo_) != 0) {
        // Nothing sensible to do: the program directory stays current.
      }
      so::Cierra(previo_);
    }
  }
  EnDirectorio(const EnDirectorio&) = delete;
  EnDirectorio& operator=(const EnDirectorio&) = delete;

 private:
  int previo_ = -1;
};

std::string Listado(const Entorno& env, const std::string& nombre) {
  return UneRuta(env.Ruta(kCarpetaErrores), nombre);
}

// Size of a report the check left, which must stand at `ruta` itself as a
// file (QueHayEn): nothing there raises 53 naming it, anything else (a link,
// a folder, a FIFO) 75.
uintmax_t Tamano(const std::string& ruta) {
  int64_t tamano = 0;
  switch (QueHayEn(ruta, nullptr, &tamano)) {
    case EnRuta::kArchivo:
      return static_cast<uintmax_t>(tamano);
    case EnRuta::kNada:
      FallaArchivo(ENOENT, ruta, kNoSeLee);
    case EnRuta::kFalla:
      FallaArchivo(errno, ruta, kNoSeLee);
    default:
      throw RuntimeError(75, std::string(kNoSeLee) + " '" + RutaParaMensaje(ruta) + "': no es un archivo.");
  }
}

// Copies the open file `entrada` (at `origen`) to `destino`, which takes its
// name only once the copy is whole: a copy that fails or is killed leaves
// nothing there. Gives the lines copied.
int64_t CopiaEntera(int entrada, const std::string& origen, const std::string& destino) {
  ArchivoNuevo copia(destino);
  if (copia.Fd() < 0) FallaArchivo(copia.Error(), destino, kNoSeEscribe);
  bool enLectura = false;
  CuentaLineas lineas;
  if (const int err = CopiaContenido(entrada, copia.Fd(), &enLectura, &lineas); err != 0)
    FallaArchivo(err, enLectura ? origen : destino, enLectura ? kNoSeLee : kNoSeEscribe);
  if (!copia.Publica()) FallaArchivo(copia.Error(), destino, kNoSeEscribe);
  return lineas.Total();
}

// Records the listing `nombre` of "Errores Encontrados", made from the data
// files at `rutas` and holding `lineas` lines; one that cannot be recorded is
// taken away, so that every listing left is one the run knows the origin of.
void AnotaListado(const Entorno& env, EstadoDuplicados& estado, const std::string& nombre,
                  std::vector<std::string> rutas, int64_t lineas) {
  try {
    estado.Anota(nombre, std::move(rutas), lineas);
  } catch (...) {
    EliminaArchivo(Listado(env, nombre));
    throw;
  }
}

// The items of "DuplicadoIR.txt" (set "004"), split on "|", until f returns
// false; blank items are left out. The set is read once per run (the
// unpacked files deleted right after) and kept in `estado`.
template <class F>
void RecorreDuplicadoIR(const Entorno& env, EstadoDuplicados& estado, F&& f) {
  if (!estado.duplicadoIR) {
    BorraSinSeguirEnlacesAlSalir borra(
        {env.Ruta("tp.zip"), env.Ruta(kTablaDuplicados), env.Ruta("RelacionModelos.txt")});
    DesempacaParametro(env, "004");
    LectorItems lector(env.Ruta(kTablaDuplicados));
    std::vector<std::vector<std::string>> items;
    std::string item;
    while (lector.Leer(item))
      if (!item.empty()) SplitEn(item, "|", items.emplace_back());
    estado.duplicadoIR = std::make_shared<const std::vector<std::vector<std::string>>>(std::move(items));
  }
  for (const std::vector<std::string>& campos : *estado.duplicadoIR)
    if (!f(campos)) break;
}

std::string MensajeDuplicados(const Sesion& sesion, const std::string& Nom_archivo) {
  return sesion.sRucUsuario + Mid(Nom_archivo, 12, 3) + kPresentaDuplicados;
}

// The error of a dqvexe run that did not check the file `entrada`: the
// cause its standard error (`errores`) carries (zev::ErrnoDeTexto) is told
// in Spanish, 61 for a full disk, 57 for an I/O error, 75 for any other;
// without one, 75 with its exit code and its first message line.
RuntimeError FalloVerificador(const std::string& entrada, int codigo, const std::string& errores) {
  const std::string texto =
      "El verificador de duplicados no pudo revisar el archivo '" + RutaParaMensaje(entrada) + "'";
  if (const int error = ErrnoDeTexto(errores); error != 0) {
    const int numero = error == ENOSPC || error == EDQUOT ? 61 : error == EIO ? 57 : 75;
    return RuntimeError(numero, texto + ": " + CausaErrno(error) + ".");
  }
  std::string detalle = errores.substr(0, errores.find('\n'));
  if (!detalle.empty()) detalle = ": " + detalle;
  return RuntimeError(75, texto + " (código " + CStr(static_cast<long>(codigo)) + detalle + ")");
}

// Texts of integrity relations 1-3, after "Error en " and the file name(s):
// children without parent, parents without children, both. The third
// relation accepts parents without children and its "both" text names only
// the child file.
struct TextosRelacion {
  const char* hijoSinPadre;
  const char* padreSinHijo;
  const char* ambos;
  bool aceptaPadresSinHijos;
};
constexpr TextosRelacion kTextosRelacion[3] = {
    {" Ver archivo de DetallemercanciasinCabecera: dmsc1.txt",
     " Ver archivo de Mercanciasindetalle: msd1.txt",
     " Ver archivos \rDetalleMercanciaSinCabecera: dmsc1.txt y MercanciaSinDetalle: msd1.txt", false},
    {" Ver archivo de Detallefacturasincabecera: dmsc2.txt", " Ver archivo FacturassinDetalle: msd2.txt",
     " Ver archivos \rDetallefacturasincabecera: dmsc2.txt y FacturassinDetalle: msd2.txt", false},
    {" Ver archivo DetalleMediosinCabecera: dmsc3.txt", "",
     " Ver archivo DetalleMediosinCabecera: dmsc3.txt ", true},
};

// Key width 1-9 of an integrity relation (field 5 or 6).
int16_t ColumnasClave(const std::vector<std::string>& campos, size_t k) {
  const std::string& v = campos[k];
  const int16_t n = CInt(std::string_view(v));  // not numeric: 13
  if (n < 1 || n > 9)
    throw RuntimeError(5, std::string("DuplicadoIR.txt: el número de columnas clave de la relación ") +
                              campos[1] + " - " + campos[2] + " debe estar entre 1 y 9 (es " + v + ")");
  return n;
}

}  // namespace

int32_t ResultadoTamanos(uintmax_t s1, uintmax_t s2) {
  if (s1 > 0) return s2 > 0 ? 3 : 2;
  return s2 > 0 ? 1 : 4;
}

int32_t LeeBytes(const std::string& sarchivo1, const std::string& sarchivo2) {
  const int32_t r = ResultadoTamanos(Tamano(sarchivo1), Tamano(sarchivo2));
  if (r == 1 || r == 4) EliminaArchivo(sarchivo1);
  if (r == 2 || r == 4) EliminaArchivo(sarchivo2);
  return r;
}

std::string cadenapksIR(int16_t sparametro) {
  std::string s;
  for (int16_t k = 1; k <= sparametro; ++k) {
    s += CStr(static_cast<long>(k));
    s += ',';
  }
  s += '0';
  return s;
}

int32_t ColumnasDuplicados(const std::string& sname, const std::string& Nom_archivo) {
  if (!TextoIgual(sname, "016")) return 6;
  const std::string archivoNro = Mid(Nom_archivo, 12, 3);
  if (archivoNro == "002" || archivoNro == "004") return 10;
  if (archivoNro == "003") return 4;
  if (archivoNro == "005") return 5;
  return 6;
}

std::string VerificaDuplicados(const Entorno& env, TablasParametro& tablas, const Sesion& sesion,
                               const ArchivoDelRun& archivo, const std::string& Nom_archivo,
                               const std::string& sfuente, const std::string& sname,
                               EstadoDuplicados& estado) {
  if (!TextoIgual(sfuente, "1")) return std::string();

  const std::string registro =
      TextoIgual(sname, "021") ? sesion.sRucConcepto + Mid(Nom_archivo, 12, 3) : Mid(Nom_archivo, 1, 14);
  std::string razonSocial;  // the evaluation run already holds it
  const std::string estructura = CargaRelacionModelos(tablas, sesion, registro, sfuente, razonSocial);
  const std::string base = Left(Nom_archivo, static_cast<long>(Nom_archivo.size()) - 4);

  std::string mensaje;
  RecorreDuplicadoIR(env, estado, [&](const std::vector<std::string>& campos) {
    if (estructura.empty() || !TextoIgual(campos[0], estructura)) return true;
    if (campos.size() < 2)
      throw RuntimeError(9, "DuplicadoIR.txt: la relación de duplicados de " + estructura +
                                " no tiene el número de columnas");
    CDbl(campos[1]);  // must be numeric (13)

    const std::string& p = archivo.Ruta();
    const int32_t columnas = ColumnasDuplicados(sname, Nom_archivo);
    // The report is written straight as the listing and removed when empty.
    const std::string nombreListado = "duplic_" + base + "err";
    const std::string listado = Listado(env, nombreListado);
    // The report comes whole (moved in from the check made beforehand, or
    // named by the check when complete) and goes when it lists nothing, is
    // not of the run's bytes, or cannot be recorded: the listing is left
    // whole and recorded, or not at all.
    int32_t duplicados = 0;
    Marca leida;  // tag of what the check read
    try {
      if (!estado.anticipado || !estado.anticipado(columnas, listado, duplicados, leida))
        duplicados = ValidaDuplicado(archivo.Fd(), p, p + "db", columnas, listado, env.dirPrograma, leida,
                                     {.lector = &archivo.LectorDe()});
      archivo.Prueba(leida);
      if (duplicados != 0) {
        mensaje = MensajeDuplicados(sesion, Nom_archivo);
        // The check writes each repeated line once, as one line of its report.
        AnotaListado(env, estado, nombreListado, {archivo.Ruta()}, duplicados);
      }
    } catch (...) {
      EliminaArchivo(listado);
      throw;
    }
    if (duplicados == 0) EliminaArchivo(listado);
    return false;
  });
  return mensaje;
}

std::string VerificaDuplicadosCOA(const Entorno& env, const Sesion& sesion, const ArchivoDelRun& archivo,
                                  const std::string& Nom_archivo, EstadoDuplicados& estado) {
  const std::string& entrada = archivo.Ruta();
  // Scratch files live in the program directory, never among the user's files.
  const std::string base = env.Ruta("testdb.db");
  const std::string salida = env.Ruta("testdb.out");
  const std::string nombreListado =
      "duplic_" + Left(Nom_archivo, static_cast<long>(Nom_archivo.size()) - 13) + ".err";
  const std::string listado = Listado(env, nombreListado);

  const std::vector<std::string> temporales{salida, base, env.Ruta("__db.testdb.db")};
  BorraSinSeguirEnlacesAlSalir borra(temporales);
  // A stale output must not pass for this one, and no link there may lead
  // the program's writes elsewhere.
  for (const std::string& t : temporales) DespejaTemporal(t);
  const std::string programa = env.Ruta(so::NombreDePrograma("dqvexe"));
  int codigo;
  std::string errores;  // its standard error, where it tells the cause of a failure
  Alimentador::Fin leido;
  {
    // The program reads the run's own reading of the file, on its standard
    // input: what it checked is what the tag of the feeding names.
    Alimentador alimenta(archivo.Fd(), entrada, archivo.LectorDe());
    try {
      codigo = EjecutaProceso({programa, so::RutaEntradaEstandar(), base, "1,2,4,5,6", salida}, true,
                              alimenta.Lectura(), &errores);
    } catch (const RuntimeError& e) {
      throw RuntimeError(e.Number(), "No se pudo iniciar el verificador de duplicados " + programa + ": " +
                                         DescripcionErrorVB(e.Number()));
    }
    leido = alimenta.Termina();
  }
  if (leido.completo) archivo.Prueba(leido.marca);
  // Its output, the file it made at the program's scratch name, opened once:
  // none (the program leaves none when it fails), or anything but a file,
  // is a check that did not run.
  const CierraFd out(
      so::Abre(salida.c_str(), so::kLectura | so::kSinSeguir | so::kSinEspera | so::kSinTerminal));
  so::Ficha ficha;
  const bool hecha = out.fd >= 0 && so::FichaDe(out.fd, ficha) == 0 && ficha.tipo == so::Tipo::kArchivo;
  // A program that ended in failure (-1), left no output, stopped before the
  // end of the file (it checked only a part) or left an empty output with a
  // non-zero end (a count with no line) did not check the file.
  if (codigo == 255 || !hecha || !leido.completo || (ficha.tamano == 0 && codigo != 0))
    throw FalloVerificador(entrada, codigo, errores);
  if (ficha.tamano > 0) {
    std::string mensaje = MensajeDuplicados(sesion, Nom_archivo);
    const int64_t lineas = CopiaEntera(out.fd, salida, listado);
    AnotaListado(env, estado, nombreListado, {archivo.Ruta()}, lineas);
    return mensaje;
  }
  return std::string();
}

namespace {

// One integrity relation of the set (an item of "DuplicadoIR.txt"), the
// i-th found: its parent file A and child file B, their key lists, and the
// names of its reports in "Errores Encontrados".
struct RelacionIntegridad {
  int i;
  std::string A, B;
  std::string clavesPadre, clavesHijo;
  std::string nombreMsd, nombreDmsc;
};

// `periodo`: year, month and the last 7 characters of the file name.
RelacionIntegridad LeeRelacion(const std::vector<std::string>& campos, int i, const std::string& periodo,
                               const std::string& scodFuente) {
  if (campos.size() < 7)
    throw RuntimeError(9, "DuplicadoIR.txt: a la relación de integridad " + campos[1] + " - " + campos[2] +
                              " le faltan los números de columnas clave");
  if (i > 10)
    throw RuntimeError(
        9, "DuplicadoIR.txt: la fuente " + scodFuente + " tiene más de 10 relaciones de integridad");
  RelacionIntegridad r{i, campos[1] + periodo, campos[2] + periodo, {}, {}, {}, {}};
  r.clavesPadre = cadenapksIR(ColumnasClave(campos, 5));
  r.clavesHijo = cadenapksIR(ColumnasClave(campos, 6));
  const std::string n = CStr(static_cast<long>(i));
  r.nombreMsd = "msd" + n + ".txt";
  r.nombreDmsc = "dmsc" + n + ".txt";
  return r;
}

// The file `nombre` of the relation as the run holds it; a missing one
// raises 53 naming the relation.
ArchivoDelRun& DeLaRelacion(const ArchivoDe& archivoDe, const std::string& nombre,
                            const RelacionIntegridad& r) {
  try {
    return archivoDe(nombre);
  } catch (const RuntimeError& e) {
    if (e.Number() != 53 && e.Number() != 76) throw;
    throw RuntimeError(
        53, "No se encontró el archivo " + nombre + " para verificar la integridad de " + r.A + " y " + r.B);
  }
}

// The library, bound at the first check of the run and kept.
const EnlaceRovelink& Rovelink(const Entorno& env, EstadoDuplicados& estado) {
  if (!estado.rovelink) {
    try {
      estado.rovelink = std::make_shared<EnlaceRovelink>(env.Ruta(so::NombreDeBiblioteca("rovelink")));
    } catch (const RuntimeError& e) {
      throw RuntimeError(e.Number(),
                         "No se pudo verificar la integridad de los archivos. " + e.Description());
    }
  }
  return *estado.rovelink;
}

// A report of the library, written into a file without a name in "Errores
// Encontrados" through its descriptor, and named there only once the check
// stands and the report is one to keep.
class ReporteIntegridad {
 public:
  ReporteIntegridad(const Entorno& env, const std::string& nombre)
      : nombre_(nombre), listado_(zev::Listado(env, nombre)), archivo_(listado_) {
    if (archivo_.Fd() < 0) FallaArchivo(archivo_.Error(), listado_, kNoSeEscribe);
  }
  const std::string& RutaListado() const { return listado_; }
  // The path the library writes it through.
  std::string RutaEscritura() const { return so::RutaDeDescriptor(archivo_.Fd()); }
  // Its size and lines, read from its descriptor once the library is done.
  void Mide() {
    std::unique_ptr<char[]> buf(new char[kPieza]);  // not zeroed
    tamano_ = 0;
    CuentaLineas cuenta;
    if (!RecorreArchivo(archivo_.Fd(), LectorDirecto(), buf.get(), kPieza, 0, [&](const char* p, size_t n) {
          tamano_ += n;
          cuenta.Agrega(p, n);
          return true;
        }))
      FallaArchivo(errno, listado_, kNoSeLee);
    lineas_ = cuenta.Total();
  }
  uintmax_t Tamano() const { return tamano_; }
  // Names it, replacing a file of that name, and records it with the files
  // it was made from.
  void Publica(const Entorno& env, EstadoDuplicados& estado, std::vector<std::string> rutas) {
    if (!archivo_.Publica()) FallaArchivo(archivo_.Error(), listado_, kNoSeEscribe);
    AnotaListado(env, estado, nombre_, std::move(rutas), lineas_);
  }

 private:
  static constexpr size_t kPieza = size_t{1} << 16;
  std::string nombre_, listado_;
  ArchivoNuevo archivo_;
  uintmax_t tamano_ = 0;
  int64_t lineas_ = 0;
};

struct LecturasRelacion {
  Alimentador::Fin padre, hijo;
  int32_t fallidas = 0;  // the library's result: the checks that failed
  // What failed the library's call for a cause the system gave: its errno,
  // the file (a data file's own path for one of its inputs, a report's
  // listing, a full path for the files it made) and whether it failed
  // reading it.
  int error = 0;
  std::string archivo;
  bool enLectura = false;
};

// RovCheckData on the relation, in the program directory (where it leaves
// its databases), writing its reports into `msd` and `dmsc`. It reads the
// run's own reading of each file through a pipe: what it checked is what
// the tags of the feeding name.
LecturasRelacion RevisaRelacion(const Entorno& env, EstadoDuplicados& estado, const ArchivoDelRun& padre,
                                const ArchivoDelRun& hijo, const RelacionIntegridad& r,
                                ReporteIntegridad& msd, ReporteIntegridad& dmsc) {
  const EnlaceRovelink& rovelink = Rovelink(env, estado);
  Alimentador alimentaPadre(padre.Fd(), padre.Ruta(), padre.LectorDe());
  Alimentador alimentaHijo(hijo.Fd(), hijo.Ruta(), hijo.LectorDe());
  LecturasRelacion leido;
  {
    EnDirectorio enPrograma(env.dirPrograma);
    leido.fallidas =
        rovelink.RovCheckData(alimentaPadre.RutaLectura(), alimentaHijo.RutaLectura(), r.clavesPadre,
                              r.clavesHijo, msd.RutaEscritura(), dmsc.RutaEscritura());
    leido.error = rovelink.Falla(leido.archivo);
  }
  if (leido.archivo == alimentaPadre.RutaLectura() || leido.archivo == alimentaHijo.RutaLectura()) {
    leido.enLectura = true;
    leido.archivo = leido.archivo == alimentaPadre.RutaLectura() ? padre.Ruta() : hijo.Ruta();
  } else if (leido.archivo == msd.RutaEscritura() || leido.archivo == dmsc.RutaEscritura()) {
    leido.archivo = leido.archivo == msd.RutaEscritura() ? msd.RutaListado() : dmsc.RutaListado();
  } else if (!leido.archivo.empty() && !EsRutaAbsoluta(leido.archivo)) {
    // Its databases and temporary files: in the program directory.
    leido.archivo = leido.archivo == "." ? env.dirPrograma : UneRuta(env.dirPrograma, leido.archivo);
  }
  leido.padre = alimentaPadre.Termina();
  leido.hijo = alimentaHijo.Termina();
  return leido;
}

// A complete reading of a file of the relation proven against the run's:
// a file that changed spoils the check of both files.
void PruebaLectura(ArchivoDelRun& archivo, const Alimentador::Fin& leido, const ArchivoDelRun& otro) {
  if (!leido.completo) return;
  try {
    archivo.FijaOPrueba(leido.marca);
  } catch (const ArchivoCambiado&) {
    throw ArchivoCambiado(archivo.Ruta(), {otro.Ruta()});
  }
}

// The texts of relation r (1-3) for the outcome `resultado` of LeeBytes;
// false when its report of parents without child is not kept (a relation
// that accepts them).
bool TextosIntegridad(EstadoDuplicados& estado, const RelacionIntegridad& r, int32_t resultado) {
  if (r.i > 3) return true;
  const char CR = '\r';
  const TextosRelacion& t = kTextosRelacion[r.i - 1];
  const int k = 3 * (r.i - 1);  // the relation's texts are k + 1 .. k + 3
  if (resultado == 1) estado.Integridad(k + 1) = "Error en " + r.B + t.hijoSinPadre + CR;
  if (resultado == 2) {
    if (t.aceptaPadresSinHijos)
      estado.Integridad(k + 2).clear();
    else
      estado.Integridad(k + 2) = "Error en " + r.A + t.padreSinHijo + CR;
  }
  if (resultado == 3) {
    if (t.aceptaPadresSinHijos)
      estado.Integridad(k + 3) = "Error en " + r.B + t.ambos + CR;
    else
      estado.Integridad(k + 3) = "Error en " + r.A + " y " + r.B + t.ambos + CR;
  }
  if (resultado == 4) estado.Integridad(k + 3).clear();
  return !t.aceptaPadresSinHijos || (resultado != 2 && resultado != 3);
}

// The check of one relation: the library fed both files, its readings
// proven, its reports measured into the texts, and those kept named and
// recorded with the files they were made from. A check that did not stand
// names nothing.
void VerificaRelacion(const Entorno& env, const ArchivoDe& archivoDe, const RelacionIntegridad& r,
                      EstadoDuplicados& estado) {
  ArchivoDelRun& padre = DeLaRelacion(archivoDe, r.A, r);
  ArchivoDelRun& hijo = DeLaRelacion(archivoDe, r.B, r);
  // The reports of an earlier check of the relation must not outlive this one.
  for (const std::string* nombre : {&r.nombreMsd, &r.nombreDmsc}) {
    EliminaArchivo(Listado(env, *nombre));
    estado.Olvida(*nombre);
  }
  ReporteIntegridad msd(env, r.nombreMsd), dmsc(env, r.nombreDmsc);
  const LecturasRelacion leido = RevisaRelacion(env, estado, padre, hijo, r, msd, dmsc);
  PruebaLectura(padre, leido.padre, hijo);
  PruebaLectura(hijo, leido.hijo, padre);
  msd.Mide();
  dmsc.Mide();
  // Each check that failed reported its lines: a result that does not say
  // so is a call that could not check.
  const int32_t conLineas = (msd.Tamano() > 0 ? 1 : 0) + (dmsc.Tamano() > 0 ? 1 : 0);
  if (leido.error != 0 || leido.fallidas != conLineas || !leido.padre.completo || !leido.hijo.completo) {
    const std::string relacion = "No se pudo verificar la integridad entre " + r.A + " y " + r.B;
    if (leido.error == 0) throw RuntimeError(75, relacion);
    // The file and the cause the library met: a full disk is 61, never a
    // missing listing.
    if (leido.archivo.empty())
      throw RuntimeError(ErrorDesdeErrno(leido.error),
                         relacion + ": " + DescripcionErrorVB(ErrorDesdeErrno(leido.error)) + ".");
    FallaArchivo(leido.error, leido.archivo, leido.enLectura ? kNoSeLee : kNoSeEscribe);
  }
  const bool conMsd = TextosIntegridad(estado, r, ResultadoTamanos(msd.Tamano(), dmsc.Tamano()));
  if (conMsd && msd.Tamano() > 0) msd.Publica(env, estado, {padre.Ruta(), hijo.Ruta()});
  if (dmsc.Tamano() > 0) dmsc.Publica(env, estado, {padre.Ruta(), hijo.Ruta()});
}

}  // namespace

std::string ValidaIntegridad(const Entorno& env, const ArchivoDe& archivoDe, const std::string& anho,
                             const std::string& mes, const std::string& Nom_archivo,
                             const std::string& /*nrovalidacion*/, const std::string& /*sfuentVIR*/,
                             const std::string& scodFuente, EstadoDuplicados& estado) {
  // The library's databases and the names it makes them under.
  const std::vector<std::string> bases{env.Ruta("kmxhijo.db"),       env.Ruta("kmxpadre.db"),
                                       env.Ruta("kmxhijo2.db"),      env.Ruta("__db.kmxhijo.db"),
                                       env.Ruta("__db.kmxpadre.db"), env.Ruta("__db.kmxhijo2.db")};
  BorraSinSeguirEnlacesAlSalir borra(bases);
  const std::string periodo = anho + mes + Right(Trim(Nom_archivo), 7);  // ".01.txt"
  int i = 1;
  RecorreDuplicadoIR(env, estado, [&](const std::vector<std::string>& campos) {
    if (env.ui) env.ui->ProcesarEventos();
    if (campos.size() < 4 || !TextoIgual(campos[0], scodFuente) || !TextoIgual(Left(campos[3], 2), "IR"))
      return true;
    // The library works in the program directory: nothing there may lead it
    // elsewhere or make it wait.
    for (const std::string& b : bases) DespejaTemporal(b);
    VerificaRelacion(env, archivoDe, LeeRelacion(campos, i, periodo, scodFuente), estado);
    ++i;
    return true;
  });
  return std::string();
}

}  // namespace zev
