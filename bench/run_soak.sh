#!/usr/bin/env bash
# Runs the soak and fault runs of the live tuner under a private display and sound
# server, as the test script does for the tests. Build first (scripts/test.sh
# or cmake --build build --target bench_soak).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/display.sh"
source "$root/tests/support/sound_server.sh"
trap 'stop_sound_server; stop_display' EXIT
start_display
start_sound_server
"$root/build/bench/bench_soak" "$@"
