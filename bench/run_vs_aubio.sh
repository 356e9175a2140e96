#!/usr/bin/env bash
# quintavo-analyze against aubiopitch -p yin (Debian aubio-tools) on one long
# file, in one run, interleaved A B A B A B so that a busy machine weighs on
# both alike: seconds of audio per CPU second for each, and the ratio. The
# file is 300 s of plucked strings and a bowed-like tone made with sox.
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
sox -n -r 44100 -b 16 "$work/a.wav" synth 100 pluck 110 pluck 220 2>/dev/null
sox -n -r 44100 -b 16 "$work/b.wav" synth 100 sawtooth 330 fade 0 100 1 2>/dev/null
sox -n -r 44100 -b 16 "$work/c.wav" synth 100 pluck 82.4 pluck 196 2>/dev/null
sox "$work/a.wav" "$work/b.wav" "$work/c.wav" "$file"
seconds="$(soxi -D "$file")"

# CPU seconds (user + system) of one command.
cpu() {
  local out
  out="$( { /usr/bin/time -f '%U %S' "$@" >/dev/null 2>/dev/null; } 2>&1 | tail -1)"
  awk '{print $1 + $2}' <<<"$out"
}

echo "file: ${seconds} s of audio; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
q_total=0
a_total=0
for round in 1 2 3; do
  q="$(cpu "$analyzer" "$file")"
  a="$(cpu aubiopitch -p yin -i "$file")"
  echo "round $round: quintavo-analyze ${q} CPU s, aubiopitch -p yin ${a} CPU s"
  q_total="$(awk -v x="$q_total" -v y="$q" 'BEGIN{print x + y}')"
  a_total="$(awk -v x="$a_total" -v y="$a" 'BEGIN{print x + y}')"
done
awk -v s="$seconds" -v q="$q_total" -v a="$a_total" 'BEGIN{
  printf "quintavo-analyze: %.0f s of audio per CPU second\n", 3 * s / q;
  printf "aubiopitch -p yin: %.0f s of audio per CPU second\n", 3 * s / a;
  printf "quintavo-analyze is %.1f times as fast\n", a / q }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
