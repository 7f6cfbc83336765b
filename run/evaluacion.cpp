#include "run/evaluacion.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "comun/rutas.h"
#include "engine/campos.h"
#include "engine/duplicados.h"
#include "engine/parametros.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/comodin.h"
#include "platform/errors.h"
#include "platform/hilos.h"
#include "platform/ruta_fs.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/archivos.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "reports/paquete.h"
#include "reports/pdf.h"
#include "run/archivo.h"
#include "run/reportes.h"

#ifndef ZEV_VERSION_MAJOR
#define ZEV_VERSION_MAJOR 1
#endif
#ifndef ZEV_VERSION_MINOR
#define ZEV_VERSION_MINOR 26
#endif

namespace fs = std::filesystem;

namespace zev {

std::string VersionPrograma() {
  return std::to_string(ZEV_VERSION_MAJOR) + "." + std::to_string(ZEV_VERSION_MINOR);
}

namespace {

using namespace ejecucion;

constexpr int kMaxArchivos = 9;  // entries of aArchivos
constexpr const char* kSumario = "RepSum.txt";

// Removes a file the run wrote, or a link itself (BorraSinSeguirEnlaces); a
// failure names the file and its cause, and so does a missing one when it
// must be there (error 53). False when what is there is no file, which
// stays.
bool QuitaSinSeguirEnlaces(const std::string& ruta, bool debeHaber) {
  switch (BorraSinSeguirEnlaces(ruta)) {
    case Quitada::kQuitada:
      return true;
    case Quitada::kNoEsArchivo:
      return false;
    case Quitada::kNoHabia:
      if (debeHaber) FallaArchivo(ENOENT, ruta, kNoSeBorra);
      return true;
    case Quitada::kFallo:
      FallaArchivo(errno, ruta, kNoSeBorra);
  }
  return true;
}

// Removes a file the run wrote, which must be there; what is no file stays.
void Kill(const std::string& ruta) { QuitaSinSeguirEnlaces(ruta, true); }

// Names of the files (not folders) of a folder matching `patron`, sorted
// without regard to case.
std::vector<std::string> Archivos(const std::string& carpeta, std::string_view patron = "*") {
  std::vector<std::string> v;
  std::error_code ec;
  for (fs::directory_iterator it(RutaFs(carpeta), ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_directory(ec2)) continue;
    const std::string n = RutaDeFs(it->path().filename());
    if (CoincideComodin(n, patron)) v.push_back(n);
  }
  std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) { return TextoCompara(a, b) < 0; });
  return v;
}

void CreaCarpeta(const std::string& ruta) {
  if (ExisteDirectorio(ruta)) return;
  if (so::CreaCarpeta(ruta.c_str()) != 0) FallaArchivo(errno, ruta, kNoSeCreaCarpeta);
}

// Empties a report folder of the files an earlier run left. Something there
// that is no file (a pipe, a device) is never removed: the run stops naming
// it, since the folder's contents are part of its verdict.
void VaciaCarpeta(const std::string& carpeta) {
  for (const auto& n : Archivos(carpeta)) {
    const std::string ruta = UneRuta(carpeta, n);
    if (!QuitaSinSeguirEnlaces(ruta, true))
      throw RuntimeError(75, "No se puede vaciar la carpeta de reportes: '" + RutaParaMensaje(ruta) +
                                 "' no es un archivo. Quítelo y vuelva a evaluar.");
  }
}

// Size of an open regular file; -1 when it is none.
int64_t TamanoDe(int fd) {
  so::Ficha f;
  return so::FichaDe(fd, f) == 0 && f.tipo == so::Tipo::kArchivo ? f.tamano : -1;
}

// The tag of a file's bytes read again from its start on a thread of its
// own (all of them, or the first `bytes`); Toma waits for it and raises what
// failed.
class Confirmacion {
 public:
  Confirmacion(const ArchivoDelRun& archivo, std::optional<uint64_t> bytes)
      : hilo_(IniciaHilo("de trabajo", [this, &archivo, bytes] {
          try {
            marca_ = archivo.MarcaDelInicio(bytes);
          } catch (...) {
            error_ = std::current_exception();
          }
        })) {}
  ~Confirmacion() {
    if (hilo_.joinable()) hilo_.join();
  }
  Confirmacion(const Confirmacion&) = delete;
  Confirmacion& operator=(const Confirmacion&) = delete;

  Marca Toma() {
    hilo_.join();
    if (error_) std::rethrow_exception(error_);
    return marca_;
  }

 private:
  Marca marca_;
  std::exception_ptr error_;
  std::thread hilo_;  // last: started once the rest is made
};

std::string Sha1De(const std::string& bytes) {
  Sha1 sha;
  sha.Agrega(bytes.data(), bytes.size());
  return sha.Hex();
}

// An error of the file's listing for the host: a record listed, with the
// field, the description and the code of one of its errors.
InformeArchivo::Error ErrorDelListado(const ListadoErrores::Registro& r, int32_t campo, std::string mensaje,
                                      int16_t codigo) {
  InformeArchivo::Error e;
  e.linea = r.linea;
  e.campo = campo;
  e.texto = r.texto;
  e.mensaje = std::move(mensaje);
  e.codigo = codigo;
  e.textoCortado = r.cortado;
  return e;
}

// Error of an exception that is not a run-time error of the system.
RuntimeError ComoError(const std::exception& ex) {
  if (dynamic_cast<const std::bad_alloc*>(&ex) != nullptr) return RuntimeError(7);
  return RuntimeError(5);
}

}  // namespace

// ---- Valida_nombre ----

void Valida_nombre(const std::string& Nom_archivo, const std::string& sNfuente, int16_t& stipoerr,
                   const std::string& archivosSet, const std::string& periodo, const FechaHora& hoy) {
  static constexpr const char* kMeses[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
  static constexpr const char* kCodigos[] = {"00", "S1", "S2", "C1", "C2", "C3", "T1", "T2",
                                             "T3", "T4", "B1", "B2", "B3", "B4", "B5", "B6"};
  const std::string mes = Mid(Nom_archivo, 19, 2);
  auto cuentaArchivos = [&] {
    const int total = CInt(archivosSet);
    const int numero = CInt(Mid(Nom_archivo, 12, 3));
    int cuenta = 0;
    for (int k = 1; k <= total; ++k)
      if (k == numero) ++cuenta;
    return cuenta;
  };

  if (!Es(sNfuente, "018")) {
    int meses = 0;
    for (const char* m : kMeses)
      if (TextoIgual(m, mes)) ++meses;
    if (!Es(sNfuente, "016"))
      for (const char* c : kCodigos)
        if (TextoIgual(c, mes)) ++meses;
    int bandera = meses != 0 ? 1 : 0;
    if (Es(sNfuente, "016")) {
      const int anio = CInt(Mid(Nom_archivo, 15, 4));
      const int m = CInt(mes);
      if (anio == hoy.anio && m > hoy.mes) bandera = 0;
      if (anio > hoy.anio) bandera = 0;
    }
    const int archivos = cuentaArchivos();
    if (bandera == 1 && archivos == 0)
      stipoerr = 1;
    else if (Es(sNfuente, "016") && bandera == 0)
      stipoerr = 2;
    return;
  }

  const bool periodoOk = TextoIgual(Mid(Nom_archivo, 15, 6), periodo);
  const int archivos = cuentaArchivos();
  const bool sufijo = TextoIgual(Mid(Nom_archivo, 21, 3), ".01");
  struct Fila {
    int archivos;
    bool periodo, sufijo;
    int16_t estado;
  };
  static constexpr Fila kTabla[] = {{1, true, true, 0},  {0, true, true, 1},   {1, false, true, 2},
                                    {0, false, true, 3}, {1, true, false, 4}, {0, false, false, 5}};
  for (const auto& f : kTabla)
    if (f.archivos == archivos && f.periodo == periodoOk && f.sufijo == sufijo) {
      stipoerr = f.estado;
      return;
    }
}

// ---- the run ----

Evaluacion::Evaluacion(const Entorno& env, Sesion& sesion, const Catalogo& aTipoParametro, HostEvaluacion& host)
    : env_(env), sesion_(sesion), aTipoParametro_(aTipoParametro), host_(host), tablas_(env) {}

Evaluacion::~Evaluacion() = default;

std::string Evaluacion::CarpetaCorrectos() const { return env_.Ruta(kReportesCorrectos) + kSeparador; }
std::string Evaluacion::CarpetaErrores() const { return env_.Ruta(kErroresEncontrados) + kSeparador; }
std::string Evaluacion::CarpetaErrados() const { return env_.Ruta(kReportesErrados) + kSeparador; }

std::string Evaluacion::Origen(const std::string& nombre) const { return UneRuta(e_.sDirArchivos, nombre); }

std::string Evaluacion::RutaSumario() const {
  return Origen(Es(sesion_.Fuente(1), "031") ? e_.sArchivoBF : sesion_.sRucUsuario + kSumario);
}

VerificacionesClave& Evaluacion::Verificaciones() {
  if (verificaciones_ != nullptr) return *verificaciones_;
  if (!verificacionesPropias_) verificacionesPropias_ = VerificacionesPorDefecto(env_, sesion_, tablas_, host_);
  return *verificacionesPropias_;
}

void Evaluacion::cmdsiguiente_Click() {
  if (enCurso_) return;
  ServiciosUI& ui = *env_.ui;
  const std::vector<std::string> lista = host_.Archivos();
  if (lista.empty()) {
    ui.MsgBoxCodigo(
        "lista_vacia",
        "No hay archivos a evaluar. Use \"Ver Archivos\" para listar los archivos del RUC y periodo.",
        vbInformation, "Advertencia");
    return;
  }
  if (lista.size() > static_cast<size_t>(kMaxArchivos)) {
    ui.MsgBoxCodigo("mas_de_nueve",
                    "Se pueden evaluar como máximo " + std::to_string(kMaxArchivos) +
                        " archivos a la vez y la lista tiene " + std::to_string(lista.size()) +
                        ". Por favor deje en el directorio origen solo los archivos de un envío.",
                    vbExclamation, "Demasiados archivos");
    return;
  }

  enCurso_ = true;
  host_.Ejecutando(true);
  struct Libera {
    Evaluacion& ev;
    ~Libera() {
      ev.sumarioPendiente_.reset();
      ev.paquetesEnEspera_.clear();
      ev.sincronizador_.reset();
      ev.archivos_.Cierra();
      ev.leidos_ = {};
      ev.enCurso_ = false;
      ev.host_.Ejecutando(false);
    }
  } libera{*this};

  e_.Vacia();
  sesion_.iInconsistente = 0;
  tablas_.Vacia();
  contexto_.emplace(ContextoValidador{sesion_, aTipoParametro_, tablas_, {}, {}, &env_.RelojActivo()});
  e_.fin = EstadoEvaluacion::Fin::Detenida;
  archivos_.Cierra();
  archivos_.UsaLector(env_.LectorActivo());
  leidos_ = {};
  paquetesEnEspera_.clear();
  constanciasEnEspera_.clear();
  sumarioPendiente_.reset();
  sincronizador_.emplace();
  informados_.clear();
  listadosRetirados_.clear();
  listadosInformados_ = false;
  Verificaciones().NuevaEjecucion(archivos_);

  int numero = 0;
  std::string descripcion;
  bool delSistema = false;                // the machine failed, not the data
  bool detenida = false;                  // the host stopped the run
  std::optional<ArchivoCambiado> cambio;  // a file that changed while it was evaluated
  try {
    // The end of the run runs the handler block itself.
    if (!Ejecuta()) {
      DescartaEnvio();
      PublicaConstancias();
      InformaListados();
    }
    return;
  } catch (const RunDetenida&) {
    detenida = true;
  } catch (const ArchivoCambiado& ex) {
    numero = ex.Number();
    descripcion = ex.Description();
    cambio = ex;
  } catch (const RuntimeError& ex) {
    numero = ex.Number();
    descripcion = ex.Description() != DescripcionErrorVB(ex.Number()) ? ex.Description() : std::string();
    delSistema = dynamic_cast<const FalloDelSistema*>(&ex) != nullptr;
  } catch (const std::exception& ex) {
    const RuntimeError r = ComoError(ex);
    numero = r.Number();
  }
  // A failure met once a stop was asked for (a key tool the same signal
  // ended) is the stop's.
  detenida = detenida || host_.Detenida();
  e_.fin = detenida ? EstadoEvaluacion::Fin::Detenida : EstadoEvaluacion::Fin::Error;
  DescartaEnvio();
  // The constancias of the files proven so far are named as they would have
  // been had the set needed no later reading: the error is not theirs.
  try {
    PublicaConstancias(cambio ? DescartaConstancias(*cambio) : std::vector<std::string>{});
  } catch (...) {
    constanciasEnEspera_.clear();  // the run's error is the one shown
  }
  InformaListados();
  if (detenida) {
    host_.OcultaProgreso();
    return;
  }
  if (cambio) {
    env_.ui->MsgBoxCodigo(std::to_string(numero), descripcion, vbExclamation, "ADVERTENCIA!!");
    host_.OcultaProgreso();
    return;
  }
  Manejador(numero, descripcion, true, delSistema);
}

void Evaluacion::InformaListados() {
  if (std::exchange(listadosInformados_, true)) return;
  for (const InformeListadoClave& l : Verificaciones().Listados())
    if (std::find(listadosRetirados_.begin(), listadosRetirados_.end(), NombreDe(l.ruta)) ==
        listadosRetirados_.end())
      host_.ListadoClave(l);
}

// The packages of a set that was not evaluated to its end must not be
// copied with a later set; the reports under the program directory stay.
void Evaluacion::DescartaEnvio() {
  paquetesEnEspera_.clear();
  sumarioPendiente_.reset();
  for (const std::string& p : e_.paquetes) EliminaArchivo(p);
  e_.paquetes.clear();
  if (e_.sumarioEscrito) EliminaArchivo(RutaSumario());
  e_.sumarioEscrito = false;
}

// Nothing may say that what was checked is what a changed file now holds:
// its constancia and listings go, and those of the files whose checks read
// it (the other file of an integrity relation; in a "031" set, the files
// evaluated after it, whose records refer to its records).
std::vector<std::string> Evaluacion::DescartaConstancias(const ArchivoCambiado& cambio) {
  std::vector<std::string> rutas{cambio.Ruta()};
  rutas.insert(rutas.end(), cambio.Afectados().begin(), cambio.Afectados().end());
  if (Es(sesion_.Fuente(1), "031")) {
    const auto n = static_cast<size_t>(std::max<int16_t>(e_.iNroArchivos, 0));
    const auto primero = std::find(e_.aArchivos.begin(), e_.aArchivos.begin() + n, NombreDe(cambio.Ruta()));
    for (auto k = static_cast<size_t>(primero - e_.aArchivos.begin()) + 1; k < n; ++k)
      rutas.push_back(UneRuta(e_.aCarpetas[k], e_.aArchivos[k]));
  }
  const std::string correctos = env_.Ruta(kReportesCorrectos), errores = env_.Ruta(kErroresEncontrados);
  std::vector<std::string> nombres;
  for (const std::string& r : rutas) {
    const std::string n = NombreDe(r);
    if (n.empty()) continue;
    nombres.push_back(n);
    EliminaArchivo(UneRuta(correctos, n));
    EliminaArchivo(UneRuta(errores, "error_" + n));
    for (const std::string& l : Verificaciones().ListadosDe(r)) {
      EliminaArchivo(UneRuta(errores, l));
      listadosRetirados_.push_back(l);
    }
    if (std::find(informados_.begin(), informados_.end(), r) != informados_.end()) host_.ArchivoDescartado(r);
  }
  return nombres;
}

// The handler block: the error's message, then the check of the three
// report folders.
void Evaluacion::Manejador(int numero, const std::string& descripcion, bool hayError, bool delSistema) {
  ServiciosUI& ui = *env_.ui;
  // A file or device that failed (no permission, a full disk), or the
  // machine itself (its memory, its cryptographic library, its random
  // source, a thread it cannot start), says so itself; the folders' check
  // would blame the data files for it.
  const bool deDispositivo = hayError && (delSistema || numero == 7 || numero == 57 || numero == 61 ||
                                          numero == 68 || numero == 70 || numero == 71 || numero == 75);
  if (hayError) {
    if (numero == 70) {
      // No file here is ever locked by a program that has it open, so the
      // cause is the permission itself.
      ui.MsgBoxCodigo(std::to_string(numero), descripcion.empty() ? DescripcionErrorVB(70) : descripcion,
                      vbExclamation, "ADVERTENCIA!!");
    } else if (numero == 9) {
      ui.MsgBoxCodigo(
          std::to_string(numero),
          descripcion.empty() ? "El contenido del archivo no debe presentar lineas en blanco" : descripcion,
          vbExclamation, "ADVERTENCIA!!");
    } else {
      ui.MsgBoxCodigo(std::to_string(numero), descripcion.empty() ? DescripcionErrorVB(numero) : descripcion,
                      vbExclamation,
                      "ADVERTENCIA!Linea: " + std::to_string(static_cast<long>(e_.lLinea) + 1) +
                          "Campo: " + std::to_string(e_.iCampo + 1));
    }
    host_.OcultaProgreso();
  }
  if (deDispositivo) return;
  bool hayArchivo = false;
  for (const auto& carpeta : {CarpetaCorrectos(), CarpetaErrores(), CarpetaErrados()})
    if (!Archivos(carpeta).empty()) hayArchivo = true;
  if (!hayArchivo) {
    ui.MsgBoxCodigo("error_de_definicion", "Los archivos evaluados no cumplen \rcon el formato ",
                    vbExclamation, "Error de Definición");
    host_.TerminaPrograma();
  }
}

bool Evaluacion::Ejecuta() {
  ServiciosUI& ui = *env_.ui;
  e_.iDestino = 0;
  e_.lTotalErrores = 0;
  e_.sDirArchivos = host_.DirectorioOrigen();
  if (e_.sDirArchivos.find(' ') != std::string::npos) {
    ui.MsgBoxCodigo("directorio_con_blancos",
                    "La carpeta donde se encuentran los archivos a validar no debe tener espacios en el "
                    "nombre, por favor corregir",
                    vbInformation, "Directorio Origen");
    return false;
  }

  for (const char* c : {kErroresEncontrados, kResumenArchivos, kReportesCorrectos, kReportesErrados})
    CreaCarpeta(env_.Ruta(c));
  for (const char* c : {kErroresEncontrados, kReportesCorrectos, kReportesErrados, kResumenArchivos})
    VaciaCarpeta(env_.Ruta(c));

  const std::vector<std::string> lista = host_.Archivos();
  const int n = static_cast<int>(std::min<size_t>(lista.size(), kMaxArchivos));
  e_.iNroArchivos = static_cast<int16_t>(n);
  const FechaHora inicio = env_.RelojActivo().Ahora();
  e_.sArchivoBF = "BF_" + sesion_.sRucUsuario + "_" + FechaNombre(inicio) + "_" + HoraNombre(inicio) + ".C01";

  for (int i = 0; i < n; ++i) {
    const double porcentaje = n > 1 ? i * 100.0 / (n - 1) : 100.0;
    host_.MuestraProgreso(porcentaje, Format(porcentaje, "##") + "%");
    host_.ProcesarEventos();
    if (!EvaluaArchivo(i, lista[static_cast<size_t>(i)])) return false;
  }
  PublicaSumario();
  PublicaPaquetes();
  // A "031" set's files are read again for its package, at the end.
  if (!Es(sesion_.Fuente(1), "031")) PublicaConstancias();
  FinEjecucion();
  return true;
}

bool Evaluacion::EvaluaArchivo(int i, const std::string& ruta) {
  Archivo a;
  a.ruta = ruta;
  a.nombre = NombreDe(ruta);
  host_.SeleccionaArchivo(i);
  e_.sNombreArchivo = a.nombre;
  e_.aArchivos[static_cast<size_t>(i)] = a.nombre;
  e_.aCarpetas[static_cast<size_t>(i)] = CarpetaDe(ruta);
  if (!NombreAceptado(a) || !CargaEstructura(a)) return false;
  host_.EstadoArchivo("");

  // The file is opened once here; every reading of it reads this descriptor.
  a.archivo = &archivos_.De(a.ruta);
  Anticipa(a);
  RecorreLineas(a);
  TerminaArchivo(a, i);
  e_.listnombre_correctos.clear();
  InformaArchivo(a, i);
  return true;
}

void Evaluacion::InformaArchivo(Archivo& a, int i) {
  InformeArchivo& r = a.informe;
  r.indice = i;
  r.nombre = a.nombre;
  r.ruta = a.ruta;
  // A file read to its end: the bytes its checks read and its package
  // holds, whatever the file holds now; one cut short: its size.
  const int64_t tamano = a.leidoEntero ? -1 : TamanoDe(a.archivo->Fd());
  r.bytes = tamano >= 0 ? tamano : static_cast<int64_t>(a.bytesLeidos);
  r.registros = e_.lLinea;  // as the record loop left it
  r.cortado = a.cortado;
  informados_.push_back(a.ruta);
  host_.ArchivoEvaluado(r);
}

bool Evaluacion::NombreAceptado(const Archivo& a) {
  const std::string& fuente = sesion_.Fuente(1);
  if (Es(fuente, "031")) return true;
  int16_t stipoerr = 0;
  Valida_nombre(a.nombre, fuente, stipoerr, sesion_.Fuente(3), host_.Anho() + host_.Mes(),
                env_.RelojActivo().Ahora());
  static constexpr const char* kMensajes[] = {
      "El número que indica el archivo a validar es incorrecto, verificar de la posición 12 a 14 en el "
      "nombre del archivo ",
      "El periodo ingresado en el nombre del archivo es erróneo, verificar de la posición 15 a 20 en el "
      "nombre del archivo",
      "El número que indica el archivo y el periodo ingresado en el nombre del archivo es erróneo, verificar "
      "de la posición 12 a 20 en el nombre del archivo",
      "El nombre del archivo es erróneo, verificar de la posición 21 a 23 en el nombre del archivo, debe "
      "terminar en .01.txt",
      "El nombre del archivo es erróneo, verificar de la posición 12 a 23 en el nombre del archivo",
  };
  if (stipoerr < 1 || stipoerr > 5) return true;
  env_.ui->MsgBoxCodigo(
      "nombre_archivo", kMensajes[stipoerr - 1], vbExclamation,
      stipoerr == 1 ? "Nombre erróneo del archivo a evaluar " : "Nombre erróneo del archivo a evaluar");
  constanciasEnEspera_.clear();
  VaciaCarpeta(env_.Ruta(kReportesCorrectos));
  return false;
}

bool Evaluacion::CargaEstructura(Archivo& a) {
  ServiciosUI& ui = *env_.ui;
  const std::string& fuente = sesion_.Fuente(1);
  // Registration gate.
  std::string clave, indicador = "1";
  if (!Es(sesion_.Fuente(2), "1")) {
    clave = fuente;
    indicador = sesion_.Fuente(2);
  } else if (Es(fuente, "031")) {
    clave = sesion_.sRucConcepto + "00" + Mid(a.nombre, 3, 1);
  } else if (Es(fuente, "021") || Es(fuente, "025") || Es(fuente, "028") || Es(fuente, "029") ||
             Es(fuente, "030")) {
    clave = sesion_.sRucConcepto + Mid(a.nombre, 12, 3);
  } else {
    clave = Mid(a.nombre, 1, 14);
  }
  std::string sClaveEstructura = CargaRelacionModelos(tablas_, sesion_, clave, indicador, e_.sFuenteRazonSocial);
  if (sClaveEstructura.empty() && Es(sesion_.Fuente(2), "1") && !Es(fuente, "031") && !Es(fuente, "021") &&
      !Es(fuente, "025") && !Es(fuente, "028") && !Es(fuente, "029") && !Es(fuente, "030") &&
      sesion_.sRucConcepto == "99999999994")
    sClaveEstructura = CargaRelacionModelos(tablas_, sesion_, sesion_.sRucConcepto + Mid(a.nombre, 12, 3), "1",
                                            e_.sFuenteRazonSocial);
  EliminaArchivo(env_.Ruta("RelacionModelos.txt"));
  EliminaArchivo(env_.Ruta("tp.zip"));
  if (sClaveEstructura.empty()) {
    ui.MsgBoxCodigo("no_registrado",
                    "El RUC ingresado no está registrado para el concepto a evaluar, verifique en el nombre "
                    "del archivo Ruc y Nro TablaVanto.",
                    vbCritical, "Concepto incorrecto");
    return false;
  }

  // Structure gate.
  e_.sMsgDuplicados.clear();
  int16_t bEstructura = 0;
  CargaRelacionEstruct(tablas_, sClaveEstructura, a.aEstructura, bEstructura);
  EliminaArchivo(env_.Ruta("RelacionEstruct.txt"));
  EliminaArchivo(env_.Ruta("tp.zip"));
  if (bEstructura == 0) {
    ui.MsgBoxCodigo(
        "sin_estructura",
        "No existe información para validar esta Fuente Externa, verifique el contenido de los archivos.",
        vbCritical, "Concepto incorrecto");
    return false;
  }
  a.nCampos = CInt(Campo(a.aEstructura, 0));
  if (a.nCampos < 0)
    throw RuntimeError(9, "La estructura " + sClaveEstructura + " indica " + std::to_string(a.nCampos) +
                              " campos.");
  a.aSumas.assign(static_cast<size_t>(a.nCampos) + 1, 0.0);
  for (int k = 1; k <= a.nCampos && static_cast<size_t>(k) < a.aEstructura.size(); ++k) {
    FormatoCampo f = FormatoCampo::Analiza(a.aEstructura[static_cast<size_t>(k)]);
    a.esMonto.push_back(TextoIgual(Left(f.nombre, 3), "mto"));
    a.esNumDoc.push_back(InStr(LCase(f.nombre), "num_doc") > 0);
    a.formatos.push_back(std::move(f));
  }
  return true;
}

// A large file's duplicate check and, while the run may still pack it, its
// plain zip are made beside the record loop.
void Evaluacion::Anticipa(Archivo& a) {
  const std::string& fuente = sesion_.Fuente(1);
  const int64_t tamano = TamanoDe(a.archivo->Fd());
  if (tamano < recorrido_.minimo || tamano <= 0) return;
  const bool zip = !sinEnvio_ && !Es(fuente, "031") && sesion_.iInconsistente == 0 && e_.lTotalErrores == 0;
  const int32_t columnas = TextoIgual(sesion_.Fuente(4), "1") ? ColumnasDuplicados(fuente, a.nombre) : 0;
  a.anticipo = std::make_unique<Anticipo>(*a.archivo, zip, e_.sDirArchivos, columnas, env_.dirPrograma);
}

void Evaluacion::TerminaArchivo(Archivo& a, int i) {
  if (a.leidoEntero) a.archivo->FijaOPrueba(a.marcaLeida);
  // A file that changed while the loop read it gave the loop bytes it never
  // held, which only a reading that does not overlap the loop's tells: the
  // file again, beside the work that follows, proven before anything of the
  // file is named.
  Confirmacion confirma(*a.archivo, a.leidoEntero ? std::nullopt : std::optional<uint64_t>(a.bytesLeidos));
  auto prueba = [&] {
    const Marca releida = confirma.Toma();
    if (a.leidoEntero)
      a.archivo->Prueba(releida);
    else
      ExigeMarca(releida, a.marcaLeida, a.ruta);
  };
  try {
    if (!a.cortado) FinArchivo(a, i);
    ReporteArchivo(a);
    if (a.lErroresArchivo == 0) ArchivoConsistente(a, i);
    if (a.anticipo) a.anticipo->Termina();
  } catch (const ArchivoCambiado&) {
    throw;
  } catch (const RunDetenida&) {
    throw;  // a stop asks for no proof
  } catch (...) {
    // A change is what the run reports, before whatever it caused.
    try {
      prueba();
    } catch (const ArchivoCambiado&) {
      throw;
    } catch (...) {
    }
    throw;
  }
  prueba();
  PublicaArchivo(a);
}

void Evaluacion::FinArchivo(Archivo& a, int i) {
  const std::string& fuente = sesion_.Fuente(1);
  VerificacionesClave* v = &Verificaciones();
  struct Leido {
    VerificacionesClave* v;
    ~Leido() { v->UsaLectura(nullptr, nullptr); }
  } leido{v};
  v->UsaLectura(a.archivo, a.anticipo.get());
  e_.sMsgDuplicados = v->VerificaDuplicados(a.nombre, sesion_.Fuente(4), fuente);
  if (Es(fuente, "030")) e_.sMsgDuplicados = v->VerificaDuplicadosCOA(a.nombre);
  if (Val(sesion_.Fuente(5)) == 1 && i == Val(sesion_.Fuente(3)) - 1)
    v->ValidaIntegridad(a.nombre, sesion_.Fuente(6), sesion_.Fuente(5), fuente, e_.sIntegridad);
  host_.Estado("Generando reportes .....");
}

void Evaluacion::ReporteArchivo(Archivo& a) {
  const std::string& fuente = sesion_.Fuente(1);
  const std::string blancos38(38, ' ');
  const std::vector<ListadoErrores::Registro>& registros = a.listado.Registros();

  // The listing's errors for the host: its lines (their beginnings), read
  // with the entries.
  std::vector<InformeArchivo::Error>& detalle = a.informe.detalle;
  bool montos = false;
  if (a.listado.ConCantidad()) {
    e_.Listnombre.push_back(a.nombre + blancos38 + "(No cumple con la cantidad de campos).");
    e_.Listnombre.push_back(std::string(7, ' '));
    ++a.lErroresArchivo;
    for (const ListadoErrores::Registro& r : registros)
      detalle.push_back(ErrorDelListado(r, 0, {}, InformeArchivo::Error::kCampos));
  } else if (!registros.empty()) {
    e_.Listnombre.push_back(a.nombre + blancos38 + "(Algunos errores)");
    size_t registro = 0;  // the record of the entry, and its entries taken
    uint32_t tomadas = 0;
    for (const auto& entrada : a.aErrores) {
      host_.ProcesarEventos();
      DetalleEntrada d;
      LineasEntradaError(fuente, entrada, e_.Listnombre, &d);
      for (; registro < registros.size() && tomadas == registros[registro].entradas; tomadas = 0) ++registro;
      if (registro >= registros.size()) continue;
      detalle.push_back(ErrorDelListado(registros[registro], d.campo, std::move(d.mensaje), d.codigo));
      ++tomadas;
    }
    e_.Listnombre.push_back(std::string(2, ' '));
  } else if (e_.sMsgDuplicados.size() > 1) {
    e_.Listnombre.push_back(e_.sMsgDuplicados);
  } else {
    montos = true;
  }

  // The listing, written as the records were found, takes its name.
  if (!registros.empty()) {
    a.informe.listado = a.listado.Ruta();
    a.listado.Publica();
  }

  if (montos)
    for (int k = 1; k <= a.nCampos; ++k) {
      host_.ProcesarEventos();
      if (a.aSumas[static_cast<size_t>(k)] != 0) e_.listnombre_correctos.push_back(LineaMonto(k, a.aSumas[static_cast<size_t>(k)]));
    }

  e_.lTotalErrores += a.lErroresArchivo;
}

std::unique_ptr<PaquetePendiente> Evaluacion::Empaqueta(const std::string& sha1, const std::string& nombre,
                                                        const ContenidoPaquete& contenido,
                                                        const std::string& carpeta, Anticipo* anticipo) {
  if (sinEnvio_) return nullptr;
  ContextoPaquete ctx;
  if (anticipo != nullptr)
    ctx.zipHecho = [anticipo](const std::vector<std::string>& lista) {
      return lista.size() == 1 ? anticipo->TomaZip() : -1;
    };
  ctx.sDirOrigen = e_.sDirArchivos;
  ctx.sDirArchivos = carpeta;
  ctx.sFuente = sesion_.Fuente(1);
  ctx.iInconsistente = sesion_.iInconsistente;
  ctx.aArchivos = e_.aArchivos;
  ctx.aCarpetas = e_.aCarpetas;
  ctx.iNroArchivos = e_.iNroArchivos;
  for (size_t k = 0; k < leidos_.size(); ++k) ctx.aContenidos[k].archivo = leidos_[k];
  if (Es(ctx.sFuente, "031") && static_cast<size_t>(e_.iNroArchivos) < ctx.aContenidos.size())
    ctx.aContenidos[static_cast<size_t>(e_.iNroArchivos)] = {nullptr, &e_.sumario, e_.selloSumario};
  ctx.contenido = contenido;
  ctx.sincronizador = sincronizador_ ? &*sincronizador_ : nullptr;
  return PreparaPaquete(ctx, sha1, nombre);
}

void Evaluacion::Publica(std::unique_ptr<PaquetePendiente>& paquete, const std::string& archivo) {
  if (!paquete) return;
  // A name the run already gave holds the same bytes (a file of the same
  // name and content listed from another folder): that package stands, told
  // once, and this one goes unnamed.
  if (std::find(e_.paquetes.begin(), e_.paquetes.end(), paquete->Ruta()) != e_.paquetes.end()) {
    paquete.reset();
    return;
  }
  paquete->Publica();
  e_.paquetes.push_back(paquete->Ruta());
  host_.PaquetePublicado({paquete->Ruta(), paquete->Sha1(), archivo});
  paquete.reset();
}

void Evaluacion::EscribeSumario(const std::vector<std::string>& lineas, bool crear) {
  if (sinEnvio_) return;
  e_.sumarioEscrito = true;
  std::string bytes;
  auto s = std::make_unique<EscritorReporte>(RutaSumario(), &bytes);
  s->AlDisco();
  if (!crear) s->Texto(e_.sumario);
  for (const std::string& l : lineas) s->Linea(l);
  s->Completa();
  e_.sumario = std::move(bytes);
  e_.selloSumario = s->Sello();
  sumarioPendiente_ = std::move(s);
}

void Evaluacion::PublicaSumario() {
  if (const std::unique_ptr<EscritorReporte> s = std::move(sumarioPendiente_)) s->Cerrar();
}

void Evaluacion::ArchivoConsistente(Archivo& a, int i) {
  const std::string& fuente = sesion_.Fuente(1);
  const bool es031 = Es(fuente, "031");
  const Reloj& reloj = env_.RelojActivo();
  // The bytes the checks read: what the package must hold.
  if (!a.leidoEntero) Raise(5);  // a consistent file was read to its end
  leidos_[static_cast<size_t>(i)] = a.archivo;

  // Written whole now, named once the file is proven.
  a.constancia =
      std::make_unique<EscritorReporte>(UneRuta(env_.Ruta(kReportesCorrectos), a.nombre), &a.textoConstancia);
  const DatosConstancia datos{sesion_, e_, reloj, host_.Anho(), host_.Mes()};
  EscribeConstancia(*a.constancia, datos, a.aEstructura, a.nCampos, e_.lLinea);

  const std::string sumario = sesion_.sRucUsuario + kSumario;
  const std::string lineas = std::to_string(e_.lLinea);
  if (Es(fuente, "018")) {
    std::vector<std::string> lineasSumario = e_.listnombre_correctos;
    lineasSumario.push_back("Numero de lineas: " + lineas);
    EscribeSumario(lineasSumario, true);
  } else if (es031) {
    const FechaHora t = reloj.Ahora();
    EscribeSumario({a.sha1 + "_" + a.nombre + "_" + FechaNombre(t) + "_" + HoraNombre(t) + "|" + lineas + "|"},
                   i == 0);
  } else {
    EscribeSumario({"Total de lineas en archivo: " + a.nombre + " = " + lineas}, i == 0);
  }

  // Source 031 closes its summary with the "VER|" record instead of
  // packaging a RepSum.txt it does not write.
  if (!es031 && i == Val(sesion_.Fuente(3)) - 1 && e_.lTotalErrores == 0) {
    // The summary is packed from the bytes the run wrote, not from the file.
    a.paqueteSumario = Empaqueta(Sha1De(e_.sumario), sumario, {nullptr, &e_.sumario, e_.selloSumario});
    a.borraSumario = !sinEnvio_;
  } else if (es031 && e_.lTotalErrores == 0 && i == e_.iNroArchivos - 1) {
    const FechaHora t = reloj.Ahora();
    const bool c12 = host_.Transporte(), c13 = host_.ServTransporte();
    const char* cola = c12 && c13 ? "|2|I09|I11" : c12 ? "|1|I09" : c13 ? "|1|I11" : "|0";
    EscribeSumario({"VER|" + VersionPrograma() + "|" + FechaNombre(t) + "|" + HoraNombre(t) + cola}, false);
    e_.dBF = Sha1De(e_.sumario);
    if (i + 1 >= kMaxArchivos)
      throw RuntimeError(9, "El envío de la fuente 031 admite como máximo " + std::to_string(kMaxArchivos - 1) +
                                " archivos.");
    e_.aArchivos[static_cast<size_t>(i) + 1] = e_.sArchivoBF;
  }

  if (!es031 && e_.lTotalErrores == 0)
    a.paquete = Empaqueta(a.sha1, a.nombre, {a.archivo, nullptr, {}}, CarpetaDe(a.ruta), a.anticipo.get());
}

void Evaluacion::PublicaArchivo(Archivo& a) {
  if (!a.constancia) return;
  constanciasEnEspera_.push_back({a.nombre, std::move(a.constancia), std::move(a.textoConstancia)});
  // The integrity check between files at the set's last file, and the "031"
  // package at the end, read the file again.
  if (Val(sesion_.Fuente(5)) != 1 && !Es(sesion_.Fuente(1), "031")) PublicaConstancias();
  // The packages wait for the set's last file.
  if (a.paqueteSumario || a.borraSumario)
    paquetesEnEspera_.push_back({std::move(a.paqueteSumario), a.borraSumario, {}});
  if (a.paquete) paquetesEnEspera_.push_back({std::move(a.paquete), false, a.ruta});
}

void Evaluacion::PublicaConstancias(const std::vector<std::string>& excepto) {
  std::vector<ConstanciaEnEspera> pendientes = std::move(constanciasEnEspera_);
  constanciasEnEspera_.clear();
  for (ConstanciaEnEspera& c : pendientes) {
    if (std::find(excepto.begin(), excepto.end(), c.nombre) != excepto.end()) continue;
    c.escritor->Cerrar();
    auto& constancias = e_.constancias;
    const auto misma =
        std::find_if(constancias.begin(), constancias.end(),
                     [&](const EstadoEvaluacion::Constancia& k) { return k.nombre == c.nombre; });
    if (misma != constancias.end()) constancias.erase(misma);
    constancias.push_back({c.nombre, std::move(c.texto)});
  }
}

void Evaluacion::PublicaPaquetes() {
  for (PaqueteEnEspera& p : paquetesEnEspera_) {
    Publica(p.paquete, p.archivo);
    if (p.borraSumario) Kill(Origen(sesion_.sRucUsuario + kSumario));
  }
  paquetesEnEspera_.clear();
}

void Evaluacion::FinEjecucion() {
  ServiciosUI& ui = *env_.ui;
  const std::string& fuente = sesion_.Fuente(1);
  const bool es031 = Es(fuente, "031");
  const Reloj& reloj = env_.RelojActivo();
  host_.Estado("Terminó validación, espere se están generando los reportes......");

  if (es031 && e_.lTotalErrores == 0) {
    const FechaHora t = reloj.Ahora();
    const std::string nombre = "IQ_" + sesion_.sRucUsuario + "_1_" + FechaNombre(t) + "_" + HoraNombre(t);
    std::unique_ptr<PaquetePendiente> paquete = Empaqueta(e_.dBF, nombre, {});
    Publica(paquete, {});
    if (!sinEnvio_) EliminaArchivo(Origen(e_.sArchivoBF));
  }
  PublicaConstancias();
  // Nothing reads the set's files again: its key listings stand.
  InformaListados();

  // The PDF of each text the run wrote, from its bytes, in the order the
  // folder lists them.
  auto pdf = [&](const std::string& bytes, const std::string& texto, const std::string& destino,
                 int16_t tamano) {
    GeneraPDFDeContenido(env_, bytes, texto, destino, "VANTO", "Vizodudor Erira", "Times-Roman", tamano, 0,
                         8.5f, 11.0f);
  };
  const std::string correctos = env_.Ruta(kReportesCorrectos);
  std::vector<const EstadoEvaluacion::Constancia*> textos;
  for (const auto& c : e_.constancias)
    if (CoincideComodin(c.nombre, "*.txt")) textos.push_back(&c);
  std::stable_sort(textos.begin(), textos.end(),
                   [](const auto* x, const auto* y) { return TextoCompara(x->nombre, y->nombre) < 0; });
  for (const EstadoEvaluacion::Constancia* c : textos) {
    const std::string texto = UneRuta(correctos, c->nombre);
    pdf(c->texto, texto, texto + ".pdf", 12);
    host_.ConstanciaPublicada(texto + ".pdf");
    QuitaSinSeguirEnlaces(texto, false);  // one already gone is no error
  }

  const bool integridad =
      std::any_of(e_.sIntegridad.begin(), e_.sIntegridad.end(), [](const std::string& s) { return s.size() > 1; });
  const bool conErrores = integridad || e_.sMsgDuplicados.size() > 1 || !e_.Listnombre.empty();
  if (conErrores) {
    sesion_.iInconsistente = 1;
    const std::string errados = env_.Ruta(kReportesErrados);
    const std::string texto = UneRuta(errados, "Tablas_Levantadas_error.txt");
    const std::string bytes =
        EscribeConstanciaInconsistente(texto, DatosConstancia{sesion_, e_, reloj, host_.Anho(), host_.Mes()});
    if (QueHayEn(texto) == EnRuta::kArchivo) {
      const std::string destino = UneRuta(errados, "Tablas_Levantadas_error.pdf");
      pdf(bytes, texto, destino, 10);
      host_.ConstanciaPublicada(destino);
      for (const auto& n : Archivos(errados, "*.txt")) Kill(UneRuta(errados, n));
    } else {
      ui.MsgBoxCodigo("sin_constancia_inconsistente", "Por favor especifique las direcciones de los archivos",
                      vbOKOnly, "");
    }
  }

  if (!sinEnvio_) EliminaArchivo(RutaSumario());
  // The verdict rests on what the run found (its errors, the key checks'
  // findings and the listings they left), never on what a folder holds.
  if (e_.lTotalErrores == 0 && !conErrores && Verificaciones().Listados().empty()) {
    ui.MsgBoxCodigo("consistente",
                    "Los archivos evaluados son válidos, a continuación inserte y seleccione el medio "
                    "magnético donde serán grabados para su presentación en la VANTO.",
                    vbInformation, "Archivos Consistentes");
    host_.Estado("");
    host_.EstadoCopia("ZEV-Programa Validador de Vanto-Copiando archivos válidos...");
    e_.fin = EstadoEvaluacion::Fin::Consistente;
    return;
  }

  ui.MsgBoxCodigo(
      "inconsistente",
      "Los archivos han sido evaluados y presentan inconsistencias a corregir. Verifique la Constancia de "
      "información inconsistente.",
      vbCritical, "Archivos Inconsistentes");
  // Scratch files "db*.txt" of the origin go; a listed data file never does.
  const std::vector<std::string> listados = host_.Archivos();
  for (const auto& n : sinEnvio_ ? std::vector<std::string>{} : Archivos(e_.sDirArchivos, "db*.txt")) {
    const std::string ruta = Origen(n);
    if (std::none_of(listados.begin(), listados.end(), [&](const std::string& l) { return NombreDe(l) == n; }))
      EliminaArchivo(ruta);
  }
  host_.MuestraResultados(CarpetaCorrectos(), CarpetaErrores(), CarpetaErrados());
  e_.fin = EstadoEvaluacion::Fin::Inconsistente;
  Manejador(0, {}, false);
}

}  // namespace zev
