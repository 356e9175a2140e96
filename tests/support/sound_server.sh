#!/usr/bin/env bash
# A private sound server with a null sink whose monitor is the default input,
# so PortAudio records real audio on a machine without a sound card. Two kinds,
# chosen by QUINTAVO_SOUND_SERVER:
#   pulseaudio  (the default) the PulseAudio daemon
#   pipewire    PipeWire with WirePlumber and its PulseAudio replacement, on
#               a private session bus, as Debian's desktop runs it
# Both are reached the same way, through PULSE_SERVER: PortAudio goes through
# ALSA's pulse plugin, the tests' tone player through pacat.
#
# By hand:
#   source tests/support/sound_server.sh
#   start_sound_server          # exports PULSE_SERVER and HOME
#   play_tone 440 &             # a sine into the null sink (until killed)
#   play_file strum.wav &       # a 44.1 kHz mono file, over and over
#   stop_sound_server
#
# The server runs in a process group of its own (PipeWire is four processes),
# so stopping it stops exactly what we started.

# Runs a sound server in the foreground with all its files in DIR (its
# socket is DIR/native): a null sink at 44.1 kHz whose monitor is the
# default input, and a second one (quintavo_second) for tests that choose
# another input device. Tests that end and restart a server of their own run
# this.
run_sound_server() {
  case "${QUINTAVO_SOUND_SERVER:-pulseaudio}" in
    pulseaudio) run_pulseaudio "$1" ;;
    pipewire) run_pipewire "$1" ;;
    *)
      echo "QUINTAVO_SOUND_SERVER must be pulseaudio or pipewire" >&2
      return 2
      ;;
  esac
}

run_pulseaudio() {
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
  # As root the daemon refuses the usual daemonised user mode; in the
  # foreground it is the process we started.
  exec pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --log-target=file:"$dir/pulse.log" >/dev/null 2>&1
}

run_pipewire() {
  local dir="$1"
  # Everything PipeWire and WirePlumber keep lives in DIR, nothing in the
  # user's home or the machine's runtime directory.
  export XDG_RUNTIME_DIR="$dir/xdg"
  export XDG_CONFIG_HOME="$dir/config"
  export XDG_STATE_HOME="$dir/state"
  export XDG_DATA_HOME="$dir/data"
  # The PulseAudio replacement puts its socket ("native") here.
  export PULSE_RUNTIME_PATH="$dir"
  export PULSE_SERVER="unix:$dir/native"
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  # A restart after a kill finds the old sockets: no process listens on them.
  rm -f "$dir/bus" "$dir/native"

  local log="$dir/pipewire.log"
  # WirePlumber talks to the session bus; a private one, so nothing of the
  # machine's desktop (if any) is touched.
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" >>"$log" 2>&1 &
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
  local i
  for i in $(seq 1 100); do
    [ -S "$dir/bus" ] && break
    sleep 0.05
  done
  pipewire >>"$log" 2>&1 &
  wireplumber >>"$log" 2>&1 &
  pipewire-pulse >>"$log" 2>&1 &
  # Each step is retried until the server reports the null sink's monitor
  # as its default input, for as long as a loaded machine may need: the
  # PulseAudio replacement can take long to answer at all; it takes
  # PulseAudio's commands at run time, not a script, and a command given
  # before it is ready is lost; and the defaults live in the session
  # manager's metadata, which WirePlumber may not have made yet when the
  # server first answers (pactl then says "Not supported"), and a default
  # set before its policy has started can be replaced by the one it picks.
  local sink loaded=""
  for i in $(seq 1 1200); do
    if pactl info >/dev/null 2>&1; then
      # A sink is loaded once: one that is loaded may take a moment to show.
      for sink in quintavo_null quintavo_second; do
        case " $loaded " in
          *" $sink "*) ;;
          *) pactl load-module module-null-sink sink_name="$sink" rate=44100 channels=1 \
            >>"$log" 2>&1 && loaded="$loaded $sink" ;;
        esac
      done
      [ "$loaded" = " quintavo_null quintavo_second" ] &&
        pactl set-default-sink quintavo_null 2>/dev/null &&
        pactl set-default-source quintavo_null.monitor 2>/dev/null &&
        sound_server_ready && break
    fi
    sleep 0.1
  done
  # The server lives as long as its processes; a kill of the group ends all,
  # and so does a TERM to this shell (a test that started it has died).
  trap 'trap - TERM; kill 0' TERM
  wait
}

# True once the server answers with the null sink's monitor as the default
# input, which is when a test can record from it.
sound_server_ready() {
  pactl info 2>/dev/null | grep -q '^Default Source: quintavo_null\.monitor$'
}

start_sound_server() {
  QUINTAVO_PULSE_DIR="$(mktemp -d /tmp/quintavo-sound.XXXXXX)"
  # setsid: a session and process group of its own, which stop_sound_server
  # ends whole. setsid forks when it is started as a group leader (a shell
  # with job control), so the group's number comes from inside.
  setsid bash -c "echo \$\$ >'$QUINTAVO_PULSE_DIR/group'; source '${BASH_SOURCE[0]}'; run_sound_server '$QUINTAVO_PULSE_DIR'" &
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
  for i in $(seq 1 1200); do
    if [ -z "${QUINTAVO_PULSE_GROUP:-}" ] && [ -s "$QUINTAVO_PULSE_DIR/group" ]; then
      QUINTAVO_PULSE_GROUP="$(cat "$QUINTAVO_PULSE_DIR/group")"
    fi
    if [ -n "${QUINTAVO_PULSE_GROUP:-}" ] && sound_server_ready; then
      echo "Sound server: ${QUINTAVO_SOUND_SERVER:-pulseaudio} at $PULSE_SERVER"
      return 0
    fi
    sleep 0.1
  done
  echo "The sound server (${QUINTAVO_SOUND_SERVER:-pulseaudio}) did not come up; see the logs in $QUINTAVO_PULSE_DIR" >&2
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

play_file() {
  local file="$1"
  local sink="${2:-}"
  sox -q "$file" -t raw -r 44100 -c 1 -e floating-point -b 32 - repeat 1000 2>/dev/null |
    pacat --playback --raw --format=float32le --rate=44100 --channels=1 --latency-msec=20 \
      ${sink:+--device="$sink"}
}

stop_sound_server() {
  if [ -n "${QUINTAVO_PULSE_GROUP:-}" ]; then
    kill -TERM -- "-$QUINTAVO_PULSE_GROUP" 2>/dev/null || true
    local i
    for i in $(seq 1 50); do
      kill -0 -- "-$QUINTAVO_PULSE_GROUP" 2>/dev/null || break
      sleep 0.1
    done
    # Whatever did not end on TERM within 5 s (a stopped process) ends now.
    kill -KILL -- "-$QUINTAVO_PULSE_GROUP" 2>/dev/null || true
    QUINTAVO_PULSE_GROUP=""
  fi
  if [ -n "${QUINTAVO_PULSE_DIR:-}" ]; then
    rm -rf "$QUINTAVO_PULSE_DIR"
    QUINTAVO_PULSE_DIR=""
  fi
}
