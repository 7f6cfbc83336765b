# shellcheck shell=bash
# Wine for the Windows build's programs; sourced by the scripts of this folder.
#
#   . scripts/windows/wine.sh
#   zev_wine_prepara <build folder> <dependency cache>   # exports, prefix, server
#   wine prog.exe ...                                    # or ctest
#   zev_wine_termina                                     # in the caller's exit trap
#
# The prefix is the build's own (<build folder>/wine), made once. The server
# stays up between programs (each start otherwise costs seconds).

zev_wine_prepara() {
  local build=$1 deps=$2 gcc_dir d camino=""
  [ -d "$deps" ] || { echo "wine: no dependency cache $deps" >&2; return 1; }
  mkdir -p "$build"
  export WINEPREFIX
  WINEPREFIX=$(cd "$build" && pwd)/wine
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No dialogs offering Mono or Gecko.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine passes no QT_* variable to a Windows program: WINEQT_* arrive as QT_*.
  export WINEQT_QPA_PLATFORM=offscreen
  export WINEQT_FORCE_STDERR_LOGGING=1

  # The DLLs the programs load: the MinGW runtime, zlib, libzip, Qt.
  gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
  for d in "$gcc_dir" /usr/x86_64-w64-mingw32/lib "$deps/libzip/bin" "$deps/qt6/bin"; do
    camino+="${camino:+;}Z:${d//\//\\}"
  done
  export WINEPATH=$camino

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    (
      flock 8
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: making the prefix $WINEPREFIX" >&2
        wineboot -i >&2
        wineserver -w
      fi
    ) 8>"$WINEPREFIX.cerrojo"
  fi
  # Wine's own fonts (fonts-wine) in the prefix's font folder, where Qt looks
  # for the system's fonts: without them it falls back to a font whose lines
  # are too tall for a line edit, which then shows no text.
  local f
  for f in /usr/share/wine/fonts/*.ttf; do
    [ -f "$f" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/${f##*/}" ] &&
      cp "$f" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  wineserver -p || { echo "wine: wineserver -p failed" >&2; return 1; }
  # The prefix's services start with the first program and stay while the
  # server stays: started here, they hold no caller's pipe open (a program's
  # output read through a pipe would otherwise never end).
  wine cmd /c exit </dev/null >/dev/null 2>&1 ||
    { echo "wine: the prefix $WINEPREFIX starts no program" >&2; return 1; }
}

zev_wine_termina() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
