#include "lote/corrida.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "comun/rutas.h"
#include "engine/catalogo.h"
#include "engine/sesion.h"
#include "keycheck/common/salida_provisional.h"
#include "keycheck/common/sigpipe.h"
#include "lote/consola.h"
#include "lote/host_lote.h"
#include "lote/informe.h"
#include "lote/opciones.h"
#include "lote/propias.h"
#include "lote/salida.h"
#include "lote/senales.h"
#include "platform/archivos.h"
#include "platform/cerrojo.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/archivos.h"
#include "platform/so/procesos.h"
#include "platform/so/sistema.h"
#include "platform/vb.h"
#include "reports/copia.h"
#include "run/cerrojos.h"
#include "run/evaluacion.h"
#include "run/ingreso.h"
#include "run/listado.h"

namespace zev::lote {

namespace {

// No step ended the program: go on.
constexpr int kSigue = -1;

int Senal() { return SenalDeParada().load(std::memory_order_relaxed); }

// The code of a box that comes from a run-time error: its number.
std::string CodigoDe(int numero) { return std::to_string(numero); }

class Corrida {
 public:
  Corrida(const LineaDeOrdenes& lo, const std::string& dirPrograma, Flujos flujos)
      : o_(lo.opciones),
        flujos_(flujos),
        progreso_(flujos.errores, !lo.opciones.silencioso && so::EsTerminal(flujos.errores)),
        ui_(flujos.errores, &progreso_) {
    env_.dirPrograma = dirPrograma;
    env_.ui = &ui_;
    env_.reloj = &reloj_;
    datos_.version = VersionPrograma();
    datos_.inicio = std::time(nullptr);
    datos_.ruc = o_.ruc;
    datos_.fuente = o_.fuente;
    datos_.directorio = o_.directorio;
    if (o_.periodo && PeriodoBienEscrito(*o_.periodo)) datos_.periodo = o_.periodo;
    cwd_ = DirectorioDeTrabajo();
  }

  int Corre(const LineaDeOrdenes& lo) {
    const bool errada = lo.accion == LineaDeOrdenes::Accion::kError;
    if (errada) {
      ui_.Nota(lo.error, "linea_de_ordenes");
      ui_.Linea("\n" + Cp1252ToUtf8(TextoUso()));
    }
    // Before anything is read or written.
    if (!CompruebaInforme()) return kSalidaRechazo;
    if (errada) return informe_ && Abre() ? Termina(kSalidaRechazo) : kSalidaRechazo;
    InstalaManejadores(false);  // the wait for a FIFO's reader or for a lock can be cut short
    if (informe_ && !Abre()) return Senal() != 0 ? Detenida(SalidaDeSenal(Senal())) : kSalidaRechazo;
    try {
      int salida = CompruebaSalida();
      if (salida == kSigue) {
        const auto bloquea = [&] {
          salida = TomaCerrojo();
          InstalaManejadores(true);
          return salida == kSigue;
        };
        const auto ingresa = [&] { return (salida = Ingreso()) == kSigue; };
        if (!Arranca(&ui_, bloquea, ingresa) && salida == kSigue) salida = kSalidaError;  // no content tags
      } else {
        InstalaManejadores(true);
      }
      if (salida == kSigue) salida = Listado();
      if (salida == kSigue) salida = Evalua();
      return Termina(salida);
    } catch (const RuntimeError& e) {
      ui_.Nota(e.Description(), CodigoDe(e.Number()));
      return Termina(kSalidaError);
    } catch (const std::bad_alloc&) {
      ui_.Nota(DescripcionErrorVB(7), CodigoDe(7));
      return Termina(kSalidaError);
    } catch (const std::exception&) {
      ui_.Nota(DescripcionErrorVB(5), CodigoDe(5));
      return Termina(kSalidaError);
    }
  }

 private:
  // A stop signal that came: the status it gives, else kSigue.
  static int Parada() { return Senal() != 0 ? SalidaDeSenal(Senal()) : kSigue; }

  // What the run owns, as the options name it.
  Propias DeLaCorrida() const {
    return {env_.dirPrograma, o_.directorio, o_.subcarpetas, o_.extension, o_.salida};
  }

  // The report's path as messages give it.
  std::string InformeDicho() const {
    return *o_.informe == "-" ? std::string("la salida estándar") : "'" + RutaParaMensaje(*o_.informe) + "'";
  }

  // Classifies the report's path once; refuses it where it leads to what
  // the run reads, writes or removes, or to a descriptor open for reading
  // only. False (after its message) when refused.
  bool CompruebaInforme() {
    if (!o_.informe || o_.informe->empty()) return true;
    const std::string& ruta = *o_.informe;
    Nombrado destino = ruta == "-" ? NombraDescriptor(flujos_.salida) : QueNombra(ruta);
    if (ruta == "-" && destino.clase == Nombrado::Clase::kFalla) {
      ui_.Nota("No se puede escribir el informe en la salida estándar: está cerrada.", "informe_no_escrito");
      return false;
    }
    if (!AdmiteEscritura(destino)) {
      ui_.Nota("No se escribe el informe en " + InformeDicho() + ": está abierto solo para lectura.",
               "informe_rechazado");
      return false;
    }
    const Propias propias = DeLaCorrida();
    if (const std::optional<Choque> choque = ChoqueDelInforme(destino, propias)) {
      ui_.Nota(TextoChoque(ruta, *choque, propias), "informe_rechazado");
      return false;
    }
    informe_.emplace(std::move(destino));
    return true;
  }

  // Creates the report's file (or opens its FIFO, waiting for its reader).
  bool Abre() {
    if (informe_->Crea()) return true;
    const int error = informe_->Error();
    informe_.reset();
    if (error != EINTR || Senal() == 0)
      ui_.Nota(SinInforme("No se puede escribir el informe", error), "informe_no_escrito");
    return false;
  }

  // Why the report cannot be written: its folder missing, a folder at its
  // path, a reader that went away, or the cause of the failure.
  std::string SinInforme(const std::string& accion, int error) const {
    const std::string& ruta = *o_.informe;
    const std::string causa = error == EISDIR   ? std::string("es una carpeta")
                              : error == EPIPE  ? std::string("quien lo leía lo cerró antes de tiempo")
                              : error == ENOENT ? DescripcionErrorVB(NumeroErrorArchivo(error, ruta))
                                                : CausaErrno(error);
    return accion + (ruta == "-" ? " en la salida estándar" : " '" + RutaParaMensaje(ruta) + "'") + ": " +
           causa + ".";
  }

  // The --salida folder, before anything runs.
  int CompruebaSalida() {
    if (const std::optional<std::string> rechazo = RechazoDeSalida(DeLaCorrida())) {
      ui_.Nota(*rechazo, "salida_rechazada");
      return kSalidaRechazo;
    }
    return kSigue;
  }

  // Takes a folder's lock as the options ask: refused at once (4), or with
  // --espera waited for, a stop signal cutting the wait short. `toma`
  // takes it (waiting or not), `error` gives the failure's cause.
  template <class Toma, class Error>
  int Bloquea(CarpetaBloqueada cual, const std::string& dir, Toma&& toma, Error&& error) {
    if (const int s = Parada(); s != kSigue) return s;
    CerrojoDirectorio::Estado estado = toma(false);
    if (estado == CerrojoDirectorio::Estado::kOcupado && o_.espera) {
      const bool programa = cual == CarpetaBloqueada::kPrograma;
      ui_.Nota("Otra evaluación ocupa " +
                   std::string(programa ? "el directorio del programa '" : "la carpeta de datos '") +
                   RutaParaMensaje(dir) + "': se espera a que termine.",
               programa ? "espera_directorio" : "espera_datos");
      InstalaManejadores(false);
      for (;;) {
        if (const int s = Parada(); s != kSigue) return s;
        estado = toma(true);
        if (estado != CerrojoDirectorio::Estado::kFallo || error() != EINTR) break;
      }
      InstalaManejadores(true);
    }
    if (const std::optional<Aviso> aviso = AvisoDeCerrojo(cual, dir, estado, error())) {
      aviso->Muestra(&ui_);
      return estado == CerrojoDirectorio::Estado::kOcupado ? kSalidaOcupado : kSalidaError;
    }
    return Parada();
  }

  // The lock on the program directory, held to the exit.
  int TomaCerrojo() {
    const std::string& dir = env_.dirPrograma;
    return Bloquea(
        CarpetaBloqueada::kPrograma, dir, [&](bool espera) { return cerrojo_.Toma(dir, espera); },
        [&] { return cerrojo_.Error(); });
  }

  // A step of the sign-in or the window's loading that reads parameter
  // tables: its error is shown as the window shows it before it ends.
  template <class F>
  int Paso(F&& paso) {
    try {
      paso();
      return kSigue;
    } catch (const RuntimeError& e) {
      AvisoQueTermina(e).Muestra(&ui_);
      return SalidaDeErrorDeTablas(e.Number());
    }
  }

  int Ingreso() {
    std::vector<FuenteOfrecida> fuentes;
    if (const int s = Paso([&] { fuentes = FuentesOfrecidas(env_); }); s != kSigue) return s;
    const FuenteOfrecida* elegida = nullptr;
    std::string codigos;
    for (const FuenteOfrecida& f : fuentes) {
      if (f.codigo == *o_.fuente && elegida == nullptr) elegida = &f;
      codigos += (codigos.empty() ? "" : ", ") + f.codigo;
    }
    if (elegida == nullptr) {
      ui_.Nota("La fuente '" + RutaParaMensaje(*o_.fuente) +
                   "' no es una de las que ofrece el ingreso; se ofrecen: " + codigos + ".",
               "fuente_no_ofrecida");
      return kSalidaRechazo;
    }
    datos_.nombreFuente = elegida->nombre;
    if (const int s = Parada(); s != kSigue) return s;

    ResultadoIngreso r;
    if (const int s = Paso([&] { r = Ingresa(env_, elegida->nombre, *o_.ruc, sesion_); }); s != kSigue)
      return s;
    if (!r.aceptado) {
      if (r.aviso) r.aviso->Muestra(&ui_);
      return kSalidaRechazo;
    }
    if (const int s = Parada(); s != kSigue) return s;

    // The main window loads as the sign-in ends.
    int s = kSigue;
    const auto carga = [&] { return (s = Paso([&] { CargaTablas(env_, sesion_, catalogo_); })) == kSigue; };
    const auto configura = [&] {
      if (const std::optional<Aviso> a = VerificaConfigRegional(&locale_, sesion_)) a->Muestra(&ui_);
    };
    if (CierraIngreso(r, carga, configura)) carga();
    if (s != kSigue) return s;
    return Parada();
  }

  // The boxes of the main window from the options.
  int Pedido() {
    const VistaPrincipal vista = QueMuestra(sesion_);
    pedido_.directorio = *o_.directorio;
    pedido_.extension = o_.extension;
    pedido_.subcarpetas = o_.subcarpetas;
    if (vista.periodoFijo) {
      const std::string fijo = vista.periodoFijo->first + "/" + vista.periodoFijo->second;
      if (o_.periodo && *o_.periodo != fijo) {
        ui_.Nota("La fuente " + sesion_.Fuente(1) + " evalúa solo el periodo " + fijo + ", no " +
                     *o_.periodo + ".",
                 "periodo_fijo");
        return kSalidaRechazo;
      }
      pedido_.anho = vista.periodoFijo->first;
      pedido_.mes = vista.periodoFijo->second;
      datos_.periodo = fijo;
    } else if (o_.periodo) {
      pedido_.anho = o_.periodo->substr(0, 4);
      pedido_.mes = o_.periodo->substr(5, 2);
    }
    if ((o_.transporte || o_.servTransporte) && !vista.actividades) {
      ui_.Nota("Las actividades (--transporte, --servicio-transporte) se eligen solo para la fuente 031.",
               "actividades_otra_fuente");
      return kSalidaRechazo;
    }
    pedido_.transporte = o_.transporte;
    pedido_.servTransporte = o_.servTransporte;
    return kSigue;
  }

  // "&Ver Archivos", the data folder locked first.
  int Listado() {
    if (const int s = Pedido(); s != kSigue) return s;
    const std::string dir = Trim(pedido_.directorio);
    if (const int s = Bloquea(
            CarpetaBloqueada::kDatos, dir,
            [&](bool espera) { return datosCerrojo_.Toma(dir, cerrojo_, espera); },
            [&] { return datosCerrojo_.Error(); });
        s != kSigue)
      return s;
    ResultadoListado r;
    const auto detener = [] { return Senal() != 0; };
    if (const int s = Paso([&] { r = Lista(pedido_, sesion_, &ui_, detener); }); s != kSigue) return s;
    // A walk stopped by a signal is the signal's.
    if (const int s = Parada(); s != kSigue) return s;
    if (r.aviso) r.aviso->Muestra(&ui_);
    if (!r.vaciaLista) datos_.archivos = r.lista;
    if (!r.evaluable || r.lista.empty()) return kSalidaRechazo;
    return kSigue;
  }

  // "&Evaluar".
  int Evalua() {
    HostLote host(pedido_, datos_.archivos, progreso_, SenalDeParada(), &ui_);
    Evaluacion ev(env_, sesion_, catalogo_, host);
    ev.UsaSinEnvio(o_.sinPaquetes);
    try {
      ev.cmdsiguiente_Click();
    } catch (const RunDetenida&) {
      // The run lets a stop through only where nothing of it is left to undo.
    } catch (const RuntimeError& e) {
      ui_.MsgBoxCodigo(CodigoDe(e.Number()), e.Description(), vbExclamation, "");
      ev.Estado().fin = EstadoEvaluacion::Fin::Error;
    }
    progreso_.Borra();
    datos_.evaluados = host.Evaluados();
    datos_.paquetes = host.PaquetesQueQuedan(ev.Estado().paquetes, cwd_);
    datos_.constancias = host.Constancias();
    datos_.listadosClave = host.ListadosClave();
    return CopiaReportes(SalidaDeEvaluacion(ev.Estado().fin, host.TerminoPrograma(), Senal()));
  }

  // A path given relative to the working directory, told whole.
  std::string Entera(const std::string& ruta) const {
    return !ruta.empty() && !EsRutaAbsoluta(ruta) && !cwd_.empty() ? UneRuta(cwd_, ruta) : ruta;
  }

  // --salida: the run's listings and constancias copied, under the same
  // folders, to a folder no later evaluation empties; the report then names
  // the copies. A copy that fails turns a verdict into an error.
  int CopiaReportes(int salida) {
    if (!o_.salida) return salida;
    std::vector<std::string*> rutas;
    for (InformeArchivo& a : datos_.evaluados)
      if (!a.listado.empty()) rutas.push_back(&a.listado);
    for (std::string& c : datos_.constancias) rutas.push_back(&c);
    for (InformeListadoClave& l : datos_.listadosClave) rutas.push_back(&l.ruta);
    const std::string base = UneRuta(env_.dirPrograma, ""), destino = Entera(*o_.salida);
    std::map<std::string, std::vector<std::string>> porCarpeta;  // relative folder -> files
    for (const std::string* r : rutas)
      if (r->compare(0, base.size(), base) == 0) porCarpeta[CarpetaDe(r->substr(base.size()))].push_back(*r);
    try {
      for (auto& [relativa, archivos] : porCarpeta) {
        std::string carpeta = destino;
        for (size_t inicio = 0; inicio <= relativa.size();) {
          const size_t fin = std::min(relativa.find_first_of(kSeparadores, inicio), relativa.size());
          const std::string parte = relativa.substr(inicio, fin - inicio);
          inicio = fin + 1;
          if (parte.empty() || parte == ".") continue;
          carpeta = UneRuta(carpeta, parte);
          if (!CreaCarpetaPropia(carpeta)) FallaArchivo(errno, carpeta, kNoSeCreaCarpeta);
        }
        std::sort(archivos.begin(), archivos.end());
        archivos.erase(std::unique(archivos.begin(), archivos.end()), archivos.end());
        CopiaArchivos(archivos, carpeta);
      }
    } catch (const RuntimeError& e) {
      ui_.Nota("No se pudieron copiar los reportes a la carpeta de --salida '" + RutaParaMensaje(*o_.salida) +
                   "': " + e.Description(),
               "salida_no_escrita");
      return salida < kSalidaError ? kSalidaError : salida;
    }
    for (std::string* r : rutas)
      if (r->compare(0, base.size(), base) == 0) *r = UneRuta(destino, r->substr(base.size()));
    return salida;
  }

  // The packages of the RUC in the data folder that this run did not make,
  // read while the folder is locked.
  void PaquetesPrevios() {
    if (!datosCerrojo_.Tomado() || !o_.directorio) return;
    std::vector<std::string> rutas;
    try {
      rutas = ListaPaquetes(Trim(*o_.directorio), sesion_.Fuente(1), sesion_.sRucUsuario);
    } catch (const RuntimeError&) {
      return;
    }
    for (const std::string& ruta : rutas) {
      const std::string entera = Entera(ruta);
      if (std::any_of(datos_.paquetes.begin(), datos_.paquetes.end(),
                      [&](const InformePaquete& p) { return NombreDe(p.ruta) == NombreDe(ruta); }))
        continue;
      const std::string sha1 = Sha1SinSeguirEnlace(ruta);
      if (!sha1.empty()) datos_.paquetesPrevios.push_back({entera, sha1, {}});
    }
  }

  // A status that a stop signal gave: its message, told and kept.
  int Detenida(int salida) {
    const int senal = Senal();
    if (senal != 0 && salida == SalidaDeSenal(senal))
      ui_.Nota("Evaluación detenida (" + std::string(NombreSenal(senal)) + ")", "detenido");
    return salida;
  }

  // Writes the report, when one was asked for; gives the exit status.
  int Termina(int salida) {
    progreso_.Borra();
    Detenida(salida);
    RestauraConfigRegional(&locale_, sesion_);
    if (!informe_) return salida;
    PaquetesPrevios();
    datos_.salida = salida;
    datos_.mensajes = ui_.Mensajes();
    datos_.fin = std::time(nullptr);
    const std::string texto = TextoInforme(datos_);
    int error = 0;
    {
      keycheck::RetieneSigpipe retiene;
      errno = 0;
      if (std::fwrite(texto.data(), 1, texto.size(), informe_->get()) != texto.size())
        error = errno != 0 ? so::ErrorDeEscritura(errno) : EIO;
      else if (!informe_->Publica())
        error = informe_->Error() != 0 ? informe_->Error() : EIO;
      informe_.reset();  // a report not whole is dropped, never named
    }
    if (error == 0) return salida;
    ui_.Nota(SinInforme("No se pudo escribir el informe", error), "informe_no_escrito");
    return salida < kSalidaError ? kSalidaError : salida;
  }

  const Opciones& o_;
  Flujos flujos_;
  LineaProgreso progreso_;
  UiLote ui_;
  RelojSistema reloj_;
  AlmacenLocale locale_;
  Entorno env_;
  Sesion sesion_;
  Catalogo catalogo_;
  PedidoListado pedido_;
  CerrojoDirectorio cerrojo_;
  CerrojoDatos datosCerrojo_;
  std::optional<keycheck::SalidaProvisional> informe_;
  DatosInforme datos_;
  std::string cwd_;  // the working directory
};

}  // namespace

int Main(const std::vector<std::string>& args, const std::string& dirPrograma, Flujos flujos) {
  const LineaDeOrdenes lo = LeeLineaDeOrdenes(args);
  switch (lo.accion) {
    case LineaDeOrdenes::Accion::kAyuda:
      return Escribe(flujos.salida, Cp1252ToUtf8(TextoUso())) ? 0 : kSalidaError;
    case LineaDeOrdenes::Accion::kVersion:
      return Escribe(flujos.salida, "zev-lote " + VersionPrograma() + "\n") ? 0 : kSalidaError;
    default:
      break;
  }
  Corrida corrida(lo, dirPrograma, flujos);
  return corrida.Corre(lo);
}

int Main(int argc, char** argv) { return Main(so::Argumentos(argc, argv), DirectorioEjecutable()); }

}  // namespace zev::lote
