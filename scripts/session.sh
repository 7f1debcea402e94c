# Sourced by the test scripts: a private X display (Xvfb), PulseAudio with a
# null sink "test_out" as the default output, and a D-Bus session, each
# started in the background and stopped by PID when the script exits (with
# the private runtime folder they live in).
#   session_start   -> XDG_RUNTIME_DIR, DISPLAY, DBUS_SESSION_BUS_ADDRESS, NO_AT_BRIDGE
SESSION_PIDS=()
session_stop() {
  for p in "${SESSION_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${XDG_RUNTIME_DIR:-}" ] && rm -rf "$XDG_RUNTIME_DIR"
}

session_start() {
  trap session_stop EXIT
  export XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export NO_AT_BRIDGE=1

  exec 9>"$XDG_RUNTIME_DIR/display"
  Xvfb -displayfd 9 -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 & SESSION_PIDS+=($!)
  exec 9>&-
  until [ -s "$XDG_RUNTIME_DIR/display" ]; do sleep 0.01; done
  export DISPLAY=":$(cat "$XDG_RUNTIME_DIR/display")"

  # Off the session bus: a server there would keep the tests' private servers from starting.
  DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=test_out rate=48000" \
    --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" >/dev/null 2>&1 & SESSION_PIDS+=($!)
  until pactl info >/dev/null 2>&1; do sleep 0.01; done
  pactl set-default-sink test_out

  eval "$(dbus-launch --sh-syntax)"
  SESSION_PIDS+=("$DBUS_SESSION_BUS_PID")
}
