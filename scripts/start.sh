#!/usr/bin/env bash
# Builds ZEV (Release) with the sample parameter sets and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEV_TESTS=OFF
cmake --build build -j"$(nproc)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting ZEV on a virtual screen (xvfb-run)."
  exec xvfb-run -a build/bin/zev
fi
exec build/bin/zev
