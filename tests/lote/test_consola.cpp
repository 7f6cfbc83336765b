// What zev-lote writes on standard error: box lines and the progress line.
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "keycheck/common/sigpipe.h"
#include "lote/consola.h"
#include "lote/host_lote.h"
#include "platform/so/archivos.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"

namespace zev::lote {
namespace {

using test::DirTemporal;
using test::LeeArchivo;

// A file standing in for standard error.
class Errores {
 public:
  Errores()
      : ruta_(dir_ / "stderr"), fd_(::open(ruta_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {}
  ~Errores() { ::close(fd_); }
  int Fd() const { return fd_; }
  std::string Texto() const { return LeeArchivo(ruta_); }

 private:
  DirTemporal dir_;
  std::string ruta_;
  int fd_;
};

TEST(LineaCaja, Formato) {
  const std::pair<std::pair<std::string, std::string>, std::string> casos[] = {
      {{"Advertencia", "Debe ingresar el periodo a validar"},
       "Advertencia: Debe ingresar el periodo a validar"},
      // No title: the program's.
      {{"", "Está intentando validar"}, "ZEV: Est\xC3\xA1 intentando validar"},
      // Every CR and LF a blank, in the title too.
      {{"Error de Definición", "Los archivos evaluados no cumplen \rcon el formato "},
       "Error de Definici\xC3\xB3n: Los archivos evaluados no cumplen  con el formato "},
      {{"A\nB", "uno\r\ndos\n"}, "A B: uno  dos "},
      // CP1252 to UTF-8: "ñ", "€", and an undefined byte.
      {{"t", "a\xF1o \x80 \x81"}, "t: a\xC3\xB1o \xE2\x82\xAC \xC2\x81"},
  };
  for (const auto& [entrada, linea] : casos) EXPECT_EQ(LineaCaja(entrada.first, entrada.second), linea);
}

TEST(UiLote, ImprimeGuardaYNoEspera) {
  Errores err;
  UiLote ui(err.Fd(), nullptr);
  EXPECT_EQ(ui.MsgBox("Archivos Consistentes\r", vbInformation, "Resultado"), vbOK);
  EXPECT_EQ(ui.MsgBox("¿Reemplazar?", vbYesNo + vbQuestion, ""), vbYes);
  EXPECT_EQ(ui.MsgBox("x", vbYesNoCancel, "t"), vbYes);
  EXPECT_EQ(ui.MsgBox("x", vbOKCancel, "t"), vbOK);
  ui.Nota("La fuente '099' no es una de las que ofrece el ingreso");
  EXPECT_FALSE(ui.AbrirAsociado("/tmp"));
  EXPECT_EQ(err.Texto(),
            "Resultado: Archivos Consistentes \n"
            "ZEV: \xC2\xBFReemplazar?\n"
            "t: x\nt: x\n"
            "zev-lote: La fuente '099' no es una de las que ofrece el ingreso\n");
  // Kept as shown: the program's title for a box without one, the text as
  // the box had it.
  ASSERT_EQ(ui.Mensajes().size(), 5u);
  EXPECT_EQ(ui.Mensajes()[0].titulo, "Resultado");
  EXPECT_EQ(ui.Mensajes()[0].texto, "Archivos Consistentes\r");
  EXPECT_EQ(ui.Mensajes()[1].titulo, "ZEV");
  EXPECT_EQ(ui.Mensajes()[4].titulo, "zev-lote");
}

TEST(LineaProgreso, DibujaALoSumoCadaIntervaloYSeBorra) {
  Errores err;
  int64_t ahora = 1000;
  LineaProgreso p(
      err.Fd(), true, [&] { return ahora; }, 100);
  p.Porcentaje(0);  // the run gives the percentage before it selects the file
  EXPECT_EQ(err.Texto(), "");
  p.Archivo(0, 3, "20600000005001202411.01.txt");
  const std::string primera = "\rArchivo 1 de 3 (0%): 20600000005001202411.01.txt\x1b[K";
  EXPECT_EQ(err.Texto(), primera);

  ahora += 40;
  p.Porcentaje(50);
  p.Archivo(1, 3, "20600000005002202411.01.txt");
  p.Refresca();
  EXPECT_EQ(err.Texto(), primera);  // within the interval: held back
  ahora += 60;
  p.Refresca();
  const std::string segunda = "\rArchivo 2 de 3 (50%): 20600000005002202411.01.txt\x1b[K";
  EXPECT_EQ(err.Texto(), primera + segunda);
  ahora += 500;
  p.Refresca();  // nothing changed
  EXPECT_EQ(err.Texto(), primera + segunda);

  // A box clears the line first; the line comes back at the next refresh.
  UiLote ui(err.Fd(), &p);
  ui.MsgBox("texto", vbOKOnly, "título");
  EXPECT_EQ(err.Texto(), primera + segunda + "\r\x1b[Kt\xC3\xADtulo: texto\n");
  ahora += 100;
  p.Refresca();
  p.Borra();
  p.Borra();  // once only
  EXPECT_EQ(err.Texto(), primera + segunda + "\r\x1b[Kt\xC3\xADtulo: texto\n" + segunda + "\r\x1b[K");
}

TEST(LineaProgreso, CortadaAlAnchoDeLaTerminal) {
  Errores err;  // no terminal: 80 columns, of which 79 are written
  LineaProgreso p(err.Fd(), true, [] { return int64_t{0}; });
  p.Archivo(8, 9, std::string(100, 'a') + "\xC3\xB1");
  const std::string texto = err.Texto();
  ASSERT_EQ(texto.substr(0, 1), "\r");
  ASSERT_EQ(texto.substr(texto.size() - 3), "\x1b[K");
  EXPECT_EQ(texto.substr(1, texto.size() - 4),
            ("Archivo 9 de 9 (0%): " + std::string(100, 'a')).substr(0, 79));
}

// A console that does not erase (older Windows consoles): blanks over the
// rest of the line instead, the same width cut.
TEST(LineaProgreso, SinSecuenciaDeBorradoRellenaConBlancos) {
  Errores err;
  int64_t ahora = 0;
  LineaProgreso p(
      err.Fd(), true, [&] { return ahora; }, 100, LineaProgreso::Borrado::kBlancos);
  p.Archivo(0, 2, "a\xC3\xB1o.txt");
  const std::string linea = "Archivo 1 de 2 (0%): a\xC3\xB1o.txt";  // 28 characters
  const std::string primera = "\r" + linea + std::string(79 - 28, ' ');
  EXPECT_EQ(err.Texto(), primera);
  UiLote ui(err.Fd(), &p);
  ui.Nota("fin");
  EXPECT_EQ(err.Texto(), primera + "\r" + std::string(79, ' ') + "\rzev-lote: fin\n");
  ahora += 100;
  p.Archivo(1, 2, std::string(100, 'b'));
  EXPECT_EQ(err.Texto().substr(err.Texto().rfind('\r')),
            "\r" + ("Archivo 2 de 2 (0%): " + std::string(100, 'b')).substr(0, 79));
}

TEST(LineaProgreso, InactivaNoEscribeNada) {
  Errores err;
  LineaProgreso p(err.Fd(), false);
  p.Archivo(0, 1, "a.txt");
  p.Porcentaje(100);
  p.Refresca();
  UiLote ui(err.Fd(), &p);
  ui.MsgBox("texto", vbOKOnly, "");
  p.Borra();
  // Not one control character.
  EXPECT_EQ(err.Texto(), "ZEV: texto\n");
}

TEST(HostLote, LeeLasOpcionesYSeDetieneConLaSenal) {
  Errores err;
  LineaProgreso p(err.Fd(), false);
  PedidoListado pedido;
  pedido.directorio = "/datos ";
  pedido.anho = "2024";
  pedido.mes = "11";
  pedido.servTransporte = true;
  std::atomic<int> senal{0};
  HostLote host(pedido, {"/datos/a.txt", "/datos/b.txt"}, p, senal);
  EXPECT_EQ(host.Archivos(), (std::vector<std::string>{"/datos/a.txt", "/datos/b.txt"}));
  EXPECT_EQ(host.DirectorioOrigen(), "/datos ");
  EXPECT_EQ(host.Anho() + host.Mes(), "202411");
  EXPECT_FALSE(host.Transporte());
  EXPECT_TRUE(host.ServTransporte());

  for (int i = 0; i < 10000; ++i) host.ProcesarEventos();
  EXPECT_FALSE(host.Detenida());
  senal = 2;
  EXPECT_TRUE(host.Detenida());
  EXPECT_THROW(host.ProcesarEventos(), RunDetenida);
  // Again at every call: a stop swallowed on the way is raised at the next.
  EXPECT_THROW(host.ProcesarEventos(), RunDetenida);

  EXPECT_FALSE(host.TerminoPrograma());
  host.TerminaPrograma();
  EXPECT_TRUE(host.TerminoPrograma());
  InformeArchivo a;
  a.ruta = "/datos/a.txt";
  host.ArchivoEvaluado(a);
  a.ruta = "/datos/b.txt";
  host.ArchivoEvaluado(a);
  host.ArchivoDescartado("/datos/a.txt");  // it changed: no longer told
  host.PaquetePublicado(InformePaquete{"/datos/p.zip", std::string(40, '0'), "/datos/a.txt"});
  host.ConstanciaPublicada("/prog/c.txt.pdf");
  host.ListadoClave(InformeListadoClave{});
  ASSERT_EQ(host.Evaluados().size(), 1u);
  EXPECT_EQ(host.Evaluados()[0].ruta, "/datos/b.txt");
  EXPECT_EQ(host.Paquetes().at(0).archivo, "/datos/a.txt");
  EXPECT_EQ(host.Constancias(), std::vector<std::string>{"/prog/c.txt.pdf"});
  EXPECT_EQ(host.ListadosClave().size(), 1u);
  EXPECT_EQ(err.Texto(), "");
}

// The boxes of a run name the data file it evaluates: from its selection
// until the run tells it checked, and none once the host is gone.
TEST(HostLote, LasCajasNombranElArchivoEnEvaluacion) {
  Errores err;
  LineaProgreso p(err.Fd(), false);
  UiLote ui(err.Fd(), &p);
  PedidoListado pedido;
  std::atomic<int> senal{0};
  {
    HostLote host(pedido, {"/datos/a.txt", "/datos/b.txt"}, p, senal, &ui);
    ui.MsgBoxCodigo("directorio_con_blancos", "antes", vbOKOnly, "");
    host.SeleccionaArchivo(1);
    ui.MsgBoxCodigo("9", "durante", vbOKOnly, "");
    InformeArchivo a;
    a.ruta = "/datos/b.txt";
    host.ArchivoEvaluado(a);
    ui.MsgBoxCodigo("inconsistente", "tras", vbOKOnly, "");
    host.SeleccionaArchivo(0);
  }
  ui.Nota("al final");
  std::vector<std::pair<std::string, std::string>> vistos;
  for (const Mensaje& m : ui.Mensajes()) vistos.emplace_back(m.codigo, m.archivo);
  EXPECT_EQ(vistos,
            (std::vector<std::pair<std::string, std::string>>{
                {"directorio_con_blancos", ""}, {"9", "/datos/b.txt"}, {"inconsistente", ""}, {"", ""}}));
  // Standard error shows the boxes as ever.
  EXPECT_EQ(err.Texto(), "ZEV: antes\nZEV: durante\nZEV: tras\nzev-lote: al final\n");
}

// The packages a run took back (a stopped or failed one) are no longer
// told; those of a folder given relative to the working directory are told
// whole.
TEST(HostLote, PaquetesQueQuedan) {
  Errores err;
  LineaProgreso p(err.Fd(), false);
  std::atomic<int> senal{0};
  HostLote host(PedidoListado{}, {}, p, senal);
  const std::string sha(40, 'a');
  host.PaquetePublicado({"/datos/uno.zip", sha, "/datos/1.txt"});
  host.PaquetePublicado({"datos/dos.zip", sha, "datos/2.txt"});
  host.PaquetePublicado({"/datos/tres.zip", sha, ""});
  const std::string entero = std::string("/trabajo") + kSeparador + "datos/dos.zip";  // joined by the program
  EXPECT_EQ(host.PaquetesQueQuedan({"/datos/uno.zip", "datos/dos.zip", "/datos/tres.zip"}, "/trabajo"),
            (std::vector<InformePaquete>{{"/datos/uno.zip", sha, "/datos/1.txt"},
                                         {entero, sha, "datos/2.txt"},
                                         {"/datos/tres.zip", sha, ""}}));
  EXPECT_EQ(host.PaquetesQueQuedan({"datos/dos.zip"}, "/trabajo"),
            (std::vector<InformePaquete>{{entero, sha, "datos/2.txt"}}));
  EXPECT_TRUE(host.PaquetesQueQuedan({}, "/trabajo").empty());
}

#ifndef _WIN32
// Whether SIGPIPE is pending, for the process or this thread.
bool SigpipePendiente() {
  sigset_t pendientes;
  sigpending(&pendientes);
  return sigismember(&pendientes, SIGPIPE) == 1;
}
#endif

#ifndef _WIN32
// A box or a tool's message written to a pipe whose reader is gone fails
// that write and ends no one (SIGPIPE as the caller left it: not ignored);
// a SIGPIPE the caller had pending already stays pending for it.
TEST(Consola, EscribirSinLectorNoTermina) {
  for (const bool pendiente : {false, true}) {
    SCOPED_TRACE(pendiente ? "SIGPIPE pending before" : "none pending");
    test::EnProcesoPropio(20, [pendiente] {
      ::signal(SIGPIPE, SIG_DFL);
      if (pendiente) {
        sigset_t tuberia;
        sigemptyset(&tuberia);
        sigaddset(&tuberia, SIGPIPE);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &tuberia, nullptr), 0);
        ASSERT_EQ(::pthread_kill(::pthread_self(), SIGPIPE), 0);
        ASSERT_TRUE(SigpipePendiente());
      }
      int tubo[2];
      ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
      ::close(tubo[0]);
      UiLote ui(tubo[1], nullptr);
      ui.Nota("sin lector");
      EXPECT_EQ(ui.Mensajes().size(), 1u);
      EXPECT_FALSE(Escribe(tubo[1], "x"));
      std::FILE* f = ::fdopen(::dup(tubo[1]), "w");
      ASSERT_NE(f, nullptr);
      keycheck::Avisa(f, "%s\n", "sin lector");
      std::fclose(f);
      EXPECT_EQ(SigpipePendiente(), pendiente);
      ::close(tubo[1]);
    });
  }
}
#else
// Windows has no SIGPIPE: a box or a line written to a pipe whose reader is
// gone fails that write and ends no one.
TEST(Consola, EscribirSinLectorNoTermina) {
  int tubo[2];
  ASSERT_EQ(so::Tuberia(tubo), 0);
  so::Cierra(tubo[0]);
  UiLote ui(tubo[1], nullptr);
  ui.Nota("sin lector");
  EXPECT_EQ(ui.Mensajes().size(), 1u);
  EXPECT_FALSE(Escribe(tubo[1], "x"));
  so::Cierra(tubo[1]);
}
#endif

}  // namespace
}  // namespace zev::lote
