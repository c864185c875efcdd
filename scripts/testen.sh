#!/usr/bin/env bash
# Sets up, builds and runs every test inside the private test environment.
#   scripts/testen.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/einrichten.sh --tests

bau="${WORTFANG_BAU:-build-test}"
jobs="$(nproc)"

# Formatting is part of the checks.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror

cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORTFANG_WERROR=ON >/dev/null
cmake --build "$bau" -j "$jobs"

scripts/testumgebung.sh ctest --test-dir "$bau" --output-on-failure -j "$jobs" "$@"

# The kit and the text rules once more under AddressSanitizer, LeakSanitizer and UBSan: the
# libraries without display build fast, and their tests stop at the first memory or lifetime fault.
# The whole suite under the sanitizers is the `asan` preset (README).
san="${WORTFANG_BAU_SANITIZER:-build-test-asan}"
cmake -S . -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWORTFANG_WERROR=ON -DWORTFANG_SANITIZER=address \
    -DWORTFANG_BENCH=OFF >/dev/null
cmake --build "$san" -j "$jobs" --target wortfang_tests_grund wortfang_tests_textregeln
scripts/testumgebung.sh ctest --test-dir "$san" --output-on-failure -j "$jobs" -L '^(grund|textregeln)$' "$@"
