#!/usr/bin/env bash
# Installs what is missing, builds Quintavo and starts it on the current display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$(nproc)" --target quintavo
exec "$root/build/src/app/quintavo"
