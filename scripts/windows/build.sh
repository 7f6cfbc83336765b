#!/usr/bin/env bash
# Builds ZEV for 64-bit Windows on Debian 12, from the checkout, as root or
# with sudo:
#   bash scripts/windows/build.sh [cmake options, e.g. -DZEV_TESTS=ON]
# Installs what it needs from Debian, builds the dependencies from Debian's
# source packages (scripts/windows/deps.sh, cached), cross-builds into
# build-windows/, whose bin/ is the Windows program directory, checks that
# every DLL the programs load is there or is the system's, and builds the
# installer build-windows/ZEV-<version>-instalador.exe.
set -euo pipefail
cd "$(dirname "$0")/../.."

dice() { echo "build: $*" >&2; }
falla() {
  dice "$*"
  exit 1
}

salida=build-windows
triplete=x86_64-w64-mingw32

# --- Packages -----------------------------------------------------------------
# The native build's (packparams runs on this machine to pack the parameter
# sets), then the cross compiler, Wine, NSIS and the dependency cache.
bash scripts/deps.sh >&2
deps=$(bash scripts/windows/deps.sh)

# Qt's Spanish texts, when Debian has them for the Qt built for Windows (the
# host tools' version, which deps.sh keeps equal to it).
aguas_arriba() { sed -E 's/^[0-9]+://; s/-[^-]*$//; s/[+~].*$//'; }
qt=$(dpkg-query -W -f='${source:Version}' qt6-base-dev | aguas_arriba)
qt_es=""
traducciones=$(apt-cache policy qt6-translations-l10n 2>/dev/null | awk '/Candidate:/ { print $2 }')
if [ -n "$traducciones" ] && [ "$traducciones" != "(none)" ] &&
  [ "$(aguas_arriba <<<"$traducciones")" = "$qt" ]; then
  if ! dpkg-query -W -f='${Status}' qt6-translations-l10n 2>/dev/null | grep -q "ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    dice "installing qt6-translations-l10n"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 \
      --no-install-recommends qt6-translations-l10n >&2
  fi
  instaladas=$(dpkg-query -W -f='${Version}' qt6-translations-l10n | aguas_arriba)
  if [ "$instaladas" = "$qt" ] && [ -f /usr/share/qt6/translations/qtbase_es.qm ]; then
    qt_es=/usr/share/qt6/translations/qtbase_es.qm
  fi
fi
[ -n "$qt_es" ] ||
  dice "no Spanish texts of Qt $qt in Debian: the message boxes keep the captions the program gives them"

# --- The build ----------------------------------------------------------------
cmake -S . -B "$salida" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DZEV_WINDEPS="$deps" \
  -DCMAKE_BUILD_TYPE=Release -DZEV_TESTS=OFF -DZEV_QT_ES="$qt_es" "$@"
cmake --build "$salida"

# --- Every DLL a program loads: in the program directory or the system's ------
# The system's: Windows' own DLLs, which no program ships.
declare -A sistema=()
for dll in advapi32 authz bcrypt comctl32 comdlg32 crypt32 d2d1 d3d9 d3d11 d3d12 dwmapi dwrite dxgi gdi32 imm32 \
  kernel32 mpr msvcrt netapi32 ntdll ole32 oleaut32 rpcrt4 secur32 setupapi shcore shell32 shlwapi user32 userenv \
  uxtheme version winmm ws2_32 wtsapi32; do
  sistema[$dll.dll]=1
done
bin=$salida/bin
lista=$salida/instalador/archivos.txt
[ -f "$lista" ] || falla "$lista is missing"
declare -A presentes=()
while read -r archivo; do
  [ -n "$archivo" ] || continue
  [ -f "$bin/$archivo" ] || falla "$bin/$archivo was not built"
  [[ "$archivo" == */* ]] || presentes[${archivo,,}]=1
done <"$lista"
faltan=0
while read -r archivo; do
  case "${archivo,,}" in *.exe | *.dll) ;; *) continue ;; esac
  while read -r dll; do
    dll=${dll,,}
    [ -z "${presentes[$dll]:-}" ] || continue
    [[ -n "${sistema[$dll]:-}" || "$dll" == api-ms-win-* ]] && continue
    dice "$archivo loads $dll, which is neither in $bin nor a system DLL"
    faltan=1
  done < <($triplete-objdump -p "$bin/$archivo" | awk '/DLL Name:/ { print $3 }')
done <"$lista"
((faltan == 0)) || falla "the program directory is incomplete"
dice "every DLL the programs load is in $bin or the system's"

# --- The installer ------------------------------------------------------------
cmake --build "$salida" --target zev_instalador
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$salida/CMakeCache.txt")
instalador=$salida/ZEV-$version-instalador.exe
[ -f "$instalador" ] || falla "$instalador was not built"
dice "program directory: $bin"
dice "installer: $instalador"
