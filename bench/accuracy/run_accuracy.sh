#!/usr/bin/env bash
# Pitch accuracy of quintavo-analyze's estimators, of aubio and of Praat over
# a corpus of notes from two General MIDI sample sets, the same notes with the
# faults of real inputs, and synthetic tones; prints Markdown tables.
#
#   bash bench/accuracy/run_accuracy.sh [--analyzer PATH] [--corpus DIR] [--jobs N]
#                                       [more options of accuracy.py]
#
# Installs the Debian packages it needs when they are missing, renders the
# corpus into DIR (default build/accuracy-corpus) when it is missing or out of
# date, and, when no --analyzer is given and build/ has none, builds
# quintavo-analyze there first. `python3 bench/accuracy/accuracy.py --help`
# lists the other options.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

analyzer=""
corpus="$root/build/accuracy-corpus"
jobs="$(nproc)"
forward=()
while [ $# -gt 0 ]; do
  case "$1" in
    --analyzer) analyzer="$2"; shift 2 ;;
    --analyzer=*) analyzer="${1#*=}"; shift ;;
    --corpus) corpus="$2"; shift 2 ;;
    --corpus=*) corpus="${1#*=}"; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    --jobs=*) jobs="${1#*=}"; shift ;;
    *) forward+=("$1"); shift ;;
  esac
done

packages=(fluidsynth musescore-general-soundfont csound-soundfont aubio-tools praat python3
  python3-numpy)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}" >&2
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q >&2
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

if [ -z "$analyzer" ]; then
  analyzer="$root/build/src/analyze/quintavo-analyze"
  if [ ! -x "$analyzer" ]; then
    echo "Building quintavo-analyze in $root/build" >&2
    bash "$root/scripts/deps.sh" >&2
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    cmake --build "$root/build" -j "$jobs" --target quintavo-analyze >&2
  fi
fi

# Debian's interpreter, the one python3-numpy belongs to, whatever python3
# comes first on the PATH.
python=/usr/bin/python3
"$python" "$here/render_corpus.py" --out "$corpus" --jobs "$jobs" >&2
exec "$python" "$here/accuracy.py" --analyzer "$analyzer" --corpus "$corpus" --jobs "$jobs" \
  "${forward[@]}"
