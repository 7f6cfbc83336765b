// The desktop part of the seam on the system it was built for: the user
// locale's date items, the drives, the shell's "open", console text. Built
// with the seam alone (and the locale store over it), so that it runs under
// Wine before the rest does.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/locale.h"
#include "platform/so/archivos.h"
#include "platform/so/escritorio.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// The store's methods, not the system's macros of those names.
#undef GetLocaleInfo
#undef SetLocaleInfo

#include "platform/so/windows_texto.h"
#else
#include <unistd.h>
#endif

namespace zev::so {
namespace {

// A pipe of the C runtime's descriptors; closes what is still open.
struct Tubo {
  Tubo() {
#ifdef _WIN32
    EXPECT_EQ(::_pipe(fd, 1 << 16, _O_BINARY), 0);
#else
    EXPECT_EQ(::pipe(fd), 0);
#endif
  }
  ~Tubo() {
    CierraLectura();
    CierraEscritura();
  }
  void CierraLectura() { Cierra(fd[0]); }
  void CierraEscritura() { Cierra(fd[1]); }
  // Everything until the writing end is closed.
  std::string LeeTodo() {
    std::string texto;
    char buf[4096];
    for (;;) {
#ifdef _WIN32
      const int n = ::_read(fd[0], buf, sizeof buf);
#else
      const auto n = ::read(fd[0], buf, sizeof buf);
#endif
      if (n <= 0) return texto;
      texto.append(buf, static_cast<size_t>(n));
    }
  }
  static void Cierra(int& f) {
    if (f < 0) return;
#ifdef _WIN32
    ::_close(f);
#else
    ::close(f);
#endif
    f = -1;
  }
  int fd[2] = {-1, -1};
};

TEST(TextoDeConsola, UnTuboRecibeLosBytesTalCual) {
  // UTF-8 ("ñ", "€", a character outside the BMP), line ends, the progress
  // line's erase, and a text larger than a pipe's buffer.
  const std::string casos[] = {
      "zev-lote: a\xC3\xB1o \xE2\x82\xAC \xF0\x9F\x98\x80\n",
      "\rArchivo 1 de 3 (0%): x.txt\x1b[K",
      "uno\r\ndos\n",
      std::string(300000, 'a') + "\xC3\xB1\n",
  };
  for (const std::string& texto : casos) {
    SCOPED_TRACE(texto.substr(0, 40));
    Tubo t;
    std::string leido;
    std::thread lector([&] { leido = t.LeeTodo(); });
    EXPECT_TRUE(EscribeTexto(t.fd[1], texto));
    EXPECT_TRUE(TerminalBorraLinea(t.fd[1]));  // no console: the bytes go as they are
    t.CierraEscritura();
    lector.join();
    EXPECT_EQ(leido, texto);
  }
}

TEST(TextoDeConsola, FallosConSuErrno) {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);  // the caller holds it back (RetieneSigpipe)
#endif
  Tubo t;
  t.CierraLectura();
  errno = 0;
  EXPECT_FALSE(EscribeTexto(t.fd[1], "x\n"));
  EXPECT_EQ(errno, EPIPE);
  errno = 0;
  EXPECT_FALSE(EscribeTexto(-1, "x"));
  EXPECT_EQ(errno, EBADF);
  EXPECT_TRUE(EscribeTexto(t.fd[1], ""));  // nothing to write
}

TEST(Unidades, CadaUnaUnaVezConSuTipo) {
  const std::vector<Unidad> u = Unidades();
  ASSERT_FALSE(u.empty());
#ifdef _WIN32
  // Every drive letter, "X:\", in order; the system drive among them, fixed.
  char sistema[MAX_PATH] = {};
  ASSERT_GT(::GetWindowsDirectoryA(sistema, MAX_PATH), 2u);
  bool hallada = false;
  for (size_t i = 0; i < u.size(); ++i) {
    SCOPED_TRACE(u[i].ruta);
    ASSERT_EQ(u[i].ruta.size(), 3u);
    EXPECT_TRUE(u[i].ruta[0] >= 'A' && u[i].ruta[0] <= 'Z');
    EXPECT_EQ(u[i].ruta.substr(1), ":\\");
    if (i > 0) {
      EXPECT_LT(u[i - 1].ruta, u[i].ruta);
    }
    if (u[i].ruta[0] == sistema[0]) {
      hallada = true;
      EXPECT_EQ(u[i].tipo, TipoUnidad::kFija);
    }
  }
  EXPECT_TRUE(hallada);
#else
  // The root first and fixed, then mount points, removable.
  EXPECT_EQ(u.front().ruta, "/");
  EXPECT_EQ(u.front().tipo, TipoUnidad::kFija);
  for (size_t i = 1; i < u.size(); ++i) {
    SCOPED_TRACE(u[i].ruta);
    EXPECT_EQ(u[i].tipo, TipoUnidad::kExtraible);
    EXPECT_TRUE(u[i].ruta.rfind("/media/", 0) == 0 || u[i].ruta.rfind("/run/media/", 0) == 0 ||
                u[i].ruta.rfind("/mnt/", 0) == 0);
  }
#endif
}

TEST(Shell, LoQueNoExisteNoSeAbre) {
#ifdef _WIN32
  EXPECT_EQ(AbreConAsociado("C:\\no-existe-zev\\nada\\GuiaZEV.html"), ENOENT);
#else
  // The toolkit opens on POSIX: the seam has no call of its own.
  EXPECT_EQ(AbreConAsociado("/no-existe-zev/GuiaZEV.html"), ENOSYS);
#endif
  EXPECT_NE(AbreConAsociado(""), 0);
}

#ifdef _WIN32

// A drive without its medium (an empty card reader) fails with
// ERROR_NOT_READY, which the program shows as error 71 through ENOMEDIUM.
// Wine has no such drive to show it: the documented code stands in.
TEST(Unidades, UnaSinMedioEsEnomedium) {
  EXPECT_EQ(win::ErrnoDe(ERROR_NOT_READY), ENOMEDIUM);
  EXPECT_EQ(win::ErrnoDe(ERROR_WRITE_PROTECT), EROFS);    // 70
  EXPECT_EQ(win::ErrnoDe(ERROR_PATH_NOT_FOUND), ENOENT);  // 76 for a folder
}

// Reads an item of the user's locale.
std::string Lee(int item) {
  std::string v = "sin leer";
  EXPECT_TRUE(LeeDatoLocale(LocaleDelUsuario(), item, v)) << item;
  return v;
}

// Puts the user's date items back as they were, whatever the test did.
class LocaleGuardado : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HayLocaleDelUsuario());
    separador_ = Lee(kSeparadorFecha);
    formato_ = Lee(kFormatoFechaCorta);
  }
  void TearDown() override {
    EscribeDatoLocale(LocaleDelUsuario(), kSeparadorFecha, separador_);
    EscribeDatoLocale(LocaleDelUsuario(), kFormatoFechaCorta, formato_);
  }
  std::string separador_, formato_;
};

TEST_F(LocaleGuardado, LeeFuerzaYDevuelveLaFechaCorta) {
  const int32_t lcid = LocaleDelUsuario();
  ASSERT_NE(lcid, 0);
  // A day-first user, as the sign-in finds one.
  ASSERT_TRUE(EscribeDatoLocale(lcid, kSeparadorFecha, "-"));
  ASSERT_TRUE(EscribeDatoLocale(lcid, kFormatoFechaCorta, "dd-MM-yyyy"));
  EXPECT_EQ(Lee(kSeparadorFecha), "-");
  EXPECT_EQ(Lee(kFormatoFechaCorta), "dd-MM-yyyy");
  // Forced, then the saved format back (the separator stays).
  ASSERT_TRUE(EscribeDatoLocale(lcid, kSeparadorFecha, "/"));
  ASSERT_TRUE(EscribeDatoLocale(lcid, kFormatoFechaCorta, "MM/dd/yyyy"));
  EXPECT_EQ(Lee(kSeparadorFecha), "/");
  EXPECT_EQ(Lee(kFormatoFechaCorta), "MM/dd/yyyy");
  // (The system takes the separator from a format it is given, as Windows
  // does: "-" again here; the sign-in never reads it after this.)
  ASSERT_TRUE(EscribeDatoLocale(lcid, kFormatoFechaCorta, "dd-MM-yyyy"));
  EXPECT_EQ(Lee(kFormatoFechaCorta), "dd-MM-yyyy");
}

// A format with a character CP1252 lacks cannot be read: saved as '?' and
// written back at exit, it would spoil the user's own.
TEST_F(LocaleGuardado, UnFormatoFueraDeCp1252NoSeLee) {
  ASSERT_TRUE(::SetLocaleInfoW(LocaleDelUsuario(), LOCALE_SSHORTDATE, L"dd\u0434MM\u0434yyyy"));
  std::string v = "intacto";
  errno = 0;
  EXPECT_FALSE(LeeDatoLocale(LocaleDelUsuario(), kFormatoFechaCorta, v));
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_EQ(v, "intacto");
  ASSERT_TRUE(EscribeDatoLocale(LocaleDelUsuario(), kFormatoFechaCorta, "dd\xF1MM\xF1yyyy"));  // CP1252 "ñ"
  EXPECT_EQ(Lee(kFormatoFechaCorta), "dd\xF1MM\xF1yyyy");
}

TEST_F(LocaleGuardado, LosFallosNoTocanElValor) {
  std::string v = "intacto";
  EXPECT_FALSE(LeeDatoLocale(LocaleDelUsuario(), 0x7fff, v));  // no such item
  EXPECT_EQ(v, "intacto");
  EXPECT_FALSE(EscribeDatoLocale(LocaleDelUsuario(), kFormatoFechaCorta, std::string("MM\0dd", 5)));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(Lee(kFormatoFechaCorta), formato_);
}

// The program's store made for the user reads and writes the system's
// settings: what the sign-in forces, every program of the user sees, and
// the exit gives the saved format back.
TEST_F(LocaleGuardado, ElAlmacenDelUsuarioVaAlSistema) {
  AlmacenLocale u{AlmacenLocale::DelUsuario{}};
  const int32_t lcid = u.GetUserDefaultLCID();
  EXPECT_EQ(lcid, LocaleDelUsuario());
  EXPECT_TRUE(u.SetLocaleInfo(lcid, LOCALE_SDATE, "/"));
  EXPECT_TRUE(u.SetLocaleInfo(lcid, LOCALE_SSHORTDATE, "MM/dd/yyyy"));
  EXPECT_EQ(Lee(kFormatoFechaCorta), "MM/dd/yyyy");  // the system's, not a copy
  std::string v;
  EXPECT_TRUE(AlmacenLocale{AlmacenLocale::DelUsuario{}}.GetLocaleInfo(lcid, LOCALE_SSHORTDATE, v));
  EXPECT_EQ(v, "MM/dd/yyyy");
  EXPECT_FALSE(u.SetLocaleInfo(lcid, 0x1001, "x"));  // only the two date items
  EXPECT_TRUE(u.SetLocaleInfo(lcid, LOCALE_SSHORTDATE, formato_));
  EXPECT_EQ(Lee(kFormatoFechaCorta), formato_);
}

// The console the test runs in: what the writer puts there is read back
// from the screen buffer, as characters. Wine gives a console only to a
// program started from a terminal ("script -q -c 'wine ...'"): elsewhere
// (output redirected, as under ctest) the test is skipped.
TEST(TextoDeConsola, UnaConsolaMuestraLosCaracteres) {
  const HANDLE h = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD modo = 0;
  if (h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &modo)) {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    GTEST_SKIP() << "no console here (output redirected): run the test from a terminal";
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  // A code page that is not UTF-8: the characters must come through anyway.
  const UINT paginaAntes = ::GetConsoleOutputCP();
  ::SetConsoleOutputCP(850);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(h, &info));
  const COORD inicio{0, info.dwCursorPosition.Y};
  ::SetConsoleCursorPosition(h, inicio);
  EXPECT_TRUE(EscribeTexto(fd, "a\xC3\xB1o \xE2\x82\xAC \xC3\x93"));
  wchar_t leido[16] = {};
  DWORD n = 0;
  EXPECT_TRUE(::ReadConsoleOutputCharacterW(h, leido, 7, inicio, &n));
  EXPECT_EQ(std::wstring(leido, n), L"a\u00f1o \u20ac \u00d3");
  // The erase sequence, when the console takes it, is turned on for it.
  if (TerminalBorraLinea(fd)) {
    EXPECT_TRUE(::GetConsoleMode(h, &modo));
    EXPECT_NE(modo & 0x0004, 0u);  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
  }
  EscribeTexto(fd, "\n");
  ::SetConsoleOutputCP(paginaAntes);
  ::_close(fd);
}

#else

TEST(Locale, ElSistemaNoLoGuarda) {
  // The program keeps the date items itself (platform/locale).
  EXPECT_FALSE(HayLocaleDelUsuario());
  std::string v = "intacto";
  EXPECT_FALSE(LeeDatoLocale(LocaleDelUsuario(), kFormatoFechaCorta, v));
  EXPECT_EQ(v, "intacto");
  EXPECT_FALSE(EscribeDatoLocale(LocaleDelUsuario(), kFormatoFechaCorta, "MM/dd/yyyy"));
}

#endif

}  // namespace
}  // namespace zev::so
