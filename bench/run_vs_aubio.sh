#!/usr/bin/env bash
# quintavo-analyze against aubiopitch -p yin (Debian aubio-tools) on one long
# file, in one run, interleaved A B A B A B so that a busy machine weighs on
# both alike: seconds of audio per CPU second for each, and the ratio. The
# file is 300 s of plucked strings and a sawtooth tone made with sox.
#   bench/run_vs_aubio.sh [quintavo-analyze path]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
analyzer="${1:-$root/build/src/analyze/quintavo-analyze}"
for tool in aubiopitch sox /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends aubio-tools sox time
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/long.wav"
sox -n -r 44100 -b 16 -c 1 "$work/a.wav" synth 100 pluck 110 2>/dev/null
sox -n -r 44100 -b 16 -c 1 "$work/b.wav" synth 100 sawtooth 330 fade 0 100 1 2>/dev/null
sox -n -r 44100 -b 16 -c 1 "$work/c.wav" synth 100 pluck 82.4 2>/dev/null
sox "$work/a.wav" "$work/b.wav" "$work/c.wav" "$file"
seconds="$(soxi -D "$file")"

# CPU seconds (user + system) of one command.
cpu() {
  /usr/bin/time -o "$work/time" -f '%U %S' "$@" >/dev/null 2>&1
  awk '{print $1 + $2}' "$work/time"
}

echo "file: ${seconds} s of audio; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# aubiopitch's defaults analyse a 2048-sample buffer every 256 samples;
# the same frame and hop as quintavo-analyze's defaults (4096, 4096) are
# measured too, for a like-for-like figure.
q_total=0
a_total=0
b_total=0
add() { awk -v x="$1" -v y="$2" 'BEGIN{print x + y}'; }
for round in 1 2 3; do
  q="$(cpu "$analyzer" "$file")"
  a="$(cpu aubiopitch -p yin -i "$file")"
  b="$(cpu aubiopitch -p yin -B 4096 -H 4096 -i "$file")"
  echo "round $round: quintavo-analyze ${q} CPU s, aubiopitch -p yin ${a} CPU s," \
    "aubiopitch -p yin -B 4096 -H 4096 ${b} CPU s"
  q_total="$(add "$q_total" "$q")"
  a_total="$(add "$a_total" "$a")"
  b_total="$(add "$b_total" "$b")"
done
awk -v s="$seconds" -v q="$q_total" -v a="$a_total" -v b="$b_total" 'BEGIN{
  printf "quintavo-analyze: %.0f s of audio per CPU second\n", 3 * s / q;
  printf "aubiopitch -p yin: %.0f s of audio per CPU second (%.1f times slower)\n", 3 * s / a, a / q;
  printf "aubiopitch -p yin -B 4096 -H 4096: %.0f s of audio per CPU second (%.1f times slower)\n", 3 * s / b, b / q }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
