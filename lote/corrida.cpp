#include "lote/corrida.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/catalogo.h"
#include "engine/sesion.h"
#include "comun/rutas.h"
#include "keycheck/common/salida_provisional.h"
#include "keycheck/common/sigpipe.h"
#include "lote/consola.h"
#include "lote/host_lote.h"
#include "lote/informe.h"
#include "lote/opciones.h"
#include "lote/salida.h"
#include "lote/senales.h"
#include "platform/cerrojo.h"
#include "platform/cifrado.h"
#include "platform/codec.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "run/evaluacion.h"
#include "run/ingreso.h"
#include "run/listado.h"

namespace zev::lote {

namespace {

constexpr int kErrores = STDERR_FILENO;

// No step ended the program: go on.
constexpr int kSigue = -1;

int Senal() { return SenalDeParada().load(std::memory_order_relaxed); }

class Corrida {
 public:
  Corrida(const LineaDeOrdenes& lo, const std::string& dirPrograma)
      : o_(lo.opciones),
        progreso_(kErrores, !lo.opciones.silencioso && ::isatty(kErrores) == 1),
        ui_(kErrores, &progreso_) {
    env_.dirPrograma = dirPrograma;
    env_.ui = &ui_;
    env_.reloj = &reloj_;
    datos_.version = VersionPrograma();
    datos_.inicio = std::time(nullptr);
    datos_.ruc = o_.ruc;
    datos_.fuente = o_.fuente;
    datos_.directorio = o_.directorio;
    if (o_.periodo && PeriodoBienEscrito(*o_.periodo)) datos_.periodo = o_.periodo;
    std::error_code ec;
    cwd_ = std::filesystem::current_path(ec).string();
  }

  int Corre(const LineaDeOrdenes& lo) {
    if (lo.accion == LineaDeOrdenes::Accion::kError) {
      ui_.Nota(lo.error);
      ui_.Linea("\n" + Cp1252ToUtf8(TextoUso()));
      if (!o_.informe || o_.informe->empty() || !AbreInforme()) return kSalidaRechazo;
      return Termina(kSalidaRechazo);
    }
    InstalaManejadores(false);  // the wait for a FIFO's reader or for the lock can be cut short
    if (!AbreInforme()) return Senal() != 0 ? SalidaDeSenal(Senal()) : kSalidaRechazo;
    try {
      int salida = TomaCerrojo();
      InstalaManejadores(true);
      if (salida == kSigue) salida = Ingreso();
      if (salida == kSigue) salida = Listado();
      if (salida == kSigue) salida = Evalua();
      return Termina(salida);
    } catch (const RuntimeError& e) {
      ui_.Nota(e.Description());
      return Termina(kSalidaError);
    } catch (const std::bad_alloc&) {
      ui_.Nota(DescripcionErrorVB(7));
      return Termina(kSalidaError);
    } catch (const std::exception&) {
      ui_.Nota(DescripcionErrorVB(5));
      return Termina(kSalidaError);
    }
  }

 private:
  // A stop signal that came: the status it gives, else kSigue.
  static int Parada() { return Senal() != 0 ? SalidaDeSenal(Senal()) : kSigue; }

  bool AbreInforme() {
    if (!o_.informe) return true;
    const bool estandar = *o_.informe == "-";
    if (estandar && ::fcntl(STDOUT_FILENO, F_GETFD) < 0) {
      ui_.Nota("No se puede escribir el informe en la salida estándar: está cerrada.");
      return false;
    }
    informe_.emplace(estandar ? NombraDescriptor(STDOUT_FILENO) : QueNombra(*o_.informe));
    if (informe_->Crea()) return true;
    const int error = informe_->Error();
    informe_.reset();
    if (error != EINTR || Senal() == 0) ui_.Nota(SinInforme("No se puede escribir el informe", error));
    return false;
  }

  // Why the report cannot be written: its folder missing, a folder at its
  // path, or the cause of the failure.
  std::string SinInforme(const std::string& accion, int error) const {
    const std::string& ruta = *o_.informe;
    const std::string causa = error == EISDIR   ? std::string("es una carpeta")
                              : error == ENOENT ? DescripcionErrorVB(NumeroErrorArchivo(error, ruta))
                                                : CausaErrno(error);
    return accion + " '" + RutaParaMensaje(ruta) + "': " + causa + ".";
  }

  // The lock on the program directory, held to the exit.
  int TomaCerrojo() {
    if (const int s = Parada(); s != kSigue) return s;
    const std::string& dir = env_.dirPrograma;
    CerrojoDirectorio::Estado estado = cerrojo_.Toma(dir, false);
    if (estado == CerrojoDirectorio::Estado::kOcupado) {
      if (!o_.espera) {
        AvisoDirectorioOcupado(dir).Muestra(&ui_);
        return kSalidaOcupado;
      }
      ui_.Nota("Otra evaluación ocupa el directorio del programa '" + RutaParaMensaje(dir) +
               "': se espera a que termine.");
      for (;;) {
        if (const int s = Parada(); s != kSigue) return s;
        estado = cerrojo_.Toma(dir, true);
        if (estado != CerrojoDirectorio::Estado::kFallo || cerrojo_.Error() != EINTR) break;
      }
    }
    if (estado != CerrojoDirectorio::Estado::kTomado) {
      AvisoSinCerrojo(dir, cerrojo_.Error()).Muestra(&ui_);
      return kSalidaError;
    }
    if (const int s = Parada(); s != kSigue) return s;
    // Without content tags no package could be proven to hold what was
    // checked: said once, before anything else, as the window does.
    try {
      CompruebaMarca();
    } catch (const RuntimeError& e) {
      ui_.MsgBoxCodigo(std::to_string(e.Number()), e.Description(), vbCritical, "");
      return kSalidaError;
    }
    return kSigue;
  }

  // A step of the sign-in or the window's loading that reads parameter
  // tables: its error is shown as the window shows it before it ends. A
  // program directory without its parameter sets is a refusal, any other
  // failure an error.
  template <class F>
  int Paso(F&& paso) {
    try {
      paso();
      return kSigue;
    } catch (const RuntimeError& e) {
      ui_.MsgBoxCodigo(std::to_string(e.Number()), e.Description(), vbCritical, "");
      return e.Number() == 53 || e.Number() == 76 ? kSalidaRechazo : kSalidaError;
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
      ui_.Nota("La fuente '" + *o_.fuente +
               "' no es una de las que ofrece el ingreso; se ofrecen: " + codigos + ".");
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

    // The main window loads as the sign-in ends: before its date settings
    // are checked when a registration line was found, after them otherwise.
    const auto configura = [&] {
      if (const std::optional<Aviso> a = VerificaConfigRegional(&locale_, sesion_)) a->Muestra(&ui_);
    };
    const auto carga = [&] { return Paso([&] { CargaTablas(env_, sesion_, catalogo_); }); };
    if (!r.registrado) configura();
    if (const int s = carga(); s != kSigue) return s;
    if (r.registrado) configura();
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
                 *o_.periodo + ".");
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
      ui_.Nota("Las actividades (--transporte, --servicio-transporte) se eligen solo para la fuente 031.");
      return kSalidaRechazo;
    }
    pedido_.transporte = o_.transporte;
    pedido_.servTransporte = o_.servTransporte;
    return kSigue;
  }

  // "&Ver Archivos".
  int Listado() {
    if (const int s = Pedido(); s != kSigue) return s;
    ResultadoListado r;
    const auto detener = [] { return Senal() != 0; };
    if (const int s = Paso([&] { r = Lista(pedido_, sesion_, &ui_, detener); }); s != kSigue) return s;
    if (const int s = Parada(); s != kSigue) return s;
    if (r.detenido) return kSalidaRechazo;
    if (r.aviso) r.aviso->Muestra(&ui_);
    if (!r.vaciaLista) datos_.archivos = r.lista;
    if (!r.evaluable || r.lista.empty()) return kSalidaRechazo;
    return kSigue;
  }

  // "&Evaluar".
  int Evalua() {
    HostLote host(pedido_, datos_.archivos, progreso_, SenalDeParada(), &ui_);
    Evaluacion ev(env_, sesion_, catalogo_, host);
    try {
      ev.cmdsiguiente_Click();
    } catch (const RunDetenida&) {
      // The run lets a stop through only where nothing of it is left to undo.
    } catch (const RuntimeError& e) {
      ui_.MsgBoxCodigo(std::to_string(e.Number()), e.Description(), vbExclamation, "");
      ev.Estado().fin = EstadoEvaluacion::Fin::Error;
    }
    progreso_.Borra();
    Recoge(host, ev.Estado());
    return SalidaDeEvaluacion(ev.Estado().fin, host.TerminoPrograma(), Senal());
  }

  // What the run told, less the packages a stopped or failed run took back
  // (those it no longer lists).
  void Recoge(const HostLote& host, const EstadoEvaluacion& e) {
    datos_.evaluados = host.Evaluados();
    for (InformePaquete p : host.Paquetes()) {
      if (std::find(e.paquetes.begin(), e.paquetes.end(), p.ruta) == e.paquetes.end()) continue;
      // Under a folder given relative to the working directory: told whole.
      if (!p.ruta.empty() && p.ruta[0] != '/' && !cwd_.empty()) p.ruta = UneRuta(cwd_, p.ruta);
      datos_.paquetes.push_back(std::move(p));
    }
    datos_.constancias = host.Constancias();
    datos_.listadosClave = host.ListadosClave();
  }

  // Writes the report, when one was asked for; gives the exit status.
  int Termina(int salida) {
    progreso_.Borra();
    RestauraConfigRegional(&locale_, sesion_);
    if (!informe_) return salida;
    datos_.salida = salida;
    datos_.mensajes = ui_.Mensajes();
    datos_.fin = std::time(nullptr);
    const std::string texto = TextoInforme(datos_);
    int error = 0;
    {
      keycheck::RetieneSigpipe retiene;
      errno = 0;
      if (std::fwrite(texto.data(), 1, texto.size(), informe_->get()) != texto.size())
        error = errno != 0 ? errno : EIO;
      else if (!informe_->Publica())
        error = informe_->Error() != 0 ? informe_->Error() : EIO;
      informe_.reset();  // a report not whole is dropped, never named
    }
    if (error == 0) return salida;
    ui_.Nota(SinInforme("No se pudo escribir el informe", error));
    return salida < kSalidaError ? kSalidaError : salida;
  }

  const Opciones& o_;
  LineaProgreso progreso_;
  UiLote ui_;
  RelojSistema reloj_;
  AlmacenLocale locale_;
  Entorno env_;
  Sesion sesion_;
  Catalogo catalogo_;
  PedidoListado pedido_;
  CerrojoDirectorio cerrojo_;
  std::optional<keycheck::SalidaProvisional> informe_;
  DatosInforme datos_;
  std::string cwd_;  // the working directory
};

}  // namespace

int Main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const LineaDeOrdenes lo = LeeLineaDeOrdenes(args);
  switch (lo.accion) {
    case LineaDeOrdenes::Accion::kAyuda:
      return Escribe(STDOUT_FILENO, Cp1252ToUtf8(TextoUso())) ? 0 : kSalidaError;
    case LineaDeOrdenes::Accion::kVersion:
      return Escribe(STDOUT_FILENO, "zev-lote " + VersionPrograma() + "\n") ? 0 : kSalidaError;
    default:
      break;
  }
  Corrida corrida(lo, DirectorioEjecutable());
  return corrida.Corre(lo);
}

}  // namespace zev::lote
