#!/usr/bin/env bash
# Runs the live-measurement benchmark under a private display and sound
# server, as the test script does for the tests. Build first (scripts/test.sh
# or cmake --build build --target bench_live).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The peer tuner measured beside Quintavo.
if ! command -v lingot >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lingot
fi
source "$root/scripts/display.sh"
source "$root/tests/support/sound_server.sh"
trap 'stop_sound_server; stop_display' EXIT
start_display
start_sound_server
"$root/build/bench/bench_live" "$@"
