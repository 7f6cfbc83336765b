#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test through CTest, then the ThreadSanitizer build, then the
# Windows build's tests under Wine (scripts/windows/test.sh; ZEV_SIN_WINDOWS=1
# leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEV_SANITIZE=ON -DZEV_TESTS=ON -DZEV_BENCH=ON
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)" --timeout 600
cd ..
# The run's worker threads, under ThreadSanitizer.
bash scripts/test-tsan.sh
# The Windows build, under Wine.
if [ "${ZEV_SIN_WINDOWS:-0}" != 1 ]; then
  bash scripts/windows/test.sh
fi
