#!/bin/bash
# A stop sent from outside reaches the program's handler (InstalaParada):
# the child tells it is ready, gets the signal, and ends with 128 + its
# number. Under Wine, SIGINT to the process arrives as Ctrl+C.
#   parada.sh <runner, "" for none> <hijo_so> <signal>...
set -u
runner=$1 hijo=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fallos=0
for senal in "$@"; do
  ${runner:+"$runner"} "$hijo" parada >"$dir/salida" 2>/dev/null </dev/null &
  pid=$!
  for _ in $(seq 600); do
    grep -q listo "$dir/salida" 2>/dev/null && break
    sleep 0.1
  done
  if ! grep -q listo "$dir/salida"; then
    echo "$senal: the child never got ready" >&2
    kill -KILL "$pid" 2>/dev/null
    exit 1
  fi
  kill "-$senal" "$pid"
  wait "$pid"
  rc=$?
  esperado=$((128 + $(kill -l "$senal")))
  if [ "$rc" -ne "$esperado" ]; then
    echo "$senal: exit status $rc, expected $esperado" >&2
    fallos=1
  fi
done
exit $fallos
