# Sourced by the benchmarks: a private X display and PulseAudio null sink
# ("bench_out"), and a copy of the staged build in a temp folder with
# play_on_screen_keyboard on (synthetic keys carry no device). Everything
# started here is stopped by PID on exit.
#   bench_session_start       (STAGE: the staged build) -> DISPLAY, XDG_RUNTIME_DIR, BENCH_DIR, BENCH_APP
set -euo pipefail
BENCH_PIDS=()
bench_cleanup() {
  for p in "${BENCH_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${BENCH_DIR:-}" ] && rm -rf "$BENCH_DIR"
}
trap bench_cleanup EXIT

bench_session_start() {
  BENCH_DIR="$(mktemp -d /tmp/cw-bench.XXXXXX)"; chmod 700 "$BENCH_DIR"
  export XDG_RUNTIME_DIR="$BENCH_DIR/run" HOME="$BENCH_DIR/home" XDG_DATA_HOME="$BENCH_DIR/home/.local/share"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"; chmod 700 "$XDG_RUNTIME_DIR"
  unset PULSE_SERVER
  exec 9>"$XDG_RUNTIME_DIR/display"
  Xvfb -displayfd 9 -nolisten tcp -screen 0 1280x1024x24 >"$BENCH_DIR/xvfb.log" 2>&1 &
  BENCH_PIDS+=($!); exec 9>&-
  until [ -s "$XDG_RUNTIME_DIR/display" ]; do sleep 0.01; done
  export DISPLAY=":$(tr -d '\n' <"$XDG_RUNTIME_DIR/display")"
  DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=bench_out rate=48000" \
    --log-target=file:"$BENCH_DIR/pulse.log" >/dev/null 2>&1 &
  BENCH_PIDS+=($!)
  until pactl info >/dev/null 2>&1; do sleep 0.01; done
  pactl set-default-sink bench_out

  # The staged build as a portable copy; a first start writes its settings.
  cp -a "$STAGE" "$BENCH_DIR/app"
  BENCH_APP="$BENCH_DIR/app/clackwave"
  "$BENCH_APP" --headless >"$BENCH_DIR/first.log" 2>&1 &
  local first=$!
  for _ in $(seq 1 500); do [ -s "$BENCH_DIR/app/data/config.json" ] && break; sleep 0.01; done
  kill -INT "$first" 2>/dev/null || true; wait "$first" 2>/dev/null || true
  python3 - "$BENCH_DIR/app/data/config.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path) as f:
    config = json.load(f)
config["play_on_screen_keyboard"] = True
with open(path, "w") as f:
    json.dump(config, f, indent=2)
PY
}
