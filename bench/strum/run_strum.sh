#!/usr/bin/env bash
# Accuracy of reading every string of a strum, over the strum corpus, and
# the cost of a frame; prints a Markdown table and Google Benchmark's.
#
#   bash bench/strum/run_strum.sh [--build DIR] [--corpus DIR] [--synthetic-only]
#                                 [more options of bench_strum]
#
# Renders the corpus into DIR (default build/strum-corpus) when it is
# missing or out of date (the rendered set needs fluidsynth and
# musescore-general-soundfont, the renderer python3-numpy), and builds
# bench_strum in the build directory (default build) when it is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

build="$root/build"
corpus="$root/build/strum-corpus"
render=()
forward=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --synthetic-only) render+=("$1"); shift ;;
    *) forward+=("$1"); shift ;;
  esac
done

if [ ! -x "$build/bench/bench_strum" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTAVO_BUILD_GUI=OFF >&2
  cmake --build "$build" -j 1 --target bench_strum >&2
fi
# Debian's interpreter, the one python3-numpy belongs to.
/usr/bin/python3 "$here/render_strums.py" --out "$corpus" "${render[@]}" >&2
exec "$build/bench/bench_strum" --corpus "$corpus" "${forward[@]}"
