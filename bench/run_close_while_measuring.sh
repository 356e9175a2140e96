#!/usr/bin/env bash
# Starts the real program again and again under a private display and sound
# server, starts measuring a tone, and quits it with Ctrl+Q while it
# measures: the end of the process is what is under test (a thread still
# starting or ending as the process exits crashes it), so each round is a
# process of its own. Prints one line per crash or hang and the totals.
#
#   bench/run_close_while_measuring.sh [ROUNDS] [PROGRAM]
#
# ROUNDS defaults to 500, PROGRAM to build/src/app/quintavo. Needs xdotool.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-500}"
program="${2:-$root/build/src/app/quintavo}"
command -v xdotool >/dev/null || {
  echo "needs xdotool (apt-get install xdotool)" >&2
  exit 2
}
source "$root/scripts/display.sh"
source "$root/tests/support/sound_server.sh"
work="$(mktemp -d /tmp/quintavo-close.XXXXXX)"
tone_pid=""
cleanup() {
  [ -n "$tone_pid" ] && kill -- "-$tone_pid" 2>/dev/null
  stop_sound_server
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
start_display
start_sound_server
export XDG_CONFIG_HOME="$work/config"
set -m
(play_tone 440) &
tone_pid=$!
set +m

recording_streams() { pactl list short source-outputs 2>/dev/null | wc -l; }

crashes=0
hangs=0
not_measuring=0
unsaved=0
for round in $(seq 1 "$rounds"); do
  rm -rf "$XDG_CONFIG_HOME"
  "$program" >"$work/out.txt" 2>&1 &
  pid=$!
  window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name Quintavo 2>/dev/null | head -1)"
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers space
    # Measuring: its stream is open at the sound server. Then a moment more,
    # so results flow while the window closes.
    for _ in $(seq 1 100); do
      [ "$(recording_streams)" -ge 1 ] && break
      sleep 0.05
    done
    [ "$(recording_streams)" -ge 1 ] || not_measuring=$((not_measuring + 1))
    sleep "0.$((RANDOM % 5))"
    xdotool key --clearmodifiers ctrl+q
  else
    not_measuring=$((not_measuring + 1))
    kill "$pid" 2>/dev/null
  fi
  # A close that does not end the process within 20 s is a hang.
  status=""
  for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    hangs=$((hangs + 1))
    echo "round $round: still running 20 s after Ctrl+Q"
    kill -9 "$pid" 2>/dev/null
  fi
  wait "$pid"
  status=$?
  if [ "$status" -ge 128 ] && [ "$status" -ne 137 ]; then
    crashes=$((crashes + 1))
    echo "round $round: exit status $status"
    tail -5 "$work/out.txt"
  fi
  [ -f "$XDG_CONFIG_HOME/Quintavo/Quintavo.ini" ] || unsaved=$((unsaved + 1))
done
echo "rounds=$rounds crashes=$crashes hangs=$hangs not_measuring=$not_measuring settings_not_written=$unsaved"
