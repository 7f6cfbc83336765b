// The seam's programs, libraries, stops and process facts, on the system it
// is built for (under Wine for Windows): a child program of the tests' own
// (hijo_so) and a library (biblioteca_so) stand beside this test.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/so/archivos.h"
#include "platform/so/procesos.h"
#include "platform/so/sistema.h"

#if defined(_WIN32)
// clang-format off
#include <windows.h>  // first: the other Windows headers need its types
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
namespace zev::so::win {
bool LineaDeOrdenes(const std::vector<std::string>& argumentos, std::wstring& linea);
BOOL WINAPI ManejadorDeConsola(DWORD evento);
void* EventoDeParada();
std::wstring Ancho(std::string_view cp1252);
}  // namespace zev::so::win
#endif

namespace zev::so {
namespace {

std::string Carpeta() {
  const std::string yo = RutaDelEjecutable();
  return yo.substr(0, yo.find_last_of('/'));
}

std::string Hijo() { return Carpeta() + "/" + NombreDePrograma("hijo_so"); }

// Ejecuta on the child, within a deadline: a wait that never ends fails the
// test and ends this process rather than hang it.
struct Corrida {
  int r = -1, codigo = -1;
  bool iniciado = false;
  std::string errores;
};

Corrida Corre(const std::vector<std::string>& argumentos, int entrada = -1, size_t maxErrores = 1 << 20,
              bool conErrores = true, bool silencio = true) {
  auto futuro = std::async(std::launch::async, [=] {
    Corrida c;
    c.r = Ejecuta(argumentos, silencio, entrada, conErrores ? &c.errores : nullptr, maxErrores, c.codigo,
                  c.iniciado);
    return c;
  });
  if (futuro.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "Ejecuta did not end";
    std::fflush(nullptr);
    std::_Exit(1);
  }
  return futuro.get();
}

std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string h;
  for (const unsigned char c : s) {
    h += d[c >> 4];
    h += d[c & 15];
  }
  return h;
}

// ---- Arguments ----

const std::vector<std::string>& Dificiles() {
  static const std::vector<std::string> a = {"simple",     "con blanco",  "",
                                             "\t",         "a\tb",        "comilla\"dentro",
                                             "\"",         "\"\"",        "\\",
                                             "fin\\",      "fin\\\\",     "blanco \\",
                                             "\\\"",       "a\\\\\"b",    "C:\\Program Files\\",
                                             "año",        "Declaración", "€ ÿ",
                                             "%PATH%",     "^&|<>",       "  dos  ",
                                             "-x=\"y z\"", "a\nb"};
  return a;
}

TEST(Ejecuta, CadaArgumentoLlegaTalCual) {
  std::vector<std::string> args{Hijo(), "argumentos"};
  args.insert(args.end(), Dificiles().begin(), Dificiles().end());
  const Corrida c = Corre(args);
  ASSERT_EQ(c.r, 0) << c.errores;
  EXPECT_TRUE(c.iniciado);
  EXPECT_EQ(c.codigo, 0);
  std::string esperado;
  for (const std::string& a : Dificiles()) esperado += Hex(a) + "\n";
  EXPECT_EQ(c.errores, esperado);
}

// The program takes them through the seam as they were given, whatever the
// system's code page (Windows: from the wide command line).
TEST(Argumentos, LleganTalCualPorLaCostura) {
  std::vector<std::string> args{Hijo(), "costura"};
  args.insert(args.end(), Dificiles().begin(), Dificiles().end());
  const Corrida c = Corre(args);
  ASSERT_EQ(c.r, 0) << c.errores;
  EXPECT_EQ(c.codigo, 0);
  std::string esperado;
  for (const std::string& a : Dificiles()) esperado += Hex(a) + "\n";
  EXPECT_EQ(c.errores, esperado + "sinForma=-1\n");
}

#if defined(_WIN32)
// A character Windows-1252 lacks is never turned into another ("ā" is no
// "a"): it becomes '?', which no file name holds, and its argument is told.
TEST(Argumentos, CaracterSinFormaSeSenala) {
  const std::string salida = Carpeta() + "/costura_so.txt";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  const HANDLE f = ::CreateFileW(win::Ancho(salida).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  std::wstring linea = L"\"" + win::Ancho(Hijo()) + L"\" costura a\u00F1o \"d\u0101 \u65E5\" x";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = f;
  si.hStdError = f;
  PROCESS_INFORMATION pi{};
  const BOOL hecho =
      ::CreateProcessW(nullptr, linea.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  ::CloseHandle(f);
  ASSERT_TRUE(hecho);
  EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  std::ifstream leido(salida, std::ios::binary);
  const std::string texto((std::istreambuf_iterator<char>(leido)), std::istreambuf_iterator<char>());
  leido.close();
  std::remove(salida.c_str());
  EXPECT_EQ(texto, Hex("a\xF1o") + "\n" + Hex("d? ?") + "\n" + Hex("x") + "\nsinForma=2\n");
}

// The line built parses back, by the system's own parser, into the very
// arguments (the program's name included).
TEST(Ejecuta, LineaDeOrdenesVuelveALosArgumentos) {
  std::vector<std::string> args{"C:\\Program Files\\Mi Programa\\hijo.exe"};
  args.insert(args.end(), Dificiles().begin(), Dificiles().end());
  std::wstring linea;
  ASSERT_TRUE(win::LineaDeOrdenes(args, linea));
  int n = 0;
  wchar_t** partes = ::CommandLineToArgvW(linea.c_str(), &n);
  ASSERT_NE(partes, nullptr);
  ASSERT_EQ(n, static_cast<int>(args.size()));
  for (int i = 0; i < n; ++i) EXPECT_EQ(std::wstring(partes[i]), win::Ancho(args[i])) << i;
  ::LocalFree(partes);
  EXPECT_FALSE(win::LineaDeOrdenes({"a\"b.exe"}, linea));
}
#endif

// ---- Exit codes ----

struct Salida {
  std::vector<std::string> args;
  int codigo;
};

void PrintTo(const Salida& s, std::ostream* os) {
  for (const std::string& a : s.args) *os << a << " ";
}

class Salidas : public ::testing::TestWithParam<Salida> {};

TEST_P(Salidas, DanSuCodigo) {
  const Salida& s = GetParam();
  std::vector<std::string> args{Hijo()};
  args.insert(args.end(), s.args.begin(), s.args.end());
  const Corrida c = Corre(args);
  ASSERT_EQ(c.r, 0);
  EXPECT_TRUE(c.iniciado);
  EXPECT_EQ(c.codigo, s.codigo);
}

INSTANTIATE_TEST_SUITE_P(Ejecuta, Salidas,
                         ::testing::Values(Salida{{"sale", "0"}, 0}, Salida{{"sale", "1"}, 1},
                                           Salida{{"sale", "255"}, 255}, Salida{{"errores", "100", "9"}, 9},
#if defined(_WIN32)
                                           // Past 255: never read as success.
                                           Salida{{"sale", "256"}, 255}, Salida{{"sale", "4294967295"}, 255},
                                           Salida{{"sale", "3221225477"}, 139},  // access violation
                                           Salida{{"sale", "3221225786"}, 130}   // ended by Ctrl+C
#else
                                           Salida{{"senal"}, 128 + 15}
#endif
                                           ));

// ---- Standard error and input ----

TEST(Ejecuta, ErroresCortadosSinBloquearseConMegabytes) {
  const Corrida c = Corre({Hijo(), "errores", std::to_string(8 << 20), "7"}, -1, 1000);
  ASSERT_EQ(c.r, 0);
  EXPECT_EQ(c.codigo, 7);
  EXPECT_EQ(c.errores, std::string(1000, 'e'));
}

TEST(Ejecuta, ErroresEnterosBajoElLimite) {
  const Corrida c = Corre({Hijo(), "errores", "10", "0"}, -1, 1000);
  ASSERT_EQ(c.r, 0);
  EXPECT_EQ(c.errores, std::string(10, 'e'));
}

TEST(Ejecuta, SinErroresPedidosNoSeLeen) {
  // Their standard error goes to the null device: megabytes do not block.
  const Corrida c = Corre({Hijo(), "errores", std::to_string(4 << 20), "3"}, -1, 0, false);
  ASSERT_EQ(c.r, 0);
  EXPECT_EQ(c.codigo, 3);
}

TEST(Ejecuta, SinSilencioConLaSalidaYLosErroresPropios) {
  // The program's output and error are this process's own (a console, a
  // pipe or a file, whatever the test runs with).
  for (const bool conErrores : {true, false}) {
    const Corrida c = Corre({Hijo(), "sale", "4"}, -1, 100, conErrores, false);
    ASSERT_EQ(c.r, 0) << conErrores;
    EXPECT_EQ(c.codigo, 4) << conErrores;
  }
}

TEST(Ejecuta, EntradaDadaONula) {
  const std::string ruta = Carpeta() + "/entrada_so.txt";
  const std::string texto = "línea 1\r\nlínea 2\n";
  std::ofstream(ruta, std::ios::binary) << texto;
  const int fd = Abre(ruta.c_str(), kLectura);
  ASSERT_GE(fd, 0);
  const Corrida dada = Corre({Hijo(), "entrada"}, fd);
  EXPECT_EQ(dada.errores, texto);
  // The descriptor stays the caller's.
  EXPECT_EQ(Cierra(fd), 0);
  Borra(ruta.c_str());

  const Corrida nula = Corre({Hijo(), "entrada"});
  ASSERT_EQ(nula.r, 0);
  EXPECT_EQ(nula.codigo, 0);
  EXPECT_EQ(nula.errores, "");
}

#if defined(_WIN32)
// The program inherits its three standard handles alone: a handle of this
// process marked inheritable, here the write end of the pipe it reads,
// would keep its input from ever ending.
TEST(Ejecuta, HeredaSoloLosTresHandlesEstandar) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE lectura = nullptr, escritura = nullptr;
  ASSERT_TRUE(::CreatePipe(&lectura, &escritura, &sa, 0));
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(lectura), _O_RDONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  std::thread escribe([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the program has started
    DWORD n = 0;
    ::WriteFile(escritura, "hola", 4, &n, nullptr);
    ::CloseHandle(escritura);
  });
  const Corrida c = Corre({Hijo(), "entrada"}, fd);
  escribe.join();
  ::_close(fd);
  ASSERT_EQ(c.r, 0);
  EXPECT_EQ(c.errores, "hola");
}
#endif

// ---- What does not start ----

TEST(Ejecuta, LoQueNoArrancaDaSuErrno) {
  struct Caso {
    std::string ruta;
    int error;
  };
  const Caso casos[] = {{Carpeta() + "/" + NombreDePrograma("no_existe_so"), ENOENT},
                        {Carpeta() + "/no_hay_carpeta/" + NombreDePrograma("hijo_so"), ENOENT},
                        {Carpeta(), EACCES}};
  for (const Caso& caso : casos) {
    const Corrida c = Corre({caso.ruta, "sale", "0"});
    EXPECT_EQ(c.r, caso.error) << caso.ruta;
    EXPECT_FALSE(c.iniciado) << caso.ruta;
  }
}

#if defined(_WIN32)
TEST(Ejecuta, NoPasaPorElInterprete) {
  // A batch file would be run by the command interpreter, which splits the
  // line by rules of its own.
  const std::string ruta = Carpeta() + "/orden_so.bat";
  std::ofstream(ruta) << "@exit 0\r\n";
  for (const std::string& nombre : {ruta, Carpeta() + "/ORDEN_SO.BAT", ruta + ". ."}) {
    const Corrida c = Corre({nombre, "&", "echo"});
    EXPECT_EQ(c.r, ENOEXEC) << nombre;
    EXPECT_FALSE(c.iniciado) << nombre;
  }
  Borra(ruta.c_str());
}
#endif

// ---- Libraries ----

TEST(Biblioteca, CargaYSimbolo) {
  std::string error;
  void* b = CargaBiblioteca(Carpeta() + "/" + NombreDeBiblioteca("biblioteca_so"), error);
  ASSERT_NE(b, nullptr) << error;
  using Suma = int (*)(int, int);
  const auto suma = reinterpret_cast<Suma>(SimboloDe(b, "SumaDePrueba"));
  ASSERT_NE(suma, nullptr);
  EXPECT_EQ(suma(2, 3), 5);
  EXPECT_EQ(SimboloDe(b, "NoExiste"), nullptr);
  DescargaBiblioteca(b);
}

TEST(Biblioteca, LaQueFaltaDiceElPorque) {
  std::string error;
  EXPECT_EQ(CargaBiblioteca(Carpeta() + "/" + NombreDeBiblioteca("no_existe_so"), error), nullptr);
  EXPECT_FALSE(error.empty());
  // A file that is no library.
  const std::string ruta = Carpeta() + "/" + NombreDeBiblioteca("no_es_biblioteca_so");
  std::ofstream(ruta) << "nada";
  error.clear();
  EXPECT_EQ(CargaBiblioteca(ruta, error), nullptr);
  EXPECT_FALSE(error.empty());
  Borra(ruta.c_str());
}

// ---- SIGPIPE ----

TEST(Sigpipe, EscribirSinLectorFallaYNoTermina) {
  int extremos[2];
  ASSERT_EQ(Tuberia(extremos), 0);
  Cierra(extremos[0]);
  std::FILE* f = FlujoSinSigpipe(extremos[1], 4096);
  ASSERT_NE(f, nullptr);
  const std::string datos(10000, 'x');
  const bool escrito = std::fwrite(datos.data(), 1, datos.size(), f) == datos.size() && std::fflush(f) == 0;
  const int error = errno;
  EXPECT_FALSE(escrito);
#if defined(_WIN32)
  // The C runtime turns the system's ERROR_NO_DATA into EINVAL.
  EXPECT_TRUE(error == EPIPE || error == EINVAL) << error;
#else
  EXPECT_EQ(error, EPIPE);
#endif
  std::fclose(f);
}

// ---- Being told to stop ----

#if defined(_WIN32)
std::atomic<int> gNotada{0};
void Nota(int senal) { gNotada.store(senal); }

TEST(Parada, CtrlCYCtrlBreakSonInterrupcion) {
  const HANDLE evento = static_cast<HANDLE>(win::EventoDeParada());
  // With `reinicia` a wait goes on: the event is not set.
  InstalaParada(Nota, true);
  EXPECT_TRUE(win::ManejadorDeConsola(CTRL_BREAK_EVENT));
  EXPECT_EQ(gNotada.load(), kSenalInterrupcion);
  EXPECT_EQ(::WaitForSingleObject(evento, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  gNotada.store(0);
  InstalaParada(Nota, false);
  EXPECT_TRUE(win::ManejadorDeConsola(CTRL_C_EVENT));
  EXPECT_EQ(gNotada.load(), kSenalInterrupcion);
  EXPECT_EQ(::WaitForSingleObject(evento, 0), WAIT_OBJECT_0);
  // An event it does not know is left to the next handler.
  gNotada.store(0);
  EXPECT_FALSE(win::ManejadorDeConsola(99));
  EXPECT_EQ(gNotada.load(), 0);
}

TEST(Parada, CierreEsperaAQueElProgramaTermine) {
  const Corrida c = Corre({Hijo(), "cierre"});
  ASSERT_EQ(c.r, 0);
  EXPECT_EQ(c.codigo, 128 + kSenalTerminacion);
  EXPECT_EQ(c.errores, "espera evento");
}
#endif

// ---- The process ----

TEST(Proceso, RutaDelEjecutable) {
  const std::string yo = RutaDelEjecutable();
  const std::string nombre = NombreDePrograma("test_procesos_so");
  ASSERT_GT(yo.size(), nombre.size());
  EXPECT_EQ(yo.substr(yo.size() - nombre.size() - 1), "/" + nombre);
  EXPECT_EQ(yo.find('\\'), std::string::npos);
  Ficha f;
  ASSERT_EQ(FichaEn(yo.c_str(), f, true), 0);
  EXPECT_EQ(f.tipo, Tipo::kArchivo);
}

TEST(Proceso, NoEsTerminalUnArchivo) {
  const std::string ruta = Carpeta() + "/terminal_so.txt";
  const int fd = Abre(ruta.c_str(), kEscritura | kCrea | kTrunca, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(EsTerminal(fd));
  EXPECT_EQ(AnchoTerminal(fd), 0);
  Cierra(fd);
  Borra(ruta.c_str());
#if defined(_WIN32)
  // The null device is a character device, yet no console.
  const int nulo = Abre("NUL", kEscritura);
  ASSERT_GE(nulo, 0);
  EXPECT_FALSE(EsTerminal(nulo));
  EXPECT_EQ(AnchoTerminal(nulo), 0);
  Cierra(nulo);
#endif
}

TEST(Proceso, BytesAleatorios) {
  std::set<std::string> vistos;
  for (int i = 0; i < 4; ++i) {
    std::string b(32, '\0');
    BytesAleatorios(b.data(), b.size());
    EXPECT_NE(b, std::string(32, '\0'));
    vistos.insert(b);
  }
  EXPECT_EQ(vistos.size(), 4u);
  std::string grande(1 << 20, '\0');
  BytesAleatorios(grande.data(), grande.size());
  EXPECT_NE(grande.substr(grande.size() - 64), std::string(64, '\0'));
}

TEST(Proceso, NombreDeUsuario) {
  const std::string usuario = NombreDeUsuario();
  EXPECT_FALSE(usuario.empty());
#if defined(_WIN32)
  if (const char* u = std::getenv("USERNAME")) {
    EXPECT_EQ(usuario, u);
  }
#endif
}

// ---- Local time ----

// A zone five hours west of UTC with summer time (the rules both C
// libraries assume without any: summer in July, none in January).
void ZonaDePrueba() {
#if defined(_WIN32)
  _putenv_s("TZ", "ZEV5ZEW");
  _tzset();
#else
  setenv("TZ", "ZEV5ZEW", 1);
  tzset();
#endif
}

TEST(HoraLocal, DesfaseYHoraConVerano) {
  ZonaDePrueba();
  struct Caso {
    std::time_t t;  // UTC
    long desfase;
    int hora, mes;
  };
  const Caso casos[] = {
      {1705320000, -5 * 3600, 7, 0},  // 2024-01-15 12:00 UTC
      {1721044800, -4 * 3600, 8, 6},  // 2024-07-15 12:00 UTC
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(DesfaseLocal(c.t), c.desfase) << c.t;
    std::tm local{};
    ASSERT_TRUE(HoraLocal(c.t, local));
    EXPECT_EQ(local.tm_hour, c.hora) << c.t;
    EXPECT_EQ(local.tm_mon, c.mes) << c.t;
    EXPECT_EQ(local.tm_mday, 15) << c.t;
  }
}

}  // namespace
}  // namespace zev::so
