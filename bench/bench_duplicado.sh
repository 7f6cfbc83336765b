#!/usr/bin/env bash
# Time and peak memory of the duplicate-key check alone, as a process, on
# generated files of 250,000, 1,000,000 and 4,000,000 records (or the record
# counts given as arguments). ZEV_BENCH_BUILD names another build directory
# (default build-bench); ZEV_BENCH_DATOS the folder for the data files (a
# fresh temporary one by default, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${ZEV_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=OFF -DZEV_APP=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_duplicado mide >/dev/null
bench="$build/bench/bench_duplicado"
mide="$build/bench/mide"

if [[ -n "${ZEV_BENCH_DATOS:-}" ]]; then
  datos="$ZEV_BENCH_DATOS"
  mkdir -p "$datos"
else
  datos="$(mktemp -d)"
  trap 'rm -rf "$datos"' EXIT
fi
mkdir -p "$datos/tmp"

(($# > 0)) || set -- 250000 1000000 4000000
printf '%10s %12s %10s %12s\n' registros duplicados segundos "pico KiB"
for n in "$@"; do
  f="$datos/d$n.txt"
  [[ -s "$f" ]] || "$bench" genera "$n" "$f"
  salida="$("$mide" "$bench" valida "$f" "$datos/tmp" 2>&1)"
  dup="$(sed -n 's/^duplicados \([0-9]*\) .*/\1/p' <<<"$salida")"
  seg="$(sed -n 's/^duplicados .* en \([0-9.]*\) s/\1/p' <<<"$salida")"
  kib="$(sed -n 's/^mide: .* s \([0-9]*\) KiB.*/\1/p' <<<"$salida")"
  printf '%10s %12s %10s %12s\n' "$n" "$dup" "$seg" "$kib"
  rm -f "$f"err
done
