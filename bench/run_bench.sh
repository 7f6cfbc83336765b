#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints the figures of the system next
# to their references, in one run:
#   - the structure check against reading and splitting alone;
#   - a whole evaluation run of the sample "016" set whose file 004 holds
#     250,000, 1,000,000, 4,000,000 and 10,000,000 records, against
#     `zip -3` plus `sha1sum` of that file, with the run's peak memory;
#   - the fixed cost of a run of one record;
#   - the batch mode: `zev-lote` against the engine's headless run
#     (`evalua`) on the same sets, A/B pair by pair, with both peak
#     memories, and the sign-in and listing's fixed cost on a set of one
#     record;
#   - the Windows build's `zev-lote.exe` under Wine beside `zev-lote` on
#     the set of 1,000,000 records (a figure to watch: Wine is not Windows;
#     skipped without build-windows/bin/zev-lote.exe, from
#     scripts/windows/build.sh);
#   - the two key tools (dqvexe and RovCheckData) at 1M and 4M lines against
#     `cut | sort | uniq -d`, with their peak disk use beside their btree
#     version's and dqvexe's peak memory beside its bound, under the default
#     budget and a small one, and on a file of one key under the default
#     budget and budgets of 4 KiB to 1 MiB (bench/figuras_llaves.sh);
#   - long lines: the peak memory of `zev-lote`, `evalua`, dqvexe and one
#     RovCheckData call over the "016" set whose file 004 is about
#     ZEV_BENCH_LARGAS_MB (300) MB of lines of 4,194,300, 1,048,576 and
#     100,000 bytes with a wrong field count, and of 1,048,575-byte lines
#     "x|x|...|x" (half a million fields, every line one key), one run each.
# Times are medians of several runs. ZEV_BENCH_TAMANOS lists other sizes
# (records of file 004); ZEV_BENCH_BUILD names another build directory
# (default build-bench); ZEV_BENCH_REPETICIONES the runs per figure (3);
# ZEV_BENCH_PARES the A/B pairs of the batch mode (5); ZEV_BENCH_PARTES the
# sections to run (default "campos evaluacion fijo lote wine llaves largas").
set -euo pipefail
cd "$(dirname "$0")/.."
build="${ZEV_BENCH_BUILD:-build-bench}"
tamanos=(${ZEV_BENCH_TAMANOS:-250000 1000000 4000000 10000000})
veces="${ZEV_BENCH_REPETICIONES:-3}"
pares="${ZEV_BENCH_PARES:-5}"
partes=" ${ZEV_BENCH_PARTES:-campos evaluacion fijo lote wine llaves largas} "
parte() { [[ "$partes" == *" $1 "* ]]; }
bash scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=OFF -DZEV_APP=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_campos evalua genera016 mide zev-lote dqvexe rovelink \
  llama_rovelink >/dev/null

trabajo=$(mktemp -d "${TMPDIR:-/tmp}/zev-bench.XXXXXX")
con_wine=0
trap '((con_wine)) && zev_wine_termina; rm -rf "$trabajo"' EXIT
mide="$(cd "$build" && pwd)/bench/mide"

# "segundos KiB segundos-de-cpu" of one run of a command (its output
# discarded); fails when the command does (an exit code above
# $salida_maxima, 0 unless set).
una_vez() {
  local linea
  linea=$("$mide" --cpu "$@" 2>&1 >/dev/null | grep '^mide:' | tail -1) || true
  [[ "$linea" =~ ^mide:\ ([0-9.]+)\ s\ ([0-9]+)\ KiB\ exit\ ([0-9]+)\ cpu\ ([0-9.]+)\ s$ ]] ||
    { echo "sin medida: $*" >&2; return 1; }
  if ((BASH_REMATCH[3] > ${salida_maxima:-0})); then echo "falló (${BASH_REMATCH[3]}): $*" >&2; return 1; fi
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[4]}"
}

# The median of its arguments (the lower one of an even count).
med() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

# Median time and highest peak memory of $veces runs; `antes` (a function
# name) runs before each.
mediana() {
  local antes=$1
  shift
  local tiempos=() memoria=0 t m
  for ((k = 0; k < veces; k++)); do
    "$antes"
    read -r t m _ < <(una_vez "$@")
    tiempos+=("$t")
    ((m > memoria)) && memoria=$m
  done
  echo "$(med "${tiempos[@]}") $memoria"
}

# $pares pairs of a run of command A and one of command B (each an array,
# named by $2 and $3), A first in one pair and B first in the next, `antes`
# before every run. Prints the median wall time of A and of B and the median
# of the pairs' ratios A/B; the same of their CPU time (user + system); the
# highest peak memory of A and of B (KiB).
pares_ab() {
  local antes=$1
  local -n _a=$2 _b=$3
  local ta=() tb=() ca=() cb=() rt=() rc=() pa=0 pb=0 a b m x y
  for ((k = 0; k < pares; k++)); do
    if ((k % 2 == 0)); then
      "$antes"; read -r a m x < <(una_vez "${_a[@]}"); ((m > pa)) && pa=$m
      "$antes"; read -r b m y < <(una_vez "${_b[@]}"); ((m > pb)) && pb=$m
    else
      "$antes"; read -r b m y < <(una_vez "${_b[@]}"); ((m > pb)) && pb=$m
      "$antes"; read -r a m x < <(una_vez "${_a[@]}"); ((m > pa)) && pa=$m
    fi
    ta+=("$a") tb+=("$b") ca+=("$x") cb+=("$y")
    rt+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
    rc+=("$(awk -v a="$x" -v b="$y" 'BEGIN { printf "%.4f", a / b }')")
  done
  echo "$(med "${ta[@]}") $(med "${tb[@]}") $(med "${rt[@]}") $(med "${ca[@]}") $(med "${cb[@]}") $(med "${rc[@]}") $pa $pb"
}

if parte campos; then
  echo "== Structure check (bench_campos, 1,000,000 records)"
  "$build"/bench/bench_campos --benchmark_format=csv 2>/dev/null | awk -F, '
    /^"BM_LeeYDivide/ { base = $7 }
    /^"BM_VerificaEstructura/ { chk = $7 }
    END {
      printf "  read and split only : %12.0f records/s\n", base
      printf "  structure check     : %12.0f records/s\n", chk
      printf "  check / baseline    : %6.1f %%\n", 100 * chk / base
    }'
fi

# A program directory and the example set with file 004 of $1 records.
prepara() {
  rm -rf "$trabajo/prog" "$trabajo/datos"
  mkdir -p "$trabajo/prog" "$trabajo/datos"
  cp "$build"/bin/* "$trabajo/prog/"
  cp examples/016/* "$trabajo/datos/"
  "$build"/bench/genera016 examples/016 4 "$1" "$trabajo/datos/20600000005004202411.01.txt"
}
limpia_paquetes() { rm -f "$trabajo/datos/"*.zip "$trabajo/referencia.zip" "$trabajo/informe.json"; }

if parte evaluacion; then
  echo
  echo "== Whole evaluation run of the \"016\" set (file 004 of N records) against zip -3 + sha1sum of that file"
  printf "  %10s %9s %10s %10s %7s %11s\n" records MB "run s" "ref s" ratio "peak MiB"
  for n in "${tamanos[@]}"; do
    prepara "$n"
    grande="$trabajo/datos/20600000005004202411.01.txt"
    mb=$(($(stat -c %s "$grande") / 1048576))
    read -r t m < <(mediana limpia_paquetes "$build/bench/evalua" "$trabajo/prog" "$trabajo/datos")
    read -r r _ < <(mediana limpia_paquetes sh -c 'zip -q -3 "$1" "$2" && sha1sum "$2"' ref "$trabajo/referencia.zip" "$grande")
    limpia_paquetes
    awk -v n="$n" -v mb="$mb" -v t="$t" -v r="$r" -v m="$m" \
      'BEGIN { printf "  %10d %9d %10.3f %10.3f %7.2f %11.1f\n", n, mb, t, r, t / r, m / 1024 }'
  done
fi

if parte fijo; then
  echo
  echo "== Fixed cost: a whole run whose file 004 holds one record"
  prepara 1
  read -r t m < <(veces=7 mediana limpia_paquetes "$build/bench/evalua" "$trabajo/prog" "$trabajo/datos")
  limpia_paquetes
  awk -v t="$t" -v m="$m" 'BEGIN { printf "  %.1f ms, peak %.1f MiB\n", t * 1000, m / 1024 }'
fi

# The batch mode as a script runs it (its report written), and the engine's
# headless run, over the same program directory and data folder.
lote=("$trabajo/prog/zev-lote" --ruc 20600000005 --fuente 016 --periodo 2024/11 --silencioso
  --informe "$trabajo/informe.json" "$trabajo/datos")
motor=("$build/bench/evalua" "$trabajo/prog" "$trabajo/datos")
if parte lote; then
  echo
  echo "== Batch mode: zev-lote (A) against the engine's headless run evalua (B) on the same set, $pares pairs A/B"
  echo "   (medians; the ratios are the medians of the pairs' A/B; cpu: user + system seconds)"
  printf "  %10s %8s %8s %7s %8s %8s %7s %8s %8s\n" records "A s" "B s" "A/B" "A cpu" "B cpu" "A/B" "A MiB" "B MiB"
  for n in "${tamanos[@]}"; do
    prepara "$n"
    read -r a b r x y rc pa pb < <(pares_ab limpia_paquetes lote motor)
    awk -v n="$n" -v a="$a" -v b="$b" -v r="$r" -v x="$x" -v y="$y" -v rc="$rc" -v pa="$pa" -v pb="$pb" \
      'BEGIN { printf "  %10d %8.3f %8.3f %7.3f %8.3f %8.3f %7.3f %8.1f %8.1f\n", n, a, b, r, x, y, rc, pa / 1024, pb / 1024 }'
  done
  echo "  Fixed cost (file 004 of one record; 7 pairs):"
  prepara 1
  read -r a b r x y rc pa pb < <(pares=7 pares_ab limpia_paquetes lote motor)
  awk -v a="$a" -v b="$b" -v x="$x" -v y="$y" -v pa="$pa" -v pb="$pb" \
    'BEGIN { printf "    A %.1f ms (cpu %.1f), B %.1f ms (cpu %.1f): sign-in and listing %+.1f ms; peak %.1f / %.1f MiB\n",
             a * 1000, x * 1000, b * 1000, y * 1000, (a - b) * 1000, pa / 1024, pb / 1024 }'
  limpia_paquetes
fi

if parte wine; then
  echo
  echo "== zev-lote.exe under Wine beside zev-lote on the same set (file 004 of 1,000,000 records; medians of $veces)"
  . scripts/windows/wine.sh
  if [ ! -f build-windows/bin/zev-lote.exe ]; then
    echo "  skipped: no Windows build (bash scripts/windows/build.sh makes build-windows/bin/zev-lote.exe)"
  elif con_wine=1; ! zev_wine_prepara build-windows "$(bash scripts/windows/deps.sh --ruta)" >/dev/null; then
    echo "  skipped: the build's Wine prefix does not start (a server of it still up?)"
  else
    prepara 1000000
    rm -rf "$trabajo/progwin"
    cp -r build-windows/bin "$trabajo/progwin"
    # The program directory's own DLLs; Wine's paths are drive Z:.
    lote_wine=(env WINEPATH= wine "$trabajo/progwin/zev-lote.exe" --ruc 20600000005 --fuente 016 --periodo 2024/11
      --silencioso --informe "Z:${trabajo//\//\\}\\informe.json" "Z:${trabajo//\//\\}\\datos")
    limpia_paquetes
    if ! "${lote_wine[@]}" 2>"$trabajo/wine.err"; then
      echo "  zev-lote.exe failed: $(head -c 300 "$trabajo/wine.err" | tr '\r\n' '  ')"
    else
      read -r t _ < <(mediana limpia_paquetes "${lote[@]}")
      read -r tw _ < <(mediana limpia_paquetes "${lote_wine[@]}")
      awk -v t="$t" -v tw="$tw" \
        'BEGIN { printf "  zev-lote %.3f s, zev-lote.exe under Wine %.3f s (%.2f times)\n", t, tw, tw / t }'
    fi
    limpia_paquetes
    rm -rf "$trabajo/progwin"
  fi
fi

if parte largas; then
  echo
  mb_largas="${ZEV_BENCH_LARGAS_MB:-300}"
  echo "== Long lines: file 004 of ${mb_largas} MB of lines with a wrong field count, one run each (peak MiB)"
  printf "  %13s %10s %10s %10s %13s\n" "line bytes" zev-lote evalua dqvexe RovCheckData
  bin="$(cd "$build" && pwd)/bin"
  llama="$(cd "$build" && pwd)/bench/llama_rovelink"
  for forma in 4194300 1048576 100000 "1048575 barras"; do
    read -r largo barras <<<"$forma"
    prepara 1
    grande="$trabajo/datos/20600000005004202411.01.txt"
    "$build"/bench/genera016 examples/016 4 $((mb_largas * 1048576 / (largo + 2))) "$grande" "$largo" $barras
    limpia_paquetes
    read -r _ pl _ < <(salida_maxima=1 una_vez "${lote[@]}")
    limpia_paquetes
    read -r _ pe _ < <(salida_maxima=1 una_vez "${motor[@]}")
    mkdir -p "$trabajo/llaves"
    read -r _ pd _ < <(salida_maxima=254 una_vez "$bin/dqvexe" "$grande" "$trabajo/llaves/testdb.db" "1,2,4,5,6" \
      "$trabajo/llaves/testdb.out")
    # RovCheckData leaves its databases in the current directory.
    read -r _ pr _ < <(cd "$trabajo/llaves" && salida_maxima=2 una_vez "$llama" "$bin/librovelink.so" "$grande" \
      "$grande" "1,2,3,0" "1,2,3,0" msd1.txt dmsc1.txt)
    rm -rf "$trabajo/llaves"
    awk -v n="$largo${barras:+ x|}" -v a="$pl" -v b="$pe" -v c="$pd" -v d="$pr" \
      'BEGIN { printf "  %13s %10.1f %10.1f %10.1f %13.1f\n", n, a / 1024, b / 1024, c / 1024, d / 1024 }'
  done
  limpia_paquetes
fi
rm -rf "$trabajo/prog" "$trabajo/datos"

if parte llaves; then
  echo
  echo "== Key tools"
  ZEV_BENCH_BUILD="$build" bash bench/figuras_llaves.sh
fi
