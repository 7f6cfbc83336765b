#!/usr/bin/env bash
# Checks a dependency cache of deps.sh: a small program built with the toolchain
# links libcrypto, libzip, Berkeley DB, Qt, GoogleTest and nlohmann json as ZEV
# finds them, and runs under Wine through ctest (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   bash scripts/windows/prueba-deps.sh [cache folder] [build folder]
#
# The cache defaults to the current key's (deps.sh --ruta); the build folder,
# whose Wine prefix it uses, to build-windows/. Prints the versions on success.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
deps=${1:-$(bash "$repo/scripts/windows/deps.sh" --ruta)}
build=${2:-$repo/build-windows}

. "$repo/scripts/windows/wine.sh"
obra=$(mktemp -d)
trap 'zev_wine_termina; rm -rf "$obra"' EXIT

zev_wine_prepara "$build" "$deps"
cmake -S "$repo/scripts/windows/prueba-deps" -B "$obra" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" -DZEV_WINDEPS="$deps" >"$obra/configura.log" ||
  { cat "$obra/configura.log"; exit 1; }
cmake --build "$obra" -j"$(nproc)"
(cd "$obra" && ctest --output-on-failure --timeout 120 -V -R prueba_entera >"$obra/entera.log" 2>&1) ||
  { cat "$obra/entera.log"; exit 1; }
(cd "$obra" && ctest --output-on-failure --timeout 120 -E prueba_entera)
linea=$(grep -o 'deps OK: .*' "$obra/entera.log" | tr -d '\r')
[ -n "$linea" ] || { cat "$obra/entera.log"; echo "prueba-deps: no result line" >&2; exit 1; }
echo "$linea"
