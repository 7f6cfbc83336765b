#!/usr/bin/env bash
# Builds everything but the windows with ThreadSanitizer and runs its tests:
# the evaluation run checks large files on worker threads.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEV_TSAN=ON -DZEV_TESTS=ON -DZEV_APP=OFF -DZEV_BENCH=OFF
cmake --build build-tsan -j"$(nproc)"
cd build-tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j"$(nproc)" --timeout 600
