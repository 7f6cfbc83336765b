#!/usr/bin/env bash
# Figures of the two key tools at 1M and 4M lines (Release build): wall time
# (median of three runs), keys per second, peak memory and peak disk use of
# dqvexe and of one RovCheckData call (as a process), the time of
# `cut | sort | uniq -d` finding the same duplicate keys, and the 4M/1M time
# ratios. Beside each tool, its btree version (before d692e5c, built from the
# repository's history when that is there; one run) on the same input: its
# time and peak disk use. Data live in a temporary directory that is removed
# at the end; when root, the working folder is a tmpfs of its own so that the
# disk figure is the tool's alone.
# dqvexe's peak memory is printed beside its bound, budget + budget/16 + a
# fixed base (keycheck/dqvexe/dqvexe.cpp), under the default budget and
# under a small one (ZEV_KEYCHECK_MEMORIA, $pequeno bytes); and on a file of
# one key (every line but the first repeated: iguales.txt) under the default
# budget and the small ones of $presupuestos_iguales, one run each.
# ZEV_BENCH_LLAVES_LINEAS lists other sizes (lines; default "1000000 4000000").
set -euo pipefail
cd "$(dirname "$0")/.."
# ZEV_BENCH_BUILD names another build directory (default build-bench).
build="${ZEV_BENCH_BUILD:-build-bench}"
read -ra lineas <<<"${ZEV_BENCH_LLAVES_LINEAS:-1000000 4000000}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=OFF -DZEV_APP=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target dqvexe rovelink mide genera_llaves llama_rovelink >/dev/null
bin="$(cd "$build" && pwd)/bin"
# The sort budget by default and the small one, bytes; the fixed base, KiB.
presupuesto=$((64 << 20))
pequeno=$((1 << 20))
presupuestos_iguales=(4096 65536 $pequeno)
base_kib=$((14 << 10))
bench="$(cd "$build" && pwd)/bench"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/zev-figuras-llaves.XXXXXX")"
montado=""
trap 'if [ -n "$montado" ]; then umount "$tmp/n" || umount -l "$tmp/n"; fi; rm -rf "$tmp"' EXIT

# The working folder $tmp/n (inputs, databases, reports and the tools'
# temporary files) on a tmpfs of its own: 2 KiB a line of the largest size,
# at least 8 GiB.
mkdir "$tmp/n"
mayor=$(printf '%s\n' "${lineas[@]}" | sort -n | tail -n 1)
tamano=$((mayor * 2 > 8388608 ? mayor * 2 : 8388608))
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o "size=${tamano}k" zev-llaves "$tmp/n"; then
  montado=1
else
  echo "note: the working folder is no tmpfs of its own; the disk figures may include other activity on its file system"
fi

# The btree version of both tools, from the commit before d692e5c, into
# $tmp/btree (dqvexe and librovelink.so); $btree stays empty when the
# repository's history or that build is not there.
btree=""
if ! command -v git >/dev/null || ! git rev-parse -q --verify 'd692e5c^^{commit}' >/dev/null 2>&1; then
  echo "btree reference unavailable: no history before d692e5c here"
else
  mkdir "$tmp/btree"
  git archive 'd692e5c^' keycheck | tar -x -C "$tmp/btree"
  opciones=(-O2 -std=c++20 -finput-charset=UTF-8 -fexec-charset=CP1252 -I"$tmp/btree")
  base=("$tmp/btree/keycheck/common/lineas.cpp" "$tmp/btree/keycheck/common/basedatos.cpp")
  if g++ "${opciones[@]}" "$tmp/btree/keycheck/dqvexe/dqvexe.cpp" "${base[@]}" -o "$tmp/btree/dqvexe" \
    -ldb-5.3 -pthread 2>"$tmp/btree/dqvexe.err" &&
    g++ "${opciones[@]}" -fPIC -shared -fvisibility=hidden -fvisibility-inlines-hidden \
      "$tmp/btree/keycheck/rovelink/rovelink.cpp" "${base[@]}" -o "$tmp/btree/librovelink.so" \
      -ldb-5.3 -pthread 2>"$tmp/btree/rovelink.err"; then
    btree="$tmp/btree"
  else
    echo "btree reference unavailable: its build failed"
    cat "$tmp/btree"/*.err
  fi
fi

# limpia: removes from $tmp/n all but the inputs.
limpia() {
  find "$tmp/n" -mindepth 1 -maxdepth 1 ! -name duplicados.txt ! -name iguales.txt ! -name padres.txt \
    ! -name hijos.txt -exec rm -rf {} +
}

# mide <highest good exit code> <command...>: runs it $veces times (3) in
# $tmp/n, each after limpia, and sets $segundos (the median wall time), $kib
# (the largest peak memory) and $disco (the largest peak disk use of $tmp/n's
# file system, KiB); stops the script when the command failed.
mide() {
  local maximo=$1 err="$tmp/mide.err" tiempos=() linea vez
  shift
  kib=0
  disco=0
  for ((vez = 0; vez < ${veces:-3}; vez++)); do
    limpia
    (cd "$tmp/n" && "$bench/mide" --disco . "$@" >"$tmp/mide.out" 2>"$err") || true
    linea="$(grep '^mide: ' "$err" | tail -n 1)"
    if ! [[ "$linea" =~ ^mide:\ ([0-9.]+)\ s\ ([0-9]+)\ KiB\ exit\ ([0-9]+)\ disco\ ([0-9]+)\ KiB$ ]] ||
      ((BASH_REMATCH[3] > maximo)); then
      echo "failed: $* (exit ${BASH_REMATCH[3]:-?})" >&2
      cat "$err" "$tmp/mide.out" >&2
      exit 1
    fi
    tiempos+=("${BASH_REMATCH[1]}")
    if ((BASH_REMATCH[2] > kib)); then kib=${BASH_REMATCH[2]}; fi
    if ((BASH_REMATCH[4] > disco)); then disco=${BASH_REMATCH[4]}; fi
  done
  segundos="$(printf '%s\n' "${tiempos[@]}" | sort -g | sed -n "$(((${#tiempos[@]} + 1) / 2))p")"
}

# por a b: a / b
por() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%f", a / b }'; }
# mb <KiB>: MB (1024 KiB)
mb() { por "$1" 1024; }

# referencia <label> <highest good exit code> <command...>: one run of the
# btree version, its line under the tool's.
referencia() {
  local etiqueta=$1
  shift
  [ -n "$btree" ] || return 0
  veces=1 mide "$@"
  printf '%-4s   btree      %8.3f s %30s %8.1f MB disk  (before d692e5c, one run)\n' "$etiqueta" "$segundos" "" \
    "$(mb "$disco")"
}

# cota <label> <peak KiB> <budget bytes> <name>: dqvexe's peak beside its
# bound, budget + budget/16 + the fixed base.
cota() {
  local limite=$((($3 + $3 / 16) / 1024 + base_kib))
  printf '%-4s dqvexe peak  %8d KiB, bound %8d KiB (%s budget %d + budget/16 + %d KiB)%s\n' "$1" "$2" "$limite" \
    "$4" "$3" "$base_kib" "$( (($2 > limite)) && echo '  OVER THE BOUND')"
}

declare -A t
for n in "${lineas[@]}"; do
  find "$tmp/n" -mindepth 1 -delete
  "$bench/genera_llaves" "$tmp/n" "$n"
  if ((n % 1000000 == 0)); then m=$((n / 1000000))M; elif ((n % 1000 == 0)); then m=$((n / 1000))k; else m=$n; fi

  mide 254 "$bin/dqvexe" duplicados.txt testdb.db "1,2,4,5,6" testdb.out
  t[dqvexe$m]=$segundos
  printf '%-4s dqvexe       %8.3f s %10.0f keys/s %8d KiB %8.1f MB disk  (%s)\n' "$m" "$segundos" \
    "$(por "$n" "$segundos")" "$kib" "$(mb "$disco")" "$(cat "$tmp/mide.out")"
  cota "$m" "$kib" "$presupuesto" default
  veces=1 mide 254 env ZEV_KEYCHECK_MEMORIA=$pequeno "$bin/dqvexe" duplicados.txt testdb.db "1,2,4,5,6" testdb.out
  printf '%-4s dqvexe       %8.3f s %10.0f keys/s %8d KiB  (budget %d bytes, one run)\n' "$m" "$segundos" \
    "$(por "$n" "$segundos")" "$kib" "$pequeno"
  cota "$m" "$kib" "$pequeno" small
  referencia "$m" 254 "$btree/dqvexe" duplicados.txt testdb.db "1,2,4,5,6" testdb.out

  # A file of one key: the repeated lines take the most memory there.
  for p in "$presupuesto" "${presupuestos_iguales[@]}"; do
    veces=1 mide 254 env ZEV_KEYCHECK_MEMORIA="$p" "$bin/dqvexe" iguales.txt testdb.db "1,2,4,5,6" testdb.out
    printf '%-4s dqvexe       %8.3f s %10.0f keys/s %8d KiB  (one key, budget %d bytes, one run, %s)\n' "$m" \
      "$segundos" "$(por "$n" "$segundos")" "$kib" "$p" "$(cat "$tmp/mide.out")"
    cota "$m" "$kib" "$p" "one key"
  done

  mide 2 "$bench/llama_rovelink" "$bin/librovelink.so" padres.txt hijos.txt "1,2,3,0" "1,2,3,0" \
    msd1.txt dmsc1.txt
  t[rovelink$m]=$segundos
  printf '%-4s RovCheckData %8.3f s %10.0f keys/s %8d KiB %8.1f MB disk  (%s, %d+%d lines reported)\n' "$m" \
    "$segundos" "$(por $((2 * n)) "$segundos")" "$kib" "$(mb "$disco")" "$(cat "$tmp/mide.out")" \
    "$(wc -l <"$tmp/n/msd1.txt")" "$(wc -l <"$tmp/n/dmsc1.txt")"
  referencia "$m" 2 "$bench/llama_rovelink" "$btree/librovelink.so" padres.txt hijos.txt "1,2,3,0" "1,2,3,0" \
    msd1.txt dmsc1.txt

  mide 0 sh -c "cut -d'|' -f2,3,5,6,7 duplicados.txt | LC_ALL=C sort | uniq -d >referencia.out"
  t[ref$m]=$segundos
  printf '%-4s cut|sort|uniq %7.3f s %10.0f keys/s %8d KiB  (%d keys repeated)\n' "$m" "$segundos" \
    "$(por "$n" "$segundos")" "$kib" "$(wc -l <"$tmp/n/referencia.out")"
done

if [ -n "${t[dqvexe1M]:-}" ] && [ -n "${t[dqvexe4M]:-}" ]; then
  printf 'time 4M/1M: dqvexe %.2f, RovCheckData %.2f, cut|sort|uniq %.2f (goal for the tools: at most 4.5)\n' \
    "$(por "${t[dqvexe4M]}" "${t[dqvexe1M]}")" \
    "$(por "${t[rovelink4M]}" "${t[rovelink1M]}")" \
    "$(por "${t[ref4M]}" "${t[ref1M]}")"
fi
