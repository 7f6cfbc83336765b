// The seam on Windows: programs started and waited for, shared libraries,
// SIGPIPE (which Windows does not have) and the console's stop events.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/so/procesos.h"
#include "platform/so/windows_texto.h"

namespace zev::so {

namespace win {

// The command line of `argumentos` as the C runtime and CommandLineToArgvW
// split it again: the first (the program's name, where backslashes are
// plain) in quotes; each later one bare when it has no blank, tab or quote
// and is not empty, else in quotes, a quote escaped with a backslash and the
// backslashes before a quote, or before the closing one, doubled. False when
// the name holds a quote, which no such line can carry (no file name does).
bool LineaDeOrdenes(const std::vector<std::string>& argumentos, std::wstring& linea) {
  linea.clear();
  for (size_t i = 0; i < argumentos.size(); ++i) {
    // As on POSIX, an argument ends at its first NUL.
    const std::wstring a = Ancho(argumentos[i].c_str());
    if (i > 0) linea += L' ';
    if (i == 0) {
      if (a.find(L'"') != std::wstring::npos) return false;
      linea += L'"';
      linea += a;
      linea += L'"';
      continue;
    }
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      linea += a;
      continue;
    }
    linea += L'"';
    size_t barras = 0;
    for (const wchar_t c : a) {
      if (c == L'\\') {
        ++barras;
        continue;
      }
      linea.append(c == L'"' ? 2 * barras + 1 : barras, L'\\');
      barras = 0;
      linea += c;
    }
    linea.append(2 * barras, L'\\');
    linea += L'"';
  }
  return true;
}

// The exit code of a process as 0-255: itself when it fits; an exception's
// status as the POSIX signal for the same fault would give (128 + n): an
// access violation 139, an illegal instruction 132, a division by zero 136,
// a fail-fast (abort) 134, the end Ctrl+C gives 130; anything else past
// 255 (a status ExitProcess or TerminateProcess gave) 255, never 0.
int CodigoDeSalida(unsigned long codigo) {
  if (codigo <= 255) return static_cast<int>(codigo);
  switch (codigo) {
    case 0xC0000005UL:  // access violation
    case 0xC0000006UL:  // in-page error
    case 0xC00000FDUL:  // stack overflow
      return 128 + 11;
    case 0xC000001DUL:  // illegal instruction
    case 0xC0000096UL:  // privileged instruction
      return 128 + 4;
    case 0xC0000094UL:  // integer division by zero
    case 0xC000008EUL:  // float division by zero
    case 0xC0000090UL:  // float invalid operation
      return 128 + 8;
    case 0xC0000409UL:  // fail fast (abort, a stack buffer overrun)
      return 128 + 6;
    case 0xC000013AUL:  // ended by Ctrl+C
      return 128 + kSenalInterrupcion;
    default:
      return 255;
  }
}

}  // namespace win

namespace {

// Closes a handle when it goes.
struct Asa {
  HANDLE h = nullptr;
  Asa() = default;
  explicit Asa(HANDLE x) : h(x) {}
  ~Asa() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  Asa(const Asa&) = delete;
  Asa& operator=(const Asa&) = delete;
};

// An inheritable copy of `h` in *copia; 0 or the errno.
int Heredable(HANDLE h, Asa& copia) {
  if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copia.h, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    copia.h = nullptr;
    return win::ErrnoDe(::GetLastError());
  }
  return 0;
}

// The null device, inheritable, for reading or writing; 0 or the errno.
int Nulo(bool escritura, Asa& nulo) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  const HANDLE h = ::CreateFileW(L"NUL", escritura ? GENERIC_WRITE : GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::ErrnoDe(::GetLastError());
  nulo.h = h;
  return 0;
}

// The handle under a descriptor of this process, or null when it has none
// (closed, or a program without a console).
HANDLE DeDescriptor(int fd) {
  const intptr_t h = ::_get_osfhandle(fd);
  return h == -1 || h == -2 ? nullptr : reinterpret_cast<HANDLE>(h);
}

// An inheritable copy of this process's descriptor `fd` for a child's
// standard output or error, the null device where it has none.
int Propio(int fd, Asa& copia) {
  const HANDLE h = DeDescriptor(fd);
  return h != nullptr ? Heredable(h, copia) : Nulo(true, copia);
}

// A program that Windows would start through the command interpreter, whose
// parsing of the line is not the one built here.
bool PorElInterprete(std::wstring_view ruta) {
  // Windows drops a name's trailing dots and blanks.
  while (!ruta.empty() && (ruta.back() == L'.' || ruta.back() == L' ')) ruta.remove_suffix(1);
  if (ruta.size() < 4) return false;
  std::wstring ext(ruta.substr(ruta.size() - 4));
  for (wchar_t& c : ext)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return ext == L".bat" || ext == L".cmd";
}

// Releases an attribute list whatever happens.
struct ListaAtributos {
  std::vector<char> memoria;
  LPPROC_THREAD_ATTRIBUTE_LIST lista = nullptr;
  ~ListaAtributos() {
    if (lista != nullptr) ::DeleteProcThreadAttributeList(lista);
  }
};

// The longest command line CreateProcessW takes, its NUL included.
constexpr size_t kMaxLinea = 32767;

}  // namespace

int Ejecuta(const std::vector<std::string>& argumentos, bool silencio, int entrada, std::string* errores,
            size_t maxErrores, int& codigo, bool& iniciado) {
  iniciado = false;
  const std::string& programa = argumentos[0];
  const std::wstring ruta = win::RutaAncha(programa.c_str());
  if (PorElInterprete(ruta)) return ENOEXEC;
  std::wstring linea;
  if (!win::LineaDeOrdenes(argumentos, linea)) return EINVAL;
  if (linea.size() >= kMaxLinea) return E2BIG;

  // The three standard handles, the only ones the program inherits.
  Asa in, out, err, lectura;
  int e = 0;
  if (entrada >= 0) {
    const HANDLE h = DeDescriptor(entrada);
    e = h != nullptr ? Heredable(h, in) : EBADF;
  } else {
    e = Nulo(false, in);
  }
  if (e == 0) e = silencio ? Nulo(true, out) : Propio(1, out);
  if (e == 0 && errores != nullptr) {
    errores->clear();
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!::CreatePipe(&lectura.h, &err.h, &sa, 0) ||
        !::SetHandleInformation(lectura.h, HANDLE_FLAG_INHERIT, 0))
      e = win::ErrnoDe(::GetLastError());
  } else if (e == 0 && !silencio) {
    e = Propio(2, err);
  }
  if (e != 0) return e;
  const HANDLE error = err.h != nullptr ? err.h : out.h;  // silent: both to the null device

  ListaAtributos atributos;
  SIZE_T tam = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &tam);
  atributos.memoria.resize(tam);
  auto* lista = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(atributos.memoria.data());
  if (!::InitializeProcThreadAttributeList(lista, 1, 0, &tam)) return win::ErrnoDe(::GetLastError());
  atributos.lista = lista;
  // Each once; a console's handle before Windows 8 (a pseudo handle, its
  // low bits 3) cannot stand in the list, and the console passes it on.
  HANDLE heredados[3];
  size_t n = 0;
  for (const HANDLE h : {in.h, out.h, error}) {
    const bool visto = n > 0 && heredados[n - 1] == h;
    if (!visto && (reinterpret_cast<uintptr_t>(h) & 3) != 3) heredados[n++] = h;
  }
  if (n > 0 && !::UpdateProcThreadAttribute(lista, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, heredados,
                                            n * sizeof(HANDLE), nullptr, nullptr))
    return win::ErrnoDe(::GetLastError());

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in.h;
  si.StartupInfo.hStdOutput = out.h;
  si.StartupInfo.hStdError = error;
  si.lpAttributeList = lista;
  // A program with no console of its own (the window) starts a console
  // program without opening one.
  const DWORD banderas =
      EXTENDED_STARTUPINFO_PRESENT | (::GetConsoleWindow() == nullptr ? CREATE_NO_WINDOW : 0);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(ruta.c_str(), linea.data(), nullptr, nullptr, n > 0, banderas, nullptr, nullptr,
                        &si.StartupInfo, &pi)) {
    const DWORD w = ::GetLastError();
    if (w == ERROR_BAD_EXE_FORMAT || w == ERROR_EXE_MACHINE_TYPE_MISMATCH || w == ERROR_BAD_FORMAT)
      return ENOEXEC;
    // A folder is refused (Windows says so; Wine gives another error).
    const DWORD atributos = ::GetFileAttributesW(ruta.c_str());
    if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0) return EACCES;
    return win::ErrnoDe(w);
  }
  iniciado = true;
  const Asa proceso(pi.hProcess), hilo(pi.hThread);
  // The program holds its copies now: the pipe ends when it (and whatever
  // it started with it) closes its standard error, and a writer into its
  // input finds no reader once it is gone.
  for (Asa* copia : {&in, &out, &err}) {
    if (copia->h != nullptr) ::CloseHandle(copia->h);
    copia->h = nullptr;
  }
  if (errores != nullptr) {
    char buf[4096];
    DWORD leidos = 0;
    while (::ReadFile(lectura.h, buf, sizeof buf, &leidos, nullptr)) {
      const size_t cabe = maxErrores - std::min(maxErrores, errores->size());
      errores->append(buf, std::min(cabe, static_cast<size_t>(leidos)));
    }
  }
  if (::WaitForSingleObject(pi.hProcess, INFINITE) != WAIT_OBJECT_0) return win::ErrnoDe(::GetLastError());
  DWORD salida = 0;
  if (!::GetExitCodeProcess(pi.hProcess, &salida)) return win::ErrnoDe(::GetLastError());
  codigo = win::CodigoDeSalida(salida);
  return 0;
}

std::string NombreDePrograma(const std::string& nombre) { return nombre + ".exe"; }

void FlujosEstandarBinarios() {
  for (std::FILE* f : {stdin, stdout, stderr}) ::_setmode(::_fileno(f), _O_BINARY);
}

std::vector<std::string> Argumentos(int argc, char** argv, int* sinForma) {
  if (sinForma != nullptr) *sinForma = -1;
  // The C runtime's argv went through the ANSI code page: taken again from
  // the wide command line.
  int n = 0;
  LPWSTR* ancho = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (ancho == nullptr)
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  std::vector<std::string> args;
  for (int i = 1; i < n; ++i) {
    bool exacto = true;
    args.push_back(win::Estrecho(ancho[i], &exacto));
    if (!exacto && sinForma != nullptr && *sinForma < 0) *sinForma = i - 1;
  }
  ::LocalFree(ancho);
  return args;
}

// ---- Shared libraries ----

std::string NombreDeBiblioteca(const std::string& nombre) { return nombre + ".dll"; }

void* CargaBiblioteca(const std::string& ruta, std::string& error) {
  // An absolute path: the library's own folder is where the libraries it
  // needs are searched first.
  const std::wstring ancha = win::RutaAncha(ruta.c_str());
  const HMODULE h = ::LoadLibraryExW(ancha.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (h == nullptr) {
    const DWORD w = ::GetLastError();
    wchar_t* texto = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        w, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
    std::wstring mensaje(texto != nullptr ? texto : L"", n);
    if (texto != nullptr) ::LocalFree(texto);
    while (!mensaje.empty() && (mensaje.back() == L'\n' || mensaje.back() == L'\r' ||
                                mensaje.back() == L' ' || mensaje.back() == L'.'))
      mensaje.pop_back();
    error = mensaje.empty() ? "error " + std::to_string(w) : win::Estrecho(mensaje);
  }
  return reinterpret_cast<void*>(h);
}

void* SimboloDe(void* biblioteca, const char* nombre) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(biblioteca), nombre));
}

void DescargaBiblioteca(void* biblioteca) { ::FreeLibrary(static_cast<HMODULE>(biblioteca)); }

// ---- SIGPIPE: none on Windows ----
// A write into a pipe whose reader is gone fails (ERROR_BROKEN_PIPE or
// ERROR_NO_DATA; EINVAL from the C runtime, EPIPE through
// ErrorDeEscritura) and ends no one.

RetieneSigpipe::RetieneSigpipe() = default;
RetieneSigpipe::~RetieneSigpipe() = default;
void BloqueaSigpipeEnHilo() {}
void TomaSigpipeDelHilo() {}

std::FILE* FlujoSinSigpipe(int fd, size_t buffer) {
  // Bytes as they are: the descriptor's mode decides, not the stream's.
  std::FILE* f = ::_setmode(fd, _O_BINARY) == -1 ? nullptr : ::_fdopen(fd, "wb");
  if (f == nullptr) {
    const int e = errno;
    ::_close(fd);
    errno = e;
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IOFBF, buffer);
  return f;
}

// ---- Being told to stop ----

namespace {

std::atomic<void (*)(int)> gNota{nullptr};
std::atomic<bool> gReinicia{false};

}  // namespace

namespace win {

// The console's control handler. It runs on a thread of its own. Ctrl+C
// and Ctrl+Break are an interrupt; a closed console, a logoff and a
// shutdown a request to end, after which Windows ends the process as soon
// as the handler returns: it then never returns, and the process ends when
// the program, having taken back what a stop takes back, ends itself (or
// when Windows' time for it runs out).
BOOL WINAPI ManejadorDeConsola(DWORD evento) {
  int senal = 0;
  switch (evento) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      senal = kSenalInterrupcion;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      senal = kSenalTerminacion;
      break;
    default:
      return FALSE;
  }
  void (*const nota)(int) = gNota.load();
  if (nota == nullptr) return FALSE;
  nota(senal);
  if (!gReinicia.load()) ::SetEvent(EventoDeParada());
  if (senal == kSenalTerminacion)
    for (;;) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace win

void InstalaParada(void (*nota)(int senal), bool reinicia) {
  gReinicia.store(reinicia);
  if (gNota.exchange(nota) != nullptr) return;
  // A program started with Ctrl+C ignored (a new process group) gets it
  // back.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(win::ManejadorDeConsola, TRUE);
}

}  // namespace zev::so
