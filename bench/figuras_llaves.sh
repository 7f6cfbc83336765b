#!/usr/bin/env bash
# Figures of the two key tools at 1M and 4M lines (Release build): wall time
# (median of three runs), keys per second and peak memory of dqvexe and of
# one RovCheckData call (as a process), the time of `cut | sort | uniq -d`
# finding the same duplicate keys, and the 4M/1M time ratios. Data live in a
# temporary directory that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
# ZEV_BENCH_BUILD names another build directory (default build-bench).
build="${ZEV_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=OFF -DZEV_APP=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target dqvexe rovelink mide genera_llaves llama_rovelink >/dev/null
bin="$(cd "$build" && pwd)/bin"
bench="$(cd "$build" && pwd)/bench"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/zev-figuras-llaves.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

# mide <highest good exit code> <command...>: runs it three times in $tmp/n
# and sets $segundos (the median wall time) and $kib (the largest peak);
# stops the script when the command failed.
mide() {
  local maximo=$1 err="$tmp/mide.err" veces=() linea codigo s k
  shift
  kib=0
  for _ in 1 2 3; do
    (cd "$tmp/n" && "$bench/mide" "$@" >"$tmp/mide.out" 2>"$err") || true
    linea="$(grep '^mide: ' "$err" | tail -n 1)"
    read -r _ s _ k _ _ codigo <<<"$linea"
    if [ -z "$linea" ] || [ "$codigo" -gt "$maximo" ]; then
      echo "failed: $* (exit ${codigo:-?})" >&2
      cat "$err" "$tmp/mide.out" >&2
      exit 1
    fi
    veces+=("$s")
    if ((k > kib)); then kib=$k; fi
  done
  segundos="$(printf '%s\n' "${veces[@]}" | sort -g | sed -n 2p)"
}

# por a b: a / b
por() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%f", a / b }'; }

declare -A t
for n in 1000000 4000000; do
  rm -rf "$tmp/n"
  mkdir "$tmp/n"
  "$bench/genera_llaves" "$tmp/n" "$n"
  m=$((n / 1000000))M

  mide 254 "$bin/dqvexe" duplicados.txt testdb.db "1,2,4,5,6" testdb.out
  t[dqvexe$m]=$segundos
  printf '%-4s dqvexe       %8.3f s %10.0f keys/s %8d KiB  (%s)\n' "$m" "$segundos" \
    "$(por "$n" "$segundos")" "$kib" "$(cat "$tmp/mide.out")"
  rm -f "$tmp/n/testdb.db" "$tmp/n/testdb.out"

  mide 2 "$bench/llama_rovelink" "$bin/librovelink.so" padres.txt hijos.txt "1,2,3,0" "1,2,3,0" \
    msd1.txt dmsc1.txt
  t[rovelink$m]=$segundos
  printf '%-4s RovCheckData %8.3f s %10.0f keys/s %8d KiB  (%s, %d+%d lines reported)\n' "$m" "$segundos" \
    "$(por $((2 * n)) "$segundos")" "$kib" "$(cat "$tmp/mide.out")" \
    "$(wc -l <"$tmp/n/msd1.txt")" "$(wc -l <"$tmp/n/dmsc1.txt")"
  rm -f "$tmp/n"/kmx*.db "$tmp/n"/msd1.txt "$tmp/n"/dmsc1.txt

  mide 0 sh -c "cut -d'|' -f2,3,5,6,7 duplicados.txt | LC_ALL=C sort | uniq -d >referencia.out"
  t[ref$m]=$segundos
  printf '%-4s cut|sort|uniq %7.3f s %10.0f keys/s %8d KiB  (%d keys repeated)\n' "$m" "$segundos" \
    "$(por "$n" "$segundos")" "$kib" "$(wc -l <"$tmp/n/referencia.out")"
done
rm -rf "$tmp/n"

printf 'time 4M/1M: dqvexe %.2f, RovCheckData %.2f, cut|sort|uniq %.2f (goal for the tools: at most 4.5)\n' \
  "$(por "${t[dqvexe4M]}" "${t[dqvexe1M]}")" \
  "$(por "${t[rovelink4M]}" "${t[rovelink1M]}")" \
  "$(por "${t[ref4M]}" "${t[ref1M]}")"
