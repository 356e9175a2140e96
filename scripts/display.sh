# Sourced by the scripts that need a display: starts a private Xvfb server on
# a free display number with the openbox window manager on it, as a desktop
# has one (title bars, minimum sizes, focus), and stops exactly those again.

start_display() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  # -displayfd lets the server pick a free display and tell us its number.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r number <"$fifo"
  export DISPLAY=":$number"
  # openbox runs its --startup command once it manages the screen; windows
  # opened before that would get no decorations. Opened for reading and
  # writing, the pipe does not block, so a window manager that never comes up
  # costs half a minute, not the run.
  local pipe ready
  exec {pipe}<>"$fifo"
  openbox --startup "sh -c 'echo up >$fifo'" >/dev/null 2>&1 &
  WM_PID=$!
  if ! read -r -t 30 -u "$pipe" ready; then
    echo "The window manager (openbox) did not come up on $DISPLAY" >&2
  fi
  exec {pipe}<&-
  rm -f "$fifo"
}

stop_display() {
  if [ -n "${WM_PID:-}" ]; then
    kill "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
    WM_PID=""
  fi
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
