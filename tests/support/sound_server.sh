#!/usr/bin/env bash
# A private PulseAudio daemon with a null sink whose monitor is the default
# input, so PortAudio records real audio on a machine without a sound card.
#
# By hand:
#   source tests/audio/sound_server.sh
#   start_sound_server          # exports PULSE_SERVER / PULSE_RUNTIME_PATH
#   play_tone 440 &             # a sine into the null sink (until killed)
#   stop_sound_server
#
# The daemon runs in the foreground of a background job (as root it refuses
# the usual daemonised user mode), so stopping it stops exactly what we
# started.

# Runs a sound server in the foreground with all its files in DIR (its
# socket is DIR/native): a null sink at 44.1 kHz whose monitor is the
# default input, and a second one (quintavo_second) for tests that choose
# another input device. Tests that end and restart a server of their own run this.
run_sound_server() {
  local dir="$1"
  export PULSE_RUNTIME_PATH="$dir/runtime"
  export PULSE_STATE_PATH="$dir/state"
  mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
  cat >"$dir/server.pa" <<PA
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
load-module module-null-sink sink_name=quintavo_null rate=44100 channels=1
load-module module-null-sink sink_name=quintavo_second rate=44100 channels=1
set-default-sink quintavo_null
set-default-source quintavo_null.monitor
PA
  exec pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --log-target=file:"$dir/pulse.log" >/dev/null 2>&1
}

start_sound_server() {
  QUINTAVO_PULSE_DIR="$(mktemp -d /tmp/quintavo-pulse.XXXXXX)"
  (run_sound_server "$QUINTAVO_PULSE_DIR") &
  QUINTAVO_PULSE_PID=$!
  export PULSE_RUNTIME_PATH="$QUINTAVO_PULSE_DIR/runtime"
  export PULSE_STATE_PATH="$QUINTAVO_PULSE_DIR/state"
  export PULSE_SERVER="unix:$QUINTAVO_PULSE_DIR/native"
  # The second sink's monitor as an input device of its own name: ALSA reads
  # the user's configuration from $HOME, once per process, at the first
  # device probe (which the toolkit may already make at start-up), so the
  # programs run from here get a home of their own from the start.
  mkdir -p "$QUINTAVO_PULSE_DIR/home"
  cat >"$QUINTAVO_PULSE_DIR/home/.asoundrc" <<ASOUND
pcm.quintavo_second {
  type pulse
  device "quintavo_second.monitor"
}
ASOUND
  export HOME="$QUINTAVO_PULSE_DIR/home"

  local i
  for i in $(seq 1 300); do
    if pactl info >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  echo "PulseAudio did not come up; see $QUINTAVO_PULSE_DIR/pulse.log" >&2
  return 1
}

# Plays a sine of the given frequency (Hz) and volume (0..1, default 0.5)
# into a null sink (default: the default one) until killed.
# The low latency matters: left alone, a null sink renders in 2 s blocks.
play_tone() {
  local frequency="${1:-440}"
  local volume="${2:-0.5}"
  local sink="${3:-}"
  sox -q -n -t raw -r 44100 -c 1 -e floating-point -b 32 - synth 3600 sine "$frequency" vol "$volume" 2>/dev/null |
    pacat --playback --raw --format=float32le --rate=44100 --channels=1 --latency-msec=20 \
      ${sink:+--device="$sink"}
}

stop_sound_server() {
  if [ -n "${QUINTAVO_PULSE_PID:-}" ]; then
    kill "$QUINTAVO_PULSE_PID" 2>/dev/null || true
    wait "$QUINTAVO_PULSE_PID" 2>/dev/null || true
    QUINTAVO_PULSE_PID=""
  fi
  if [ -n "${QUINTAVO_PULSE_DIR:-}" ]; then
    rm -rf "$QUINTAVO_PULSE_DIR"
    QUINTAVO_PULSE_DIR=""
  fi
}
