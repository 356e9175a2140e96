# Sourced by the scripts that need a display: starts a private Xvfb server on
# a free display number and stops exactly that server again.

start_display() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  # -displayfd lets the server pick a free display and tell us its number.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
}

stop_display() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
