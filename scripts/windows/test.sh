#!/usr/bin/env bash
# End-to-end checks of the Windows build under Wine, on Debian 12, from the
# checkout:
#
#   bash scripts/windows/test.sh [step ...]
#
# Builds it first (scripts/windows/build.sh), then runs the steps (all by
# default, in this order) in the build's own Wine prefix:
#   lote        zev-lote.exe over every examples/ folder beside the Linux
#               zev-lote of the same checkout (a Release build in
#               build-referencia/, made when missing): exit status, standard
#               output and error, listings, constancias, packages (deciphered)
#               and the report (scripts/windows/compara.py)
#   llaves      dqvexe.exe and rovelink.dll (through llama_rovelink.exe) over
#               generated inputs beside dqvexe and librovelink.so
#   cerrojos    a second zev-lote.exe on a program directory or a data folder
#               another one holds exits with 4
#   ventana     zev.exe on a virtual screen: the sign-in, the listing and
#               evaluation of a copy of examples/016, the user locale's short
#               date set at the sign-in and given back by "&Salir"
#   instalador  the installer installs silently into %LOCALAPPDATA%\Programs\ZEV,
#               the installed zev-lote.exe evaluates a copy of examples/016, the
#               uninstaller removes it
#   unitarias   the unit tests, built for Windows into build-windows/ and run
#               through ctest (CMAKE_CROSSCOMPILING_EMULATOR: Wine)
# Each step prints PASS or FAIL with what differed; the status is 1 when a
# step failed. build-windows/pruebas/ keeps every run's files, the logs and
# the screenshots.
#
# ZEV_WIN_SIN_CONSTRUIR=1 skips build.sh (the build is there already).
# ZEV_WIN_SIMULADO=1 lets the Linux build stand in for the Windows one in
# the steps lote, llaves and cerrojos (no Wine): a check of the comparisons.
# ZEV_WIN_REGISTROS: records of the large file of the step cerrojos (3000000;
# doubled while the first run ends too soon).
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"

todos=(lote llaves cerrojos ventana instalador unitarias)
pasos=("$@")
((${#pasos[@]})) || pasos=("${todos[@]}")
for p in "${pasos[@]}"; do
  [[ " ${todos[*]} " == *" $p "* ]] || { echo "usage: $0 [${todos[*]}]" >&2; exit 2; }
done

simulado=${ZEV_WIN_SIMULADO:-0}
win=$repo/build-windows
ref=$repo/build-referencia
pruebas=$win/pruebas
[ "$simulado" = 1 ] && pruebas=$repo/build-referencia/pruebas-simuladas
fallidos=()
paso=""

dice() { echo "test.sh: $*" >&2; }
pasa() { echo "PASS $paso${1:+: $1}"; }
falla() { echo "FAIL $paso: $*"; fallidos+=("$paso"); }
# PASS saying $1 when no problem follows; else FAIL saying $2, then each problem.
informa() {
  local bien=$1 mal=$2
  shift 2
  if (($#)); then
    falla "$mal"
    printf '    %.300s\n' "$@"
  else
    pasa "$bien"
  fi
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
instala() {
  local faltan=() p
  for p in "$@"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || faltan+=("$p"); done
  ((${#faltan[@]})) || return 0
  dice "installing ${faltan[*]}"
  $sudo apt-get update -q >&2 &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${faltan[@]}" >&2
}

# --- The builds --------------------------------------------------------------

# A build that fails is told; the steps still run on what it made.
if [ "$simulado" != 1 ] && [ "${ZEV_WIN_SIN_CONSTRUIR:-0}" != 1 ]; then
  mkdir -p "$pruebas"
  if ! bash scripts/windows/build.sh 2>&1 | tee "$pruebas/build.log" >&2; then
    paso=build
    falla "scripts/windows/build.sh failed: $(grep '^build:' "$pruebas/build.log" | tail -1) (build.log)"
  fi
fi
instala python3 openssl unzip poppler-utils || exit 1
bash scripts/deps.sh >&2 || exit 1
# The Linux programs of the same checkout, and the large set's generator.
{ cmake -S . -B "$ref" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEV_TESTS=OFF -DZEV_APP=OFF -DZEV_BENCH=ON &&
    cmake --build "$ref" -j"$(nproc)" --target zev-lote dqvexe rovelink llama_rovelink genera016; } >&2 ||
  { echo "FAIL build: the Linux build in $ref"; exit 1; }

# What the steps run now leave is theirs alone.
mkdir -p "$pruebas"
for p in "${pasos[@]}"; do rm -rf "${pruebas:?}/$p"; done
if [ "$simulado" = 1 ]; then
  bin=$ref/bin
  exe=""
  # The Linux program, a Unix path.
  corre() { "$@"; }
  rw() { printf '%s' "$1"; }
else
  bin=$win/bin
  exe=.exe
  for p in zev-lote dqvexe; do
    [ -f "$bin/$p.exe" ] || { echo "FAIL build: no $bin/$p.exe"; exit 1; }
  done
  deps=$(bash scripts/windows/deps.sh --ruta) || { echo "FAIL build: no dependency cache"; exit 1; }
  . scripts/windows/wine.sh
  # A server an earlier run left up would refuse to be started again.
  [ -d "$win/wine" ] && (export WINEPREFIX=$win/wine && wineserver -k 2>/dev/null; wineserver -w 2>/dev/null)
  zev_wine_prepara "$win" "$deps" || { echo "FAIL build: no Wine prefix"; exit 1; }
  trap zev_wine_termina EXIT
  # A program of the program directory runs with the DLLs that lie there
  # alone; Wine names a DLL it cannot load.
  corre() { WINEPATH="" WINEDEBUG=-all,err+module wine "$@"; }
  # The Windows path of an absolute Unix path (drive Z: is the root).
  rw() { local r=${1//\//\\}; printf 'Z:%s' "$r"; }
fi
ruc=$(grep -oE 'sign in with RUC [0-9]{11}' examples/README.md | grep -oE '[0-9]{11}$')
[ -n "$ruc" ] || { echo "FAIL build: no RUC in examples/README.md"; exit 1; }

# A copy of the program directory: hard links to one whole copy of it,
# which the runs may spoil but the build keeps.
programa=$pruebas/programa
rm -rf "$programa"
cp -r "$bin" "$programa"
copia_programa() { cp -al "$programa" "$1"; }

# The names under a folder, one a line ("Errores Encontrados/x.txt").
nombres() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# zev-lote over a run folder ($1: prog/, datos/), the arguments before the
# data folder given; leaves estado, salida, errores, informe.json beside.
lote_en() {
  local d=$1
  shift
  nombres "$d/prog" >"$d/prog.antes"
  nombres "$d/datos" >"$d/datos.antes"
  (cd "$d" && corre "$d/prog/zev-lote$exe" "$@" --informe "$(rw "$d/informe.json")" "$(rw "$d/datos")" \
    </dev/null >"$d/salida" 2>"$d/errores")
  echo $? >"$d/estado"
}

# --- a. The unit tests -------------------------------------------------------

paso_unitarias() {
  local log=$pruebas/unitarias/ctest.log construye=$pruebas/unitarias/build.log n
  mkdir -p "$pruebas/unitarias"
  # The tests are built into the same build, after the programs.
  if ! { cmake -S . -B "$win" -DZEV_TESTS=ON && cmake --build "$win" -j"$(nproc)"; } >"$construye" 2>&1
  then
    falla "the tests do not build for Windows: $(grep -m1 -E 'error|FAILED' "$construye" |
      cut -c1-200) (unitarias/build.log)"
    return
  fi
  n=$(cd "$win" && ctest -N 2>/dev/null | sed -n 's/^Total Tests: //p')
  if [ -z "$n" ] || [ "$n" -eq 0 ]; then
    falla "build-windows holds no tests (ctest -N)"
    return
  fi
  if (cd "$win" && ctest --output-on-failure -j4 --timeout 900) >"$log" 2>&1; then
    pasa "$(grep -E 'tests passed' "$log" | tail -1); $(grep -c '\*\*\*Skipped' "$log") skipped, $(grep -c 'Not Run (Disabled)' "$log") disabled (unitarias/ctest.log)"
  else
    falla "$(grep -E 'tests passed' "$log" | tail -1); failed: $(sed -n '/The following tests FAILED/,$p' "$log" |
      grep -oE '^[[:space:]]*[0-9]+ - [^ ]+' | awk '{ if (NR <= 20) printf "%s ", $3 } END {
        if (NR > 20) printf "and %d more ", NR - 20 }')(unitarias/ctest.log)"
  fi
}

# --- b. The examples beside Linux -------------------------------------------

# The options of a set of examples/: its source's period from
# examples/README.md ("- 016/: ... for period 2024/11"; a set "-errores"
# has its consistent set's), or the activity for "031", which takes none.
opciones_de() {
  local base=${1%-errores} periodo
  periodo=$(awk -v s="- $base/:" '
      index($0, s) == 1 { dentro = 1; print; next }
      dentro && (/^- / || /^$/) { exit }
      dentro { print }' examples/README.md | tr '\n' ' ' |
    grep -oE 'for period [0-9]{4}/[0-9]{2}' | head -1 | grep -oE '[0-9]{4}/[0-9]{2}')
  if [ -n "$periodo" ]; then
    echo "--periodo $periodo"
  elif [ "$base" = 031 ]; then
    echo "--transporte"
  else
    return 1
  fi
}

paso_lote() {
  local w=$pruebas/lote conjunto nombre fuente opciones lado d malos=() n=0
  mkdir -p "$w"
  for conjunto in examples/*/; do
    nombre=$(basename "$conjunto")
    fuente=${nombre:0:3}
    if ! opciones=$(opciones_de "$nombre"); then
      malos+=("$nombre: no period in examples/README.md")
      continue
    fi
    for lado in linux windows; do
      d=$w/$nombre/$lado
      mkdir -p "$d"
      if [ "$lado" = linux ]; then cp -r "$ref/bin" "$d/prog"; else copia_programa "$d/prog"; fi
      cp -r "$conjunto" "$d/datos"
      if [ "$lado" = linux ]; then
        # shellcheck disable=SC2086
        (corre() { "$@"; }; rw() { printf '%s' "$1"; }; exe=""
          lote_en "$d" --ruc "$ruc" --fuente "$fuente" $opciones)
      else
        # shellcheck disable=SC2086
        lote_en "$d" --ruc "$ruc" --fuente "$fuente" $opciones
      fi
    done
    n=$((n + 1))
    if ! python3 scripts/windows/compara.py corrida "$w/$nombre/linux" "$w/$nombre/windows" \
      >"$w/$nombre/diferencias" 2>&1; then
      malos+=("$nombre (status $(cat "$w/$nombre/linux/estado")/$(cat "$w/$nombre/windows/estado")): $(head -3 \
        "$w/$nombre/diferencias" | tr '\n' ';')")
    fi
  done
  informa "$n sets, each as on Linux" \
    "${#malos[@]} of $n sets differ (lote/<set>/diferencias):" "${malos[@]}"
}

# --- c. The key tools beside Linux ------------------------------------------

# The inputs: lines "RUC|type|year|number|serie|value|flag|amount" with CR LF.
genera_llaves() {
  local e=$1
  mkdir -p "$e"
  # Unique keys.
  awk 'BEGIN { for (i = 0; i < 3000; i++) printf "20600000005|01|2024|%07d|001|100|X|%d.00\r\n", i, i }' \
    >"$e/unicas.txt"
  # Repeated keys among blank, short and long lines, a last line without its end.
  awk 'BEGIN {
      for (i = 0; i < 2000; i++) printf "20600000005|01|2024|%07d|001|100|X|%d.00\r\n", i % 700, i
      printf "\r\n\n20600000005|01\r\n20600000005|01\r\n"
      s = ""; for (i = 0; i < 20000; i++) s = s "k"
      printf "20600000005|02|%s|1|001|1|Y|1\r\n20600000005|02|%s|1|001|1|Z|2\r\n", s, s
      printf "20600000005|03|2024|9|001|100|X|9.00" }' >"$e/repetidas.txt"
  # Many lines in a shuffled order, sorted through temporary files under a small budget.
  awk 'BEGIN { srand(7); for (i = 0; i < 200000; i++) {
      k = int(rand() * 190000); printf "%d|20600000005|%07d|x%d\r\n", i % 3, k, i } }' >"$e/grande.txt"
  # Parents and children: each side with keys the other lacks.
  awk 'BEGIN { for (i = 0; i < 1500; i++) printf "20600000005|%05d|001|P%d\r\n", i * 2, i }' >"$e/padres.txt"
  awk 'BEGIN { for (i = 0; i < 1500; i++) printf "20600000005|%05d|001|H%d|2\r\n", i * 3, i
               printf "20600000005|00000|001|repetido|2" }' >"$e/hijos.txt"
  awk 'BEGIN { for (i = 0; i < 1500; i++) printf "20600000005|%05d|001|H%d\r\n", i * 2, i }' >"$e/hijos_todos.txt"
}

paso_llaves() {
  local w=$pruebas/llaves e=$pruebas/llaves/entradas malos=() n=0 lado d caso llama
  mkdir -p "$w"
  genera_llaves "$e"
  llama=$ref/bench/llama_rovelink
  if [ "$simulado" != 1 ]; then
    llama=$win/bench/llama_rovelink.exe
    [ -f "$llama" ] || { falla "llama_rovelink.exe was not built"; return; }
  fi
  # name, budget (ZEV_KEYCHECK_MEMORIA, "" the tools' own), then the arguments
  # after the tool: dqvexe <input> <columns>, rovelink <parents> <children> <keys> <keys>.
  local casos=(
    "d_unicas||dqvexe unicas.txt 0,1,2,3,4,5"
    "d_repetidas||dqvexe repetidas.txt 0,1,2,3,4,5"
    "d_columna_cero||dqvexe repetidas.txt 0,2"
    "d_grande|262144|dqvexe grande.txt 1,2"
    "d_sin_entrada||dqvexe falta.txt 1"
    "r_completos||rovelink padres.txt hijos_todos.txt 1,2,3 1,2,3"
    "r_huerfanos||rovelink padres.txt hijos.txt 1,2,3,0 1,2,3"
    "r_grande|262144|rovelink grande.txt grande.txt 2,3 3,2"
    "r_sin_entrada||rovelink falta.txt hijos.txt 1 1"
  )
  for c in "${casos[@]}"; do
    IFS='|' read -r caso presupuesto orden <<<"$c"
    read -r -a args <<<"$orden"
    n=$((n + 1))
    for lado in linux windows; do
      d=$w/$caso/$lado
      mkdir -p "$d"
      (
        cd "$d" || exit
        [ -n "$presupuesto" ] && export ZEV_KEYCHECK_MEMORIA=$presupuesto
        if [ "$lado" = linux ]; then
          if [ "${args[0]}" = dqvexe ]; then
            "$ref/bin/dqvexe" "$e/${args[1]}" "$d/testdb.db" "${args[2]}" "$d/testdb.out"
          else
            "$ref/bench/llama_rovelink" "$ref/bin/librovelink.so" "$e/${args[1]}" "$e/${args[2]}" "${args[3]}" \
              "${args[4]}" "$d/msd1.txt" "$d/dmsc1.txt"
          fi
        elif [ "${args[0]}" = dqvexe ]; then
          corre "$programa/dqvexe$exe" "$(rw "$e/${args[1]}")" "$(rw "$d/testdb.db")" "${args[2]}" \
            "$(rw "$d/testdb.out")"
        elif [ "$simulado" = 1 ]; then
          "$llama" "$programa/librovelink.so" "$e/${args[1]}" "$e/${args[2]}" "${args[3]}" "${args[4]}" \
            "$d/msd1.txt" "$d/dmsc1.txt"
        else
          WINEPATH="" WINEDEBUG=-all,err+module wine "$llama" "$(rw "$programa/rovelink.dll")" \
            "$(rw "$e/${args[1]}")" "$(rw "$e/${args[2]}")" "${args[3]}" "${args[4]}" "$(rw "$d/msd1.txt")" \
            "$(rw "$d/dmsc1.txt")"
        fi
      ) </dev/null >"$d/salida" 2>"$d/errores"
      echo $? >"$d/estado"
    done
    local a=$w/$caso/linux b=$w/$caso/windows dif=""
    [ "$(cat "$a/estado")" = "$(cat "$b/estado")" ] ||
      dif+="status $(cat "$a/estado")/$(cat "$b/estado") ($(head -c 120 "$b/errores" | tr '\r\n' '  ')); "
    [ "$(tr -d '\r' <"$a/salida")" = "$(tr -d '\r' <"$b/salida")" ] ||
      dif+="output '$(head -c 80 "$a/salida")'/'$(head -c 80 "$b/salida" | tr -d '\r')'; "
    for f in testdb.out msd1.txt dmsc1.txt testdb.db kmxpadre.db kmxhijo.db kmxhijo2.db; do
      if [ -e "$a/$f" ] && [ ! -e "$b/$f" ]; then dif+="$f only on Linux; "
      elif [ ! -e "$a/$f" ] && [ -e "$b/$f" ]; then dif+="$f only on Windows; "
      elif [ -e "$a/$f" ] && [[ $f != *.db ]] && ! cmp -s "$a/$f" "$b/$f"; then dif+="$f differs; "
      fi
    done
    # Nothing else left behind (the tools' temporary files).
    local resto
    resto=$(diff <(ls -A "$a") <(ls -A "$b") | grep '^[<>]' | tr '\n' ' ')
    [ -z "$resto" ] || dif+="files left: $resto; "
    [ -z "$dif" ] || malos+=("$caso: $dif")
  done
  informa "$n runs of dqvexe and RovCheckData, each as on Linux" \
    "${#malos[@]} of $n runs differ (llaves/<case>/{linux,windows}):" "${malos[@]}"
}

# --- d. Two evaluations at once ---------------------------------------------

# Waits until the run $1 (a pid) has begun on the program directory $2: a
# name there that was not (its lock, the evaluation's folders and scratch);
# then a moment for its sign-in and listing. Fails when the run ends first.
espera_comienzo() {
  local pid=$1 prog=$2 antes k
  antes=$(ls -A "$programa")
  for ((k = 0; k < 1200; k++)); do
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$(ls -A "$prog")" != "$antes" ] && { sleep 0.5; kill -0 "$pid" 2>/dev/null; return; }
    sleep 0.05
  done
  return 1
}

# One case of two evaluations at once ($1: "programa", the same program
# directory with another data folder, or "datos", the same data folder from
# another program directory), the first over the large set. 0 when the second
# exits 4 with the code due while the first runs on to 0; 2 when the first
# ended too soon to tell; else 1, with what happened in $problema.
dos_a_la_vez() {
  local caso=$1 w=$pruebas/cerrojos pid1 r1 r2 seguia codigo esperado=directorio_ocupado prog2=prog1 datos2=otra
  [ "$caso" = datos ] && esperado=datos_ocupados prog2=prog2 datos2=grande
  rm -f "$w/grande/"*.zip "$w/otra/"*.zip
  (cd "$w" && corre "$w/prog1/zev-lote$exe" --ruc "$ruc" --fuente 016 --periodo 2024/11 --silencioso \
    --informe "$(rw "$w/$caso.1.json")" "$(rw "$w/grande")" </dev/null >"$w/$caso.1.salida" 2>"$w/$caso.1.errores") &
  pid1=$!
  if ! espera_comienzo "$pid1" "$w/prog1"; then
    wait "$pid1"
    return 2
  fi
  (cd "$w" && corre "$w/$prog2/zev-lote$exe" --ruc "$ruc" --fuente 016 --periodo 2024/11 \
    --informe "$(rw "$w/$caso.2.json")" "$(rw "$w/$datos2")" </dev/null >"$w/$caso.2.salida" 2>"$w/$caso.2.errores")
  r2=$?
  kill -0 "$pid1" 2>/dev/null
  seguia=$?
  wait "$pid1"
  r1=$?
  codigo=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["mensajes"][-1]["codigo"])' \
    "$w/$caso.2.json" 2>/dev/null)
  [ "$r2" = 4 ] && [ "$codigo" = "$esperado" ] && [ "$r1" = 0 ] && return 0
  [ "$r2" != 4 ] && [ "$seguia" != 0 ] && return 2
  problema="the second exited $r2 ($codigo; $esperado due), the first $r1: $(head -c 300 "$w/$caso.2.errores" |
    tr '\r\n' '  ')"
  return 1
}

paso_cerrojos() {
  local w=$pruebas/cerrojos registros=${ZEV_WIN_REGISTROS:-3000000} malos=() caso r intento problema
  mkdir -p "$w"
  copia_programa "$w/prog1"
  copia_programa "$w/prog2"
  mkdir -p "$w/grande" "$w/otra"
  cp examples/016/* "$w/grande/"
  cp examples/016/* "$w/otra/"
  for caso in programa datos; do
    # A first run that ends before the second has been refused tells
    # nothing: again with twice the records, at most three times.
    for intento in 1 2 3; do
      if [ ! -s "$w/grande.$registros" ]; then
        rm -f "$w"/grande.[0-9]*
        "$ref/bench/genera016" examples/016 4 "$registros" "$w/grande/${ruc}004202411.01.txt" ||
          { falla "genera016 failed"; return; }
        echo "$registros" >"$w/grande.$registros"
      fi
      dos_a_la_vez "$caso"
      r=$?
      ((r == 2)) || break
      registros=$((registros * 2))
    done
    case $r in
      0) ;;
      1) malos+=("$caso: $problema") ;;
      *) malos+=("$caso: the first run ended before the second was refused, even over $registros records") ;;
    esac
  done
  rm -f "$w/grande/${ruc}004202411.01.txt"
  informa "a second run on a held program directory and on a held data folder exits 4" \
    "${#malos[@]} of 2 cases:" "${malos[@]}"
}

# --- e. The window ------------------------------------------------------------

# The user locale's short date, as the prefix keeps it.
fecha_corta() {
  wine reg query 'HKCU\Control Panel\International' /v sShortDate 2>/dev/null | tr -d '\r' |
    awk '$1 == "sShortDate" { print $3 }'
}

# The names of the visible windows of the screen, one a line.
ventanas() { xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null; }

# The visible windows but the desktop and those whose name holds $1.
otras_ventanas() { ventanas | grep -vxF 'zev - Wine desktop' | grep -vF -- "$1"; }

# Waits at most $2 seconds for a visible window whose name holds $1; with
# $3 "solo", gives up when another window (a box) has stayed for 5 seconds.
espera_ventana() {
  local k otra=0
  for ((k = 0; k < $2 * 5; k++)); do
    ventanas | grep -qF -- "$1" && return 0
    if [ "${3:-}" = solo ] && [ -n "$(otras_ventanas "$1")" ]; then
      ((++otra >= 25)) && return 1
    else
      otra=0
    fi
    sleep 0.2
  done
  return 1
}

paso_ventana() {
  local w=$pruebas/ventana fuente antes despues n problemas=() xvfb pid k
  mkdir -p "$w"
  [ -f "$bin/zev.exe" ] || { falla "no $bin/zev.exe"; return; }
  instala xdotool imagemagick || { falla "xdotool and imagemagick could not be installed"; return; }
  fuente=$(grep -oE '^- 016/: .*source 016 \("[^"]+"' examples/README.md | sed -E 's/.*\("//; s/"$//')
  copia_programa "$w/prog"
  cp -r examples/016 "$w/datos"
  # An earlier short date, the one a Spanish Windows has.
  antes="dd/MM/yyyy"
  wine reg add 'HKCU\Control Panel\International' /v sShortDate /t REG_SZ /d "$antes" /f >/dev/null 2>&1
  [ "$(fecha_corta)" = "$antes" ] || { falla "the short date cannot be set in the prefix"; return; }

  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$w/pantalla" 2>"$w/xvfb.log" &
  xvfb=$!
  for ((k = 0; k < 50; k++)); do [ -s "$w/pantalla" ] && break; sleep 0.1; done
  [ -s "$w/pantalla" ] || { kill "$xvfb"; falla "Xvfb did not start (ventana/xvfb.log)"; return; }
  local DISPLAY
  export DISPLAY=:$(cat "$w/pantalla")
  foto() { import -window root "$w/$1.png" 2>/dev/null; }
  (cd "$w" && env -u WINEQT_QPA_PLATFORM WINEPATH="" WINEDEBUG=-all,err+module \
    wine explorer /desktop=zev,800x600 "$(rw "$w/prog/zev.exe")" </dev/null >"$w/zev.salida" 2>&1) &
  pid=$!
  # Keys go to the window under the pointer: the desktop's background.
  xdotool mousemove 795 595

  if ! espera_ventana "ZEV-Programa Validador" 90 solo; then
    foto ingreso
    problemas+=("no sign-in window in 90 s; windows: $(ventanas | tr '\n' ';')")
  else
    sleep 1
    foto ingreso
    # The RUC box has the focus; the source box comes before it, its list
    # opened to type the name in (a blank on the closed box opens it).
    xdotool type --delay 80 "$ruc"
    xdotool key shift+Tab
    sleep 0.3
    xdotool key alt+Down
    sleep 0.5
    xdotool type --delay 50 "$fuente"
    sleep 0.3
    xdotool key Return
    sleep 0.5
    foto ingreso-lleno
    xdotool key Tab
    sleep 0.3
    xdotool key Return
    if ! espera_ventana "ZEV - Programa Validador" 60 solo; then
      foto principal
      problemas+=("no main window after the sign-in; windows: $(ventanas | tr '\n' ';')")
    else
      sleep 1
      despues=$(fecha_corta)
      [ "$despues" = "MM/dd/yyyy" ] || problemas+=("short date after the sign-in: '$despues', MM/dd/yyyy due")
      # The period, then the origin directory typed into its box; "&Ver
      # Archivos". Under Wine the keys reach the main window only once it
      # is clicked (the sign-in that had them is gone): each box is clicked
      # where Wine puts it on this desktop (the window at 88,20).
      xdotool mousemove 288 94 click 1
      sleep 0.3
      xdotool type --delay 80 2024
      xdotool mousemove 455 94 click 1
      sleep 0.3
      xdotool type --delay 80 11
      xdotool mousemove 410 122 click 1
      sleep 0.3
      xdotool type --delay 50 "$(rw "$w/datos")"
      xdotool mousemove 795 595
      sleep 0.5
      foto principal
      xdotool key alt+v
      sleep 3
      foto listado
      [ -z "$(otras_ventanas "ZEV - Programa Validador")" ] ||
        problemas+=("after \"&Ver Archivos\" a box: $(ventanas | tr '\n' ';')")
      # "&Evaluar": the five files listed are evaluated and packaged.
      xdotool key alt+e
      if espera_ventana "Archivos Consistentes" 120; then
        foto evaluado
        xdotool key Return
        n=$(find "$w/datos" -name '*.zip' | wc -l)
        ((n == 6)) || problemas+=("$n packages in the data folder after \"&Evaluar\", 6 due")
      else
        foto evaluado
        problemas+=("no \"Archivos Consistentes\" after \"&Evaluar\"; windows: $(ventanas | tr '\n' ';')")
      fi
      sleep 1
      xdotool key alt+s
      # The program ends (and Wine's desktop with it).
      for ((k = 0; k < 300; k++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$pid" 2>/dev/null && problemas+=("zev.exe still runs 30 s after \"&Salir\"")
      despues=$(fecha_corta)
      [ "$despues" = "$antes" ] || problemas+=("short date after \"&Salir\": '$despues', '$antes' due")
    fi
  fi
  foto final
  for ((k = 0; k < 100; k++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    # Every program of the build's prefix ends with its server, which starts again.
    problemas+=("zev.exe did not end")
    wineserver -k
    wait "$pid" 2>/dev/null
    zev_wine_prepara "$win" "$deps" || problemas+=("the Wine prefix does not start again")
  fi
  wait "$pid" 2>/dev/null
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  informa "sign-in, listing and evaluation of examples/016, the short date set and given back (ventana/*.png)" \
    "${#problemas[@]} problems (screenshots in ventana/):" "${problemas[@]}"
}

# --- f. The installer ---------------------------------------------------------

# The Unix path of a folder Windows names through a variable of the prefix.
carpeta_de() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }

paso_instalador() {
  local w=$pruebas/instalador instalador destino menu clave k problemas=() r
  clave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEV'
  mkdir -p "$w"
  instalador=$(ls "$win"/ZEV-*-instalador.exe 2>/dev/null | head -1)
  [ -n "$instalador" ] || { falla "no $win/ZEV-<version>-instalador.exe"; return; }
  # Wine's 64-bit prefix starts no 32-bit program, and says so with status 0.
  if ! x86_64-w64-mingw32-objdump -f "$instalador" | grep -q 'x86-64'; then
    falla "$(basename "$instalador") is a 32-bit program, which a 64-bit Windows without its 32-bit part (and this Wine) cannot start (NSIS: Target amd64-unicode)"
    return
  fi
  destino=$(carpeta_de LOCALAPPDATA)/Programs/ZEV
  menu="$(carpeta_de APPDATA)/Microsoft/Windows/Start Menu/Programs/ZEV.lnk"
  [ "$destino" != /Programs/ZEV ] || { falla "no %LOCALAPPDATA% in the prefix"; return; }
  # An earlier run's installation goes first.
  [ -f "$destino/Desinstalar.exe" ] && corre "$destino/Desinstalar.exe" /S >/dev/null 2>&1
  for ((k = 0; k < 100; k++)); do [ -e "$destino" ] || break; sleep 0.2; done
  rm -rf "$destino"

  corre "$instalador" /S >"$w/instala.log" 2>&1
  r=$?
  if [ "$r" != 0 ] || [ ! -f "$destino/zev-lote.exe" ]; then
    falla "the installer exited $r, $destino/zev-lote.exe $([ -f "$destino/zev-lote.exe" ] || echo not) there"
    return
  fi
  [ -f "$menu" ] || problemas+=("no Start-menu entry $menu")
  wine reg query "$clave" >/dev/null 2>&1 || problemas+=("no uninstall entry $clave")
  cmp -s <(nombres "$bin") <(nombres "$destino" | grep -vx Desinstalar.exe) ||
    problemas+=("installed files differ from the program directory: $(diff <(nombres "$bin") \
      <(nombres "$destino" | grep -vx Desinstalar.exe) | grep '^[<>]' | head -5 | tr '\n' ' ')")

  cp -r examples/016 "$w/016"
  (cd "$w" && corre "$destino/zev-lote.exe" --ruc "$ruc" --fuente 016 --periodo 2024/11 \
    --informe "$(rw "$w/informe.json")" "$(rw "$w/016")" </dev/null >"$w/salida" 2>"$w/errores")
  r=$?
  [ "$r" = 0 ] || problemas+=("the installed zev-lote.exe exited $r: $(head -c 300 "$w/errores" | tr '\n' ' ')")

  # The uninstaller runs a copy of itself and ends at once: its work is waited for.
  corre "$destino/Desinstalar.exe" /S >"$w/desinstala.log" 2>&1
  r=$?
  for ((k = 0; k < 300; k++)); do [ -e "$destino" ] || break; sleep 0.2; done
  [ "$r" = 0 ] || problemas+=("the uninstaller exited $r")
  [ ! -e "$destino" ] || problemas+=("$destino stays after the uninstaller: $(nombres "$destino" | head -5 |
    tr '\n' ' ')")
  [ ! -e "$menu" ] || problemas+=("the Start-menu entry stays")
  ! wine reg query "$clave" >/dev/null 2>&1 || problemas+=("the uninstall entry stays")
  informa "installed silently, examples/016 evaluated with status 0 by the installed zev-lote.exe, uninstalled" \
    "${#problemas[@]} problems:" "${problemas[@]}"
}

for paso in "${pasos[@]}"; do
  if [ "$simulado" = 1 ] && [[ " lote llaves cerrojos " != *" $paso "* ]]; then
    echo "SKIP $paso: not simulated"
    continue
  fi
  "paso_$paso"
done
if ((${#fallidos[@]})); then
  echo "test.sh: failed: ${fallidos[*]} (files in $pruebas)"
  exit 1
fi
echo "test.sh: every step passed (files in $pruebas)"
