#!/usr/bin/env bash
# Sets up, builds and runs every test inside the private test environment.
#   scripts/testen.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/einrichten.sh

bau="${WORTFANG_BAU:-build-test}"
jobs="$(nproc)"

# Formatting is part of the checks.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror

cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORTFANG_WERROR=ON >/dev/null
cmake --build "$bau" -j "$jobs"

scripts/testumgebung.sh ctest --test-dir "$bau" --output-on-failure -j "$jobs" "$@"
