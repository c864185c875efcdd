#!/usr/bin/env bash
# Sets up, builds, installs Wortfang into ~/.local (as a user installs it: executable, desktop
# file, icon) and starts the installed copy in the current desktop session. A second run rebuilds
# and reinstalls only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/einrichten.sh

bau="${WORTFANG_BAU:-build-app}"
ziel="${WORTFANG_ZIEL:-$HOME/.local}"
cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWORTFANG_TESTS=OFF -DWORTFANG_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX="$ziel" >/dev/null
cmake --build "$bau" -j "$(nproc)" --target wortfang
cmake --install "$bau" >/dev/null

exec "$ziel/bin/wortfang" "$@"
