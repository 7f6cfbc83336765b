// The seam on Windows: what the system tells of the running process and its
// user.
// clang-format off
#include <windows.h>  // first: the other Windows headers need its types
// clang-format on
#include <bcrypt.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/so/sistema.h"
#include "platform/so/windows_texto.h"

namespace zev::so {

namespace {

// A path the system gave as the program writes paths: Windows-1252, "/"
// between its parts, without "\\?\". Where a character has no Windows-1252
// form, the short name the volume keeps for it; empty when it keeps none.
std::string RutaDelSistema(std::wstring w) {
  bool exacto = true;
  std::string r = win::Estrecho(w, &exacto);
  if (!exacto) {
    std::wstring corta(w.size() + 1, L'\0');
    const DWORD n = ::GetShortPathNameW(w.c_str(), corta.data(), static_cast<DWORD>(corta.size()));
    if (n == 0 || n >= corta.size()) return {};
    corta.resize(n);
    r = win::Estrecho(corta, &exacto);
    if (!exacto) return {};
  }
  if (r.rfind(R"(\\?\UNC\)", 0) == 0)
    r = R"(\\)" + r.substr(8);
  else if (r.rfind(R"(\\?\)", 0) == 0)
    r.erase(0, 4);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

// The handle under a descriptor, or null.
HANDLE DeDescriptor(int fd) {
  const intptr_t h = ::_get_osfhandle(fd);
  return h == -1 || h == -2 ? nullptr : reinterpret_cast<HANDLE>(h);
}

}  // namespace

// ---- The process ----

std::string RutaDelEjecutable() {
  std::wstring w(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, w.data(), static_cast<DWORD>(w.size()));
    if (n == 0) return {};
    if (n < w.size()) {
      w.resize(n);
      return RutaDelSistema(w);
    }
    if (w.size() >= 32768) return {};
    w.resize(w.size() * 2);  // cut: a longer path
  }
}

uint64_t IdProceso() { return ::GetCurrentProcessId(); }

// The C runtime allocates from the process heap, which maps large blocks on
// their own and gives back free pages by itself: nothing to set.
void MemoriaDevueltaAlLiberar() {}

// ---- Terminal ----

bool EsTerminal(int fd) {
  const HANDLE h = DeDescriptor(fd);
  DWORD modo = 0;
  return h != nullptr && ::GetConsoleMode(h, &modo) != 0;
}

int AnchoTerminal(int fd) {
  const HANDLE h = DeDescriptor(fd);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (h == nullptr || !::GetConsoleScreenBufferInfo(h, &info)) return 0;
  return std::max(0, info.srWindow.Right - info.srWindow.Left + 1);
}

// ---- Randomness, time, user ----

void BytesAleatorios(void* destino, size_t n) {
  auto* p = static_cast<unsigned char*>(destino);
  while (n > 0) {
    const ULONG parte = static_cast<ULONG>(std::min<size_t>(n, ULONG_MAX));
    const NTSTATUS s = ::BCryptGenRandom(nullptr, p, parte, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (s < 0) throw std::system_error(EIO, std::generic_category(), "BCryptGenRandom");
    p += parte;
    n -= parte;
  }
}

bool HoraLocal(std::time_t t, std::tm& local) { return ::localtime_s(&local, &t) == 0; }

long DesfaseLocal(std::time_t t) {
  std::tm local{};
  if (::localtime_s(&local, &t) != 0) return 0;
  // The local fields read as UTC, less the moment itself.
  const std::time_t comoUtc = ::_mkgmtime(&local);
  return comoUtc == static_cast<std::time_t>(-1) ? 0 : static_cast<long>(comoUtc - t);
}

std::string NombreDeUsuario() {
  wchar_t nombre[257];  // UNLEN + 1
  DWORD n = 257;
  if (!::GetUserNameW(nombre, &n) || n == 0) return {};
  return win::Estrecho(std::wstring_view(nombre, n - 1));
}

}  // namespace zev::so
