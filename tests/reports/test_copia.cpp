/*
 * Tests the step that copies a RUC's packages from an origin folder to a chosen destination, along
 * with the copy error texts, the package name patterns, CopiaArchivos and the results folders.
 * Escenario builds a temporary origin and an empty destination. Pedido fills a request that points
 * at both. UiGuion is loaded through Espera with the answers to give, and records every box shown,
 * whose text, buttons and title the tests then check. Each table case runs on a fresh Escenario
 * and checks the result, the boxes in order, an untouched origin and what the destination holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "reports/copia.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/posix.h"
#include "tests/support/ui_guion.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::ErrorDe;
using test::LeeArchivo;
using test::Listado;
using test::UiGuion;

const std::string kRuc = "20600000005";
const std::string kOtroRuc = "20123456786";

// A package name of `ruc` whose digest starts with `marca`.
std::string Paquete(char marca, const std::string& ruc = kRuc, const std::string& resto = "001202401") {
  // The name is a 40-character digest (the mark plus 39 zeros), then the RUC, then `resto`, then
  // ".zip". Paquete('a') is "a", 39 zeros, "20600000005", "001202401.zip".
  return std::string(1, marca) + std::string(39, '0') + ruc + resto + ".zip";
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> Contenido(const std::string& dir) {
  std::map<std::string, std::string> m;
  for (const auto& n : Listado(dir)) {
    struct stat st {};
    // Only regular files are kept, so folders and FIFOs standing at a name drop out. stat follows
    // links, so a link to a regular file counts with its target's bytes.
    if (::stat((dir + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) m[n] = LeeArchivo(dir + "/" + n);
  }
  return m;
}

// An origin with packages and an empty destination folder.
struct Escenario {
  DirTemporal origen;
  DirTemporal raiz;  // holds the destination
  std::string destino;
  UiGuion ui;

  Escenario() {
    // The destination is a subfolder of raiz, so a case can remove it or put a link in its place
    // while raiz stays.
    destino = raiz / "USB";
    ::mkdir(destino.c_str(), 0755);
    // Two packages of the RUC, the summary's, and what must not travel.
    EscribeArchivo(origen / Paquete('a'), "paquete a");
    EscribeArchivo(origen / Paquete('b', kRuc, "002202401"), "paquete b");
    EscribeArchivo(origen / Paquete('c', kRuc, "Rep"), "resumen");
    // The other RUC's package and the plain data file must not reach the destination; the data
    // file is no zip and does not match the pattern.
    EscribeArchivo(origen / Paquete('d', kOtroRuc), "otro ruc");
    EscribeArchivo(origen / (kRuc + "001202401.01.txt"), "datos");
  }

  PedidoCopia Pedido() const {
    PedidoCopia p;
    p.sCajaDestino = destino;
    p.sDestinoSel = destino;
    // A nonzero selector value means the user picked a destination; the case that sets it to 0
    // expects the "Debes seleccionar" box.
    p.iDestino = 1;
    p.sDirOrigen = origen.Ruta();
    p.sFuente = "016";
    p.sRucUsuario = kRuc;
    return p;
  }

  // After a full copy the destination holds exactly these three packages of the RUC, with the
  // origin's bytes.
  std::map<std::string, std::string> Nuevos() const {
    return {{Paquete('a'), "paquete a"},
            {Paquete('b', kRuc, "002202401"), "paquete b"},
            {Paquete('c', kRuc, "Rep"), "resumen"}};
  }
};

class Copia : public ::testing::Test, public Escenario {};

TEST(CopiaPatron, PorFuente) {
  // Source "016" names have a 40-character digest before the RUC. Source "031" names have 44
  // characters there: the digest plus "_IQ_", as the names built in MasDeOnceAnterioresY031 show.
  EXPECT_EQ(PatronPaquetes("016", kRuc), std::string(40, '?') + kRuc + "*.zip");
  EXPECT_EQ(PatronPaquetes("031", kRuc), std::string(44, '?') + kRuc + "*.zip");
}

TEST(CopiaMensajes, TablaDeErrores) {
  const std::string D = "/media/usb";
  const std::vector<std::pair<int, std::string>> casos = {
      {5, "Llamada a función equivocada.\nSiga correctamente los pasos que se le indica."},
      {53, "Archivo no existente.\nIntente nuevamente por favor."},
      {57, "Driver está protegido contra escritura.\nRetire el disquete , desprotéjalo y colóquelo en el driver ."},
      {61, "El disquete del Driver /media/usb está lleno.\nRetire el disquete y cámbielo por otro disquete en blanco."},
      {68, "Driver /media/usb seleccionado no está disponible.\nEstá seleccionando un driver que no existe."},
      {70, "El disquete /media/usb está protegido contra escritura. \nVerifique la correcta disposición del disquete."},
      {71, "El disquete no está listo.Verifique"},
      {76, "Ruta de Directorio no encontrado en Driver:/media/usb\nVerifique el correcto colocado del disquete."},
      {75, "Error tecnico:  75\n" + DescripcionErrorVB(75) + "\nIntente nuevamente por favor."},
  };
  // The folder is passed with blanks around it, and every expected text shows it trimmed. A number
  // with no text of its own, such as 75, falls back to "Error tecnico:" followed by
  // DescripcionErrorVB.
  for (const auto& [n, texto] : casos) EXPECT_EQ(MensajeErrorCopia(n, "  " + D + " "), texto) << n;
}

#ifndef _WIN32
// The copy step over real folders: what the user is told and what the
// destination holds afterwards.
TEST_F(Copia, Tabla) {
  const std::string viejo = Paquete('9');            // an older package of the RUC
  const std::string ajeno = Paquete('8', kOtroRuc);  // another RUC's
  struct Caso {
    const char* que;
    // `prepara` may change the request as well as the folders before the call.
    std::function<bool(Escenario&, PedidoCopia&)> prepara;  // false: not testable for this user
    std::vector<int> respuestas;                        // answers to the boxes, in order
    std::vector<std::pair<std::string, int>> cajas;     // text start and flags of each box
    bool copiada;
    std::function<std::map<std::string, std::string>(Escenario&)> queda;  // destination afterwards
  };
  const std::string exito = "Se copiaron satisfactoriamente los archivos válidos en la Unidad ";
  const std::string pregunta = "Ya existen archivos válidos para este Ruc grabados en la Unidad ";
  // Packages of the RUC already in the destination make the copy ask before replacing them. The
  // third one shares a name with a new package, so it shows whether that package was overwritten.
  auto conViejos = [&](Escenario& c, PedidoCopia&) {
    EscribeArchivo(c.destino + "/" + viejo, "viejo");
    EscribeArchivo(c.destino + "/" + ajeno, "ajeno");
    EscribeArchivo(c.destino + "/" + Paquete('a'), "a de antes");  // same name as a new one
    return true;
  };
  auto viejos = [&](Escenario&) {
    return std::map<std::string, std::string>{
        {viejo, "viejo"}, {ajeno, "ajeno"}, {Paquete('a'), "a de antes"}};
  };
  const std::vector<Caso> casos = {
      {"destino vacío: sin pregunta", [](Escenario&, PedidoCopia&) { return true; }, {vbOK},
       {{exito, vbInformation}}, true, [](Escenario& c) { return c.Nuevos(); }},
      {"paquetes anteriores, Sí: se reemplazan; el de otro RUC queda", conViejos, {vbYes, vbOK},
       {{pregunta, vbYesNo}, {exito, vbInformation}}, true,
       [&](Escenario& c) {
         // On Yes every old package of the RUC goes and the new ones arrive; the other RUC's
         // package is kept.
         auto m = c.Nuevos();
         m[ajeno] = "ajeno";
         return m;
       }},
      {"paquetes anteriores, No: nada cambia", conViejos, {vbNo, vbOK},
       {{pregunta, vbYesNo}, {"No se grabaron en la unidad indicada", vbInformation}}, false, viejos},
      {"destino de solo lectura",
       [&](Escenario& c, PedidoCopia& p) {
         conViejos(c, p);
         ::chmod(c.destino.c_str(), 0555);
         // For root, chmod does not stop writing, so the case reports itself untestable and the
         // loop skips it.
         return ::access(c.destino.c_str(), W_OK) != 0;
       },
       {vbYes, vbOK}, {{pregunta, vbYesNo}, {"El disquete " + std::string(), vbCritical}}, false, viejos},
      {"carpeta destino inexistente",
       [](Escenario& c, PedidoCopia&) {
         ::rmdir(c.destino.c_str());
         // With the folder gone, the destination is not checked afterwards (`queda` is null).
         return true;
       },
       {vbOK}, {{"Ruta de Directorio no encontrado en Driver:", vbCritical}}, false, nullptr},
      {"destino igual al origen por un enlace",
       [](Escenario& c, PedidoCopia& p) {
         ::rmdir(c.destino.c_str());
         // The link under raiz points at the origin, so the destination resolves to the origin
         // itself and the copy refuses with an exclamation box.
         p.sDestinoSel = p.sCajaDestino = c.raiz / "enlace";
         return ::symlink(c.origen.Ruta().c_str(), p.sDestinoSel.c_str()) == 0;
       },
       {vbOK}, {{"La carpeta destino ", vbExclamation}}, false, nullptr},
      {"un paquete nuevo no se puede escribir: el juego anterior queda entero",
       [&](Escenario& c, PedidoCopia& p) {
         conViejos(c, p);
         // The last package's name is taken by a folder.
         return ::mkdir((c.destino + "/" + Paquete('c', kRuc, "Rep")).c_str(), 0755) == 0;
       },
       {vbYes, vbOK}, {{pregunta, vbYesNo}, {"Error tecnico:  75", vbCritical}}, false,
       [&](Escenario& c) {
         // The older packages stay, except for those whose names were taken by new packages 'a'
         // and 'b', which were already in place when 'c' failed.
         auto m = viejos(c);
         // Packages renamed into place before the failure are whole new ones.
         for (const auto& [n, b] : c.Nuevos())
           if (m.count(n) || n == Paquete('b', kRuc, "002202401")) m[n] = b;
         // The name of 'c' is a folder, which Contenido skips, so it is not in the map.
         m.erase(Paquete('c', kRuc, "Rep"));
         return m;
       }},
      {"caja de destino vacía", [](Escenario&, PedidoCopia& p) {
         // A box holding only blanks counts as empty.
         p.sCajaDestino = "  ";
         return true;
       },
       {vbOK}, {{"Debe seleccionar la unidad del medio magnético, presione Buscar", vbExclamation}}, false,
       [](Escenario&) { return std::map<std::string, std::string>{}; }},
      {"selector no usado en esta evaluación", [](Escenario&, PedidoCopia& p) {
         p.iDestino = 0;
         return true;
       },
       {vbOK}, {{"Debes seleccionar la unidad donde se grabarán archivos a presentar", vbInformation}}, false,
       [](Escenario&) { return std::map<std::string, std::string>{}; }},
      {"sin paquetes del RUC en el origen", [](Escenario& c, PedidoCopia& p) {
         // No package in the origin carries this RUC, so nothing matches the pattern.
         p.sRucUsuario = "10123456781";
         (void)c;
         return true;
       },
       {vbOK}, {{"No se encontraron archivos válidos del Ruc 10123456781", vbExclamation}}, false,
       [](Escenario&) { return std::map<std::string, std::string>{}; }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.que);
    Escenario c;
    PedidoCopia p = c.Pedido();
    // The check runs after `prepara`, so a skipped case never reaches the copy.
    if (!caso.prepara(c, p)) continue;  // permissions not enforced for this user
    const auto origenAntes = Contenido(c.origen.Ruta());
    // The answers are queued in the order the boxes will be shown.
    for (int r : caso.respuestas) c.ui.Espera(r);

    ResultadoCopia r = CopiaPaquetes(p, c.ui);

    EXPECT_EQ(r.copiada, caso.copiada);
    ASSERT_EQ(c.ui.cajas.size(), caso.cajas.size());
    for (size_t i = 0; i < caso.cajas.size(); ++i) {
      // rfind from position 0 returning 0 means the shown text starts with the expected text.
      EXPECT_EQ(c.ui.cajas[i].texto.rfind(caso.cajas[i].first, 0), 0u) << c.ui.cajas[i].texto;
      EXPECT_EQ(c.ui.cajas[i].botones, caso.cajas[i].second) << c.ui.cajas[i].texto;
    }
    ::chmod(c.destino.c_str(), 0755);
    // The origin is compared with the snapshot taken before the call; permissions are restored
    // first so Contenido can read.
    EXPECT_EQ(Contenido(c.origen.Ruta()), origenAntes);  // the origin is never touched
    if (caso.queda) {
      // Destination contents are compared only where the case defines them.
      EXPECT_EQ(Contenido(c.destino), caso.queda(c));
      // No temporary is left, whatever happened.
      for (const auto& n : Listado(c.destino)) EXPECT_NE(n.rfind(".zev-", 0), 0u) << n;
    }
  }
}
#else
// On Windows this test is reported as needing POSIX links.
ZEV_SOLO_POSIX_F(Copia, Tabla, "symbolic and hard links")
#endif

TEST_F(Copia, TitulosYTextosCompletos) {
  PedidoCopia p = Pedido();
  EscribeArchivo(destino + "/" + Paquete('9'), "viejo");
  ui.Espera(vbYes);
  ui.Espera(vbOK);
  CopiaPaquetes(p, ui);
  ASSERT_EQ(ui.cajas.size(), 2u);
  // The exact text, trailing space included, of the question shown when older packages exist.
  EXPECT_EQ(ui.cajas[0].texto, "Ya existen archivos válidos para este Ruc grabados en la Unidad " + destino +
                                   " . Desea reemplazarlos? ");
  EXPECT_EQ(ui.cajas[0].titulo, "ADVERTENCIA!!");
  EXPECT_EQ(ui.cajas[1].texto, "Se copiaron satisfactoriamente los archivos válidos en la Unidad " + destino);
  // The success box has an empty title.
  EXPECT_EQ(ui.cajas[1].titulo, "");
}

TEST_F(Copia, ErrorDeDispositivoConTitulo) {
  PedidoCopia p = Pedido();
  p.sDestinoSel = p.sCajaDestino = raiz / "no_existe";
  ui.Espera(vbOK);
  CopiaPaquetes(p, ui);
  ASSERT_EQ(ui.cajas.size(), 1u);
  // A destination that does not exist gives the 76 text with the copy error title.
  EXPECT_EQ(ui.cajas[0].texto, MensajeErrorCopia(76, p.sDestinoSel));
  EXPECT_EQ(ui.cajas[0].titulo, kTituloErrorCopia);
}

// Every package of the RUC is replaced, however many there are; the source
// "031" packages are those with 44 characters before the RUC.
TEST_F(Copia, MasDeOnceAnterioresY031) {
  // Twelve older packages with distinct marks and months; with '3' the tail is "003202312". None
  // shares a name with a new one, and all of them must go.
  for (char m : std::string("0123456789ab")) EscribeArchivo(destino + "/" + Paquete(m, kRuc, "00" + std::string(1, m) + "202312"), "viejo");
  ui.Espera(vbYes);
  ui.Espera(vbOK);
  EXPECT_TRUE(CopiaPaquetes(Pedido(), ui).copiada);
  EXPECT_EQ(Contenido(destino), Nuevos());

  DirTemporal o31, d31;
  const std::string digest(40, 'f');
  const std::string nuevo = digest + "_IQ_" + kRuc + "_1_01022024_101112.zip";
  const std::string viejo = std::string(40, 'e') + "_IQ_" + kRuc + "_1_01012024_090000.zip";
  EscribeArchivo(o31 / nuevo, "031");
  // This name has 40 characters before the RUC, so the "031" pattern must not take it.
  EscribeArchivo(o31 / Paquete('a'), "no es de 031");  // 40 characters before the RUC
  EscribeArchivo(d31 / viejo, "viejo 031");
  PedidoCopia p = Pedido();
  p.sFuente = "031";
  p.sDirOrigen = o31.Ruta();
  p.sCajaDestino = p.sDestinoSel = d31.Ruta();
  UiGuion ui31;
  ui31.Espera(vbYes);
  ui31.Espera(vbOK);
  ResultadoCopia r = CopiaPaquetes(p, ui31);
  EXPECT_TRUE(r.copiada);
  // The copied packages are reported by their full origin paths.
  EXPECT_EQ(r.paquetes, std::vector<std::string>{o31 / nuevo});
  EXPECT_EQ(Contenido(d31.Ruta()), (std::map<std::string, std::string>{{nuevo, "031"}}));
}

// Scripted boxes that run `alPreguntar` once, as the first box is shown.
class UiQueActua : public UiGuion {
 public:
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
    // std::exchange clears the hook before it runs, so it fires on the first box only.
    if (alPreguntar) std::exchange(alPreguntar, nullptr)();
    return UiGuion::MsgBox(texto, botones, titulo);
  }
  std::function<void()> alPreguntar;
};

#ifndef _WIN32
// The replaced packages go by what stands at their names when they go: a
// link itself, never the file it names; what is no longer a file there
// (here a FIFO put in while the user is asked) stays.
TEST_F(Copia, ElReemplazoSoloQuitaArchivosYEnlaces) {
  const std::string viejo = Paquete('9'), enlazado = Paquete('7');
  const std::string fuera = raiz / "fuera.zip";
  EscribeArchivo(destino + "/" + viejo, "viejo");
  EscribeArchivo(fuera, "fuera");
  ASSERT_EQ(::symlink(fuera.c_str(), (destino + "/" + enlazado).c_str()), 0);
  UiQueActua preguntas;
  preguntas.alPreguntar = [&] {
    ASSERT_EQ(::unlink((destino + "/" + viejo).c_str()), 0);
    // While the user is asked, the old package's name becomes a FIFO, so by the time of
    // replacement no regular file stands there.
    ASSERT_EQ(::mkfifo((destino + "/" + viejo).c_str(), 0644), 0);
  };
  preguntas.Espera(vbYes);
  preguntas.Espera(vbOK);
  EXPECT_TRUE(CopiaPaquetes(Pedido(), preguntas).copiada);
  ASSERT_EQ(preguntas.cajas.size(), 2u);
  EXPECT_EQ(preguntas.cajas[0].botones, vbYesNo);
  struct stat st {};
  ASSERT_EQ(::lstat((destino + "/" + viejo).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // The link itself is gone, while the file it named outside the destination keeps its bytes.
  EXPECT_NE(::lstat((destino + "/" + enlazado).c_str(), &st), 0);
  EXPECT_EQ(LeeArchivo(fuera), "fuera");
  // Contenido skips the FIFO, so only the new packages show.
  EXPECT_EQ(Contenido(destino), Nuevos());
}
#else
ZEV_SOLO_POSIX_F(Copia, ElReemplazoSoloQuitaArchivosYEnlaces, "FIFOs, sockets and devices in a folder")
#endif

TEST(CopiaArchivosTest, OrigenAusenteNoDejaNada) {
  DirTemporal o, d;
  EscribeArchivo(o / "uno.zip", "1");
  EscribeArchivo(d / "uno.zip", "antes");
  // The second path is missing, which raises error 53. The earlier "uno.zip" must not replace the
  // one already in the destination.
  EXPECT_EQ(ErrorDe([&] { CopiaArchivos({o / "uno.zip", o / "falta.zip"}, d.Ruta()); }).Number(), 53);
  EXPECT_EQ(Contenido(d.Ruta()), (std::map<std::string, std::string>{{"uno.zip", "antes"}}));
  // Listado shows every entry, so this also proves that no temporary file is left behind.
  EXPECT_EQ(Listado(d.Ruta()), std::vector<std::string>{"uno.zip"});
}

TEST(CopiaCarpetas, RutasYContenido) {
#ifndef _WIN32
  const std::string programa = "/opt/zev";
#else
  const std::string programa = "C:\\ZEV";
#endif
  CarpetasResultados c = CarpetasDeResultados(programa);
  // test::Nativa turns the slashes into the system separator, matching how the paths are built on
  // each platform.
  EXPECT_EQ(c.sCorrectos, programa + test::Nativa("/Resumen Archivos/Reportes_Correctos/"));
  EXPECT_EQ(c.sErrores, programa + test::Nativa("/Errores Encontrados/"));
  EXPECT_EQ(c.sErrados, programa + test::Nativa("/Resumen Archivos/Reportes_Errados/"));

  DirTemporal d;
  // Only a regular file makes a folder count as holding reports; an empty folder, a subfolder
  // alone or a missing folder all give false.
  EXPECT_FALSE(CarpetaConArchivos(d.Ruta() + "/"));
  ::mkdir((d / "sub").c_str(), 0755);
  EXPECT_FALSE(CarpetaConArchivos(d.Ruta() + "/"));  // a folder is not a report
  EXPECT_FALSE(CarpetaConArchivos(d / "no_existe/"));
  EscribeArchivo(d / "r.txt", "x");
  EXPECT_TRUE(CarpetaConArchivos(d.Ruta() + "/"));
}

}  // namespace
}  // namespace zev
