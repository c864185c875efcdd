#!/usr/bin/env bash
# Sets up, builds and starts Wortfang in the current desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/einrichten.sh

bau="${WORTFANG_BAU:-build-app}"
cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWORTFANG_TESTS=OFF -DWORTFANG_BENCH=OFF >/dev/null
cmake --build "$bau" -j "$(nproc)" --target wortfang

exec "$bau/WortfangMac/wortfang" "$@"
