#!/usr/bin/env bash
# Installs what is missing, builds Quintavo with its tests and benchmarks, and
# runs the whole test suite: the main build under a private Xvfb display, then
# the numeric cores again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/deps.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$jobs"

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DQUINTAVO_BUILD_GUI=OFF -DQUINTAVO_BUILD_BENCH=OFF -DQUINTAVO_SANITIZE=address,undefined
cmake --build "$root/build-asan" -j "$jobs"

# shellcheck source=scripts/display.sh
source "$root/scripts/display.sh"
start_display
trap stop_display EXIT

ctest --test-dir "$root/build" --output-on-failure
ctest --test-dir "$root/build-asan" --output-on-failure
