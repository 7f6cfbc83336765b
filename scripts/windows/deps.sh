#!/usr/bin/env bash
# The Windows build's dependencies, on Debian 12: installs from Debian the cross
# compiler, Wine, NSIS and the host tools, then builds OpenSSL (static
# libcrypto), libzip (shared, zlib from libz-mingw-w64-dev), Berkeley DB
# (static), GoogleTest (static) and Qt (Core, Gui, Widgets, Test; shared) for
# x86_64-w64-mingw32 from Debian's source packages, and copies nlohmann json
# from the host package.
#
# The result is a cache folder keyed by the exact versions of those packages,
# of the cross compiler and of this recipe: ${ZEV_WINDOWS_CACHE:-~/.cache/zev-windows}/<key>/,
# one folder per library below it, clave.txt listing the key. An unchanged key
# builds nothing. A build is made in <key>.tmp and renamed when whole.
#
# Prints the cache folder on standard output (everything else goes to standard
# error). With --ruta it only prints the folder of the current key, and fails
# when that folder has not been built.
set -euo pipefail

# Raise when the way a library is built changes: the cache is built anew.
RECETA=1

solo_ruta=0
case "${1:-}" in
  --ruta) solo_ruta=1 ;;
  "") ;;
  *) echo "usage: $0 [--ruta]" >&2; exit 2 ;;
esac

repo=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
cache_raiz=${ZEV_WINDOWS_CACHE:-$HOME/.cache/zev-windows}
triplete=x86_64-w64-mingw32
hilos=$(nproc)
fuente_apt=/etc/apt/sources.list.d/zev-windows-fuentes
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_opc=(-q -o DPkg::Lock::Timeout=600)

dice() { echo "deps: $*" >&2; }
falla() { dice "$*"; exit 1; }

# --- Packages -----------------------------------------------------------------

paquetes=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
          wine64 wine fonts-wine nsis xvfb xauth x11-utils
          qt6-base-dev qt6-base-dev-tools nlohmann-json3-dev
          cmake ninja-build pkg-config make perl dpkg-dev)

instala_faltantes() {
  local faltan=() p
  for p in "${paquetes[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || faltan+=("$p")
  done
  ((${#faltan[@]})) || return 0
  dice "installing ${faltan[*]}"
  $sudo apt-get update "${apt_opc[@]}" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${apt_opc[@]}" --no-install-recommends \
    "${faltan[@]}" >&2
}

# --- The key ------------------------------------------------------------------

instalada() { dpkg-query -W -f='${Version}' "$1"; }
fuente_instalada() { dpkg-query -W -f='${source:Version}' "$1"; }

# "<binary package> <version of its source>" of each named package's candidate.
fuentes_candidatas() {
  apt-cache show --no-all-versions "$@" 2>/dev/null | awk '
    function sale() { if (p != "") print p, (s != "" ? s : v) }
    /^Package:/ { sale(); p = $2; v = ""; s = "" }
    /^Version:/ { v = $2 }
    /^Source:/ && $3 ~ /^\(/ { s = substr($3, 2, length($3) - 2) }
    END { sale() }' || true
}

# Source package, binary package that tells its version, cache folder.
bibliotecas=("openssl libssl-dev openssl"
             "libzip libzip-dev libzip"
             "db5.3 libdb5.3-dev db"
             "googletest googletest gtest"
             "qt6-base qt6-base-dev qt6")

# Fills version[<source package>], clave (the key's text) and final (its folder).
declare -A version
calcula_clave() {
  local b fuente binario carpeta v
  local -A candidata=()
  while read -r binario v; do candidata[$binario]=$v; done < <(
    fuentes_candidatas libssl-dev libzip-dev libdb5.3-dev googletest)
  for b in "${bibliotecas[@]}"; do
    read -r fuente binario carpeta <<<"$b"
    if [ "$fuente" = qt6-base ]; then
      # The host tools must be of the very version built for Windows.
      v=$(fuente_instalada qt6-base-dev)
      [ "$(fuente_instalada qt6-base-dev-tools)" = "$v" ] ||
        falla "qt6-base-dev and qt6-base-dev-tools are of different versions"
    else
      v=${candidata[$binario]:-}
    fi
    [ -n "$v" ] || falla "no version of $binario in apt's lists (run apt-get update)"
    version[$fuente]=$v
  done
  clave="receta $RECETA
g++-mingw-w64-x86-64-posix $(instalada g++-mingw-w64-x86-64-posix)
mingw-w64-x86-64-dev $(instalada mingw-w64-x86-64-dev)
libz-mingw-w64-dev $(instalada libz-mingw-w64-dev)
nlohmann-json3-dev $(instalada nlohmann-json3-dev)"
  for b in "${bibliotecas[@]}"; do
    read -r fuente _ <<<"$b"
    clave+=$'\n'"$fuente ${version[$fuente]}"
  done
  # The folder is named by a digest: the versions' "+" and "~" stay out of
  # paths, and paths stay short for Windows programs under Wine.
  final=$cache_raiz/$(printf '%s\n' "$clave" | sha256sum | cut -c1-16)
}

# The qt6-base of the host tools, upgraded to the candidate if it is behind.
qt_al_dia() {
  local v
  v=$(fuentes_candidatas qt6-base-dev | awk '{ print $2 }')
  [ -n "$v" ] && [ "$v" != "$(fuente_instalada qt6-base-dev)" ] || return 0
  dice "upgrading qt6-base-dev and qt6-base-dev-tools to $v"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${apt_opc[@]}" --no-install-recommends \
    --only-upgrade qt6-base-dev qt6-base-dev-tools >&2
}

completa() { [ -f "$final/clave.txt" ] && [ "$(cat "$final/clave.txt")" = "$clave" ]; }

# Prints the folder and says which sources were older than the key's.
entrega() {
  if grep -q 'did not serve' "$final/fuentes.txt" 2>/dev/null; then
    dice "WARNING: built from older sources than the key's:"
    grep 'did not serve' "$final/fuentes.txt" >&2
  fi
  echo "$final"
  exit 0
}

if ((solo_ruta)); then
  calcula_clave
  completa || falla "the cache of this key is not built: run $0"
  echo "$final"
  exit 0
fi

instala_faltantes
calcula_clave
if completa; then
  if [ -e "$fuente_apt.sources" ] || [ -e "$fuente_apt.list" ]; then
    # Left by a run that was killed.
    $sudo rm -f "$fuente_apt.sources" "$fuente_apt.list"
    $sudo apt-get update "${apt_opc[@]}" >&2
  fi
  entrega
fi

# --- Building -----------------------------------------------------------------

mkdir -p "$cache_raiz"
exec 9>"$cache_raiz/.cerrojo"
flock 9 # one build at a time; the one waiting then finds the cache built
if completa; then
  entrega
fi

declare -A grupo=()
fuente_puesta=0
quita_fuente() {
  ((fuente_puesta)) || return 0
  fuente_puesta=0
  $sudo rm -f "$fuente_apt.sources" "$fuente_apt.list"
  dice "source entry removed; apt-get update"
  $sudo apt-get update "${apt_opc[@]}" >&2 || dice "apt-get update failed"
}
al_salir() {
  local rc=$?
  quita_fuente
  local g
  for g in "${grupo[@]}"; do kill -- -"$g" 2>/dev/null || true; done
  if ((rc)); then
    if [ -n "${etapa:-}" ]; then
      dice "failed; what was built stays in $etapa for the next run"
    else
      dice "failed"
    fi
  fi
}
trap al_salir EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A deb-src entry from the machine's own Debian entry, in a file of its own.
pon_fuente() {
  local tmp
  tmp=$(mktemp)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/I' /etc/apt/sources.list.d/debian.sources >"$tmp"
    destino=$fuente_apt.sources
  elif [ -f /etc/apt/sources.list ] && grep -qE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/p' /etc/apt/sources.list >"$tmp"
    destino=$fuente_apt.list
  else
    rm -f "$tmp"
    falla "no Debian entry in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list"
  fi
  fuente_puesta=1
  $sudo install -m 644 "$tmp" "$destino"
  rm -f "$tmp"
  dice "source entry $destino added; apt-get update"
  $sudo apt-get update "${apt_opc[@]}" >&2
}

# Versions may have moved with the lists: the key is taken again.
pon_fuente
qt_al_dia
calcula_clave
if completa; then
  entrega
fi

etapa=$final.tmp            # the build, resumed where a killed one stopped
raiz=$etapa/raiz            # DESTDIR: the libraries land in $raiz$final/<lib>
obra=$etapa/obra            # sources and build folders
rm -rf "$obra"
mkdir -p "$raiz" "$obra/src"
printf '%s\n' "$clave" >"$etapa/clave.txt"
dice "key:"$'\n'"$clave"
dice "building into $final ($hilos jobs)"

hecha() { [ -f "$etapa/hecha-$1" ]; }
src=$obra/src
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(-o APT::Sandbox::User=root)

# Versions of a source package in the deb-src lists, newest first.
versiones_fuente() {
  local v ordenadas=() i
  for v in $(apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }'); do
    for ((i = ${#ordenadas[@]}; i > 0; i--)); do
      dpkg --compare-versions "${ordenadas[i - 1]}" ge "$v" && break
      ordenadas[i]=${ordenadas[i - 1]}
    done
    ordenadas[i]=$v
  done
  printf '%s\n' "${ordenadas[@]}"
}

# Downloads a source package into $src/<package>/, the key's version or, when
# the archive does not serve its files (a mirror without them), the newest
# older one it serves; $etapa/version-<folder> says which.
baja() {
  local fuente=$1 carpeta=$2 v=${version[$1]} d=$src/$1 otra
  mkdir -p "$d"
  if (cd "$d" && apt-get source "${apt_opc[@]}" "${sandbox[@]}" --download-only "$fuente=$v" >&2); then
    echo "$fuente $v" >"$etapa/version-$carpeta"
    return 0
  fi
  for otra in $(versiones_fuente "$fuente"); do
    dpkg --compare-versions "$otra" lt "$v" || continue
    rm -rf "$d" && mkdir -p "$d"
    dice "WARNING: $fuente $v cannot be downloaded; trying $otra"
    if (cd "$d" && apt-get source "${apt_opc[@]}" "${sandbox[@]}" --download-only "$fuente=$otra" >&2); then
      echo "$fuente $otra (the archive did not serve $v)" >"$etapa/version-$carpeta"
      return 0
    fi
  done
  falla "no source of $fuente can be downloaded"
}

for b in "${bibliotecas[@]}"; do
  read -r fuente _ carpeta <<<"$b"
  hecha "$carpeta" || baja "$fuente" "$carpeta"
done
quita_fuente

# Unpacks a source package (Debian's patches applied); prints its folder.
desempaqueta() {
  dpkg-source -x "$src/$1"/*.dsc "$src/$1/arbol" >&2
  echo "$src/$1/arbol"
}

# A library's step runs in the background in a process group of its own (set
# -m), its log in $obra/<lib>.log: a signal ends the wait at once, and the exit
# trap stops the whole group. lanza starts it, espera waits for it.
declare -A comienzo
lanza() {
  local lib=$1
  shift
  hecha "$lib" && return 0
  dice "$lib: building"
  rm -rf "${raiz:?}$final/$lib"
  comienzo[$lib]=$SECONDS
  set -m
  (trap - EXIT INT TERM HUP; set -e; "$@") >"$obra/$lib.log" 2>&1 &
  grupo[$lib]=$!
  set +m
}
espera() {
  local lib=$1 rc=0
  [ -n "${grupo[$lib]:-}" ] || return 0
  wait "${grupo[$lib]}" || rc=$?
  unset "grupo[$lib]"
  if ((rc)); then
    tail -n 40 "$obra/$lib.log" >&2
    falla "$lib: failed (log: $obra/$lib.log)"
  fi
  touch "$etapa/hecha-$lib"
  dice "$lib: done in $((SECONDS - comienzo[$lib])) s"
}
paso() { lanza "$@" && espera "$1"; }

cmake_cruzado() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@"
}

construye_openssl() {
  local s b=$obra/openssl
  s=$(desempaqueta openssl)
  mkdir -p "$b"
  cd "$b"
  # Static libcrypto; no configuration file read at start, and OPENSSLDIR the
  # administrators' folder of OpenSSL's own Windows builds, never a path a
  # user could create on the program's drive.
  perl "$s/Configure" mingw64 --cross-compile-prefix=$triplete- CC=gcc-posix CXX=g++-posix \
    no-shared no-module no-tests no-autoload-config \
    --prefix="$final/openssl" --libdir=lib --openssldir="C:/Program Files/Common Files/SSL"
  make -j"$hilos" build_libs
  make install_dev DESTDIR="$raiz"
  rm -f "$raiz$final"/openssl/lib/libssl.a "$raiz$final"/openssl/lib/pkgconfig/{libssl,openssl}.pc
}

construye_libzip() {
  local s
  s=$(desempaqueta libzip)
  cmake_cruzado -S "$s" -B "$obra/libzip" -DCMAKE_INSTALL_PREFIX="$final/libzip" -DBUILD_SHARED_LIBS=ON \
    -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_WINDOWS_CRYPTO=ON \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  cmake --build "$obra/libzip" -j"$hilos"
  DESTDIR="$raiz" cmake --install "$obra/libzip"
}

construye_db() {
  local s b=$obra/db
  s=$(desempaqueta db5.3)
  # Its Windows code includes <WinIoCtl.h>; MinGW-w64's header is winioctl.h.
  mkdir -p "$b/incluye"
  ln -sf /usr/$triplete/include/winioctl.h "$b/incluye/WinIoCtl.h"
  cd "$b"
  "$s/dist/configure" --host=$triplete --enable-mingw --disable-shared --enable-static \
    --prefix="$final/db" CC=$triplete-gcc-posix CXX=$triplete-g++-posix CPPFLAGS="-I$b/incluye"
  make -j"$hilos" libdb.a
  make install_include install_lib DESTDIR="$raiz"
  rm -f "$raiz$final"/db/lib/*.la
}

construye_gtest() {
  local s
  s=$(desempaqueta googletest)
  cmake_cruzado -S "$s" -B "$obra/gtest" -DCMAKE_INSTALL_PREFIX="$final/gtest" -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_force_shared_crt=ON
  cmake --build "$obra/gtest" -j"$hilos"
  DESTDIR="$raiz" cmake --install "$obra/gtest"
}

construye_json() {
  local d=$raiz$final/json
  mkdir -p "$d/include" "$d/share/cmake"
  cp -a /usr/include/nlohmann "$d/include/"
  cp -a /usr/share/cmake/nlohmann_json "$d/share/cmake/"
}

construye_qt() {
  local s
  s=$(desempaqueta qt6-base)
  # Debian's tarball has no src/3rdparty/wintab: no tablet events. No OpenGL:
  # INPUT_opengl=no also turns dynamic OpenGL off, which FEATURE_opengl=OFF
  # alone leaves on (the Windows platform plugin then fails to compile).
  cmake_cruzado -S "$s" -B "$obra/qt" -DCMAKE_INSTALL_PREFIX="$final/qt6" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_testlib=ON \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  cmake --build "$obra/qt" -j"$hilos"
  DESTDIR="$raiz" cmake --install "$obra/qt"
}

inicio=$SECONDS
# Qt takes most of the time: it builds beside the small libraries.
lanza qt6 construye_qt
paso openssl construye_openssl
paso libzip construye_libzip
paso db construye_db
paso gtest construye_gtest
paso json construye_json
espera qt6

# Whole: the key goes in and the folder takes its name.
cp "$etapa/clave.txt" "$raiz$final/clave.txt"
cat "$etapa"/version-* >"$raiz$final/fuentes.txt"
echo "nlohmann-json3 $(instalada nlohmann-json3-dev) (host package)" >>"$raiz$final/fuentes.txt"
if grep -q 'did not serve' "$raiz$final/fuentes.txt"; then
  dice "WARNING: built from older sources than the key's:"
  grep 'did not serve' "$raiz$final/fuentes.txt" >&2
fi
rm -rf "$final"
mv "$raiz$final" "$final"
rm -rf "$etapa"
# Builds of other keys that a killed run left (this run holds the lock).
for d in "$cache_raiz"/*.tmp; do
  [ ! -d "$d" ] || rm -rf "$d"
done
dice "built in $((SECONDS - inicio)) s: $final"
echo "$final"
