# Sourced by the benchmarks: a private X display and PulseAudio null sink
# ("bench_out"), and a copy of the staged build in a temp folder with
# play_on_screen_keyboard on (synthetic keys carry no device). Everything
# started here is stopped by PID on exit.
#   bench_session_start       (STAGE: the staged build) -> DISPLAY, XDG_RUNTIME_DIR, BENCH_DIR, BENCH_APP,
#                             BENCH_PULSE (the sound server's PID)
#   bench_copy_stage STAGE NAME  another portable copy, $BENCH_DIR/NAME/clackwave
#   bench_windowed_start      the windowed benchmarks' start (below); bench_python runs their Python
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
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
  BENCH_PULSE=$!; BENCH_PIDS+=($BENCH_PULSE); export BENCH_PULSE
  until pactl info >/dev/null 2>&1; do sleep 0.01; done
  pactl set-default-sink bench_out

  bench_copy_stage "$STAGE" app
  BENCH_APP="$BENCH_DIR/app/clackwave"
}

# A portable copy of a staged build in $BENCH_DIR/NAME, its settings written
# by a first start, with play_on_screen_keyboard on.
#   bench_copy_stage <staged build> <name>
bench_copy_stage() {
  local stage="$1" name="$2"
  cp -a "$stage" "$BENCH_DIR/$name"
  rm -rf "$BENCH_DIR/$name/data"
  "$BENCH_DIR/$name/clackwave" --headless >"$BENCH_DIR/$name-first.log" 2>&1 &
  local first=$!
  for _ in $(seq 1 500); do [ -s "$BENCH_DIR/$name/data/config.json" ] && break; sleep 0.01; done
  kill -INT "$first" 2>/dev/null || true; wait "$first" 2>/dev/null || true
  python3 - "$BENCH_DIR/$name/data/config.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path) as f:
    config = json.load(f)
config["play_on_screen_keyboard"] = True
with open(path, "w") as f:
    json.dump(config, f, indent=2)
PY
}

# The windowed benchmarks' start: the build (STAGE, else build/ with the
# benchmark programs, which are in BIN), the session above, a D-Bus session
# bus with the test tray host on it (as a desktop has one), the bare
# window's page snapshot, the sink kept running, and a portable copy of each
# build named in STAGES ("label=path ...", by default "Clackwave=$STAGE") as
# $BENCH_DIR/stage-<label>; the labels in BENCH_LABELS.
#   bench_windowed_start      -> the above, BIN, BENCH_LABELS
bench_windowed_start() {
  if [ -z "${STAGE:-}" ]; then bash "$ROOT/scripts/build.sh" --bench >/dev/null; STAGE="$ROOT/build/stage"; fi
  BIN="${BIN:-$ROOT/build/bin}"
  bench_session_start
  exec 8< <(dbus-daemon --session --nofork --print-address=1 & echo "pid $!"; wait)
  local dbus_pid
  read -r _ dbus_pid <&8; read -r DBUS_SESSION_BUS_ADDRESS <&8
  BENCH_PIDS+=("$dbus_pid"); export DBUS_SESSION_BUS_ADDRESS NO_AT_BRIDGE=1
  "$BIN/sni_watcher" >"$BENCH_DIR/watcher.log" & BENCH_PIDS+=($!)
  until grep -q ready "$BENCH_DIR/watcher.log" 2>/dev/null; do sleep 0.05; done
  "$BIN/page_snapshot" >"$BENCH_DIR/snapshot.json"
  pacat --latency-msec=5 -d bench_out /dev/zero & BENCH_PIDS+=($!)
  BENCH_LABELS=()
  local entry
  for entry in ${STAGES:-Clackwave=$STAGE}; do
    BENCH_LABELS+=("${entry%%=*}")
    bench_copy_stage "${entry#*=}" "stage-${entry%%=*}"
  done
}

# Runs the Python program on standard input with bench/ on its path (for
# treestat) and BIN, BENCH_DIR and the labels as its arguments.
bench_python() {
  PYTHONPATH="$ROOT/bench" python3 - "$BIN" "$BENCH_DIR" "${BENCH_LABELS[@]}"
}
