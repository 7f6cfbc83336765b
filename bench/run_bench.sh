#!/usr/bin/env bash
# Builds the benchmarks (Release) and reports records per second of the
# structure check next to the read-and-split baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
# ZEV_BENCH_BUILD names another build directory (default build-bench).
build="${ZEV_BENCH_BUILD:-build-bench}"
bash scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON -DZEV_TESTS=OFF -DZEV_APP=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_campos >/dev/null
"$build"/bench/bench_campos --benchmark_format=csv 2>/dev/null | awk -F, '
  /^"BM_LeeYDivide/ { base = $7 }
  /^"BM_VerificaEstructura/ { chk = $7 }
  END {
    printf "read and split only : %12.0f records/s\n", base
    printf "structure check     : %12.0f records/s\n", chk
    printf "check / baseline    : %6.1f %%  (target: at least 40 %%)\n", 100 * chk / base
  }'
