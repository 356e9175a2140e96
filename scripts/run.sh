#!/usr/bin/env bash
# Installs what building and running need (not the test tools), builds
# Quintavo and starts it on the current display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/deps.sh" run
# The tests and benchmarks are switched off here, so their libraries need not
# be installed; scripts/test.sh switches them on again in the same tree.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUINTAVO_BUILD_TESTS=OFF -DQUINTAVO_BUILD_BENCH=OFF
cmake --build "$root/build" -j "$(nproc)" --target quintavo

program="$root/build/src/app/quintavo"
# Without a display the toolkit would only say it cannot start GTK; say what
# is wrong and what was built instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<EOF
Quintavo is built ($program), but there is no display to show its window on:
neither DISPLAY nor WAYLAND_DISPLAY is set. Run this command again from a
terminal of a desktop session (or over 'ssh -X'). The file analyser needs no
display: cmake --build build --target quintavo-analyze
EOF
  exit 1
fi
exec "$program"
